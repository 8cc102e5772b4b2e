// The instalment reports as the options screen writes them: the dues as on
// a date with their late-pay amount, the two charts of an account, and the
// posting run that stops, naming the accounts, when a lock wait is
// cancelled. Workbooks are compared with golden files; the figures that
// make each case are checked cell by cell as well.
#include "programs/vouchers/instalment_reports.h"

#include <functional>

#include "../accounts/golden.h"
#include "../posting/posting_fixture.h"
#include "lib/date.h"
#include "lib/locks.h"

namespace orv::programs::vouchers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using posting::testing::PostingCompany;
using Cells = std::vector<std::string>;

// A row's expected texts with the empty cells after them to `width`
// columns, as the writer fills a line; a blank line stays empty.
Cells padded(Cells c, std::size_t width) {
  // Pads a short line up to the width and leaves longer ones alone. An empty line must stay empty,
  // since the writer leaves a blank row without cells.
  if (!c.empty() && c.size() < width) c.resize(width);
  return c;
}

// A number cell as the workbook holds it: four decimals.
std::string n(double v) {
  char buf[32];
  // So 106 becomes "106.0000"; an expected number has to be text in this form to match a cell.
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

Amount rs(long rupees) { return Amount::rupees(rupees); }

// The instalment accounts of the cases: two the due report lists, one it
// does not (`instig` off).
constexpr const char* kAsha = "A20001";
constexpr const char* kBhima = "B20001";
constexpr const char* kChandu = "C20001";

// One instalment to be planned: its own key, its due date as year, month and day, and whole
// rupees.
struct Row {
  std::string eiunq, due;
  long amount;
};
// One amount applied to an instalment. The voucher key has a default, so a case names it only when
// receipts must differ.
struct Receipt {
  std::string eiunq;
  long amount;
  std::string date;
  std::string key = "C01000001";
};

// Sets up three instalment accounts and a fixed company heading, and gives the cases two builders:
// one writes a plan with its rows, the other the receipts applied to them. The builders write the
// tables directly, so the reports are tested on known rows and not on the result of a posting run.
class InstalmentReports : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    if (session.workspace().byAlias("twslhr") == nullptr) GTEST_SKIP() << "no instalment tables";
    // Gives the user ADMIN the instalment menu item. The posting run checks this right, and the
    // last test changes the user to lose it.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", kInstalmentMenu}, {"lv", 1}});
    account(kAsha, "ASHA MOTORS", true, "12 MG ROAD", "9800000001", "RAVI KUMAR", "9811122233", "NEAR BUS STAND");
    // The reference telephone is longer than its column on purpose: with "Ref:" in front, eleven
    // of its digits fit into fifteen characters.
    account(kBhima, "BHIMA RAO", true, "4 STATION ROAD", "9800000002", "SITA", "9822233344556677", "MARKET YARD");
    account(kChandu, "CHANDU", false, "FORT", "9800000003", "", "", "");
    // The company heading is part of the workbook, so it is fixed here to keep the golden files
    // stable.
    globals().compname = "SHREE AUTO";
    globals().compadd1 = "1 RING ROAD";
    globals().compadd2 = "";
    globals().compcity = "NAGPUR";
  }
  // Marks the account as an instalment account in any case; the flag passed in decides only
  // whether the due report lists it.
  void account(const char* code, const char* name, bool listed, const char* add1, const char* phone, const char* ref,
               const char* refPhone, const char* refAdd) {
    add("mas", {{"code", code},
                {"name", name},
                {"add1", add1},
                {"city", "NAGPUR"},
                {"phone1", phone},
                {"con_prsn", ref},
                {"refphno", refPhone},
                {"refadd1", refAdd},
                {"instac", engine::Value(true)},
                {"instig", engine::Value(listed)}});
  }
  // A plan of `party`: header `eunq`, its rows, the late fee; bill `bn` of
  // `date` in book `book`.
  void plan(const std::string& eunq, const char* party, const std::string& bn, const std::string& date, long fee,
            const std::vector<Row>& rows, const std::string& book = "S01") {
    // The header's net, due and open amounts are all the sum of the rows, as for a plan on which
    // nothing has been received.
    Amount due;
    for (const Row& r : rows) due += rs(r.amount);
    // Book plus the last six digits of the nine-digit header key: "000000001" in book S01 gives
    // S01000001.
    const std::string source = book + eunq.substr(3);
    add("twslhi", {{"eunq", eunq},
                   {"unq", source},
                   {"f_mbook", book},
                   {"f_mas", party},
                   {"bn", bn},
                   {"bndt", date},
                   {"netamt", due.text()},
                   {"dueamt", due.text()},
                   {"netdue", due.text()},
                   {"noinst", engine::Value(static_cast<double>(rows.size()))},
                   {"latefee", rs(fee).text()},
                   {"instdate", rows.empty() ? std::string() : rows.front().due}});
    // The rows repeat the header's source and key, which tie them to the plan, and add a key of
    // their own that receipts refer to.
    for (const Row& r : rows)
      add("twshil", {{"unq", source},
                     {"f_mbook", book},
                     {"eunq", eunq},
                     {"eiunq", r.eiunq},
                     {"f_mas", party},
                     {"bn", bn},
                     {"bndt", date},
                     {"instamt", rs(r.amount).text()},
                     {"instdate", r.due}});
  }
  // Writes allocations only. The received figures on the rows and the header stay as they were, so
  // a test that reads those must set them itself.
  void paid(const char* party, const std::string& eunq, const std::vector<Receipt>& receipts) {
    // Static, so the numbering runs on across calls and no two receipts of a plan share a key.
    static int next = 0;
    for (const Receipt& r : receipts) {
      char key[16];
      std::snprintf(key, sizeof key, "%09d", ++next);
      add("twslhr", {{"erunq", std::string(key)},
                     {"eunq", eunq},
                     {"eiunq", r.eiunq},
                     {"cbjunq", r.key},
                     {"recamt", rs(r.amount).text()},
                     {"recdate", r.date},
                     {"f_mas", party}});
    }
  }
};

// ---- the late-pay amount

struct LateCase {
  const char* name;
  // The fee is in paise and the expected result in rupees, so a case can sit just below or exactly
  // on half a rupee.
  long feePaise, monthDays, days, rupees;
};
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LatePay : public ::testing::TestWithParam<LateCase> {};

// The fee is multiplied by the days, divided by the days of the month and rounded once at the end.
// Rounding the daily rate first would give another result: 300 over 31 days is 9.68 a day, and
// eleven days at a rounded 10 would be 110, not 106.
TEST_P(LatePay, IsTheFeeForTheDaysOfItsMonthRoundedOnceToTheRupee) {
  const LateCase& c = GetParam();
  EXPECT_EQ(latePayAmount(Amount::fromPaise(c.feePaise), c.monthDays, c.days), Amount::rupees(c.rupees));
}

// 300 x 11 / 31 is 106.45 and gives 106. A fee of 15.00 for one day of 30 is exactly 0.50 and goes
// up to 1, while 14.99 falls just short and gives 0. The amount is not capped at one month's fee:
// 56 days of a 28-day month cost 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, LatePay,
    ::testing::Values(LateCase{"ElevenDaysOfThreeHundredInJanuary", 30000, 31, 11, 106},
                      LateCase{"OneDayOfThreeHundredInJanuary", 30000, 31, 1, 10},
                      LateCase{"AHalfRupeeGoesUp", 1500, 30, 1, 1},
                      LateCase{"JustUnderAHalfGoesDown", 1499, 30, 1, 0},
                      LateCase{"NoFeeNothing", 0, 31, 40, 0},
                      LateCase{"MoreThanAMonthIsMoreThanTheFee", 30000, 28, 56, 600},
                      LateCase{"PaiseOfTheFeeCount", 30050, 30, 15, 150}),
    [](const ::testing::TestParamInfo<LateCase>& i) { return std::string(i.param.name); });

// ---- the due report

struct DueCase {
  const char* name;
  // A function and not ready rows, because the cases are built before any fixture or company
  // exists; it runs inside the test on the live fixture.
  std::function<void(InstalmentReports&)> setUp;
  std::vector<std::string> ticked;
  std::string asOn;
  // Rows of the workbook from the first line on (row 8), each the texts of
  // its cells; the last is the "Net Due" footer.
  std::vector<Cells> rows;
};
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class DueReportCases : public InstalmentReports, public ::testing::WithParamInterface<DueCase> {};

// Builds the case's plans, takes the dues, writes the workbook and checks it twice. The cell
// checks show which figure is wrong; the golden file then holds the whole workbook, layout
// included.
TEST_P(DueReportCases, WorkbookMatchesItsGoldenAndItsFigures) {
  const DueCase& c = GetParam();
  c.setUp(*this);
  const DueReport rep = dueInstalments(session, c.ticked, c.asOn);
  // Stops here if nothing was listed, as there would be no lines to compare.
  ASSERT_EQ(rep.outcome, DueOutcome::Listed);
  report::xmlobj x(session, globals());
  duePrint(x, rep);
  EXPECT_EQ(rowTexts(x, 5), Cells{"Due/Installment Outstanding"});
  // The heading shows the date as day/month/year, so 20240120 appears as 20/01/2024.
  EXPECT_EQ(rowTexts(x, 6), Cells{"As on: " + c8toc(c.asOn)});
  for (std::size_t i = 0; i < c.rows.size(); ++i)
    EXPECT_EQ(rowTexts(x, static_cast<long>(8 + i)), padded(c.rows[i], 9)) << "row " << 8 + i;
  // Without this a surplus row after the footer would pass the loop above, which only looks at the
  // rows it expects.
  EXPECT_TRUE(rowTexts(x, static_cast<long>(8 + c.rows.size())).empty()) << "nothing after the footer";
  // The case name is part of the golden file's name, so renaming a case means renaming its file
  // too.
  expectGolden(workbookText(x), std::string("instalment_due_") + c.name + ".xml");
}

// Three monthly instalments of 1000; cases that need a single row take the first.
const std::vector<Row> kThree = {{"000000011", "20240110", 1000}, {"000000012", "20240210", 1000},
                                 {"000000013", "20240310", 1000}};

// Days count both ends: due on the 10th and reported on the 20th is 11 days, and 300 x 11 / 31
// gives 106. The first line of an account carries its name and telephone, the second its address
// and reference, so an account with one instalment still takes two lines. A subtotal appears only
// for an account with several instalments.
INSTANTIATE_TEST_SUITE_P(
    Cases, DueReportCases,
    ::testing::Values(
        DueCase{"OneRowAccountWithItsAddressLine",
                [](InstalmentReports& t) { t.plan("000000001", kAsha, "  A7", "20240101", 300, {kThree[0]}); },
                {kAsha},
                "20240120",
                {{"ASHA MOTORS", "01/01/2024", "A7", "10/01/2024", n(1000), n(11), n(106), "9800000001", "RAVI KUMAR"},
                 {"12 MG ROAD", "", "", "", "", "", "", "Ref:9811122233", "NEAR BUS STAND"},
                 {},
                 {"Net Due", "", "", "", n(1000)}}},
        DueCase{"ThreeRowAccountWithItsSubtotal",
                [](InstalmentReports& t) {
                  // The late fee is zero, so the late-pay cell stays empty however many days have
                  // passed.
                  t.plan("000000001", kBhima, "B12", "20240101", 0, kThree);
                  // The 400 leaves 600 open on the first instalment, and 600 + 1000 + 1000 is the
                  // subtotal of 2600. From 10 January to 31 March is 82 days: 22, 29 and 31.
                  t.paid(kBhima, "000000001", {{"000000011", 400, "20240115"}});
                },
                {kBhima},
                "20240331",
                {{"BHIMA RAO", "01/01/2024", "B12", "10/01/2024", n(600), n(82), "", "9800000002", "SITA"},
                 // "Ref:" and the telephone cut to fifteen characters.
                 {"4 STATION ROAD", "01/01/2024", "B12", "10/02/2024", n(1000), n(51), "", "Ref:98222333445", "MARKET YARD"},
                 {"", "01/01/2024", "B12", "10/03/2024", n(1000), n(22)},
                 {"", "", "", "", n(2600)},
                 {},
                 {"Net Due", "", "", "", n(2600)}}},
        DueCase{"DueOnTheDateIsOneDayAndLaterReceiptsAreIgnored",
                [](InstalmentReports& t) {
                  // Due on the report date itself counts as one day, which costs 300 / 31, rounded
                  // to 10.
                  t.plan("000000001", kAsha, "A7", "20240101", 300, {{"000000011", "20240120", 1000}});
                  // Received one day after the report date, so the full 1000 is still shown as
                  // open.
                  t.paid(kAsha, "000000001", {{"000000011", 500, "20240121"}});
                },
                {kAsha},
                "20240120",
                {{"ASHA MOTORS", "01/01/2024", "A7", "20/01/2024", n(1000), n(1), n(10), "9800000001", "RAVI KUMAR"},
                 {"12 MG ROAD", "", "", "", "", "", "", "Ref:9811122233", "NEAR BUS STAND"},
                 {},
                 {"Net Due", "", "", "", n(1000)}}},
        DueCase{"BillNumberCutToFiveAndRowsDueLaterLeftOut",
                [](InstalmentReports& t) { t.plan("000000001", kAsha, "  AB123456", "20240101", 0, kThree); },
                {kAsha},
                "20240210",
                {{"ASHA MOTORS", "01/01/2024", "AB123", "10/01/2024", n(1000), n(32), "", "9800000001", "RAVI KUMAR"},
                 {"12 MG ROAD", "01/01/2024", "AB123", "10/02/2024", n(1000), n(1), "", "Ref:9811122233",
                  "NEAR BUS STAND"},
                 {"", "", "", "", n(2000)},
                 {},
                 {"Net Due", "", "", "", n(2000)}}},
        DueCase{"AnAccountWithoutTheMarkIsLeftOut",
                [](InstalmentReports& t) {
                  t.plan("000000001", kAsha, "A7", "20240101", 0, {kThree[0]});
                  // Chandu is ticked, and first, but has no listing mark: the 5000 appears neither
                  // as a line nor in the net due of 1000.
                  t.plan("000000002", kChandu, "C9", "20240101", 0, {{"000000021", "20240110", 5000}});
                },
                {kChandu, kAsha},
                "20240110",
                {{"ASHA MOTORS", "01/01/2024", "A7", "10/01/2024", n(1000), n(1), "", "9800000001", "RAVI KUMAR"},
                 {"12 MG ROAD", "", "", "", "", "", "", "Ref:9811122233", "NEAR BUS STAND"},
                 {},
                 {"Net Due", "", "", "", n(1000)}}},
        DueCase{"OnlyUnmarkedAccountsGiveNetDueAlone",
                [](InstalmentReports& t) {
                  // The outcome is still a listed report, but with no line in it the footer has
                  // its label and no amount.
                  t.plan("000000002", kChandu, "C9", "20240101", 0, {{"000000021", "20240110", 5000}});
                },
                {kChandu},
                "20240110",
                {{"Net Due"}}},
        DueCase{"TwoRowsThatCancelHaveNoSubtotalNorBlankLine",
                [](InstalmentReports& t) {
                  // 500 and -500 leave the account at zero. Both instalments are still shown, but
                  // the subtotal and the blank line after it are not, and the net due is Asha's
                  // 1000 alone.
                  t.plan("000000001", kBhima, "B1", "20240101", 0,
                         {{"000000011", "20240110", 500}, {"000000012", "20240111", -500}});
                  // Added after Bhima's plan yet printed before it, so the order of the records
                  // does not decide the order of the accounts.
                  t.plan("000000002", kAsha, "A7", "20240101", 0, {kThree[0]});
                },
                {kAsha, kBhima},
                "20240111",
                {{"ASHA MOTORS", "01/01/2024", "A7", "10/01/2024", n(1000), n(2), "", "9800000001", "RAVI KUMAR"},
                 {"12 MG ROAD", "", "", "", "", "", "", "Ref:9811122233", "NEAR BUS STAND"},
                 {},
                 {"BHIMA RAO", "01/01/2024", "B1", "10/01/2024", n(500), n(2), "", "9800000002", "SITA"},
                 {"4 STATION ROAD", "01/01/2024", "B1", "11/01/2024", n(-500), n(1), "", "Ref:98222333445",
                  "MARKET YARD"},
                 {"Net Due", "", "", "", n(1000)}}}),
    [](const ::testing::TestParamInfo<DueCase>& i) { return std::string(i.param.name); });

// Nothing to list: no account ticked, or nothing open as on the date (a
// row paid in full on time, a row due after the date).
TEST_F(InstalmentReports, NoTickedAccountOrNothingOpenListsNothing) {
  plan("000000001", kAsha, "A7", "20240101", 300, {{"000000011", "20240110", 1000}, {"000000012", "20240210", 1000}});
  // Pays the first instalment in full on its due date, so as on 31 January it is settled and the
  // second is not yet due.
  paid(kAsha, "000000001", {{"000000011", 1000, "20240110"}});
  // Ticking no account is told apart from finding nothing open, so the screen can give a different
  // answer for each.
  EXPECT_EQ(dueInstalments(session, {}, "20240131").outcome, DueOutcome::NoAccount);
  EXPECT_EQ(dueInstalments(session, {kAsha}, "20240131").outcome, DueOutcome::NoOutstanding);
  // Bhima is an instalment account but has no plan here, which counts as nothing outstanding.
  EXPECT_EQ(dueInstalments(session, {kBhima}, "20240331").outcome, DueOutcome::NoOutstanding);
  // The second instalment falls due on this very day, and that is enough to list the account.
  const DueReport later = dueInstalments(session, {kAsha}, "20240210");
  ASSERT_EQ(later.outcome, DueOutcome::Listed);
  ASSERT_EQ(later.accounts.size(), 1u);
  EXPECT_EQ(later.net, rs(1000));
}

// ---- the charts

class ChartCases : public InstalmentReports {
 public:
  void SetUp() override {
    InstalmentReports::SetUp();
    // A skip in the base setup returns only from the base. Without this check the code below would
    // go on to use tables that are not there.
    if (IsSkipped()) return;
    // Three plans of one party in different books, listed by bill date.
    plan("000000003", kAsha, "  O1", "20230401", 0, {{"000000031", "20240105", 700}}, "OPB");
    // Added second in this setup but dated between nothing earlier than April 2023 and R3 of 2
    // January, so by bill date it is the second plan, the one the single chart picks.
    plan("000000001", kAsha, "  A7", "20240101", 300, {{"000000011", "20240110", 1000}, {"000000012", "20240210", 1000}});
    plan("000000002", kAsha, " R3", "20240102", 0, {{"000000021", "20240120", 400}}, "SCR");
    // Two receipts of 600 and 400 settle the first instalment, and 200 goes on the second, which
    // makes 1200 received of 2000.
    paid(kAsha, "000000001",
         {{"000000011", 600, "20240105"}, {"000000011", 400, "20240110", "B01000002"}, {"000000012", 200, "20240215"}});
    // The received figures as a rebuild leaves them.
    for (auto [alias, key, amount] : {std::tuple{"twshil", "000000011", 1000}, std::tuple{"twshil", "000000012", 200},
                                      std::tuple{"twslhi", "000000001", 1200}}) {
      // The allocations above do not touch these totals, so they are written by hand: rows are
      // found by their instalment key, the header by its plan key.
      engine::Table& t = table(alias);
      for (t.goTop(); !t.eof(); t.skip())
        if (t.trimmed(std::string(alias) == "twshil" ? "eiunq" : "eunq") == key)
          t.replace("recamt", engine::Value(rs(amount).text()));
    }
    engine::Table& h = table("twslhi");
    for (h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("eunq") == "000000001") {
        // 2000 less the 1200 received. The down payment set next is kept apart and does not lower
        // this figure.
        h.replace("netdue", engine::Value(rs(800).text()));
        h.replace("downpay", engine::Value(rs(500).text()));
      }
  }
  // Fetches the account through the same list the screen uses, not from the table. If it is
  // missing the test is marked as failed and goes on with an empty account.
  InstalmentAccount asha() {
    for (const InstalmentAccount& a : instalmentAccounts(session))
      if (a.code == kAsha) return a;
    ADD_FAILURE() << "no instalment account " << kAsha;
    return {};
  }
};

// One line per instalment with its first receipt; a further receipt gets a line of its own with
// the leading cells empty, as the 400 does. The book and bill cells appear only on a plan's first
// line. The totals are 700 + 2000 + 400 = 3100 due, 1200 received and 1900 open.
TEST_F(ChartCases, TheAccountsChartCarriesEveryPlanWithItsReceipts) {
  const std::vector<ChartPlan> plans = accountPlans(session, kAsha);
  ASSERT_EQ(plans.size(), 3u);
  report::xmlobj x(session, globals());
  allChartPrint(x, asha(), plans, "20240301");
  EXPECT_EQ(rowTexts(x, 5), Cells{"Installment Chart  Date : 01/03/2024"});
  EXPECT_EQ(rowTexts(x, 6), Cells{"Party ASHA MOTORS, 12 MG ROAD, NAGPUR"});
  EXPECT_EQ(rowTexts(x, 7), Cells{"Ref. RAVI KUMAR, NEAR BUS STAND, 9811122233"});
  const std::vector<Cells> rows = {
      {"O-O1", "01/04/2023", "05/01/2024", n(700), "", n(700)},
      {"S-A7", "01/01/2024", "10/01/2024", n(1000), n(1000), "", n(600), "05/01/2024"},
      {"", "", "", "", "", "", n(400), "10/01/2024"},
      {"", "", "10/02/2024", n(1000), n(200), n(800), n(200), "15/02/2024"},
      {"C-R3", "02/01/2024", "20/01/2024", n(400), "", n(400)},
      {"", "", "", n(3100), n(1200), n(1900)},
  };
  // The lines start at row 9 and are eight cells wide, below the date, party and reference
  // headings.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rowTexts(x, static_cast<long>(9 + i)), padded(rows[i], 8)) << 9 + i;
  expectGolden(workbookText(x), "instalment_chart_all.xml");
}

TEST_F(ChartCases, TheSingleChartGivesTheDaysOfEachReceipt) {
  const std::vector<ChartPlan> plans = accountPlans(session, kAsha);
  // Also guards the index below, which would otherwise reach past the end of the list.
  ASSERT_EQ(plans.size(), 3u);
  report::xmlobj x(session, globals());
  // The plans come in order of bill date, so the second is A7 of 1 January 2024, after O1 of April
  // 2023.
  singleChartPrint(x, asha(), plans[1]);
  EXPECT_EQ(rowTexts(x, 6), Cells{"Bill No # A7     Date # 01/01/2024     Amount #      2000.00"});
  // The received amount in the heading includes the down payment, 1200 + 500 = 1700, while the
  // totals line at the foot counts only the 1200 paid on instalments. The net due is 800 in both.
  EXPECT_EQ(rowTexts(x, 7), Cells{"I #  2    LP Fee #  300.00    Rec.Amt #      1700.00    Net Due #       800.00"});
  // Paid five days early (-5), on the due date (empty), five days late.
  const std::vector<Cells> rows = {
      {"10/01/2024", n(1000), n(-5), n(1000), "", n(600), "05/01/2024"},
      {"", "", "", "", "", n(400), "10/01/2024"},
      {"10/02/2024", n(1000), n(5), n(200), n(800), n(200), "15/02/2024"},
      {"", n(2000), "", n(1200), n(800)},
  };
  // This chart has a three-line heading and a column header row, so its lines start at row 11, and
  // they are seven cells wide.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rowTexts(x, static_cast<long>(11 + i)), padded(rows[i], 7)) << 11 + i;
  expectGolden(workbookText(x), "instalment_chart_single.xml");
}

// The prefix goes before the bill number on the chart, as in "C-R3" for a plan in book SCR.
// Credit, debit and opening books have their own letters; a book not recognised, even the cash
// book C01, falls back to "S-".
TEST(InstalmentPlanPrefix, NamesTheBookFamily) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SCR", "C-"}, {"SOR", "C-"}, {"SDR", "D-"}, {"OPB", "O-"}, {"S01", "S-"}, {"C01", "S-"}, {"", "S-"}};
  for (const auto& [book, prefix] : cases) EXPECT_EQ(planPrefix(book), prefix) << book;
}

// ---- the posting run

class PostingRuns : public InstalmentReports {
 public:
  void SetUp() override {
    InstalmentReports::SetUp();
    // As for the charts, the base's skip does not stop this method by itself.
    if (IsSkipped()) return;
    plan("000000001", kAsha, "A7", "20240101", 0, {{"000000011", "20240110", 1000}});
    plan("000000002", kBhima, "B1", "20240101", 0, {{"000000021", "20240110", 1000}});
    // The bills of the plans, which the run's clean-up looks for.
    for (const char* unq : {"000001", "000002"})
      add("twslh", {{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240101"}});
    // One receipt of 300 for each party, dated the 5th. Each fits within a single instalment of
    // 1000, so a full run makes exactly two allocations.
    for (const char* party : {kAsha, kBhima})
      add("lgr", {{"unq", "C01000009"}, {"f_mbook", "C01"}, {"f_mas", party}, {"date", "20240105"},
                  {"amt", rs(300).text()}, {"cd", "C"}, {"desa", "BY CASH"}});
  }
  std::size_t allocations() {
    engine::Table& t = table("twslhr");
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
};

// The report date is inclusive: a run as on the 4th completes but applies nothing, and one as on
// the 5th takes in the receipts of that day. The accounts rebuilt are reported in the order they
// were given.
TEST_F(PostingRuns, ARunRebuildsEveryAccountAsOnItsDate) {
  const PostingRun before = postInstalments(session, {kAsha, kBhima}, "20240104");
  EXPECT_TRUE(before.completed());
  EXPECT_EQ(allocations(), 0u) << "the receipts of the 5th are after the date";
  const PostingRun run = postInstalments(session, {kAsha, kBhima}, "20240105");
  EXPECT_TRUE(run.completed());
  EXPECT_EQ(run.rebuilt, (std::vector<std::string>{kAsha, kBhima}));
  EXPECT_EQ(allocations(), 2u);
}

// Another seat holds the allocations: the wait is cancelled, nothing is
// written, and every account of the run is named as not rebuilt.
TEST_F(PostingRuns, ACancelledLockWaitStopsTheRunNamingTheAccountsLeft) {
  // A second handle on the same file, so that its lock stands in the way of the run's own handle
  // as another seat's would.
  std::unique_ptr<engine::Table> other = engine::Table::open(table("twslhr").path());
  ASSERT_TRUE(other->tryLockTable());
  // Set before the run, because the question comes while it is waiting for the lock.
  ui.messageAnswers = {MsgAnswer::Cancel};
  const PostingRun run = postInstalments(session, {kAsha, kBhima}, "20240131");
  // Released before the checks, so that nothing is held when the tables are read again.
  other->unlockTable();
  EXPECT_FALSE(run.completed());
  EXPECT_TRUE(run.rebuilt.empty());
  // The run stops at the first account, so the one it never reached is named as well as the one it
  // was waiting for.
  EXPECT_EQ(run.notRebuilt, (std::vector<std::string>{kAsha, kBhima}));
  EXPECT_EQ(allocations(), 0u);
  // The message for the user gives the accounts by name, not by code.
  const std::string text = notRebuiltText(session, run);
  EXPECT_NE(text.find("ASHA MOTORS"), std::string::npos) << text;
  EXPECT_NE(text.find("BHIMA RAO"), std::string::npos) << text;
}

// A user without the menu item's right runs nothing.
TEST_F(PostingRuns, AUserWithoutTheRightRunsNothing) {
  // The right was given to ADMIN alone, so this user has none for the menu item.
  globals().usercd = "NOBODY";
  const PostingRun run = postInstalments(session, {kAsha}, "20240131");
  // A refusal is marked separately from a cancelled run, though neither counts as completed.
  EXPECT_TRUE(run.refused);
  EXPECT_FALSE(run.completed());
  EXPECT_EQ(allocations(), 0u);
}

}  // namespace
}  // namespace orv::programs::vouchers
