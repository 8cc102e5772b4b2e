/*
 * Checks how the figures of a price row are worked out and then stored. The derivation cases call
 * the functions directly with numbers and need no company. The PriceRows cases save through a
 * session, where the tax rate comes from a category, and read the rate row back to see which
 * figures were derived, copied or left alone. A row without a code is added and gets the next one;
 * a row that carries a code is treated as an edit.
 */
#include "programs/masters/prices.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::MastersCompany;

// Both structs are filled by position. The input is tax rate, purchase rate paid, add/less, sales
// rate paid, scheme less, other less; the figures are pvr, pv, sprice, netprice, sv, netsv. A new
// member in the middle would shift the numbers of the cases below.
struct PriceCase {
  const char* what;
  PriceInput in;
  PriceFigures want;
};

TEST(PriceDerivation, StoredFiguresFollowTheFormulasRoundedToFourDecimals) {
  // First case: 105 x 100 / 105 = 100, plus 2 gives pvr 102, and pv is the remainder 105 - 102 =
  // 3. Second case: 105 gives sprice 100, less 4 and 1 is netprice 95, 5 % of that is sv 4.75, and
  // netsv is 99.75.
  const PriceCase cases[] = {
      {"purchase at 5 % with add/less 2: add/less added after the tax is taken out",
       {5, 105, 2, 0, 0, 0}, {102, 3, 0, 0, 0, 0}},
      {"sales at 5 % with scheme less 4 and other less 1",
       {5, 0, 0, 105, 4, 1}, {0, 0, 100, 95, 4.75, 99.75}},
      {"12 %: rates before tax rounded to the field, net figures from the rounded ones",
       {12, 100, 0, 100, 0, 0}, {89.2857, 10.7143, 89.2857, 89.2857, 10.7143, 100}},
      {"tax free: every rate before tax is the rate paid",
       {0, 50.5, -0.5, 60, 0, 0.25}, {50, 0.5, 60, 59.75, 0, 59.75}},
      {"18 % with a scheme less: tax on the net rate", {18, 0, 0, 118, 10, 0}, {0, 0, 100, 90, 16.2, 106.2}},
  };
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PriceFigures f = derivePrices(c.in);
    EXPECT_DOUBLE_EQ(f.pvr, c.want.pvr);
    EXPECT_DOUBLE_EQ(f.pv, c.want.pv);
    EXPECT_DOUBLE_EQ(f.sprice, c.want.sprice);
    EXPECT_DOUBLE_EQ(f.netprice, c.want.netprice);
    EXPECT_DOUBLE_EQ(f.sv, c.want.sv);
    EXPECT_DOUBLE_EQ(f.netsv, c.want.netsv);
  }
}

TEST(PriceDerivation, ScreenShowsPurchaseGrossAtCstRateWhenSet) {
  // Tax 5 %, CST 2 %: the screen takes 2 %, the stored row 5 %.
  const PurchaseShown shown = purchaseShown(105, 5, 2);
  // 105 x 100 / 102 = 102.941, shown as 102.94, and the tax is the remaining 2.06.
  EXPECT_DOUBLE_EQ(shown.gross, 102.94);
  EXPECT_DOUBLE_EQ(shown.tax, 2.06);
  EXPECT_DOUBLE_EQ(derivePrices({5, 105, 0, 0, 0, 0}).pvr, 100);
  // With a CST of 0 the tax rate of 5 % is used instead.
  const PurchaseShown plain = purchaseShown(105, 5, 0);
  EXPECT_DOUBLE_EQ(plain.gross, 100);
  EXPECT_DOUBLE_EQ(plain.tax, 5);
}

TEST(PriceDerivation, HalvesAtTheFieldsDecimalsRoundUpExactly) {
  // Each exact figure ends in a 5 just past the field's decimals, where the
  // binary product or quotient falls a hair short of it.
  // 10.04 x 100 / 128 = 7.84375 -> 7.8438, and pv = 10.04 - 7.8438.
  PriceFigures f = derivePrices({28, 10.04, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(f.pvr, 7.8438);
  EXPECT_DOUBLE_EQ(f.pv, 2.1962);
  // Net rate 118 x 100 / 118 - 89.9975 = 10.0025; 18 % of it is 1.80045.
  f = derivePrices({18, 0, 0, 118, 89.9975, 0});
  EXPECT_DOUBLE_EQ(f.netprice, 10.0025);
  EXPECT_DOUBLE_EQ(f.sv, 1.8005);
  EXPECT_DOUBLE_EQ(f.netsv, 11.803);
  // The add/less joins before the one rounding: 10.04 x 100 / 128 + 0.00005.
  EXPECT_DOUBLE_EQ(derivePrices({28, 10.04, 0.0001, 0, 0, 0}).pvr, 7.8439);
  // 4.06 x 100 / 112 = 3.625 -> 3.63 on the screen, tax what is left.
  const PurchaseShown shown = purchaseShown(4.06, 12, 0);
  EXPECT_DOUBLE_EQ(shown.gross, 3.63);
  EXPECT_DOUBLE_EQ(shown.tax, 0.43);
  // A rate of -100 would divide by zero: nothing is taken out.
  EXPECT_DOUBLE_EQ(purchaseShown(50, -100, 0).gross, 50);
}

TEST(UnitRate, MultipliesOrDividesByTheMinorFactor) {
  const struct {
    double rate, factor;
    // Mode 2 multiplies; 1 and 0 divide. A factor of 0 leaves the rate as it is, and the result
    // has two decimals with halves rounded up: 0.7 / 20 = 0.035 gives 0.04.
    int mode;
    double want;
  } cases[] = {{10, 12, 2, 120}, {10, 12, 1, 0.83}, {100, 0, 1, 100}, {7, 3, 0, 2.33}, {5, 1, 2, 5},
               {0.7, 20, 1, 0.04}, {1.4, 40, 1, 0.04}, {0.335, 3, 2, 1.01}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(unitRate(c.rate, c.factor, c.mode), c.want) << c.rate << "/" << c.factor;
}

class PriceRows : public MastersCompany {};

TEST_F(PriceRows, AddStoresDerivedFiguresTheCategoryRateAndTheMake) {
  add("stc", {{"code", "T01"}, {"name", "VAT 5"}, {"strate", 5}, {"cst", 2}});
  add("prd", {{"code", "A10001"}, {"name", "ALPHA"}, {"f_mcmpny", "007"}});
  PriceRow row;
  row.product = "A10001";
  row.pack = "000000";
  row.category = "T01";
  row.effdate = "20240501";
  row.prices = {99 /* ignored: the category's rate counts */, 105, 2, 105, 4, 1};
  row.mrp = 120;
  const std::string code = savePriceRow(session, row);
  EXPECT_EQ(code, "000000001");
  // The local variable row hides the fixture's method of the same name, hence this->.
  const engine::Record r = this->row("rate", "code", code);
  EXPECT_DOUBLE_EQ(r.number("lstrate"), 5);
  EXPECT_DOUBLE_EQ(r.number("pvr"), 102);
  EXPECT_DOUBLE_EQ(r.number("pv"), 3);
  EXPECT_DOUBLE_EQ(r.number("puradl"), 2);
  EXPECT_DOUBLE_EQ(r.number("netsv"), 99.75);
  EXPECT_EQ(r.trimmed("f_mcmpny"), "007");
  EXPECT_EQ(r.trimmed("effdate"), "20240501");

  // Editing keeps the code, product, pack and make.
  row.code = code;
  row.product = "OTHER1";
  row.prices.svatpaid = 210;
  EXPECT_EQ(savePriceRow(session, row), code);
  const engine::Record e = this->row("rate", "code", code);
  EXPECT_EQ(e.trimmed("f_mprd"), "A10001");
  // The derived figures are worked out again on edit: 210 x 100 / 105 = 200.
  EXPECT_DOUBLE_EQ(e.number("sprice"), 200);
}

TEST_F(PriceRows, DeletedRowsKeepTheirCodeAndBatchesRefuseTheDelete) {
  add("rate", {{"code", "000000004"}, {"f_mprd", "A10001"}});
  table("rate").deleteRecord();
  PriceRow row;
  row.product = "A10001";
  row.pack = "000000";
  // The deleted row's 4 still counts as the highest code, so the next is 5 and the old code is not
  // given out again.
  EXPECT_EQ(savePriceRow(session, row), "000000005");

  add("BATCH", {{"code", "000000001"}, {"f_mrate", "000000005"}});
  EXPECT_FALSE(deletePriceRow(session, "000000005"));
  EXPECT_EQ(messages(), (testing::Messages{{"This Entry Link with 1 Batches ", "Deletion Aborted"}}));
}

TEST_F(PriceRows, ShortScreenRefusesNoMrpOnlyForProductsTaxedOnMrp) {
  add("stc", {{"code", "T01"}, {"name", "GST 12"}, {"strate", 12}});
  add("prd", {{"code", "M10001"}, {"name", "MRP ITEM"}, {"vaton", 2}, {"f_mstcat", "T01"}, {"f_mcmpny", "002"}});
  add("prd", {{"code", "R10002"}, {"name", "RATE ITEM"}, {"vaton", 1}});
  SimplePriceRow row;
  row.product = "M10001";
  row.pack = "000000";
  row.sprice = 10;
  // The product has vaton 2, so an MRP of 0 is refused and nothing is stored; the next save still
  // gets 000000001.
  EXPECT_EQ(saveSimplePriceRow(session, row), std::nullopt);
  row.mrp = 15;
  row.sprice = 0;
  const auto code = saveSimplePriceRow(session, row);  // zero rate: a notice, then saved
  ASSERT_EQ(code, "000000001");
  // The row names no category; the 12 % comes from the product's own f_mstcat.
  EXPECT_DOUBLE_EQ(this->row("rate", "code", *code).number("lstrate"), 12);
  EXPECT_EQ(this->row("rate", "code", *code).trimmed("f_mcmpny"), "002");
  row.product = "R10002";
  row.mrp = 0;
  row.sprice = 9;
  EXPECT_EQ(saveSimplePriceRow(session, row), "000000002");
  EXPECT_EQ(messages(), (testing::Messages{{"Cant Save 0 MRP", "ORV::Error"},
                                           {"Save 0 Rate, Please Confirm", "ORV::Warning"}}));
  // An edit leaves the tax-inclusive rates as they are.
  table("rate").replace("svatpaid", 50);
  // A filled code turns the save into an edit of that row.
  row.code = "000000002";
  row.sprice = 8;
  EXPECT_EQ(saveSimplePriceRow(session, row), "000000002");
  EXPECT_DOUBLE_EQ(this->row("rate", "code", "000000002").number("svatpaid"), 50);
}

}  // namespace
}  // namespace orv::programs::masters
