/*
 * Runs productTaxSales over one small month of sales and checks the rows, total and titles it
 * leaves in a workbook. SetUp fills the masters and month() adds the sale lines; both must be in
 * place before the report runs, since it reads them through the shared session and writes into the
 * fixture's x. Six parameterised cases vary limit, code and branch and compare literal rows, and a
 * last test compares the whole workbook with a stored file. Values are expected after discount and
 * scheme, with the tax beside them.
 */
#include "programs/registers/analysis_tax.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using engine::Value;
using vat::testing::Doc;
using Texts = std::vector<std::string>;

// Products of two makes and two groups; two products of one name and make
// (SOAP, P00001 and P00002); an empty group G03.
class TaxCategoryAnalysis : public vat::testing::VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    // Cleared after the base setup, so that only the records added below remain and the literal
    // rows of the cases can be worked out by hand.
    for (const char* alias : {"twsll", "prd", "cmp", "grp"}) clear(alias);
    // This name has 24 characters, so the cut to 15 shows as ALPHA INDUSTRIE; BETA fits and is
    // printed whole.
    table("cmp").appendRecord({{"code", Value("C01")}, {"name", Value("ALPHA INDUSTRIES LIMITED")}});
    table("cmp").appendRecord({{"code", Value("C02")}, {"name", Value("BETA")}});
    for (const char* g : {"G01", "G02", "G03"})
      table("grp").appendRecord({{"code", Value(g)}, {"name", Value(std::string("GROUP ") + g)}});
    category("T05", "5");
    category("T12", "12");
    product("P00001", "SOAP", "100 GM", "C01", "G01");
    product("P00002", "SOAP", "100 GM", "C01", "G01");
    // OIL alone lies outside both limits the cases ask for: group G02 instead of G01, and sold
    // under T12 instead of T05. That is why T05 and G01 give the same rows when no branch is
    // chosen.
    product("P00003", "OIL", "1 LTR", "C02", "G02");
    product("P00004", "CREAM", "", "C02", "G01");
  }
  void product(const std::string& code, const std::string& name, const std::string& pack, const std::string& make,
               const std::string& group) {
    table("prd").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"pack", Value(pack)},
                               {"f_mcmpny", Value(make)}, {"f_mgrp", Value(group)}});
  }
  // A line of product `prd` in category `cat`; its own group field G02
  // whatever the product's group.
  void line(const std::string& unq, const std::string& book, const std::string& date, const std::string& branch,
            const std::string& prd, const std::string& cat, const std::string& pack, const std::string& amt,
            const std::string& td, const std::string& sch, const std::string& tax) {
    // A bill header is entered once per number: the two lines of 000001 share one, and without
    // this check the second would enter the bill again.
    if (!bills_.count(unq)) {
      sale(Doc(unq, book, date, unq, "A00001", "0", "0", "0", {}, false, book == "SCR" ? 1 : 0,
               {{"f_mbrnch", branch}}));
      bills_.insert(unq);
    }
    // The value expected for a line is amt less tdiscamt less schamt: the first line of month()
    // gives 100 - 5 - 3 = 92, with its tax of 4.60 from lstamt.
    table("twsll").appendRecord({{"unq", Value(unq)},       {"f_mbook", Value(book)},  {"date", Value(date)},
                                 {"f_mbrnch", Value(branch)}, {"f_mprd", Value(prd)},  {"f_mstcat", Value(cat)},
                                 {"f_mpack", Value(pack)},  {"f_mgrp", Value("G02")},  {"qty", Value("1")},
                                 {"amt", Value(amt)},       {"tdiscamt", Value(td)},   {"schamt", Value(sch)},
                                 {"lstamt", Value(tax)}});
  }
  // The three lines that must stay out are of P00001 and T05 like the counted ones, so only their
  // book or date can exclude them. One slipping in would show at once: the line of 1 May would
  // turn 142.00 into 232.00.
  void month() {
    line("000001", "S01", "20240401", "BR0001", "P00001", "T05", "PK0001", "100.00", "5.00", "3.00", "4.60");
    line("000001", "S01", "20240401", "BR0001", "P00001", "T05", "PK0002", "50.00", "0", "0", "2.50");  // another pack
    line("000002", "S02", "20240415", "BR0002", "P00002", "T05", "PK0001", "200.00", "0", "10.00", "9.50");
    line("000003", "S01", "20240430", "BR0001", "P00003", "T12", "PK0001", "300.00", "0", "0", "36.00");
    line("000004", "S01", "20240420", "BR0002", "P00004", "T05", "PK0001", "40.00", "0", "0", "2.00");
    line("000005", "SCR", "20240420", "BR0001", "P00001", "T05", "PK0001", "70.00", "0", "0", "3.50");  // a note
    line("000006", "SL1", "20240420", "BR0001", "P00001", "T05", "PK0001", "80.00", "0", "0", "4.00");  // not S0..S6
    line("000007", "S01", "20240501", "BR0001", "P00001", "T05", "PK0001", "90.00", "0", "0", "4.50");  // after To
  }
  // Starts at the heading row so that the title rows above do not matter to the comparison. The
  // heading is the cell COMPANY in column 1; if several rows held it, the last one met would win.
  std::vector<Texts> rowsFromHeadings() {
    long from = 0, last = 0;
    for (const report::Cell& c : x.workbook().cells) {
      if (c.column == 1 && c.value == "COMPANY") from = c.row;
      last = std::max<long>(last, c.row);
    }
    std::vector<Texts> out;
    // A from of 0 means no heading was found and gives an empty result. A row without cells inside
    // the range still gives an entry, an empty one, so a gap shows up in the comparison.
    for (long n = from; from > 0 && n <= last; ++n) {
      Texts t = rowTexts(x, n);
      while (!t.empty() && t.back().empty()) t.pop_back();
      out.push_back(std::move(t));
    }
    return out;
  }
  // Numbers of the bills line() has entered. GoogleTest builds a new fixture object for each test,
  // so the set starts empty every time.
  std::set<std::string> bills_;
  report::xmlobj x{session, report::CompanyHeading{"TAX TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

struct TaxCategoryCase {
  const char* name;
  ProductLimit limit;
  // The limit decides whether code is a tax category or a product group; groupName is the text the
  // group variant puts in its title.
  std::string code, groupName, branch;
  std::string heading;
  std::vector<Texts> rows;  // the product rows and the total; empty: nothing qualified
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const TaxCategoryCase& c, std::ostream* os) { *os << c.name; }

class TaxCategoryAnalysisCases : public TaxCategoryAnalysis,
                                 public ::testing::WithParamInterface<TaxCategoryCase> {};

TEST_P(TaxCategoryAnalysisCases, ProductRowsAndTotal) {
  const TaxCategoryCase& c = GetParam();
  month();
  TaxCategoryOptions o;
  o.limit = c.limit;
  o.code = c.code;
  o.name = c.groupName;
  o.branch = c.branch;
  o.from = "20240401";
  o.to = "20240430";
  const TaxCategoryRun run = productTaxSales(session, x, o);
  // No expected rows means the report must refuse before writing, so not even a title cell may
  // exist. The case's heading is not looked at on this path.
  if (c.rows.empty()) {
    EXPECT_FALSE(run.written);
    EXPECT_TRUE(x.workbook().cells.empty());
    return;
  }
  ASSERT_TRUE(run.written);
  std::vector<Texts> rows = rowsFromHeadings();
  // Must stop the test here, because front() and begin() below need at least the heading row.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), (Texts{"COMPANY", "PRODUCT", "SALES VALUE", "TAX VALUE"}));
  rows.erase(rows.begin());
  EXPECT_EQ(rows, c.rows);
  // Both texts may stand in any cell but must match in full, so this checks their wording and not
  // their place.
  bool heading = false, period = false;
  for (const report::Cell& cell : x.workbook().cells) {
    heading = heading || cell.value == c.heading;
    period = period || cell.value == "From:01/04/2024 To:30/04/2024";
  }
  EXPECT_TRUE(heading) << c.heading;
  EXPECT_TRUE(period);
}

// The totals follow from month(): 142 + 190 + 40 = 372 with tax 7.10 + 9.50 + 2.00 = 18.60. Branch
// BR0002 keeps P00002 and P00004, 190 + 40 = 230. One group name ends in a blank that its expected
// title lacks, so the report has to trim it.
INSTANTIATE_TEST_SUITE_P(
    Registers, TaxCategoryAnalysisCases,
    ::testing::Values(
        // Every branch: the two packs of P00001 one row (100 - 5 - 3 + 50);
        // a product without a pack caption keeps the blank after its name;
        // the two SOAPs two rows; the note, the SL1 book and the line after
        // To never count; makes cut to 15 characters.
        TaxCategoryCase{"tax_category",
                        ProductLimit::TaxCategory,
                        "T05",
                        "",
                        "",
                        "TAX WISE PRODUCT SALES DETAIL",
                        {{"ALPHA INDUSTRIE", "SOAP 100 GM", "142.0000", "7.1000"},
                         {"ALPHA INDUSTRIE", "SOAP 100 GM", "190.0000", "9.5000"},
                         {"BETA", "CREAM ", "40.0000", "2.0000"},
                         {"", "", "372.0000", "18.6000"}}},
        TaxCategoryCase{"tax_category_one_branch",
                        ProductLimit::TaxCategory,
                        "T05",
                        "",
                        "BR0002",
                        "TAX WISE PRODUCT SALES DETAIL",
                        {{"ALPHA INDUSTRIE", "SOAP 100 GM", "190.0000", "9.5000"},
                         {"BETA", "CREAM ", "40.0000", "2.0000"},
                         {"", "", "230.0000", "11.5000"}}},
        // By the product master's group, not the line's (every line says G02).
        TaxCategoryCase{"product_group",
                        ProductLimit::ProductGroup,
                        "G01",
                        "GROUP G01 ",
                        "",
                        "PRODUCT GROUP SALES DETAIL :GROUP G01",
                        {{"ALPHA INDUSTRIE", "SOAP 100 GM", "142.0000", "7.1000"},
                         {"ALPHA INDUSTRIE", "SOAP 100 GM", "190.0000", "9.5000"},
                         {"BETA", "CREAM ", "40.0000", "2.0000"},
                         {"", "", "372.0000", "18.6000"}}},
        // The group variant applies the menu's branch too.
        TaxCategoryCase{"product_group_one_branch",
                        ProductLimit::ProductGroup,
                        "G01",
                        "GROUP G01",
                        "BR0001",
                        "PRODUCT GROUP SALES DETAIL :GROUP G01",
                        {{"ALPHA INDUSTRIE", "SOAP 100 GM", "142.0000", "7.1000"}, {"", "", "142.0000", "7.1000"}}},
        TaxCategoryCase{"group_without_products", ProductLimit::ProductGroup, "G03", "GROUP G03", "", "", {}},
        TaxCategoryCase{"category_without_lines", ProductLimit::TaxCategory, "T99", "", "", "", {}}));

TEST_F(TaxCategoryAnalysis, GoldenWorkbook) {
  month();
  // The limit, name and branch are left as TaxCategoryOptions sets them, so this run also depends
  // on those defaults.
  TaxCategoryOptions o;
  o.code = "T05";
  o.from = "20240401";
  o.to = "20240430";
  ASSERT_TRUE(productTaxSales(session, x, o).written);
  expectGolden(workbookText(x), "product_tax_sales.xml");
}

}  // namespace
}  // namespace orv::programs::registers
