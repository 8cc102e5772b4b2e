/*
 * Checks the product sales report, plain and with batch, first through its two number conversions
 * and then through whole runs on a small test company. SetUp fills in the master rows; a test then
 * posts bills with bill(), takes its options from month(), runs the report into the workbook x and
 * reads the printed rows back. A bill's header and its lines get separate amounts, because the
 * product rows come from the lines and the cash and credit summary from the headers. Bills must be
 * posted before the report runs.
 */
#include "programs/registers/analysis_product.h"

#include <gtest/gtest.h>

#include <optional>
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

// One line of a bill: product, pack, unit, quantity, amount, tax, batch, MRP.
struct ProductSalesLine {
  // Figures are kept as stored text. The defaults let a quantity case give just product, pack,
  // unit and quantity; amount, tax and MRP are then zero and there is no batch.
  std::string product, pack, unit, qty, amt = "0", tax = "0", batch = "", mrp = "0";
};

// A company whose products come in boxes of 12 pieces (SOAP, CREAM), a
// carton of 144 (OIL), a box of 10000 (PIN) and no unit row at all (WIRE).
class ProductSalesAnalysis : public vat::testing::VatCompany {
 protected:
  // The base company must be set up first, since the helpers used below work on its tables.
  // Emptying these six leaves just the rows made here, so expected rows and totals can be exact.
  void SetUp() override {
    VatCompany::SetUp();
    for (const char* alias : {"twsll", "prd", "cmp", "mpack", "mprdu", "ucmas"}) clear(alias);
    table("bk").appendRecord({{"code", Value("S01")}, {"name", Value("SALES ONE")}});
    table("bk").appendRecord({{"code", Value("S02")}, {"name", Value("SALES TWO")}});
    make("C01", "ALPHA");
    make("C02", "BETA");
    // SOAP has the lower code but CREAM the lower name, so the expected rows show that products of
    // one make are ordered by name and not by code. The make comes first: SOAP of ALPHA is printed
    // before OIL of BETA.
    product("P00001", "SOAP", "C01");
    product("P00002", "CREAM", "C01");
    product("P00003", "OIL", "C02");
    product("P00004", "WIRE", "C02");
    product("P00005", "PIN", "C02");
    pack("PK0001", "BOX");
    pack("PK0002", "LOOSE");
    // The last figure matters to the batch report: two of these boxes fill a carton, so 5 boxes
    // show there as 2.0001 cases, two cartons and one box over.
    unit("BOX012", 7, 12, 2);
    unit("PCS001", 5, 1, 0);
    unit("CTN144", 8, 144, 0);
    unit("BX10K0", 7, 10000, 0);
    // Each pack needs a row for the box and one for the piece, both with the box as base unit. A
    // line sold in pieces is then shown at the factor 12 too: 5 loose pieces join 2 boxes as 29
    // pieces and print as 2.05.
    for (const char* prd : {"P00001", "P00002"})
      for (const char* pk : {"PK0001", "PK0002"}) {
        unitRow(prd, pk, "BOX012", "BOX012");
        unitRow(prd, pk, "PCS001", "BOX012");
      }
    unitRow("P00003", "PK0001", "CTN144", "CTN144");
    unitRow("P00003", "PK0001", "PCS001", "CTN144");
    // P00004 (WIRE) must stay without a unit row: the no_unit_row case expects its 29 pieces to
    // print as 29.0000.
    unitRow("P00005", "PK0001", "BX10K0", "BX10K0");
    unitRow("P00005", "PK0001", "PCS001", "BX10K0");
  }
  void make(const std::string& code, const std::string& name) {
    table("cmp").appendRecord({{"code", Value(code)}, {"name", Value(name)}});
  }
  void product(const std::string& code, const std::string& name, const std::string& make) {
    table("prd").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"f_mcmpny", Value(make)}});
  }
  void pack(const std::string& code, const std::string& name) {
    table("mpack").appendRecord({{"code", Value(code)}, {"name", Value(name)}});
  }
  // A unit of kind `kind` (5 piece, 7 box, 8 carton) of `piece` pieces; a
  // carton factor `cs` (stock units in one carton) for the batch report.
  void unit(const std::string& code, int kind, int piece, int cs) {
    table("ucmas").appendRecord({{"code", Value(code)}, {"name", Value(code)}, {"baseunit", Value(kind)},
                                 {"minorunit", Value(5)}, {"piece", Value(piece)}, {"box", Value(1)},
                                 {"cs", Value(cs)}});
  }
  void unitRow(const std::string& prd, const std::string& pk, const std::string& unit, const std::string& base) {
    table("mprdu").appendRecord({{"code", Value(prd)}, {"f_mpack", Value(pk)}, {"f_ucmas", Value(unit)},
                                 {"baseunit", Value(base)}, {"stkround", Value(2)}});
  }
  // Posts one bill header and its lines. cscr 2 makes a cash bill and 1 a credit bill. net goes to
  // the header as given and is not worked out from the lines, so a bill of 300.00 without lines
  // still counts in the credit sales. more carries further header fields, such as labour.
  void bill(const std::string& unq, const std::string& date, const std::string& bn, const std::string& net, int cscr,
            const std::vector<ProductSalesLine>& lines, const std::string& book = "S01",
            const std::string& branch = "", std::vector<std::pair<std::string, std::string>> more = {}) {
    more.emplace_back("cscr", std::to_string(cscr));
    more.emplace_back("f_mbrnch", branch);
    sale(Doc(unq, book, date, bn, "A00001", net, "0", net, {}, false, 0, more));
    // eunq gives each line a key of its own, the bill's unq with a counter from 1: the lines of
    // 000001 get 0000011, 0000012 and so on.
    int n = 0;
    for (const ProductSalesLine& l : lines)
      table("twsll").appendRecord({{"unq", Value(unq)},          {"eunq", Value(unq + std::to_string(++n))},
                                   {"f_mbook", Value(book)},     {"date", Value(date)},
                                   {"f_mprd", Value(l.product)}, {"f_mpack", Value(l.pack)},
                                   {"f_ucmas", Value(l.unit)},   {"qty", Value(l.qty)},
                                   {"amt", Value(l.amt)},        {"lstamt", Value(l.tax)},
                                   {"f_mbatch", Value(l.batch)}, {"mrp", Value(l.mrp)},
                                   {"f_mbrnch", Value(branch)},  {"f_mcmpny", Value(makeOf(l.product))}});
  }
  // Repeats the product and make pairs of SetUp, so that a line carries the same make as its
  // master row. A product added there under C01 must be added here too, as anything else falls to
  // C02.
  static std::string makeOf(const std::string& product) {
    return product == "P00001" || product == "P00002" ? "C01" : "C02";
  }
  // Options for April 2024 of book S01. The ticks stay at their defaults, which the tests need to
  // be by date and not by bill number: clearing dateWise alone must give NoTick.
  ProductSalesOptions month() {
    ProductSalesOptions o;
    o.book = "S01";
    o.from = "20240401";
    o.to = "20240430";
    return o;
  }
  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  // The rows from the column headings' row to the end, blanks trimmed.
  std::vector<Texts> rowsFrom(const std::string& first) {
    return workbookRowsFrom(x, rowOf(first));
  }
  // Each test gets a new fixture object and so a new workbook. Tests that expect a refusal rely on
  // this when they check that no cell was written.
  report::xmlobj x{session, report::CompanyHeading{"PRODUCT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// ---- cases and pieces, as numbers

struct ProductSalesPiecesCase {
  const char* name;
  std::string pieces;
  long factor;
  std::string shown;
};
// GoogleTest calls this to print a parameter. The suite is instantiated without a name generator,
// so its tests are numbered and this name tells which case failed.
void PrintTo(const ProductSalesPiecesCase& c, std::ostream* os) { *os << c.name; }

class ProductSalesAnalysisPieces : public ::testing::TestWithParam<ProductSalesPiecesCase> {};

// Whole units stand before the point and loose pieces after it, in as many digits as the largest
// remainder needs: 11 at factor 12 takes two, 143 at 144 three, 999 at 1000 three and 9999 at
// 10000 four. The result is a notation and not a fraction of a box, so two results can't simply be
// added.
TEST_P(ProductSalesAnalysisPieces, WholeUnitsAndLoosePieces) {
  const ProductSalesPiecesCase& c = GetParam();
  EXPECT_EQ(casesAndPieces(Decimal::ofStored(c.pieces), c.factor), Decimal::ofStored(c.shown));
}

// 29 at 12 is 24 pieces in 2 boxes with 5 over, so 2 + 5/100 = 2.05. At 144 no carton is full and
// the 29 moves to three places, 0.029. A negative count is split by its size and keeps its sign:
// -29 gives -2.05, where rounding the boxes down would give -3 and 7 pieces.
INSTANTIATE_TEST_SUITE_P(
    Registers, ProductSalesAnalysisPieces,
    ::testing::Values(ProductSalesPiecesCase{"twenty_nine_at_twelve", "29", 12, "2.05"},
                      ProductSalesPiecesCase{"whole_boxes", "24", 12, "2"},
                      ProductSalesPiecesCase{"negative_keeps_its_sign", "-29", 12, "-2.05"},
                      ProductSalesPiecesCase{"three_digits_at_144", "29", 144, "0.029"},
                      ProductSalesPiecesCase{"factor_one_whole", "29", 1, "29"},
                      ProductSalesPiecesCase{"no_factor_counts_one", "29", 0, "29"},
                      ProductSalesPiecesCase{"factor_1000_three_digits", "1005", 1000, "1.005"},
                      ProductSalesPiecesCase{"factor_10000_four_digits", "10005", 10000, "1.0005"},
                      ProductSalesPiecesCase{"loose_pieces_rounded", "28.6", 12, "2.05"}));

struct ProductSalesCartonsCase {
  const char* name;
  std::string quantity, factor;
  std::optional<std::string> shown;
};
void PrintTo(const ProductSalesCartonsCase& c, std::ostream* os) { *os << c.name; }

class ProductSalesAnalysisCartons : public ::testing::TestWithParam<ProductSalesCartonsCase> {};

// Unlike casesAndPieces, the remainder reaches to the fourth place even at factor 12: 41 is 3
// cartons with 5 over, 3.0005 and not 3.05.
TEST_P(ProductSalesAnalysisCartons, CartonsAndRemainder) {
  const ProductSalesCartonsCase& c = GetParam();
  const std::optional<Decimal> got = cartonsValue(Decimal::ofStored(c.quantity), Decimal::ofStored(c.factor));
  // Stops the test when just one side has a value, so the expected text below is not read from an
  // empty optional.
  ASSERT_EQ(got.has_value(), c.shown.has_value());
  if (got) {
    EXPECT_EQ(*got, Decimal::ofStored(*c.shown));
  }
}

// 10 at 2 is 5 cartons with nothing over; 7 at 12 fills no carton and shows as 0.0007. A factor of
// zero, which PCS001 has in the fixture, must yield no value instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Registers, ProductSalesAnalysisCartons,
                         ::testing::Values(ProductSalesCartonsCase{"exact_cartons", "10", "2", "5.0000"},
                                           ProductSalesCartonsCase{"below_one_carton", "7", "12", "0.0007"},
                                           ProductSalesCartonsCase{"three_and_five_over", "41", "12", "3.0005"},
                                           ProductSalesCartonsCase{"negative", "-41", "12", "-3.0005"},
                                           ProductSalesCartonsCase{"zero_quantity_empty", "0", "12", std::nullopt},
                                           ProductSalesCartonsCase{"zero_factor_empty", "7", "0", std::nullopt}));

// ---- the report's quantities

struct ProductSalesQtyCase {
  const char* name;
  std::vector<ProductSalesLine> lines;
  std::vector<Texts> rows;  // product rows: name and quantity
  std::string total;        // the total row's quantity ("" empty)
};
void PrintTo(const ProductSalesQtyCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the one from ProductSalesAnalysis.
class ProductSalesAnalysisQty : public ProductSalesAnalysis,
                                public ::testing::WithParamInterface<ProductSalesQtyCase> {};

TEST_P(ProductSalesAnalysisQty, RowsInCasesAndPieces) {
  const ProductSalesQtyCase& c = GetParam();
  bill("000001", "20240405", "1", "100.00", 2, c.lines);
  const ProductSalesRun run = productSales(session, x, month());
  ASSERT_EQ(run.outcome, ProductSalesOutcome::Written);
  const std::vector<Texts> all = rowsFrom("PRODUCT");
  // Heading row, product rows and total row must all be there before the indexing below.
  ASSERT_GE(all.size(), c.rows.size() + 2);
  std::vector<Texts> rows;
  for (std::size_t i = 1; i <= c.rows.size(); ++i) rows.push_back({all[i][0], all[i][4]});
  EXPECT_EQ(rows, c.rows);
  const Texts& total = all[c.rows.size() + 1];
  ASSERT_EQ(total[0], "Total");
  // Empty cells at the end of a row are trimmed, so a total without a quantity can be shorter than
  // five cells.
  EXPECT_EQ(total.size() > 4 ? total[4] : std::string(), c.total);
}

// Box and piece lines of one product and pack merge into one row. The total of two_packs is 3
// loose pieces, 1 piece and a box of 12, so 16 pieces or 1.04. When factors differ, each product
// keeps its own notation and the total stays empty, because 58 pieces could be read at 12 or at
// 144.
INSTANTIATE_TEST_SUITE_P(
    Registers, ProductSalesAnalysisQty,
    ::testing::Values(
        // Two boxes and five pieces at 12: one row of 2.05.
        ProductSalesQtyCase{"boxes_and_pieces",
                            {{"P00001", "PK0001", "BOX012", "2"}, {"P00001", "PK0001", "PCS001", "5"}},
                            {{"SOAP BOX", "2.0500"}},
                            "2.0500"},
        // 2.05 and 1.10 at 12 are 29 and 22 pieces: 4.03, not 3.15.
        ProductSalesQtyCase{"total_in_pieces",
                            {{"P00001", "PK0001", "BOX012", "2"},
                             {"P00001", "PK0001", "PCS001", "5"},
                             {"P00002", "PK0001", "BOX012", "1"},
                             {"P00002", "PK0001", "PCS001", "10"}},
                            {{"CREAM BOX", "1.1000"}, {"SOAP BOX", "2.0500"}},
                            "4.0300"},
        // One product in two packs: a row each, next to each other.
        ProductSalesQtyCase{"two_packs",
                            {{"P00001", "PK0002", "PCS001", "3"},
                             {"P00002", "PK0001", "PCS001", "1"},
                             {"P00001", "PK0001", "BOX012", "1"}},
                            {{"CREAM BOX", "0.0100"}, {"SOAP BOX", "1.0000"}, {"SOAP LOOSE", "0.0300"}},
                            "1.0400"},
        ProductSalesQtyCase{"carton_of_144",
                            {{"P00003", "PK0001", "PCS001", "29"}},
                            {{"OIL BOX", "0.0290"}},
                            "0.0290"},
        // A product without unit rows: its pieces whole.
        ProductSalesQtyCase{"no_unit_row", {{"P00004", "PK0001", "PCS001", "29"}}, {{"WIRE BOX", "29.0000"}}, "29.0000"},
        // A return of 29 pieces.
        ProductSalesQtyCase{"negative", {{"P00001", "PK0001", "PCS001", "-29"}}, {{"SOAP BOX", "-2.0500"}}, "-2.0500"},
        // Factors 12 and 144: no one notation for the total.
        ProductSalesQtyCase{"different_factors_no_total",
                            {{"P00001", "PK0001", "PCS001", "29"}, {"P00003", "PK0001", "PCS001", "29"}},
                            {{"SOAP BOX", "2.0500"}, {"OIL BOX", "0.0290"}},
                            ""},
        ProductSalesQtyCase{"factor_10000",
                            {{"P00005", "PK0001", "PCS001", "10005"}},
                            {{"PIN BOX", "1.0005"}},
                            "1.0005"}));

// ---- the filter

struct ProductSalesFilterCase {
  const char* name;
  bool dateWise, billWise;
  std::string bn1, bn2;
  Texts products;  // the rows' names, in order; empty: No Transaction Found
};
void PrintTo(const ProductSalesFilterCase& c, std::ostream* os) { *os << c.name; }

class ProductSalesAnalysisFilter : public ProductSalesAnalysis,
                                   public ::testing::WithParamInterface<ProductSalesFilterCase> {};

TEST_P(ProductSalesAnalysisFilter, DatesAndBillNumbers) {
  const ProductSalesFilterCase& c = GetParam();
  // One product per bill, so that a row names its bill.
  bill("000001", "20240405", "012", "10.00", 2, {{"P00001", "PK0001", "PCS001", "1", "10.00"}});
  bill("000002", "20240406", "12A", "10.00", 2, {{"P00002", "PK0001", "PCS001", "1", "10.00"}});
  bill("000003", "20240407", "A12", "10.00", 2, {{"P00003", "PK0001", "PCS001", "1", "10.00"}});
  bill("000004", "20240520", "15", "10.00", 2, {{"P00004", "PK0001", "PCS001", "1", "10.00"}});  // after To
  bill("000005", "20240408", "3", "10.00", 2, {{"P00005", "PK0001", "PCS001", "1", "10.00"}});
  // Date and number fit the ranges, but the book is S02. No other bill here sells SOAP in the
  // loose pack, so a row SOAP LOOSE would show that the book filter had let this one through.
  bill("000006", "20240409", "14", "10.00", 2, {{"P00001", "PK0002", "PCS001", "1", "10.00"}}, "S02");
  ProductSalesOptions o = month();
  o.dateWise = c.dateWise;
  o.billWise = c.billWise;
  o.bn1 = c.bn1;
  o.bn2 = c.bn2;
  const ProductSalesRun run = productSales(session, x, o);
  if (c.products.empty()) {
    EXPECT_EQ(run.outcome, ProductSalesOutcome::NoTransaction);
    EXPECT_TRUE(x.workbook().cells.empty());
    return;
  }
  ASSERT_EQ(run.outcome, ProductSalesOutcome::Written);
  Texts names;
  // The rows read run on past the products into the summary, so collecting ends at the total row.
  for (const Texts& r : rowsFrom("PRODUCT")) {
    if (r.at(0) == "Total") break;
    if (r.at(0) != "PRODUCT") names.push_back(r[0]);
  }
  EXPECT_EQ(names, c.products);
}

// Both ticks together narrow the result: WIRE passes by number alone and PIN by date alone, and
// neither is in the both case. Names come by make and then by product, so CREAM and SOAP of ALPHA
// stand before the products of BETA.
INSTANTIATE_TEST_SUITE_P(
    Registers, ProductSalesAnalysisFilter,
    ::testing::Values(
        ProductSalesFilterCase{"date_alone", true, false, "", "", {"CREAM BOX", "SOAP BOX", "OIL BOX", "PIN BOX"}},
        // 012 and 12A read 12, A12 reads 0; bill 15 counts whatever its date.
        ProductSalesFilterCase{"bill_alone", false, true, "5", "20", {"CREAM BOX", "SOAP BOX", "WIRE BOX"}},
        // Bill 15 is in the range but dated after To.
        ProductSalesFilterCase{"both", true, true, "5", "20", {"CREAM BOX", "SOAP BOX"}},
        // An empty To reads 0: only A12.
        ProductSalesFilterCase{"empty_to", false, true, "", "", {"OIL BOX"}},
        ProductSalesFilterCase{"nothing_in_range", true, true, "100", "200", {}}));

TEST_F(ProductSalesAnalysis, NeitherTickStopsBothReports) {
  bill("000001", "20240405", "1", "10.00", 2, {{"P00001", "PK0001", "PCS001", "1", "10.00"}});
  ProductSalesOptions o = month();
  o.dateWise = false;
  EXPECT_EQ(productSales(session, x, o).outcome, ProductSalesOutcome::NoTick);
  EXPECT_EQ(productSalesWithBatch(session, x, o).outcome, ProductSalesOutcome::NoTick);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// Cash 600 and credit 300 (one of them without lines) make 900; the lines'
// amounts count their tax; the title and filter rows.
TEST_F(ProductSalesAnalysis, SummaryOfTheBillsStandardLayout) {
  bill("000001", "20240405", "1", "600.00", 2, {{"P00001", "PK0001", "BOX012", "2", "500.00", "100.00"}}, "S01", "",
       {{"addamt", "5.00"}, {"labour", "7.00"}});
  bill("000002", "20240406", "2", "300.00", 1, {}, "S01", "", {{"discount", "3.00"}, {"less", "2.00"}});
  // Must stay out of both parts of the report: counting book S02 would raise SOAP to 3 boxes and
  // the total sales to 1899.00.
  bill("000003", "20240406", "3", "999.00", 2, {{"P00001", "PK0001", "BOX012", "1", "999.00"}}, "S02");
  ProductSalesOptions o = month();
  // The heading is printed with its outer blanks removed and a full stop added, and the bill
  // numbers are trimmed as well. The angle brackets and the ampersand must come back from the
  // cells unchanged.
  o.heading = "  April <sales> & more ";
  o.billWise = true;
  o.bn1 = " 1";
  o.bn2 = "9 ";
  const ProductSalesRun run = productSales(session, x, o);
  ASSERT_EQ(run.outcome, ProductSalesOutcome::Written);
  EXPECT_EQ(run.summary.cash, Amount::rupees(600));
  EXPECT_EQ(run.summary.credit, Amount::rupees(300));
  EXPECT_EQ(run.summary.total, Amount::rupees(900));
  ASSERT_GT(rowOf("April <sales> & more."), 0);
  EXPECT_EQ(rowTexts(x, rowOf("April <sales> & more.") + 1)[0],
            "Date From: 01/04/2024 To:30/04/2024 Bill No. From:1 To:9");
  EXPECT_EQ(rowsFrom("PRODUCT"),
            (std::vector<Texts>{{"PRODUCT", "", "", "", "QTY", "AMOUNT"},
                                {"SOAP BOX", "", "", "", "2.0000", "600.0000"},
                                {"Total", "", "", "", "2.0000", "600.0000"},
                                {"CASH SALES", "600.0000", "ADD AMOUNT", "5.0000", "Labour", "7.0000"},
                                {"CREDIT SALES", "300.0000", "DISCOUNT", "3.0000", "LESS", "2.0000"},
                                {"TOTAL SALES", "900.0000"}}));
  EXPECT_EQ(x.page, 9);
  expectGolden(workbookText(x), "product_sales_standard.xml");
}

// The compact layout has three columns and one summary figure per row. The two sources stay
// visible: 290.0000 is the sum of the lines, 600.0000 the net of the bill they belong to. Zero
// amounts leave their cells empty, so after trimming the DISCOUNT row is just its label.
TEST_F(ProductSalesAnalysis, CompactLayoutOfKQ1132) {
  bill("000001", "20240405", "1", "600.00", 2, {{"P00001", "PK0001", "PCS001", "29", "290.00"}}, "S01", "",
       {{"labour", "7.00"}});
  bill("000002", "20240406", "2", "300.00", 1, {});
  ProductSalesOptions o = month();
  o.compact = true;
  ASSERT_EQ(productSales(session, x, o).outcome, ProductSalesOutcome::Written);
  EXPECT_EQ(rowOf("."), 5);  // an empty heading
  EXPECT_EQ(x.nocolums, 3);
  EXPECT_EQ(x.page, 11);
  EXPECT_EQ(rowsFrom("PRODUCT"), (std::vector<Texts>{{"PRODUCT", "QTY", "AMOUNT"},
                                                      {"SOAP BOX", "2.0500", "290.0000"},
                                                      {"Total", "2.0500", "290.0000"},
                                                      {"CASH SALES", "", "600.0000"},
                                                      {"CREDIT SALES", "", "300.0000"},
                                                      {"ADD AMOUNT"},
                                                      {"Labour", "", "7.0000"},
                                                      {"DISCOUNT"},
                                                      {"LESS"},
                                                      {"TOTAL SALES", "", "900.0000"}}));
  expectGolden(workbookText(x), "product_sales_compact.xml");
}

// The branch must limit both readings: rows and amount come from the lines, summary.total from the
// headers. Missing it in either would bring in the 100.00 of BR0001.
TEST_F(ProductSalesAnalysis, BranchOfTheMenu) {
  bill("000001", "20240405", "1", "100.00", 2, {{"P00001", "PK0001", "PCS001", "1", "100.00"}}, "S01", "BR0001");
  bill("000002", "20240406", "2", "200.00", 1, {{"P00002", "PK0001", "PCS001", "1", "200.00"}}, "S01", "BR0002");
  ProductSalesOptions o = month();
  o.branch = "BR0002";
  const ProductSalesRun run = productSales(session, x, o);
  EXPECT_EQ(run.rows, 1);
  EXPECT_EQ(run.amount, Amount::rupees(200));
  EXPECT_EQ(run.summary.total, Amount::rupees(200));
}

// ---- with batch and cartons

TEST_F(ProductSalesAnalysis, WithBatchRowsPerBatchInStockNotation) {
  // Two batches of SOAP with their own MRP; 1.08 + 1.08 boxes of 12 are
  // 40 pieces: 3.04, not 2.16. A zero quantity leaves cases and average
  // empty; tax is inside the amounts.
  bill("000001", "20240405", "1", "600.00", 2,
       {{"P00001", "PK0001", "PCS001", "20", "100.00", "10.00", "B1", "12.00"},
        {"P00001", "PK0001", "PCS001", "20", "100.00", "10.00", "B1", "13.00"},
        {"P00001", "PK0001", "BOX012", "5", "50.00", "0", "B2", "15.00"},
        {"P00002", "PK0001", "BOX012", "0", "30.00", "0", "", "0"}});
  bill("000002", "20240406", "2", "300.00", 1, {});
  const ProductSalesRun run = productSalesWithBatch(session, x, month());
  ASSERT_EQ(run.outcome, ProductSalesOutcome::Written);
  // The batch splits the rows but is not printed. For the first SOAP row, 3.04 boxes at 2 a carton
  // are 1 carton and 1 box, 1.0001, and 220.00 / 3.04 gives 72.37. The total counts 40 + 60 = 100
  // pieces, 8.04, and its average is 300.00 / 8.04 = 37.31, not a mean of the rows above.
  EXPECT_EQ(rowsFrom("PRODUCT"),
            (std::vector<Texts>{{"PRODUCT", "MRP", "CASES", "QTY", "PACK", "AMOUNT"},
                                {"CREAM", "", "", "", "", "30.0000"},
                                {"SOAP", "13.0000", "1.0001", "3.0400", "72.3700", "220.0000"},
                                {"SOAP", "15.0000", "2.0001", "5.0000", "10.0000", "50.0000"},
                                {"Total", "", "", "8.0400", "37.3100", "300.0000"},
                                {"CASH SALES", "600.0000", "ADD AMOUNT", "", "Labour"},
                                {"CREDIT SALES", "300.0000", "DISCOUNT", "", "LESS"},
                                {"TOTAL SALES", "900.0000"}}));
  expectGolden(workbookText(x), "product_sales_batch.xml");
}

}  // namespace
}  // namespace orv::programs::registers
