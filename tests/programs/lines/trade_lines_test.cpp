// The trade variants of the line save: medical lines with batches and free
// goods, weight lines with piece weights, and invoice lines made from a
// salesman's challan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "data/company_globals.h"
#include "lines_fixture.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/due_challan.h"
#include "programs/lines/line_history.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using testing::kBox;
using testing::kCharger;
using testing::kPack;

// Keys of the two document headers SetUp adds: the sale goes into twslh, the purchase into tpurh.
constexpr const char* kMedSale = "000011";
constexpr const char* kMedPurchase = "000012";
constexpr const char* kBatch11 = "000000011";  // 6 boxes
constexpr const char* kBatch12 = "000000012";  // 4 boxes
constexpr const char* kAgent = "A00001";

// Dereferences the parse result unchecked, so the text has to be a valid decimal.
Decimal d(const char* text) { return *Decimal::parse(text); }

// What the running stock holds beyond a recount of the documents, row by
// row: the fixture's opening stock has no documents behind it, so a test
// takes these gaps before and after, and the lines in between (each moving
// stock as a recount reads it) must leave them as they were.
std::map<std::string, double> recountDifferences(Session& session) {
  // A batch of 6 with no document behind it gives a gap of 6. After a sale of 5 the running stock
  // is 1 and the recount -5, so the gap is still 6. A save that moves stock differently from what
  // its document says changes the gap, and the comparison of the two maps fails.
  std::map<std::string, double> gaps;
  for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
    // Marks such as saleunq are text and have no gap to measure, so they are left out here; the
    // tests that care about them read them directly.
    if (x.field != "qty" && x.field != "weight") continue;
    const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
    // Gaps of 1e-9 or less are rounding noise from the double arithmetic. Dropping them keeps such
    // rows from appearing in one map and not in the other.
    if (std::fabs(gap) > 1e-9) gaps[x.table + " " + x.row + " " + x.field] = gap;
  }
  return gaps;
}

// Medical books S08 and P08 over the chargers, held in two batches.
class MedicalLines : public testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "S08"}, {"name", "MEDICAL SALES"}, {"bktype", 3}});
    add("bk", {{"code", "P08"}, {"name", "MEDICAL PURCHASE"}, {"bktype", 3}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "salinv"}, {"lv", 1}});
    // The blanks around B-11 are deliberate: the first test expects the line to store the batch
    // text without them. The 6 here and the 4 of B-12 add up to the 10 chargers that the tests
    // read from tpkstk.
    add("BATCH", {{"code", kBatch11}, {"batch", " B-11 "}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"qty", 6},
                  {"expiry", "20251231"}});
    add("BATCH", {{"code", kBatch12}, {"batch", "B-12"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"qty", 4},
                  {"expiry", "20260630"}});
    add("twslh", {{"unq", kMedSale}, {"f_mbook", "S08"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"f_magt", kAgent}, {"bn", "        21"}});
    add("tpurh", {{"unq", kMedPurchase}, {"f_mbook", "P08"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"bn", "M7"}});
    // The contexts are routed after the books, rights and headers are in place, and every medical
    // save below is given one of them to say which kind of document it writes.
    medSale = inv::routeDocument(session, inv::DocumentKind::SLI, "S08", "salinv");
    medPurchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P08", "incombill");
  }

  // An entry that passes the checks as it stands: the tests change one thing at a time from here.
  // The charged quantity and the free goods are separate fields, and both count against the batch,
  // so med(3, "1") asks for 4.
  LineEntry med(double qty, const char* free, const char* batch = kBatch11, double rate = 250) {
    LineEntry e = entry(kCharger, qty, rate);
    e.qtyf = d(free);
    e.batch = batch;
    e.mrp = d("300");
    return e;
  }
  // The rules are picked from the document's context rather than named, so these tests also cover
  // the choice of rules for a medical book.
  LineSaveResult addMed(const inv::DocumentContext& c, const char* unq, const LineEntry& e) {
    return saveLine(session, c, unq, e, LineMode::Add, "", lineRulesFor(c), handOffs);
  }
  // The entry is the whole new state of the line, not a difference; eunq names the line it
  // replaces.
  LineSaveResult editMed(const inv::DocumentContext& c, const char* unq, const std::string& eunq, const LineEntry& e) {
    return saveLine(session, c, unq, e, LineMode::Edit, eunq, lineRulesFor(c), handOffs);
  }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }

  inv::DocumentContext medSale, medPurchase;
};

TEST_F(MedicalLines, FreeGoodsLeaveStockWithTheChargedOnesButAreNotCharged) {
  // Taken before the first save, because the opening batches already differ from a recount. The
  // test compares with this map at the end instead of expecting an empty one.
  const auto recount = recountDifferences(session);
  const LineSaveResult r = addMed(medSale, kMedSale, med(0, "5"));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.eunq,
                                          {"amt", "qtyf", "batch", "f_mbatch", "mrp", "expiry", "vaton", "ttype"});
  EXPECT_DOUBLE_EQ(line[0].asNumber(), 0);
  EXPECT_DOUBLE_EQ(line[1].asNumber(), 5);
  EXPECT_EQ(line[2].asText(), "B-11") << "the batch text without blanks";
  EXPECT_EQ(line[3].asText(), kBatch11);
  EXPECT_DOUBLE_EQ(line[4].asNumber(), 300);
  EXPECT_EQ(line[5].asText(), "20251231") << "the batch's expiry";
  EXPECT_DOUBLE_EQ(line[6].asNumber(), 1) << "a product's tax basis 0 is written 1";
  EXPECT_EQ(engine::trimmed(line[7].asText()), "");
  // 6 less the 5 free goods. The other batch must stay at 4, and the product's totals fall from 10
  // to 5 by the same 5 although nothing was charged.
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 1);
  EXPECT_DOUBLE_EQ(batchQty(kBatch12), 4);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 5);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 5);
  // And back when the line is deleted through the entry's rules.
  ASSERT_TRUE(deleteLine(session, medSale, r.eunq, lineRulesFor(medSale), handOffs));
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 6);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 10);
  EXPECT_EQ(recountDifferences(session), recount);
}

TEST_F(MedicalLines, ChecksRefuseInTheirOrderWithTheirMessagesAndWriteNothing) {
  // Each case starts from a valid entry and spoils it. Several cases spoil a second field that is
  // checked later, such as the batch together with the pack, so the single message expected shows
  // which check comes first. Moving a check in the rules would change the message of such a case.
  struct Case {
    const char* name;
    std::function<void(LineEntry&)> spoil;
    // Compared as a whole string, so the spelling and the trailing blanks have to match what the
    // rules show.
    const char* message;
    const char* focus;
  } cases[] = {
      {"no product", [](LineEntry& e) { e.product = "ZZZZZZ"; e.batch = ""; }, "Error in Product name", "Model"},
      {"no make", [](LineEntry& e) { e.make = ""; e.pack = ""; }, "Error in Make name", "Make"},
      {"no pack", [](LineEntry& e) { e.pack = ""; e.batch = ""; }, "error in pack name", "Pack/Size"},
      {"no unit", [](LineEntry& e) { e.unit = ""; e.batch = ""; }, "error in unti name", "Unit"},
      {"no batch", [](LineEntry& e) { e.batch = ""; e.category = ""; }, "Error in Batch name ", "Batch"},
      {"a batch of another product", [](LineEntry& e) { e.batch = "000000001"; }, "Error in Batch name ", "Batch"},
      {"no tax category", [](LineEntry& e) { e.category = ""; }, "Error in Tax Category ", "Tax Type"},
      {"charged and free both zero", [](LineEntry& e) { e.qty = 0; e.qtyf = Decimal(); }, "Zero Quantity not acceptable", "Qty"},
      {"charged and free above the batch", [](LineEntry& e) { e.batch = kBatch12; e.qty = 3; e.qtyf = d("2"); },
       "Phisical Stock not available (Stock : 4.00)", "Qty"},
  };
  // One snapshot serves all the cases: each is refused, so the stock may not move from the first
  // to the last.
  const auto before = stockState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up in the scripted interface. Clearing them lets each case expect exactly one
    // message, which also proves that checking stops at the first refusal.
    ui.calls.clear();
    // 2 charged and 1 free is well within the 6 of B-11, so a case is refused for what it spoils
    // and not for lack of stock. The last case moves to B-12, where 3 and 2 make 5 against 4.
    LineEntry e = med(2, "1");
    c.spoil(e);
    const LineSaveResult r = addMed(medSale, kMedSale, e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(inv::testing::rowsWhere(session, "twsll", "unq", kMedSale, {"eunq"}).empty());
    EXPECT_EQ(stockState(), before);
  }
}

// Scheme is 10 percent and discount 5 percent of 1000. Scheme first takes 100 and then 5 percent
// of 900, which is 45. Discount first takes 50 and then 10 percent of 950, which is 95. The per
// piece discount is 2.00 on the 10 charged goods, so 20; counting the 2 free ones would give 24.
TEST_F(MedicalLines, SchemeAndDiscountFollowTheSettingAndPerPieceCountsChargedGoods) {
  struct Case {
    const char* name;
    bool schemeFirst;
    int discountType;
    double discount;
    double qty;
    const char* free;
    double disc, sch;
  } cases[] = {
      {"SCHDISLESS set: scheme first", true, 1, 5, 4, "0", 45, 100},
      {"SCHDISLESS not set: discount first", false, 1, 5, 4, "0", 50, 95},
      {"P.Pc 2.00 on 10 charged and 2 free", false, 3, 2, 10, "2", 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This is a setting of the session, not of the entry, so it stays as the last case left it.
    // Each case sets it for itself.
    data::companyGlobals(session).SCHDISLESS = c.schemeFirst;
    LineEntry e = med(c.qty, c.free, kBatch11, 250);
    // On a purchase the typed amount is kept and not worked out again: in the last case 10 at 250
    // would be 2500, yet 1000 is stored.
    e.amt = 1000;  // the purchase bill's amount as typed
    e.tdisctype = c.discountType;
    e.tdisc = c.discount;
    e.schtype = 1;
    // The per piece case has no scheme, so its discount is seen alone.
    e.sch = c.discountType == 3 ? 0 : 10;
    const LineSaveResult r = addMed(medPurchase, kMedPurchase, e);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    const auto line = inv::testing::onlyRow(session, "tpurl", "eunq", r.eunq, {"tdiscamt", "schamt", "amt"});
    EXPECT_DOUBLE_EQ(line[0].asNumber(), c.disc);
    EXPECT_DOUBLE_EQ(line[1].asNumber(), c.sch);
    EXPECT_DOUBLE_EQ(line[2].asNumber(), 1000);
  }
}

TEST_F(MedicalLines, EditsMeasureAgainstTheBatchTheLineNamesNow) {
  const auto recount = recountDifferences(session);
  const LineSaveResult r = addMed(medSale, kMedSale, med(3, "1"));  // 4 out of B-11: 2 left
  ASSERT_TRUE(r.saved);
  // 6 less 3 charged and 1 free. With only 2 left, the unchanged edit that follows would be
  // refused if it asked for its 4 goods again, so it shows that an edit first counts what the line
  // already holds.
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 2);
  const auto afterAdd = stockState();
  // Unchanged: nothing more asked, stock as it was.
  ASSERT_TRUE(editMed(medSale, kMedSale, r.eunq, med(3, "1")).saved);
  EXPECT_EQ(stockState(), afterAdd);
  // The same goods one more: 1 more from B-11, which has 2.
  ASSERT_TRUE(editMed(medSale, kMedSale, r.eunq, med(4, "1")).saved);
  // The line now holds 5 where it held 4, so only 1 more leaves the batch.
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 1);
  // Moved to B-12 (4 in stock) with 5: the whole 5 is asked of B-12, not
  // the 0 more than the line held.
  EXPECT_FALSE(editMed(medSale, kMedSale, r.eunq, med(4, "1", kBatch12)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 4.00)");
  // The refused move gave nothing back to B-11: the old goods are not released before the new
  // batch has been checked.
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 1);
  // 3 and 1 make 4, exactly what B-12 has. The 5 held before go back to B-11, which returns to 6,
  // and B-12 is emptied.
  ASSERT_TRUE(editMed(medSale, kMedSale, r.eunq, med(3, "1", kBatch12)).saved);
  EXPECT_DOUBLE_EQ(batchQty(kBatch11), 6);
  EXPECT_DOUBLE_EQ(batchQty(kBatch12), 0);
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "batch"), "B-12");
  EXPECT_EQ(recountDifferences(session), recount);
}

// Challan lines of the agent: 5 chargers of B-11 out on challan 000005.
class ChallanLines : public MedicalLines {
 protected:
  void SetUp() override {
    MedicalLines::SetUp();
    // These rows go straight into the table without a save, so they move no stock by themselves;
    // SetUp sets the stock afterwards. Two lines of 5 from B-11 take its 6 to -4 and the product's
    // 10 to 0.
    add("topenl", {{"unq", "000005"}, {"eunq", "000000051"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                   {"f_ucmas", kBox}, {"f_mbatch", kBatch11}, {"qty", 5}, {"f_magt", kAgent}, {"f_mbook", "S08"},
                   {"f_mbrnch", "000001"}, {"date", "20240601"}});
    // The same goods on another salesman's challan. It must neither be billed by a line of the
    // first salesman nor show up in his due list.
    add("topenl", {{"unq", "000006"}, {"eunq", "000000061"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                   {"f_ucmas", kBox}, {"f_mbatch", kBatch11}, {"qty", 5}, {"f_magt", "A00002"}, {"f_mbook", "S08"},
                   {"f_mbrnch", "000001"}, {"date", "20240601"}});
    // The stock the challans took out (as their saves left it).
    setStock(kBatch11, -4, 0);
  }
  // Writes absolute figures, not differences, to each of the five tables that hold a charger's
  // stock. The batch has its own figure, while the branch, pack and product tables share one. The
  // ASSERTs only leave this helper, so after a missing row the test goes on with part of the
  // figures set.
  void setStock(const char* batch, double batchQty, double rest) {
    engine::Table& b = testing::tableOf(session, "BATCH");
    ASSERT_TRUE(rows::find(b, {{"code", batch}}, "code"));
    b.replace("qty", engine::Value(batchQty));
    b.flush();
    for (const char* alias : {"tpkstk", "tbrstk"}) {
      engine::Table& t = testing::tableOf(session, alias);
      ASSERT_TRUE(rows::find(t, {{"f_mprd", kCharger}}));
      t.replace("qty", engine::Value(rest));
      t.flush();
    }
    engine::Table& p = testing::tableOf(session, "prd");
    ASSERT_TRUE(rows::find(p, {{"code", kCharger}}, "code"));
    p.replace("qty", engine::Value(rest));
    p.flush();
    engine::Table& pp = testing::tableOf(session, "mprdp");
    ASSERT_TRUE(rows::find(pp, {{"code", kCharger}}));
    pp.replace("qty", engine::Value(rest));
    pp.flush();
  }
  // The entry names B-12 on purpose, while the challan lines hold B-11. A test can then tell from
  // the saved line whose batch was used, and B-12's stock would show a wrong movement.
  LineEntry fromChallan(double qty, const char* challan = "000000051") {
    LineEntry e = med(qty, "0", kBatch12);  // the challan's batch wins
    e.challanLine = challan;
    return e;
  }
  // The quantity of the challan line billed so far. What is still due is qty less sqty, and the
  // bill field turns T once nothing is left, and back to F when a line is cut or deleted.
  double sqty(const char* challan = "000000051") { return number("topenl", {{"eunq", challan}}, "sqty"); }
  std::string billed(const char* challan = "000000051") { return text("topenl", "eunq", challan, "bill"); }
};

TEST_F(ChallanLines, ALineFromAChallanBillsItAndMovesNoStockAgain) {
  const auto recount = recountDifferences(session);
  // Nothing needs to be available for this save: the product's stock is already 0 and B-11 is at
  // -4. It would be refused if the stock check ran on goods that the challan has taken out.
  const auto before = stockState();
  const LineSaveResult r = addMed(medSale, kMedSale, fromChallan(3));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(stockState(), before) << "the challan took the goods out";
  EXPECT_DOUBLE_EQ(sqty(), 3);
  EXPECT_EQ(billed(), "F");
  // The line carries the challan line's key in both bnunq and cheunq.
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "bnunq"), "000000051");
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "cheunq"), "000000051");
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "f_mbatch"), kBatch11) << "the challan's batch";
  EXPECT_EQ(recountDifferences(session), recount);

  // More than the 2 still due is refused, with nothing written.
  ui.calls.clear();
  // 5 sent out less 3 billed leaves 2, so another 3 is too many. The message names the quantity; a
  // line with nothing due gets a different message further down.
  EXPECT_FALSE(addMed(medSale, kMedSale, fromChallan(3)).saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"Quantity is more than due on the Challan (Due : 2.00)"});
  EXPECT_DOUBLE_EQ(sqty(), 3);
  // The rest bills it whole.
  const LineSaveResult rest = addMed(medSale, kMedSale, fromChallan(2));
  ASSERT_TRUE(rest.saved);
  // 3 from the first line and 2 from this one reach the 5 sent out, which closes the challan line.
  EXPECT_DOUBLE_EQ(sqty(), 5);
  EXPECT_EQ(billed(), "T");
  EXPECT_FALSE(addMed(medSale, kMedSale, fromChallan(1)).saved) << "nothing due on a billed challan line";
  EXPECT_EQ(messages().back(), kChallanNotDue);

  // An edit bills the difference; a delete makes the line's quantity due again.
  ASSERT_TRUE(editMed(medSale, kMedSale, r.eunq, fromChallan(1)).saved);
  // The first line drops from 3 to 1, so 2 come off the 5 billed. The closed challan line has to
  // open again, or the goods given back could not be billed.
  EXPECT_DOUBLE_EQ(sqty(), 3);
  EXPECT_EQ(billed(), "F");
  // The limit for an edit is what the line holds plus what is due, here 3, so 4 is refused and the
  // 3 billed stay as they were.
  EXPECT_FALSE(editMed(medSale, kMedSale, r.eunq, fromChallan(4)).saved) << "1 held + 2 due";
  // Deleting the line of 2 takes the 3 billed down to 1, the part the first line still holds.
  ASSERT_TRUE(deleteLine(session, medSale, rest.eunq, lineRulesFor(medSale), handOffs));
  EXPECT_DOUBLE_EQ(sqty(), 1);
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(recountDifferences(session), recount);
}

TEST_F(ChallanLines, AChallanOfAnotherSalesmanOrProductIsNotBilled) {
  const auto before = stockState();
  EXPECT_FALSE(addMed(medSale, kMedSale, fromChallan(1, "000000061")).saved);
  LineEntry other = fromChallan(1);
  other.product = testing::kService;
  EXPECT_FALSE(addMed(medSale, kMedSale, other).saved);
  EXPECT_EQ(messages(), (std::vector<std::string>{kChallanNotDue, kChallanNotDue}));
  EXPECT_DOUBLE_EQ(sqty("000000061"), 0);
  EXPECT_EQ(stockState(), before);
}

// The salesman's challans of three branches: the working branch's and one
// of older data without a branch are billed here; another branch's is
// refused with nothing written, as the converter refuses it.
TEST_F(ChallanLines, OnlyAChallanOfTheWorkingBranchIsBilledHere) {
  const struct {
    const char* name;
    const char* eunq;
    const char* branch;
    bool billed;
  } cases[] = {{"the working branch's", "000000091", "000001", true},
               {"older data without a branch", "000000092", "", true},
               {"another branch's", "000000093", "000002", false}};
  // All three rows are in the table before the first save, so the refusal cannot come from a
  // missing row. The document key takes the last digit of the line key: 000000091 gives 000001.
  for (const auto& c : cases)
    add("topenl", {{"unq", std::string("00000") + c.eunq[8]}, {"eunq", c.eunq}, {"f_mprd", kCharger},
                   {"f_mpack", kPack}, {"f_ucmas", kBox}, {"f_mbatch", kBatch11}, {"qty", 2}, {"f_magt", kAgent},
                   {"f_mbook", "S08"}, {"f_mbrnch", c.branch}, {"date", "20240601"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    const auto before = stockState();
    const LineSaveResult r = addMed(medSale, kMedSale, fromChallan(1, c.eunq));
    EXPECT_EQ(r.saved, c.billed) << ::testing::PrintToString(messages());
    // Only an accepted line raises the billed quantity. The refused one must leave the challan
    // line at 0, not just show its message.
    EXPECT_DOUBLE_EQ(sqty(c.eunq), c.billed ? 1 : 0);
    if (!c.billed) {
      EXPECT_EQ(messages(), std::vector<std::string>{kChallanNotDue});
      EXPECT_EQ(stockState(), before);
    }
  }
}

TEST_F(ChallanLines, TheDueListShowsWhatIsDueAndHandsBackEachTickedRowWithItsOwnLine) {
  add("topenl", {{"unq", "000007"}, {"eunq", "000000071"}, {"f_mprd", kCharger}, {"qty", 5}, {"sqty", 2},
                 {"f_magt", kAgent}, {"date", "20240520"}, {"psno", "C-7"}});
  // 3 of these 5 are still unbilled by quantity, but the bill field is set. The flag alone keeps
  // the row off the list.
  add("topenl", {{"unq", "000008"}, {"eunq", "000000081"}, {"f_mprd", kCharger}, {"qty", 5}, {"sqty", 2},
                 {"f_magt", kAgent}, {"date", "20240521"}, {"bill", true}});
  const inv::DueChallans list = inv::dueChallans(session, kCharger, kAgent);
  EXPECT_EQ(list.caption, "Due Challan List :CHARGER X");
  EXPECT_FALSE(list.lotwise);
  ASSERT_EQ(list.rows.size(), 2u) << "a billed row is not listed, nor another salesman's";
  EXPECT_EQ(list.rows[0].eunq, "000000071") << "in date order";
  // 5 sent out less 2 billed, padded to five characters.
  EXPECT_EQ(inv::pendingText(list.rows[0].pending), "    3");
  EXPECT_EQ(list.rows[1].eunq, "000000051");
  EXPECT_TRUE(inv::hasDueChallan(session, kCharger, kAgent));
  EXPECT_FALSE(inv::hasDueChallan(session, kCharger, "A00009"));

  inv::ChallanTicks ticks;
  // Nothing ticked: the row under the cursor.
  auto picks = inv::challanPicks(list, ticks, 1);
  // The third argument is the position of the cursor in the list. Row 1 is handed back here only
  // because there are no ticks.
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].eunq, "000000051");
  // Both ticked, the cursor elsewhere: each row with its own line.
  ticks.toggle("000000051");
  ticks.toggle("000000071");
  picks = inv::challanPicks(list, ticks, 0);
  ASSERT_EQ(picks.size(), 2u);
  // The picks come in the order of the list, not of the ticking: 000000051 was ticked first but is
  // handed back second.
  EXPECT_EQ(picks[0].eunq, "000000071");
  EXPECT_EQ(picks[1].eunq, "000000051");
  ticks.toggle("000000071");  // ticked again: cleared
  picks = inv::challanPicks(list, ticks, 0);
  // The cursor stands on row 0, whose tick was just cleared. It is not handed back, as one tick
  // elsewhere is enough to make the cursor count for nothing.
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].eunq, "000000051");
  EXPECT_EQ(text("topenl", "eunq", "000000051", "tik"), "") << "the shared rows carry no tick";
}

TEST_F(ChallanLines, ASerialWiseProductListsSerialRowsAndHandsBackOnlyTickedOnes) {
  // Both rows belong to the same challan line, so a tick has to go by erunq and not by eunq. They
  // are added with serial A2 before A1, so the order expected below cannot be the order of entry.
  add("topnld", {{"unq", "000005"}, {"eunq", "000000052"}, {"erunq", "0000000522"}, {"f_mprd", testing::kPhone},
                 {"f_mbatch", "000000002"}, {"qty", 1}, {"f_magt", kAgent}});
  add("topnld", {{"unq", "000005"}, {"eunq", "000000052"}, {"erunq", "0000000521"}, {"f_mprd", testing::kPhone},
                 {"f_mbatch", "000000001"}, {"qty", 1}, {"f_magt", kAgent}});
  const inv::DueChallans list = inv::dueChallans(session, testing::kPhone, kAgent);
  ASSERT_TRUE(list.lotwise);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].serial, "A1") << "by serial";
  EXPECT_EQ(list.rows[1].serial, "A2");
  inv::ChallanTicks ticks;
  // In a list of serials the row under the cursor is not taken as a pick, unlike in the list by
  // quantity.
  EXPECT_TRUE(inv::challanPicks(list, ticks, 0).empty()) << "no tick: quantity 0";
  ticks.toggle("0000000522");
  const auto picks = inv::challanPicks(list, ticks, 0);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].erunq, "0000000522");
  EXPECT_EQ(picks[0].eunq, "000000052");
}

// Two phones (serials A1 and A2) out on the agent's challan, saved as the
// challan entry saves them; a medical invoice line is made of the serial
// rows ticked in the due list.
TEST_F(ChallanLines, ChallanSerialsTickedBecomeTheLinesSerialsAndMoveNoStockAgain) {
  const char* phone = testing::kPhone;
  // Another salesman's serial row out.
  add("topnld", {{"unq", "000042"}, {"eunq", "000000421"}, {"erunq", "0000004211"}, {"f_mprd", phone},
                 {"f_mbatch", "000000003"}, {"qty", 1}, {"f_magt", "A00002"}});
  // Taken after the other salesman's row is added. That row has no save behind it, so any gap it
  // brings is already in the map and cannot be blamed on the lines that follow.
  const auto recount = recountDifferences(session);
  const inv::DocumentContext challan = inv::routeDocument(session, inv::DocumentKind::SIP, "S01", "salinv");
  add(challan.invflh, {{"unq", "000041"}, {"f_mbook", "S01"}, {"date", "20240601"}, {"f_mbrnch", "000001"},
                       {"f_mas", "R10001"}, {"f_magt", kAgent}, {"psno", "CH-41"}});
  // The line save calls this hand-off to have the serials entered. It stands in for the user's
  // entry form and adds the phones' two serials to the challan line just saved.
  handOffs.serials = [](Session& s, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq, int) {
    EXPECT_TRUE(addSerialRow(s, c, unq, eunq, "000000001", 1));
    EXPECT_TRUE(addSerialRow(s, c, unq, eunq, "000000002", 1));
  };
  const LineSaveResult out = saveLine(session, challan, "000041", entry(phone, 2, 5000), LineMode::Add, "",
                                      generalLineRules(), handOffs);
  ASSERT_TRUE(out.saved) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(number("prd", {{"code", phone}}, "qty"), 0) << "the challan took both out";
  // The sale mark of a serial holds the key of the document that took it out. At this point it is
  // the challan; billing moves it to the invoice, and a delete has to bring it back.
  EXPECT_EQ(text("BATCH", "code", "000000001", "saleunq"), "000041");
  // Every later comparison is with the stock after the challan and not with the stock at the
  // start, because billing moves nothing further.
  const auto afterChallan = stockState();

  const inv::DueChallans due = inv::dueChallans(session, phone, kAgent);
  ASSERT_TRUE(due.lotwise);
  ASSERT_EQ(due.rows.size(), 2u);
  inv::ChallanTicks ticks;
  for (const inv::DueChallanRow& r : due.rows) ticks.toggle(r.erunq);
  const std::vector<inv::DueChallanRow> picks = inv::challanPicks(due, ticks, 0);
  ASSERT_EQ(picks.size(), 2u);
  int captures = 0;
  // From here on the hand-off only counts its calls and adds no serials. If the save asked for
  // them although the picks supply them, the count would show it.
  handOffs.serials = [&](Session&, const inv::DocumentContext&, std::string_view, std::string_view, int) { ++captures; };
  // The quantity and the list of picked serials are given separately, so that a case can make them
  // disagree. The batch is that of the first pick, even for a line with several serials.
  const auto line = [&](double qty, std::vector<std::string> serials) {
    LineEntry e = entry(phone, qty, 5000);
    e.batch = picks[0].batch;
    e.challanSerials = std::move(serials);
    return e;
  };

  // Refused with nothing written: the quantity is what the picks bring; a
  // row picked twice or another salesman's is not due to this line.
  struct Case {
    const char* name;
    LineEntry entry;
    const char* message;
  } cases[] = {
      {"more than the picks", line(3, {picks[0].erunq, picks[1].erunq}),
       "Quantity is more than due on the Challan (Due : 2.00)"},
      {"fewer than the picks", line(1, {picks[0].erunq, picks[1].erunq}), kChallanSerialsOverQty},
      {"a row picked twice", line(2, {picks[0].erunq, picks[0].erunq}), kChallanNotDue},
      {"another salesman's row", line(2, {picks[0].erunq, "0000004211"}), kChallanNotDue},
  };
  // Quantity 3 is above the 2 rows picked and quantity 1 below them. The last two cases have a
  // matching count of 2, so only the check of each row can refuse them: one repeats a row, the
  // other takes a row of A00002.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    EXPECT_FALSE(addMed(medSale, kMedSale, c.entry).saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(stockState(), afterChallan);
    EXPECT_TRUE(inv::testing::rowsWhere(session, "twsll", "unq", kMedSale, {"eunq"}).empty());
    // A refusal must not leave part of the picks billed on the challan line.
    EXPECT_DOUBLE_EQ(number("topenl", {{"eunq", out.eunq}}, "sqty"), 0);
  }

  ui.calls.clear();
  const LineSaveResult r = addMed(medSale, kMedSale, line(2, {picks[0].erunq, picks[1].erunq}));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(captures, 0) << "the picks fill the line";
  // Entry 1 is left out of this comparison; the line below checks the quantity of each picked
  // serial for itself.
  for (std::size_t t : {0u, 2u, 3u, 4u}) EXPECT_EQ(stockState().at(t), afterChallan.at(t)) << "no unit moves again";
  for (const inv::DueChallanRow& p : picks) EXPECT_DOUBLE_EQ(number("BATCH", {{"code", p.batch}}, "qty"), 0);
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "bnunq"), out.eunq);
  const auto rowsOfLine = inv::testing::rowsWhere(session, "twsld", "eunq", r.eunq, {"f_mbatch", "bnunq", "f_mbook"});
  ASSERT_EQ(rowsOfLine.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The serial rows of the invoice keep the challan row's erunq in bnunq, just as the line keeps
    // the challan line's key. Their order is the order of the picks.
    EXPECT_EQ(rowsOfLine[i][1].asText(), picks[i].erunq);
    EXPECT_EQ(engine::trimmed(rowsOfLine[i][2].asText()), "S08") << "the header copies";
    EXPECT_EQ(text("topnld", "erunq", picks[i].erunq.c_str(), "bill"), "T");
    EXPECT_EQ(text("BATCH", "code", picks[i].batch.c_str(), "saleunq"), kMedSale) << "sold by the invoice now";
  }
  EXPECT_DOUBLE_EQ(number("topenl", {{"eunq", out.eunq}}, "sqty"), 2);
  EXPECT_EQ(text("topenl", "eunq", out.eunq.c_str(), "bill"), "T");
  // The row of A00002 is still open, but it is not due to this salesman.
  EXPECT_FALSE(inv::hasDueChallan(session, phone, kAgent));
  EXPECT_EQ(recountDifferences(session), recount) << "the stock check stays clean";

  // Serial rows deleted one by one make their challan rows due again and
  // their serials the challan's; the line's delete then releases what is
  // left, the challan line once. Again with every row deleted first.
  LineSaveResult billed = r;
  // The first pass deletes one serial row and leaves the other to the line's delete. The second
  // pass bills the same picks anew and deletes both rows first, so the line's delete finds nothing
  // left to release.
  for (std::size_t rowsFirst : {1u, 2u}) {
    SCOPED_TRACE(rowsFirst);
    if (rowsFirst == 2) {
      billed = addMed(medSale, kMedSale, line(2, {picks[0].erunq, picks[1].erunq}));
      ASSERT_TRUE(billed.saved) << ::testing::PrintToString(messages());
    }
    const auto invoiceRows = serialRows(session, medSale, billed.eunq);
    ASSERT_EQ(invoiceRows.size(), 2u);
    for (std::size_t i = 0; i < rowsFirst; ++i) ASSERT_TRUE(deleteSerialRow(session, medSale, invoiceRows[i].erunq));
    // Each deleted row gives one unit back: 1 is left billed in the first pass and 0 in the
    // second.
    EXPECT_DOUBLE_EQ(number("topenl", {{"eunq", out.eunq}}, "sqty"), 2.0 - static_cast<double>(rowsFirst));
    EXPECT_EQ(recountDifferences(session), recount);
    ASSERT_TRUE(deleteLine(session, medSale, billed.eunq, lineRulesFor(medSale), handOffs));
    // Had the line's delete released its full quantity of 2 on top of the rows, the first pass
    // would end at -1.
    EXPECT_DOUBLE_EQ(number("topenl", {{"eunq", out.eunq}}, "sqty"), 0) << "not released twice";
    EXPECT_EQ(text("topenl", "eunq", out.eunq.c_str(), "bill"), "F");
    for (const inv::DueChallanRow& p : picks) {
      EXPECT_EQ(text("topnld", "erunq", p.erunq.c_str(), "bill"), "F");
      EXPECT_EQ(text("BATCH", "code", p.batch.c_str(), "saleunq"), "000041");
    }
    // This compares every entry, including the one left out after the billing, since the delete
    // must restore the state the challan left.
    EXPECT_EQ(stockState(), afterChallan);
    EXPECT_EQ(recountDifferences(session), recount);
    EXPECT_EQ(inv::dueChallans(session, phone, kAgent).rows.size(), 2u);
  }
}

TEST_F(MedicalLines, TheLastDealIsThePartysNewestLineOfTheBookProductAndPack) {
  // The net rate is set 1 above the rate, so a result that mixed up the two fields would be
  // noticed.
  const auto line = [&](const char* eunq, const char* unq, const char* date, const char* book, double rate,
                        const char* party = "R10001") {
    add("twsll", {{"unq", unq}, {"eunq", eunq}, {"f_mas", party}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                  {"f_mbook", book}, {"date", date}, {"rate", rate}, {"netrate", rate + 1}, {"bn", "  9"}});
  };
  EXPECT_FALSE(lastDeal(session, "S08", "R10001", kCharger, kPack).found);
  line("000000091", "000091", "20240601", "S08", 100);
  line("000000092", "000093", "20240605", "S08", 120);
  line("000000093", "000092", "20240605", "S08", 110);
  line("000000094", "000094", "20240609", "S01", 130);              // another book
  line("000000095", "000095", "20240610", "S08", 140, "R20002");    // another party
  const LastDeal deal = lastDeal(session, "S08", "R10001", kCharger, kPack);
  ASSERT_TRUE(deal.found);
  EXPECT_EQ(deal.date, "20240605");
  EXPECT_EQ(deal.rate, d("120")) << "the same day: the higher document key";
  EXPECT_EQ(deal.netrate, d("121"));
}

TEST_F(MedicalLines, TheLastPurchaseIsTheNewestUpToTheDocumentsDate) {
  // The document key is the same on each line, so only the date, the bill number and the rate tell
  // the results apart.
  const auto line = [&](const char* eunq, const char* date, const char* bn, double rate) {
    add("tpurl", {{"unq", "000099"}, {"eunq", eunq}, {"f_mas", "V10001"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                  {"f_mbook", "P08"}, {"date", date}, {"rate", rate}, {"bn", bn}});
  };
  // Read through the product-date tag, not a scan of every line.
  const std::vector<std::string> tags = testing::tableOf(session, "tpurl").tagNames();
  EXPECT_NE(std::find(tags.begin(), tags.end(), "prddate"), tags.end());
  // With no purchase found the text is still built, with an empty bill number, no date and a rate
  // of zero.
  EXPECT_EQ(lastPurchaseText(lastPurchase(session, kCharger, "20240630")), "Bn:, Rate:0.00");
  line("000000091", "20240601", "A1", 90);
  line("000000092", "20240605", "A3", 95);
  line("000000093", "20240605", "A2", 93);
  line("000000094", "20240701", "A4", 99);  // after the date
  // The line of 20240701 is newer but lies after the date asked for. Of the two on 20240605 the
  // one expected is A3, which was entered first.
  EXPECT_EQ(lastPurchaseText(lastPurchase(session, kCharger, "20240630")), "Bn:A3,05/06/2024 Rate:95.00");
  // The date asked for is itself included: the line of 20240601 is found for 20240601.
  EXPECT_EQ(lastPurchaseText(lastPurchase(session, kCharger, "20240601")), "Bn:A1,01/06/2024 Rate:90.00");
  EXPECT_FALSE(lastPurchase(session, testing::kPhone, "20240630").found);
}

// Weight books: S07 sales and P07 purchases; the product W00001 is sold by
// weight and bought by quantity, 0.250 a piece, 20 pieces in stock.
class WeightLines : public testing::LinesCompany {
 protected:
  static constexpr const char* kWire = "W00001";
  // The stock figures have to fit together: 20 pieces at 0.25 make the weight of 5 in the branch
  // and pack tables. The tests work out their expected weights from that 5.
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "S07"}, {"name", "WEIGHT SALES"}, {"bktype", 2}});
    add("bk", {{"code", "P07"}, {"name", "WEIGHT PURCHASE"}, {"bktype", 2}});
    add("mprdu", {{"code", kWire}, {"f_mpack", kPack}, {"f_ucmas", testing::kPcs}, {"baseunit", testing::kPcs},
                  {"stkround", 2}});
    add("mprdp", {{"code", kWire}, {"f_mpack", kPack}, {"f_ucmas", testing::kPcs}, {"qty", 20}});
    add("prd", {{"code", kWire}, {"name", "WIRE"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"rateon", 2},
                {"prateon", 1}, {"dozwght", 0.25}, {"qty", 20}});
    add("tbrstk", {{"code", "000003"}, {"f_mprd", kWire}, {"f_mbrnch", "000001"}, {"qty", 20}, {"weight", 5}});
    add("tpkstk", {{"f_mprd", kWire}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", 20}, {"weight", 5}});
    add("twslh", {{"unq", "000021"}, {"f_mbook", "S07"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}});
    add("tpurh", {{"unq", "000022"}, {"f_mbook", "P07"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}});
    add("twslh", {{"unq", "000023"}, {"f_mbook", "STI"}, {"date", "20240610"}, {"f_mbrnch", "000001"}});
    wSale = inv::routeDocument(session, inv::DocumentKind::SLI, "S07", "salinv");
    wPurchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P07", "incombill");
    // Leaves the totals hand-off empty, so the saves in these tests only write the line and its
    // stock.
    handOffs.totals = {};
  }
  // The amount is typed as quantity times rate, 160 for 4 at 40. For a sale by weight that is the
  // wrong basis, so the tests can see whether the save works it out again.
  LineEntry wire(double qty, const char* weight, double rate = 40) {
    LineEntry e = entry(kWire, qty, rate, testing::kPcs);
    e.weight = d(weight);
    e.unitwt = d("0");
    e.amt = qty * rate;
    return e;
  }
  // A full grid of 100 rows, of which two carry a weight: 3 at 2.500 and 1 at 1.250 make 4 pieces
  // and 8.750. The other 98 have one piece and no weight, and must not be stored or counted.
  std::vector<PieceWeight> grid() {
    std::vector<PieceWeight> g = {{d("3"), d("2.500")}, {d("1"), d("1.250")}};
    for (int i = 0; i < 98; ++i) g.push_back({d("1"), d("0")});
    return g;
  }
  // Names the weight rules directly and takes Add or Edit as a parameter; eunq matters only for an
  // edit.
  LineSaveResult save(const inv::DocumentContext& c, const char* unq, const LineEntry& e, LineMode mode = LineMode::Add,
                      const std::string& eunq = "") {
    return saveLine(session, c, unq, e, mode, eunq, weightLineRules(c), handOffs);
  }
  inv::DocumentContext wSale, wPurchase;
};

TEST_F(WeightLines, AGridLineStoresItsPiecesAndWeightAndReopensWithThem) {
  const auto recount = recountDifferences(session);
  LineEntry e = wire(4, "8.750");
  e.pieces = grid();
  const LineSaveResult r = save(wSale, "000021", e);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.eunq, {"amt", "weight", "unitwt", "qty"});
  // The typed 160 has been replaced by the amount by weight.
  EXPECT_DOUBLE_EQ(line[0].asNumber(), 350) << "8.750 at 40.00 by weight";
  EXPECT_DOUBLE_EQ(line[1].asNumber(), 8.75);
  EXPECT_DOUBLE_EQ(line[3].asNumber(), 4);
  const std::vector<PieceWeight> stored = linePieces(session, "twsl1", "000021", r.eunq);
  EXPECT_EQ(stored, (std::vector<PieceWeight>{{d("3"), d("2.500")}, {d("1"), d("1.250")}}));
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kWire}}, "qty"), 16);
  // 5 in stock less 8.750 sold. The stock by weight may go below zero; the line is not refused for
  // it.
  EXPECT_NEAR(number("tpkstk", {{"f_mprd", kWire}}, "weight"), -3.75, 1e-9);
  EXPECT_EQ(session.workspace().byAlias("twsl1"), nullptr) << "closed again after the save";

  // A second line keeps its own rows while the first is edited to one row.
  LineEntry other = wire(2, "1.000");
  // The first line's grid is replaced as a whole by the edit below: its two old rows go and one
  // comes. The second line is on the same document, so clearing rows by the document key alone
  // would lose this line's row too.
  other.pieces = {{d("2"), d("0.500")}};
  const LineSaveResult second = save(wSale, "000021", other);
  ASSERT_TRUE(second.saved);
  LineEntry fewer = wire(2, "5.000");
  fewer.pieces = {{d("2"), d("2.500")}};
  ASSERT_TRUE(save(wSale, "000021", fewer, LineMode::Edit, r.eunq).saved);
  EXPECT_EQ(linePieces(session, "twsl1", "000021", r.eunq), (std::vector<PieceWeight>{{d("2"), d("2.500")}}));
  EXPECT_EQ(linePieces(session, "twsl1", "000021", second.eunq), (std::vector<PieceWeight>{{d("2"), d("0.500")}}));
  EXPECT_EQ(recountDifferences(session), recount);
}

// The sale is 8.750 at 40.00, which is 350. The purchase is 4 at 40.00, which is 160, and needs no
// weight because the product is bought by quantity. The same zero weight is refused on the sale,
// where the amount would come to nothing.
TEST_F(WeightLines, TheRateBasisDecidesTheAmountAndWhetherAWeightIsNeeded) {
  struct Case {
    const char* name;
    bool purchase;
    const char* weight;
    bool saved;
    const char* message;
    double amt;
  } cases[] = {
      {"sold by weight", false, "8.750", true, "", 350},
      {"sold by weight with no weight", false, "0", false, "Zero Weight not acceptable", 0},
      {"bought by quantity with no weight", true, "0", true, "", 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    const LineSaveResult r = save(c.purchase ? wPurchase : wSale, c.purchase ? "000022" : "000021", wire(4, c.weight));
    EXPECT_EQ(r.saved, c.saved);
    if (!c.saved) {
      EXPECT_EQ(messages(), std::vector<std::string>{c.message});
      EXPECT_EQ(r.focus, "Weight");
      continue;
    }
    const char* table = c.purchase ? "tpurl" : "twsll";
    EXPECT_DOUBLE_EQ(inv::testing::onlyRow(session, table, "eunq", r.eunq, {"amt"})[0].asNumber(), c.amt);
  }
}

TEST_F(WeightLines, ChecksComeInTheirOwnOrder) {
  // The first four cases blank the next field in the chain as well, which fixes the order as
  // product, make, tax category, unit, pack. That differs from the medical lines, where the tax
  // category is checked after the batch.
  struct Case {
    const char* name;
    std::function<void(LineEntry&)> spoil;
    const char* message;
  } cases[] = {
      {"no product", [](LineEntry& e) { e.product = ""; e.make = ""; }, "error in model name"},
      {"no make", [](LineEntry& e) { e.make = ""; e.category = ""; }, "error in make name"},
      {"no tax category before the unit", [](LineEntry& e) { e.category = ""; e.unit = ""; }, "error in tax category "},
      {"no unit before the pack", [](LineEntry& e) { e.unit = ""; e.pack = ""; }, "error in Unit Name "},
      {"no pack", [](LineEntry& e) { e.pack = ""; }, "error in Pack Name "},
      {"no quantity", [](LineEntry& e) { e.qty = 0; }, "Zero Quantity not acceptable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    LineEntry e = wire(4, "8.750");
    c.spoil(e);
    EXPECT_FALSE(save(wSale, "000021", e).saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  }
}

TEST_F(WeightLines, AStockOutMayCarryNoPiecesWhenTheUserSaysSo) {
  const inv::DocumentContext out = inv::routeDocument(session, inv::DocumentKind::STI, "STI", "stkout");
  add("udata", {{"ucode", "ADMIN"}, {"fcd", out.menuid1}, {"lv", 1}});
  // The zero quantity is a question here and not a plain refusal. The answer has to be in place
  // before the save, as the scripted interface gives it when the question is asked.
  ui.messageAnswers = {MsgAnswer::No};
  EXPECT_FALSE(save(out, "000023", wire(0, "1.000")).saved);
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text, "Zero Quantity accept IT");
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].title, "ORV:Alert");
  // Answering No must leave no line behind, so the second attempt starts from an empty document.
  EXPECT_TRUE(inv::testing::rowsWhere(session, "twsll", "unq", "000023", {"eunq"}).empty());
  ui.messageAnswers = {MsgAnswer::Yes};
  const LineSaveResult r = save(out, "000023", wire(0, "1.000"));
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  // 5 in stock less the weight of 1.000, although the quantity was zero.
  EXPECT_NEAR(number("tpkstk", {{"f_mprd", kWire}}, "weight"), 4, 1e-9) << "the weight went out";
}

TEST_F(WeightLines, APurchaseBillTakesItsPieceRowsWithItWhenDeleted) {
  LineEntry e = wire(4, "8.750");
  e.pieces = grid();
  const LineSaveResult r = save(wPurchase, "000022", e);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  // Of the 100 grid rows two were stored, so the empty list after the delete means they were
  // removed and not that they never existed.
  ASSERT_EQ(linePieces(session, "tpurl1", "000022", r.eunq).size(), 2u);
  ASSERT_EQ(inv::deleteDocument(session, wPurchase, "000022"), inv::DeleteResult::Deleted);
  EXPECT_TRUE(linePieces(session, "tpurl1", "000022", r.eunq).empty());
}

// A product kept per serial on a weight book: every kind of document takes
// its serials through the capture, the serial rows carry the stock (and no
// weight), and the line's delete takes them back.
TEST_F(WeightLines, ASerialProductTakesItsSerialsOnEveryKindOfDocument) {
  // The rights are added before the documents are routed for these menus.
  for (const char* menu : {"stkout", "stkin", "opstk", "salinv"}) add("udata", {{"ucode", "ADMIN"}, {"fcd", menu}, {"lv", 1}});
  const inv::DocumentContext challan = inv::routeDocument(session, inv::DocumentKind::SIP, "S07", "salinv");
  const inv::DocumentContext issue = inv::routeDocument(session, inv::DocumentKind::STI, "STI", "stkout");
  const inv::DocumentContext receipt = inv::routeDocument(session, inv::DocumentKind::PTR, "PTR", "stkin");
  const inv::DocumentContext opening = inv::routeDocument(session, inv::DocumentKind::POB, "POB", "opstk");
  add(challan.invflh, {{"unq", "000031"}, {"f_mbook", "S07"}, {"date", "20240611"}, {"f_mbrnch", "000001"},
                       {"f_mas", "R10001"}, {"psno", "CH-1"}});
  add("tpurh", {{"unq", "000032"}, {"f_mbook", "PTR"}, {"date", "20240611"}, {"f_mbrnch", "000001"}});
  add("tpurh", {{"unq", "000033"}, {"f_mbook", "POB"}, {"date", "20240401"}, {"f_mbrnch", "000001"}});
  struct Case {
    const char* name;
    const inv::DocumentContext* context;
    const char* unq;
    const char* serial;  // A1 is in stock, B1 not yet bought in
    // The fixture has 2 phones in stock, so a document taking one out leaves 1 and one bringing
    // one in leaves 3.
    double phones;       // the phones in stock after the line
    const char* mark;    // the serial's mark the row sets ...
    bool marked;         // ... to the document's key, or none on stock documents
  } cases[] = {
      {"sales invoice", &wSale, "000021", "000000001", 1, "saleunq", true},
      {"challan", &challan, "000031", "000000001", 1, "saleunq", true},
      {"stock issue", &issue, "000023", "000000001", 1, "saleunq", false},
      {"purchase bill", &wPurchase, "000022", "000000003", 3, "purunq", true},
      {"stock receipt", &receipt, "000032", "000000003", 3, "purunq", false},
      {"opening stock", &opening, "000033", "000000003", 3, "purunq", true},
  };
  // The five places where a phone's quantity is kept, read together so that the delete can be
  // compared with one snapshot.
  const auto stockFigures = [&](const char* serial) {
    return std::vector<double>{number("prd", {{"code", testing::kPhone}}, "qty"),
                               number("tbrstk", {{"f_mprd", testing::kPhone}}, "qty"),
                               number("tpkstk", {{"f_mprd", testing::kPhone}}, "qty"),
                               number("mprdp", {{"code", testing::kPhone}}, "qty"),
                               number("BATCH", {{"code", serial}}, "qty")};
  };
  const auto recount = recountDifferences(session);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui.calls.clear();
    const std::vector<double> before = stockFigures(k.serial);
    int captures = 0;
    // Set anew for each case, since it captures that case's serial and counter by reference. The
    // save passes the number of serials it expects, here 1 for a quantity of 1.
    handOffs.serials = [&](Session& s, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                           int expected) {
      ++captures;
      EXPECT_EQ(expected, 1);
      EXPECT_TRUE(addSerialRow(s, c, unq, eunq, k.serial, 1)) << ::testing::PrintToString(messages());
    };
    LineEntry e = entry(testing::kPhone, 1, 5000);
    e.weight = d("0.200");
    e.unitwt = d("0.200");
    const LineSaveResult r = save(*k.context, k.unq, e);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_TRUE(r.serialCapture);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(serialRows(session, *k.context, r.eunq).size(), 1u);
    EXPECT_DOUBLE_EQ(number(k.context->invfll.c_str(), {{"eunq", r.eunq}}, "weight"), 0.2) << "the line keeps its weight";
    // If the line moved stock as well as its serial row, an outgoing phone would leave 0 and an
    // incoming one 4.
    EXPECT_DOUBLE_EQ(number("prd", {{"code", testing::kPhone}}, "qty"), k.phones) << "moved once, by the serial row";
    EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", testing::kPhone}}, "qty"), k.phones);
    EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", testing::kPhone}}, "weight"), 0) << "a serial row carries no weight";
    // The stock issue and the stock receipt leave the mark empty, though they move the serial like
    // the others.
    EXPECT_EQ(text("BATCH", "code", k.serial, k.mark), k.marked ? k.unq : "");
    EXPECT_EQ(recountDifferences(session), recount) << "the recount agrees";
    // Each case has to put its serial back, because the cases share two serials: the next sale
    // needs A1 in stock again, and the next receipt needs B1 out of it.
    ASSERT_TRUE(deleteLine(session, *k.context, r.eunq, weightLineRules(*k.context), handOffs))
        << ::testing::PrintToString(messages());
    EXPECT_EQ(stockFigures(k.serial), before) << "the delete gave the serial back";
    EXPECT_EQ(text("BATCH", "code", k.serial, k.mark), "") << "and cleared its mark";
    EXPECT_EQ(recountDifferences(session), recount);
  }
}

}  // namespace
}  // namespace orv::programs::lines
