// The vehicle dealer's return line of a party note: a vehicle comes back by
// its chassis, a part by the line. Which chassis may come back, what the
// line and its serial row store, the refusals that write nothing, the bill
// it names, the price row it makes and the tax figures of the screen. Each
// case ends with a stock check that must find what it found before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "data/company_globals.h"
#include "lines_fixture.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/lines/vehicle_returns.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using testing::kPack;
using testing::kPcs;

// These keys tie the fixture to the cases: SetUp stores a row under each of them and the tests
// name vehicles, bills and the note by key alone. The chassis keys sort in the order they are
// declared, which the expected lists rely on when they put kSold31 before kSold32.
constexpr const char* kBike = "M00001";  // kept per serial
constexpr const char* kPart = "M00003";  // a spare part, not kept per serial
constexpr const char* kOtherPack = "000002";
constexpr const char* kBill31 = "000021";
constexpr const char* kBill32 = "000022";
constexpr const char* kNoteKey = "000030";
constexpr const char* kInStock = "000000101";
constexpr const char* kInStock2 = "000000102";
constexpr const char* kSold31 = "000000103";
constexpr const char* kSold32 = "000000104";
constexpr const char* kNeverIn = "000000105";
constexpr const char* kOutNotSold = "000000106";
constexpr const char* kOtherPackSold = "000000107";

// Meant for literals known to parse: the result is dereferenced without a check, so a misspelt
// figure has no value to give.
Decimal d(const char* t) { return *Decimal::parse(t); }

// A vehicle dealer: bikes bought in (two in stock, two sold on bills 31 and
// 32, one never received, one gone out other than by a sale, one of another
// pack), spare parts of which bill 31 sold 3, and a party note (SCR) of the
// same party to take them back on.
class VehicleReturns : public testing::LinesCompany {
 protected:
  // The order of the steps matters. Masters and stock rows come first, then the bill headers, then
  // the sales that post against them, then two chassis rows written by hand, and last the snapshot
  // that every later stock check is measured against. A row added after that snapshot can show up
  // as a difference in any case that checks the stock.
  void SetUp() override {
    LinesCompany::SetUp();
    data::CompanyGlobals& g = data::companyGlobals(session);
    g.BUSSTYPE = 4;
    g.BUSSDIV = 2;
    g.VATRTROUND = 4;
    // Two quantity decimals are what the typed checks rely on: 1.001 is refused, and the message
    // speaks of 6 digits and 2 decimals.
    g.QTYDECIMAL = 2;
    add("bk", {{"code", "S05"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("mpack", {{"code", kOtherPack}, {"name", "DELUXE"}});
    add("mas", {{"code", "R10001"}, {"name", "RIDER"}});
    // The party outside the state, needed only for the tax percent cases. The bills and the note
    // all belong to R10001.
    add("mas", {{"code", "R20001"}, {"name", "FAR RIDER"}, {"outofstat", true}});
    // Holds both a full rate of 14 and a CST rate of 2, so the tax test can tell which of the two
    // is picked and into which figure it goes.
    add("stc", {{"code", "T14"}, {"name", "CST 2%"}, {"strate", 14}, {"cst", 2}});
    for (const char* p : {kBike, kPart}) {
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 2}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    }
    // The lotwise mark is what sets the bike apart from the part: a line of this product must name
    // a chassis even when it is entered as a parts return.
    add("prd", {{"code", kBike}, {"name", "BIKE 100"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"}, {"f_mstcat", "T12"},
                {"lotwise", true}});
    add("prd", {{"code", kPart}, {"name", "MIRROR"}, {"f_mcmpny", "010"}, {"f_mgrp", "004"}, {"f_mstcat", "T12"}});
    // A bike that is in gets a purchase key and quantity 1. The one never received gets an empty
    // purchase key and quantity 0, so it is out of stock without ever having been sold.
    const struct {
      const char* code;
      const char* chassis;
      const char* pack;
      bool in;
    } bikes[] = {{kInStock, "CH-1", kPack, true},   {kInStock2, "CH-2", kPack, true}, {kSold31, "CH-3", kPack, true},
                 {kSold32, "CH-4", kPack, true},    {kNeverIn, "CH-5", kPack, false}};
    for (const auto& b : bikes)
      add("BATCH", {{"code", b.code}, {"batch", b.chassis}, {"rsn", std::string("EN") + b.chassis}, {"f_mprd", kBike},
                    {"f_mpack", b.pack}, {"purunq", b.in ? "000009" : ""}, {"qty", b.in ? 1 : 0}});
    // Four bikes, matching the four chassis rows just added with quantity 1. This must run before
    // the sales below, which take their quantities out of these opening figures.
    setStock(kBike, "000003", 4);
    setStock(kPart, "000004", 10);
    // Bill numbers are stored right-aligned in ten characters, while the tests type plain "31" or
    // "32". The number and the date together find the bill, so both dates matter to the bill
    // cases.
    add("twslh", {{"unq", kBill31}, {"f_mbook", "S05"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "        31"}});
    add("twslh", {{"unq", kBill32}, {"f_mbook", "S05"}, {"date", "20240611"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "        32"}});
    add("twslh", {{"unq", kNoteKey}, {"f_mbook", "SCR"}, {"date", "20240615"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "CN1"}, {"crdtype", 1}});
    // The two routes differ in book and kind: sales go out through the first, and every return in
    // these tests goes through the second.
    sales = inv::routeDocument(session, inv::DocumentKind::SLI, "S05", "salinv");
    party = inv::routeDocument(session, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    // The sales go through the real save routines, so the chassis rows, the stock tables and the
    // bill lines agree with one another as they would after normal entry.
    sell(kBill31, kSold31);
    sell(kBill32, kSold32);
    // Three parts on bill 31 set the ceiling for the typed bill test: two may come back, then one
    // more, then none.
    LineEntry parts = entry(kPart, 3, 200, kPcs);
    ASSERT_TRUE(saveLine(session, sales, kBill31, parts, LineMode::Add, "", generalLineRules(), handOffs).saved)
        << ::testing::PrintToString(messages());
    // Gone out, but by a document of no bill book (a stock issue): not a sale.
    add("BATCH", {{"code", kOutNotSold}, {"batch", "CH-6"}, {"f_mprd", kBike}, {"f_mpack", kPack},
                  {"purunq", "000009"}, {"saleunq", "000099"}, {"qty", 0}});
    // Marked sold on bill 31, but of another pack than the line's.
    add("BATCH", {{"code", kOtherPackSold}, {"batch", "CH-7"}, {"f_mprd", kBike}, {"f_mpack", kOtherPack},
                  {"purunq", "000009"}, {"saleunq", kBill31}, {"qty", 0}});
    // Hooked in only after the sales, with the counter set to zero, so totalsRuns counts nothing
    // but the returns and deletions a test makes itself.
    handOffs.totals = [this](Session&, const inv::DocumentContext&, std::string_view) { ++totalsRuns; };
    totalsRuns = 0;
    // Taken last, so that the opening stock and the hand-written rows, which have no documents
    // behind them, count as known differences and not as damage done by a test.
    before = stockCheck();
  }

  // A product's quantity is held in four places: on the product, on its pack row, per branch and
  // per branch and pack. All four must start equal. The first two are updates of rows that must
  // exist already, as a missing one is passed over without a message; the last two are new rows,
  // so a second call for the same product would add them twice.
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

  // Sells one bike at 50000 on the given bill. The tests call it too, to send a returned chassis
  // out again. A failed ASSERT here leaves only this helper, so the calling test goes on and its
  // own checks must notice.
  void sell(const char* bill, const char* chassis) {
    VehicleLineEntry e;
    e.product = kBike;
    e.pack = kPack;
    e.unit = kPcs;
    e.category = "T12";
    e.qty = d("1");
    e.rate = d("50000");
    e.vehicle = chassis;
    const VehicleSaveResult r = saveVehicleLines(session, sales, bill, e, LineMode::Add, "", {}, {}, handOffs);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  }

  // The stock check: every figure where the running stock differs from a
  // recount of the documents (the opening stock has none behind it, so a
  // case must leave the same differences as it found).
  std::map<std::string, std::string> stockCheck() {
    // Keyed by table and row, so a difference that moves from one row to another is seen even when
    // its size stays the same.
    std::map<std::string, std::string> out;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      if (x.field != "qty") continue;
      // The figures arrive as text and are compared as numbers, so "4" against "4.00" is no
      // difference. The tolerance below drops what is left by floating point, and a real gap of
      // 0.5 is kept as "0.500000".
      const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
      if (std::fabs(gap) > 1e-9) out[x.table + " " + x.row] = std::to_string(gap);
    }
    return out;
  }

  // A complete entry that should save as it stands when the chassis is out on a sale; each test
  // then changes just the field it is about. The paid rate is the rate with 12% on it: 50000 *
  // 1.12 = 56000.
  VehicleReturnEntry bike(const char* chassis) {
    VehicleReturnEntry e;
    e.product = kBike;
    e.pack = kPack;
    e.unit = kPcs;
    e.category = "T12";
    e.chassis = chassis;
    e.qty = d("1");
    e.rate = d("50000");
    e.netrate = d("56000");
    return e;
  }
  // Built from the bike entry, so pack, unit and category are shared. The empty chassis is allowed
  // only because partsReturn is set and the product is not kept per serial. The paid rate follows
  // the same 12%: 200 * 1.12 = 224.
  VehicleReturnEntry part(const char* qty) {
    VehicleReturnEntry e = bike("");
    e.product = kPart;
    e.partsReturn = true;
    e.qty = d(qty);
    e.rate = d("200");
    e.netrate = d("224");
    return e;
  }
  // Always on the one note and through its route. An edit must be given the eunq returned by the
  // earlier save, since the default empty key fits only a new line.
  VehicleReturnResult save(const VehicleReturnEntry& e, LineMode mode = LineMode::Add, const std::string& eunq = "") {
    return saveVehicleReturnLine(session, party, kNoteKey, e, mode, eunq, handOffs);
  }
  // Lists by chassis, not by PDI number. On an edit, current names the chassis the line already
  // holds, which is back in stock and would otherwise be missing from the list.
  std::vector<std::string> offered(const char* pack = kPack, const char* current = "") {
    std::vector<std::string> out;
    for (const OfferedVehicle& v : returnableChassis(session, kBike, pack, false, current)) out.push_back(v.code);
    return out;
  }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }
  double stockOf(const char* product) { return number("prd", {{"code", product}}, "qty"); }
  // The tests read these columns by position: note key, chassis key, chassis text, quantity, book.
  // Changing the order breaks the comparison of the whole row and the use of index 1 for the
  // chassis key.
  std::vector<std::vector<engine::Value>> serialRowsOf(const std::string& eunq) {
    return inv::testing::rowsWhere(session, "twsld", "eunq", eunq, {"unq", "f_mbatch", "batch", "qty", "f_mbook"});
  }
  // Everything a refused save might have touched: the stock tables, the note lines, their serial
  // rows and the price rows. Comparing it before and after shows that a refusal left no
  // half-written line behind.
  std::vector<std::vector<std::string>> everything() {
    std::vector<std::vector<std::string>> all = stockState();
    for (const char* t : {"twsll", "twsld", "rate"}) all.push_back(testing::wholeTable(session, t));
    return all;
  }
  // Compares with the snapshot and not with an empty map, because the opening stock differs from
  // the recount from the start.
  void expectCleanStock() { EXPECT_EQ(stockCheck(), before); }

  inv::DocumentContext sales, party;
  std::map<std::string, std::string> before;
};

// Each case spoils one field of an entry that is otherwise good, so the message and the focus can
// come from that field alone. Quantities of 1000000 and 1.001 are not one unit either, yet the
// digits message is expected: the figure limits are checked before the rule of one vehicle to a
// line.
TEST_F(VehicleReturns, TypedChecksRefuseInOrderAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(VehicleReturnEntry&)> change;
    std::string message, focus;
  };
  // Asked of the session instead of written out, so the expected text follows whatever name the
  // company uses for a serial.
  const std::string word = serialWord(session);
  const std::vector<Case> cases = {
      {"no product", [](VehicleReturnEntry& e) { e.product = ""; }, "error in model name", "Model"},
      {"no pack", [](VehicleReturnEntry& e) { e.pack = ""; }, "error in pack name", "Pack/Size"},
      {"no unit", [](VehicleReturnEntry& e) { e.unit = ""; }, "error in unti name", "Unit"},
      {"no chassis", [](VehicleReturnEntry& e) { e.chassis = ""; }, "error in " + word, "Chassis"},
      {"no chassis on a parts return of a serial-kept product",
       [](VehicleReturnEntry& e) {
         e.chassis = "";
         e.partsReturn = true;
       },
       "error in " + word, "Chassis"},
      {"no tax category", [](VehicleReturnEntry& e) { e.category = ""; }, "error in tax category ", "Tax Type"},
      {"zero quantity", [](VehicleReturnEntry& e) { e.qty = Decimal(); }, "Zero Quantity not acceptable", "Qty"},
      {"two on one chassis", [](VehicleReturnEntry& e) { e.qty = d("2"); }, kOneVehicleOneUnit, "Qty"},
      {"quantity of seven digits", [](VehicleReturnEntry& e) { e.qty = d("1000000"); },
       "Qty takes up to 6 digits and 2 decimals", "Qty"},
      {"quantity beyond QTYDECIMAL", [](VehicleReturnEntry& e) { e.qty = d("1.001"); },
       "Qty takes up to 6 digits and 2 decimals", "Qty"},
      {"rate of eight digits", [](VehicleReturnEntry& e) { e.rate = d("10000000"); },
       "Rate takes up to 7 digits and 5 decimals", "Rate"},
      {"rate of six decimals", [](VehicleReturnEntry& e) { e.rate = d("1.000001"); },
       "Rate takes up to 7 digits and 5 decimals", "Rate"},
      {"vat paid rate negative", [](VehicleReturnEntry& e) { e.netrate = d("-5"); },
       "Vat Paid Rate takes up to 7 digits and 5 decimals", "Vat Paid Rate"},
      {"discount of three decimals", [](VehicleReturnEntry& e) { e.tdisc = d("1.005"); },
       "Disc. takes up to 7 digits and 2 decimals", "Disc."},
      {"scheme of eight digits", [](VehicleReturnEntry& e) { e.sch = d("10000000"); },
       "Scheme takes up to 7 digits and 2 decimals", "Scheme"},
  };
  // One snapshot serves all the cases, since none of them may write. A write by an early case
  // would make all the later ones fail as well.
  const auto state = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleReturnEntry e = bike(kSold31);
    c.change(e);
    // The calls gather over the whole test; without clearing them, the messages of earlier cases
    // would be compared too.
    ui.calls.clear();
    const VehicleReturnResult r = save(e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(everything(), state);
  }
  // A refusal must stop before the totals are handed on, not just before the rows are written.
  EXPECT_EQ(totalsRuns, 0);
  expectCleanStock();
}

// A quantity of 0 is not enough to be returnable. The four refused chassis each lack one thing:
// one is still in stock, one was never received, one has a sale key that belongs to no bill, and
// one was sold in another pack than the entry names.
TEST_F(VehicleReturns, OnlyAChassisOutOnASaleComesBackAndOnlyOnce) {
  struct Case {
    const char* name;
    const char* chassis;
    bool offered;
  } cases[] = {
      {"in stock", kInStock, false},
      {"never received", kNeverIn, false},
      {"gone out by no sale", kOutNotSold, false},
      {"of another pack", kOtherPackSold, false},
      {"sold on bill 31", kSold31, true},
      {"sold on bill 32", kSold32, true},
  };
  const std::vector<std::string> list = offered();
  const auto state = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counting, not just searching, also catches a chassis that is listed twice.
    EXPECT_EQ(std::count(list.begin(), list.end(), c.chassis), c.offered ? 1 : 0);
    if (c.offered) continue;
    ui.calls.clear();
    // Passed to the save all the same, it is refused under the locks.
    EXPECT_FALSE(save(bike(c.chassis)).saved);
    EXPECT_EQ(messages(), std::vector<std::string>{serialWord(session) + kChassisNotOut});
    EXPECT_EQ(everything(), state);
  }
  // Read before the return, so the check below is for a rise of exactly one whatever the sales in
  // SetUp left.
  const double bikes = stockOf(kBike);
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(batchQty(kSold31), 1);
  // The note takes the place of the purchase that first brought the bike in, so the chassis row
  // now names the document it last came in on.
  EXPECT_EQ(text("BATCH", "code", kSold31, "purunq"), kNoteKey);
  EXPECT_EQ(stockOf(kBike), bikes + 1);
  // Exactly one serial row, and its quantity is negative: a return is stored as a sale of -1,
  // which is why the stock goes up by 1.
  EXPECT_EQ(serialRowsOf(r.eunq), (std::vector<std::vector<engine::Value>>{
                                      {engine::Value(kNoteKey), engine::Value(kSold31), engine::Value("CH-3"),
                                       engine::Value(-1.0), engine::Value("SCR")}}));
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "ttype"), "R");
  EXPECT_EQ(number("twsll", {{"eunq", r.eunq}}, "qty"), -1);
  EXPECT_EQ(totalsRuns, 1);
  // Back in stock, the same chassis cannot come back a second time.
  ui.calls.clear();
  EXPECT_FALSE(save(bike(kSold31)).saved);
  EXPECT_EQ(batchQty(kSold31), 1);
  // The list is drawn afresh after the save: the returned chassis has left it and the one on bill
  // 32 has stayed.
  EXPECT_EQ(offered(), std::vector<std::string>{kSold32});
  expectCleanStock();
}

TEST_F(VehicleReturns, AChassisBroughtBackIsOfferedForSaleAgainWithPdiOnOrOff) {
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  // Back in stock, it keeps bill 31's mark beside the note's.
  EXPECT_EQ(text("BATCH", "code", kSold31, "saleunq"), kBill31);
  // Takes the PDI choice as an argument, so both ways of listing can be tried whatever the company
  // setting is.
  auto onSale = [&](bool pdi) {
    std::vector<std::string> out;
    for (const OfferedVehicle& v : offeredVehicles(session, sales, kBike, kPack, pdi)) out.push_back(v.code);
    return out;
  };
  struct Case {
    const char* name;
    bool pdi;
  } cases[] = {{"stock by the chassis list", false}, {"stock by PDI", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> list = onSale(c.pdi);
    EXPECT_EQ(std::count(list.begin(), list.end(), kSold31), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), kSold32), 0);  // still out on bill 32
  }
  // Sold again under PDI, it leaves both lists and the count agrees.
  data::companyGlobals(session).PDIENABLE = true;
  // Sold on the other bill on purpose: the sale mark must change from bill 31 to bill 32, which a
  // second sale on bill 31 could not show.
  sell(kBill32, kSold31);
  EXPECT_EQ(batchQty(kSold31), 0);
  EXPECT_EQ(text("BATCH", "code", kSold31, "saleunq"), kBill32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> list = onSale(c.pdi);
    EXPECT_EQ(std::count(list.begin(), list.end(), kSold31), 0);
  }
  expectCleanStock();
}

// An edit has to undo the old chassis and apply the new one in one save. The refused edits come
// first and must leave the line as it was, so the good edit starts from the same state as the
// first save left.
TEST_F(VehicleReturns, AnEditMovesTheOldChassisOutAndTheNewInButKeepsItsProduct) {
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved);
  // The line's own chassis is offered on its edit, beside the others out.
  EXPECT_EQ(offered(kPack, kSold31), (std::vector<std::string>{kSold31, kSold32}));
  struct Refusal {
    const char* name;
    VehicleReturnEntry entry;
    std::string message;
  } refusals[] = {
      {"another product", part("1"), kProductChangeRefused},
      {"a chassis in stock", bike(kInStock), serialWord(session) + kChassisNotOut},
  };
  // Taken after the first save, so it includes the line being edited; a refused edit must not have
  // taken the old chassis out either.
  const auto state = everything();
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    EXPECT_FALSE(save(c.entry, LineMode::Edit, r.eunq).saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(everything(), state);
  }
  // Changes the chassis and the rate together. The first bike goes back to quantity 0, the second
  // comes in with 1, and the amount becomes 1 * 48000.
  VehicleReturnEntry changed = bike(kSold32);
  changed.rate = d("48000");
  ASSERT_TRUE(save(changed, LineMode::Edit, r.eunq).saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(batchQty(kSold31), 0);
  EXPECT_EQ(batchQty(kSold32), 1);
  // Still one serial row: the edit must not leave the old chassis beside the new one on the same
  // line.
  EXPECT_EQ(serialRowsOf(r.eunq).size(), 1u);
  EXPECT_EQ(serialRowsOf(r.eunq).front()[1], engine::Value(kSold32));
  EXPECT_EQ(number("twsll", {{"eunq", r.eunq}}, "amt"), 48000);
  expectCleanStock();
}

// Returned on the note, the bike is then sold on bill 32. Undoing the return would take it out of
// stock a second time, so even an edit that changes nothing but the rate is refused.
TEST_F(VehicleReturns, AnEditIsRefusedOnceTheChassisHasGoneOutAgain) {
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved);
  sell(kBill32, kSold31);
  ASSERT_EQ(batchQty(kSold31), 0);
  const auto state = everything();
  ui.calls.clear();
  VehicleReturnEntry e = bike(kSold31);
  e.rate = d("1");
  EXPECT_FALSE(save(e, LineMode::Edit, r.eunq).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{kReturnedChassisLeft});
  EXPECT_EQ(everything(), state);
  expectCleanStock();
}

// Parts may come back in fractions, which a chassis line may not. A return of 0.5 stores -0.5 on
// the line and adds 0.5 to the stock, with no serial row.
TEST_F(VehicleReturns, APartReturnedByTheLineHasNoSerialRowAndMovesItsQuantity) {
  struct Case {
    const char* qty;
    double moved;
  } cases[] = {{"1", 1}, {"0.5", 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qty);
    // Read anew for each case, because the returns add up over the loop.
    const double parts = stockOf(kPart);
    const VehicleReturnResult r = save(part(c.qty));
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_TRUE(serialRowsOf(r.eunq).empty());
    EXPECT_EQ(number("twsll", {{"eunq", r.eunq}}, "partret"), 1);
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "qty"), -c.moved);
    EXPECT_DOUBLE_EQ(stockOf(kPart), parts + c.moved);
    expectCleanStock();
  }
  // A part without "Parts S/R" is not a vehicle line: it names no chassis.
  VehicleReturnEntry e = part("1");
  // With the mark gone, the empty chassis is no longer excused, although the product itself is not
  // kept per serial.
  e.partsReturn = false;
  ui.calls.clear();
  EXPECT_FALSE(save(e).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"error in " + serialWord(session)});
}

TEST_F(VehicleReturns, APartsLineEditMovesTheOldQuantityOutAndTheNewIn) {
  // Read once, before the first return, because each edit replaces the quantity and does not add
  // to it. Going from 1 to 3 must leave 3 above this figure; an edit that forgot to take the old
  // quantity out would leave 4.
  const double parts = stockOf(kPart);
  const VehicleReturnResult r = save(part("1"));
  ASSERT_TRUE(r.saved);
  struct Case {
    const char* qty;
    double stock;
  } cases[] = {{"3", 3}, {"0.25", 0.25}, {"2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qty);
    ASSERT_TRUE(save(part(c.qty), LineMode::Edit, r.eunq).saved) << ::testing::PrintToString(messages());
    EXPECT_DOUBLE_EQ(stockOf(kPart), parts + c.stock);
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "qty"), -c.stock);
    expectCleanStock();
  }
}

TEST_F(VehicleReturns, TheChassisListGoesByPdiNumberWhenPdiIsOn) {
  engine::Table& batches = inv::testing::tableOf(session, "BATCH");
  // The PDI numbers run against the order of the keys, 5 on the first chassis and 2 on the second,
  // so the two listings must come out reversed. With numbers in key order the test would pass
  // without any sorting.
  for (const auto& [code, pdi] : {std::pair{kSold31, 5}, std::pair{kSold32, 2}}) {
    ASSERT_TRUE(rows::find(batches, {{"code", code}}, "code"));
    batches.replace("pdino", engine::Value(pdi));
  }
  batches.flush();
  struct Case {
    bool pdi;
    std::vector<std::string> order;
  } cases[] = {{false, {kSold31, kSold32}}, {true, {kSold32, kSold31}}};
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const OfferedVehicle& v : returnableChassis(session, kBike, kPack, c.pdi)) got.push_back(v.code);
    EXPECT_EQ(got, c.order) << c.pdi;
  }
}

// Kind 1 is a percentage, 2 a fixed amount and 3 an amount per piece. For 3 at 200 the amount is
// 600: 10% gives 60, 2.50 a piece gives 7.50. The scheme of 5% is 30, taken on the full 600 and
// not on what the discount leaves. In the last case 1.25 * 33.33 = 41.6625 is stored as 41.66,
// 3.33% of it as 1.39, and 0.01 * 1.25 as 0.01.
TEST_F(VehicleReturns, DiscountAndSchemeByTheirKindOnTheAmount) {
  struct Case {
    const char* name;
    int discKind;
    const char* disc;
    int schKind;
    const char* sch;
    const char* qty;
    const char* rate;
    double amt, discount, scheme;
  } cases[] = {
      {"percent and amount", 1, "10", 2, "15", "3", "200", 600, 60, 15},
      {"per piece and percent", 3, "2.50", 1, "5", "3", "200", 600, 7.5, 30},
      {"amount rounded to the paisa", 1, "3.33", 3, "0.01", "1.25", "33.33", 41.66, 1.39, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleReturnEntry e = part(c.qty);
    e.rate = d(c.rate);
    e.tdisctype = c.discKind;
    e.tdisc = d(c.disc);
    e.schtype = c.schKind;
    e.sch = d(c.sch);
    const VehicleReturnResult r = save(e);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "amt"), c.amt);
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "tdiscamt"), c.discount);
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "schamt"), c.scheme);
    EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", r.eunq}}, "tdisctype"), c.discKind);
  }
  expectCleanStock();
}

// The cases build on each other and must keep their order. Bill 31 sold 3 parts: the first return
// leaves 1, the next 2 are refused with 1.00 left, and the last 1 uses it up. The limit holds only
// when number and date find a bill that sold this product, so the same number on another date is
// accepted without one.
TEST_F(VehicleReturns, ATypedBillFoundInTheBooksTakesBackNoMoreThanItSold) {
  struct Case {
    const char* name;
    const char* qty;
    const char* bill;
    const char* date;
    std::string refusal;
  } cases[] = {
      {"two of the three sold on bill 31", "2", "31", "20240610", ""},
      {"two more on bill 31", "2", "31", "20240610", std::string(kBeyondBill) + "31, left to return : 1.00"},
      {"the last one on bill 31", "1", "31", "20240610", ""},
      {"bill 31 of another date: not in the books", "2", "31", "20240612", ""},
      {"a bill of an earlier year", "5", "999", "20230101", ""},
      {"bill 32 holds no parts: taken as it is", "1", "32", "20240611", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleReturnEntry e = part(c.qty);
    e.billNo = c.bill;
    e.billDate = c.date;
    // Taken inside the loop, unlike in the tests where every case is refused, because the accepted
    // cases here change the tables.
    const auto state = everything();
    ui.calls.clear();
    const VehicleReturnResult r = save(e);
    EXPECT_EQ(r.saved, c.refusal.empty());
    if (!c.refusal.empty()) {
      EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(everything(), state);
    } else {
      EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "sr_bn"), c.bill);
      EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "sr_bndt"), c.date);
    }
    expectCleanStock();
  }
  // The vehicle of bill 32 comes back on it; then that bill has none left.
  VehicleReturnEntry e = bike(kSold32);
  e.billNo = "32";
  e.billDate = "20240611";
  ASSERT_TRUE(save(e).saved) << ::testing::PrintToString(messages());
  // This bike is still out on bill 31, so the chassis check has nothing against it. The refusal
  // comes from the count alone: bill 32 sold one bike and that one is already back.
  e.chassis = kSold31;
  ui.calls.clear();
  EXPECT_FALSE(save(e).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{std::string(kBeyondBill) + "32, left to return : 0.00"});
}

// The date is stored as typed even though no bill can be looked up without a number, so no limit
// applies either.
TEST_F(VehicleReturns, ABillDateIsKeptWithoutANumber) {
  VehicleReturnEntry e = bike(kSold31);
  e.billDate = "20240610";
  const VehicleReturnResult r = save(e);
  ASSERT_TRUE(r.saved);
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "sr_bn"), "");
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "sr_bndt"), "20240610");
  EXPECT_EQ(number("twsll", {{"eunq", r.eunq}}, "partret"), 0);
}

// Deleting every price row of the bike lets the save make its own. The loop that does so ends only
// because a deleted row is no longer found; the check on priceRows then confirms that the pack
// really starts with none.
TEST_F(VehicleReturns, APriceRowIsMadeForAPackWithoutOneAndFoundAfter) {
  // The sales made the pack a price row: taken away, the pack has none.
  engine::Table& prices = inv::testing::tableOf(session, "rate");
  while (rows::find(prices, {{"f_mprd", kBike}})) prices.deleteRecord();
  prices.flush();
  ASSERT_TRUE(priceRows(session, kBike, kPack).empty());
  VehicleReturnEntry e = bike(kSold31);
  e.category = "T05";  // the line's choice; the row takes the product's own
  const VehicleReturnResult first = save(e);
  ASSERT_TRUE(first.saved) << ::testing::PrintToString(messages());
  ASSERT_FALSE(first.priceRowMade.empty());
  const std::string code = first.priceRowMade;
  // The stored key has a fixed width of nine characters, and the line below points to the row by
  // it.
  EXPECT_EQ(code.size(), 9u);
  struct Field {
    const char* name;
    std::string want;
  } fields[] = {{"f_mprd", kBike},  {"f_mpack", kPack},      {"f_mstcat", "T12"},
                {"f_mcmpny", "010"}, {"effdate", todayStored()}};
  for (const Field& f : fields) EXPECT_EQ(text("rate", "code", code.c_str(), f.name), f.want) << f.name;
  // The figures start from the paid rate and not from the rate: 56000 / 1.12 = 50000 net, which
  // leaves 6000 of tax. Both use the 12% of the product's own category, although the line was
  // entered under another.
  struct Figure {
    const char* name;
    double want;
  } figures[] = {{"svatpaid", 56000}, {"sprice", 56000}, {"netprice", 56000}, {"sv", 6000}, {"netsv", 50000}};
  for (const Figure& f : figures) EXPECT_DOUBLE_EQ(number("rate", {{"code", code}}, f.name), f.want) << f.name;
  EXPECT_EQ(text("twsll", "eunq", first.eunq.c_str(), "f_mrate"), code);
  // The next line of that product and pack finds the row.
  const VehicleReturnResult second = save(bike(kSold32));
  // A different chassis, but the same product and pack, which is all the price row goes by. An
  // empty priceRowMade tells the caller that nothing new was made.
  ASSERT_TRUE(second.saved);
  EXPECT_TRUE(second.priceRowMade.empty());
  EXPECT_EQ(text("twsll", "eunq", second.eunq.c_str(), "f_mrate"), code);
  EXPECT_EQ(priceRows(session, kBike, kPack).size(), 1u);
  expectCleanStock();
}

// One call lacks the note key, the other edits with a line key of blanks only. Blanks count as
// empty, and both give the same message, so two of them are expected in a row.
TEST_F(VehicleReturns, AnEmptyNoteOrLineKeyIsRefusedBeforeAnythingIsWritten) {
  const auto state = everything();
  ui.calls.clear();
  EXPECT_FALSE(saveVehicleReturnLine(session, party, "", bike(kSold31), LineMode::Add, "", handOffs).saved);
  EXPECT_FALSE(saveVehicleReturnLine(session, party, kNoteKey, bike(kSold31), LineMode::Edit, "  ", handOffs).saved);
  EXPECT_EQ(messages(), (std::vector<std::string>{kNoNoteKey, kNoNoteKey}));
  EXPECT_EQ(everything(), state);
  EXPECT_EQ(totalsRuns, 0);
}

TEST_F(VehicleReturns, TheSerialRowKeyPassesEveryKeyAlreadyStored) {
  // A row marked deleted keeps its key: the next is drawn above it.
  add("twsld", {{"erunq", "0000000500"}, {"unq", "000077"}, {"eunq", "000000077"}});
  // The row belongs to another note and line, so only its key can affect the save. It is flushed
  // as deleted before the save draws a key.
  engine::Table& details = inv::testing::tableOf(session, "twsld");
  ASSERT_TRUE(rows::find(details, {{"erunq", "0000000500"}}, "erunq"));
  details.deleteRecord();
  details.flush();
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved);
  // One above 0000000500, padded to the same ten digits. Going by the live rows alone could hand
  // out a key that a deleted row still holds.
  EXPECT_EQ(text("twsld", "eunq", r.eunq.c_str(), "erunq"), "0000000501");
}

TEST_F(VehicleReturns, DeletingTheLineSendsTheChassisOutAgain) {
  const VehicleReturnResult r = save(bike(kSold31));
  ASSERT_TRUE(r.saved);
  // Uses the general line deletion with the rules of the note's route; it has to undo the serial
  // row as well as the quantity.
  ASSERT_TRUE(deleteLine(session, party, r.eunq, lineRulesFor(party), handOffs)) << ::testing::PrintToString(messages());
  EXPECT_EQ(batchQty(kSold31), 0);
  EXPECT_TRUE(serialRowsOf(r.eunq).empty());
  // Offered again without being sold anew: undoing the return leaves the chassis as it was after
  // the sale on bill 31.
  EXPECT_EQ(offered(), (std::vector<std::string>{kSold31, kSold32}));
  expectCleanStock();
}

// At most one of the two percentages is set in each case. An unknown category gives two zeros and
// no error, so a caller cannot tell it from a tax-free one by the result.
TEST_F(VehicleReturns, TaxPercentsFromTheCategoryAndTheParty) {
  struct Case {
    const char* category;
    const char* party;
    const char* vat;
    const char* cst;
  } cases[] = {
      {"T12", "R10001", "12", "0"},   // in the state: the category's rate
      {"T12", "R20001", "0", "0"},    // out of state: its CST, even 0
      {"T14", "R10001", "0", "2"},    // a CST rate goes to CST whatever the party
      {"T14", "R20001", "0", "2"},
      {"F01", "R20001", "0", "0"},    // tax-free
      {"X99", "R10001", "0", "0"},    // not found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " " + c.party);
    const VehicleTaxPercents p = returnTaxPercents(session, c.category, c.party);
    EXPECT_EQ(p.vat, d(c.vat));
    EXPECT_EQ(p.cst, d(c.cst));
  }
}

// Works the paid rate back to the rate before tax: 56000 / 1.12 = 50000, and 1000 / 1.12 gives
// 892.8571 or 892.86 by the places asked for. With CST set, only that is taken out: 1020 / 1.02 =
// 1000, and the 14% plays no part. A taxable category without a percentage keeps the current rate,
// while the tax-free and tax-paid ones take the paid rate as it is.
TEST(VehicleReturnFigures, TheRateFromTheVatPaidRateToVatrtround) {
  struct Case {
    const char* name;
    const char* paid;
    const char* category;
    const char* vat;
    const char* cst;
    const char* current;
    int decimals;
    const char* rate;
  } cases[] = {
      {"VAT out", "56000", "T12", "12", "0", "1", 4, "50000"},
      {"to four places", "1000", "T12", "12", "0", "1", 4, "892.8571"},
      {"to two places", "1000", "T12", "12", "0", "1", 2, "892.86"},
      {"CST before VAT", "1020", "T14", "14", "2", "1", 4, "1000"},
      {"taxable at 0 leaves the rate", "1000", "T12", "0", "0", "7.5", 4, "7.5"},
      {"tax-free takes the paid rate", "1000", "F01", "0", "0", "7.5", 4, "1000"},
      {"tax paid takes the paid rate", "1000", "P01", "5", "0", "7.5", 4, "1000"},
      {"no paid rate leaves the rate", "0", "T12", "12", "0", "7.5", 4, "7.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vehicleReturnRate(d(c.paid), c.category, {d(c.vat), d(c.cst)}, d(c.current), c.decimals), d(c.rate));
  }
  // Zero or less falls back to 4 places and anything above 5 is held at 5.
  const std::pair<long long, int> rounding[] = {{-1, 4}, {0, 4}, {2, 2}, {5, 5}, {9, 5}};
  for (const auto& [setting, places] : rounding) EXPECT_EQ(vehicleReturnRateDecimals(setting), places) << setting;
  // Here 0 is a real choice, whole quantities only; a setting below 0 or above 5 gives 5.
  const std::pair<long long, int> qty[] = {{-1, 5}, {0, 0}, {3, 3}, {5, 5}, {6, 5}};
  for (const auto& [setting, places] : qty) EXPECT_EQ(vehicleReturnQtyDecimals(setting), places) << setting;
}

// The limits are tried at their last allowed value and just past it. The setting of 5 places
// accepts 1.00001 and refuses 1.000001, and a negative quantity is refused in the same way as one
// that is too long.
TEST(VehicleReturnFigures, FiguresWithinTheirBoxes) {
  struct Case {
    const char* name;
    const char* qty;
    int qtyDecimals;
    const char* rate;
    const char* disc;
    std::string focus;
  } cases[] = {
      {"all within", "999999.99", 2, "9999999.99999", "9999999.99", ""},
      {"no decimals allowed", "1.5", 0, "1", "0", "Qty"},
      {"five decimals", "1.00001", 5, "1", "0", ""},
      {"six on a setting of 5", "1.000001", 5, "1", "0", "Qty"},
      {"negative quantity", "-1", 2, "1", "0", "Qty"},
      {"rate eight digits", "1", 2, "10000000", "0", "Vat Paid Rate"},
      {"discount three decimals", "1", 2, "1", "0.001", "Disc."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleReturnEntry e;
    e.qty = d(c.qty);
    // Both rates get the same figure, so the eight-digit case breaks both limits at once; the
    // expected focus shows that the paid rate is checked first.
    e.rate = e.netrate = d(c.rate);
    e.tdisc = d(c.disc);
    const FigureRefusal r = vehicleReturnFigureRefusal(e, c.qtyDecimals);
    EXPECT_EQ(r.focus, c.focus);
    // Message and focus are either both set or both empty, so a caller may test either one to
    // learn whether the entry was refused.
    EXPECT_EQ(r.message.empty(), c.focus.empty());
  }
}

}  // namespace
}  // namespace orv::programs::lines
