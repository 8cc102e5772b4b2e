/*
 * Checks the scheme and trade discount analysis, which sets what purchases brought in against what
 * sales gave away, product by product. lines() turns a list of small records into documents with
 * one line each; schemeDiscountRows then gives the rows as amounts, or printSchemeDiscount writes
 * them to the workbook x. The case table covers opening, period, balance and order, and two
 * further tests cover the printed total row. Lines must be posted before the report runs, and in
 * one call per test, since their keys count from the same start.
 */
#include "programs/registers/analysis_scheme.h"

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

// One line with a scheme or trade discount: side, date, product, quantity
// (a return's is negative), scheme, trade discount; `crdtype` 1 a return.
struct SchemeDiscountLine {
  bool purchase;
  std::string date, product, qty, scheme, trade;
  int crdtype = 0;
};

class SchemeDiscountAnalysis : public vat::testing::VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    for (const char* alias : {"twsll", "tpurl", "prd"}) clear(alias);
    // Names run in another order than codes (SOAP is P00001, CREAM P00002), so the expected rows
    // can tell sorting by name from sorting by code. PXXXXX must stay without a row here, as one
    // case uses it for an unknown product.
    for (const auto& [code, name] : {std::pair{"P00001", "SOAP"}, std::pair{"P00002", "CREAM"},
                                     std::pair{"P00003", "OIL"}, std::pair{"P00004", "BALM"},
                                     std::pair{"P00005", "ATTA"}})
      table("prd").appendRecord({{"code", Value(code)}, {"name", Value(name)}});
  }
  // Posts each line as a document of its own, since a return is marked on the header through
  // crdtype. The header's amounts are zero, so the expected figures can come from the lines alone.
  void lines(const std::vector<SchemeDiscountLine>& ls) {
    int n = 0;
    for (const SchemeDiscountLine& l : ls) {
      // Keys run from 000011 up. They keep six characters for up to 89 lines, and a second call in
      // one test would repeat them, because n starts at 0 again.
      const std::string unq = "0000" + std::to_string(10 + ++n);
      const std::string book = l.purchase ? (l.crdtype ? "PCR" : "P01") : (l.crdtype ? "SCR" : "S01");
      document(!l.purchase, Doc(unq, book, l.date, std::to_string(n), "A00001", "0", "0", "0", {}, false, l.crdtype));
      table(l.purchase ? "tpurl" : "twsll")
          .appendRecord({{"unq", Value(unq)},         {"f_mbook", Value(book)},     {"date", Value(l.date)},
                         {"f_mprd", Value(l.product)}, {"qty", Value(l.qty)},       {"schamt", Value(l.scheme)},
                         {"tdiscamt", Value(l.trade)}});
    }
  }
  report::xmlobj x{session, report::CompanyHeading{"SCHEME TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// The printed figures of a row: name, then the eight amounts ("" zero).
Texts figures(const SchemeDiscountRow& r) {
  // Zero becomes empty text, so a case spells out just the amounts that count. A negative amount
  // keeps its sign, as in -25.00.
  auto t = [](const Amount& a) { return a.isZero() ? std::string() : a.text(); };
  return {r.name,  t(r.schop), t(r.schpur), t(r.schsal), t(r.schemeBalance()),
          t(r.trdop), t(r.trdpur), t(r.trdsal), t(r.tradeBalance())};
}

struct SchemeDiscountCase {
  const char* name;
  std::vector<SchemeDiscountLine> lines;
  std::string from, installation;
  std::vector<Texts> rows;
  std::string reportFrom = "";  // the From the report takes ("" the one given)
};
void PrintTo(const SchemeDiscountCase& c, std::ostream* os) { *os << c.name; }

class SchemeDiscountAnalysisCases : public SchemeDiscountAnalysis,
                                    public ::testing::WithParamInterface<SchemeDiscountCase> {};

// To is 30 June 2024 in each case, so From alone divides the opening from the period.
TEST_P(SchemeDiscountAnalysisCases, RowsInOrderWithBalances) {
  const SchemeDiscountCase& c = GetParam();
  lines(c.lines);
  const SchemeDiscountRun run = schemeDiscountRows(session, {c.from, "20240630", c.installation});
  std::vector<Texts> got;
  for (const SchemeDiscountRow& r : run.rows) got.push_back(figures(r));
  EXPECT_EQ(got, c.rows);
  // Checked apart from the rows, because for KQ1124 the run replaces the given 20240401 with
  // 20140701.
  EXPECT_EQ(run.from, c.reportFrom.empty() ? c.from : c.reportFrom);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, SchemeDiscountAnalysisCases,
    ::testing::Values(
        // 100 bought and 40 given before, 50 bought and 70 given in the period.
        SchemeDiscountCase{"opening_and_balance",
                           {{true, "20240310", "P00001", "1", "100.00", "0"},
                            {false, "20240315", "P00001", "1", "40.00", "0"},
                            {true, "20240410", "P00001", "1", "50.00", "0"},
                            {false, "20240420", "P00001", "1", "70.00", "0"}},
                           "20240401",
                           "",
                           {{"SOAP", "60.00", "50.00", "70.00", "40.00", "", "", "", ""}}},
        SchemeDiscountCase{"only_earlier_purchases",
                           {{true, "20240310", "P00002", "1", "25.00", "0"}},
                           "20240401",
                           "",
                           {{"CREAM", "25.00", "", "", "25.00", "", "", "", ""}}},
        SchemeDiscountCase{"negative_opening",
                           {{false, "20240310", "P00002", "1", "25.00", "4.00"}},
                           "20240401",
                           "",
                           {{"CREAM", "-25.00", "", "", "-25.00", "-4.00", "", "", "-4.00"}}},
        // A trade discount with no scheme counts only in the trade columns.
        SchemeDiscountCase{"trade_discount_alone",
                           {{false, "20240410", "P00003", "1", "0", "9.00"}},
                           "20240401",
                           "",
                           {{"OIL", "", "", "", "", "", "", "9.00", "-9.00"}}},
        // A line dated on From is in the period, not the opening.
        SchemeDiscountCase{"line_on_from",
                           {{true, "20240401", "P00003", "1", "8.00", "0"}},
                           "20240401",
                           "",
                           {{"OIL", "", "8.00", "", "8.00", "", "", "", ""}}},
        // Returns count against their side: a sales return gives back, a
        // purchase return hands back what was received.
        SchemeDiscountCase{"returns",
                           {{true, "20240410", "P00001", "2", "20.00", "2.00"},
                            {true, "20240412", "P00001", "-1", "10.00", "1.00", 1},
                            {false, "20240415", "P00001", "2", "16.00", "0"},
                            {false, "20240416", "P00001", "-1", "8.00", "0", 1}},
                           "20240401",
                           "",
                           {{"SOAP", "", "10.00", "8.00", "2.00", "", "1.00", "", "1.00"}}},
        // The print order: the period's purchases by name, then products
        // first met in its sales, the earlier purchases, the earlier sales;
        // a product without a master row is left out.
        SchemeDiscountCase{"order_of_groupings",
                           {{false, "20240310", "P00005", "1", "1.00", "0"},
                            {true, "20240310", "P00004", "1", "2.00", "0"},
                            {false, "20240410", "P00003", "1", "3.00", "0"},
                            {true, "20240410", "P00002", "1", "4.00", "0"},
                            {true, "20240410", "P00001", "1", "5.00", "0"},
                            {true, "20240410", "PXXXXX", "1", "6.00", "0"}},
                           "20240401",
                           "",
                           {{"CREAM", "", "4.00", "", "4.00", "", "", "", ""},
                            {"SOAP", "", "5.00", "", "5.00", "", "", "", ""},
                            {"OIL", "", "", "3.00", "-3.00", "", "", "", ""},
                            {"BALM", "2.00", "", "", "2.00", "", "", "", ""},
                            {"ATTA", "-1.00", "", "", "-1.00", "", "", "", ""}}},
        // A From before the scheme start leaves the opening empty.
        SchemeDiscountCase{"from_before_scheme_start",
                           {{true, "20100301", "P00001", "1", "7.00", "0"}},
                           "20100101",
                           "",
                           {{"SOAP", "", "7.00", "", "7.00", "", "", "", ""}}},
        // KQ1124 counts from 1 July 2014 whatever From is: no opening.
        SchemeDiscountCase{"kq1124",
                           {{true, "20140630", "P00001", "1", "7.00", "0"},
                            {true, "20140701", "P00002", "1", "3.00", "0"}},
                           "20240401",
                           "KQ1124",
                           {{"CREAM", "", "3.00", "", "3.00", "", "", "", ""}},
                           "20140701"}));

// SOAP closes at 60.00 + 50.00 = 110.00 and CREAM at -70.00, so the total balance is 40.0000. The
// one trade discount is on a purchase, which leaves the opening and sales cells of that total
// empty while its balance shows 5.0000.
TEST_F(SchemeDiscountAnalysis, WorkbookWithTotalRow) {
  lines({{true, "20240310", "P00001", "1", "100.00", "0"},
         {false, "20240315", "P00001", "1", "40.00", "0"},
         {true, "20240410", "P00001", "1", "50.00", "5.00"},
         {false, "20240420", "P00002", "1", "70.00", "0"}});
  printSchemeDiscount(session, x, {"20240401", "20240630", ""});
  // The last row is found as the highest row number, so the order in which cells were written
  // doesn't matter. head stays 0 when there is no heading, and the check below then stops the test
  // before head - 1 is used.
  long head = 0, last = 0;
  for (const report::Cell& c : x.workbook().cells) {
    if (c.column == 1 && c.value == "PRODUCT") head = c.row;
    last = std::max<long>(last, c.row);
  }
  ASSERT_GT(head, 0);
  EXPECT_EQ(rowTexts(x, head - 1)[0], "From:01/04/2024 To:30/06/2024");
  EXPECT_EQ(rowTexts(x, last), (Texts{"Total", "60.0000", "50.0000", "70.0000", "40.0000", "", "5.0000", "",
                                      "5.0000"}));
  expectGolden(workbookText(x), "scheme_discount.xml");
}

// Without lines there are no product rows, but the total row must still be written, with its label
// and no figures. The loop accepts empty cells as well as a row that ends after the label.
TEST_F(SchemeDiscountAnalysis, EmptyPeriodStillWritesTheTotalRow) {
  printSchemeDiscount(session, x, {"20240401", "20240630", ""});
  long last = 0;
  for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
  const Texts total = rowTexts(x, last);
  ASSERT_FALSE(total.empty());
  EXPECT_EQ(total[0], "Total");
  for (std::size_t i = 1; i < total.size(); ++i) EXPECT_EQ(total[i], "") << i;
}

}  // namespace
}  // namespace orv::programs::registers
