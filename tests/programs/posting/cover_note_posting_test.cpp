// Insurance cover notes: the premium reckoned once at the rupee, the two
// ledger rows of a note, its save and delete as one unit under "INS" + key,
// the keys of two seats adding at once, and Recreate Ledger giving back the
// rows the saves wrote (their branch kept).
#include "programs/posting/cover_note_posting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/posting/posting_keys.h"
#include "support/processes.h"
#include "support/test_company.h"

namespace orv::programs::posting {
namespace {

using engine::Value;

// A case's name as a test name: letters and digits, the rest '_'.
std::string caseName(const char* name) {
  // Googletest accepts just letters, digits and underscores in a parameterised test's name and
  // wants the names in a suite distinct, so two cases must differ in more than punctuation: "less
  // % 100" becomes "less___100". The cast keeps isalnum defined for characters beyond ASCII, where
  // plain char may be negative.
  std::string out;
  for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return out;
}

// ---- the premium

struct PremiumCase {
  const char* name;
  const char *price, *lessPct, *basicPct, *other, *taxPct;
  const char *less, *total1, *basic, *total2, *tax, *amount;
};
void PrintTo(const PremiumCase& c, std::ostream* os) { *os << c.name; }

class CoverPremiumCases : public ::testing::TestWithParam<PremiumCase> {};

// For the first case: 5 % of 800 is 40, leaving 760; 2.5 % of that is 19, and others of 100 make
// 119; 12.36 % of 119 is 14.7084, so 15, and the amount is 134. All six figures are compared, so a
// wrong rounding shows at the step where it arises.
TEST_P(CoverPremiumCases, EachStepRoundsOnceToTheRupee) {
  const PremiumCase& c = GetParam();
  auto amount = [](const char* t) { return *Amount::parse(t); };
  auto pct = [](const char* t) { return *Decimal::parse(t); };
  const CoverPremium p = coverPremium(amount(c.price), pct(c.lessPct), pct(c.basicPct), amount(c.other), pct(c.taxPct));
  EXPECT_EQ(p.less, amount(c.less));
  EXPECT_EQ(p.total1, amount(c.total1));
  EXPECT_EQ(p.basic, amount(c.basic));
  EXPECT_EQ(p.total2, amount(c.total2));
  EXPECT_EQ(p.tax, amount(c.tax));
  EXPECT_EQ(p.amount, amount(c.amount));
}

// The last case has a tie at the basic premium: 2.125 % of 58000 is 1232.50, which becomes 1233,
// where rounding halves to even would give 1232. Its tax is taken on the rounded 1233: 152.3988,
// so 152, and the amount is 1385. The price of 1999.98 keeps its paise in total1; the results of
// the percentages alone go to the rupee.
INSTANTIATE_TEST_SUITE_P(
    CoverNote, CoverPremiumCases,
    ::testing::Values(
        PremiumCase{"price 800 less 5 basic 2.5 others 100 tax 12.36 (tax 14.71)", "800", "5", "2.5", "100", "12.36",
                    "40", "760", "19", "119", "15", "134"},
        PremiumCase{"price 910 basic 2.5 (22.75) tax 12.36 (2.84)", "910", "0", "2.5", "0", "12.36", "0", "910", "23",
                    "23", "3", "26"},
        PremiumCase{"price 0 with others 300 (tax 37.08)", "0", "0", "0", "300", "12.36", "0", "0", "0", "300", "37",
                    "337"},
        PremiumCase{"price 0 and others 0 give amount 0", "0", "0", "2.5", "0", "12.36", "0", "0", "0", "0", "0", "0"},
        PremiumCase{"a half rupee goes away from zero (less 0.50)", "100", "0.5", "0", "0", "0", "1", "99", "0", "0",
                    "0", "0"},
        // 99 at 0.5 % is 0.495: taken at the paisa first it would be 0.50
        // and then 1 rupee; reckoned once it is 0.
        PremiumCase{"0.495 is not rounded twice", "99", "0.5", "0", "0", "0", "0", "99", "0", "0", "0", "0"},
        PremiumCase{"paise of the price count (1999.98 at 2.5 % is 49.9995)", "1999.98", "0", "2.5", "0", "0", "0",
                    "1999.98", "50", "50", "0", "50"},
        PremiumCase{"three decimals of the basic percentage (58000 at 2.125 %)", "58000", "0", "2.125", "0",
                    "12.36", "0", "58000", "1233", "1233", "152", "1385"}),
    [](const ::testing::TestParamInfo<PremiumCase>& info) { return caseName(info.param.name); });

// ---- the plan

CoverNote sampleNote() {
  // These figures give the premium of the first case above, so 134 is the amount expected wherever
  // a test leaves them alone.
  CoverNote n;
  n.unq = "000007";
  n.slno = 3;
  n.date = "20240615";
  // The trailing blank matters: the plan's narration and the note read back must both show the
  // number without it.
  n.coverno = "CN-77 ";
  n.debit = "A00001";
  n.credit = "I00001";
  n.price = Amount::rupees(800);
  n.lesspr = Decimal::whole(5);
  // Decimal takes the digits and the number of decimals: 25 with 1 is 2.5, and 1236 with 2 below
  // is 12.36.
  n.basicpr = Decimal(25, 1);
  n.other = Amount::rupees(100);
  n.taxpr = Decimal(1236, 2);
  // Fills in less, basic, tax and amount. A test that changes the price or a percentage afterwards
  // leaves these stale and relies on the save to reckon them again.
  return withPremium(n);
}

// A debit is negative and a credit positive, so -134 and 134 cancel. Each row's desa names the
// other side: the party's row the insurer, the insurer's row the party.
TEST(CoverNotePlan, DebitsTheChargedPartyAndCreditsTheInsurerUnderItsKey) {
  const PostingPlan p = planCoverNote(sampleNote(), "RAM KUMAR", "UNITED INSURANCE", "000002");
  EXPECT_EQ(p.key, "INS000007");
  EXPECT_EQ(p.key, coverNoteKey("000007"));
  EXPECT_EQ(p.date, "20240615");
  EXPECT_EQ(p.branch, "000002");
  EXPECT_TRUE(p.removeLedger) << "a save replaces the note's earlier rows";
  ASSERT_EQ(p.ledger.size(), 2u);
  EXPECT_EQ(p.ledger[0].account, "A00001");
  EXPECT_EQ(p.ledger[0].amt, -Amount::rupees(134));
  EXPECT_EQ(p.ledger[0].desa, "UNITED INSURANCE");
  EXPECT_EQ(p.ledger[0].desb, "Cover note: CN-77");
  EXPECT_EQ(p.ledger[1].account, "I00001");
  EXPECT_EQ(p.ledger[1].amt, Amount::rupees(134));
  EXPECT_EQ(p.ledger[1].desa, "RAM KUMAR");
  EXPECT_EQ(p.ledger[1].desb, "Cover note: CN-77");
  EXPECT_EQ(refusalOf(p), "");
  // A name not found is posted empty, as it is.
  EXPECT_EQ(planCoverNote(sampleNote(), "", "", "000000").ledger[0].desa, "");
}

TEST(CoverNotePlan, ANoteWithoutItsInsurerIsNotPosted) {
  CoverNote n = sampleNote();
  n.credit = "";
  EXPECT_NE(refusalOf(planCoverNote(n, "RAM", "", "000000")), "");
}

// ---- a company with two parties and an insurer

class CoverNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ = &company_.openAsAdministrator(session_);
    engine::Table& mas = table("mas");
    for (const auto& [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"A00001", "RAM KUMAR"}, {"A00002", "SITA DEVI"}, {"I00001", "UNITED INSURANCE"}})
      mas.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"add1", Value("MAIN ROAD")},
                        {"city", Value("NAGPUR")}, {"f_msch", Value("C01")}});
    mas.flush();
  }
  void TearDown() override { session_.workspace().closeAll(); }

  engine::Table& table(const char* alias) { return *session_.workspace().byAlias(alias); }

  CoverNote note(const char* date, std::int64_t slno, const char* debit = "A00001") {
    CoverNote n = sampleNote();
    n.unq.clear();
    n.date = date;
    n.slno = slno;
    n.debit = debit;
    return n;
  }

  struct Row {
    std::string account;
    Amount amt;
    std::string branch, desa;
  };
  // The ledger rows of `key`, in record order.
  std::vector<Row> rowsOf(const std::string& key) {
    std::vector<Row> out;
    engine::Table& lgr = table("lgr");
    engine::TablePlace keep(lgr);
    // Record order puts the party's row, written first, at index 0 and the insurer's at index 1,
    // which the callers count on; another order could swap them.
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("unq") == key)
        out.push_back({lgr.trimmed("f_mas"), Amount::ofStored(lgr.text("amt")), lgr.trimmed("f_mbrnch"),
                       lgr.trimmed("desa")});
    return out;
  }
  std::size_t visibleRows(const char* alias) {
    engine::Table& t = table(alias);
    engine::TablePlace keep(t);
    t.setOrder("");
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  // EXPECT rather than ASSERT, because Googletest's fatal macros return void and cannot be used in
  // a function that returns a value. After a failed save the test therefore runs on with whatever
  // key came back.
  std::string saved(const CoverNote& n, bool add = true) {
    const CoverNoteSave s = saveCoverNote(session_, n, add);
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.unq;
  }

  // Declaration order matters: session_ is built from ui_, so ui_ comes first and is destroyed
  // after it, and company_ outlives both.
  orv::testing::TestCompany company_{"orv_cover_notes"};
  ScriptedUi ui_;
  Session session_{ui_};
  data::CompanyGlobals* g_ = nullptr;
};

TEST_F(CoverNotes, TheFirstNoteIsSerialOneKeyOneAndPostsTwoRows) {
  EXPECT_EQ(nextCoverSerial(session_), 1);
  session_.globals().branchcode = "000003";
  const std::string unq = saved(note("20240615", nextCoverSerial(session_)));
  EXPECT_EQ(unq, "000001");
  const std::vector<Row> rows = rowsOf("INS000001");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].account, "A00001");
  EXPECT_EQ(rows[0].amt, -Amount::rupees(134));
  EXPECT_EQ(rows[0].desa, "UNITED INSURANCE");
  EXPECT_EQ(rows[1].account, "I00001");
  EXPECT_EQ(rows[1].amt, Amount::rupees(134));
  EXPECT_EQ(rows[1].desa, "RAM KUMAR");
  for (const Row& r : rows) EXPECT_EQ(r.branch, "000003") << "the saving login's branch";
  const std::optional<CoverNote> back = readCoverNote(session_, unq);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->slno, 1);
  EXPECT_EQ(back->less, Amount::rupees(40));
  EXPECT_EQ(back->basic, Amount::rupees(19));
  EXPECT_EQ(back->tax, Amount::rupees(15));
  EXPECT_EQ(back->amount, Amount::rupees(134));
  EXPECT_EQ(back->taxpr, Decimal(1236, 2));
  EXPECT_EQ(back->coverno, "CN-77");
}

// After serial 5 on 1 June and 2 on 10 June the next is 3, where the highest serial would give 6.
// With 3 also on 10 June and 9 on 5 June it is 4, not 10, although the 9 was entered last. Of the
// two notes on 10 June, the one with serial 3 is followed.
TEST_F(CoverNotes, TheNextSerialFollowsTheLastNoteByDateEvenWhenItRepeats) {
  saved(note("20240601", 5));
  saved(note("20240610", 2));  // later, with a lower serial
  EXPECT_EQ(nextCoverSerial(session_), 3) << "the last by date is serial 2, though 3 may exist";
  saved(note("20240610", 3));
  saved(note("20240605", 9));
  EXPECT_EQ(nextCoverSerial(session_), 4);
}

// The save reckons from the percentages and ignores the typed amounts: less 0 leaves 910, 2.5 % of
// it is 22.75, so 23, and 12.36 % of 23 is 2.84, so 3, giving 26. Keeping the typed 500 would have
// left 410 to reckon on.
TEST_F(CoverNotes, AHandTypedFigureIsReplacedByItsPercentage) {
  CoverNote n = note("20240615", 1);
  n.price = Amount::rupees(910);
  n.lesspr = Decimal();
  n.other = Amount();
  n.less = Amount::rupees(500);  // typed into "Less" with "Less %" at 0
  n.basic = Amount::rupees(1);
  n.tax = Amount::rupees(99);
  const std::optional<CoverNote> back = readCoverNote(session_, saved(n));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->less, Amount());
  EXPECT_EQ(back->basic, Amount::rupees(23));
  EXPECT_EQ(back->tax, Amount::rupees(3));
  EXPECT_EQ(back->amount, Amount::rupees(26));
}

TEST_F(CoverNotes, ReSavingReplacesTheTwoRowsInTheSaversBranch) {
  const std::string unq = saved(note("20240615", 1));
  // The copy read back carries its unq, and with add false that key decides which note is
  // replaced.
  CoverNote edited = *readCoverNote(session_, unq);
  edited.credit = "I00001";
  edited.debit = "A00002";
  edited.price = Amount::rupees(910);
  edited.lesspr = Decimal();
  edited.other = Amount();
  session_.globals().branchcode = "000004";
  saved(edited, false);
  const std::vector<Row> rows = rowsOf(coverNoteKey(unq));
  ASSERT_EQ(rows.size(), 2u) << "the earlier rows are gone";
  EXPECT_EQ(rows[0].account, "A00002");
  EXPECT_EQ(rows[0].amt, -Amount::rupees(26));
  EXPECT_EQ(rows[1].amt, Amount::rupees(26));
  EXPECT_EQ(rows[0].branch, "000004");
  EXPECT_EQ(visibleRows("vins"), 1u);
}

// The second note is the one deleted because its key is the highest: the highest remaining key
// plus one would give out 000002 again.
TEST_F(CoverNotes, DeletingRemovesTheNoteAndOnlyItsRowsAndItsKeyIsNotGivenAgain) {
  const std::string first = saved(note("20240615", 1));
  const std::string second = saved(note("20240616", 2));
  ASSERT_EQ(second, "000002");
  ASSERT_TRUE(deleteCoverNote(session_, second));
  EXPECT_TRUE(rowsOf(coverNoteKey(second)).empty());
  EXPECT_EQ(rowsOf(coverNoteKey(first)).size(), 2u) << "another note's rows stay";
  EXPECT_FALSE(readCoverNote(session_, second));
  // The deleted note's row still counts: a new note does not take its key,
  // so no ledger row of the old note could ever be taken for the new one's.
  EXPECT_EQ(saved(note("20240617", 3)), "000003");
  EXPECT_FALSE(deleteCoverNote(session_, "000099"));
}

struct FaultCase {
  const char* name;
  // A plain function pointer, so the lambdas that fill it cannot capture anything; each one spoils
  // a note that is otherwise good.
  void (*spoil)(CoverNote&);
  const char* box;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring in a second ::testing::Test base, so the parameter interface alone is
// added to the existing fixture.
class CoverNoteFaults : public CoverNotes, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CoverNoteFaults, AreRefusedAtTheirBoxAndNothingIsWritten) {
  const FaultCase& c = GetParam();
  CoverNote n = note("20240615", 1);
  c.spoil(n);
  // The note still holds the amount 134 from sampleNote after spoil has changed its inputs, so the
  // "amount" faults are found by reckoning the premium afresh, not by reading n.amount.
  const CoverNoteFault f = coverNoteFault(n, *g_);
  EXPECT_FALSE(f.message.empty());
  EXPECT_EQ(f.box, c.box) << f.message;
  // The save must run the same check before it writes: the refusal is the same message, and both
  // the note table and the ledger stay empty.
  const CoverNoteSave s = saveCoverNote(session_, n, true);
  EXPECT_FALSE(s.saved());
  EXPECT_EQ(s.refusal, f.message);
  EXPECT_EQ(visibleRows("vins"), 0u);
  EXPECT_EQ(visibleRows("lgr"), 0u);
}

// Several figures sit just past what is accepted: the serial 9999999 and a cover number of 15
// characters are saved further down, against 10000000 and 16 characters here. A basic percentage
// of 99.9995 has a fourth decimal and would become 100.000 if rounded to three.
INSTANTIATE_TEST_SUITE_P(
    CoverNote, CoverNoteFaults,
    ::testing::Values(
        FaultCase{"amount 0 (price 0, others 0)",
                  [](CoverNote& n) {
                    n.price = Amount();
                    n.other = Amount();
                  },
                  "amount"},
        FaultCase{"a serial of 8 digits", [](CoverNote& n) { n.slno = 10000000; }, "slno"},
        FaultCase{"a cover number of 16 characters", [](CoverNote& n) { n.coverno = "1234567890123456"; }, "coverno"},
        FaultCase{"less % 100", [](CoverNote& n) { n.lesspr = Decimal::whole(100); }, "lesspr"},
        FaultCase{"basic % 99.9995", [](CoverNote& n) { n.basicpr = Decimal(999995, 4); }, "basicpr"},
        FaultCase{"tax % 100", [](CoverNote& n) { n.taxpr = Decimal::whole(100); }, "taxpr"},
        FaultCase{"a price of 10000000.00", [](CoverNote& n) { n.price = Amount::rupees(10000000); }, "price"},
        FaultCase{"others of -1.00", [](CoverNote& n) { n.other = -Amount::rupees(1); }, "other"},
        FaultCase{"an amount beyond N10.2",
                  [](CoverNote& n) {
                    // Each input is within its own limit, yet basic is 9999900, which with the
                    // others of 100 makes 10000000; tax adds 9999000, and the amount is 19999000.
                    // N10.2 leaves seven digits before the point, so 9999999.99 is the most it
                    // holds.
                    n.price = Amount::fromPaise(999999999);
                    n.lesspr = Decimal();
                    n.basicpr = Decimal(99999, 3);
                    n.taxpr = Decimal(9999, 2);
                  },
                  "amount"},
        FaultCase{"a date after the year", [](CoverNote& n) { n.date = "20250401"; }, "date"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return caseName(info.param.name); });

// The discount of 99.99 % keeps the amount itself small: less is 9999000, leaving 999.99, of which
// basic is 1000; with others of 100 the tax is 1100 and the amount 2200. So the price and the
// percentages can be at their limits without the amount overflowing.
TEST_F(CoverNotes, TheLargestFiguresTheFieldsHoldAreSaved) {
  CoverNote n = note("20240615", 9999999);
  n.coverno = "123456789012345";
  n.price = Amount::fromPaise(999999999);
  n.lesspr = Decimal(9999, 2);
  n.basicpr = Decimal(99999, 3);
  n.taxpr = Decimal(9999, 2);
  const std::optional<CoverNote> back = readCoverNote(session_, saved(n));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->slno, 9999999);
  EXPECT_EQ(back->coverno, "123456789012345");
  EXPECT_EQ(back->basicpr, Decimal(99999, 3));
  EXPECT_EQ(back->price, Amount::fromPaise(999999999));
}

// The note dated 14 June is saved second and has the higher serial, so its place at the head of
// the list comes from the date alone.
TEST_F(CoverNotes, ANoteWhoseAccountIsGoneIsListedUnderTheCode) {
  saved(note("20240615", 1));
  saved(note("20240614", 7, "A00002"));
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "I00001") mas.deleteRecord();
  mas.flush();
  const std::vector<CoverNoteRow> list = coverNoteList(session_);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].slno, 7) << "oldest first";
  EXPECT_EQ(list[0].debitName, "SITA DEVI");
  EXPECT_EQ(list[0].creditName, "I00001");
  EXPECT_EQ(list[1].unq, "000001");
}

TEST_F(CoverNotes, TheDeleteGuardsOfAccountsProductsAndSerialsFindANote) {
  CoverNote n = note("20240615", 1);
  n.model = "M00009";
  n.vehicle = "000000042";
  saved(n);
  // One search with a link is enough. A00002 is in the account file but on no note, so it shows
  // that the searches do not match everything.
  auto found = [&](const std::vector<masters::LinkSearch>& searches) {
    for (const masters::LinkSearch& s : searches)
      if (masters::countLinks(session_, s) > 0) return true;
    return false;
  };
  EXPECT_TRUE(found(masters::accountSearches("I00001"))) << "the insurer";
  EXPECT_TRUE(found(masters::accountSearches("A00001"))) << "the party charged";
  EXPECT_FALSE(found(masters::accountSearches("A00002")));
  EXPECT_TRUE(found(masters::productSearches("M00009")));
  EXPECT_TRUE(found(masters::serialSearches("000000042")));
}

TEST_F(CoverNotes, ARebuildGivesBackTheRowsAsSavedInTheirBranches) {
  session_.globals().branchcode = "000001";
  const std::string a = saved(note("20240615", 1));
  session_.globals().branchcode = "000002";
  const std::string b = saved(note("20240616", 2, "A00002"));
  const std::vector<Row> rowsA = rowsOf(coverNoteKey(a)), rowsB = rowsOf(coverNoteKey(b));
  // A row of a note that no longer exists, and a drifted amount.
  table("lgr").appendRecord({{"unq", Value("INS000077")}, {"date", Value("20240601")}, {"f_mas", Value("A00001")},
                             {"amt", Value(std::string("-5.00"))}, {"cd", Value("D")}});
  {
    engine::Table& lgr = table("lgr");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("unq") == coverNoteKey(a) && lgr.trimmed("f_mas") == "I00001")
        lgr.replace("amt", Value(std::string("1.00")));
    lgr.flush();
  }
  // Neither note was saved under this branch, so rows rebuilt with the current login's branch
  // would fail the comparison.
  session_.globals().branchcode = "000009";  // the rebuilding login's
  const RebuildResult r = recreateLedger(session_, "reclgr");
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(r.counts.coverNotes, 2);
  EXPECT_EQ(r.counts.refused, 0) << r.counts.firstRefusal;
  auto same = [](const std::vector<Row>& x, const std::vector<Row>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i].account != y[i].account || x[i].amt != y[i].amt || x[i].branch != y[i].branch || x[i].desa != y[i].desa)
        return false;
    return true;
  };
  EXPECT_TRUE(same(rowsOf(coverNoteKey(a)), rowsA));
  EXPECT_TRUE(same(rowsOf(coverNoteKey(b)), rowsB));
  EXPECT_EQ(rowsOf(coverNoteKey(b))[0].branch, "000002");
  EXPECT_TRUE(rowsOf("INS000077").empty()) << "no note, no rows";
  EXPECT_EQ(visibleRows("lgr"), 4u);
}

TEST_F(CoverNotes, TwoSeatsAddingAtOnceGetTwoKeys) {
  session_.workspace().closeAll();
  for (int round = 0; round < 3; ++round) {
    const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
      alarm(60);  // a seat still waiting after a minute waits for good
      ScriptedUi ui;
      Session s{ui};
      company_.open(s);
      CoverNote n = note("20240615", seat + 1);
      n.coverno = "SEAT" + std::to_string(seat);
      const bool ok = saveCoverNote(s, n, true).saved();
      s.workspace().closeAll();
      return ok ? 0 : 1;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;
  }
  company_.open(session_);
  std::set<std::string> keys;
  engine::Table& vins = table("vins");
  // A set drops duplicates: three rounds of two seats give six keys only if none was handed out
  // twice.
  for (vins.goTop(); !vins.eof(); vins.skip()) keys.insert(vins.trimmed("unq"));
  EXPECT_EQ(keys.size(), 6u) << "every note its own key";
  for (const std::string& k : keys) EXPECT_EQ(rowsOf(coverNoteKey(k)).size(), 2u) << k;
  EXPECT_EQ(visibleRows("lgr"), 12u);
}

}  // namespace
}  // namespace orv::programs::posting
