// The instalment plan of a credit invoice: its header brought up to date
// at opening, the instalments generated at Save, the checks of Exit and the
// edit of one instalment.
#include "programs/vouchers/instalment_plan.h"

#include "../posting/posting_fixture.h"
#include "programs/vouchers/instalment_post.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

// Drives an instalment plan through its life on a company with one sales bill: opening it,
// generating rows at save, editing a row and asking whether Exit refuses. The schedule and the
// add-mode flag pass from call to call, and a save updates both, so the order of calls within a
// test matters. Single-instalment edits go straight to the tables and need a reread before the
// schedule shows them. Date spreading and amount division are also checked alone, without a
// company.
Amount rs(double rupees) { return Amount::ofNumber(rupees); }

class InstalmentSchedule : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    // Without the allocation table there is nothing to test. The skip returns from here, before
    // any row is added.
    if (session.workspace().byAlias("twslhr") == nullptr) GTEST_SKIP() << "no instalment tables";
    add("prd", {{"code", "P00001"}, {"name", "SCOOTER ZX"}});
    add("prd", {{"code", "P00002"}, {"name", "HELMET"}});
    // Net 1000 with no cash received, so the plan starts with 1000 due.
    bill(1000, 0);
    // The lines are entered with the higher product code first, which lets the opening test tell
    // code order from record order.
    add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mprd", "P00002"}});
    add("twsll", {{"unq", "000001"}, {"eunq", "000000002"}, {"f_mprd", "P00001"}});
    add("twsll", {{"unq", "000001"}, {"eunq", "000000003"}, {"f_mprd", "P00002"}});
  }
  // Changes the bill if it is there and adds it otherwise, so a test can call it again for new
  // amounts without making a second bill. For example, a net of 1500 with 100 in cash leaves 1400
  // due.
  void bill(double net, double cash) {
    engine::Table& t = table("twslh");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == "000001") {
        t.replace({{"netamt", rs(net).text()}, {"cashrec", rs(cash).text()}});
        return;
      }
    add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"bn", "      12"}, {"date", "20240105"},
                  {"f_mas", pt::kShyam}, {"netamt", rs(net).text()}, {"cashrec", rs(cash).text()}});
  }
  // A schedule that does not open fails the test but still returns an empty one, so the caller
  // runs on without reading a missing value.
  Schedule open() {
    std::optional<Schedule> s = openSchedule(session, "twslh", "twsll", "S01", "000001");
    EXPECT_TRUE(s.has_value());
    return s.value_or(Schedule{});
  }
  // Counts the rows a walk from the top reaches. Tests that ask whether a row was appended compare
  // the table's record count instead.
  std::size_t rows(const char* alias) {
    engine::Table& t = table(alias);
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  // Late fee and start date are fixed by default, so two calls with the same count give equal
  // entries, which the unchanged-plan test relies on.
  ScheduleEntry entry(long count, const char* start = "20240201") {
    ScheduleEntry e;
    e.count = count;
    e.start = start;
    e.lateFee = rs(25);
    return e;
  }
};

TEST_F(InstalmentSchedule, OpeningMakesTheHeaderFromTheBill) {
  bill(1200, 200);
  const Schedule s = open();
  // The plan is tied to its bill by the book followed by the bill's key.
  EXPECT_EQ(s.source, "S01000001");
  EXPECT_EQ(s.due, rs(1000));
  // The number after each product matches its lines on the bill: one for the scooter, two for the
  // helmet.
  EXPECT_EQ(s.product, "SCOOTER ZX(1),HELMET(2)") << "in product-code order";
  ASSERT_EQ(rows("twslhi"), 1u);
  engine::Table& h = table("twslhi");
  h.goTop();
  EXPECT_EQ(Amount::ofStored(h.text("dueamt")), rs(1000));
  // The cash taken with the bill becomes the down payment, and 1200 less 200 is the 1000 due.
  EXPECT_EQ(Amount::ofStored(h.text("downpay")), rs(200));
  EXPECT_EQ(h.trimmed("f_mas"), pt::kShyam);
  // Opened again: still one header.
  open();
  EXPECT_EQ(rows("twslhi"), 1u);
}

// A third of 1000 is 333.33 and goes to whole rupees, so three rows of 333 make 999. The plan
// stays one rupee short until a row is edited by hand.
TEST_F(InstalmentSchedule, ThreeInstalmentsOfAThousandAddUpOnlyOnceOneIsEdited) {
  Schedule s = open();
  bool addMode = true;
  const SaveOutcome out = saveSchedule(session, s, entry(3), addMode);
  ASSERT_FALSE(out.refusal.refused());
  EXPECT_TRUE(out.generated);
  // The save turns add mode off through the reference, so a later save with the same flag counts
  // as an edit.
  EXPECT_FALSE(addMode);
  ASSERT_EQ(s.rows.size(), 3u);
  for (const ScheduleRow& r : s.rows) EXPECT_EQ(r.amount, rs(333));
  EXPECT_EQ(s.rows[1].date, "20240301");
  EXPECT_EQ(exitRefusal(session, s), mismatchMessage(rs(1000), rs(999)));
  // The same refusal spelled out in full, which pins the wording, the line breaks and the padding
  // of the amounts as the user sees them.
  EXPECT_EQ(exitRefusal(session, s),
            "Intsallment Amount & Due Amount mismatch, Please Check\r\nDue   Amt =>      1000.00\r\nInst. Amt =>       999.00");
  // The last row takes the missing rupee: 333 + 333 + 334 = 1000.
  ASSERT_FALSE(saveInstalment(session, s.rows[2].eiunq, s.rows[2].date, rs(334)).refused());
  // The edit was made by row key and never saw this schedule, so its total would still be 999
  // without the reread.
  reread(session, s);
  EXPECT_EQ(s.total, rs(1000));
  EXPECT_EQ(exitRefusal(session, s), "");
}

// A plan with no rows gets its own message, not the mismatch of 1000 against nothing.
TEST_F(InstalmentSchedule, ExitRefusesAPlanWithoutRows) {
  const Schedule s = open();
  EXPECT_EQ(exitRefusal(session, s), kNoInstalment);
}

struct SpreadCase {
  const char* name;
  long count;
  const char* start;
  std::vector<std::string> dates;
  double amount;  // of a due of 1000
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class InstalmentSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(InstalmentSpread, GivesTheDatesAndAmount) {
  const SpreadCase& c = GetParam();
  EXPECT_EQ(dueDates(c.start, c.count), c.dates);
  EXPECT_EQ(instalmentOf(rs(1000), c.count), rs(c.amount));
}

// A count of zero gives one instalment and a negative count is taken by its size. A month without
// the starting day is passed over, not shortened: from 31 January the next date is 31 March, and
// from 29 December 2024 the series goes from January to March because February 2025 has 28 days.
// Six parts of 1000 are 166.67 and become 167.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstalmentSpread,
    ::testing::Values(
        SpreadCase{"NoneIsOne", 0, "20240110", {"20240110"}, 1000},
        SpreadCase{"ANegativeCountIsItsSize", -2, "20240110", {"20240110", "20240210"}, 500},
        SpreadCase{"TheThirtyFirstSkipsShortMonths",
                   5,
                   "20240131",
                   {"20240131", "20240331", "20240531", "20240731", "20240831"},
                   200},
        SpreadCase{"AHalfRupeeRoundsUp", 8, "20240115",
                   {"20240115", "20240215", "20240315", "20240415", "20240515", "20240615", "20240715", "20240815"},
                   125},
        SpreadCase{"SixGivesWholeRupees", 6, "20241229",
                   {"20241229", "20250129", "20250329", "20250429", "20250529", "20250629"}, 167}),
    [](const auto& info) { return std::string(info.param.name); });

// Two headers for one bill cannot both stand. Opening removes both together with their rows and
// allocations and makes a single new header, with no instalments yet.
TEST_F(InstalmentSchedule, TwoHeadersOfABillGoWithTheirRowsAndAllocations) {
  for (const char* eunq : {"000000005", "000000006"}) {
    add("twslhi", {{"eunq", eunq}, {"unq", "S01000001"}, {"f_mas", pt::kShyam}, {"netamt", "1000"}});
    add("twshil", {{"unq", "S01000001"}, {"eunq", eunq}, {"eiunq", eunq}, {"f_mas", pt::kShyam}, {"instamt", "1000"}});
    add("twslhr", {{"erunq", eunq}, {"eunq", eunq}, {"eiunq", eunq}, {"f_mas", pt::kShyam}, {"recamt", "10"}});
  }
  const Schedule s = open();
  EXPECT_EQ(rows("twslhi"), 1u);
  EXPECT_EQ(rows("twshil"), 0u);
  EXPECT_EQ(rows("twslhr"), 0u);
  EXPECT_TRUE(s.rows.empty());
  EXPECT_EQ(s.eunq, "000000007") << "a new key past the deleted ones";
}

// In add mode a save appends without looking at what is there: two rows of 500 twice make 2000
// against 1000 due, and only Exit catches it.
TEST_F(InstalmentSchedule, AddModeOverAPlanWithRowsAddsASecondSetThatExitRefuses) {
  Schedule s = open();
  bool addMode = true;
  saveSchedule(session, s, entry(2), addMode);
  // The first save switched the flag off, so it has to be set again to reach the appending path.
  addMode = true;  // opened again to add
  saveSchedule(session, s, entry(2), addMode);
  EXPECT_EQ(s.rows.size(), 4u);
  EXPECT_EQ(exitRefusal(session, s), mismatchMessage(rs(1000), rs(2000)));
  // Now in edit mode, the total off the due asks to regenerate; Yes does.
  ui.questionAnswers.push_back(true);
  // The flag is off by now and the total is wrong, so the save asks first, takes the scripted Yes
  // and replaces the four rows with two.
  const SaveOutcome out = saveSchedule(session, s, entry(2), addMode);
  EXPECT_TRUE(out.generated);
  EXPECT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(exitRefusal(session, s), "");
  // Looks for the question among the recorded calls, because the right rows alone would not show
  // that the user was asked.
  bool asked = false;
  for (const auto& c : ui.calls) asked = asked || c.text == kRegenerate;
  EXPECT_TRUE(asked);
}

// Four rows of 250 already make 1000, so a second save of the same entry has nothing to correct.
// The counts of user interface calls and of records are taken in between and must not move.
TEST_F(InstalmentSchedule, AnUnchangedPlanThatAddsUpAsksNothingAndWritesNothing) {
  Schedule s = open();
  bool addMode = true;
  saveSchedule(session, s, entry(4), addMode);
  const std::size_t calls = ui.calls.size();
  const std::uint32_t slots = table("twshil").recordCount();
  const SaveOutcome out = saveSchedule(session, s, entry(4), addMode);
  EXPECT_FALSE(out.generated);
  EXPECT_EQ(ui.calls.size(), calls);
  EXPECT_EQ(table("twshil").recordCount(), slots);
  // A changed late fee alone is stored, without a question.
  ScheduleEntry fee = entry(4);
  fee.lateFee = rs(40);
  saveSchedule(session, s, fee, addMode);
  EXPECT_EQ(ui.calls.size(), calls);
  // Read back from the tables, so the new fee is known to be stored and not just held in the
  // schedule.
  reread(session, s);
  EXPECT_EQ(s.lateFee, rs(40));
}

// Reopening brings the due up to date from the bill but leaves the instalments alone: two rows of
// 500 still total 1000 against 1400. Regenerating gives two of 700.
TEST_F(InstalmentSchedule, ABillWhoseAmountChangedShowsTheNewDueAndExitRefusesUntilRegenerated) {
  Schedule s = open();
  bool addMode = true;
  saveSchedule(session, s, entry(2), addMode);
  bill(1500, 100);
  s = open();
  EXPECT_EQ(s.due, rs(1400));
  EXPECT_EQ(exitRefusal(session, s), mismatchMessage(rs(1400), rs(1000)));
  ui.questionAnswers.push_back(true);
  addMode = false;
  saveSchedule(session, s, entry(2), addMode);
  EXPECT_EQ(exitRefusal(session, s), "");
  EXPECT_EQ(s.rows[0].amount, rs(700));
}

// The bill's party changed after receipts were applied: the rows take the
// new party, the old party's allocations go, and both are rebuilt.
TEST_F(InstalmentSchedule, ACorrectedPartyDropsTheFormerPartysAllocations) {
  for (const char* code : {pt::kShyam, pt::kRam}) {
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("code") == code) mas.replace("instac", engine::Value(true));
  }
  Schedule s = open();
  bool addMode = true;
  saveSchedule(session, s, entry(2), addMode);
  // A receipt of 600 fills the first instalment of 500 and puts 100 on the second, hence the two
  // allocations expected after the rebuild.
  add("lgr", {{"unq", "C01000001"}, {"f_mas", pt::kShyam}, {"date", "20240210"}, {"amt", "600"}, {"cd", "C"}});
  ipost(session, pt::kShyam);
  ASSERT_EQ(rows("twslhr"), 2u);
  // The bill is made out to Ram now.
  engine::Table& t = table("twslh");
  t.goTop();
  t.replace("f_mas", engine::Value(pt::kRam));
  s = open();
  // Opening alone does not move the rows to the new party; Exit refuses until a save has done it.
  EXPECT_EQ(exitRefusal(session, s), kPartyChanged);
  // The entry is unchanged, so it is the party that makes this save write.
  const SaveOutcome out = saveSchedule(session, s, entry(2), addMode);
  EXPECT_TRUE(out.corrected);
  EXPECT_TRUE(out.rebuilt);
  EXPECT_EQ(rows("twslhr"), 0u) << "Shyam's receipt no longer pays Ram's bill";
  engine::Table& lines = table("twshil");
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    EXPECT_EQ(lines.trimmed("f_mas"), pt::kRam);
    EXPECT_EQ(Amount::ofStored(lines.text("recamt")), Amount());
  }
  EXPECT_EQ(exitRefusal(session, s), "");
}

struct BadEntry {
  const char* name;
  ScheduleEntry entry;
  const char* box;
};
void PrintTo(const BadEntry& c, std::ostream* os) { *os << c.name; }

class InstalmentBadEntry : public InstalmentSchedule, public ::testing::WithParamInterface<BadEntry> {};

// A refusal must name the box at fault and leave both the table and the add-mode flag as they
// were, so the user can correct the entry and save again as an addition.
TEST_P(InstalmentBadEntry, IsRefusedAtItsBoxWithNothingWritten) {
  const BadEntry& c = GetParam();
  Schedule s = open();
  bool addMode = true;
  const std::uint32_t slots = table("twshil").recordCount();
  const SaveOutcome out = saveSchedule(session, s, c.entry, addMode);
  EXPECT_TRUE(out.refusal.refused());
  EXPECT_EQ(out.refusal.box, c.box);
  EXPECT_EQ(table("twshil").recordCount(), slots);
  EXPECT_TRUE(addMode);
}

// Each entry is given as count, late fee and start date, with one of them out of range, so the box
// named in the refusal can only be that one.
INSTANTIATE_TEST_SUITE_P(Cases, InstalmentBadEntry,
                         ::testing::Values(BadEntry{"AThousandInstalments", {1000, Amount(), "20240201"}, "count"},
                                           BadEntry{"TheThirtiethOfFebruary", {2, Amount(), "20240230"}, "start"},
                                           BadEntry{"NoDate", {2, Amount(), ""}, "start"},
                                           BadEntry{"AFeeBeyondItsField", {2, Amount::rupees(100000), "20240201"},
                                                    "fee"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstalmentSchedule, AnInstalmentEditRefusesADateThatIsNoDayAndAnAmountBeyondItsField) {
  Schedule s = open();
  bool addMode = true;
  saveSchedule(session, s, entry(2), addMode);
  // A copy, because the reread below refills the schedule that the row came from.
  const ScheduleRow r = s.rows[0];
  // Only the date is wrong here, and only the amount in the next call, so each refusal has a
  // single cause.
  EXPECT_EQ(saveInstalment(session, r.eiunq, "20240231", rs(10)).box, "date");
  EXPECT_EQ(saveInstalment(session, r.eiunq, r.date, Amount::rupees(1000000000)).box, "amount");
  reread(session, s);
  EXPECT_EQ(s.rows[0].amount, r.amount);
  EXPECT_EQ(s.rows[0].date, r.date);
}

}  // namespace
}  // namespace orv::programs::vouchers
