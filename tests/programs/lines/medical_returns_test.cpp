// The return lines of notes in the medical trade: the differences of the
// two screens as data, the pure figures (price row applied, batch price in
// the chosen unit, quantity decimals, figures beyond their boxes), and the
// save, edit and deletes through the line pipeline -- what is stored, how
// product, branch, pack and batch stock move (serial-kept products
// included), each case followed by a recount that must agree with the
// running stock as before, and what is refused with nothing written.
#include "programs/lines/medical_returns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "data/company_globals.h"
#include "lines_fixture.h"
#include "programs/inv/document_delete.h"
#include "programs/lines/return_lines.h"
#include "programs/lines/serial_capture.h"
#include "programs/notes/note_entry.h"
#include "programs/notes/notecalc.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using inv::DocumentKind;
using testing::kBox;
using testing::kCharger;
using testing::kNote;
using testing::kPack;
using testing::kPcs;
using testing::kPhone;

// Like any unchecked dereference of a parse result, this needs text that is a valid decimal.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Each difference is turned into text by a small function, so strings, flags and column widths fit
// in one table. A flag reads as "1" or "0", and the stock column as width and places, such as
// 15/5.
TEST(MedicalReturnSides, TheTwoScreensDifferOnlyAsTheTableSays) {
  const MedicalReturnSide sale = medicalReturnSide(DocumentKind::SCR);
  const MedicalReturnSide purchase = medicalReturnSide(DocumentKind::PCR);
  struct Case {
    const char* name;
    std::function<std::string(const MedicalReturnSide&)> of;
    const char *sale, *purchase;
  } cases[] = {
      {"screen", [](const MedicalReturnSide& s) { return s.screen; }, "scrinvshowprdaddmd", "pcrinvshowprdaddmd"},
      {"caption", [](const MedicalReturnSide& s) { return s.caption; }, "Item Modification Window (SALES RETURN)",
       "Item Modification Window (PURCHASE RETURN)"},
      {"batch message", [](const MedicalReturnSide& s) { return s.batchMessage; }, "Error in Batch name ",
       "error in batch name "},
      {"discounts", [](const MedicalReturnSide& s) { return std::to_string(s.discounts); }, "1", "0"},
      {"model stock column",
       [](const MedicalReturnSide& s) { return std::to_string(s.modelStockWidth) + "/" + std::to_string(s.modelStockPlaces); },
       "15/5", "10/3"},
      {"prices of the pack", [](const MedicalReturnSide& s) { return std::to_string(s.pricesOfPack); }, "0", "1"},
      {"sales prices", [](const MedicalReturnSide& s) { return std::to_string(s.salesPrices); }, "1", "0"},
      {"tax rates on the line", [](const MedicalReturnSide& s) { return std::to_string(s.taxRates); }, "0", "1"},
      {"bill link", [](const MedicalReturnSide& s) { return std::to_string(s.billLink); }, "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.of(sale), c.sale);
    EXPECT_EQ(c.of(purchase), c.purchase);
  }
  // A side exists for the two note kinds only. A sales invoice is refused with an exception rather
  // than given one of the two sides by default.
  EXPECT_THROW(medicalReturnSide(DocumentKind::SLI), std::invalid_argument);
  // The pipeline rules follow the sides.
  const LineVariantRules r = medicalReturnLineRules(DocumentKind::PCR);
  // byLine and batchEffect together make the line itself move the stock and its batch, without
  // serial rows. The bill link is off here because only the sales side has one.
  EXPECT_TRUE(r.returnLine && r.byLine && r.batchEffect && r.freeGoods && r.taxBasis && !r.billLink);
  // Without a stock check a return may take a batch below zero, which a later test relies on.
  EXPECT_FALSE(r.stockCheck);
  EXPECT_TRUE(medicalReturnLineRules(DocumentKind::SCR).schemeFirstBySetting);
  EXPECT_FALSE(r.schemeFirstBySetting);
}

// The setting is stored as a floating point number. Whole values from 0 to 5 are used as they are;
// anything else counts as 5, including -1, 6 and the fraction 2.5.
TEST(MedicalReturnFigures, QuantityDecimalsOutsideZeroToFiveCountFive) {
  struct Case {
    double setting;
    int want;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {-1, 5}, {99, 5}, {2.5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(quantityDecimals(c.setting), c.want);
  }
}

// Mode 2 multiplies the price by the count, 12 x 10 = 120, and modes 0 and 1 divide, 12 / 10 =
// 1.2. A count of 0 is treated as 1, which keeps the division defined and leaves the price at 12.
// Quotients are cut to five decimals: 10 / 3 gives 3.33333.
TEST(MedicalReturnFigures, BatchPriceInTheChosenUnit) {
  struct Case {
    const char* name;
    const char *price, *count;
    int mode;
    const char* want;
  } cases[] = {
      {"mode 2 multiplies", "12", "10", 2, "120"},
      {"another mode divides", "12", "10", 0, "1.2"},
      {"mode 1 divides too", "12", "10", 1, "1.2"},
      {"the base unit itself counts 1", "12", "1", 0, "12"},
      {"a count of 0 counts 1", "12", "0", 2, "12"},
      {"to the rate's five decimals", "10", "3", 0, "3.33333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(batchPriceInUnit(D(c.price), D(c.count), c.mode), D(c.want));
  }
}

// On the sales side with 5 % tax, 105 / 1.05 = 100, less 2 and 1 gives 97. At 0 % the row's net
// price of 90 is used as it stands, and an exempt category takes the paid rate of 105. The
// purchase side takes the tax out of pvatpaid, 84 / 1.05 = 80, and ignores the less amounts.
TEST(MedicalReturnFigures, APriceRowAppliedBySide) {
  PriceRow row;
  row.svatpaid = 105;
  row.pvatpaid = 84;
  row.schless = 2;
  row.rcvless = 1;
  row.netprice = 90;
  const MedicalReturnSide sale = medicalReturnSide(DocumentKind::SCR);
  const MedicalReturnSide purchase = medicalReturnSide(DocumentKind::PCR);
  struct Case {
    const char* name;
    const MedicalReturnSide* side;
    // A null pointer stands for a product without a price row; every figure applied is then zero.
    const PriceRow* row;
    const char *category, *strate;
    const char *paid, *sch, *rcv, *rate;
  } cases[] = {
      {"sales side, T at 5 %: tax out, less amounts off", &sale, &row, "T01", "5", "105", "2", "1", "97"},
      {"sales side, T at 0 % keeps the net price", &sale, &row, "T09", "0", "105", "2", "1", "90"},
      {"sales side, exempt takes the paid rate", &sale, &row, "F01", "0", "105", "2", "1", "105"},
      {"purchase side: pvatpaid, no less amounts", &purchase, &row, "T01", "5", "84", "0", "0", "80"},
      {"no price row applies zeros", &sale, nullptr, "T01", "5", "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppliedPrice a = appliedPrice(*c.side, c.row, c.category, D(c.strate));
    EXPECT_EQ(a.vatPaid, D(c.paid));
    EXPECT_EQ(a.schLess, D(c.sch));
    EXPECT_EQ(a.rcvLess, D(c.rcv));
    EXPECT_EQ(a.rate, D(c.rate));
  }
}

// A figure that fits gives no refusal; one that does not names the box to return to. The
// quantity's decimals come from the setting, so 1.25 passes with 2 decimals and 1.125 does not.
// The rate takes 7 whole digits and 5 decimals, discount and scheme 7 and 2, and free goods whole
// numbers of up to 6 digits.
TEST(MedicalReturnFigures, FiguresBeyondTheirBoxesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(LineEntry&)> set;
    int decimals;
    const char* focus;  // "" fits
  } cases[] = {
      {"six whole digits fit", [](LineEntry& e) { e.qty = 999999; }, 0, ""},
      {"seven whole digits do not", [](LineEntry& e) { e.qty = 1000000; }, 0, "Qty"},
      {"a fraction with no quantity decimals", [](LineEntry& e) { e.qty = 1.5; }, 0, "Qty"},
      {"two decimals within 2", [](LineEntry& e) { e.qty = 1.25; }, 2, ""},
      {"three decimals beyond 2", [](LineEntry& e) { e.qty = 1.125; }, 2, "Qty"},
      {"free goods beyond six digits", [](LineEntry& e) { e.qtyf = D("1234567"); }, 0, "Free Goods"},
      {"free goods with a fraction", [](LineEntry& e) { e.qtyf = D("0.5"); }, 0, "Free Goods"},
      {"rate 7.5 fits", [](LineEntry& e) { e.rate = 9999999.12345; }, 0, ""},
      {"rate with 6 decimals", [](LineEntry& e) { e.rate = 1.123456; }, 0, "Rate"},
      {"rate of 8 digits", [](LineEntry& e) { e.rate = 12345678; }, 0, "Rate"},
      {"discount 7.2 fits", [](LineEntry& e) { e.tdisc = 1234567.25; }, 0, ""},
      {"discount with 3 decimals", [](LineEntry& e) { e.tdisc = 5.125; }, 0, "Disc."},
      {"scheme of 8 digits", [](LineEntry& e) { e.sch = 12345678; }, 0, "Scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEntry e;
    // A quantity of 1 passes with any number of decimals, so a refusal can come only from the
    // figure that the case sets.
    e.qty = 1;
    c.set(e);
    const std::optional<MedicalFigureRefusal> r = figureRefusal(e, c.decimals);
    EXPECT_EQ(r ? r->focus : std::string(), c.focus);
  }
}

constexpr const char* kPartyNote = "000021";
// The tablet is not kept per serial, so its lines are told apart by batch. Having no price row at
// the start lets the tests watch a save make one.
constexpr const char* kTablet = "M00001";   // a medicine: no price rows, two batches
constexpr const char* kBatchA = "000000031";  // 20 boxes
constexpr const char* kBatchB = "000000032";  // 3 boxes
constexpr const char* kBatchNew = "000000033";  // just added: 0

// A medical company (business type 3) with a party note and a supplier
// note of kind 1, the tablet in two batches and a new one, the phone kept
// per serial (serial B1 not in stock).
class MedicalReturns : public testing::LinesCompany {
 protected:
  // The base company must be set up first, since this adds to its tables and replaces its
  // hand-offs. The trade is switched before the notes are routed and any line is saved, and the
  // recount is taken last, when all opening stock is in place.
  void SetUp() override {
    LinesCompany::SetUp();
    data::CompanyGlobals& g = data::companyGlobals(session);
    g.BUSSTYPE = 3;
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
    engine::Table& h = inv::testing::tableOf(session, "tpurh");
    // The base fixture has already added the supplier note without a kind. It is changed here, so
    // that both notes are of kind 1 as the party note is.
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    add("stc", {{"code", "T05"}, {"name", "VAT 5"}, {"strate", 5}, {"cst", 0}});
    // This category has both a VAT rate and a CST rate, which shows that the CST is the one used
    // when it is not zero.
    add("stc", {{"code", "T06"}, {"name", "CST 2"}, {"strate", 5}, {"cst", 2}});
    add("prd", {{"code", kTablet}, {"name", "TABLET"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"}, {"f_mstcat", "T05"}});
    for (const char* u : {kBox, kPcs})
      add("mprdu", {{"code", kTablet}, {"f_mpack", kPack}, {"f_ucmas", u}, {"baseunit", kBox}, {"stkround", 2}});
    // The 23 boxes are the 20 and 3 of the two stocked batches, and the new batch adds nothing.
    // Product, branch and pack rows all start from this same figure.
    add("mprdp", {{"code", kTablet}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"qty", 23}});
    engine::Table& prd = inv::testing::tableOf(session, "prd");
    if (rows::find(prd, {{"code", kTablet}}, "code")) prd.replace("qty", engine::Value(23.0));
    prd.flush();
    add("tbrstk", {{"code", "000003"}, {"f_mprd", kTablet}, {"f_mbrnch", "000001"}, {"qty", 23}, {"weight", 0}});
    add("tpkstk", {{"f_mprd", kTablet}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", 23}, {"weight", 0}});
    add("BATCH", {{"code", kBatchA}, {"batch", " T-A "}, {"f_mprd", kTablet}, {"f_mpack", kPack}, {"qty", 20},
                  {"expiry", "20261231"}});
    add("BATCH", {{"code", kBatchB}, {"batch", "T-B"}, {"f_mprd", kTablet}, {"f_mpack", kPack}, {"qty", 3}});
    add("BATCH", {{"code", kBatchNew}, {"batch", "T-NEW"}, {"f_mprd", kTablet}, {"f_mpack", kPack}});
    party = inv::routeDocument(session, DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = inv::routeDocument(session, DocumentKind::PCR, "PCR", "partycrdr");
    // Replaces the base fixture's recalculation with a plain count, so these tests look at lines
    // and stock and not at note totals.
    handOffs.totals = [this](Session&, const inv::DocumentContext&, std::string_view) { ++totalsRuns; };
    // Keeps the key of each line offered for linking, so a test can tell how often the hand-off
    // was called.
    handOffs.billLink = [this](Session&, const inv::DocumentContext&, std::string_view, std::string_view eunq,
                               std::string_view) { links.push_back(std::string(eunq)); };
    // Captures nothing and only counts, because on the medical screens the count has to stay at
    // zero.
    handOffs.serials = [this](Session&, const inv::DocumentContext&, std::string_view, std::string_view,
                              int) { ++serialCaptures; };
    gapsBefore = recount();
  }

  // What the running stock holds beyond a recount of the documents (the
  // opening stock has none behind it): taken before, the same after.
  std::map<std::string, double> recount() {
    std::map<std::string, double> gaps;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      // Only quantities are compared; differences in other fields, such as weight, are passed
      // over.
      if (x.field != "qty") continue;
      // With no documents behind the opening stock, the tablet's product row runs at 23 against a
      // count of 0, a gap of 23. A line that moves the running stock and is counted alike leaves
      // that gap as it was.
      const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
      // Gaps that are only floating point noise are left out, so a figure that agrees never
      // becomes an entry that makes two maps differ.
      if (std::fabs(gap) > 1e-9) gaps[x.table + " " + x.row] = gap;
    }
    return gaps;
  }

  const inv::DocumentContext& side(DocumentKind k) const { return k == DocumentKind::SCR ? party : supplier; }
  const char* noteOf(DocumentKind k) const { return k == DocumentKind::SCR ? kPartyNote : kNote; }

  LineEntry med(const char* product, double qty, const char* free, const char* batch, double rate = 100) {
    LineEntry e = entry(product, qty, rate);
    // Make and category are left empty so that the save has to take them from the product. A test
    // can therefore change the tax rate by changing the product's category, and get a refusal by
    // using a product without a make.
    e.make = "";
    e.category = "";
    // The net rate equals the rate, so no tax lies between the two unless a test sets it.
    e.netrate = rate;
    e.qtyf = D(free);
    e.batch = batch;
    e.mrp = D("150");
    return e;
  }
  LineSaveResult addMed(DocumentKind k, const LineEntry& e) {
    // Goes through the medical save rather than the general saveLine of the base fixture, so
    // addLine and editLine should not be mixed in where the medical rules are under test.
    return saveMedicalReturn(session, side(k), noteOf(k), e, LineMode::Add, "", handOffs);
  }
  LineSaveResult editMed(DocumentKind k, const std::string& eunq, const LineEntry& e) {
    return saveMedicalReturn(session, side(k), noteOf(k), e, LineMode::Edit, eunq, handOffs);
  }
  const char* lineTable(DocumentKind k) const { return k == DocumentKind::SCR ? "twsll" : "tpurl"; }
  Decimal stored(DocumentKind k, const std::string& eunq, const char* field) {
    engine::Table& t = inv::testing::tableOf(session, lineTable(k));
    EXPECT_TRUE(rows::find(t, {{"eunq", eunq}}, "eunq")) << eunq;
    // Reads the stored text as a decimal, so the sign and places of a figure compare exactly.
    return Decimal::ofStored(t.record().text(field));
  }
  std::string storedText(DocumentKind k, const std::string& eunq, const char* field) {
    return text(lineTable(k), "eunq", eunq.c_str(), field);
  }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }
  // Product, branch, pack-in-branch and pack stock of a product.
  std::vector<double> productStock(const char* product) {
    // A line must move all four by the same amount. Tests compare the whole vector, so one table
    // left behind fails the test.
    return {number("prd", {{"code", product}}, "qty"),
            number("tbrstk", {{"f_mprd", product}, {"f_mbrnch", "000001"}}, "qty"),
            number("tpkstk", {{"f_mprd", product}, {"f_mpack", kPack}}, "qty"),
            number("mprdp", {{"code", product}, {"f_mpack", kPack}}, "qty")};
  }
  // Takes its vector by value, so the caller's figures from before stay unchanged and can be used
  // again.
  static std::vector<double> plus(std::vector<double> v, double by) {
    for (double& x : v) x += by;
    return v;
  }
  // +1 a sales return (goods come in), -1 a purchase return.
  static double inward(DocumentKind k) { return k == DocumentKind::SCR ? 1 : -1; }

  inv::DocumentContext party, supplier;
  std::vector<std::string> links;
  int serialCaptures = 0;
  std::map<std::string, double> gapsBefore;
};

constexpr DocumentKind kBooks[] = {DocumentKind::SCR, DocumentKind::PCR};

// A line may carry free goods and no charged quantity. It is stored as qty 0 and qtyf -5 with no
// amount, yet moves 5 boxes: batch A goes from 20 to 25 on the sales return and back to 20 on the
// purchase return.
TEST_F(MedicalReturns, FreeGoodsAloneMoveStockInOnASalesReturnAndOutOnAPurchaseReturn) {
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    const std::vector<double> before = productStock(kTablet);
    const double batchBefore = batchQty(kBatchA);
    const LineSaveResult r = addMed(k, med(kTablet, 0, "5", kBatchA));
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(stored(k, r.eunq, "qty"), Decimal());
    EXPECT_EQ(stored(k, r.eunq, "qtyf"), D("-5"));
    EXPECT_EQ(stored(k, r.eunq, "amt"), Decimal());
    EXPECT_EQ(storedText(k, r.eunq, "ttype"), "R");
    EXPECT_EQ(storedText(k, r.eunq, "batch"), "T-A");
    EXPECT_EQ(storedText(k, r.eunq, "f_mbatch"), kBatchA);
    EXPECT_EQ(stored(k, r.eunq, "mrp"), D("150"));
    EXPECT_DOUBLE_EQ(batchQty(kBatchA), batchBefore + 5 * inward(k));
    EXPECT_EQ(productStock(kTablet), plus(before, 5 * inward(k)));
    // The recount reads the stored lines, so this fails if the line and the running stock moved by
    // different amounts, or in different directions.
    EXPECT_EQ(recount(), gapsBefore);
  }
  // Only the sales return links to its bill.
  EXPECT_EQ(links.size(), 1u);
}

// The value is 10 x 100 = 1000.00. With the scheme first, 10 % is 100.00 and 5 % of 900.00 is
// 45.00; with the discount first, 5 % is 50.00 and 10 % of 950.00 is 95.00. Per piece, 2.5 x 3 =
// 7.50, where counting the free piece too would give 10.00.
TEST_F(MedicalReturns, DiscountAndSchemeInTheOrderOfTheSetting) {
  struct Case {
    const char* name;
    bool schemeFirst;
    int discType, schType;
    double qty, rate, disc, sch;
    const char* free;
    const char *discAmt, *schAmt;
  } cases[] = {
      {"scheme first: 100 then 45", true, 1, 1, 10, 100, 5, 10, "0", "45.00", "100.00"},
      {"discount first: 50 then 95", false, 1, 1, 10, 100, 5, 10, "0", "50.00", "95.00"},
      {"P.Pc counts the charged quantity, not the free goods", false, 3, 1, 3, 10, 2.5, 0, "1", "7.50", "0.00"},
      {"Amt is the value whatever the quantity", false, 2, 2, 7, 10, 4, 3, "0", "4.00", "3.00"},
      {"type 0 counts as %", false, 0, 0, 10, 100, 5, 10, "0", "50.00", "95.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order is a company setting and not part of the entry, so it is changed before each save,
    // which reads it again.
    data::companyGlobals(session).SCHDISLESS = c.schemeFirst;
    LineEntry e = med(kTablet, c.qty, c.free, kBatchA, c.rate);
    e.tdisctype = c.discType;
    e.schtype = c.schType;
    e.tdisc = c.disc;
    e.sch = c.sch;
    const LineSaveResult r = addMed(DocumentKind::SCR, e);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(Amount::of(stored(DocumentKind::SCR, r.eunq, "tdiscamt")).text(), c.discAmt);
    EXPECT_EQ(Amount::of(stored(DocumentKind::SCR, r.eunq, "schamt")).text(), c.schAmt);
    // The amount stays the full value before discount and scheme, and is positive although the
    // line's quantity is stored negative.
    EXPECT_EQ(Amount::of(stored(DocumentKind::SCR, r.eunq, "amt")), Amount::product(Decimal::ofNumber(c.qty), Decimal::ofNumber(c.rate)));
    EXPECT_EQ(stored(DocumentKind::SCR, r.eunq, "damt"), Decimal());
  }
  // A purchase return takes no discount or scheme, and carries the
  // category's VAT (or its CST when not 0) and the tax basis.
  LineEntry e = med(kTablet, 10, "0", kBatchA);
  e.tdisc = 5;
  e.sch = 10;
  const LineSaveResult r = addMed(DocumentKind::PCR, e);
  ASSERT_TRUE(r.saved);
  // The entry did carry a discount of 5 and a scheme of 10. The save must clear the rates as well
  // as the amounts, or the line would show a discount that was never taken.
  for (const char* f : {"tdisc", "tdiscamt", "sch", "schamt", "pcst"}) EXPECT_EQ(stored(DocumentKind::PCR, r.eunq, f), Decimal()) << f;
  EXPECT_EQ(stored(DocumentKind::PCR, r.eunq, "plst"), D("5"));
  EXPECT_EQ(stored(DocumentKind::PCR, r.eunq, "vaton"), D("1"));
  engine::Table& prd = inv::testing::tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", kTablet}}, "code"));
  // Changing the product's category is enough, since the entry names none. The next line takes the
  // CST of 2 and leaves the VAT at zero, although the category also has a VAT rate of 5.
  prd.replace("f_mstcat", engine::Value("T06"));
  prd.flush();
  const LineSaveResult cst = addMed(DocumentKind::PCR, med(kTablet, 1, "0", kBatchA));
  ASSERT_TRUE(cst.saved);
  EXPECT_EQ(stored(DocumentKind::PCR, cst.eunq, "pcst"), D("2"));
  EXPECT_EQ(stored(DocumentKind::PCR, cst.eunq, "plst"), Decimal());
  EXPECT_EQ(recount(), gapsBefore);
}

// An edit first undoes the stored line and then applies the new one, each on its own batch. On the
// sales return, batch A goes 20, 23, 20 and batch B goes 3, 7, while the product ends 4 above the
// start, not 7.
TEST_F(MedicalReturns, AnEditToAnotherBatchMovesTheOldBackAndTheNewOn) {
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    const double a = batchQty(kBatchA), b = batchQty(kBatchB);
    const std::vector<double> before = productStock(kTablet);
    const LineSaveResult r = addMed(k, med(kTablet, 2, "1", kBatchA));
    ASSERT_TRUE(r.saved);
    EXPECT_DOUBLE_EQ(batchQty(kBatchA), a + 3 * inward(k));
    const LineSaveResult again = editMed(k, r.eunq, med(kTablet, 4, "0", kBatchB));
    ASSERT_TRUE(again.saved) << ::testing::PrintToString(messages());
    EXPECT_DOUBLE_EQ(batchQty(kBatchA), a) << "the old batch as it was";
    EXPECT_DOUBLE_EQ(batchQty(kBatchB), b + 4 * inward(k));
    EXPECT_EQ(productStock(kTablet), plus(before, 4 * inward(k)));
    EXPECT_EQ(stored(k, r.eunq, "qty"), D("-4"));
    EXPECT_EQ(stored(k, r.eunq, "qtyf"), Decimal());
    EXPECT_EQ(recount(), gapsBefore);
  }
}

// The row is worked out from the line's own figures: a rate of 80 and a net rate of 84 leave 4
// between them as tax. The sales side fills svatpaid, netprice, sv and netsv; the purchase side
// fills pvatpaid, pvr and pv, and keeps the pack as well.
TEST_F(MedicalReturns, APriceRowIsMadeAtSaveForAProductWithoutOne) {
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    LineEntry e = med(kTablet, 2, "0", kBatchA, 80);
    e.netrate = 84;
    const LineSaveResult r = addMed(k, e);
    ASSERT_TRUE(r.saved);
    // On the second round the product already has the row made by the sales return. A row is still
    // made, so the sales row does not serve the purchase return.
    ASSERT_FALSE(r.priceRowMade.empty());
    EXPECT_EQ(storedText(k, r.eunq, "f_mrate"), r.priceRowMade);
    const std::string row = r.priceRowMade;
    const auto price = [&](const char* f) { return Decimal::ofNumber(number("rate", {{"code", row.c_str()}}, f)); };
    EXPECT_EQ(text("rate", "code", row.c_str(), "f_mprd"), kTablet);
    if (k == DocumentKind::SCR) {
      EXPECT_EQ(price("svatpaid"), D("84"));
      EXPECT_EQ(price("netprice"), D("84"));
      EXPECT_EQ(price("sv"), D("4"));
      EXPECT_EQ(price("netsv"), D("80"));
    } else {
      EXPECT_EQ(price("pvatpaid"), D("84"));
      EXPECT_EQ(price("pvr"), D("80"));
      EXPECT_EQ(price("pv"), D("4"));
      EXPECT_EQ(text("rate", "code", row.c_str(), "f_mpack"), kPack);
    }
    // The next line finds it: no second row.
    const LineSaveResult next = addMed(k, e);
    // The second save uses the same entry, so an empty priceRowMade shows that the row was found
    // again and not made twice.
    ASSERT_TRUE(next.saved);
    EXPECT_TRUE(next.priceRowMade.empty());
  }
}

// Neither direction checks the batch's stock first. The new batch goes from 0 to 5, and batch B
// goes from 3 to 3 - 7 = -4, with the recount still agreeing.
TEST_F(MedicalReturns, ANewBatchAtZeroComesToFiveAndAPurchaseReturnMayGoBelowZero) {
  const LineSaveResult in = addMed(DocumentKind::SCR, med(kTablet, 5, "0", kBatchNew));
  ASSERT_TRUE(in.saved);
  EXPECT_DOUBLE_EQ(batchQty(kBatchNew), 5);
  // 3 in batch B; a purchase return of 7 is accepted and leaves it at -4.
  const LineSaveResult out = addMed(DocumentKind::PCR, med(kTablet, 7, "0", kBatchB));
  ASSERT_TRUE(out.saved) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(batchQty(kBatchB), -4);
  EXPECT_EQ(recount(), gapsBefore);
}

// A serial product would normally move through its serial rows. Here the line and its batch carry
// the movement, so save, edit and delete must all work that way; undoing through serial rows would
// find none and leave the stock moved.
TEST_F(MedicalReturns, ASerialKeptProductMovesByTheLineAndBatchAndIsUndoneTheSameWay) {
  // Serial B1 of the phone is not in stock; the other two are.
  constexpr const char* kB1 = "000000003";
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    const std::vector<double> before = productStock(kPhone);
    const double b1 = batchQty(kB1);
    const LineSaveResult r = addMed(k, med(kPhone, 1, "0", kB1));
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(serialCaptures, 0) << "no serial rows are captured";
    EXPECT_EQ(productStock(kPhone), plus(before, inward(k)));
    EXPECT_DOUBLE_EQ(batchQty(kB1), b1 + inward(k));
    EXPECT_EQ(recount(), gapsBefore);
    // An edit reverses the stored line before it writes the new one.
    const LineSaveResult edit = editMed(k, r.eunq, med(kPhone, 2, "0", kB1));
    ASSERT_TRUE(edit.saved);
    // The edit raises the quantity from 1 to 2, and the stock ends 2 away from the start. Without
    // the reversal it would be 3 away.
    EXPECT_EQ(productStock(kPhone), plus(before, 2 * inward(k)));
    EXPECT_DOUBLE_EQ(batchQty(kB1), b1 + 2 * inward(k));
    EXPECT_EQ(recount(), gapsBefore);
    // The entry's Del takes it all back.
    ASSERT_TRUE(notes::deleteNoteLine(session, side(k), noteOf(k), r.eunq,
                                      notes::loadNote(session, side(k), noteOf(k)).footer, {}));
    EXPECT_EQ(productStock(kPhone), before);
    EXPECT_DOUBLE_EQ(batchQty(kB1), b1);
    EXPECT_EQ(recount(), gapsBefore);
  }
}

// How a line was saved decides how it is counted and undone, not the trade the company has now. A
// line with a serial row must go on being handled through that row, or changing the trade would
// make the stock disagree.
TEST_F(MedicalReturns, AReturnSavedWithSerialsBeforeTheTradeKeepsMovingByItsSerials) {
  // Saved on the general purchase return line while the company was of
  // type 0: the phone goes back to its supplier with its serial row A1.
  static constexpr const char* kA1 = "000000001";
  data::companyGlobals(session).BUSSTYPE = 0;
  const std::vector<double> before = productStock(kPhone);
  // A copy, so only this save captures serials; the fixture's own hand-off goes on counting for
  // the medical screen.
  LineHandOffs withSerial = handOffs;
  withSerial.serials = [this](Session& s, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                              int) {
    // The serial row has to be added inside the hand-off, while the line is being saved. The
    // serial then goes from 1 to 0 and the product loses 1.
    EXPECT_TRUE(addSerialRow(s, c, unq, eunq, kA1, 1).has_value()) << ::testing::PrintToString(messages());
  };
  LineEntry e = entry(kPhone, 1, 100);
  const LineSaveResult r =
      saveLine(session, supplier, kNote, e, LineMode::Add, "", returnLineRules(DocumentKind::PCR), withSerial);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(productStock(kPhone), plus(before, -1));
  EXPECT_DOUBLE_EQ(batchQty(kA1), 0);
  // The company becomes a medical trader: the line still counts by its serial.
  data::companyGlobals(session).BUSSTYPE = 3;
  EXPECT_EQ(recount(), gapsBefore);
  // The medical screen does not rewrite it by line ...
  ui.calls.clear();
  const auto state = stockState();
  // Rewriting the line by batch would move the same phone a second time beside its serial row. The
  // save is refused with one message, and the stock tables are compared whole to show that nothing
  // was written.
  EXPECT_FALSE(editMed(DocumentKind::PCR, r.eunq, med(kPhone, 1, "0", kA1)).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{kLineKeptBySerials});
  EXPECT_EQ(stockState(), state);
  // ... and the entry's Del undoes it through its serial row.
  ASSERT_TRUE(notes::deleteNoteLine(session, supplier, kNote, r.eunq, notes::loadNote(session, supplier, kNote).footer,
                                    {}));
  EXPECT_EQ(productStock(kPhone), before);
  // The serial is back in stock with its 1, so the undo reached the batch through the serial row
  // and not only the product totals.
  EXPECT_DOUBLE_EQ(batchQty(kA1), 1);
  EXPECT_EQ(recount(), gapsBefore);
}

// Both lines stand on one note when it is deleted, one of a serial product and one with free goods
// (2 + 3 = 5 boxes), so each must be undone on its own batch. The delete takes the header too, and
// each round therefore works on the other kind's note.
TEST_F(MedicalReturns, TheWholeNoteDeleteUndoesItsLinesByLineAndBatch) {
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    const std::vector<double> phones = productStock(kPhone), tablets = productStock(kTablet);
    const double b1 = batchQty("000000003"), a = batchQty(kBatchA);
    ASSERT_TRUE(addMed(k, med(kPhone, 1, "0", "000000003")).saved);
    ASSERT_TRUE(addMed(k, med(kTablet, 2, "3", kBatchA)).saved);
    EXPECT_DOUBLE_EQ(batchQty(kBatchA), a + 5 * inward(k));
    ASSERT_EQ(inv::deleteDocument(session, side(k), noteOf(k)), inv::DeleteResult::Deleted);
    EXPECT_EQ(productStock(kPhone), phones);
    EXPECT_EQ(productStock(kTablet), tablets);
    EXPECT_DOUBLE_EQ(batchQty("000000003"), b1);
    EXPECT_DOUBLE_EQ(batchQty(kBatchA), a);
    EXPECT_EQ(recount(), gapsBefore);
  }
}

// Each case starts from an entry that would be saved and spoils one thing, so the message and the
// box named belong to that check. Exactly one message is expected, which shows that the save stops
// at its first refusal.
TEST_F(MedicalReturns, RefusalsComeInTheirOrderAndWriteNothing) {
  struct Case {
    const char* name;
    DocumentKind book;
    std::function<void(LineEntry&)> spoil;
    const char* message;
    const char* focus;
  } cases[] = {
      {"no product", DocumentKind::SCR, [](LineEntry& e) { e.product = "ZZZZZZ"; }, "error in model name", "Model"},
      {"no make", DocumentKind::SCR, [](LineEntry& e) { e.product = "N00001"; }, "error in make name", "Make"},
      {"no pack", DocumentKind::SCR, [](LineEntry& e) { e.pack = ""; }, "error in pack name ", "Pack/Size"},
      {"no unit", DocumentKind::PCR, [](LineEntry& e) { e.unit = ""; }, "error in unit name ", "Unit"},
      {"no batch, sales return", DocumentKind::SCR, [](LineEntry& e) { e.batch = ""; }, "Error in Batch name ", "Batch"},
      {"no batch, purchase return", DocumentKind::PCR, [](LineEntry& e) { e.batch = ""; }, "error in batch name ", "Batch"},
      {"a batch of another product", DocumentKind::PCR, [](LineEntry& e) { e.batch = "000000001"; },
       "error in batch name ", "Batch"},
      {"both quantities zero", DocumentKind::SCR, [](LineEntry& e) { e.qty = 0; e.qtyf = Decimal(); },
       "Zero Quantity not acceptable", "Qty"},
      {"a quantity of seven digits", DocumentKind::PCR, [](LineEntry& e) { e.qty = 1234567; },
       "Qty: at most 6 digits and 0 decimals", "Qty"},
      {"a rate with six decimals", DocumentKind::SCR, [](LineEntry& e) { e.rate = 1.234567; },
       "Rate: at most 7 digits and 5 decimals", "Rate"},
  };
  // This product has no make, and the entry names none either, so the make check has nothing to
  // fall back on.
  add("prd", {{"code", "N00001"}, {"name", "NO MAKE"}, {"f_mstcat", "T05"}});
  // With no decimals allowed the limit in the quantity message reads 0, which the expected text
  // depends on.
  data::companyGlobals(session).QTYDECIMAL = 0;
  const auto before = stockState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    LineEntry e = med(kTablet, 2, "1", kBatchA);
    c.spoil(e);
    const LineSaveResult r = addMed(c.book, e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    // No line may be left on the note, even though the refusal can come after several checks have
    // passed.
    EXPECT_TRUE(inv::testing::rowsWhere(session, lineTable(c.book), "unq", noteOf(c.book), {"eunq"}).empty());
    EXPECT_EQ(stockState(), before);
  }
  // A note or line without a key: refused before anything is written.
  for (DocumentKind k : kBooks) {
    SCOPED_TRACE(std::string(inv::kindCode(k)));
    ui.calls.clear();
    EXPECT_FALSE(saveMedicalReturn(session, side(k), "", med(kTablet, 1, "0", kBatchA), LineMode::Add, "", handOffs).saved);
    // A line key of blanks counts as no key. Without this refusal an edit would have no stored
    // line to reverse, and both calls give the same message.
    EXPECT_FALSE(saveMedicalReturn(session, side(k), noteOf(k), med(kTablet, 1, "0", kBatchA), LineMode::Edit, " ", handOffs).saved);
    EXPECT_EQ(messages(), (std::vector<std::string>{kNoNoteKey, kNoNoteKey}));
    EXPECT_TRUE(inv::testing::rowsWhere(session, lineTable(k), "f_mprd", kTablet, {"eunq"}).empty());
    EXPECT_EQ(stockState(), before);
  }
  // QTYDECIMAL 0 refuses a half; a setting outside 0 to 5 counts 5 and lets it through.
  ui.calls.clear();
  EXPECT_FALSE(addMed(DocumentKind::SCR, med(kTablet, 1.5, "0", kBatchA)).saved);
  // A setting of 9 counts as 5 decimals, so the same 1.5 that was just refused is accepted.
  data::companyGlobals(session).QTYDECIMAL = 9;
  EXPECT_TRUE(addMed(DocumentKind::SCR, med(kTablet, 1.5, "0", kBatchA)).saved) << ::testing::PrintToString(messages());
  // The digits after the point are pieces, not a fraction of a box. 1.5 boxes are 18 pieces,
  // written 1.06, and 20 + 1.06 = 21.06 where plain addition would give 21.5.
  EXPECT_DOUBLE_EQ(batchQty(kBatchA), 21.06) << "1.5 boxes of 12 are 1 box 6 pieces in stock notation";
  EXPECT_EQ(recount(), gapsBefore);
}

}  // namespace
}  // namespace orv::programs::lines
