/*
 * Prints the scheme sales list and the two party sales lists into a workbook and reads the cells
 * back as texts. The fixture seeds books, accounts and products, month() adds one fixed set of
 * bills and lines, and the tests call it before they print. Rows are found by the text of their
 * first cell, so a lookup comes after the print it refers to. Expected rows are written out in
 * full with four decimals, and golden files hold the whole workbook for most of the prints.
 */
#include "programs/registers/party_sales.h"

#include <gtest/gtest.h>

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

class PartySales : public vat::testing::VatCompany {
 protected:
  // The base set-up runs first because the rows below go into the tables it leaves behind.
  // Clearing twsll and prd means the products and lines in them are just those appended here and
  // in month(), which the exact row lists depend on.
  void SetUp() override {
    VatCompany::SetUp();
    for (const char* alias : {"twsll", "prd"}) clear(alias);
    table("bk").appendRecord({{"code", Value("S01")}, {"name", Value("SALES ONE ")}});
    table("bk").appendRecord({{"code", Value("S02")}, {"name", Value("SALES TWO")}});
    account("A00001", "ANAND TRADERS", "MAIN RD");
    // Same name as A00001 under another code. A report that grouped by name would merge the two
    // into one summary row; the street in add1 is what tells them apart on paper.
    account("A00002", "ANAND TRADERS", "SECOND RD");
    account("B00001", "BALAJI STORES", "STATION RD");
    table("prd").appendRecord({{"code", Value("PR0001")}, {"name", Value("BOLT")}});
    table("prd").appendRecord({{"code", Value("PR0002")}, {"name", Value("NUT")}});
  }
  void account(const std::string& code, const std::string& name, const std::string& add1) {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"add1", Value(add1)},
                               {"city", Value("NASIK")}});
  }
  // The same figure is passed as the amount before tax and as the bill's net, with tax "0" between
  // them. In cscr a 2 prints as Cash, while 1 and 0 both come out as Credit.
  void bill(const std::string& unq, const std::string& book, const std::string& date, const std::string& bn,
            const std::string& party, const std::string& scheme, const std::string& net, int cscr = 1) {
    sale(Doc(unq, book, date, bn, party, net, "0", net, {}, false, 0,
             {{"schamt", scheme}, {"cscr", std::to_string(cscr)}}));
  }
  // unq ties the line to its bill and eunq is the line's own key, by which the product list orders
  // the lines of one bill.
  void line(const std::string& unq, const std::string& eunq, const std::string& product, const std::string& qty,
            const std::string& rate, const std::string& amt) {
    table("twsll").appendRecord({{"unq", Value(unq)}, {"eunq", Value(eunq)}, {"f_mprd", Value(product)},
                                 {"qty", Value(qty)}, {"rate", Value(rate)}, {"amt", Value(amt)}});
  }
  // The expected totals of the tests come from these rows, so a changed amount has to be carried
  // into them and into the golden files. For A00001 in S01 during April the bills are 100.00 +
  // 50.00 + 25.00 = 175.00.
  void month() {
    bill("000001", "S01", "20240401", "1", "A00001", "10.00", "100.00", 2);  // on From, cash
    bill("000002", "S01", "20240410", "2", "A00001", "-4.00", "50.00");      // a negative scheme
    bill("000003", "S01", "20240410", "3", "A00002", "5.00", "0");           // the other ANAND TRADERS
    bill("000004", "S01", "20240415", "4", "B00001", "0", "500.00");         // no scheme
    bill("000005", "S01", "20240430", "5", "B00001", "6.00", "60.00");       // on To
    bill("000006", "S01", "20240420", "6", "Z99999", "7.00", "70.00");       // a party without an account
    bill("000007", "S02", "20240420", "7", "A00001", "8.00", "80.00");       // another book
    bill("000008", "S01", "20240501", "8", "A00001", "9.00", "90.00");       // after To
    bill("000009", "S01", "20240410", "10", "A00001", "0", "25.00", 0);      // no mode
    // Bill 1's lines entered out of key order, one of a product not in the
    // master; bill 2's line a negative amount.
    line("000001", "000000012", "PR0002", "1", "10", "10.00");
    line("000001", "000000011", "PR0001", "2", "50", "100.00");
    line("000001", "000000013", "PRXXXX", "1", "5", "5.00");
    // Quantity times rate would be 1 x 20 = 20.00, but the stored amount is -20.00. The list must
    // show the stored figure, which lowers its total.
    line("000002", "000000021", "PR0001", "1", "20", "-20.00");
    line("000007", "000000071", "PR0001", "1", "80", "80.00");
  }
  Texts row(long n) { return rowTexts(x, n); }
  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  std::vector<Texts> rowsFrom(long first) { return workbookRowsFrom(x, first); }
  // One test may print to this object several times. The rows read back are expected to be those
  // of the latest print, so anything checked about an earlier one must be checked before printing
  // again.
  report::xmlobj x{session, report::CompanyHeading{"PARTY TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

struct SchemeCase {
  const char* name;
  std::string book;
  bool summary;
  std::vector<Texts> rows;  // the column headings, the rows, the total
  // An empty text skips the golden comparison.
  const char* golden;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages.
void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

// Joins the seeded company with a parameter, so each case starts from a freshly set-up fixture and
// may call month() again.
class SchemeModes : public PartySales, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeModes, BillsWithASchemeOfTheChosenBook) {
  const SchemeCase& c = GetParam();
  month();
  SchemeOptions o;
  o.book = c.book;
  // The name is handed over with a trailing blank, while the title looked up below has none.
  o.bookName = c.book == "S01" ? "SALES ONE " : "";
  o.from = "20240401";
  o.to = "20240430";
  o.summary = c.summary;
  printSchemeSales(session, x, o);
  const long title = rowOf(c.book == "S01" ? "Scheme Distribution in Sales Book :SALES ONE"
                                           : "Scheme Distribution in Sales Book :");
  // An assertion that stops the test, since title + 1 is used as a row number right after it.
  ASSERT_GT(title, 0);
  EXPECT_EQ(row(title + 1)[0], "From:01/04/2024 To:30/04/2024");
  // The summary has no date or bill number, so its heading row starts with PARTY. That also
  // explains four columns against six further down.
  const long head = rowOf(c.summary ? "PARTY" : "DATE");
  ASSERT_GT(head, title);
  EXPECT_EQ(rowsFrom(head), c.rows);
  EXPECT_EQ(x.nocolums, c.summary ? 4 : 6);
  if (*c.golden) expectGolden(workbookText(x), c.golden);
}

// The detail total is 10.00 - 4.00 + 5.00 + 6.00 = 17.00 for the scheme and 100.00 + 50.00 + 0 +
// 60.00 = 210.00 net. The summary adds the first account's two bills, 10.00 - 4.00 = 6.00 and
// 100.00 + 50.00 = 150.00, and must reach the same totals.
INSTANTIATE_TEST_SUITE_P(
    Registers, SchemeModes,
    ::testing::Values(
        // Bill numbers as stored (right-aligned). Ordered by name, then
        // date and number; the negative scheme lowers the total; a zero
        // scheme, a party without an account, another book and a bill
        // after To stay out; a zero net amount is empty.
        SchemeCase{"detail",
                   "S01",
                   false,
                   {{"DATE", "B.NO.", "PARTY", "ADD1", "SCHEME AMOUNT", "NET AMOUNT"},
                    {"01/04/2024", "         1", "ANAND TRADERS", "MAIN RD", "10.0000", "100.0000"},
                    {"10/04/2024", "         2", "ANAND TRADERS", "MAIN RD", "-4.0000", "50.0000"},
                    {"10/04/2024", "         3", "ANAND TRADERS", "SECOND RD", "5.0000"},
                    {"30/04/2024", "         5", "BALAJI STORES", "STATION RD", "6.0000", "60.0000"},
                    {"Total", "", "", "", "17.0000", "210.0000"}},
                   "scheme_sales_detail.xml"},
        // Two accounts of one name: two rows, one after the other.
        SchemeCase{"summary",
                   "S01",
                   true,
                   {{"PARTY", "ADD1", "SCHEME AMOUNT", "NET AMOUNT"},
                    {"ANAND TRADERS", "MAIN RD", "6.0000", "150.0000"},
                    {"ANAND TRADERS", "SECOND RD", "5.0000"},
                    {"BALAJI STORES", "STATION RD", "6.0000", "60.0000"},
                    {"Total", "", "17.0000", "210.0000"}},
                   "scheme_sales_summary.xml"},
        SchemeCase{"no book chosen lists nothing",
                   "",
                   false,
                   {{"DATE", "B.NO.", "PARTY", "ADD1", "SCHEME AMOUNT", "NET AMOUNT"}, {"Total"}},
                   ""}),
    [](const auto& i) {
      // GoogleTest takes only letters, digits and underscores in a test name, so the blanks of "no
      // book chosen lists nothing" are replaced.
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// Options for A00001 over April, with both end days counted. A book other than S01 gets the name
// SALES TWO.
PartySalesOptions partyOptions(const std::string& book = "S01") {
  PartySalesOptions o;
  o.book = book;
  o.bookName = book == "S01" ? "SALES ONE " : "SALES TWO";
  o.party = "A00001";
  o.from = "20240401";
  o.to = "20240430";
  return o;
}

TEST_F(PartySales, BillWiseCashAndCreditAddUpToTheTotal) {
  month();
  const PartySalesRun run = printPartyBillSales(session, x, partyOptions());
  EXPECT_EQ(run.bills, 3);
  // Cash and credit have to split the total with nothing left over: 100.00 cash and 50.00 + 25.00
  // = 75.00 credit make 175.00. The bill stored without a mode falls on the credit side; dropping
  // it from both would break the sum.
  EXPECT_EQ(run.cash + run.credit, run.total);
  const long title = rowOf("Party Wise Sales of :SALES ONE");
  ASSERT_GT(title, 0);
  EXPECT_EQ(row(title + 1)[0], "ANAND TRADERS MAIN RD NASIK From:01/04/2024 To:30/04/2024");
  // Bills 2 and 10 share a date. Right-aligned in ten characters, 2 sorts before 10 even when
  // compared as text.
  const std::vector<Texts> want = {
      {"DATE", "B.NO.", "PARTY", "ADD1", "NET AMOUNT", "MODE"},
      {"01/04/2024", "         1", "ANAND TRADERS", "MAIN RD", "100.0000", "Cash"},
      {"10/04/2024", "         2", "ANAND TRADERS", "MAIN RD", "50.0000", "Credit"},
      {"10/04/2024", "        10", "ANAND TRADERS", "MAIN RD", "25.0000", "Credit"},
      {"Total", "", "", "", "175.0000"},
      {"Cash Sales", "100.0000"},
      {"Credit Sales", "75.0000"},
  };
  EXPECT_EQ(rowsFrom(rowOf("DATE")), want);
  EXPECT_EQ(x.workbook().setup.orientation, "Portrait");
  // This comparison has to stand before the S02 print below, which writes to the same x.
  expectGolden(workbookText(x), "party_bill_sales.xml");
  // The other book's bill only, with the book chosen.
  EXPECT_EQ(printPartyBillSales(session, x, partyOptions("S02")).total, Amount::ofStored("80.00"));
}

TEST_F(PartySales, ProductVariantPrintsTheBillOnItsFirstLineInLineKeyOrder) {
  month();
  struct Case {
    const char* name;
    bool productWise;
    std::string product;
    std::vector<Texts> rows;
  } cases[] = {
      {"every product",
       false,
       "",
       {{"01/04/2024", "         1", "ANAND TRADERS", "BOLT", "2.0000", "50.0000", "100.0000"},
        {"", "", "", "NUT", "1.0000", "10.0000", "10.0000"},
        {"10/04/2024", "         2", "ANAND TRADERS", "BOLT", "1.0000", "20.0000", "-20.0000"},
        {"Total", "", "", "", "", "", "90.0000"}}},
      {"product wise: the chosen product's line carries the bill",
       true,
       "PR0002",
       {{"01/04/2024", "         1", "ANAND TRADERS", "NUT", "1.0000", "10.0000", "10.0000"},
        {"Total", "", "", "", "", "", "10.0000"}}},
  };
  // Both cases print to the same x, so each one also checks that no rows of the print before it
  // remain.
  for (const Case& c : cases) {
    PartySalesOptions o = partyOptions();
    o.productWise = c.productWise;
    o.product = c.product;
    printPartyProductSales(session, x, o);
    const long head = rowOf("DATE");
    ASSERT_GT(head, 0) << c.name;
    EXPECT_EQ(row(head), (Texts{"DATE", "B.NO.", "PARTY", "ITEM", "QTY", "RATE", "AMT"})) << c.name;
    EXPECT_EQ(rowsFrom(head + 1), c.rows) << c.name;
    EXPECT_EQ(x.workbook().setup.orientation, "Landscape") << c.name;
  }
  // After the loop x holds the last case, so the golden file is that of the product-wise print for
  // PR0002. Reordering the cases would change what is compared.
  expectGolden(workbookText(x), "party_product_sales.xml");
}

}  // namespace
}  // namespace orv::programs::registers
