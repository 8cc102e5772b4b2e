// The job-card reports over job-card rows written as the job-card screens
// leave them: which cards and lines each report takes (period, billed,
// branch, type "W", masters), their order, the rows the workbooks carry
// (names once, empty rows, subtotals) and the refusal of an empty report.
#include "programs/service/job_card_reports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::programs::service {
namespace {

namespace pa = programs::accounts;
using inv::testing::addRow;
using Texts = std::vector<std::string>;

// Default branch of card() and line(), so a row that names no branch belongs to this one and not
// to the head office.
constexpr const char* kJobBranchA = "000001";
constexpr const char* kJobBranchB = "000002";

// Fixture that gives each test its own company and session. The tests write rows straight into the
// tables with card() and line(), run a report function on them, and read the workbook back through
// body().
class JobCardReports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The company has to be open before the first addRow, which writes into the session's tables.
    // The masters below share names on purpose: M00002 with M00003 and P00002 with P00003, so
    // grouping by name and grouping by code give different results.
    inv::testing::openDocumentCompany(session, company);
    addRow(session, "mas", {{"code", "M00001"}, {"name", "KAMAL TRADERS"}});
    addRow(session, "mas", {{"code", "M00002"}, {"name", "ANIL STORES"}});
    addRow(session, "mas", {{"code", "M00003"}, {"name", "ANIL STORES"}});  // a second account of one name
    addRow(session, "prd", {{"code", "P00001"}, {"name", "HANDSET"}, {"icode", "HS-1"}});
    addRow(session, "prd", {{"code", "P00002"}, {"name", "BATTERY"}, {"icode", "BT-1"}});
    addRow(session, "prd", {{"code", "P00003"}, {"name", "BATTERY"}, {"icode", "BT-2"}});  // a shared name
  }
  void TearDown() override { session.workspace().closeAll(); }

  // An empty bunq makes the card pending and a filled one makes it billed. psno is passed
  // right-aligned to ten characters, so that text order is number order: "        99" sorts before
  // "       102", while an unpadded "99" would sort after "102".
  void card(const char* unq, const char* party, const char* date, const char* psno, const char* net,
            const char* bunq = "", const char* branch = kJobBranchA) {
    addRow(session, "tjobh", {{"unq", unq},      {"f_mas", party},      {"date", date},    {"psno", psno},
                              {"netamt", net},   {"bunq", bunq},        {"f_mbrnch", branch}, {"f_mbook", "S01"}});
  }
  // unq ties the line to its card, but party, date and branch are the line's own and may differ
  // from the card's. The warranty test relies on that.
  void line(const char* unq, const char* party, const char* product, const char* date, double qty,
            const char* ttype = "W", const char* branch = kJobBranchA) {
    // The counter is static, so numbering runs on across the tests of one process: the first line
    // gets "000000001" and no eunq comes twice. Don't expect a given eunq in a test, as it depends
    // on which tests ran before.
    static int n = 0;
    char eunq[16];
    std::snprintf(eunq, sizeof eunq, "%09d", ++n);
    addRow(session, "tjobl", {{"unq", unq},         {"eunq", eunq}, {"f_mas", party}, {"f_mprd", product},
                              {"date", date},       {"qty", qty},   {"ttype", ttype}, {"f_mbrnch", branch},
                              {"f_mbook", "S01"}});
  }
  // The heading is fixed text, so the golden files don't depend on the company's own data.
  report::xmlobj writer() {
    return report::xmlobj(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  }
  // The rows of the workbook below the column headings (row 7), to the last.
  std::vector<Texts> body(const report::xmlobj& x) {
    std::vector<Texts> out;
    // The last row is the highest one that holds a cell. A trailing empty row therefore shows up
    // in the result only if the report wrote cells into it, and a workbook with nothing below row
    // 7 gives an empty vector.
    long last = 0;
    for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
    for (long r = 8; r <= last; ++r) out.push_back(pa::testing::rowTexts(x, r));
    return out;
  }

  // Declaration order matters: session takes ui in its constructor, so ui must come first.
  // Destruction runs in reverse, so the session goes before the ui and the company it works on.
  orv::testing::TestCompany company{"orv_job_card_reports"};
  ScriptedUi ui;
  Session session{ui};
};

// Both ends of the period are inclusive. The false switches the branch filter off, so the blank
// code after it selects nothing.
JobCardOptions allBranches() { return {"20240401", "20240430", false, ""}; }

// The brackets keep the padding of psno visible in a failure message.
std::string described(const PendingJobCard& c) { return c.party + " " + c.date + " [" + c.psno + "] " + c.netamt.text(); }

struct PendingJobCardCase {
  const char* name;
  JobCardOptions options;
  Texts expected;
};
// Without this overload googletest would print the parameter as raw bytes when a case fails.
void PrintTo(const PendingJobCardCase& c, std::ostream* os) { *os << c.name; }

class JobCardReportsPending : public JobCardReports, public ::testing::WithParamInterface<PendingJobCardCase> {};

// All cases share these seven cards and differ only in options. Card 000007 is dated on From
// itself and must be taken, and cards 000001 and 000005 share party and date, so their order rests
// on psno alone.
TEST_P(JobCardReportsPending, TakesThePendingCardsOfThePeriodAndBranch) {
  card("000001", "M00001", "20240410", "       102", "300.00");
  card("000002", "M00001", "20240405", "       101", "200.00", "000900");  // billed
  card("000003", "M00001", "20240501", "       110", "900.00");            // a day after To
  card("000004", "M00002", "20240412", "       103", "150.00", "", kJobBranchB);
  card("000005", "M00001", "20240410", "        99", "120.00");
  card("000006", "Z99999", "20240410", "       104", "100.00");            // no account
  card("000007", "M00001", "20240401", "       105", "50.00", "", "");     // a blank branch: the head office
  std::vector<std::string> got;
  for (const PendingJobCard& c : pendingJobCards(session, GetParam().options)) got.push_back(described(c));
  EXPECT_EQ(got, GetParam().expected);
}

// The order is party name, then date, then psno: ANIL STORES comes first although its code M00002
// is the higher one. Choosing branch 000001 drops both the card of 000002 and the blank one, while
// "000000" finds the blank one. The lambda makes the case name the test's suffix, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    JobCardReportsCases, JobCardReportsPending,
    ::testing::Values(
        PendingJobCardCase{"AllBranches",
                           allBranches(),
                           {"ANIL STORES 20240412 [       103] 150.00", "KAMAL TRADERS 20240401 [       105] 50.00",
                            "KAMAL TRADERS 20240410 [        99] 120.00",
                            "KAMAL TRADERS 20240410 [       102] 300.00"}},
        PendingJobCardCase{"OneBranch",
                           {"20240401", "20240430", true, kJobBranchA},
                           {"KAMAL TRADERS 20240410 [        99] 120.00",
                            "KAMAL TRADERS 20240410 [       102] 300.00"}},
        PendingJobCardCase{"HeadOffice",
                           {"20240401", "20240430", true, "000000"},
                           {"KAMAL TRADERS 20240401 [       105] 50.00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three pending cards of a party: its name on the first only, then one
// empty row after the party, the last party included; the closing row.
TEST_F(JobCardReports, PendingWorkbookNamesThePartyOnceAndLeavesARowAfterIt) {
  card("000001", "M00001", "20240410", "       102", "300.00");
  card("000002", "M00001", "20240411", "       103", "200.00");
  card("000003", "M00001", "20240412", "       104", "100.00");
  card("000004", "M00002", "20240412", "       105", "150.00");
  report::xmlobj x = writer();
  // The options go in twice: the query filters by them and the printer writes their dates into row
  // 6.
  printPendingJobCards(x, pendingJobCards(session, allBranches()), allBranches());
  EXPECT_EQ(pa::testing::rowTexts(x, 6), (Texts{"From:01/04/2024 To:30/04/2024"}));
  // Seven rows: four cards, one empty row after each of the two parties, and the closing row. The
  // last two look alike but have different origins, so dropping either one fails here.
  EXPECT_EQ(body(x), (std::vector<Texts>{{"ANIL STORES", "12/04/2024", "       105", "150.0000"},
                                         {"", "", "", ""},
                                         {"KAMAL TRADERS", "10/04/2024", "       102", "300.0000"},
                                         {"", "11/04/2024", "       103", "200.0000"},
                                         {"", "12/04/2024", "       104", "100.0000"},
                                         {"", "", "", ""},
                                         {"", "", "", ""}}));
  // body() skips the rows above row 8; the golden file covers the workbook as a whole.
  pa::testing::expectGolden(pa::testing::workbookText(x), "job_cards_pending.xml");
}

// Billed and pending cards of the period count; the accounts of one name
// are one row.
TEST_F(JobCardReports, TotalsCountThePeriodsCardsPerPartyName) {
  card("000001", "M00001", "20240402", "       101", "10.00");
  card("000002", "M00001", "20240403", "       102", "10.00", "000900");  // billed: counted
  card("000003", "M00001", "20240430", "       103", "10.00");
  card("000004", "M00001", "20240331", "       100", "10.00");            // before From
  card("000005", "M00001", "20240501", "       104", "10.00");            // after To
  card("000006", "M00002", "20240410", "       105", "10.00");
  card("000007", "M00003", "20240411", "       106", "10.00", "", kJobBranchB);
  std::vector<std::string> got;
  for (const JobCardCount& c : jobCardTotals(session, allBranches())) got.push_back(c.party + " " + std::to_string(c.cards));
  // KAMAL TRADERS gets 3 from cards 000001 to 000003, the last dated on To itself. ANIL STORES
  // gets 2, one from M00002 and one from M00003, the latter in another branch, which counts
  // because no branch is chosen.
  EXPECT_EQ(got, (Texts{"ANIL STORES 2", "KAMAL TRADERS 3"}));
  report::xmlobj x = writer();
  printJobCardTotals(x, jobCardTotals(session, allBranches()), allBranches());
  // Counts print with four decimals like amounts, and no empty row separates the parties, only the
  // closing row follows.
  EXPECT_EQ(body(x), (std::vector<Texts>{{"ANIL STORES", "2.0000"}, {"KAMAL TRADERS", "3.0000"}, {"", ""}}));
  pa::testing::expectGolden(pa::testing::workbookText(x), "job_cards_totals.xml");
}

// Only "W" lines; a subtotal row after each run of one product code, then
// an empty row; a zero subtotal prints empty; two products of one name sort
// together and each change of code along that order gets its subtotal.
TEST_F(JobCardReports, WarrantyItemsSubtotalEachRunOfAProduct) {
  card("000001", "M00001", "20240402", "       101", "0");
  card("000002", "M00002", "20240405", "       102", "0");
  // These lines are entered out of report order, so the expected rows also prove the sort. Each
  // line that must be left out has a quantity that would visibly change a subtotal: the charged 4
  // would turn the 3 of HS-1 into 7.
  line("000001", "M00001", "P00001", "20240402", 1);
  line("000002", "M00002", "P00001", "20240405", 2);
  line("000002", "M00002", "P00001", "20240405", 4, "");    // a charged line
  line("000001", "M00001", "P00002", "20240403", 1);
  line("000002", "M00002", "P00003", "20240404", 0);        // a zero subtotal
  line("000001", "M00001", "P00002", "20240406", 2);
  // Its card belongs to M00001, which exists, so the line is dropped by its own party and not by
  // the card's.
  line("000001", "Z99999", "P00001", "20240406", 5);        // no party account
  line("000001", "M00001", "P00001", "20240501", 5);        // after To
  // Card 000001 is in branch A, yet this line must not appear: the branch is judged on the line.
  line("000001", "M00001", "P00001", "20240410", 7, "W", kJobBranchB);
  JobCardOptions branchA{"20240401", "20240430", true, kJobBranchA};
  report::xmlobj x = writer();
  printWarrantyItems(x, warrantyItems(session, branchA), branchA);
  // Within the name BATTERY the lines run by date: P00002 on the 3rd, P00003 on the 4th, P00002 on
  // the 6th. BT-1 thus forms two runs with subtotals 1 and 2, not one of 3. The date shown is the
  // line's, the number is the card's without its padding. Five lines, four subtotals, four empty
  // rows and the closing row make 14.
  EXPECT_EQ(body(x), (std::vector<Texts>{{"BT-1", "BATTERY", "101", "03/04/2024", "1.0000", "KAMAL TRADERS"},
                                         {"", "", "", "", "1.0000", ""},
                                         {"", "", "", "", "", ""},
                                         {"BT-2", "BATTERY", "102", "04/04/2024", "", "ANIL STORES"},
                                         {"", "", "", "", "", ""},
                                         {"", "", "", "", "", ""},
                                         {"BT-1", "BATTERY", "101", "06/04/2024", "2.0000", "KAMAL TRADERS"},
                                         {"", "", "", "", "2.0000", ""},
                                         {"", "", "", "", "", ""},
                                         {"HS-1", "HANDSET", "101", "02/04/2024", "1.0000", "KAMAL TRADERS"},
                                         {"HS-1", "HANDSET", "102", "05/04/2024", "2.0000", "ANIL STORES"},
                                         {"", "", "", "", "3.0000", ""},
                                         {"", "", "", "", "", ""},
                                         {"", "", "", "", "", ""}}));
  pa::testing::expectGolden(pa::testing::workbookText(x), "job_cards_warranty.xml");
}

struct EmptyJobCardCase {
  const char* name;
  JobCardReport which;
};
void PrintTo(const EmptyJobCardCase& c, std::ostream* os) { *os << c.name; }

class JobCardReportsEmpty : public JobCardReports, public ::testing::WithParamInterface<EmptyJobCardCase> {};

// Nothing in the period (a billed card for the pending report, a charged
// line for the warranty report): the message and no workbook.
TEST_P(JobCardReportsEmpty, SayNoTransactionFoundAndWriteNothing) {
  // One set of rows leaves both the pending and the warranty report empty for April: this card is
  // billed, its line is not "W", and the other card is dated after To.
  card("000001", "M00001", "20240402", "       101", "10.00", "000900");
  line("000001", "M00001", "P00001", "20240402", 1, "");
  card("000002", "M00001", "20240502", "       102", "10.00");
  JobCardOptions o = allBranches();
  // Totals counts billed cards too, so April would yield card 000001. The single day 1 May lies
  // between the two cards and holds neither.
  if (GetParam().which == JobCardReport::Totals) o = {"20240501", "20240501", false, ""};
  report::xmlobj x = writer();
  EXPECT_EQ(jobCardReportRun(session, x, GetParam().which, o), "");
  // Must be an ASSERT, since the next lines index calls[0]. The count also shows that the message
  // comes once.
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  // Not even the company heading or column titles may be written, so the check for rows has to
  // come before any printing.
  EXPECT_TRUE(x.workbook().cells.empty());
}

INSTANTIATE_TEST_SUITE_P(JobCardReportsCases, JobCardReportsEmpty,
                         ::testing::Values(EmptyJobCardCase{"Pending", JobCardReport::Pending},
                                           EmptyJobCardCase{"Totals", JobCardReport::Totals},
                                           EmptyJobCardCase{"Warranty", JobCardReport::Warranty}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::programs::service
