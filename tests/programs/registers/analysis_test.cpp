/*
 * Checks the sales analyses by group, account group, make, party, area and salesman, and the
 * salesman's collection, against one month of hand-made records. Analyses::SetUp writes masters,
 * bills, lines and serial rows into the session's tables; a test then calls a report, which fills
 * the workbook in x, and reads the rows back from below a known heading. The expected rows are
 * literals that can be added up from SetUp. The area report shows the net of whole bills while the
 * other sales reports add up lines, so their amounts need not agree.
 */
#include "programs/registers/analysis.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookRowOf;
using accounts::testing::workbookRowsFrom;
using accounts::testing::workbookText;
using engine::Value;
using vat::testing::Doc;
using Texts = std::vector<std::string>;

// The marks printed in place of a repeated cell differ by column: A for the group, B for the party
// and C for the product of the account group report, D for the make or party that heads a block
// elsewhere.
const std::string kDittoA = dittoText(Ditto::A), kDittoB = dittoText(Ditto::B), kDittoC = dittoText(Ditto::C),
                  kDittoD = dittoText(Ditto::D);

// One line of a sales-side document; empty fields stay blank.
struct Ln {
  // The order matters, since lines are written as plain brace lists. The last two fields have
  // initialisers, so a list may end at amt. Quantities and amounts are text, as they are handed to
  // the table.
  std::string unq, eunq, party, product, group, make, pack, agent, branch, ttype, qty, amt, tdisc{}, sch{};
};

// A month of sales, notes and cash-book rows of two makes, three product
// groups (one line without a group), two parties of one name, a cash sale
// and a salesman.
class Analyses : public vat::testing::VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    // Clearing after the base setup leaves only the records made here in these tables; one stray
    // line or cash row would change the literal totals.
    for (const char* alias : {"twsll", "twsld", "prd", "mpack", "BATCH", "grp", "cmp", "agm", "ara", "agt", "tcbl"})
      clear(alias);
    for (const char* code : {"S01", "S02", "S51", "SCR"}) book(code, "");
    auto master = [&](const char* alias, const char* code, const char* name) {
      table(alias).appendRecord({{"code", Value(code)}, {"name", Value(name)}});
    };
    // Code order and name order differ on purpose of the check: by code MOBILES comes before
    // ACCESSORIES, by name it would come after. The group report is expected in code order.
    master("grp", "G01", "MOBILES");
    master("grp", "G02", "ACCESSORIES");
    // Here too the orders differ: NOKIA has the lower code, yet the party and salesman reports are
    // expected to list CELLTECH first, by name.
    master("cmp", "C01", "NOKIA");
    master("cmp", "C02", "CELLTECH");
    master("agm", "R01", "RETAILERS");
    master("agm", "R02", "OTHERS");
    master("mpack", "000001", "BOX");
    master("agt", "A00001", "SURESH");
    master("agt", "A00002", "MAHESH");
    // Accounts carry a city name and no area code, so the area report can tie a bill to an area
    // only through this name. MUMBAI has no account here and serves as the area without bills.
    master("ara", "001", "PUNE");
    master("ara", "002", "NASIK");
    master("ara", "003", "MUMBAI");
    account("K00001", "RAVI MOBILES", "PUNE", "R01");
    account("K00002", "RAVI MOBILES", "NASIK", "R01");  // the same name, another party
    // The only party of R02. Its one line is in book S02, which makes the account group report for
    // S01 find a party but no transaction.
    account("K00003", "ASHA STORES", "PUNE", "R02");
    account("K00004", "ZED TRADERS", "PUNE", "R01");    // no line
    account("CASH", "CASH", "", "");
    // The last two arguments are commission rate and type: 5 per piece, 2.5 per cent of net, and a
    // type 3 that pays nothing despite its rate of 9. Only the handset is kept by serial.
    product("P00001", "HANDSET A", true, "5", "1");
    product("P00002", "CHARGER", false, "2.5", "2");
    product("P00003", "CABLE", false, "9", "3");
    // b[8] is the last of the nine digits, so the two batches are named IMEI1 and IMEI2.
    for (const char* b : {"000000901", "000000902"})
      table("BATCH").appendRecord({{"code", Value(b)}, {"batch", Value(std::string("IMEI") + b[8])}});

    // The bill's net of 1180.00 is not the sum of its lines, 1000 + 300 less 30. A report that
    // read the wrong table would therefore show a different amount.
    bill("000001", "S01", "20240405", "1", "K00001", "1180.00");
    line({"000001", "000000001", "K00001", "P00001", "G01", "C01", "000001", "A00001", "000001", "", "2", "1000.00"});
    // The discount of 20 and scheme of 10 count only in the salesman report, which starts from
    // 270. The group reports show the full 300.
    line({"000001", "000000002", "K00001", "P00002", "G02", "C01", "000001", "A00001", "000001", "", "3", "300.00",
          "20.00", "10.00"});
    // Both serials hang on one line of quantity 2 through its eunq. The serial report prints the
    // quantity once, beside IMEI1, and IMEI2 on a row of its own below.
    serialRow("000000001", "000000901");
    serialRow("000000001", "000000902");
    // A serial-kept product's line without serial rows, of another branch.
    bill("000002", "S01", "20240410", "2", "K00002", "500.00");
    line({"000002", "000000003", "K00002", "P00001", "G01", "C01", "000001", "A00001", "000002", "", "1", "500.00"});
    bill("000003", "S01", "20240412", "3", "CASH", "100.00");
    line({"000003", "000000004", "CASH", "P00003", "", "C02", "", "A00001", "000001", "", "4", "100.00"});
    // A return note (kind 1) and a discount note (kind 2).
    bill("000004", "SCR", "20240415", "1", "K00001", "500.00", 1);
    // The return is stored with a negative quantity but a positive amount. The reports are
    // expected to take the quantity as it stands and to turn the amount, giving -1 and -500.
    line({"000004", "000000005", "K00001", "P00001", "G01", "C01", "000001", "A00001", "000001", "R", "-1",
          "500.00"});
    // The handset sold on 5 April comes back on 15 April, so IMEI1 appears twice in the serial
    // report, the return first.
    serialRow("000000005", "000000901");
    bill("000005", "SCR", "20240416", "2", "K00001", "50.00", 2);
    // The quantity of 3 on this discount line must not count: the charger stays at 3 pieces and
    // not 6. In the serial report the line is the CHARGER row without a quantity.
    line({"000005", "000000006", "K00001", "P00002", "G02", "C01", "000001", "A00001", "000001", "O", "3", "50.00"});
    bill("000006", "S01", "20240501", "4", "K00001", "9000.00");  // after the period
    line({"000006", "000000007", "K00001", "P00001", "G01", "C01", "000001", "A00001", "000001", "", "9", "9000.00"});
    bill("000008", "S02", "20240420", "5", "K00001", "200.00");
    // This line names no salesman, so its 2 cables are missing from the report of A00001, which
    // shows 4, but count for the party and the make.
    line({"000008", "000000008", "K00001", "P00003", "", "C02", "", "", "000001", "", "2", "200.00"});
    bill("000009", "S02", "20240421", "6", "K00003", "70.00");
    line({"000009", "000000009", "K00003", "P00003", "", "C02", "", "", "000001", "", "1", "70.00"});
    // Only a header and no line, because just the area report reads bills by themselves. If the
    // book were let in, a row of 33.00 would appear under PUNE.
    bill("000010", "S51", "20240422", "7", "K00001", "33.00");  // a book outside S0..S4
  }

  // The fixed address line is part of the party report's title, which joins name, address and
  // city.
  void account(const char* code, const char* name, const char* city, const char* group) {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"city", Value(city)},
                               {"add1", Value("MAIN ROAD")}, {"f_magm", Value(group)}});
  }
  void product(const char* code, const char* name, bool lotwise, const char* agcomm, const char* agcommtyp) {
    table("prd").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"lotwise", Value(lotwise)},
                               {"agcomm", Value(agcomm)}, {"agcommtyp", Value(agcommtyp)}});
  }
  // A crdtype of 0 is a sale, 1 a return note and 2 a discount note. The header holds no product,
  // so the lines are added separately with the same unq.
  void bill(const std::string& unq, const std::string& bk, const std::string& date, const std::string& bn,
            const std::string& party, const std::string& net, int crdtype = 0) {
    sale(Doc(unq, bk, date, bn, party, net, "0", net, {}, false, crdtype));
  }
  void line(const Ln& l) {
    table("twsll").appendRecord({{"unq", Value(l.unq)},       {"eunq", Value(l.eunq)},     {"f_mas", Value(l.party)},
                                 {"f_mprd", Value(l.product)}, {"f_mgrp", Value(l.group)},  {"f_mcmpny", Value(l.make)},
                                 {"f_mpack", Value(l.pack)},   {"f_magt", Value(l.agent)},  {"f_mbrnch", Value(l.branch)},
                                 {"ttype", Value(l.ttype)},    {"qty", Value(l.qty)},       {"amt", Value(l.amt)},
                                 {"tdiscamt", Value(l.tdisc)}, {"schamt", Value(l.sch)}});
  }
  // One row stands for one piece. The eunq is that of the sale line, not the bill's unq, since a
  // bill can hold several lines.
  void serialRow(const std::string& eunq, const std::string& batch) {
    table("twsld").appendRecord({{"eunq", Value(eunq)}, {"f_mbatch", Value(batch)}, {"qty", Value(1)}});
  }
  // A positive amt is money received from the party, a negative one a payment to it. The default
  // branch is the one most sales here belong to.
  void cash(const char* date, const char* party, const char* agent, const char* amt, const char* branch = "000001") {
    table("tcbl").appendRecord({{"f_mbook", Value("CAS")}, {"date", Value(date)}, {"f_mas", Value(party)},
                                {"f_magt", Value(agent)}, {"amt", Value(amt)}, {"f_mbrnch", Value(branch)}});
  }

  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  // The rows under the column headings (whose first heading is `first`),
  // each without its trailing empty cells.
  std::vector<Texts> body(const std::string& first) {
    // A missing heading fails the test but does not stop it, so the function returns no rows
    // instead of reading from row 1 and filling the output with title rows.
    const long head = rowOf(first);
    EXPECT_GT(head, 0) << first;
    return head > 0 ? workbookRowsFrom(x, head + 1) : std::vector<Texts>{};
  }
  Texts row(long n) { return rowTexts(x, n); }

  report::xmlobj x{session, report::CompanyHeading{"ANALYSIS TEST TRADERS", "1 MARKET ROAD", "", "PUNE"}};
};

const std::string kFrom = "20240401", kTo = "20240430";

// ---- the line reports, case by case

struct ReportCase {
  const char* name;
  // The reports take different option types. Wrapping each call in a function of one signature
  // lets a single test body run them all.
  std::function<AnalysisRun(Session&, report::xmlobj&)> run;
  // Must be the exact text of the first column heading, because body() uses it to find where the
  // rows begin.
  const char* firstHeading;
  std::vector<Texts> rows;  // under the headings, the total row last
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class AnalysisReports : public Analyses, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(AnalysisReports, RowsSubtotalsAndTotal) {
  const ReportCase& c = GetParam();
  const AnalysisRun run = c.run(session, x);
  // Fatal, because after a refusal there is no heading and the row comparison would only add
  // noise.
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_EQ(body(c.firstHeading), c.rows);
}

// Every number can be traced to SetUp. In the first case book S01 has 4 cables for 100, handsets 2
// + 1 = 3 for 1000 + 500, and 3 chargers for 300: together 10 pieces and 1900. The bill of 1 May
// stays out, as it would add 9 pieces and 9000.
INSTANTIATE_TEST_SUITE_P(
    Analyses, AnalysisReports,
    ::testing::Values(
        // Model Group unticked: every group, the line without a group too;
        // one book, every branch, group code then product code.
        ReportCase{"group_every_group_every_branch",
                   [](Session& s, report::xmlobj& x) {
                     return groupSales(s, x, {kFrom, kTo, "S01", "BOOK S01", "", ""});
                   },
                   "GROUP",
                   {{"", "CABLE", "4.0000", "100.0000"},
                    {"MOBILES", "HANDSET A", "3.0000", "1500.0000"},
                    {"ACCESSORIES", "CHARGER", "3.0000", "300.0000"},
                    {"Total", "", "10.0000", "1900.0000"}}},
        ReportCase{"group_one_group_one_branch",
                   [](Session& s, report::xmlobj& x) {
                     // Of the S01 handset lines only that of K00002 was sold in branch 000002,
                     // which leaves 1 piece for 500.
                     return groupSales(s, x, {kFrom, kTo, "S01", "BOOK S01", "000002", "G01"});
                   },
                   "GROUP",
                   {{"MOBILES", "HANDSET A", "1.0000", "500.0000"}, {"Total", "", "1.0000", "500.0000"}}},
        // A credit-note book: the return lowers, the discount carries no
        // quantity and its amount counts against.
        ReportCase{"group_credit_note_book",
                   [](Session& s, report::xmlobj& x) {
                     return groupSales(s, x, {kFrom, kTo, "SCR", "NOTES", "", ""});
                   },
                   "GROUP",
                   {{"MOBILES", "HANDSET A", "-1.0000", "-500.0000"},
                    {"ACCESSORIES", "CHARGER", "", "-50.0000"},
                    {"Total", "", "-1.0000", "-550.0000"}}},
        // Two parties of one name are two rows, by name then code; the
        // product ditto holds across the change of party.
        ReportCase{"account_group_same_name_parties_apart",
                   [](Session& s, report::xmlobj& x) {
                     // The charger and handset of the first party make 300 + 1000 = 1300, and the
                     // second party adds 500 for 1800. ZED TRADERS is in the same group but has no
                     // line and so gets no row.
                     return accountGroupSales(s, x, {kFrom, kTo, "S01", "BOOK S01", "", "R01", "RETAILERS"});
                   },
                   "PARTY NAME",
                   {{"RAVI MOBILES", "CHARGER", "3.0000", "300.0000"},
                    {kDittoB, "HANDSET A", "2.0000", "1000.0000"},
                    {"", "", "", "1300.0000"},
                    {"RAVI MOBILES", kDittoC, "1.0000", "500.0000"},
                    {"", "", "", "500.0000"},
                    {"", "", "", "1800.0000"}}},
        ReportCase{"make_every_book_with_notes",
                   [](Session& s, report::xmlobj& x) {
                     // No book is given, so the note book counts as well: handsets 2 - 1 = 1 for
                     // the first party, with 3 chargers a subtotal of 4, and 1 more for the second
                     // party makes 5.
                     return makePartySales(s, x, {kFrom, kTo, "C01", "NOKIA", ""});
                   },
                   "PARTY",
                   {{"RAVI MOBILES", "CHARGER", "3.0000"},
                    {kDittoD, "HANDSET A", "1.0000"},
                    {"", "", "4.0000"},
                    {"RAVI MOBILES", "HANDSET A", "1.0000"},
                    {"", "", "1.0000"},
                    {"", "", "5.0000"}}},
        ReportCase{"make_cash_sales_named",
                   [](Session& s, report::xmlobj& x) {
                     // The CASH account is printed as CASH SALES and takes its place by name
                     // between the other two parties. The total is 1 + 4 + 2 = 7 over books S01
                     // and S02.
                     return makePartySales(s, x, {kFrom, kTo, "C02", "CELLTECH", "000001"});
                   },
                   "PARTY",
                   {{"ASHA STORES", "CABLE", "1.0000"},
                    {"", "", "1.0000"},
                    {"CASH SALES", "CABLE", "4.0000"},
                    {"", "", "4.0000"},
                    {"RAVI MOBILES", "CABLE", "2.0000"},
                    {"", "", "2.0000"},
                    {"", "", "7.0000"}}},
        ReportCase{"party_by_make_every_book",
                   [](Session& s, report::xmlobj& x) { return partyMakeSales(s, x, {kFrom, kTo, "K00001", ""}); },
                   "COMPANY",
                   {{"CELLTECH", "CABLE", "2.0000"},
                    {"", "", "2.0000"},
                    {"NOKIA", "CHARGER", "3.0000"},
                    {kDittoD, "HANDSET A", "1.0000"},
                    {"", "", "4.0000"},
                    {"", "", "6.0000"}}},
        // Newest line of a product first; a serial-kept line a row per
        // serial row.
        ReportCase{"party_serials_newest_first",
                   [](Session& s, report::xmlobj& x) { return partySerialSales(s, x, {kFrom, kTo, "K00001", ""}); },
                   "COMPANY",
                   {{"CELLTECH", "CABLE", "2.0000"},
                    {"", "", "2.0000"},
                    {"NOKIA", "CHARGER"},
                    {kDittoD, "CHARGER", "3.0000"},
                    {kDittoD, "HANDSET A", "-1.0000", "IMEI1", "1", "15/04/24"},
                    {kDittoD, "HANDSET A", "2.0000", "IMEI1", "1", "05/04/24"},
                    {"", "", "", "IMEI2"},
                    {"", "", "4.0000"},
                    {"", "", "6.0000"}}},
        // A serial-kept line without serial rows prints no row, yet counts.
        ReportCase{"party_serials_line_without_serial_rows",
                   [](Session& s, report::xmlobj& x) { return partySerialSales(s, x, {kFrom, kTo, "K00002", ""}); },
                   "COMPANY",
                   {{"", "", "1.0000"}, {"", "", "1.0000"}}},
        ReportCase{"party_serials_one_model",
                   [](Session& s, report::xmlobj& x) {
                     // The last option narrows the report to one product. The handsets and
                     // chargers of the same party drop out of the rows and of the total, 2 instead
                     // of 6.
                     return partySerialSales(s, x, {kFrom, kTo, "K00001", "P00003"});
                   },
                   "COMPANY",
                   {{"CELLTECH", "CABLE", "2.0000"}, {"", "", "2.0000"}, {"", "", "2.0000"}}}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- refusals: nothing is written

struct RefusalCase {
  const char* name;
  std::function<AnalysisRun(Session&, report::xmlobj&)> run;
  // The outcome tells the caller why nothing was written, so two refusals that leave the same
  // empty workbook can still be told apart.
  AnalysisOutcome outcome;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class AnalysisRefusals : public Analyses, public ::testing::WithParamInterface<RefusalCase> {};

// The workbook is new for each test, so any cell found here was written by the refused report. A
// report must therefore settle that it has something to print before it writes its titles.
TEST_P(AnalysisRefusals, WriteNothing) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(c.run(session, x).outcome, c.outcome);
  EXPECT_TRUE(x.workbook().cells.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Analyses, AnalysisRefusals,
    ::testing::Values(
        RefusalCase{"from_after_to",
                    [](Session& s, report::xmlobj& x) {
                      // The bounds are swapped. A period that ends before it begins counts as one
                      // without transactions and has no outcome of its own.
                      return groupSales(s, x, {kTo, kFrom, "S01", "BOOK S01", "", ""});
                    },
                    AnalysisOutcome::NoTransaction},
        RefusalCase{"account_group_without_parties",
                    [](Session& s, report::xmlobj& x) {
                      // No account belongs to R09, so the search ends at the parties. The next
                      // case has a party but no line and must answer differently.
                      return accountGroupSales(s, x, {kFrom, kTo, "S01", "BOOK S01", "", "R09", "NONE"});
                    },
                    AnalysisOutcome::NoParty},
        RefusalCase{"account_group_without_lines_in_the_book",
                    [](Session& s, report::xmlobj& x) {
                      return accountGroupSales(s, x, {kFrom, kTo, "S01", "BOOK S01", "", "R02", "OTHERS"});
                    },
                    AnalysisOutcome::NoTransaction},
        RefusalCase{"make_of_another_branch",
                    [](Session& s, report::xmlobj& x) {
                      // CELLTECH was sold in this period, but only in branch 000001, so it is the
                      // branch that empties the report.
                      return makePartySales(s, x, {kFrom, kTo, "C02", "CELLTECH", "000002"});
                    },
                    AnalysisOutcome::NoTransaction},
        RefusalCase{"salesman_without_lines",
                    [](Session& s, report::xmlobj& x) {
                      return salesmanSales(s, x, {kFrom, kTo, "A00002", "MAHESH", "", true});
                    },
                    AnalysisOutcome::NoTransaction},
        RefusalCase{"collection_without_rows",
                    [](Session& s, report::xmlobj& x) {
                      // SetUp writes no cash-book rows at all; the Collection fixture adds its
                      // own.
                      return salesmanCollection(s, x, {kFrom, kTo, "A00002", "MAHESH", "", false});
                    },
                    AnalysisOutcome::NoTransaction},
        RefusalCase{"area_none_ticked",
                    [](Session& s, report::xmlobj& x) { return areaSales(s, x, {kFrom, kTo, "C01", "NOKIA", {}}); },
                    AnalysisOutcome::NoArea},
        RefusalCase{"area_make_nobody_bought",
                    [](Session& s, report::xmlobj& x) {
                      // PUNE has accounts with bills, but no line carries C09, so there is no
                      // buyer whose bills could be listed.
                      return areaSales(s, x, {kFrom, kTo, "C09", "NONE", {"001"}});
                    },
                    AnalysisOutcome::NoTransaction}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- titles and golden workbooks

TEST_F(Analyses, GroupReportTitlesAndWorkbook) {
  // The book name is passed with two trailing blanks, and the title is expected without them.
  groupSales(session, x, {kFrom, kTo, "S01", "BOOK S01  ", "", ""});
  const long head = rowOf("GROUP");
  // Titles are addressed by their distance above the heading row, so these checks also fail if a
  // row is added between title and headings.
  EXPECT_EQ(row(head - 2)[0], "Form wise sale in Sales Book :BOOK S01");
  EXPECT_EQ(row(head - 1)[0], "From:01/04/2024 To:30/04/2024");
  EXPECT_EQ(row(head), (Texts{"GROUP", "MODEL", "QTY", "AMOUNT"}));
  expectGolden(workbookText(x), "analysis_group.xml");
}

TEST_F(Analyses, GroupDittoStandsForTheGroupOfTheRowAbove) {
  // A second product of group G01 is needed to see the mark, since SetUp has one product per
  // group. The new line joins bill 000001 and brings the total to 3 + 1 = 4 pieces and 1500 + 10 =
  // 1510.
  table("prd").appendRecord({{"code", Value("P00004")}, {"name", Value("HANDSET B")}});
  line({"000001", "000000010", "K00001", "P00004", "G01", "C01", "", "", "000001", "", "1", "10.00"});
  groupSales(session, x, {kFrom, kTo, "S01", "BOOK S01", "", "G01"});
  EXPECT_EQ(body("GROUP"), (std::vector<Texts>{{"MOBILES", "HANDSET A", "3.0000", "1500.0000"},
                                               {kDittoA, "HANDSET B", "1.0000", "10.0000"},
                                               {"Total", "", "4.0000", "1510.0000"}}));
}

// The four reports run one after another into the same x, so the checks of one must come before
// the call of the next.
TEST_F(Analyses, AccountGroupMakeAndPartyWorkbooks) {
  accountGroupSales(session, x, {kFrom, kTo, "S01", "BOOK S01", "", "R01", "RETAILERS"});
  const long head = rowOf("PARTY NAME");
  EXPECT_EQ(row(head - 3)[0], "Party A/c Group Wise Sales ");
  EXPECT_EQ(row(head - 2)[0], "A/c Group : RETAILERS Sales Book :BOOK S01");
  expectGolden(workbookText(x), "analysis_account_group.xml");
  makePartySales(session, x, {kFrom, kTo, "C01", "NOKIA", ""});
  EXPECT_EQ(row(rowOf("PARTY") - 1)[0], "Company :NOKIA From:01/04/2024 To:30/04/2024");
  expectGolden(workbookText(x), "analysis_make.xml");
  partyMakeSales(session, x, {kFrom, kTo, "K00001", ""});
  EXPECT_EQ(row(rowOf("COMPANY") - 2)[0], "PARTY :RAVI MOBILES MAIN ROAD PUNE");
  expectGolden(workbookText(x), "analysis_party.xml");
  partySerialSales(session, x, {kFrom, kTo, "K00001", ""});
  // The heading block takes eight rows. The window is split below it, and the same rows are set to
  // repeat on printed pages, so the two values have to change together.
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 8);
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R8");
  expectGolden(workbookText(x), "analysis_party_serials.xml");
}

// ---- the area report

struct AreaCase {
  const char* name;
  // Codes of the ticked areas. They reach the report through its options and not through marks in
  // the area table.
  std::vector<std::string> areas;
  std::vector<Texts> rows;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class AreaSales : public Analyses, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaSales, BillsOfTheMakesBuyersPerArea) {
  const AreaCase& c = GetParam();
  // The make selects the buyers, not the bills: a party that bought NOKIA is listed with its other
  // bills too, such as the 200.00 of cables on 20 April. ASHA STORES in PUNE bought only CELLTECH
  // and is left out.
  const AnalysisRun run = areaSales(session, x, {kFrom, kTo, "C01", "NOKIA ", c.areas});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_EQ(body("Party Name"), c.rows);
}

// Each area closes with the party's subtotal, a blank row and the area's total, which are equal
// here as each area has one party. PUNE gives 1180 + 200 = 1380, and NASIK's 500 makes 1880. Bill
// numbers are right-aligned to ten characters. Ticking only MUMBAI still counts as written, with
// headings and no rows.
INSTANTIATE_TEST_SUITE_P(
    Analyses, AreaSales,
    ::testing::Values(
        // Areas by name; the party's every bill of S0..S4 (the one of a
        // book outside and the notes stay out); a grand total.
        AreaCase{"two_areas_grand_total",
                 {"001", "002", "003"},
                 {{"Area : NASIK"},
                  {"RAVI MOBILES", "NASIK", "10/04/2024", "         2", "500.0000"},
                  {"", "", "", "", "500.0000"},
                  {},
                  {"", "", "", "", "500.0000"},
                  {"Area : PUNE"},
                  {"RAVI MOBILES", "PUNE", "05/04/2024", "         1", "1180.0000"},
                  {"RAVI MOBILES", "PUNE", "20/04/2024", "         5", "200.0000"},
                  {"", "", "", "", "1380.0000"},
                  {},
                  {"", "", "", "", "1380.0000"},
                  {"", "", "", "", "1880.0000"}}},
        AreaCase{"one_area_no_grand_total",
                 {"001"},
                 {{"Area : PUNE"},
                  {"RAVI MOBILES", "PUNE", "05/04/2024", "         1", "1180.0000"},
                  {"RAVI MOBILES", "PUNE", "20/04/2024", "         5", "200.0000"},
                  {"", "", "", "", "1380.0000"},
                  {},
                  {"", "", "", "", "1380.0000"}}},
        AreaCase{"areas_without_bills_heading_only", {"003"}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Analyses, AreaReportTitlesWorkbookAndNoTableWritten) {
  // A mark another seat's list left in the master stays as it was.
  engine::Table& ara = table("ara");
  // Marks the one area that is not asked for, so the final loop can tell a report that clears
  // marks from one that sets them.
  for (ara.goTop(); !ara.eof(); ara.skip())
    if (ara.trimmed("code") == "003") ara.replace("tik", Value("#"));
  areaSales(session, x, {kFrom, kTo, "C01", "NOKIA ", {"001", "002"}});
  const long head = rowOf("Party Name");
  EXPECT_EQ(row(head - 2)[0], "Area Wise Sales for : NOKIA");
  EXPECT_EQ(row(head - 1)[0], "Date From : 01/04/2024  To : 30/04/2024");
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R8");
  expectGolden(workbookText(x), "analysis_area.xml");
  // The earlier walk left the table at its end and the report may have moved it again, so this one
  // starts from the top.
  for (ara.goTop(); !ara.eof(); ara.skip())
    EXPECT_EQ(ara.trimmed("tik"), ara.trimmed("code") == "003" ? "#" : "") << ara.trimmed("name");
}

// ---- the salesman

struct CommissionCase {
  const char* name;
  int type;
  // Rates, quantities and amounts are kept as text so that they become exact decimals and never
  // pass through binary floating point.
  const char* rate;
  const char* qty;
  const char* net;
  const char* commission;
  const char* rateText;
};
void PrintTo(const CommissionCase& c, std::ostream* os) { *os << c.name; }

// Needs no company or tables, because both functions work on their arguments alone.
class Commission : public ::testing::TestWithParam<CommissionCase> {};

TEST_P(Commission, ByTypeNotRounded) {
  const CommissionCase& c = GetParam();
  // The commission uses the full rate while the rate text shows two decimals: 99.99 at 2.333 per
  // cent is 2.3327667, printed beside 2.33 %.
  EXPECT_EQ(commissionOf(c.type, Decimal::ofStored(c.rate), Decimal::ofStored(c.qty), Amount::ofStored(c.net)),
            Decimal::ofStored(c.commission));
  EXPECT_EQ(commissionRateText(c.type, Decimal::ofStored(c.rate)), c.rateText);
}

// A type of 1 multiplies rate by quantity, 5 x 3 = 15, and 2 takes a percentage of the net, 220 x
// 2.5 / 100 = 5.5. Negative input gives a negative commission, so a return takes back what the
// sale earned. Other types give zero and no rate text.
INSTANTIATE_TEST_SUITE_P(
    Analyses, Commission,
    ::testing::Values(CommissionCase{"per_piece", 1, "5.000", "3", "999.00", "15", "  5.00 Pcs"},
                      CommissionCase{"per_piece_of_a_return", 1, "5.000", "-2", "-999.00", "-10", "  5.00 Pcs"},
                      CommissionCase{"per_cent_of_net", 2, "2.500", "3", "220.00", "5.5", "  2.50 %"},
                      CommissionCase{"per_cent_kept_exact", 2, "2.333", "1", "99.99", "2.3327667", "  2.33 %"},
                      CommissionCase{"per_cent_of_a_lowered_net", 2, "10", "0", "-50.00", "-5", " 10.00 %"},
                      CommissionCase{"other_type_none", 3, "9.000", "4", "100.00", "0", ""},
                      CommissionCase{"blank_type_none", 0, "9.000", "4", "100.00", "0", ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Analyses, SalesmanSalesWithCommission) {
  const AnalysisRun run = salesmanSales(session, x, {kFrom, kTo, "A00001", "SURESH", "", true});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  // The return lowers the handset's quantity, net and commission; the
  // charger's per cent is on the net after discount, scheme and the
  // discount note; the cable's type pays nothing.
  EXPECT_EQ(body("MAKE"), (std::vector<Texts>{{"CELLTECH", "CABLE ", "4.0000", "100.0000"},
                                              {"", "", "4.0000"},
                                              {"NOKIA", "CHARGER BOX", "3.0000", "220.0000", "  2.50 %", "5.5000"},
                                              {kDittoD, "HANDSET A BOX", "2.0000", "1000.0000", "  5.00 Pcs", "10.0000"},
                                              {"", "", "5.0000"},
                                              {"", "", "9.0000", "1320.0000", "", "15.5000"}}));
  // The commission total is also handed back in the result, so it has to agree with the last cell
  // of the total row.
  EXPECT_EQ(run.totals.extra, Decimal::ofStored("15.5"));
  const long head = rowOf("MAKE");
  EXPECT_EQ(row(head - 3)[0], "Agent/Sales Man Company,Product Wise Sles");
  EXPECT_EQ(row(head - 2)[0], "Sales Man/Agent: SURESH");
  EXPECT_EQ(row(head), (Texts{"MAKE", "PRODUCT", "QTY", "AMOUNT", "Comm.Rate", "Commission"}));
  expectGolden(workbookText(x), "analysis_salesman.xml");
}

// With the last option false the rate and commission columns disappear, and the rows end at the
// amount.
TEST_F(Analyses, SalesmanOfOneBranchWithoutCommission) {
  salesmanSales(session, x, {kFrom, kTo, "A00001", "SURESH", "000002", false});
  EXPECT_EQ(body("MAKE"), (std::vector<Texts>{{"NOKIA", "HANDSET A BOX", "1.0000", "500.0000"},
                                              {"", "", "1.0000"},
                                              {"", "", "1.0000", "500.0000"}}));
}

struct CollectionCase {
  const char* name;
  std::string branch;
  std::vector<Texts> rows;
};
void PrintTo(const CollectionCase& c, std::ostream* os) { *os << c.name; }

class Collection : public Analyses, public ::testing::WithParamInterface<CollectionCase> {
 protected:
  void SetUp() override {
    // Must run before the cash rows are added, because it clears tcbl and would wipe them out.
    Analyses::SetUp();
    cash("20240406", "K00001", "A00001", "1000.00");
    cash("20240407", "K00001", "A00001", "-200.00");  // a payment lowers the party's collection
    // The only row of branch 000002. Without it PUNE has a single party left, so the one-branch
    // case loses the city's subtotal as well as the row.
    cash("20240408", "K00003", "A00001", "300.00", "000002");
    cash("20240409", "K00002", "A00001", "400.00");
    cash("20240409", "ZZZZZZ", "A00001", "999.00");  // no such account
    cash("20240409", "K00002", "A00002", "999.00");  // another salesman
    cash("20240502", "K00002", "A00001", "999.00");  // after the period
  }
};

TEST_P(Collection, PerPartyByCity) {
  const CollectionCase& c = GetParam();
  const AnalysisRun run = salesmanCollection(session, x, {kFrom, kTo, "A00001", "SURESH", c.branch, false});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_EQ(body("PARTY"), c.rows);
}

// K00001 brings 1000 - 200 = 800, so PUNE makes 300 + 800 = 1100 and, with NASIK's 400, 1500 in
// all. For branch 000001 the total is 400 + 800 = 1200. Either of the 999.00 rows for K00002 would
// show up in NASIK.
INSTANTIATE_TEST_SUITE_P(
    Analyses, Collection,
    ::testing::Values(
        // A city of one party: no subtotal, still the blank row.
        CollectionCase{"all_branches",
                       "",
                       {{"RAVI MOBILES", "NASIK", "400.0000"},
                        {},
                        {"ASHA STORES", "PUNE", "300.0000"},
                        {"RAVI MOBILES", "PUNE", "800.0000"},
                        {"", "", "1100.0000"},
                        {},
                        {"", "", "1500.0000"}}},
        CollectionCase{"one_branch",
                       "000001",
                       {{"RAVI MOBILES", "NASIK", "400.0000"},
                        {},
                        {"RAVI MOBILES", "PUNE", "800.0000"},
                        {},
                        {"", "", "1200.0000"}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Analyses, CollectionTitlesAndWorkbook) {
  // Uses the plain fixture, so this is the only cash-book row and the stored workbook does not
  // depend on the rows of Collection.
  cash("20240406", "K00001", "A00001", "1000.00");
  salesmanCollection(session, x, {kFrom, kTo, "A00001", "SURESH", "", false});
  const long head = rowOf("PARTY");
  EXPECT_EQ(row(head - 3)[0], "Sales Man Wise Collection");
  EXPECT_EQ(row(head - 2)[0], "Sales Man:SURESH");
  EXPECT_EQ(row(head), (Texts{"PARTY", "CITY", "AMOUNT"}));
  expectGolden(workbookText(x), "analysis_collection.xml");
}

}  // namespace
}  // namespace orv::programs::registers
