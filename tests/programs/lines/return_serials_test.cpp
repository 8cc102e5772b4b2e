// The serial rows of return lines: which serials a party's return and a
// supplier's return offer, what a row moves and marks, the quantity counted
// against the line, and the guard against undoing a return whose serial
// has left again. Each case ends with a stock check that must agree with
// the one taken before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/test_hooks.h"
#include "lines_fixture.h"
#include "programs/inv/document_delete.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/return_lines.h"
#include "programs/stock/stock_rebuild.h"
#include "support/processes.h"

namespace orv::programs::lines {
namespace {

using testing::kInvoice;
using testing::kNote;
using testing::kPhone;

constexpr const char* kA1 = "000000001";
constexpr const char* kA2 = "000000002";
constexpr const char* kB1 = "000000003";
constexpr const char* kA3 = "000000004";
// The party note shares its key with the supplier note (each family keys
// its own documents): a serial the supplier note took out must not read as
// taken out by the party note.
constexpr const char* kPartyNote = kNote;

class ReturnSerials : public testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"f_magt", "A00001"}, {"bn", "CN1"}, {"crdtype", 1}});
    engine::Table& h = inv::testing::tableOf(session, "tpurh");
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    // A3: bought in and still in stock.
    add("BATCH", {{"code", kA3}, {"batch", "A3"}, {"f_mprd", kPhone}, {"f_mpack", testing::kPack},
                  {"purunq", "000009"}, {"qty", 1}});
    party = inv::routeDocument(session, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = inv::routeDocument(session, inv::DocumentKind::PCR, "PCR", "partycrdr");
    handOffs.totals = {};
    before = stockCheck();
  }

  // The stock check: every figure where the running stock differs from a
  // recount of the documents (the fixture's opening stock has none behind
  // it, so what matters is that a case leaves the same differences).
  std::map<std::string, std::string> stockCheck() {
    std::map<std::string, std::string> out;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      if (x.field != "qty") continue;
      const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
      if (std::fabs(gap) > 1e-9) out[x.table + " " + x.row] = std::to_string(gap);
    }
    return out;
  }

  // A1 (and A2 when asked) sold on the invoice.
  std::string sell(std::vector<const char*> serials) {
    const LineSaveResult r = addLine(sale, kInvoice, entry(kPhone, static_cast<double>(serials.size()), 5000));
    EXPECT_TRUE(r.saved) << ::testing::PrintToString(messages());
    for (const char* s : serials) EXPECT_TRUE(addSerialRow(session, sale, kInvoice, r.eunq, s, 1)) << s;
    return r.eunq;
  }
  std::string returnLine(const inv::DocumentContext& c, double qty) {
    LineEntry e = entry(kPhone, qty, 5000);
    e.make = "";
    e.category = "";
    const LineSaveResult r = saveLine(session, c, kNote, e, LineMode::Add, "", returnLineRules(c.kind), handOffs);
    EXPECT_TRUE(r.saved) << ::testing::PrintToString(messages());
    return r.eunq;
  }
  std::vector<std::string> offered(const char* book, const char* current = "") {
    std::vector<std::string> out;
    for (const OfferedSerial& o : offeredSerials(session, book, kPhone, current)) out.push_back(o.batch);
    return out;
  }
  double stockOf(const char* serial) { return number("BATCH", {{"code", serial}}, "qty"); }
  double phones() { return number("prd", {{"code", kPhone}}, "qty"); }

  inv::DocumentContext party, supplier;
  std::map<std::string, std::string> before;
};

TEST_F(ReturnSerials, APartyReturnOffersOnlyTheSerialsASaleTookOut) {
  sell({kA1});
  // A2 goes back to the supplier: out of stock, but not by a sale.
  const std::string back = returnLine(supplier, 1);
  ASSERT_TRUE(addSerialRow(session, supplier, kNote, back, kA2, 1));
  EXPECT_EQ(text("BATCH", "code", kA2, "saleunq"), kNote);
  struct Case {
    const char* serial;
    const char* state;
    bool offered;
  } cases[] = {
      {"A1", "sold on the invoice", true},
      {"A2", "sent back to the supplier", false},
      {"B1", "never received", false},
      {"A3", "in stock", false},
  };
  const std::vector<std::string> list = offered("SCR");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.serial) + " " + c.state);
    EXPECT_EQ(std::count(list.begin(), list.end(), c.serial), c.offered ? 1 : 0);
  }
  // Passed to the save all the same, the others are refused under the locks.
  const std::string line = returnLine(party, 1);
  const auto stock = stockState();
  for (const char* refused : {kA2, kB1, kA3}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(addSerialRow(session, party, kPartyNote, line, refused, 1));
    EXPECT_EQ(messages().back(), "Serial No. not available, Please Check");
  }
  EXPECT_EQ(stockState(), stock);
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, AReturnedSerialIsInStockAgainUntilItsRowIsDeleted) {
  sell({kA1});
  EXPECT_EQ(phones(), 1);
  const std::string line = returnLine(party, 1);
  const auto row = addSerialRow(session, party, kPartyNote, line, kA1, 0);  // 0 counts as 1
  ASSERT_TRUE(row) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(number("twsld", {{"erunq", *row}}, "qty"), -1);
  EXPECT_EQ(stockOf(kA1), 1);
  EXPECT_EQ(phones(), 2);
  EXPECT_EQ(text("BATCH", "code", kA1, "purunq"), kPartyNote);
  EXPECT_TRUE(offered("SCR").empty());          // the one just returned is not offered again
  EXPECT_EQ(offered("SCR", kA1), (std::vector<std::string>{"A1"}));  // but is its own row's
  EXPECT_EQ(stockCheck(), before);
  ASSERT_TRUE(deleteSerialRow(session, party, *row));
  EXPECT_EQ(stockOf(kA1), 0);
  EXPECT_EQ(phones(), 1);
  EXPECT_EQ(text("BATCH", "code", kA1, "purunq"), "");
  EXPECT_EQ(offered("SCR"), (std::vector<std::string>{"A1"}));
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, AnEditToAnotherSerialMovesBoth) {
  sell({kA1, kA2});
  const std::string line = returnLine(party, 1);
  const auto row = addSerialRow(session, party, kPartyNote, line, kA1, 1);
  ASSERT_TRUE(row);
  ASSERT_TRUE(changeSerialRow(session, party, *row, kA2, 1)) << ::testing::PrintToString(messages());
  EXPECT_EQ(stockOf(kA1), 0);
  EXPECT_EQ(stockOf(kA2), 1);
  EXPECT_EQ(text("BATCH", "code", kA1, "purunq"), "");
  EXPECT_EQ(text("BATCH", "code", kA2, "purunq"), kPartyNote);
  EXPECT_EQ(phones(), 1);
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, RowQuantitiesAreCountedAgainstTheLine) {
  sell({kA1, kA2});
  const std::string line = returnLine(party, 2);
  const auto stock = stockState();
  // One row of 3 on a line of 2 would move 3.
  EXPECT_FALSE(addSerialRow(session, party, kPartyNote, line, kA1, 3));
  EXPECT_EQ(messages().back(), std::string(kSerialsBeyondLine) + "2");
  EXPECT_EQ(stockState(), stock);
  const auto first = addSerialRow(session, party, kPartyNote, line, kA1, 1);
  ASSERT_TRUE(first);
  EXPECT_FALSE(addSerialRow(session, party, kPartyNote, line, kA2, 2));
  EXPECT_EQ(messages().back(), std::string(kSerialsBeyondLine) + "1");
  // A change may take the row to what the line leaves it, not beyond.
  EXPECT_FALSE(changeSerialRow(session, party, *first, kA1, 3));
  ASSERT_TRUE(changeSerialRow(session, party, *first, kA1, 2));
  EXPECT_EQ(serialQuantity(session, party, line), 2);
  EXPECT_EQ(serialRows(session, party, line).size(), 1u);
  // The documents' rows are counted the same way.
  const LineSaveResult sold = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
  EXPECT_FALSE(addSerialRow(session, sale, kInvoice, sold.eunq, kA3, 2));
  EXPECT_EQ(messages().back(), std::string(kSerialsBeyondLine) + "1");
}

TEST_F(ReturnSerials, AReturnWhoseSerialHasLeftAgainIsNotUndone) {
  sell({kA1});
  const std::string line = returnLine(party, 1);
  const auto row = addSerialRow(session, party, kPartyNote, line, kA1, 1);
  ASSERT_TRUE(row);
  // The unit leaves again (another seat's sale: out of stock, marked).
  engine::Table& b = inv::testing::tableOf(session, "BATCH");
  ASSERT_TRUE(rows::find(b, {{"code", kA1}}, "code"));
  b.replace({{"qty", engine::Value(0.0)}, {"saleunq", engine::Value("000099")}});
  b.flush();
  const auto stock = stockState();
  EXPECT_FALSE(deleteSerialRow(session, party, *row));
  EXPECT_EQ(messages().back(), "Unable to Delete Entry, Linked with Sales");
  EXPECT_FALSE(changeSerialRow(session, party, *row, kA1, 1));
  EXPECT_FALSE(deleteLine(session, party, line, returnLineRules(party.kind), handOffs));
  EXPECT_EQ(stockState(), stock);
  // While it is still in stock the guard does not stand in the way.
  EXPECT_FALSE(soldSinceBroughtIn(session, "SCR", kA3, -1));
  EXPECT_TRUE(soldSinceBroughtIn(session, "SCR", kA1, -1));
  EXPECT_FALSE(soldSinceBroughtIn(session, "S01", kA1, 1));
}

TEST_F(ReturnSerials, EverySaveRewritesTheHeaderCopiesOfAllTheNotesRows) {
  sell({kA1, kA2});
  const std::string first = returnLine(party, 1);
  const std::string second = returnLine(party, 1);
  const auto a = addSerialRow(session, party, kPartyNote, first, kA1, 1);
  ASSERT_TRUE(a);
  // The header changes, and a copy on the first row is spoiled.
  engine::Table& h = inv::testing::tableOf(session, "twslh");
  ASSERT_TRUE(rows::find(h, {{"unq", kPartyNote}}, "unq"));
  h.replace({{"bn", engine::Value("CN2")}, {"f_magt", engine::Value("A00002")}});
  h.flush();
  engine::Table& d = inv::testing::tableOf(session, "twsld");
  ASSERT_TRUE(rows::find(d, {{"erunq", *a}}, "erunq"));
  d.replace({{"f_mas", engine::Value("XXXXXX")}, {"f_mprd", engine::Value("ZZZZZZ")}});
  d.flush();
  const auto b = addSerialRow(session, party, kPartyNote, second, kA2, 1);
  ASSERT_TRUE(b);
  for (const std::string& key : {*a, *b}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "bn"), "CN2");
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "f_magt"), "A00002");
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "f_mas"), "R10001");
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "f_mprd"), kPhone);
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "f_mbook"), "SCR");
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "date"), "20240612");
    EXPECT_EQ(text("twsld", "erunq", key.c_str(), "f_mbrnch"), "000001");
  }
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, ASupplierReturnOffersUnsoldSerialsAndMarksTheSale) {
  sell({kA1});
  // A2, A3 not sold; B1 never received but not sold either.
  EXPECT_EQ(offered("PCR"), (std::vector<std::string>{"A2", "A3", "B1"}));
  const std::string line = returnLine(supplier, 1);
  const auto row = addSerialRow(session, supplier, kNote, line, kA3, 1);
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(number("tpurld", {{"erunq", *row}}, "qty"), -1);
  EXPECT_EQ(text("BATCH", "code", kA3, "saleunq"), kNote);
  EXPECT_EQ(stockOf(kA3), 0);
  EXPECT_EQ(offered("PCR"), (std::vector<std::string>{"A2", "B1"}));
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, ASerialComesBackOnlyOnTheNoteOfThePartyItWasSoldTo) {
  sell({kA1});
  constexpr const char* kOtherNote = "000004";
  add("twslh", {{"unq", kOtherNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                {"f_mas", "R10002"}, {"bn", "CN2"}, {"crdtype", 1}});
  auto offeredTo = [&](const char* who) {
    std::vector<std::string> out;
    for (const OfferedSerial& o : offeredSerials(session, "SCR", kPhone, "", who)) out.push_back(o.batch);
    return out;
  };
  EXPECT_EQ(offeredTo("R10001"), (std::vector<std::string>{"A1"}));
  EXPECT_TRUE(offeredTo("R10002").empty());
  // Passed to the save all the same, the other party's note refuses it.
  const LineSaveResult other = saveLine(session, party, kOtherNote, [&] {
    LineEntry e = entry(kPhone, 1, 5000);
    e.make = "";
    e.category = "";
    return e;
  }(), LineMode::Add, "", returnLineRules(party.kind), handOffs);
  ASSERT_TRUE(other.saved) << ::testing::PrintToString(messages());
  const auto stock = stockState();
  EXPECT_FALSE(addSerialRow(session, party, kOtherNote, other.eunq, kA1, 1));
  EXPECT_EQ(messages().back(), "Serial No. not available, Please Check");
  EXPECT_EQ(stockState(), stock);
  // The party it was sold to takes it back.
  const std::string own = returnLine(party, 1);
  EXPECT_TRUE(addSerialRow(session, party, kPartyNote, own, kA1, 1));
  EXPECT_EQ(stockCheck(), before);
}

TEST_F(ReturnSerials, AReturnNoteWhoseSerialLeftAgainIsNotDeleted) {
  sell({kA1});
  const std::string line = returnLine(party, 1);
  ASSERT_TRUE(addSerialRow(session, party, kPartyNote, line, kA1, 1));
  engine::Table& b = inv::testing::tableOf(session, "BATCH");
  ASSERT_TRUE(rows::find(b, {{"code", kA1}}, "code"));
  b.replace({{"qty", engine::Value(0.0)}, {"saleunq", engine::Value("000099")}});
  b.flush();
  const auto stock = stockState();
  const auto notes = inv::testing::wholeTable(session, "twslh");
  const auto lines = inv::testing::wholeTable(session, "twsll");
  ui.calls.clear();
  EXPECT_EQ(inv::deleteDocument(session, party, kPartyNote), inv::DeleteResult::LinkedSale);
  EXPECT_EQ(messages(), std::vector<std::string>{inv::kLinkedSale});
  EXPECT_EQ(stockState(), stock);  // the serial not taken to -1
  EXPECT_EQ(inv::testing::wholeTable(session, "twslh"), notes);
  EXPECT_EQ(inv::testing::wholeTable(session, "twsll"), lines);
}

// Each change of serial rows needs its right on the note's menu id.
TEST_F(ReturnSerials, SerialRowChangesNeedTheUsersRight) {
  sell({kA1, kA2});
  const std::string line = returnLine(party, 1);
  const auto row = addSerialRow(session, party, kPartyNote, line, kA1, 1);
  ASSERT_TRUE(row);
  add("udata", {{"ucode", "VIEWER"}, {"fcd", "crdrdealer"}, {"lv", 5}});
  data::companyGlobals(session).usercd = "VIEWER";
  const auto stock = stockState();
  const auto details = inv::testing::wholeTable(session, "twsld");
  struct Case {
    const char* name;
    std::function<bool()> run;
  } cases[] = {
      {"add", [&] { return addSerialRow(session, party, kPartyNote, line, kA2, 1).has_value(); }},
      {"change", [&] { return changeSerialRow(session, party, *row, kA2, 1); }},
      {"delete", [&] { return deleteSerialRow(session, party, *row); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    EXPECT_FALSE(c.run());
    EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
    EXPECT_EQ(stockState(), stock);
    EXPECT_EQ(inv::testing::wholeTable(session, "twsld"), details);
  }
}

// Each serial row change killed at every write in turn: the next opening
// finds the row and its stock effect both there or both gone.
TEST_F(ReturnSerials, ASerialRowChangeKilledAtAnyWriteIsWholeOrUndone) {
  namespace fs = std::filesystem;
  sell({kA1, kA2});
  const std::string line = returnLine(party, 1);
  std::optional<std::string> row;
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void(Session&)> run;
  } cases[] = {
      {"add", [] {}, [&](Session& s) { (void)addSerialRow(s, party, kPartyNote, line, kA1, 1); }},
      {"change", [&] { row = serialRows(session, party, line).at(0).erunq; },
       [&](Session& s) { (void)changeSerialRow(s, party, *row, kA2, 1); }},
      {"delete", [] {}, [&](Session& s) { (void)deleteSerialRow(s, party, *row); }},
  };
  const fs::path copy = company.dir / "before";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    ASSERT_EQ(stockCheck(), before);
    const auto stateBefore = stockState();
    const auto rowsBefore = inv::testing::wholeTable(session, "twsld");
    session.workspace().closeAll();
    fs::remove_all(copy);
    fs::copy(company.dataFolder, copy, fs::copy_options::recursive);
    int kills = 0;
    // Every write of the first few, then ever further apart (each run opens
    // the company twice).
    for (long n = 1; n < 400; n = n < 3 ? n + 1 : n * 2) {
      session.workspace().closeAll();
      fs::remove_all(company.dataFolder);
      fs::copy(copy, company.dataFolder, fs::copy_options::recursive);
      const int status = orv::testing::runChild([&] {
        ScriptedUi childUi;
        Session child{childUi};
        inv::testing::openDocumentCompany(child, company).usercd = "ADMIN";
        engine::setCrashAtAnyStep(n);
        c.run(child);
        engine::setCrashAtAnyStep(0);
      });
      inv::testing::openDocumentCompany(session, company).usercd = "ADMIN";
      EXPECT_EQ(stockCheck(), before) << "killed at write " << n;
      const bool untouched = stockState() == stateBefore && inv::testing::wholeTable(session, "twsld") == rowsBefore;
      if (!orv::testing::killedBySigkill(status)) {
        EXPECT_FALSE(untouched) << "the change made nothing";
        break;
      }
      ++kills;
    }
    EXPECT_GT(kills, 3);
    // The last run went through: the next case starts from it.
  }
}

}  // namespace
}  // namespace orv::programs::lines
