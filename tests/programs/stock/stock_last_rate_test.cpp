// The stock by last rate: a table of cases, each a few lines of one product
// and the layers left on the as-on date; the report's order, make totals and
// tax categories through its workbook.
#include "programs/stock/stock_last_rate.h"

#include <functional>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "stock_fixture.h"

namespace orv::programs::stock::testing {
namespace {

// Writes purchase, sale, note and challan lines straight into the tables, runs stockByLastRate as
// on this date and compares the layers that remain. The table of cases covers how one product's
// layers are formed and used up: LastRateCases runs each entry on a fresh company. The two tests
// after it check the grouping of several products, the category sums and the printed workbook,
// including a report with no layers.
constexpr const char* kAsOn = "20240430";
constexpr const char* kAlpha = "A00001";

using F = StockCompany;

// Expected figures are kept as text and parsed as decimals, so 33.33 is compared without binary
// rounding. The quantity is in stock notation.
struct Layer {
  const char* date;
  const char* qty;
  const char* cost;
  const char* value;
};

// The layers wanted are the full list for the product in report order; an empty list means that
// none may remain.
struct Case {
  const char* name;
  std::function<void(F&)> rows;
  const char* product;
  std::vector<Layer> want;
};

// Keeps counting across cases, so line keys do not repeat within a run.
int serial = 0;
// Each line becomes a document of its own: the ninth call gives line key 000000009 and document
// key 000009, the last six digits. The amount is appended to the caller's extra fields, so it
// should not be passed there too.
void put(F& f, const char* alias, const char* book, const char* date, double qty, double amt, Row extra = {},
         const char* product = kAlpha, const char* unit = kPcs) {
  char e[16];
  std::snprintf(e, sizeof e, "%09d", ++serial);
  extra.push_back({"amt", amt});
  f.line(alias, e, std::string(e).substr(3), book, date, kBranchA, product, unit, qty, extra);
}
void buy(F& f, const char* date, double qty, double amt, Row extra = {}) { put(f, "tpurl", "P02", date, qty, amt, extra); }
void sell(F& f, const char* date, double qty, Row extra = {}) { put(f, "twsll", "S01", date, qty, 0, extra); }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"TheOldestLayerGoesFirst",
       [](F& f) {
         // The 15 sold use up the first 10 and 5 of the second layer, leaving 5 at 1200 / 10 =
         // 120.
         buy(f, "20240401", 10, 1000);
         buy(f, "20240405", 10, 1200);
         sell(f, "20240406", 15);
       },
       kAlpha, {{"20240405", "5", "120", "600"}}},
      {"WhatNoLayerCoversIsDropped",
       [](F& f) {
         // The sale is 5 more than was bought. The later -2 finds no open layer to raise, so it
         // must not create one.
         buy(f, "20240401", 10, 1000);
         sell(f, "20240402", 15);
         sell(f, "20240403", -2);  // after every layer is used up: dropped too
       },
       kAlpha, {}},
      {"ALaterPurchaseStillServesAnEarlierSale",
       [](F& f) {
         // The 5 pieces the first layer could not cover are taken from the purchase of 10 April: 8
         // - 5 = 3.
         buy(f, "20240401", 10, 1000);
         sell(f, "20240402", 15);
         buy(f, "20240410", 8, 800);
         buy(f, "20240501", 50, 5000);  // after the as-on date
       },
       kAlpha, {{"20240410", "3", "100", "300"}}},
      {"ANegativeSaleRaisesTheOldestOpenLayer",
       [](F& f) {
         // After the sale 5 remain in the second layer, and the -3 raises them to 8. The first
         // layer is used up and is not opened again.
         buy(f, "20240401", 10, 1000);
         buy(f, "20240405", 10, 1200);
         sell(f, "20240406", 15);
         sell(f, "20240407", -3);
       },
       kAlpha, {{"20240405", "8", "120", "960"}}},
      {"ASupplierNoteTakesItsAbsoluteQuantity",
       [](F& f) {
         // Both notes take 4 whatever their sign, so 10 - 4 - 4 = 2; a signed sum would leave 10.
         buy(f, "20240401", 10, 1000);
         put(f, "tpurl", "PCR", "20240402", 4, 400);
         put(f, "tpurl", "PCR", "20240403", -4, -400);
       },
       kAlpha, {{"20240401", "2", "100", "200"}}},
      {"OnlyAnUnbilledChallanTakes",
       [](F& f) {
         // The billed challan of 3 takes nothing and the open one takes 2, leaving 8.
         buy(f, "20240401", 10, 1000);
         put(f, "topenl", "S01", "20240402", 3, 0, {{"bill", true}, {"psno", "         7"}});
         put(f, "topenl", "S01", "20240403", 2, 0, {{"psno", "         8"}});
       },
       kAlpha, {{"20240401", "8", "100", "800"}}},
      {"AChallanBilledInPartTakesWhatIsStillDue",
       [](F& f) {
         // Of the 4 on the challan 1 is already billed in sqty, so 3 are taken and 7 remain.
         buy(f, "20240401", 10, 1000);
         put(f, "topenl", "S01", "20240402", 4, 0, {{"sqty", 1}, {"psno", "         9"}});
       },
       kAlpha, {{"20240401", "7", "100", "700"}}},
      {"APurchaseReturnTakesFromTheOldestLayers",
       [](F& f) {
         // The return in book PRI and the negative line in the ordinary purchase book both take
         // from the first layer: 10 - 4 - 1 = 5. Neither forms a layer.
         buy(f, "20240401", 10, 1000);
         buy(f, "20240402", 10, 1500);
         put(f, "tpurl", "PRI", "20240403", -4, -400);
         buy(f, "20240404", -1, -100);
       },
       kAlpha, {{"20240401", "5", "100", "500"}, {"20240402", "10", "150", "1500"}}},
      // A party's return as the note line save stores it: the quantity
      // below zero, the amount above.
      {"ACreditNoteIsALayerAtItsOwnCost",
       [](F& f) { put(f, "twsll", "SCR", "20240402", -3, 330); },
       kAlpha, {{"20240402", "3", "110", "330"}}},
      {"LandedCostTakesTaxAndSchemeNotDiscountOrDuty",
       [](F& f) {
         // The cost is 1000 + 50 + 10 - 20 - 30 = 1010, or 101 each. Counting the 99 or the 77
         // would change it.
         buy(f, "20240401", 10, 1000,
             {{"lstamt", 50}, {"schamt", 20}, {"tdiscamt", 30}, {"cstamt", 10}, {"discount", 99}, {"exdamt", 77}});
       },
       kAlpha, {{"20240401", "10", "101", "1010"}}},
      {"AZeroQuantityFormsNoLayerAndTakesNothing",
       [](F& f) {
         // A line with an amount but no quantity has no rate per piece. For the next one 100 / 3
         // shows as 33.33, yet the value stays 100 and not 3 x 33.33 = 99.99.
         buy(f, "20240401", 0, 500);
         buy(f, "20240402", 3, 100);
         sell(f, "20240403", 0);
       },
       kAlpha, {{"20240402", "3", "33.33", "100"}}},
      // Counted in pieces, shown in the stock notation: 19 pieces are a
      // box of 12 and 7, at 120.00 a box.
      {"BoxesAndPiecesShowInStockNotation",
       [](F& f) {
         // Two boxes are 24 pieces at 10.00 each, and 0.05 in notation is 5 pieces. The 19 left
         // are worth 190 and show as 1.07.
         put(f, "tpurl", "P02", "20240401", 2, 240, {}, kCharger, kBox);
         put(f, "twsll", "S01", "20240402", 0.05, 0, {}, kCharger, kNotation);
       },
       kCharger, {{"20240401", "1.07", "120", "190"}}},
      {"LayersOfOneDateRunByBillNumber",
       [](F& f) {
         // Bill 10 is written second but used first: the sale takes its 2 pieces and 1 of bill 20,
         // leaving 1 at 150. In the order written, 1 at 100 would remain.
         buy(f, "20240401", 2, 300, {{"bn", "        20"}});
         buy(f, "20240401", 2, 200, {{"bn", "        10"}});
         sell(f, "20240402", 3);
       },
       kAlpha, {{"20240401", "1", "150", "150"}}},
  };
  return all;
}

class LastRateCases : public StockCompany, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    // Must come first, as it opens the company whose tables the rows below are added to.
    StockCompany::SetUp();
    add("cmp", {{"code", "M01"}, {"name", "ACME"}});
    add("prd", {{"code", kAlpha}, {"name", "ALPHA"}, {"f_mcmpny", "M01"}});
    add("mprdu", {{"code", kAlpha}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
  }
};

TEST_P(LastRateCases, LeaveTheLayersNotUsedUp) {
  const Case& c = GetParam();
  c.rows(*this);
  const LastRateReport report = stockByLastRate(session, kAsOn);
  std::vector<const LastRateRow*> rows;
  for (const LastRateRow& r : report.rows)
    if (r.product == c.product) rows.push_back(&r);
  // Stops the test on a different count, because the loop indexes both lists together.
  ASSERT_EQ(rows.size(), c.want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->date, c.want[i].date) << i;
    EXPECT_EQ(rows[i]->qty, *Decimal::parse(c.want[i].qty)) << i << " " << rows[i]->qty.text();
    EXPECT_EQ(rows[i]->cost, *Decimal::parse(c.want[i].cost)) << i << " " << rows[i]->cost.text();
    EXPECT_EQ(rows[i]->value, *Amount::parse(c.want[i].value)) << i << " " << rows[i]->value.text();
  }
}

// GoogleTest finds this by the type's namespace and prints the case name on a failure instead of
// the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LastRateCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two makes and a product of a make the master lacks, two tax categories:
// the order, the totals and the summary, in the workbook.
TEST_F(StockCompany, LastRateReportGroupsByMakeAndSumsTheCategories) {
  // Make names run against their codes, and so do BETA and ALPHA below, so sorting by code instead
  // of name would fail the order check.
  add("cmp", {{"code", "M01"}, {"name", "ZENITH"}});
  add("cmp", {{"code", "M02"}, {"name", "ACME"}});
  add("stc", {{"code", "T05"}, {"name", "GST 5%"}});
  add("stc", {{"code", "T12"}, {"name", "GST 12%"}});
  add("stc", {{"code", "T18"}, {"name", "GST 18%"}});  // nothing in it: not listed
  struct P {
    const char* code;
    const char* name;
    const char* make;
    const char* cat;
  };
  for (const P& p : {P{"B00001", "BETA", "M02", "T05"}, P{"B00002", "ALPHA", "M02", "T12"},
                     P{"B00003", "GAMMA", "M01", "T12"}, P{"B00004", "DELTA", "M09", "T05"}}) {
    add("prd", {{"code", p.code}, {"name", p.name}, {"f_mcmpny", p.make}, {"f_mstcat", p.cat}});
    add("mprdu", {{"code", p.code}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
  }
  put(*this, "tpurl", "P02", "20240401", 2, 200, {{"bn", "         1"}}, "B00001");
  put(*this, "tpurl", "P02", "20240402", 3, 360, {{"bn", "         2"}}, "B00001");
  put(*this, "tpurl", "P02", "20240403", 1, 50, {{"bn", "         3"}}, "B00002");
  put(*this, "tpurl", "P02", "20240404", 4, 1000, {{"bn", "         4"}}, "B00003");
  put(*this, "tpurl", "P02", "20240405", 5, 75, {{"bn", "         5"}}, "B00004");
  const LastRateReport report = stockByLastRate(session, kAsOn);
  std::vector<std::string> order;
  for (const LastRateRow& r : report.rows) order.push_back(r.product + "/" + r.makeName);
  EXPECT_EQ(order, (std::vector<std::string>{"B00004/", "B00002/ACME", "B00001/ACME", "B00001/ACME", "B00003/ZENITH"}))
      << "an unknown make first, then by make name and product name";
  ASSERT_EQ(report.categories.size(), 2u);
  EXPECT_EQ(report.categories[0].first, "GST 5%");
  // B00001 gives 200 + 360 and B00004 gives 75, in all 635. The other category is 50 + 1000 =
  // 1050.
  EXPECT_EQ(report.categories[0].second, Amount::rupees(635));
  EXPECT_EQ(report.categories[1].second, Amount::rupees(1050));

  report::xmlobj x(session, report::CompanyHeading{"DEMO TRADERS", "MAIN ROAD", "", "NAGPUR"});
  printStockByLastRate(x, report, kAsOn);
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "stock_last_rate.xml");

  // The third argument keeps one make: one layer of ALPHA and two of BETA.
  const LastRateReport acme = stockByLastRate(session, kAsOn, "M02");
  ASSERT_EQ(acme.rows.size(), 3u) << "make wise";
  EXPECT_EQ(acme.rows.front().productName, "ALPHA");
}

TEST_F(StockCompany, LastRateReportWithoutLayersKeepsItsTotalLines) {
  const LastRateReport report = stockByLastRate(session, kAsOn);
  EXPECT_TRUE(report.rows.empty());
  report::xmlobj x(session, report::CompanyHeading{"DEMO TRADERS", "MAIN ROAD", "", "NAGPUR"});
  printStockByLastRate(x, report, kAsOn);
  const std::string text = accounts::testing::workbookText(x);
  EXPECT_NE(text.find("Grand Total"), std::string::npos);
  // The angle brackets match a cell holding just this word, so the Grand Total line cannot satisfy
  // the check.
  EXPECT_NE(text.find(">Total<"), std::string::npos);
  EXPECT_NE(text.find("As On 30/04/2024"), std::string::npos);
}

}  // namespace
}  // namespace orv::programs::stock::testing
