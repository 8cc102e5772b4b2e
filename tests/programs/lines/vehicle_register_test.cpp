// The vehicle register and the PDI entry: the list and its filters, the
// histories of a vehicle, the guarded delete, the swap of a vehicle on a
// document row, the product carried into the transactions, the godown
// fill, and the PDI entry's save with opening stock. After each write the
// stock is counted again from the documents and must find no difference
// it did not find before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "data/company_globals.h"
#include "lines_fixture.h"
#include "programs/lines/pdi_entry.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/lines/vehicle_register.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using testing::kPack;
using testing::kPcs;

// Three kinds of key are used below: six-character product codes in prd, six-digit document
// numbers (unq) that tie a header to its lines, and nine-digit vehicle codes in BATCH. kSoldV is
// the vehicle that the fixture marks as already sold.
constexpr const char* kBike = "M00001";
constexpr const char* kScooter = "M00002";  // another model of the same make
constexpr const char* kMoped = "M00003";    // another make
constexpr const char* kVehSale = "000021";
constexpr const char* kVehPurchase = "000022";
constexpr const char* kChallan = "000023";
constexpr const char* kX = "000000101";
constexpr const char* kY = "000000102";
constexpr const char* kZ = "000000103";
constexpr const char* kSoldV = "000000104";

// Returns, per stock row and field, the running figure minus the figure counted from the
// documents, so a running 3 against a counted 1 gives 2. The tests take this map just before the
// write under test and compare it afterwards. They don't ask for an empty map, because setStock
// writes stock without documents behind it and such gaps stand from the start.
std::map<std::string, double> recountDifferences(Session& session) {
  std::map<std::string, double> gaps;
  for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
    if (x.field != "qty" && x.field != "weight") continue;
    const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
    // Rows that agree are left out, so a stock row newly made by a write doesn't change the map as
    // long as its figure matches the documents.
    if (std::fabs(gap) > 1e-9) gaps[x.table + " " + x.row + " " + x.field] = gap;
  }
  return gaps;
}

// The text must be one that Decimal::parse accepts, since the result is dereferenced without a
// check; use it for literals.
Decimal d(const char* t) { return *Decimal::parse(t); }

// Vehicle books S04 (sales, challans) and P04; bikes X, Y, Z in stock
// (PDI 5, 3, 9 on 01/06, 02/06, 02/06/2024), one more bike sold, a scooter
// model of the same make and a moped of another make.
class VehicleRegisterTest : public testing::LinesCompany {
 protected:
  // The order matters: the base company has to exist before its tables can be changed, the product
  // and pack rows must be there before setStock looks for them, and the books and headers are in
  // place before the two documents are routed.
  void SetUp() override {
    LinesCompany::SetUp();
    // Only vehicles here: the phones' serials go.
    engine::Table& serials = inv::testing::tableOf(session, "BATCH");
    // The loop deletes the current record and then skips on from it, so it relies on a deleted
    // record still holding its place until the step is made.
    for (serials.goTop(); !serials.eof(); serials.skip()) serials.deleteRecord();
    serials.flush();
    data::CompanyGlobals& g = data::companyGlobals(session);
    // The PDI number check is bounded by this year: a number used on 10/01/2024 falls before
    // 01/04/2024 and may be used again, while one used in June 2024 may not.
    g.dtbegfyr = "20240401";
    g.dtendfyr = "20250331";
    g.BUSSTYPE = 4;
    // The two rights are tested apart: pdigen decides whether blank godowns may be filled,
    // batchmas whether a vehicle may be deleted. Single tests overwrite lv to take the right away.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "pdigen"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "batchmas"}, {"lv", 1}});
    add("bk", {{"code", "S04"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    add("bk", {{"code", "P04"}, {"name", "VEHICLE PURCHASE"}, {"bktype", 4}});
    add("cmp", {{"code", "020"}, {"name", "ZETA MOTORS"}});
    add("mgdwn", {{"code", "G00001"}, {"name", "GODOWN A"}});
    add("mgdwn", {{"code", "G00002"}, {"name", "GODOWN B"}});
    // Each product needs its mprdp row here because setStock replaces the quantity of a row it
    // finds and makes none itself.
    for (const char* p : {kBike, kScooter, kMoped}) {
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 2}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    }
    // Bike and scooter share make 010 but differ in group, 003 against 004. That lets a product
    // change pass the make check and still show on the sale line's f_mgrp. The moped's make 020
    // serves the refusal of a product of another make.
    add("prd", {{"code", kBike}, {"name", "BIKE 100"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"}, {"f_mstcat", "T12"},
                {"lotwise", true}});
    add("prd", {{"code", kScooter}, {"name", "SCOOTER 90"}, {"f_mcmpny", "010"}, {"f_mgrp", "004"},
                {"f_mstcat", "T12"}, {"lotwise", true}});
    add("prd", {{"code", kMoped}, {"name", "MOPED 50"}, {"f_mcmpny", "020"}, {"f_mgrp", "004"}, {"f_mstcat", "T12"},
                {"lotwise", true}});
    // The PDI numbers run against the dates on purpose: by date the order is X, Y, Z, by number it
    // is Y (3), X (5), Z (9), so the two list orders can't be mistaken for each other. Y and Z
    // share a date, which tests the number as second key, and both have a blank godown for the
    // fill to find.
    const struct {
      const char* code;
      const char* chassis;
      int pdino;
      const char* date;
      const char* godown;
    } bikes[] = {{kX, "CH-X", 5, "20240601", "G00001"}, {kY, "CH-Y", 3, "20240602", ""}, {kZ, "CH-Z", 9, "20240602", ""}};
    for (const auto& b : bikes)
      add("BATCH", {{"code", b.code}, {"batch", b.chassis}, {"rsn", std::string("EN") + b.chassis}, {"f_mprd", kBike},
                    {"f_mcmpny", "010"}, {"f_mpack", kPack}, {"purunq", "000009"}, {"qty", 1}, {"pdino", b.pdino},
                    {"pdidate", b.date}, {"f_mgdwn", b.godown}, {"date", "05/2024"}});
    // The sold vehicle has quantity 0 and a sale link, so it must be listed in the register but
    // not offered for a swap. Its date, 03/06/2024, is the latest in the master although its
    // number 7 isn't the highest.
    add("BATCH", {{"code", kSoldV}, {"batch", "CH-S"}, {"f_mprd", kBike}, {"f_mcmpny", "010"}, {"f_mpack", kPack},
                  {"purunq", "000009"}, {"saleunq", "000008"}, {"qty", 0}, {"pdino", 7}, {"pdidate", "20240603"}});
    // An orphan: its product isn't in prd, so the register leaves it out, yet it still counts as a
    // vehicle with a blank godown.
    add("BATCH", {{"code", "000000200"}, {"batch", "NO-PRODUCT"}, {"f_mprd", "ZZZZZZ"}, {"pdino", 1}});
    // Three bikes match the quantity of 1 that X, Y and Z each carry; the sold one adds nothing.
    setStock(kBike, "000003", 3);
    add("twslh", {{"unq", kVehSale}, {"f_mbook", "S04"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", ""}});
    add("tpurh", {{"unq", kVehPurchase}, {"f_mbook", "P04"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"bn", "VP1"}});
    // The challan's number sits in psno with leading blanks; the histories are expected to show it
    // trimmed, as CH77.
    add("topenh", {{"unq", kChallan}, {"f_mbook", "S04"}, {"date", "20240611"}, {"f_mbrnch", "000001"},
                   {"f_mas", "R10001"}, {"psno", "  CH77"}});
    vehSale = inv::routeDocument(session, inv::DocumentKind::SLI, "S04", "salinv");
    vehPurchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P04", "incombill");
    data::companyGlobals(session).VATRTROUND = 4;
  }

  // The same quantity is held in four places: on the product, on the product's pack, per branch,
  // and per pack and branch. All four are written together so that they start out in agreement. A
  // product or pack row that isn't found is passed over in silence, so add it first.
  void setStock(const char* product, const char* code, double qty) {
    engine::Table& prd = inv::testing::tableOf(session, "prd");
    if (rows::find(prd, {{"code", product}}, "code")) prd.replace("qty", engine::Value(qty));
    prd.flush();
    engine::Table& mprdp = inv::testing::tableOf(session, "mprdp");
    if (rows::find(mprdp, {{"code", product}, {"f_mpack", kPack}})) mprdp.replace("qty", engine::Value(qty));
    mprdp.flush();
    add("tbrstk", {{"code", code}, {"f_mprd", product}, {"f_mbrnch", "000001"}, {"qty", qty}, {"weight", 0}});
    add("tpkstk", {{"f_mprd", product}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", qty}, {"weight", 0}});
  }

  // A vehicle sold on the vehicle sales bill through the vehicle line save.
  std::string sell(const char* vehicle) {
    // Sells one bike at 500 on the vehicle sales bill and returns the new line's eunq. It goes
    // through the real save, so the vehicle's quantity, its sale link and the stock figures move
    // as they would in use.
    VehicleLineEntry e;
    e.product = kBike;
    e.pack = kPack;
    e.unit = kPcs;
    e.category = "T12";
    e.qty = d("1");
    e.rate = d("500");
    e.vehicle = vehicle;
    const VehicleSaveResult r =
        saveVehicleLines(session, vehSale, kVehSale, e, LineMode::Add, "", {}, {}, handOffs);
    // EXPECT is used because ASSERT can't be used in a function that returns a value. The empty
    // string returned when there are no lines keeps a failed sale from indexing an empty vector.
    EXPECT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(r.lines.size(), 1u);
    return r.lines.empty() ? std::string() : r.lines[0];
  }
  // Goes from a line's eunq to the erunq of its vehicle detail, which is the key a SwapRow
  // carries. A line here has one vehicle, so one detail answers.
  std::string detailOf(const char* alias, const std::string& eunq) {
    return text(alias, "eunq", eunq.c_str(), "erunq");
  }
  std::string batchField(const char* code, const char* field) { return text("BATCH", "code", code, field); }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }
  double productQty(const char* code) { return number("prd", {{"code", code}}, "qty"); }
  std::vector<std::string> codes(const std::vector<RegisterRow>& rows) {
    std::vector<std::string> out;
    for (const RegisterRow& r : rows) out.push_back(r.code);
    return out;
  }

  inv::DocumentContext vehSale, vehPurchase;
};

// ---- the list and its histories

TEST_F(VehicleRegisterTest, TheListFiltersAndOrdersAsChosen) {
  // Cases that leave the order out rely on the filter's default, which is date wise. Number wise
  // the four give 3, 5, 7, 9, that is Y, X, the sold one, Z. The sold vehicle stays in the list;
  // the orphan appears in no case.
  const struct Case {
    const char* name;
    RegisterFilter filter;
    std::vector<std::string> rows;
  } cases[] = {
      {"date wise: by date, then number", {}, {kX, kY, kZ, kSoldV}},
      {"PDI number wise", {false, "", false, "", RegisterOrder::PdiNoWise}, {kY, kX, kSoldV, kZ}},
      {"model filter", {true, kBike, false, ""}, {kX, kY, kZ, kSoldV}},
      {"model filter, another model", {true, kScooter, false, ""}, {}},
      {"date filter", {false, "", true, "20240602"}, {kY, kZ}},
      {"both filters", {true, kBike, true, "20240603"}, {kSoldV}},
      {"both filters, nothing that day", {true, kBike, true, "20240604"}, {}},
  };
  VehicleRegister reg;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One register is built again for each case, so build has to replace the rows of the case
    // before and not add to them.
    reg.build(session, c.filter);
    EXPECT_EQ(codes(reg.rows()), c.rows);
  }
  reg.build(session, {});
  // Date wise the first row is X, which has every shown field filled. The number comes back
  // right-aligned in seven places and the date with a four-digit year, unlike the histories, which
  // show two.
  const RegisterRow& x = reg.rows()[0];
  EXPECT_EQ(x.pdiNo, "      5");
  EXPECT_EQ(x.pdiDate, "01/06/2024");
  EXPECT_EQ(x.make, "ACME");
  EXPECT_EQ(x.product, "BIKE 100");
  EXPECT_EQ(x.chassis, "CH-X");
  EXPECT_EQ(x.godown, "GODOWN A");
  EXPECT_EQ(x.mfgYear, "05/2024");
  // rowOf gives a position counted from 0 in the list as built, so Z, third by date and number, is
  // 2.
  EXPECT_EQ(reg.rowOf(kZ), 2);
  EXPECT_EQ(reg.rowOf("000000200"), -1);  // its product is not in the master
}

TEST_F(VehicleRegisterTest, HistoriesShowEachDetailOnceWithItsBillAndTheLastGodown) {
  // The detail rows are written straight into the tables, as the histories only read them. The
  // purchase bill number is expected back whole, while a sales bill number is cut to its last six
  // characters.
  add("tpurld", {{"unq", kVehPurchase}, {"eunq", "000000901"}, {"erunq", "0000000901"}, {"f_mbatch", kX},
                 {"f_mprd", kBike}, {"f_mas", "V10001"}, {"qty", 1}, {"bn", "PB-0000001"}, {"date", "20240605"},
                 {"f_mbook", "P04"}});
  // This sale has a blank bill number on both the detail and its header; the history must then
  // show the words BILL NO in its place.
  add("twsld", {{"unq", kVehSale}, {"eunq", "000000902"}, {"erunq", "0000000902"}, {"f_mbatch", kX},
                {"f_mprd", kBike}, {"f_mas", "R10001"}, {"qty", 1}, {"bn", ""}, {"date", "20240610"},
                {"f_mbook", "S04"}});
  // The later challan is added first, so the expected order of 12/06 before 15/06 can come only
  // from sorting by date.
  for (const char* date : {"20240615", "20240612"})
    add("topnld", {{"unq", kChallan}, {"eunq", "000000903"}, {"erunq", std::string("00000") + date + "0"},
                   {"f_mbatch", kX}, {"f_mprd", kBike}, {"f_mas", "R10001"}, {"qty", 1}, {"date", date},
                   {"f_mbook", "S04"}});
  add("twsld", {{"unq", kVehSale}, {"eunq", "000000904"}, {"erunq", "0000000904"}, {"f_mbatch", kY},
                {"f_mprd", kBike}, {"qty", 1}, {"bn", "AB00000031"}, {"date", "20240610"}});
  // The later move is stored first and under the lower number, so neither the last record nor the
  // highest unq would give GODOWN B; the latest date does.
  add("tgdtrn", {{"unq", "000001"}, {"date", "20240605"}, {"f_mgdwn2", "G00002"}, {"f_mbatch", kX}});
  add("tgdtrn", {{"unq", "000002"}, {"date", "20240601"}, {"f_mgdwn2", "G00001"}, {"f_mbatch", kX}});
  VehicleRegister reg;
  reg.build(session, {});
  const VehicleHistory x = reg.history(session, kX);
  ASSERT_EQ(x.purchases.size(), 1u);
  EXPECT_EQ(x.purchases[0].bill, "PB-0000001");
  EXPECT_EQ(x.purchases[0].date, "05/06/24");
  EXPECT_EQ(x.purchases[0].qty, "    1");
  ASSERT_EQ(x.sales.size(), 1u);
  EXPECT_EQ(x.sales[0].bill, "BILL NO");
  ASSERT_EQ(x.challans.size(), 2u);
  EXPECT_EQ(x.challans[0].date, "12/06/24");  // by date
  EXPECT_EQ(x.challans[1].date, "15/06/24");
  EXPECT_EQ(x.challans[0].bill, "CH77");
  EXPECT_EQ(x.currentGodown, "GODOWN B");  // moved to A on the 1st, to B on the 5th
  // Y has no godown of its own and no transfer, so its current godown must be blank and must not
  // carry over from X, which was asked for just before.
  const VehicleHistory y = reg.history(session, kY);
  ASSERT_EQ(y.sales.size(), 1u);
  EXPECT_EQ(y.sales[0].bill, "000031");  // the last six characters
  EXPECT_TRUE(y.purchases.empty());
  EXPECT_EQ(y.currentGodown, "");
}

// ---- delete

TEST_F(VehicleRegisterTest, DeleteIsRefusedByTheFirstTableThatNamesTheVehicle) {
  // The first case links Z from two tables: the message names the purchase and counts its 1 row,
  // and says nothing of the two challan details. The second case shows that the number is the
  // count of linking rows in the table named.
  const struct Case {
    const char* name;
    std::vector<std::pair<const char*, inv::testing::Row>> links;
    const char* message;
  } cases[] = {
      {"a purchase line and two challan details",
       {{"tpurl", {{"unq", "000050"}, {"eunq", "000000050"}, {"f_mbatch", kZ}}},
        {"topnld", {{"unq", "000051"}, {"erunq", "0000000051"}, {"f_mbatch", kZ}}},
        {"topnld", {{"unq", "000052"}, {"erunq", "0000000052"}, {"f_mbatch", kZ}}}},
       "This Entry Link with 1 Purchase Invoice "},
      {"two challan details", {{"topnld", {{"erunq", "0000000053"}, {"f_mbatch", kZ}}},
                               {"topnld", {{"erunq", "0000000054"}, {"f_mbatch", kZ}}}},
       "This Entry Link with 2 Cash/Credit Challans "},
      {"a chassis transfer", {{"tgdtrn", {{"unq", "000060"}, {"f_mbatch", kZ}}}}, "This Entry Link with 1 Chassis Transfers"},
      {"a registration", {{"vrto", {{"unq", "000061"}, {"f_mbatch", kZ}}}}, "This Entry Link with 1 Registrations"},
      {"a cover note", {{"vins", {{"unq", "000062"}, {"f_mbatch", kZ}}}}, "This Entry Link with 1 Cover Notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [alias, row] : c.links) add(alias, row);
    ui.calls.clear();
    // A Yes is waiting, so if the link check let the vehicle through, it would really be deleted
    // and the batch check below would fail.
    ui.questionAnswers = {true};
    EXPECT_FALSE(deleteVehicle(session, kZ));
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(batchField(kZ, "batch"), "CH-Z");
    // The linked tables are emptied whole after each case, so that the next one, and the delete
    // without links at the end, meet no links left behind.
    for (const auto& [alias, row] : c.links) {
      engine::Table& t = inv::testing::tableOf(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
      t.flush();
    }
  }
  // No link: a No keeps it, a Yes deletes it.
  ui.questionAnswers = {false};
  // With the links gone the answer decides. The No comes first because the Yes removes the row
  // that both need.
  EXPECT_FALSE(deleteVehicle(session, kZ));
  EXPECT_EQ(inv::testing::rowsWhere(session, "BATCH", "code", kZ, {"code"}).size(), 1u);
  ui.questionAnswers = {true};
  EXPECT_TRUE(deleteVehicle(session, kZ));
  EXPECT_TRUE(inv::testing::rowsWhere(session, "BATCH", "code", kZ, {"code"}).empty());
  const auto questions = ui.callsOf(ScriptedUi::Kind::Question);
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.back().text, "Are You Sure to Delete CH-Z");
}

// The Yes is scripted here too, so the vehicle can be kept only through the missing right. The
// right tested is that of batchmas; the one for pdigen stays as it was.
TEST_F(VehicleRegisterTest, DeleteNeedsTheSerialMastersDeleteRight) {
  engine::Table& u = inv::testing::tableOf(session, "udata");
  for (u.goTop(); !u.eof(); u.skip())
    if (u.trimmed("fcd") == "batchmas") u.replace("lv", engine::Value(3.0));
  u.flush();
  ui.questionAnswers = {true};
  EXPECT_FALSE(deleteVehicle(session, kZ));
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(inv::testing::rowsWhere(session, "BATCH", "code", kZ, {"code"}).size(), 1u);
}

// ---- the swap

TEST_F(VehicleRegisterTest, SwapOnASaleMovesStockBetweenTheTwoVehiclesAndOffersOnlyFreeOnes) {
  const std::string line = sell(kX);
  const std::string detail = detailOf("twsld", line);
  // Taken after the sale, so the comparison at the end covers the swap alone.
  const auto recount = recountDifferences(session);
  const double bikes = productQty(kBike);
  const SwapRow row{HistoryKind::Sales, detail};
  std::vector<std::string> offered;
  // X is offered although it is sold, because it is the vehicle now on the row. Y and Z follow as
  // free bikes, and the vehicle sold on another bill is left out.
  for (const OfferedVehicle& v : swapOffers(session, row)) offered.push_back(v.code);
  EXPECT_EQ(offered, (std::vector<std::string>{kX, kY, kZ}));  // the row's own first; the sold one never
  // The swap gives X back and takes Y out: X goes from 0 to 1 and loses its sale link, Y goes from
  // 1 to 0 and gains it. One in and one out leaves the product's quantity as it was. The detail
  // row keeps its key and changes its vehicle code and chassis.
  ASSERT_TRUE(swapVehicle(session, row, kY));
  EXPECT_DOUBLE_EQ(batchQty(kX), 1);
  EXPECT_DOUBLE_EQ(batchQty(kY), 0);
  EXPECT_EQ(batchField(kX, "saleunq"), "");
  EXPECT_EQ(batchField(kY, "saleunq"), kVehSale);
  EXPECT_DOUBLE_EQ(productQty(kBike), bikes);
  EXPECT_EQ(text("twsld", "erunq", detail.c_str(), "f_mbatch"), kY);
  EXPECT_EQ(text("twsld", "erunq", detail.c_str(), "batch"), "CH-Y");
  EXPECT_EQ(recountDifferences(session), recount);
}

// swapVehicle has to check the vehicle again at the moment of writing, as a list shown earlier may
// be out of date. A refusal must leave stock and detail untouched.
TEST_F(VehicleRegisterTest, SwapRefusesAVehicleSoldSinceTheListWasMadeOrNeverOffered) {
  const std::string detail = detailOf("twsld", sell(kX));
  const SwapRow row{HistoryKind::Sales, detail};
  const struct Case {
    const char* name;
    std::function<void()> meanwhile;
    const char* vehicle;
  } cases[] = {
      {"sold meanwhile", [&] { sell(kY); }, kY},
      {"sold before", [] {}, kSoldV},
      {"another product's", [&] {
         add("BATCH", {{"code", "000000300"}, {"batch", "SC-1"}, {"f_mprd", kScooter}, {"f_mpack", kPack},
                       {"purunq", "000009"}, {"qty", 1}});
       }, "000000300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.meanwhile();
    // Taken after the case's own event: the sale of Y moves stock rightly, and only a change made
    // by the refused swap may count against it.
    const auto before = stockState();
    ui.calls.clear();
    EXPECT_FALSE(swapVehicle(session, row, c.vehicle));
    EXPECT_EQ(messages(), std::vector<std::string>{"Serial No. not available, Please Check"});
    EXPECT_EQ(stockState(), before);
    EXPECT_EQ(text("twsld", "erunq", detail.c_str(), "f_mbatch"), kX);
  }
}

TEST_F(VehicleRegisterTest, SwapOnAPurchaseOffersVehiclesNotBoughtInAndMovesThemTheOtherWay) {
  // NEW-1 has no purchase link and no quantity, so it counts as not yet bought in. X and Y carry a
  // purchase link and aren't offered; Z carries one too but comes first as the row's own vehicle.
  add("BATCH", {{"code", "000000301"}, {"batch", "NEW-1"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"pdino", 20}});
  add("tpurl", {{"unq", kVehPurchase}, {"eunq", "000000401"}, {"f_mprd", kBike}, {"f_mpack", kPack},
                {"f_mbook", "P04"}, {"qty", 1}, {"f_ucmas", kPcs}});
  add("tpurld", {{"unq", kVehPurchase}, {"eunq", "000000401"}, {"erunq", "0000000401"}, {"f_mbatch", kZ},
                 {"f_mprd", kBike}, {"f_mbook", "P04"}, {"qty", 1}});
  // The purchase line and detail were added by hand without moving stock, so any gap they cause is
  // already in this map and the swap is judged only by what it adds.
  const auto recount = recountDifferences(session);
  const SwapRow row{HistoryKind::Purchase, "0000000401"};
  std::vector<std::string> offered;
  for (const OfferedVehicle& v : swapOffers(session, row)) offered.push_back(v.code);
  EXPECT_EQ(offered, (std::vector<std::string>{kZ, "000000301"}));
  // On a purchase the signs turn round: the vehicle taken off the row goes from 1 to 0, and the
  // one put on goes from 0 to 1 and receives the purchase link.
  ASSERT_TRUE(swapVehicle(session, row, "000000301"));
  EXPECT_DOUBLE_EQ(batchQty(kZ), 0);
  EXPECT_DOUBLE_EQ(batchQty("000000301"), 1);
  EXPECT_EQ(batchField("000000301", "purunq"), kVehPurchase);
  EXPECT_EQ(recountDifferences(session), recount);
}

// ---- the product in the transactions

TEST_F(VehicleRegisterTest, AnotherProductMovesTheSaleLineDetailAndStock) {
  const std::string line = sell(kX);
  const auto recount = recountDifferences(session);
  const double bikes = productQty(kBike), scooters = productQty(kScooter);
  // The product is changed in the serial master first and nowhere else.
  // updateProductInTransactions is given just the vehicle's code and must bring the sale line, its
  // detail and the stock into step with the master.
  engine::Table& b = inv::testing::tableOf(session, "BATCH");
  ASSERT_TRUE(rows::find(b, {{"code", kX}}, "code"));
  b.replace("f_mprd", engine::Value(kScooter));
  b.flush();
  ui.questionAnswers = {true};
  ASSERT_TRUE(updateProductInTransactions(session, kX));
  EXPECT_EQ(messages(), std::vector<std::string>{"Updated"});
  // The line takes over more than the product code: its group must follow too, from the bike's 003
  // to the scooter's 004.
  EXPECT_EQ(text("twsll", "eunq", line.c_str(), "f_mprd"), kScooter);
  EXPECT_EQ(text("twsll", "eunq", line.c_str(), "f_mgrp"), "004");
  EXPECT_EQ(text("twsld", "eunq", line.c_str(), "f_mprd"), kScooter);
  // The sale took a bike out: now it takes a scooter out.
  EXPECT_DOUBLE_EQ(productQty(kBike), bikes + 1);
  // No scooter stock was set up, so the count is allowed to go below zero; the vehicle itself
  // stays at 0 because it is still sold.
  EXPECT_DOUBLE_EQ(productQty(kScooter), scooters - 1);
  EXPECT_DOUBLE_EQ(batchQty(kX), 0);
  EXPECT_EQ(recountDifferences(session), recount);
}

// With a No the master keeps the new product while the sale lines keep the old one, so no line may
// name the scooter.
TEST_F(VehicleRegisterTest, TheProductUpdateAsksFirst) {
  sell(kX);
  const auto before = stockState();
  engine::Table& b = inv::testing::tableOf(session, "BATCH");
  ASSERT_TRUE(rows::find(b, {{"code", kX}}, "code"));
  b.replace("f_mprd", engine::Value(kScooter));
  b.flush();
  ui.questionAnswers = {false};
  EXPECT_FALSE(updateProductInTransactions(session, kX));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question).back().text, "Are you sure to update Transactions");
  EXPECT_EQ(inv::testing::rowsWhere(session, "twsll", "f_mprd", kScooter, {"eunq"}).size(), 0u);
}

// ---- blank godowns

TEST_F(VehicleRegisterTest, BlankGodownsTakeTheFirstGodownOnlyWithTheEditRight) {
  // The function tells a refusal from a run by its result: nullopt when the right is missing,
  // otherwise the number of vehicles filled.
  engine::Table& u = inv::testing::tableOf(session, "udata");
  for (u.goTop(); !u.eof(); u.skip())
    if (u.trimmed("fcd") == "pdigen") u.replace("lv", engine::Value(3.0));  // add, not edit
  u.flush();
  EXPECT_EQ(fillBlankGodowns(session), std::nullopt);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(batchField(kY, "f_mgdwn"), "");
  for (u.goTop(); !u.eof(); u.skip())
    if (u.trimmed("fcd") == "pdigen") u.replace("lv", engine::Value(4.0));
  u.flush();
  // The count takes in the sold vehicle and the orphan, since a blank godown is all that is asked
  // for; X already has one and isn't counted.
  EXPECT_EQ(fillBlankGodowns(session), std::optional<int>(4));  // Y, Z, the sold one and the orphan
  EXPECT_EQ(batchField(kY, "f_mgdwn"), "G00001");
  EXPECT_EQ(batchField(kX, "f_mgdwn"), "G00001");
}

// ---- the PDI entry

// The PDI entry puts every vehicle in the first pack of the pack master,
// the installation's "Z..Nil".
constexpr const char* kNilPack = "000000";

class PdiEntryTest : public VehicleRegisterTest {
 protected:
  void SetUp() override {
    VehicleRegisterTest::SetUp();
    // The bike gets two units in this pack, so the opening bill's line has to choose one. The
    // three-vehicle test expects the box, by order of name, although the pieces row is added
    // first.
    add("mprdu", {{"code", kBike}, {"f_mpack", kNilPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 2}});
    add("mprdu", {{"code", kBike}, {"f_mpack", kNilPack}, {"f_ucmas", testing::kBox}, {"baseunit", kPcs}});
    add("mprdp", {{"code", kBike}, {"f_mpack", kNilPack}, {"f_ucmas", kPcs}});
  }
  // A valid entry for a new vehicle; tests spoil or fill in single fields. The number is blank,
  // which the save accepts, so several can be saved in a row without a clash. An edit must also
  // set code to the vehicle being changed.
  PdiVehicle vehicle(const char* chassis, const char* product = kBike, const char* make = "010") {
    PdiVehicle v;
    v.pdiNo = "";
    v.pdiDate = "20240701";
    v.make = make;
    v.product = product;
    v.chassis = chassis;
    v.engine = std::string("EN") + chassis;
    v.mfg = "06/2024";
    return v;
  }
  // Each call gives the same party, number and date, which is what lets several vehicles land on
  // one bill. Pass an empty number for an entry without a bill.
  PdiBill bill(const char* no = "OPN1") {
    PdiBill b;
    b.party = "V10001";
    b.billNo = no;
    b.billDate = "20240401";
    b.category = "T12";
    b.rate = d("45000.50");
    return b;
  }
  // A null bill means that the vehicle is saved without opening stock being asked for.
  PdiSaveResult save(const PdiVehicle& v, bool add = true, const PdiBill* b = nullptr) {
    return savePdiVehicle(session, v, add, b, handOffs);
  }
};

TEST_F(PdiEntryTest, BoxesKeepWhatTheFieldsHold) {
  // The result has three outcomes: nullopt refuses the typed text, an empty string is an accepted
  // blank, and anything else is the text to store. Accepted text may be changed on the way: zeros
  // in front of a number go, a colour is put in capitals, and a date becomes year, month, day.
  const struct Case {
    PdiBox box;
    const char* typed;
    std::optional<std::string> kept;
  } cases[] = {
      {PdiBox::PdiNo, "000123", "123"},
      {PdiBox::PdiNo, "999999", "999999"},
      {PdiBox::PdiNo, "1234567", std::nullopt},  // the field has six digits
      {PdiBox::PdiNo, "12a", std::nullopt},
      {PdiBox::MfgYear, "06/2024", "06/2024"},
      {PdiBox::MfgYear, "13/2024", std::nullopt},
      {PdiBox::MfgYear, "00/2024", std::nullopt},
      {PdiBox::MfgYear, "  /    ", ""},
      {PdiBox::Colour, "deep blue", "DEEP BLUE"},
      {PdiBox::Colour, "METALLIC GREEN X", std::nullopt},  // 16 characters
      {PdiBox::BillNo, "ABCDEFGHIJ", "ABCDEFGHIJ"},
      {PdiBox::BillNo, "ABCDEFGHIJK", std::nullopt},  // tpurh.bn holds ten
      {PdiBox::Rate, "999999.99", "999999.99"},
      {PdiBox::Rate, "1000000", std::nullopt},
      {PdiBox::Rate, "-1", std::nullopt},
      {PdiBox::Rate, "10.005", std::nullopt},
      {PdiBox::PdiDate, "31/06/2024", std::nullopt},
      {PdiBox::PdiDate, "30/06/2024", "20240630"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(pdiBoxValue(c.box, c.typed), c.kept);
  }
}

TEST_F(PdiEntryTest, AnEmptyMasterProposesNumberOneAndNoDate) {
  // Number and date are proposed apart: 9 is the highest number and belongs to Z, dated 02/06,
  // while the date offered is the latest in the master, 03/06, from vehicle 7.
  EXPECT_EQ(proposeVehicle(session).pdiNo, 10);  // highest 9 + 1
  EXPECT_EQ(proposeVehicle(session).pdiDate, "20240603");
  engine::Table& b = inv::testing::tableOf(session, "BATCH");
  for (b.goTop(); !b.eof(); b.skip()) b.deleteRecord();
  b.flush();
  const PdiProposal p = proposeVehicle(session);
  EXPECT_EQ(p.pdiNo, 1);
  EXPECT_EQ(p.pdiDate, "");
}

TEST_F(PdiEntryTest, RefusalsWriteNothing) {
  add("BATCH", {{"code", "000000400"}, {"batch", "OLD-15"}, {"f_mprd", kBike}, {"f_mcmpny", "010"}, {"pdino", 15},
                {"pdidate", "20240110"}});  // last year
  // Each case spoils one field of an otherwise valid vehicle, so the message and the box to return
  // to must belong to that field. A chassis of one blank counts as missing, and "ch-x " equals
  // CH-X, so the comparison ignores case and trailing blanks.
  const struct Case {
    const char* name;
    std::function<void(PdiVehicle&)> spoil;
    const char* message;
    const char* focus;
  } cases[] = {
      {"no make", [](PdiVehicle& v) { v.make = ""; }, "Error in Make List", "Make"},
      {"no product", [](PdiVehicle& v) { v.product = ""; }, "Error in Model List", "Model"},
      {"a product of another make", [](PdiVehicle& v) { v.product = kMoped; }, "Error in Model List", "Model"},
      {"no chassis", [](PdiVehicle& v) { v.chassis = " "; }, "Error in Chassis Number", "Chessis No"},
      {"no engine", [](PdiVehicle& v) { v.engine = ""; }, "Error in Engine Number", "Engine No."},
      {"PDI number of this year", [](PdiVehicle& v) { v.pdiNo = "5"; }, kPdiDuplicateNo, "PDI No"},
      {"same chassis, product and make", [](PdiVehicle& v) { v.chassis = "ch-x "; }, kPdiDuplicateChassis,
       "Chessis No"},
      {"a seventh digit", [](PdiVehicle& v) { v.pdiNo = "1000000"; }, "Error in PDI No", "PDI No"},
      {"a month 13", [](PdiVehicle& v) { v.mfg = "13/2024"; }, "Error in MFG Year", "MFG Year"},
  };
  // One copy serves for all the cases, because each must leave the serial master exactly as it
  // was.
  const auto before = inv::testing::wholeTable(session, "BATCH");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    PdiVehicle v = vehicle("NEW-1");
    c.spoil(v);
    const PdiSaveResult r = save(v);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(inv::testing::wholeTable(session, "BATCH"), before);
  }
  // Accepted: PDI 15 used last year only; CH-X under another product.
  PdiVehicle again = vehicle("NEW-15");
  again.pdiNo = "15";
  EXPECT_TRUE(save(again).saved);
  // A chassis number is a duplicate only together with product and make, so CH-X may exist once
  // more as a scooter.
  EXPECT_TRUE(save(vehicle("CH-X", kScooter)).saved);
}

// An edit is checked against the other vehicles but not against itself: Y may keep its number 3,
// and may not take the chassis of X.
TEST_F(PdiEntryTest, AnEditMayNotTakeAnotherVehiclesChassis) {
  PdiVehicle v = vehicle("CH-X");
  v.code = kY;
  v.pdiNo = "3";
  ui.calls.clear();
  const PdiSaveResult r = save(v, false);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(messages(), std::vector<std::string>{kPdiDuplicateChassis});
  EXPECT_EQ(batchField(kY, "batch"), "CH-Y");
  v.chassis = "CH-Y2";
  v.colour = "red";
  ASSERT_TRUE(save(v, false).saved);
  EXPECT_EQ(batchField(kY, "batch"), "CH-Y2");
  // The entry's field names differ from the table's: the colour is stored in make, in capitals,
  // and the manufacturing month in date.
  EXPECT_EQ(batchField(kY, "make"), "RED");
  EXPECT_EQ(batchField(kY, "date"), "06/2024");
  EXPECT_EQ(batchField(kY, "pan"), "");
}

TEST_F(PdiEntryTest, ThreeOpeningVehiclesOnOneBillAreInStockAtOnceWithOneQuestion) {
  const auto recount = recountDifferences(session);
  const double bikes = productQty(kBike);
  const PdiBill b = bill();
  // One answer is scripted for three saves: the first asks and makes the bill, and the other two
  // must find it again and join it without a question.
  ui.questionAnswers = {true};
  std::vector<PdiSaveResult> saved;
  for (const char* chassis : {"OP-1", "OP-2", "OP-3"}) saved.push_back(save(vehicle(chassis), true, &b));
  for (const PdiSaveResult& r : saved) ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(batchField(saved[1].code.c_str(), "f_mpack"), kNilPack);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Question, kPdiBillQuestion), 1);
  EXPECT_TRUE(saved[0].billMade);
  EXPECT_FALSE(saved[1].billMade);
  EXPECT_EQ(saved[1].bill, saved[0].bill);
  EXPECT_EQ(saved[2].bill, saved[0].bill);
  const auto headers = inv::testing::rowsWhere(session, "tpurh", "f_mbook", "POB", {"unq", "bn", "f_mas", "cscr"});
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(engine::trimmed(headers[0][1].asText()), "OPN1");
  EXPECT_DOUBLE_EQ(headers[0][3].asNumber(), 1);
  // Each vehicle gets a line of its own with quantity 1, not one line with quantity 3, so that
  // each can carry its own detail row.
  const auto lines = inv::testing::rowsWhere(session, "tpurl", "unq", saved[0].bill, {"qty", "amt", "f_ucmas"});
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) {
    EXPECT_DOUBLE_EQ(l[0].asNumber(), 1);
    EXPECT_EQ(Amount::ofStored(l[1].asText()), *Amount::parse("45000.50"));
    EXPECT_EQ(engine::trimmed(l[2].asText()), testing::kBox);  // "BOX" comes before "PCS"
  }
  EXPECT_EQ(inv::testing::rowsWhere(session, "tpurld", "unq", saved[0].bill, {"erunq"}).size(), 3u);
  for (const PdiSaveResult& r : saved) {
    EXPECT_DOUBLE_EQ(batchQty(r.code.c_str()), 1);
    EXPECT_EQ(batchField(r.code.c_str(), "purunq"), saved[0].bill);
  }
  EXPECT_DOUBLE_EQ(productQty(kBike), bikes + 3);
  // The bill was totalled: its amount is the three lines'.
  EXPECT_GE(totalsRuns, 3);
  // Three lines of 45000.50 make 135001.50; the header must hold this after the last save.
  EXPECT_EQ(Amount::ofStored(text("tpurh", "unq", saved[0].bill.c_str(), "amt")), *Amount::parse("135001.50"));
  // Sellable now, without a rebuild.
  std::vector<std::string> offered;
  // The vehicles must be asked for in the nil pack, where the entry has put them; the fixture's
  // own bikes are in another pack.
  for (const OfferedVehicle& v : offeredVehicles(session, vehSale, kBike, kNilPack, true)) offered.push_back(v.chassis);
  EXPECT_NE(std::find(offered.begin(), offered.end(), "OP-2"), offered.end());
  EXPECT_EQ(recountDifferences(session), recount);
}

TEST_F(PdiEntryTest, NoBillNumberOrADeclinedBillBooksNoRows) {
  // Without a bill number the vehicle is saved and nothing is asked. With a number and a No it is
  // saved as well, but it has no quantity and no purchase link, and neither a header nor a line is
  // booked.
  PdiBill none = bill("");
  const PdiSaveResult a = save(vehicle("OP-9"), true, &none);
  ASSERT_TRUE(a.saved);
  EXPECT_EQ(a.bill, "");
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 0u);
  const PdiBill b = bill();
  ui.questionAnswers = {false};
  const PdiSaveResult r = save(vehicle("OP-10"), true, &b);
  ASSERT_TRUE(r.saved);
  EXPECT_EQ(r.bill, "");
  EXPECT_TRUE(inv::testing::rowsWhere(session, "tpurh", "f_mbook", "POB", {"unq"}).empty());
  EXPECT_TRUE(inv::testing::rowsWhere(session, "tpurl", "f_mbook", "POB", {"unq"}).empty());
  EXPECT_DOUBLE_EQ(batchQty(r.code.c_str()), 0);
  EXPECT_EQ(batchField(r.code.c_str(), "purunq"), "");
}

TEST_F(PdiEntryTest, AProductChangedInTheEntryMovesTheSaleAndItsStock) {
  const std::string line = sell(kX);
  const auto recount = recountDifferences(session);
  const double bikes = productQty(kBike), scooters = productQty(kScooter);
  // The scooter has the same make as the bike, so the edit passes the make check. The save then
  // carries the product into the sale by itself and reports it with its own message, not the
  // "Updated" of the separate function.
  PdiVehicle v = vehicle("CH-X", kScooter);
  v.code = kX;
  v.pdiNo = "5";
  ui.calls.clear();
  const PdiSaveResult r = save(v, false);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_TRUE(r.productCarried);
  EXPECT_EQ(messages(), std::vector<std::string>{"Old Records Update"});
  EXPECT_EQ(text("twsll", "eunq", line.c_str(), "f_mprd"), kScooter);
  EXPECT_EQ(text("twsld", "eunq", line.c_str(), "f_mprd"), kScooter);
  EXPECT_DOUBLE_EQ(productQty(kBike), bikes + 1);
  EXPECT_DOUBLE_EQ(productQty(kScooter), scooters - 1);
  EXPECT_EQ(recountDifferences(session), recount);
}

}  // namespace
}  // namespace orv::programs::lines

namespace orv::programs::lines {
namespace {

// Another seat adds a vehicle while the save waits for the serial master:
// the save sees it once it holds the lock, for the chassis check and for
// the new vehicle's code. (The other seat is played on this thread, so its
// row joins the save's unit and goes with a refused save's rollback.)
TEST_F(PdiEntryTest, TheSaveChecksAndDrawsUnderTheSerialMastersLock) {
  // The second case also depends on the rollback in the first: had the other seat's RACE-1 stayed,
  // this save of RACE-1 would be refused again. The new code is one above the highest found under
  // the lock, 000000600 + 1.
  const struct Case {
    const char* name;
    const char* otherCode;
    const char* otherChassis;
    bool saved;
    const char* code;  // the code the saved vehicle gets
  } cases[] = {
      {"the same chassis meanwhile", "000000500", "RACE-1", false, ""},
      {"another vehicle meanwhile", "000000600", "RACE-2", true, "000000601"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second handle on the same file holds the table lock, so the save can't get it and has to
    // wait.
    auto other = engine::Table::open(inv::testing::tableOf(session, "BATCH").path());
    ASSERT_TRUE(other->tryLockTable());
    ui.calls.clear();
    // Runs inside the save's wait. The row must be written before the lock is released, so that it
    // is there when the save gets the lock; the release is what lets the save go on.
    ui.onWait = [&](const std::string&) {
      other->appendRecord({{"code", engine::Value(c.otherCode)}, {"batch", engine::Value(c.otherChassis)},
                           {"f_mprd", engine::Value(kBike)}, {"f_mcmpny", engine::Value("010")}});
      other->unlockTable();
    };
    const PdiSaveResult r = save(vehicle("RACE-1"));
    // The callback refers to this round's handle and case, so it is taken off before they go out
    // of scope.
    ui.onWait = nullptr;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Please Wait File Locking"), 1);
    EXPECT_EQ(r.saved, c.saved);
    if (c.saved) EXPECT_EQ(r.code, c.code);
    else EXPECT_EQ(messages(), std::vector<std::string>{kPdiDuplicateChassis});
    // Ours is written only when saved (the other seat's row has no engine).
    EXPECT_EQ(inv::testing::rowsWhere(session, "BATCH", "rsn", "ENRACE-1", {"code"}).size(), c.saved ? 1u : 0u);
  }
}

}  // namespace
}  // namespace orv::programs::lines

namespace orv::programs::lines {
namespace {

TEST_F(VehicleRegisterTest, SwapOnAChallanMovesTheVehiclesAndTheirLinks) {
  // The fixture grants no right for the challan program, so it is added before the document is
  // routed.
  add("udata", {{"ucode", "ADMIN"}, {"fcd", "challan"}, {"lv", 1}});
  const inv::DocumentContext challan = inv::routeDocument(session, inv::DocumentKind::SIP, "S04", "challan");
  VehicleLineEntry e;
  e.product = kBike;
  e.pack = kPack;
  e.unit = kPcs;
  e.category = "T12";
  e.qty = d("1");
  e.rate = d("500");
  e.vehicle = kZ;
  const VehicleSaveResult line = saveVehicleLines(session, challan, kChallan, e, LineMode::Add, "", {}, {}, handOffs);
  ASSERT_TRUE(line.saved) << ::testing::PrintToString(messages());
  const std::string detail = detailOf("topnld", line.lines.at(0));
  // A challan uses the same saleunq link as a sales bill, so a vehicle out on a challan is bound
  // to that document in the same way.
  EXPECT_EQ(batchField(kZ, "saleunq"), kChallan);
  const auto recount = recountDifferences(session);
  // The stock moves as on a sale: Z returns from 0 to 1 and loses the link, X goes from 1 to 0 and
  // takes it.
  ASSERT_TRUE(swapVehicle(session, {HistoryKind::Challan, detail}, kX));
  EXPECT_EQ(batchField(kZ, "saleunq"), "");
  EXPECT_EQ(batchField(kX, "saleunq"), kChallan);
  EXPECT_DOUBLE_EQ(batchQty(kZ), 1);
  EXPECT_DOUBLE_EQ(batchQty(kX), 0);
  EXPECT_EQ(recountDifferences(session), recount);
  // The register is built after the swap, so the histories show the changed detail: the challan
  // now stands under X, and Z has none left.
  VehicleRegister reg;
  reg.build(session, {});
  const VehicleHistory x = reg.history(session, kX);
  ASSERT_EQ(x.challans.size(), 1u);
  EXPECT_EQ(x.challans[0].bill, "CH77");
  EXPECT_TRUE(reg.history(session, kZ).challans.empty());
}

}  // namespace
}  // namespace orv::programs::lines
