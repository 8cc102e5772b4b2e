// The stock summary engine and the closing-stock valuation: one table of
// cases, each a few line rows and the columns the engine leaves for one
// product and pack; where the rows are of the kinds the running stock
// moves, the closing stock must also be what the stock rebuild counts.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "programs/accounts/stkvaltbl.h"
#include "programs/accounts/trialbld.h"
#include "programs/stock/stock_summary.h"
#include "stock_fixture.h"

namespace orv::programs::stock::testing {
namespace {

// Stores stock lines in a test company, has smstkgen fill one row per product and pack, and
// compares named columns with exact decimals. Each entry of the case table supplies the lines,
// optional changes to the scope and the figures wanted; one parameterised test runs them all. That
// test also checks that opening, in and out add up to the closing stock, and then, where the case
// allows it, compares the pack's stock after stprdupd. Three further tests cover a repeated pair,
// the valuation that writes to the masters, and the trial balance's use of the same figures.
constexpr const char* kFrom = "20240501";
constexpr const char* kTo = "20240630";
constexpr const char* kLoose = "000002";  // the charger's second pack, counted in pieces
constexpr const char* kBare = "000009";   // a unit without a minor unit
constexpr const char* kNumbered = "N00001";  // a product counted in it

using F = StockCompany;

// The value is text so that it can be parsed to an exact decimal; a figure such as 141.17647 is
// then compared without binary rounding.
struct Want {
  const char* column;
  const char* value;
};

// The rows callback runs before the product and pack list is built, and the scope callback after
// the defaults are set, so a case states just what differs. The name also becomes the test's name,
// so it must be unique and made of letters, digits or underscores.
struct Case {
  const char* name;
  std::function<void(F&)> rows;
  std::function<void(StockScope&)> scope;  // nullptr: the period, all branches, choice 4
  const char* product;
  const char* pack;
  std::vector<Want> want;
  bool asRunning = true;  // the rebuild counts the same closing stock
};
// A failing case prints by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Purchases made here share one document and line key, whatever the book, and go to branch A. A
// return is entered as a negative quantity or through extra.
void purchase(F& f, const char* book, const char* date, const char* product, const char* unit, double qty,
              double amt, Row extra = {}) {
  extra.push_back({"amt", amt});
  f.line("tpurl", "000000001", "000001", book, date, kBranchA, product, unit, qty, extra);
}
void sale(F& f, const char* date, const char* product, const char* unit, double qty, Row extra = {}) {
  f.line("twsll", "000000002", "000002", "S01", date, kBranchA, product, unit, qty, extra);
}
// A purchase line of another pack than the standard one.
void packPurchase(F& f, const char* date, const char* product, const char* pack, const char* unit, double qty,
                  double amt, Row extra = {}) {
  // The row is spelled out because the line helper takes no pack.
  Row row = {{"eunq", "000000003"}, {"unq", "000003"}, {"f_mbook", "P02"}, {"date", date}, {"f_mbrnch", kBranchA},
             {"f_mprd", product},   {"f_mpack", pack}, {"f_ucmas", unit},  {"qty", qty},   {"amt", amt}};
  row.insert(row.end(), extra.begin(), extra.end());
  f.add("tpurl", row);
}
// Gives the charger a pack whose own unit is the piece, so 10 in it means 10 pieces and not 10
// boxes. The mprdp row is where the pack's stock is read after the rebuild.
void secondPack(F& f) {
  f.add("mprdu", {{"code", kCharger}, {"f_mpack", kLoose}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
  f.add("mprdp", {{"code", kCharger}, {"f_mpack", kLoose}, {"f_ucmas", kPcs}});
  f.add("mpack", {{"code", kLoose}, {"name", "LOOSE"}});
}
// Prices for the rate choices 1 to 3. The last row is the one used: 100 less 10 and 5 per cent,
// both taken off the 100, is 85; its net price of 0 gives way to the sale price of 110; its MRP is
// 150. The stock left is 10 - 4 = 6 pieces, so choice 1 values it at 510.
void priceRows(F& f) {
  auto price = [&](const char* effdate, double pvr, double net, double sprice, double mrp) {
    f.add("rate", {{"f_mprd", kMedicine}, {"f_mpack", kPack}, {"effdate", effdate}, {"pvr", pvr},
                   {"trddisc", 10}, {"schdisc", 5}, {"netprice", net}, {"sprice", sprice}, {"mrp", mrp},
                   {"lstrate", 5}});
  };
  price("20240401", 50, 60, 70, 80);
  price("20240901", 90, 95, 99, 99);   // the same greatest date: the later row wins
  price("20240901", 100, 0, 110, 150);  // after the period, still the one used
  // This purchase works out at 70 a piece, a figure none of the cases on these rows expects, so a
  // price taken from the purchases instead of the rate rows would show.
  purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 700);
  sale(f, "20240520", kMedicine, kPcs, 4);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"NoLinesLeaveEveryFigureZero", [](F&) {}, nullptr, kCharger, kPack,
       {{"tbal", "0"}, {"tbalQ", "0"}, {"price", "0"}, {"tbalval", "0"}}},
      {"BoxesAndPiecesAreRatedPerBox",
       [](F& f) {
         // 3 boxes 5 pieces for 410.00: 41 pieces, 3.4167 boxes, 120 a box.
         purchase(f, "P02", "20240510", kCharger, kNotation, 3.05, 410);
         // 41 - 5 leaves 36 pieces, which is 3 boxes and no odd pieces, worth 3 x 120 = 360. The
         // sale itself reads 0.05 in box notation: no box and 5 pieces.
         sale(f, "20240520", kCharger, kPcs, 5);
       },
       nullptr, kCharger, kPack,
       {{"tpur", "3.05"}, {"tpurQ", "41"}, {"tsls", "0.05"}, {"tslsQ", "5"}, {"tbal", "3"}, {"tbalQ", "36"},
        {"tpurval", "410"}, {"price", "120"}, {"tbalval", "360"}}},
      {"AUnitListedThirdForThePackConvertsAsTheFirstTwo",
       [](F& f) {
         // A carton of the box's kind (12 pieces), the pack's third unit:
         // 2 cartons are 2 boxes.
         f.add("ucmas", {{"code", "000003"}, {"name", "CTN"}, {"baseunit", 7}, {"minorunit", 5}, {"piece", 12}});
         f.add("mprdu", {{"code", kCharger}, {"f_mpack", kPack}, {"f_ucmas", "000003"}, {"baseunit", kBox},
                         {"stkround", 2}});
         purchase(f, "P02", "20240510", kCharger, "000003", 2, 240);
         purchase(f, "P02", "20240511", kCharger, kBox, 1, 120);
         // 24 pieces from the cartons and 12 from the box cost 360, or 120 a box. Selling 6 leaves
         // 30 pieces: 2.06 in notation but 2.5 boxes for the value, hence 300 and not 2.06 x 120.
         sale(f, "20240520", kCharger, kPcs, 6);
       },
       nullptr, kCharger, kPack,
       {{"tpurQ", "36"}, {"tpur", "3"}, {"tslsQ", "6"}, {"tbal", "2.06"}, {"tbalQ", "30"}, {"price", "120"},
        {"tbalval", "300"}}},
      {"NotationColumnsAreMadeFromMinorUnits",
       [](F& f) {
         purchase(f, "P02", "20240510", kCharger, kNotation, 1.08, 100);
         // Each line is 12 + 8 = 20 pieces, so the two make 40, or 3 boxes and 4 pieces. Adding
         // the notations as plain numbers would give 2.16.
         purchase(f, "P02", "20240511", kCharger, kNotation, 1.08, 100);
       },
       nullptr, kCharger, kPack, {{"tpur", "3.04"}, {"tpurQ", "40"}, {"tbal", "3.04"}}},
      {"EachPackIsValuedAtItsOwnRate",
       [](F& f) {
         secondPack(f);
         purchase(f, "P02", "20240510", kCharger, kBox, 2, 240);
         // The ten loose pieces stay out of the box pack's figures. One rate over both packs would
         // spread 290 over 34 pieces and move the price away from 120.
         packPurchase(f, "20240512", kCharger, kLoose, kPcs, 10, 50);
       },
       nullptr, kCharger, kPack, {{"tbalQ", "24"}, {"price", "120"}, {"tbalval", "240"}}},
      {"TheSecondPackKeepsItsRateToo",
       [](F& f) {
         secondPack(f);
         purchase(f, "P02", "20240510", kCharger, kBox, 2, 240);
         // The same rows seen from the other pack: 50 for 10 pieces is 5 each, untouched by the
         // boxes at 120.
         packPurchase(f, "20240512", kCharger, kLoose, kPcs, 10, 50);
       },
       nullptr, kCharger, kLoose, {{"tbal", "10"}, {"price", "5"}, {"tbalval", "50"}}},
      {"OpeningOnlyIsValuedAtTheOpeningRateNotTheStoredOne",
       [](F& f) {
         engine::Table& prd = tableOf(f.session, "prd");
         // The find puts the table on the product's row, which the replace then changes. A failed
         // assertion here leaves the callback alone; the test body goes on.
         ASSERT_TRUE(rows::find(prd, {{"code", kMedicine}}));
         prd.replace("pprice", engine::Value(999.0));  // as some earlier run left it
         purchase(f, "P02", "20240410", kMedicine, kPcs, 10, 1000);
         // The opening value is 1000 less the sale's net 290, which is 710. The closing value
         // instead takes the 8 pieces at the purchase rate, 1000 / 10 = 100, and gives 800; the
         // stored 999 plays no part.
         sale(f, "20240415", kMedicine, kPcs, 2, {{"amt", 300}, {"tdiscamt", 10}});
       },
       nullptr, kMedicine, kPack,
       {{"tobal", "8"}, {"tobalval", "710"}, {"tsls", "0"}, {"price", "100"}, {"tbalval", "800"}}},
      {"OpeningStockDocumentCountsOnAnyDate",
       [](F& f) {
         purchase(f, "POB", "20240801", kMedicine, kPcs, 4, 400);
         purchase(f, "P02", "20240701", kMedicine, kPcs, 50, 9999);  // after the period: not counted
       },
       nullptr, kMedicine, kPack, {{"tobal", "4"}, {"tpur", "0"}, {"tbal", "4"}, {"price", "100"}, {"tbalval", "400"}},
       false},
      {"SalesReturnOnAPurchaseBookComesIntoStock",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         // The 2 pieces count as stock but their 240 stays out of the rate. With it the price
         // would be 1240 / 12, about 103.33, instead of 100.
         purchase(f, "PSR", "20240515", kMedicine, kPcs, 2, 240);
       },
       nullptr, kMedicine, kPack, {{"tslsr", "2"}, {"tpur", "10"}, {"tbal", "12"}, {"tbalval", "1200"}}},
      {"ReceiptOnABookOfP4ToP9IsAnotherReceiptWithoutValue",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         // The 5 pieces raise the stock to 15 while tpurval stays 1000, so they are valued at the
         // 100 paid for the other ten.
         purchase(f, "P45", "20240512", kMedicine, kPcs, 5, 1000);
       },
       nullptr, kMedicine, kPack, {{"tothi", "5"}, {"tpurval", "1000"}, {"tbal", "15"}, {"price", "100"},
                                   {"tbalval", "1500"}}},
      {"PurchaseReturnsLowerTheStock",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         purchase(f, "PRI", "20240512", kMedicine, kPcs, -2, -200);
         // A return is known by its book, as in the line before, or by type R on an ordinary
         // purchase book. Both land in tpurr with the sign turned: 2 + 1 = 3.
         purchase(f, "P02", "20240513", kMedicine, kPcs, -1, -100, {{"ttype", "R"}});
       },
       nullptr, kMedicine, kPack, {{"tpurr", "3"}, {"tpurrQ", "3"}, {"tbal", "7"}, {"tbalval", "700"}}},
      {"SaleWithANegativeQuantityIsAReturnIn",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         sale(f, "20240512", kMedicine, kPcs, 4, {{"weight", 2}});
         // The returned piece is added to tpur, making 11, and tsls stays 4. Weight follows the
         // same path: 0.5 in and 2 out leave -1.5.
         sale(f, "20240513", kMedicine, kPcs, -1, {{"weight", -0.5}});
       },
       nullptr, kMedicine, kPack, {{"tsls", "4"}, {"tslsW", "2"}, {"tpur", "11"}, {"tpurW", "0.5"}, {"tbal", "7"},
                                   {"tbalW", "-1.5"}}},
      // A job card's line goes out once, as the running stock takes it.
      {"UnbilledJobCardLineGoesOutOnce",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         f.line("tjobl", "000000005", "000005", "S01", "20240512", kBranchA, kMedicine, kPcs, 2);
       },
       nullptr, kMedicine, kPack, {{"rentR", "0"}, {"tsls", "2"}, {"tbal", "8"}}},
      {"BilledChallanGivesWayToItsInvoiceAndAPartBilledOneCountsWhatIsDue",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 20, 2000);
         f.line("topenl", "000000006", "000006", "S01", "20240511", kBranchA, kMedicine, kPcs, 3, {{"bill", true}});
         sale(f, "20240512", kMedicine, kPcs, 3);
         // Of the 5 on this challan 2 are invoiced, so it adds 3 and the invoice adds the other 2.
         // With the 3 of the first invoice that makes 8; counting both challans in full would make
         // 13.
         f.line("topenl", "000000007", "000007", "S01", "20240513", kBranchA, kMedicine, kPcs, 5, {{"sqty", 2}});
         sale(f, "20240514", kMedicine, kPcs, 2);
       },
       nullptr, kMedicine, kPack, {{"tsls", "8"}, {"tbal", "12"}}},
      {"OneBranchLeavesTheOthersLines",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         // Were this line counted, the rate would be 2400 / 17 instead of 1000 / 10, so the price
         // column checks the branch filter as well as the quantities do.
         f.line("tpurl", "000000008", "000008", "P02", "20240510", kBranchB, kMedicine, kPcs, 7, {{"amt", 1400}});
         f.line("twsll", "000000009", "000009", "S01", "20240511", kBranchB, kMedicine, kPcs, 1);
       },
       [](StockScope& s) {
         s.branchWise = 1;
         s.branchCode = kBranchA;
       },
       kMedicine, kPack, {{"tpur", "10"}, {"tsls", "0"}, {"tbal", "10"}, {"price", "100"}}, false},
      {"AllBranchesCountEveryLine",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 10, 1000);
         f.line("tpurl", "000000008", "000008", "P02", "20240510", kBranchB, kMedicine, kPcs, 7, {{"amt", 1400}});
         // 2400 / 17 is rounded to 141.17647 before it is multiplied by the 16 pieces left. That
         // gives 2258.82352; the unrounded rate would end in 53.
         f.line("twsll", "000000009", "000009", "S01", "20240511", kBranchB, kMedicine, kPcs, 1);
       },
       nullptr, kMedicine, kPack, {{"tpur", "17"}, {"tsls", "1"}, {"tbal", "16"}, {"tpurval", "2400"},
                                   {"price", "141.17647"}, {"tbalval", "2258.82352"}}},
      {"PurchasePriceLessBothDiscounts", priceRows, [](StockScope& s) { s.rateChoice = 1; }, kMedicine, kPack,
       {{"price", "85"}, {"tbalval", "510"}}, false},
      {"PurchasePriceLessDiscountsWithTax", priceRows,
       [](StockScope& s) {
         s.rateChoice = 1;
         // The tax of 5 per cent goes on after the discounts: 85 x 1.05 = 89.25, and six pieces
         // make 535.5.
         s.vatValueInc = 2;
       },
       kMedicine, kPack, {{"price", "89.25"}, {"tbalval", "535.5"}}, false},
      {"NetSalePriceFallsBackToTheSalePrice", priceRows, [](StockScope& s) { s.rateChoice = 2; }, kMedicine, kPack,
       {{"price", "110"}}, false},
      {"NetSalePriceWithTax", priceRows,
       [](StockScope& s) {
         s.rateChoice = 2;
         // Tax is added to the fallback price too: 110 x 1.05 = 115.5.
         s.vatValueInc = 2;
       },
       kMedicine, kPack, {{"price", "115.5"}}, false},
      {"MrpIgnoresTheTaxOption", priceRows,
       [](StockScope& s) {
         s.rateChoice = 3;
         s.vatValueInc = 2;
       },
       kMedicine, kPack, {{"price", "150"}, {"tbalval", "900"}}, false},
      {"AnyOtherChoiceGivesNoPrice", priceRows, [](StockScope& s) { s.rateChoice = 7; }, kMedicine, kPack,
       {{"price", "0"}, {"tbalval", "0"}, {"tbal", "6"}}, false},
      {"StockFromProductionOrServiceAloneHasNoValue",
       [](F& f) {
         f.line("tsrvl", "000000010", "000010", "WCR", "20240510", kBranchA, kMedicine, kPcs, 3);
         // A line of type C moves nothing on a service-centre receipt either.
         f.line("tsrvl", "000000012", "000012", "WCR", "20240510", kBranchA, kMedicine, kPcs, 4, {{"ttype", "C"}});
         f.line("tpurl", "000000011", "000011", "PRP", "20240511", kBranchA, kMedicine, kPcs, 2, {{"amt", 50}});
         // Choice 1 could read 10 from this row, yet the price stays 0 because nothing was
         // purchased. The 3 and the 2 received still count as stock.
         f.add("rate", {{"f_mprd", kMedicine}, {"f_mpack", kPack}, {"effdate", "20240401"}, {"pvr", 10}});
       },
       [](StockScope& s) { s.rateChoice = 1; }, kMedicine, kPack,
       {{"prodr", "5"}, {"tbal", "5"}, {"price", "0"}, {"tbalval", "0"}}},
      {"RateStaysWhileThePurchasedQuantityIsZero",
       [](F& f) {
         purchase(f, "P02", "20240410", kMedicine, kPcs, 5, 500);
         purchase(f, "P02", "20240510", kMedicine, kPcs, 4, 600);
         // This takes the period's purchases to zero quantity and -100 in value, which gives no
         // rate. The price therefore stays at the 600 / 4 = 150 of the line before, and does not
         // fall back to the opening rate of 100.
         purchase(f, "P02", "20240511", kMedicine, kPcs, -4, -700);
       },
       nullptr, kMedicine, kPack, {{"tobal", "5"}, {"tpur", "0"}, {"tbal", "5"}, {"price", "150"},
                                   {"tbalval", "750"}}},
      {"PackWithoutAMinorUnitCountsPlainly",
       [](F& f) {
         // A minor unit of 0 means there is nothing smaller to convert to, so 3 stays 3 in the
         // minor column and the rate is 30 / 3 = 10.
         f.add("ucmas", {{"code", kBare}, {"name", "NOS"}, {"baseunit", 5}, {"minorunit", 0}});
         f.add("prd", {{"code", kNumbered}, {"name", "CABLE"}});
         f.add("mprdu", {{"code", kNumbered}, {"f_mpack", kPack}, {"f_ucmas", kBare}, {"baseunit", kBare},
                         {"stkround", 2}});
         f.add("mprdp", {{"code", kNumbered}, {"f_mpack", kPack}, {"f_ucmas", kBare}});
         f.line("tpurl", "000000012", "000012", "P02", "20240510", kBranchA, kNumbered, kBare, 3, {{"amt", 30}});
       },
       nullptr, kNumbered, kPack, {{"tbalQ", "3"}, {"price", "10"}, {"tbalval", "30"}}, false},
      {"IssuesOnEitherSideAndRentIssues",
       [](F& f) {
         purchase(f, "P02", "20240510", kMedicine, kPcs, 20, 2000);
         purchase(f, "PGI", "20240511", kMedicine, kPcs, -3, 0);
         f.line("twsll", "000000013", "000013", "STI", "20240512", kBranchA, kMedicine, kPcs, 2);
         // The purchase-side issue of 3 and the STI issue of 2 share one column, 5. This SRI line
         // goes to renti, and 20 - 5 - 4 leaves 11; neither sales-table row counts as a sale.
         f.line("twsll", "000000014", "000014", "SRI", "20240513", kBranchA, kMedicine, kPcs, 4);
       },
       nullptr, kMedicine, kPack, {{"issue", "5"}, {"renti", "4"}, {"tsls", "0"}, {"tbal", "11"}}, false},
  };
  return all;
}

class SummaryCases : public StockCompany, public ::testing::WithParamInterface<Case> {};

// Keyed by column name so that a case can name the columns it cares about.
std::map<std::string, Decimal> columnsOf(const StockSummaryRow& row) {
  std::map<std::string, Decimal> out;
  for (const auto& [name, value] : numberColumns(row)) out[name] = value;
  return out;
}

TEST_P(SummaryCases, FillTheColumnsTheLinesMake) {
  const Case& c = GetParam();
  c.rows(*this);
  StockScope scope;
  scope.from = kFrom;
  scope.to = kTo;
  scope.rateChoice = 4;
  if (c.scope) c.scope(scope);
  std::vector<StockSummaryRow> rows = everyProductPack(session);
  // Read after the case's rows are stored, since one case sets this price itself, and before the
  // engine runs.
  const double ppriceBefore = number("prd", {{"code", c.product}}, "pprice");
  smstkgen(session, rows, scope);
  const StockSummaryRow* row = nullptr;
  for (const StockSummaryRow& r : rows)
    if (r.code == c.product && r.f_mpack == c.pack) row = &r;
  ASSERT_NE(row, nullptr);
  const std::map<std::string, Decimal> got = columnsOf(*row);
  for (const Want& w : c.want) {
    // Stops on a misspelt column name, which would otherwise make the lookup below throw.
    ASSERT_TRUE(got.count(w.column)) << w.column;
    EXPECT_EQ(got.at(w.column), *Decimal::parse(w.value)) << w.column << " is " << got.at(w.column);
  }
  // Opening, in and out add up to the closing stock, every pair.
  for (const StockSummaryRow& r : rows) {
    const std::map<std::string, Decimal> q = columnsOf(r);
    // Added up in minor units, where plain addition holds; box notation would not add. The check
    // covers the packs a case does not name too.
    const Decimal in = q.at("tobalQ") + q.at("tpurQ") + q.at("tothiQ") + q.at("prodrQ") + q.at("rentrQ") +
                       q.at("tslsrQ");
    const Decimal out = q.at("tslsQ") + q.at("tpurrQ") + q.at("issueQ") + q.at("rentiQ");
    EXPECT_EQ(in - out, q.at("tbalQ")) << r.code << "/" << r.f_mpack;
  }
  // A report run leaves the product master alone.
  EXPECT_EQ(number("prd", {{"code", c.product}}, "pprice"), ppriceBefore);
  // The rebuild is given no branch, so its count cannot be set against a single branch's. It runs
  // last because it writes stock to the masters, after the price comparison above is done.
  if (c.asRunning && scope.branchWise != 1) {
    ASSERT_TRUE(stprdupd(session, kTo, "stkrpt").rebuilt);
    const double packStock = number("mprdp", {{"code", c.product}, {"f_mpack", c.pack}}, "qty");
    EXPECT_EQ(Decimal::ofNumber(packStock), row->tbal.notation) << "the rebuild's stock of the pack";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The lines go to the first row of the pair. Filling both would double the stock for a caller that
// adds up the rows.
TEST_F(StockCompany, ASecondRowOfAPairStaysEmpty) {
  purchase(*this, "P02", "20240510", kMedicine, kPcs, 10, 1000);
  std::vector<StockSummaryRow> rows(2);
  for (StockSummaryRow& r : rows) r.code = kMedicine, r.f_mpack = kPack;
  smstkgen(session, rows, {kFrom, kTo, 2, "", 4, 1});
  EXPECT_EQ(rows[0].tbal.notation, Decimal::whole(10));
  EXPECT_TRUE(rows[1].tbal.notation.isZero());
  EXPECT_TRUE(rows[1].tpur.minor.isZero());
}

// The valuation writes the categories' closing stock and the product
// master's rate and price row; a report run in between changes neither the
// next valuation nor the master.
TEST_F(StockCompany, ValuationWritesTheCategoriesAndTheRatesAReportRunDoesNot) {
  secondPack(*this);
  // The typed values 1 and 99 are markers: they show first that nothing was written, and later
  // that both were replaced.
  add("stc", {{"code", "T01"}, {"name", "VAT 5%"}, {"clstock", 1}});
  add("stc", {{"code", "T02"}, {"name", "VAT 12.5%"}, {"clstock", 99}});
  engine::Table& prd = tableOf(session, "prd");
  for (const char* p : {kCharger, kMedicine}) {
    ASSERT_TRUE(rows::find(prd, {{"code", p}}));
    prd.replace("f_mstcat", engine::Value("T01"));
  }
  purchase(*this, "P02", "20240410", kCharger, kBox, 2, 240, {{"f_mrate", "000000001"}});
  packPurchase(*this, "20240412", kCharger, kLoose, kPcs, 10, 50, {{"f_mrate", "000000002"}});
  purchase(*this, "P02", "20240420", kMedicine, kPcs, 3, 100);  // 33.33333 a piece
  sale(*this, "20240425", kMedicine, kPcs, 1);
  // A pack with lines but no pack row still is stock.
  packPurchase(*this, "20240421", kMedicine, "000007", kPcs, 1, 7);

  std::vector<StockSummaryRow> report = everyProductPack(session);
  smstkgen(session, report, {"20240401", "20240430", 2, "", 4, 1});
  // The engine has just worked out rates for the charger's packs, and the master's price is still
  // 0.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "pprice"), 0.0);

  const std::map<std::string, Amount> values = accounts::closingStockAmounts(session, "20240430");
  // 240 + 50 + 2 x 33.33333 (66.66666) + 7.
  EXPECT_EQ(values.at("T01"), Amount::fromPaise(36367));
  // The category has no products, so its amount is zero, not the typed 99.
  EXPECT_TRUE(values.at("T02").isZero());
  // With AUTOCLSTK off the typed closing stock stays.
  accounts::stkvaltbl(session, "20240430");
  EXPECT_DOUBLE_EQ(number("stc", {{"code", "T01"}}, "clstock"), 1.0);
  EXPECT_DOUBLE_EQ(number("stc", {{"code", "T02"}}, "clstock"), 99.0);
  data::companyGlobals(session).AUTOCLSTK = true;
  // The same call as before, now with the setting on: it writes the computed 363.67 and also
  // clears T02, which has no stock.
  accounts::stkvaltbl(session, "20240430");
  EXPECT_DOUBLE_EQ(number("stc", {{"code", "T01"}}, "clstock"), 363.67);
  EXPECT_DOUBLE_EQ(number("stc", {{"code", "T02"}}, "clstock"), 0.0);
  // The charger's last pack in code order had a row in the period.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "pprice"), 5.0);
  EXPECT_EQ(text("prd", {{"code", kCharger}}, "f_mrate"), "000000002");
  // Pack 000007 comes last in code order, so its rate of 7 is stored and not the 33.33333 of the
  // standard pack.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kMedicine}}, "pprice"), 7.0);
}

// With AUTOCLSTK on, the trial balance takes each category's closing stock
// from the engine's valuation of the same rows.
TEST_F(StockCompany, TrialBalanceTakesTheValuationOfTheSameRows) {
  data::companyGlobals(session).AUTOCLSTK = true;
  add("stc", {{"code", "T02"}, {"name", "VAT 12.5%"}, {"clstock", 5}});
  engine::Table& prd = tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", kCharger}}));
  prd.replace("f_mstcat", engine::Value("T02"));
  purchase(*this, "P02", "20240410", kCharger, kNotation, 3.05, 410);
  sale(*this, "20240420", kCharger, kPcs, 5);
  // 41 - 5 + 12 makes 48 pieces, or 4 boxes. The zero amount does not thin the rate, which stays
  // 410 for 41 pieces, or 120 a box.
  purchase(*this, "PSR", "20240421", kCharger, kPcs, 12, 0);
  std::vector<accounts::ClosingStockLine> lines = accounts::fbclstkf(session, false, "20240430", {});
  std::vector<StockSummaryRow> rows = everyProductPack(session);
  // Starts at the beginning of the financial year and ends on the date given to the trial balance,
  // so both work on the same lines.
  smstkgen(session, rows, {data::companyGlobals(session).dtbegfyr, "20240430", 2, "", 4, 1});
  Decimal engineValue;
  for (const StockSummaryRow& r : rows)
    if (r.code == kCharger) engineValue = engineValue + r.tbalval;
  EXPECT_EQ(engineValue, Decimal::whole(480));  // 4 boxes at 120
  // Without this flag a trial balance that left T02 out would pass, as the comparison inside the
  // loop would not run.
  bool found = false;
  for (const accounts::ClosingStockLine& l : lines)
    if (l.code == "T02") {
      found = true;
      EXPECT_EQ(l.clstock, Amount::of(engineValue));
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace orv::programs::stock::testing
