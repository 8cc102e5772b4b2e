/*
 * Tests the VAT bill reports from end to end: small sets of sales and purchases are stored, a
 * report is printed into an in-memory workbook, and the cells are read back and compared. The
 * expected row positions are worked out from the same layout the report uses, so a test finds its
 * bills by heading instead of by fixed row numbers. Tests of one fixture share its session and
 * writer, so stored bills pile up within a test and the cells read are those of the latest print.
 * The last fixture compares whole workbooks with golden files.
 */
#include "programs/vat/bill_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "vat_fixture.h"

namespace orv::programs::vat {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using testing::Doc;
using testing::VatCompany;
using Texts = std::vector<std::string>;

// The first row whose first cell is `text` (0 when none).
long rowOf(const report::xmlobj& x, const std::string& text) {
  // Only column 1 is compared, so this finds headings of the first column, title lines and notes,
  // but not text elsewhere in a row.
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value == text) return c.row;
  return 0;
}

// The row below the heading rows: the first bill.
long firstBillRow(const report::xmlobj& x, const Layout& l) {
  // A heading that is not found gives 0 here, so the result is then row 1 or 2 instead of a
  // failure; the comparison of the row contents has to catch it.
  const long headings = rowOf(x, l.columns.front().heading);
  // Forms with a number row (1, 2, 3 ... under the headings) push the first bill one row further
  // down: headings on row 6 put it on row 8 with the number row and on row 7 without.
  return headings + (l.numberRow ? 2 : 1);
}

// The column (1-based) of a heading, 0 when the layout has none.
long columnOf(const Layout& l, const std::string& heading) {
  // Layout columns count from 0 and workbook columns from 1, hence the added one; it also leaves 0
  // free to mean "no such column".
  for (std::size_t i = 0; i < l.columns.size(); ++i)
    if (l.columns[i].heading == heading) return static_cast<long>(i + 1);
  return 0;
}

// Company with a fixed tax master, parties and books, plus one writer to print into. The helpers
// turn a printed row into texts, so a test can compare a whole row at once or a single cell by its
// heading.
class BillReportsTest : public VatCompany {
 protected:
  // The base set-up comes first because the categories, parties and books are added to the company
  // it makes.
  void SetUp() override {
    VatCompany::SetUp();
    // The rate comes from the second value, not from the digits of the code: T15 is 14.5 %, and no
    // category here is 15 %, which is what the tests of the narrower forms rely on. T00, F00 and
    // P00 share the rate 0.00, so the registers can tell them apart only by code.
    for (const auto& [code, rate] : std::vector<std::pair<std::string, std::string>>{
             {"T01", "1.00"}, {"T04", "4.00"}, {"T05", "5.00"}, {"T12", "12.50"}, {"T14", "14.00"},
             {"T15", "14.50"}, {"T00", "0.00"}, {"F00", "0.00"}, {"P00", "0.00"}, {"T55", "5.50"}})
      category(code, rate);
    // The parties differ in what the reports test: an ordinary TIN, no TIN at all, and a name and
    // TIN too long to print whole.
    party("P00001", "ANAND TRADERS", "27110000001");
    party("P00002", "BHARAT STORES");
    party("P00003", "CHETAN AGENCIES WITH A VERY LONG NAME", "27330000003123");
    book("S01", "S1");
    book("SCR", "CR");
  }
  // Prints into a writer of this test; cells and rows are read back.
  BillRun print(BillReport r, const std::string& from = "20240401", const std::string& to = "20240430",
                long lastRow = report::kLastRow) {
    // The default period is the whole of April 2024 and the default row limit is the writer's own,
    // so a test passes only what it varies. Read the cells before the next call, since the writer
    // is the same.
    return printBillReport(session, x, r, from, to, lastRow);
  }
  // Reads the tax master at each call, so after a category is added it describes the next print
  // and no longer the one made before.
  Layout layout(BillReport r) { return billLayout(r, taxCategories(session)); }
  Texts row(long n) { return rowTexts(x, n); }
  // The text of column `heading` on row `n`.
  std::string cell(BillReport r, long n, const std::string& heading) {
    // The column is looked up in the layout of `r`, so `r` must be the report printed last;
    // another report would point to the wrong cell without any error.
    const long c = columnOf(layout(r), heading);
    const Texts t = row(n);
    // A missing heading is recorded as a failure but does not stop the test, so the next line must
    // still guard the index. It also returns an empty text when the row is shorter than the
    // column.
    EXPECT_GT(c, 0) << heading;
    return c > 0 && static_cast<std::size_t>(c) <= t.size() ? t[static_cast<std::size_t>(c - 1)] : std::string();
  }

  // One writer serves every print of a test; the company heading is fixed so that the golden
  // workbooks come out the same on each run.
  report::xmlobj x{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// The column counts of the forms, and where TOTAL TAX stands, with and
// without a 15 % category in the master.
TEST_F(BillReportsTest, ColumnCountsFollowTheFormsAndTheFifteenPercentSwitch) {
  // Each case gives the form, whether a 15 % category exists, and the expected width. The switch
  // is worth two columns, a value and its tax: PurchaseRegister2 goes from 18 to 20 and TOTAL TAX
  // moves from 15 to 17.
  struct Case {
    BillReport report;
    bool with15;
    std::size_t columns;
    long totalTax;  // 0: the report has none
  } cases[] = {
      {BillReport::Vat07, false, 7, 0},
      {BillReport::Vat08, false, 16, 13},
      {BillReport::Vat09, false, 12, 12},
      {BillReport::PurchaseRegister1, true, 21, 18},
      {BillReport::PurchaseRegister2, false, 18, 15},
      {BillReport::PurchaseRegister2, true, 20, 17},
      {BillReport::SalesReturn1, true, 20, 17},
      {BillReport::PurchaseReturn1, true, 20, 17},
      {BillReport::SalesReturn2, false, 14, 11},
      {BillReport::SalesReturn2, true, 16, 13},
      {BillReport::PurchaseReturn2, false, 14, 11},
      {BillReport::PurchaseReturn2, true, 16, 13},
  };
  // These lists go straight to billLayout and leave the stored tax master alone, so the count
  // depends on nothing but the list handed in.
  std::vector<TaxCategory> without = {{"T05", percent(5)}, {"T14", percent(14, 50)}};
  std::vector<TaxCategory> with = without;
  with.push_back({"T16", percent(15)});
  for (const Case& c : cases) {
    const Layout l = billLayout(c.report, c.with15 ? with : without);
    EXPECT_EQ(l.columns.size(), c.columns) << static_cast<int>(c.report) << " with 15 %: " << c.with15;
    EXPECT_EQ(columnOf(l, "TOTAL TAX"), c.totalTax) << static_cast<int>(c.report);
    // The closing column is checked as well, because a column lost in one place and added in
    // another would keep the count right.
    EXPECT_EQ(l.columns.back().heading, c.report == BillReport::Vat07   ? "BILL AMOUNT"
                                        : c.report == BillReport::Vat09 ? "TOTAL TAX"
                                                                        : "NET AMOUNT");
  }
}

// The first bill fills every figure column of the form, the second has no tax, and the third falls
// on the next day. The last three must be left out, each for one reason.
TEST_F(BillReportsTest, Vat08ListsWithinStateSalesWithFiguresByRateAndTotals) {
  // The header tax is 42.50 but the categories add up to 1.00 + 20.00 + 22.50 = 43.50, and the row
  // below expects 43.50: TOTAL TAX is summed from the rate columns. The deductions print as 10.00
  // + 5.00 = 15.00 and the additions as 60.00 + 0.50 = 60.50.
  sale({"000001", "S01", "20240405", "7", "P00001", "1000.00", "42.50", "1100.00",
        {{"T01", "100.00", "1.00"}, {"T04", "500.00", "20.00"}, {"T12", "180.00", "22.50"}, {"F00", "220.00", "0.00"}},
        false, 0, {{"disc", "10.00"}, {"schamt", "5.00"}, {"addamt", "60.00"}, {"roamt", "0.50"}}});
  // A free-only bill: its value under EXEMPTED, no tax.
  sale({"000002", "S01", "20240405", "8", "P00002", "300.00", "0.00", "300.00", {{"F00", "300.00", "0.00"}}});
  // Bill 2 is dated a day later than bills 7 and 8 and must print after them, so the date decides
  // before the bill number does.
  sale({"000003", "S01", "20240406", "2", "P00001", "10.00", "0.10", "10.10", {{"T01", "10.00", "0.10"}}});
  sale({"000004", "S01", "20240405", "9", "P00001", "99.00", "1.00", "100.00", {}, true});  // out of state
  sale({"000005", "S40", "20240405", "6", "P00001", "99.00", "1.00", "100.00"});           // not a VAT 08 book
  // Same figures as an ordinary sale but entered in the SCR book, which keeps it out of this
  // report.
  sale({"000006", "SCR", "20240405", "5", "P00001", "99.00", "1.00", "100.00"});
  const BillRun run = print(BillReport::Vat08);
  EXPECT_EQ(run.bills, 3);
  EXPECT_EQ(run.columns, 16);
  const Layout l = layout(BillReport::Vat08);
  // Offsets from the first bill: -1 is the number row, -2 the headings, -3 the period line; the
  // totals stand right below the third bill.
  const long first = firstBillRow(x, l);
  EXPECT_EQ(row(first - 1), (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                                   "16"}));
  EXPECT_EQ(row(first), (Texts{"S1/    7", "05/04/2024", "ANAND TRADERS", "27110000001", "1000.0000", "220.0000",
                               "100.0000", "1.0000", "500.0000", "20.0000", "180.0000", "22.5000", "43.5000",
                               "15.0000", "60.5000", "1100.0000"}));
  // The second bill of the date shows no date.
  EXPECT_EQ(row(first + 1), (Texts{"S1/    8", "", "BHARAT STORES", "", "300.0000", "300.0000", "", "", "", "", "",
                                   "", "", "", "", "300.0000"}));
  // A new date is printed again, after the blank one in the row above.
  EXPECT_EQ(row(first + 2)[1], "06/04/2024");
  // Totals add the three listed bills only: 1000.00 + 300.00 + 10.00 = 1310.00 gross, and 43.50 +
  // 0.10 = 43.60 tax.
  EXPECT_EQ(row(first + 3), (Texts{"", "", "Total", "", "1310.0000", "520.0000", "110.0000", "1.1000", "500.0000",
                                   "20.0000", "180.0000", "22.5000", "43.6000", "15.0000", "60.5000",
                                   "1410.1000"}));
  // Nothing is written below the totals row.
  EXPECT_EQ(row(first + 4), Texts{});
  EXPECT_TRUE(run.vatInNoColumn.empty());
  // The third title line is the period.
  EXPECT_EQ(row(first - 3)[0], "FROM :01/04/2024 To 30/04/2024");
  // Printing also leaves the period in the company globals of the session, as the two dates given
  // and as the text of the title line.
  const data::CompanyGlobals& g = data::companyGlobals(session);
  EXPECT_EQ(g.date1, "20240401");
  EXPECT_EQ(g.date2, "20240430");
  EXPECT_EQ(g.cdate1.asText(), "20240401");
  EXPECT_EQ(g.frmto, "FROM :01/04/2024 To 30/04/2024");
}

// Bill numbers: five characters keep the form's last five (leading blanks
// kept); a longer number prints whole, so two bills never print alike.
TEST_F(BillReportsTest, LongBillNumbersPrintWhole) {
  struct Case {
    std::string series, bn, printed;
  } cases[] = {
      {"S1", "7", "S1/    7"},           {"S1", "12345", "S1/12345"},     {"S1", "123456", "S1/123456"},
      {"S1", "223456", "S1/223456"},     {"S1", "A/2024/0001", "S1/A/2024/0001"},
      {"", "42", "  /   42"},            {"SERIES", "1", "SE/    1"},
  };
  // A short number is padded on the left to five characters, so "7" gets four blanks. The series
  // takes exactly two: "SERIES" is cut to "SE" and an empty one becomes two blanks.
  for (const Case& c : cases) EXPECT_EQ(seriesBillNo(c.series, VatCompany::stored(c.bn)), c.printed) << c.bn;
  // Cut to five characters, 123456 and 223456 would both print as 23456; the pair is chosen to
  // show that they stay apart.
  sale({"000001", "S01", "20240405", "123456", "P00001", "10.00", "0.10", "10.10", {{"T01", "10.00", "0.10"}}});
  sale({"000002", "S01", "20240405", "223456", "P00001", "10.00", "0.10", "10.10", {{"T01", "10.00", "0.10"}}});
  // A return note (the trailing 1) in the SCR book: the two sales reports skip it and the sales
  // return register lists it.
  sale({"000003", "SCR", "20240405", "323456", "P00001", "10.00", "0.10", "10.10", {{"T01", "10.00", "0.10"}}, false,
        1});
  for (BillReport r : {BillReport::Vat08, BillReport::Vat09}) {
    print(r);
    const long first = firstBillRow(x, layout(r));
    EXPECT_EQ(row(first)[0], "S1/123456") << static_cast<int>(r);
    EXPECT_EQ(row(first + 1)[0], "S1/223456") << static_cast<int>(r);
  }
  print(BillReport::SalesReturn1);
  EXPECT_EQ(row(firstBillRow(x, layout(BillReport::SalesReturn1)))[0], "CR/323456");
}

// VAT at a rate the form has no column for stays out of TOTAL TAX, and the
// run says how much of it the listed bills carry, by rate.
TEST_F(BillReportsTest, VatInNoColumnIsReportedByRate) {
  // VAT 08 has a column for 4 % but none for 5 % or 14.5 %, so only 4.00 reaches TOTAL TAX, while
  // GROSS AMOUNT still shows the header's full 300.00.
  sale({"000001", "S01", "20240405", "1", "P00001", "300.00", "20.00", "320.00",
        {{"T05", "200.00", "10.00"}, {"T04", "100.00", "4.00"}, {"T15", "40.00", "5.80"}}});
  sale({"000002", "S01", "20240406", "2", "P00001", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}});
  const BillRun run = print(BillReport::Vat08);
  const long first = firstBillRow(x, layout(BillReport::Vat08));
  EXPECT_EQ(cell(BillReport::Vat08, first, "GROSS AMOUNT"), "300.0000");
  EXPECT_EQ(cell(BillReport::Vat08, first, "TOTAL TAX"), "4.0000");
  // Amounts are gathered per rate over all listed bills: 10.00 + 5.00 = 15.00 at 5 %, and 5.80 at
  // 14.5 %. The text below names the rates in rising order, the order of the map.
  EXPECT_EQ(run.vatInNoColumn, (std::map<Rate, Amount>{{percent(5), Amount::rupees(15)},
                                                        {percent(14, 50), Amount::fromPaise(580)}}));
  EXPECT_EQ(vatInNoColumnText(run),
            "VAT of the listed bills in no column of this report (not in TOTAL TAX): 5% 15.00, 14.5% 5.80");
  // VAT 07 counts every rate in VAT PAID: nothing is left out.
  purchase({"000001", "P01", "20240405", "1", "P00001", "200.00", "10.00", "210.00", {{"T05", "200.00", "10.00"}}});
  const BillRun v07 = print(BillReport::Vat07);
  EXPECT_TRUE(v07.vatInNoColumn.empty());
  // With nothing left out the text is empty, so a caller can test it before showing anything.
  EXPECT_EQ(vatInNoColumnText(v07), "");
  EXPECT_EQ(cell(BillReport::Vat07, firstBillRow(x, layout(BillReport::Vat07)), "VAT PAID"), "10.0000");
}

// A period without bills, and one whose end lies before its start, both print a normal form:
// headings, then the Total row with empty cells instead of zeros.
TEST_F(BillReportsTest, AnEmptyPeriodGivesTheHeadAndAnEmptyTotalsRow) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"20240401", "20240430"},
                                                                                  {"20240430", "20240401"}}) {
    const BillRun run = print(BillReport::Vat08, from, to);
    EXPECT_EQ(run.bills, 0);
    const long first = firstBillRow(x, layout(BillReport::Vat08));
    EXPECT_EQ(row(first), (Texts{"", "", "Total", "", "", "", "", "", "", "", "", "", "", "", "", ""})) << from;
  }
  // When both dates are equal the title line reads "AS ON DATE" instead of "FROM ... To", at the
  // same place three rows above the first bill row.
  print(BillReport::Vat08, "20240410", "20240410");
  EXPECT_EQ(rowOf(x, "AS ON DATE : 10/04/2024"), firstBillRow(x, layout(BillReport::Vat08)) - 3);
}

// Each report gets one bill that qualifies next to others that miss a single condition, so a
// dropped condition shows up as an extra row before the total.
TEST_F(BillReportsTest, Vat09AndVat07SelectTheirBills) {
  sale({"000001", "S01", "20240405", "1", "P00001", "100.00", "4.00", "104.00", {{"T04", "100.00", "4.00"}}});
  sale({"000002", "S01", "20240405", "2", "P00002", "100.00", "4.00", "104.00", {{"T04", "100.00", "4.00"}}});
  sale({"000003", "S01", "20240405", "3", "P00001", "100.00", "0.00", "100.00", {{"F00", "100.00", "0.00"}}});
  print(BillReport::Vat09);
  const long first = firstBillRow(x, layout(BillReport::Vat09));
  // Only the party with a TIN and a bill with VAT.
  EXPECT_EQ(row(first), (Texts{"S1/    1", "05/04/2024", "ANAND TRADERS", "27110000001", "100.0000", "", "",
                               "100.0000", "4.0000", "", "", "4.0000"}));
  EXPECT_EQ(row(first + 1)[2], "Total");

  // The categories add up to 600.00 + 200.00 + 50.00 = 850.00 and the header says 900.00, so the
  // expected gross shows which of the two is used. VAT PAID is 30.00 + 20.00 = 50.00.
  purchase({"000001", "P01", "20240405", "INV-998877", "P00003", "900.00", "50.00", "1000.00",
            {{"T05", "600.00", "30.00"}, {"T14", "200.00", "20.00"}, {"F00", "50.00", "0.00"}}});
  // The next three purchases stay out of VAT 07: one has no VAT, one is marked out of state, and
  // one is in the PCR book.
  purchase({"000002", "P01", "20240405", "NOVAT", "P00001", "50.00", "0.00", "50.00", {{"F00", "50.00", "0.00"}}});
  purchase({"000003", "P01", "20240405", "OUT", "P00001", "50.00", "5.00", "55.00", {}, true});
  purchase({"000004", "PCR", "20240405", "RET", "P00001", "50.00", "5.00", "55.00"});
  print(BillReport::Vat07);
  const long f7 = firstBillRow(x, layout(BillReport::Vat07));
  // Gross is the categories' values, not the header amount; name and TIN cut.
  EXPECT_EQ(row(f7), (Texts{"INV-998877", "05/04/2024", "CHETAN AGENCIES WITH A VERY", "27330000003", "850.0000",
                            "50.0000", "1000.0000"}));
  EXPECT_EQ(row(f7 + 1), (Texts{"", "TOTAL", "", "", "850.0000", "50.0000", "1000.0000"}));
}

// Prints the same purchases in both registers, which differ in the rates they carry and in whether
// out-of-state bills are listed.
TEST_F(BillReportsTest, PurchaseRegistersSplitOutOfStateTaxPaidAndRates) {
  // One bill with eight categories, so each column of either register that has a matching category
  // shows its own figure. The other amounts net to 0.40 + 5.00 - 20.00 - 1.00 = -15.60; the
  // discount of 12.00 has a column of its own.
  purchase({"000001", "P01", "20240405", "A1", "P00001", "1000.00", "54.50", "1040.00",
            {{"T05", "300.00", "15.00"}, {"T15", "100.00", "14.50"}, {"T14", "100.00", "14.00"},
             {"T12", "80.00", "10.00"}, {"T01", "100.00", "1.00"}, {"T00", "120.00", "0.00"},
             {"P00", "150.00", "0.00"}, {"F00", "50.00", "0.00"}},
            false, 0, {{"disc", "12.00"}, {"roamt", "0.40"}, {"addamt", "5.00"}, {"less", "20.00"}, {"frtamt", "1.00"}}});
  purchase({"000002", "P01", "20240405", "B2", "P00002", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}, true});
  // Purchase in the P40 book, which neither register lists.
  purchase({"000003", "P40", "20240405", "C3", "P00002", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}});
  const BillRun one = print(BillReport::PurchaseRegister1);
  EXPECT_EQ(one.bills, 2);  // out of state included
  const long f1 = firstBillRow(x, layout(BillReport::PurchaseRegister1));
  // TOTAL TAX is 1.00 + 10.00 + 15.00 + 14.00 = 40.00. The 14.50 at 14.5 % has no column in this
  // register and is expected in vatInNoColumn instead.
  EXPECT_EQ(row(f1), (Texts{"A1", "05/04/2024", "ANAND TRADERS", "27110000001", "1000.0000", "50.0000", "100.0000",
                            "1.0000", "", "", "80.0000", "10.0000", "300.0000", "15.0000", "100.0000", "14.0000",
                            "120.0000", "40.0000", "12.0000", "-15.6000", "1040.0000"}));
  EXPECT_EQ(one.vatInNoColumn, (std::map<Rate, Amount>{{percent(14, 50), Amount::fromPaise(1450)}}));

  const BillRun two = print(BillReport::PurchaseRegister2);
  // Only A1 is left: B2 is out of state, which this register does not take.
  EXPECT_EQ(two.bills, 1);
  EXPECT_EQ(two.columns, 18);  // no 15 % category
  const long f2 = firstBillRow(x, layout(BillReport::PurchaseRegister2));
  // This register has 5 %, 14 % and 14.5 % columns, so the total is 15.00 + 14.00 + 14.50 = 43.50.
  // The three zero-rate codes print apart, as 120.00, 150.00 and 50.00.
  EXPECT_EQ(row(f2), (Texts{"A1", "05/04/2024", "ANAND TRADERS", "27110000001", "1000.0000", "120.0000", "150.0000",
                            "50.0000", "300.0000", "15.0000", "100.0000", "14.0000", "100.0000", "14.5000",
                            "43.5000", "12.0000", "-15.6000", "1040.0000"}));
  EXPECT_EQ(two.vatInNoColumn, (std::map<Rate, Amount>{{percent(1), Amount::fromPaise(100)},
                                                       {percent(12, 50), Amount::fromPaise(1000)}}));
  // A 15 % category added: the next run carries its two columns.
  category("T16", "15.00");
  purchase({"000004", "P01", "20240406", "D4", "P00001", "100.00", "15.00", "115.00", {{"T16", "100.00", "15.00"}}});
  const BillRun with15 = print(BillReport::PurchaseRegister2);
  EXPECT_EQ(with15.columns, 20);
  // The layout is read again after the category was added, so it has the new columns; D4 is the
  // second bill, hence the row after the first.
  const long f3 = firstBillRow(x, layout(BillReport::PurchaseRegister2));
  EXPECT_EQ(cell(BillReport::PurchaseRegister2, f3 + 1, "PURS 15%"), "100.0000");
  EXPECT_EQ(cell(BillReport::PurchaseRegister2, f3 + 1, "TOTAL TAX"), "15.0000");
  EXPECT_EQ(row(f3 - 1).back(), "20");
}

// The number after the out-of-state flag is the kind of note, and kind 1 is a return in both the
// sales and the purchase book. The zero-net rule differs: it drops a sales return but keeps a
// purchase return.
TEST_F(BillReportsTest, ReturnRegistersTakeReturnNotesAndTheirRateColumns) {
  sale({"000001", "SCR", "20240405", "1", "P00001", "200.00", "22.50", "222.50",
        {{"T12", "100.00", "12.50"}, {"T15", "100.00", "14.50"}}, false, 1, {{"labour", "1.00"}}});
  sale({"000002", "SCR", "20240405", "2", "P00001", "0.00", "0.00", "0.00", {}, false, 1});  // net zero
  sale({"000003", "SCR", "20240405", "3", "P00001", "50.00", "0.00", "50.00", {}, false, 2});  // discount note
  sale({"000004", "SCR", "20240406", "4", "P00002", "50.00", "2.50", "52.50", {{"T05", "50.00", "2.50"}}, true, 1});
  const BillRun s1 = print(BillReport::SalesReturn1);
  EXPECT_EQ(s1.bills, 2);  // the out-of-state return listed, the zero one not
  const long f = firstBillRow(x, layout(BillReport::SalesReturn1));
  // 12.5 % has a column in this register and 14.5 % has none, so TOTAL TAX shows 12.50 of the
  // 27.00 on the note.
  EXPECT_EQ(cell(BillReport::SalesReturn1, f, "SALES 12.5%"), "100.0000");
  EXPECT_EQ(cell(BillReport::SalesReturn1, f, "TOTAL TAX"), "12.5000");
  EXPECT_EQ(cell(BillReport::SalesReturn1, f, "OTHER"), "1.0000");
  EXPECT_EQ(cell(BillReport::SalesReturn1, f + 1, "SALES 5%"), "50.0000");
  print(BillReport::SalesReturn2);
  const long f2 = firstBillRow(x, layout(BillReport::SalesReturn2));
  // Neither rate of this note has a column in the second register, so the rate columns and TOTAL
  // TAX stay blank, while gross, OTHER and net still print.
  EXPECT_EQ(row(f2), (Texts{"CR/    1", "05/04/2024", "ANAND TRADERS", "27110000001", "200.0000", "", "", "", "",
                            "", "", "", "1.0000", "222.5000"}));

  // Rates 5.5 % and 14.5 % both have columns here, and TOTAL TAX is 5.50 + 14.50 = 20.00 although
  // the header says 19.50. The addamt of 9.00 must not appear in OTHER.
  purchase({"000001", "PCR", "20240405", "R1", "P00001", "200.00", "19.50", "0.00",
            {{"T15", "100.00", "14.50"}, {"T55", "100.00", "5.50"}}, false, 1, {{"disc", "3.00"}, {"addamt", "9.00"}}});
  purchase({"000002", "PCR", "20240405", "R2", "P00001", "10.00", "0.00", "10.00", {}, false, 5});  // a debit note
  const BillRun p2 = print(BillReport::PurchaseReturn2);
  EXPECT_EQ(p2.bills, 1);  // a purchase return with a zero net amount is listed
  const long g = firstBillRow(x, layout(BillReport::PurchaseReturn2));
  EXPECT_EQ(row(g), (Texts{"R1", "05/04/2024", "ANAND TRADERS", "27110000001", "200.0000", "", "100.0000", "5.5000",
                           "100.0000", "14.5000", "20.0000", "3.0000", "", ""}));
  // OTHER stays empty in the totals row too.
  EXPECT_EQ(row(g + 1), (Texts{"", "", "Total", "", "200.0000", "", "100.0000", "5.5000", "100.0000", "14.5000",
                               "20.0000", "3.0000", "", ""}));
  print(BillReport::PurchaseReturn1);
  const long p1 = firstBillRow(x, layout(BillReport::PurchaseReturn1));
  // The first heading of this form is MEMO NO., and the number row lies between it and the first
  // bill, hence two rows.
  EXPECT_EQ(rowOf(x, "MEMO NO."), p1 - 2);
  // The first register has no column for 5.5 % or 14.5 %, so its tax total for the same note is
  // blank.
  EXPECT_EQ(cell(BillReport::PurchaseReturn1, p1, "TOTAL TAX"), "");
}

TEST_F(BillReportsTest, RowLimitListsWhatFitsAndTotalsTheWholeList) {
  // The serial is six characters long only while i has one digit, so raise the count past 9 only
  // with different padding.
  for (int i = 1; i <= 3; ++i)
    sale({"00000" + std::to_string(i), "S01", "20240405", std::to_string(i), "P00001", "10.00", "0.10", "10.10",
          {{"T01", "10.00", "0.10"}}});
  // A first print without a limit finds the row of the first bill; the second print then uses that
  // row as the limit, leaving room for exactly one bill.
  print(BillReport::Vat08);
  const long first = firstBillRow(x, layout(BillReport::Vat08));
  const BillRun run = print(BillReport::Vat08, "20240401", "20240430", first);
  EXPECT_EQ(run.bills, 1);
  EXPECT_EQ(run.leftOut, 2);
  // The same text is expected twice: in the sheet right below the last listed bill, and once as a
  // message to the user.
  const std::string note = report::rowLimitText(first, 2, "bill", "bills");
  EXPECT_EQ(row(first + 1)[0], note);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, note), 1);
  // The total covers all three bills, 3 x 10.00 = 30.00, not only the one listed. Note and totals
  // go on the two rows after the limit.
  EXPECT_EQ(row(first + 2)[4], "30.0000");
}

// Golden workbooks: one month of documents, every report of the scan.
class BillReportsGolden : public BillReportsTest {
 protected:
  // The bills spread over ordinary sales, a return of each kind, an out-of-state purchase and a
  // second purchase book. Each golden file depends on these figures, so a change here calls for
  // checking all of them.
  void SetUp() override {
    BillReportsTest::SetUp();
    sale({"000001", "S01", "20240402", "101", "P00001", "1500.00", "80.00", "1590.00",
          {{"T04", "1000.00", "40.00"}, {"T12", "320.00", "40.00"}, {"F00", "180.00", "0.00"}},
          false, 0, {{"disc", "15.00"}, {"roamt", "-0.50"}, {"addamt", "26.00"}}});
    sale({"000002", "S01", "20240402", "102", "P00002", "250.00", "2.50", "252.50", {{"T01", "250.00", "2.50"}}});
    sale({"000003", "S01", "20240403", "123456", "P00003", "400.00", "20.00", "420.00", {{"T05", "400.00", "20.00"}}});
    sale({"000004", "SCR", "20240410", "9", "P00001", "320.00", "40.00", "360.00", {{"T12", "320.00", "40.00"}},
          false, 1});
    purchase({"000001", "P01", "20240404", "SUP/1", "P00003", "2000.00", "181.00", "2181.00",
              {{"T05", "1000.00", "50.00"}, {"T15", "400.00", "58.00"}, {"T14", "500.00", "70.00"},
               {"T01", "100.00", "3.00"}},
              false, 0, {{"disc", "20.00"}, {"frtamt", "5.00"}, {"addamt", "25.00"}}});
    // Out of state and at zero rate, so the two purchase registers print different lists from the
    // same data.
    purchase({"000002", "P01", "20240404", "OS-77", "P00001", "600.00", "0.00", "600.00", {{"T00", "600.00", "0.00"}},
              true});
    purchase({"000003", "P02", "20240405", "TP-5", "P00002", "300.00", "0.00", "300.00", {{"P00", "300.00", "0.00"}}});
    purchase({"000004", "PCR", "20240412", "DN-1", "P00003", "400.00", "58.00", "458.00", {{"T15", "400.00", "58.00"}},
              false, 1, {{"disc", "4.00"}}});
  }
  void golden(BillReport r, const std::string& name) {
    // The default period covers all dates used here, from 2 to 20 April 2024.
    print(r);
    expectGolden(workbookText(x), name);
  }
};

// The order matters: the 15 % category and its purchase are added only after the other workbooks
// are compared, since they would widen PurchaseRegister2 and add a bill to the purchase reports.
// Printing that register again then checks the wider form.
TEST_F(BillReportsGolden, Workbooks) {
  golden(BillReport::Vat07, "vat07.xml");
  golden(BillReport::Vat08, "vat08.xml");
  golden(BillReport::Vat09, "vat09.xml");
  golden(BillReport::PurchaseRegister1, "vat08-ii.xml");
  golden(BillReport::PurchaseRegister2, "vat08-ii2.xml");
  golden(BillReport::SalesReturn1, "salretreg.xml");
  golden(BillReport::PurchaseReturn2, "purretreg2.xml");
  category("T16", "15.00");
  purchase({"000005", "P01", "20240420", "FIFTEEN", "P00001", "100.00", "15.00", "115.00",
            {{"T16", "100.00", "15.00"}}});
  golden(BillReport::PurchaseRegister2, "vat08-ii2-15.xml");
}

}  // namespace
}  // namespace orv::programs::vat
