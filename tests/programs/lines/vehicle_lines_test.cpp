// Vehicle lines: one vehicle per line, new vehicles brought in by a
// purchase, several vehicles picked at once, and the figures and cells of
// the vehicle line entry. Every save is followed by a recount of the stock
// from the documents, which must find what it found before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "data/company_globals.h"
#include "lines_fixture.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/lines/vehicle_pick.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using testing::kPack;
using testing::kPcs;

constexpr const char* kBike = "M00001";    // kept per serial
constexpr const char* kScooter = "M00002"; // serials ignored on purchase
constexpr const char* kVehSale = "000021";
constexpr const char* kVehPurchase = "000022";
constexpr const char* kV1 = "000000101";
constexpr const char* kV2 = "000000102";
constexpr const char* kV3 = "000000103";
constexpr const char* kV4 = "000000104";
constexpr const char* kV5 = "000000105";
constexpr const char* kSold = "000000106";

// The parse result is dereferenced without a test, so the text given here must be a well-formed
// decimal such as "0.5"; a mistyped literal is an error in the test and is not reported as a
// refusal.
Decimal d(const char* t) { return *Decimal::parse(t); }

// Turns the stock recount into a map from table, row and field to the gap between running and
// counted figure. Tests take the map before and after their saves and compare the two, so a gap
// already present in the seeded stock does no harm, while a save that moves stock without matching
// documents changes the map and fails.
std::map<std::string, double> recountDifferences(Session& session) {
  std::map<std::string, double> gaps;
  for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
    // Differences in fields other than quantity and weight are passed over, so a test that
    // compares two maps says nothing about them.
    if (x.field != "qty" && x.field != "weight") continue;
    const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
    // Both figures arrive as text and are compared as doubles, so the small tolerance keeps
    // rounding noise out of the map. The sign is kept: a running 5 against a counted 3 is stored
    // as 2, the reverse as -2.
    if (std::fabs(gap) > 1e-9) gaps[x.table + " " + x.row + " " + x.field] = gap;
  }
  return gaps;
}

// Vehicle books S04 and P04; five bikes bought in (PDI numbers 12, 1, 3, 30,
// 4) and one sold, a scooter model whose serials purchases ignore.
class VehicleLines : public testing::LinesCompany {
 protected:
  // The order matters: the base company comes first, the product rows must exist before setStock
  // looks them up, and the two books and document headers are in place before the documents are
  // routed. Both contexts are kept for the tests to pass to save.
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "S04"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    add("bk", {{"code", "P04"}, {"name", "VEHICLE PURCHASE"}, {"bktype", 4}});
    for (const char* p : {kBike, kScooter}) {
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 2}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    }
    add("prd", {{"code", kBike}, {"name", "BIKE 100"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"}, {"f_mstcat", "T12"},
                {"lotwise", true}});
    add("prd", {{"code", kScooter}, {"name", "SCOOTER 90"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"},
                {"f_mstcat", "T12"}, {"lotwise", true}, {"ig_lot_pur", true}});
    // The PDI numbers run against the chassis order on purpose. By chassis they read 12, 1, 3, 30,
    // 4, by number 1, 3, 4, 12, 30, and sorted as text they would read 1, 12, 3, 30, 4, so a list
    // in the wrong order cannot pass by accident.
    const struct {
      const char* code;
      const char* chassis;
      int pdino;
    } bikes[] = {{kV1, "CH-1", 12}, {kV2, "CH-2", 1}, {kV3, "CH-3", 3}, {kV4, "CH-4", 30}, {kV5, "CH-5", 4}};
    // These five carry a purchase key, no sale key and quantity 1, which is the state of a vehicle
    // in stock and free to sell.
    for (const auto& b : bikes)
      add("BATCH", {{"code", b.code}, {"batch", b.chassis}, {"rsn", std::string("EN") + b.chassis}, {"f_mprd", kBike},
                    {"f_mpack", kPack}, {"purunq", "000009"}, {"qty", 1}, {"pdino", b.pdino}});
    // The sixth bike has a sale key and quantity 0. It is there to be refused when sold again, and
    // to be left out of the offered list unless an edit names it as its own vehicle.
    add("BATCH", {{"code", kSold}, {"batch", "CH-6"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"purunq", "000009"},
                  {"saleunq", "000008"}, {"qty", 0}});
    // The 5 matches the five unsold bikes above. Add a bike there and this figure, as well as the
    // 4 that the sale tests expect afterwards, has to change with it.
    setStock(kBike, "000003", 5);
    add("twslh", {{"unq", kVehSale}, {"f_mbook", "S04"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "        31"}});
    add("tpurh", {{"unq", kVehPurchase}, {"f_mbook", "P04"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"bn", "VP1"}});
    vehSale = inv::routeDocument(session, inv::DocumentKind::SLI, "S04", "salinv");
    vehPurchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P04", "incombill");
    data::companyGlobals(session).VATRTROUND = 4;
  }

  // Writes one quantity to the four places that hold stock: product, product pack, branch and
  // branch pack. The first two rows are looked up and are silently skipped if absent, so the
  // product must be added first. The last two are added without a lookup, so call this once per
  // product.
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

  // Builds an entry that passes the field checks except that it names no vehicle; a single sale
  // must set that itself. The amount is worked out here once, by default 1 x 500 = 500, and does
  // not follow if a test changes the quantity or rate afterwards.
  VehicleLineEntry vehicleEntry(const char* product = kBike, const char* qty = "1", const char* rate = "500") {
    VehicleLineEntry e;
    e.product = product;
    e.pack = kPack;
    e.unit = kPcs;
    e.category = "T12";
    e.qty = d(qty);
    e.rate = d(rate);
    e.amt = Amount::of(d(qty) * d(rate));
    return e;
  }
  // Passes the fixture's session and hand-offs along, so that a test states just what differs. A
  // vehicle can reach the save in three ways: named in the entry, ticked in picked, or typed as
  // new in typed. A limit of 0 sets no item limit.
  VehicleSaveResult save(const inv::DocumentContext& c, const char* unq, const VehicleLineEntry& e,
                         LineMode mode = LineMode::Add, const std::string& eunq = "",
                         const std::vector<std::string>& picked = {}, const std::vector<NewVehicle>& typed = {},
                         int limit = 0) {
    return saveVehicleLines(session, c, unq, e, mode, eunq, picked, typed, handOffs, limit);
  }
  VehicleSaveResult sell(const char* vehicle) {
    VehicleLineEntry e = vehicleEntry();
    e.vehicle = vehicle;
    return save(vehSale, kVehSale, e);
  }
  std::string batchField(const char* code, const char* field) { return text("BATCH", "code", code, field); }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }
  std::vector<std::vector<engine::Value>> linesOf(const char* alias, const char* unq,
                                                  const std::vector<std::string>& fields) {
    return inv::testing::rowsWhere(session, alias, "unq", unq, fields);
  }
  // Sets the two company settings that steer how vehicles are entered. They live in the session's
  // globals and stay set until changed, so a test calls this before the save it is meant to
  // affect, and again for each case that needs other values.
  void kq(const char* installation, bool pdi) {
    data::CompanyGlobals& g = data::companyGlobals(session);
    g.instsrno1 = installation;
    g.PDIENABLE = pdi;
  }

  inv::DocumentContext vehSale, vehPurchase;
};

// The engine defaults to "E" so that a row counts as filled in. Pass two empty strings for a row
// left wholly blank, or an empty chassis with an engine for a half-filled one.
NewVehicle vehicle(const char* chassis, const char* engine = "E") {
  NewVehicle v;
  v.chassis = chassis;
  v.engine = engine;
  return v;
}

// Most of the early cases spoil the next field too: the missing product also lacks a pack, the
// missing pack a unit, the missing vehicle a tax category, and the missing category a quantity.
// Getting exactly the first message shows both the order of the checks and that they stop at the
// first failure.
TEST_F(VehicleLines, ChecksRefuseInOrderBeforeAnyLockAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(VehicleLineEntry&)> spoil;
    const char* message;
    const char* focus;
  } cases[] = {
      {"no product", [](VehicleLineEntry& e) { e.product = "ZZZZZZ"; e.pack = ""; }, "error in model name", "Model"},
      {"no pack", [](VehicleLineEntry& e) { e.pack = ""; e.unit = ""; }, "error in pack name", "Pack/Size"},
      {"no unit", [](VehicleLineEntry& e) { e.unit = ""; e.vehicle = ""; }, "error in unti name", "Unit"},
      {"no vehicle", [](VehicleLineEntry& e) { e.vehicle = ""; e.category = ""; }, "error in Serial No.", "Chassis"},
      {"no tax category", [](VehicleLineEntry& e) { e.category = ""; e.qty = Decimal(); }, "error in tax category ",
       "Tax Type"},
      {"zero quantity", [](VehicleLineEntry& e) { e.qty = Decimal(); }, "Zero Quantity not acceptable", "Qty"},
      {"two units of one vehicle", [](VehicleLineEntry& e) { e.qty = d("2"); }, kOneVehicleOneUnit, "Qty"},
      {"half a vehicle", [](VehicleLineEntry& e) { e.qty = d("0.5"); }, kOneVehicleOneUnit, "Qty"},
      {"a vehicle sold already", [](VehicleLineEntry& e) { e.vehicle = kSold; }, "Serial No. not available, Please Check",
       "Chassis"},
      {"a vehicle of another pack", [](VehicleLineEntry& e) { e.vehicle = "000000001"; },
       "Serial No. not available, Please Check", "Chassis"},
  };
  // Taken once before the loop, since no case may change anything. Each case compares the stock
  // with this same snapshot, so a leak from one case would also show up in the ones after it.
  const auto before = stockState();
  const auto recount = recountDifferences(session);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    VehicleLineEntry e = vehicleEntry();
    // Starts from an unsold bike, so that the entry would be accepted if the case did not spoil
    // it.
    e.vehicle = kV1;
    c.spoil(e);
    const VehicleSaveResult r = save(vehSale, kVehSale, e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(linesOf("twsll", kVehSale, {"eunq"}).empty());
    EXPECT_TRUE(linesOf("twsld", kVehSale, {"erunq"}).empty());
    EXPECT_EQ(stockState(), before);
    EXPECT_EQ(totalsRuns, 0);
  }
  EXPECT_EQ(recountDifferences(session), recount);
}

// Follows one sale through the tables: a line of 1 at 500, one detail row naming the vehicle, the
// sale key on the vehicle, its quantity down to 0 and the product from 5 to 4. The offered list
// then lacks CH-3, as well as CH-6 which was sold before.
TEST_F(VehicleLines, ASaleByChassisTakesTheVehicleOutAndTheListLeavesItOut) {
  const auto recount = recountDifferences(session);
  const VehicleSaveResult r = sell(kV3);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  ASSERT_EQ(r.lines.size(), 1u);
  const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.lines[0], {"qty", "amt", "f_mbook", "ttype"});
  EXPECT_DOUBLE_EQ(line[0].asNumber(), 1);
  EXPECT_DOUBLE_EQ(line[1].asNumber(), 500);
  EXPECT_EQ(engine::trimmed(line[2].asText()), "S04");
  const auto detail = linesOf("twsld", kVehSale, {"f_mbatch", "batch", "qty", "eunq"});
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(engine::trimmed(detail[0][0].asText()), kV3);
  EXPECT_EQ(engine::trimmed(detail[0][1].asText()), "CH-3");
  EXPECT_EQ(batchField(kV3, "saleunq"), kVehSale);
  EXPECT_DOUBLE_EQ(batchQty(kV3), 0);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kBike}}, "qty"), 4);
  EXPECT_EQ(totalsRuns, 1);
  std::vector<std::string> offered;
  for (const OfferedVehicle& v : offeredVehicles(session, vehSale, kBike, kPack, false)) offered.push_back(v.chassis);
  EXPECT_EQ(offered, (std::vector<std::string>{"CH-1", "CH-2", "CH-4", "CH-5"}));
  EXPECT_EQ(recountDifferences(session), recount);
}

// Just the branch pack row is emptied; the product still shows 5 and the vehicle itself is unsold
// with quantity 1. The refusal therefore has to come from the stock of that pack on the branch,
// and the message quotes that row's 0.00.
TEST_F(VehicleLines, NoStockOnTheBranchRefusesASingleSale) {
  engine::Table& packs = inv::testing::tableOf(session, "tpkstk");
  ASSERT_TRUE(rows::find(packs, {{"f_mprd", kBike}}));
  packs.replace("qty", engine::Value(0.0));
  packs.flush();
  const auto before = stockState();
  VehicleLineEntry e = vehicleEntry();
  e.vehicle = kV1;
  EXPECT_FALSE(save(vehSale, kVehSale, e).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"Phisical Stock not available (Stock : 0.00)"});
  EXPECT_EQ(stockState(), before);
}

// The edit must undo the old vehicle and take the new one in the same save. Product stock goes
// from 5 to 4 on the first sale and stays at 4 after the edit, as one bike comes back and one goes
// out.
TEST_F(VehicleLines, EditingASaleToAnotherVehicleGivesTheFirstBackAndTakesTheOther) {
  const auto recount = recountDifferences(session);
  const VehicleSaveResult first = sell(kV1);
  ASSERT_TRUE(first.saved);
  VehicleLineEntry e = vehicleEntry();
  e.vehicle = kV2;
  e.rate = d("510");
  const VehicleSaveResult r = save(vehSale, kVehSale, e, LineMode::Edit, first.lines[0]);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(batchField(kV1, "saleunq"), "");
  EXPECT_DOUBLE_EQ(batchQty(kV1), 1);
  EXPECT_EQ(batchField(kV2, "saleunq"), kVehSale);
  EXPECT_DOUBLE_EQ(batchQty(kV2), 0);
  const auto detail = linesOf("twsld", kVehSale, {"f_mbatch", "batch"});
  ASSERT_EQ(detail.size(), 1u) << "the line's one detail row is reused";
  EXPECT_EQ(engine::trimmed(detail[0][1].asText()), "CH-2");
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kBike}}, "qty"), 4);
  // The product cannot change on an edit.
  ui.calls.clear();
  // The vehicle named is the one the line already holds, and the product alone differs. The
  // recount at the end covers this refused edit as well as the accepted one.
  VehicleLineEntry other = vehicleEntry(kScooter);
  other.vehicle = kV2;
  EXPECT_FALSE(save(vehSale, kVehSale, other, LineMode::Edit, first.lines[0]).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"Product Change Not Allowed"});
  EXPECT_EQ(recountDifferences(session), recount);
}

TEST_F(VehicleLines, ApplyToSameItemsMovesTheOtherLinesStockWithTheirQuantity) {
  // Scooters on a purchase (PDIENABLE on: single lines, no vehicle): the
  // lines move stock by their own quantity, so a quantity given to the other
  // lines must move their stock too.
  kq("", true);
  const auto recount = recountDifferences(session);
  VehicleLineEntry e = vehicleEntry(kScooter, "3", "400");
  const VehicleSaveResult a = save(vehPurchase, kVehPurchase, e);
  const VehicleSaveResult b = save(vehPurchase, kVehPurchase, e);
  ASSERT_TRUE(a.saved && b.saved) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kScooter}}, "qty"), 6);
  VehicleLineEntry edit = vehicleEntry(kScooter, "5", "420");
  // The edit is made on the first line only; this flag carries its quantity and rate to the second
  // line of the same product, so both end at 5 x 420 = 2100.
  edit.applyToSame = true;
  ASSERT_TRUE(save(vehPurchase, kVehPurchase, edit, LineMode::Edit, a.lines[0]).saved);
  for (const auto& row : linesOf("tpurl", kVehPurchase, {"qty", "rate", "amt"})) {
    EXPECT_DOUBLE_EQ(row[0].asNumber(), 5);
    EXPECT_DOUBLE_EQ(row[1].asNumber(), 420);
    EXPECT_DOUBLE_EQ(row[2].asNumber(), 2100);
  }
  // Two lines of 3 gave 6; raising both to 5 adds 2 twice and gives 10. A result of 8 would mean
  // that the second line changed its quantity without moving its stock.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kScooter}}, "qty"), 10);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kScooter}}, "qty"), 10);
  EXPECT_EQ(recountDifferences(session), recount);
}

// Editing a line from 3 to 2 must take 1 out of stock, leaving 2. Adding the new quantity on top
// of the old would leave 5, and the recount would then disagree with the document.
TEST_F(VehicleLines, APurchaseEditMovesStockByTheDifferenceOnly) {
  kq("", true);
  const auto recount = recountDifferences(session);
  const VehicleSaveResult a = save(vehPurchase, kVehPurchase, vehicleEntry(kScooter, "3", "400"));
  ASSERT_TRUE(a.saved);
  ASSERT_TRUE(save(vehPurchase, kVehPurchase, vehicleEntry(kScooter, "2", "400"), LineMode::Edit, a.lines[0]).saved);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kScooter}}, "qty"), 2);
  EXPECT_DOUBLE_EQ(number("tbrstk", {{"f_mprd", kScooter}}, "qty"), 2);
  EXPECT_TRUE(linesOf("tpurld", kVehPurchase, {"erunq"}).empty()) << "a purchase line names no vehicle here";
  // The entry's list shows the line all the same, chassis blank.
  const auto listed = vehicleLineList(session, vehPurchase, kVehPurchase);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].chassis, "");
  EXPECT_EQ(listed[0].qty, d("2"));
  EXPECT_EQ(recountDifferences(session), recount);
}

// Runs each set of rows twice, once through the check alone and once through a full save, so the
// window and the save are held to the same answer. The save must refuse before the first vehicle
// is stored, even where the first row is good and the second is not.
TEST_F(VehicleLines, NewVehiclesAreCheckedAsAWholeBeforeAnythingIsStored) {
  // Belongs to the scooter, so that the same chassis typed for the bike can show that duplicates
  // are looked for within one product.
  add("BATCH", {{"code", "000000201"}, {"batch", "SC-9"}, {"f_mprd", kScooter}, {"f_mpack", kPack}});
  struct Case {
    const char* name;
    std::vector<NewVehicle> rows;
    const char* qty;
    const char* message;
    std::vector<bool> marks;  // the rows' "D" marks as handed back
  } cases[] = {
      {"two rows of three", {vehicle("N-1"), vehicle("N-2"), vehicle("", "")}, "3", kChassisMismatch, {false, false}},
      {"a chassis stored for the product", {vehicle("N-1"), vehicle("CH-2")}, "2", kChassisDuplicate, {false, true}},
      {"the same in small letters", {vehicle("ch-2")}, "1", kChassisDuplicate, {true}},
      {"two rows alike", {vehicle(" N-7"), vehicle("n-7 ")}, "2", kChassisDuplicate, {false, true}},
      {"an engine without a chassis", {vehicle("", "EN-9")}, "1", kChassisBlank, {false}},
      {"a fractional quantity", {vehicle("N-1"), vehicle("N-2")}, "2.5", kWholeVehicles, {false, false}},
  };
  const auto before = stockState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check hands back the rows it kept: a wholly blank row is dropped, so three typed rows
    // return two marks and fail against a quantity of 3. A row with just an engine is kept and
    // refused. Chassis are compared trimmed and without regard to case, and of two equal rows the
    // later one is marked.
    const NewVehicleCheck check = checkNewVehicles(session, kBike, c.rows, d(c.qty));
    EXPECT_EQ(check.refusal, c.message);
    std::vector<bool> marks;
    for (const NewVehicle& v : check.rows) marks.push_back(v.duplicate);
    EXPECT_EQ(marks, c.marks);
    ui.calls.clear();
    EXPECT_FALSE(save(vehPurchase, kVehPurchase, vehicleEntry(kBike, c.qty), LineMode::Add, "", {}, c.rows).saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(stockState(), before) << "no vehicle stored";
    EXPECT_TRUE(linesOf("tpurl", kVehPurchase, {"eunq"}).empty());
  }
  // A chassis another product has is no duplicate.
  EXPECT_EQ(checkNewVehicles(session, kBike, {vehicle("SC-9")}, d("1")).refusal, "");
  // The window opens with the whole part of the quantity in rows.
  EXPECT_EQ(vehicleRowsFor({vehicle("N-1")}, d("2.5")).size(), 2u);
  // With no rows typed yet, a quantity of 3 opens three rows; in the case before, one row and 2.5
  // make two.
  EXPECT_EQ(vehicleRowsFor({}, d("3")).size(), 3u);
}

TEST_F(VehicleLines, ASaveStoppedAfterItsVehiclesLeavesNoVehicleBehind) {
  // The line keys are used up: the vehicles are written first in the unit,
  // then the first line finds no key, and the whole save is undone.
  engine::Table& lines = inv::testing::tableOf(session, "tpurl");
  // This is the highest key nine digits can hold, so the next line key cannot be formed. The row
  // belongs to another document, which keeps it out of the lines looked up for the purchase under
  // test.
  lines.appendRecord({{"unq", "000099"}, {"eunq", "999999999"}});
  lines.flush();
  // Taken after the planted row is stored, so that row is not mistaken for something the failed
  // save left behind.
  const auto before = stockState();
  const auto recount = recountDifferences(session);
  const VehicleSaveResult r = save(vehPurchase, kVehPurchase, vehicleEntry(kBike, "2"), LineMode::Add, "", {},
                                   {vehicle("K-1"), vehicle("K-2")});
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(r.vehicles.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"No more codes are free in " + lines.name()});
  // An undone append stays as a row marked deleted, which nothing reads.
  auto live = [](std::vector<std::vector<std::string>> tables) {
    // Strips the deleted rows from both snapshots before they are compared. Without this the
    // undone vehicle rows would make the states differ although the save was properly rolled back.
    for (auto& rows : tables) std::erase_if(rows, [](const std::string& r) { return r.starts_with('*'); });
    return tables;
  };
  EXPECT_EQ(live(stockState()), live(before)) << "no vehicle stored, no stock moved";
  EXPECT_TRUE(offeredVehicles(session, vehPurchase, kBike, kPack, false).empty());
  EXPECT_EQ(checkNewVehicles(session, kBike, {vehicle("K-1")}, d("1")).refusal, "") << "K-1 may be typed again";
  EXPECT_TRUE(linesOf("tpurld", kVehPurchase, {"erunq"}).empty());
  EXPECT_EQ(totalsRuns, 0);
  EXPECT_EQ(recountDifferences(session), recount);
}

// One entry of quantity 3 is split into three lines of 1 x 500, and the discount is worked out per
// line: 20 a piece gives 20 on each, ten percent gives 50. The amount stays 500 because the
// discount is held in its own field.
TEST_F(VehicleLines, ThreeNewVehiclesBecomeThreeLinesWithTheirDiscountEach) {
  struct Case {
    const char* name;
    int type;
    const char* value;
    double discount;
    const char* installation;
  } cases[] = {{"per piece 20", 3, "20", 20, ""}, {"ten percent", 1, "10", 50, "KQ1108"}};
  // Counts on across the cases. The first case leaves NEW-1 to NEW-3 stored, so the second must
  // use NEW-4 to NEW-6 or it would be refused for duplicate chassis.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kq(c.installation, false);
    const auto recount = recountDifferences(session);
    VehicleLineEntry e = vehicleEntry(kBike, "3", "500");
    e.tdisctype = c.type;
    e.tdisc = d(c.value);
    std::vector<NewVehicle> typed;
    for (int i = 0; i < 3; ++i) {
      NewVehicle v = vehicle(("NEW-" + std::to_string(++n)).c_str(), "ENG");
      v.pdiNo = "7";
      v.pdiDate = "20240601";
      // The month and year of manufacture are stored as typed in the vehicle's "date" field, which
      // is where the check below looks for them.
      v.mfg = "05/2024";
      typed.push_back(v);
    }
    const VehicleSaveResult r = save(vehPurchase, kVehPurchase, e, LineMode::Add, "", {}, typed);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    ASSERT_EQ(r.lines.size(), 3u);
    ASSERT_EQ(r.vehicles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto line = inv::testing::onlyRow(session, "tpurl", "eunq", r.lines[i], {"qty", "amt", "tdiscamt", "f_mbook"});
      EXPECT_DOUBLE_EQ(line[0].asNumber(), 1);
      EXPECT_DOUBLE_EQ(line[1].asNumber(), 500);
      EXPECT_DOUBLE_EQ(line[2].asNumber(), c.discount);
      EXPECT_EQ(engine::trimmed(line[3].asText()), "P04");
      const auto detail = inv::testing::onlyRow(session, "tpurld", "eunq", r.lines[i], {"f_mbatch", "batch", "qty"});
      EXPECT_EQ(engine::trimmed(detail[0].asText()), r.vehicles[i]);
      EXPECT_EQ(engine::trimmed(detail[1].asText()), typed[i].chassis);
      EXPECT_EQ(batchField(r.vehicles[i].c_str(), "purunq"), kVehPurchase);
      EXPECT_DOUBLE_EQ(batchQty(r.vehicles[i].c_str()), 1);
      EXPECT_EQ(batchField(r.vehicles[i].c_str(), "date"), "05/2024");
      // On the installation KQ1108 the typed PDI number and date are not stored: the vehicle keeps
      // 0 and a blank date. With a blank installation the typed 7 and 20240601 are kept.
      const bool pdi = std::string(c.installation) != "KQ1108";
      EXPECT_DOUBLE_EQ(number("BATCH", {{"code", r.vehicles[i]}}, "pdino"), pdi ? 7 : 0);
      EXPECT_EQ(batchField(r.vehicles[i].c_str(), "pdidate"), pdi ? "20240601" : "");
    }
    EXPECT_EQ(std::stoll(r.vehicles[1]), std::stoll(r.vehicles[0]) + 1) << "keys counted up";
    EXPECT_EQ(std::stoll(r.lines[2]), std::stoll(r.lines[0]) + 2);
    EXPECT_EQ(recountDifferences(session), recount);
  }
  EXPECT_EQ(totalsRuns, 2) << "one totals run per save";
}

// The ticks decide how many lines are written, not the quantity typed. One sold vehicle among the
// ticks refuses the whole save, so kV1 is not sold either. The item limit does not cut the pick
// short: with a limit of 3 the five lines are written and the message follows.
TEST_F(VehicleLines, TheMultiplePickWritesALinePerTickedVehicle) {
  // Under these settings an entry with no vehicle and no ticks writes nothing and says nothing,
  // whereas the test of the checks expects "error in Serial No." for an entry without a vehicle.
  kq("KQ1110", false);
  struct Case {
    const char* name;
    std::vector<std::string> picked;
    int limit;
    std::size_t lines;
    std::vector<std::string> messages;
  } cases[] = {
      {"three ticks", {kV1, kV2, kV3}, 0, 3, {}},
      {"nothing ticked", {}, 0, 0, {}},
      {"five on a limit of three", {kV1, kV2, kV3, kV4, kV5}, 3, 5, {"Invoice Item Limit is Over"}},
      {"one of them sold meanwhile", {kV1, kSold}, 0, 0, {"Serial No. not available, Please Check"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = stockState();
    const auto recount = recountDifferences(session);
    ui.calls.clear();
    // The quantity typed only has to differ from 0, and stock is not checked.
    const VehicleSaveResult r =
        save(vehSale, kVehSale, vehicleEntry(kBike, "1", "84.7458"), LineMode::Add, "", c.picked, {}, c.limit);
    EXPECT_EQ(r.lines.size(), c.lines);
    EXPECT_EQ(messages(), c.messages);
    // Holds for these cases because the one case with a limit also exceeds it. A new case that
    // stays within its limit would need its own expected value.
    EXPECT_EQ(r.itemLimitReached, c.limit > 0);
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.lines[i], {"qty", "amt"});
      EXPECT_DOUBLE_EQ(line[0].asNumber(), 1);
      // 1 x 84.7458 is 84.7458, which rounds to 84.75.
      EXPECT_DOUBLE_EQ(line[1].asNumber(), 84.75) << "one vehicle at the rate, to the paisa";
      EXPECT_EQ(batchField(c.picked[i].c_str(), "saleunq"), kVehSale);
    }
    // A case that wrote no lines must leave the stock untouched by itself; this is checked before
    // the deletion below could hide a change.
    if (r.lines.empty()) {
      EXPECT_EQ(stockState(), before);
    }
    EXPECT_EQ(recountDifferences(session), recount);
    // Each case starts from no lines.
    for (const std::string& eunq : r.lines) ASSERT_TRUE(deleteLine(session, vehSale, eunq, generalLineRules(), handOffs));
    // Deleting the lines must bring the stock back exactly, vehicles included. The next case
    // relies on this, since kV1 is ticked in three of them.
    EXPECT_EQ(stockState(), before);
  }
}

// The last flag chooses the order: true sorts by PDI number as a number, false by chassis. The
// sold bike is missing from both lists, and naming it as the edit's own vehicle raises the count
// from 5 to 6.
TEST_F(VehicleLines, ThePickOffersTheStoredPdiNumberInPdiOrderOrByChassis) {
  const auto pdiOrder = offeredVehicles(session, vehSale, kBike, kPack, true);
  std::vector<long long> numbers;
  for (const OfferedVehicle& v : pdiOrder) numbers.push_back(v.pdiNo);
  EXPECT_EQ(numbers, (std::vector<long long>{1, 3, 4, 12, 30}));
  // PDIENABLE off: by chassis, still with the stored PDI numbers.
  const auto byChassis = offeredVehicles(session, vehSale, kBike, kPack, false);
  ASSERT_EQ(byChassis.size(), 5u);
  EXPECT_EQ(byChassis.front().chassis, "CH-1");
  EXPECT_EQ(byChassis.front().pdiNo, 12);
  // A purchase offers vehicles not bought in; an edit offers its own vehicle.
  EXPECT_TRUE(offeredVehicles(session, vehPurchase, kBike, kPack, false).empty());
  EXPECT_EQ(offeredVehicles(session, vehSale, kBike, kPack, false, kSold).size(), 6u);
}

// Neither scooter has a purchase key, as purchases ignore the serials of this product. The two
// rows differ in their sale key, and that decides: SC-1 without one is offered, SC-2 with one is
// not.
TEST_F(VehicleLines, ScootersOnSaleAreOfferedWhileUnsoldNotEverOne) {
  add("BATCH", {{"code", "000000301"}, {"batch", "SC-1"}, {"f_mprd", kScooter}, {"f_mpack", kPack}});
  add("BATCH", {{"code", "000000302"}, {"batch", "SC-2"}, {"f_mprd", kScooter}, {"f_mpack", kPack},
                {"saleunq", "000008"}});
  std::vector<std::string> offered;
  for (const OfferedVehicle& v : offeredVehicles(session, vehSale, kScooter, kPack, false)) offered.push_back(v.code);
  EXPECT_EQ(offered, std::vector<std::string>{"000000301"});
}

// The rate is the VAT-paid rate with the tax taken out, rounded to four places: 100 / 1.18 =
// 84.7458 and 128 / 1.28 = 100. T00 keeps the current 90, while F00 takes the full 128 although a
// rate of 5 is given. A VAT-paid rate of 0 leaves the current rate alone.
TEST(VehicleFigures, RateFromTheVatPaidRateAndTheAmountToThePaisa) {
  struct Case {
    const char* name;
    const char* vatPaid;
    const char* category;
    const char* rate;
    const char* current;
    const char* expected;
    const char* amount;
  } cases[] = {
      {"18 percent", "100", "T18", "18", "0", "84.7458", "84.75"},
      {"28 percent", "128", "T28", "28", "0", "100", "100.00"},
      {"taxable at 0 keeps the rate", "128", "T00", "0", "90", "90", "90.00"},
      {"exempt takes the VAT-paid rate", "128", "F00", "5", "0", "128", "128.00"},
      {"no VAT-paid rate keeps the rate", "0", "T18", "18", "75.5", "75.5", "75.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decimal rate = vehicleRate(d(c.vatPaid), c.category, d(c.rate), d(c.current), 4);
    EXPECT_EQ(rate, d(c.expected));
    // The amount is worked out from the rate after its rounding to four places and is then rounded
    // to two, as in a saved line.
    EXPECT_EQ(Amount::of(Decimal::whole(1) * rate).text(), c.amount);
  }
}

// VAT and CST never apply together here. A CST rate displaces VAT even in state, out of state VAT
// falls away even where the CST rate is 0, and F00 sets both to 0 whatever rates are passed in.
TEST(VehicleFigures, TaxPercentsAndTheCategoriesOfTheDocumentsDate) {
  struct Case {
    const char* name;
    const char* category;
    const char* rate;
    const char* cst;
    bool outOfState;
    const char* vat;
    const char* cstOut;
  } cases[] = {
      {"in state", "T12", "12", "0", false, "12", "0"},
      {"out of state with no CST rate", "T12", "12", "0", true, "0", "0"},
      {"out of state", "T12", "12", "2", true, "0", "2"},
      {"a CST rate", "T12", "12", "2", false, "0", "2"},
      {"exempt", "F00", "12", "2", true, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VehicleTaxPercents p = vehicleTaxPercents(c.category, d(c.rate), d(c.cst), c.outOfState);
    EXPECT_EQ(p.vat, d(c.vat));
    EXPECT_EQ(p.cst, d(c.cstOut));
  }
  // The starting date itself counts as in force, the day before does not. A blank starting date
  // puts the categories in force for any document, here even one of 2010.
  EXPECT_FALSE(vehicleGstCategories("20170701", "20170630"));
  EXPECT_TRUE(vehicleGstCategories("20170701", "20170701"));
  EXPECT_TRUE(vehicleGstCategories("", "20100101"));
}

// Text over its field's length is refused, not cut, so the cases sit on both sides of a limit
// where they can: a chassis of 30 is kept and one of 31 is not. An empty result means the cell was
// cleared, while no result means the typed value is rejected. Dates are checked against the
// calendar and returned year first.
TEST(VehicleFigures, DetailCellsTakeTrimmedCapitalsWithinTheirFields) {
  struct Case {
    const char* name;
    VehicleCell cell;
    std::string typed;
    std::optional<std::string> kept;
  } cases[] = {
      {"chassis in capitals", VehicleCell::Chassis, "  mb1ab12c ", "MB1AB12C"},
      {"chassis of 30", VehicleCell::Chassis, std::string(30, 'a'), std::string(30, 'A')},
      {"chassis of 31", VehicleCell::Chassis, std::string(31, 'A'), std::nullopt},
      {"colour of 16", VehicleCell::Colour, std::string(16, 'R'), std::nullopt},
      {"model of 15", VehicleCell::Model, std::string(15, 'm'), std::string(15, 'M')},
      {"battery of 21", VehicleCell::Battery, std::string(21, '1'), std::nullopt},
      {"key of 20", VehicleCell::Key, std::string(20, 'k'), std::string(20, 'K')},
      {"engine of 31", VehicleCell::Engine, std::string(31, 'E'), std::nullopt},
      {"month 12", VehicleCell::Mfg, "12/2024", "12/2024"},
      {"month 13", VehicleCell::Mfg, "13/2024", std::nullopt},
      {"month 00", VehicleCell::Mfg, "00/2024", std::nullopt},
      {"two-digit year", VehicleCell::Mfg, "05/24", std::nullopt},
      {"blank mfg", VehicleCell::Mfg, "  ", ""},
      {"PDI of six digits", VehicleCell::PdiNo, "999999", "999999"},
      {"PDI of seven", VehicleCell::PdiNo, "1000000", std::nullopt},
      {"PDI not a number", VehicleCell::PdiNo, "12a", std::nullopt},
      {"a real PDI date", VehicleCell::PdiDate, "29/02/2024", "20240229"},
      {"30 February", VehicleCell::PdiDate, "30/02/2024", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vehicleCellValue(c.cell, c.typed), c.kept);
  }
}

TEST_F(VehicleLines, KeysOfOneSaveAreDrawnOnceAndCountedUpPastDeletedRows) {
  engine::Table& lines = inv::testing::tableOf(session, "twsll");
  lines.appendRecord({{"unq", "000099"}, {"eunq", "000000041"}});
  // The row with key 41 is deleted, yet the counter starts at 42. Reusing the key of a deleted row
  // could tie a new line to details that still carry the old key.
  lines.deleteRecord();
  lines.flush();
  KeyCounter keys(lines, "eunq", 9);
  EXPECT_EQ(keys.next(), "000000042");
  // No row with key 42 has been written in between, so the counter must go on from its own last
  // key and not read the table again.
  EXPECT_EQ(keys.next(), "000000043");
  add("BATCH", {{"code", "999999998"}, {"batch", "LAST"}});
  KeyCounter full(inv::testing::tableOf(session, "BATCH"), "code", 9);
  // From 999999998 one nine-digit key is left. After it the counter returns nothing instead of
  // wrapping round or growing to ten digits, which is what lets a save stop and be undone.
  EXPECT_EQ(full.next(), "999999999");
  EXPECT_EQ(full.next(), std::nullopt);
}

}  // namespace
}  // namespace orv::programs::lines

namespace orv::programs::lines {
namespace {

// Code and chassis are built from the PDI number, so an expected "C30" shows directly which row
// was chosen, whatever order the rows were given in.
VehiclePick pickOf(const std::vector<long long>& pdis) {
  std::vector<OfferedVehicle> v;
  for (long long p : pdis) v.push_back({"C" + std::to_string(p), "CH" + std::to_string(p), "EN", p});
  return VehiclePick(v);
}

// Given 12, 1 and 30, the list holds 1, 12, 30 as rows 0, 1 and 2, and toggle takes the row's
// place in that order. Rows 2 and 0 are ticked in that sequence, yet the chosen codes come back in
// list order, C1 before C30.
TEST(VehiclePickList, TicksAndTheSearchByPdiNumber) {
  VehiclePick pick = pickOf({12, 1, 30});
  EXPECT_EQ(pick.rows()[0].pdiNo, 1) << "ordered by PDI number";
  pick.toggle(1);
  pick.toggle(1);
  EXPECT_EQ(pick.tickedCount(), 0) << "Space twice leaves the row unticked";
  EXPECT_TRUE(pick.chosen().empty()) << "Save & Exit with nothing ticked chooses nothing";
  pick.toggle(2);
  pick.toggle(0);
  EXPECT_EQ(pick.tickedCount(), 2);
  EXPECT_EQ(pick.chosen(), (std::vector<std::string>{"C1", "C30"}));

  struct Case {
    const char* name;
    std::vector<long long> pdis;
    std::string keys;
    // One entry per key pressed: the row highlighted after it, or none when nothing matches.
    std::vector<std::optional<int>> highlights;
    std::string search;
  } cases[] = {
      {"1 then 12", {1, 12}, "12", {0, 1}, "12"},
      {"no 1: the 1 is dropped, 2 searches 2", {2, 12}, "12", {std::nullopt, 0}, "2"},
      {"a letter finds nothing", {1}, "a", {std::nullopt}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehiclePick p = pickOf(c.pdis);
    std::vector<std::optional<int>> got;
    // Each key is added to the search so far and matched against whole numbers, so with 2 and 12
    // listed the key 1 finds nothing, although 12 begins with it. The failed 1 is dropped, the
    // next key searches for 2 alone and finds row 0.
    for (char k : c.keys) got.push_back(p.typed(k));
    EXPECT_EQ(got, c.highlights);
    EXPECT_EQ(p.search, c.search);
  }
  // The typed text is trimmed before the search, and the answer is the row's place in the list,
  // not its PDI number.
  EXPECT_EQ(pickOf({1, 12}).find(" 12 "), 1);
  EXPECT_EQ(pickOf({1, 12}).find("7"), std::nullopt) << "Entry Not Found";
}

}  // namespace
}  // namespace orv::programs::lines
