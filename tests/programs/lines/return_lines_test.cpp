// The return lines of notes: the rate, tax texts, percentages and discount
// as pure rules, and the save through the line pipeline on both books --
// what it stores, how it moves stock (each case followed by a recount that
// must agree with the running stock as before), and what it refuses before
// anything is written.
#include "programs/lines/return_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "lines_fixture.h"
#include "programs/lines/line_prices.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using inv::testing::wholeTable;
using testing::kBox;
using testing::kCharger;
using testing::kNote;
using testing::kPack;
using testing::kPhone;
using testing::kService;

// The parse result is dereferenced unchecked, so the text passed must be a well-formed number. The
// tables below keep their figures as text so that decimals such as 88.88889 are compared exactly
// and not through a double.
Decimal D(const char* text) { return *Decimal::parse(text); }

// The rate without tax is worked back out of the tax-paid one: a T category gives paid * 100 /
// (100 + strate), less sch and rcv. So 105 at 5 % gives 100, and 100 - 2 - 1 gives 97. With a zero
// percentage the T rate stays as it was, 88.5 here, and the less amounts are not taken off it. F,
// P and a blank category return the paid rate itself, even when less amounts are given.
TEST(ReturnRules, TheRateComesFromTheTaxPaidRate) {
  struct Case {
    const char* name;
    const char *paid, *category, *strate, *sch, *rcv, *current, *want;
  } cases[] = {
      {"T at 5 %: 105 gives 100", "105", "T01", "5", "0", "0", "0", "100"},
      {"the less amounts come off", "105", "T01", "5", "2", "1", "0", "97"},
      {"T at 0 % keeps the rate", "105", "T09", "0", "2", "1", "88.5", "88.5"},
      {"F takes the paid rate", "105", "F01", "5", "2", "1", "0", "105"},
      {"P takes the paid rate", "99.99", "P01", "0", "0", "0", "5", "99.99"},
      {"no category takes the paid rate", "50", "", "12", "0", "0", "1", "50"},
      {"12.5 % to the rate field's decimals", "100", "T02", "12.5", "0", "0", "0", "88.88889"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 12.5 % the quotient 100 / 1.125 runs on without end, so the expected 88.88889 also pins
    // the rounding to five decimals.
    EXPECT_EQ(returnRate(D(c.paid), c.category, D(c.strate), D(c.sch), D(c.rcv), D(c.current)), D(c.want));
  }
}

// The first letter of the code decides the second text: F is exempt and P is paid whatever the
// percentage (P01 carries 5 here), while T prints a rate. A CST above zero wins over the VAT rate:
// with 5 and 2 the text shows 2.00. The number is padded to five characters, so 5.00 gets a
// leading blank and 12.50 none.
TEST(ReturnRules, TaxTextsByTheCategorysFirstLetter) {
  struct Case {
    const char* name;
    bool found;
    const char *code, *strate, *cst;
    TaxTexts want;
  } cases[] = {
      {"exempt", true, "F01", "0", "0", {"CAT", "Exempted"}},
      {"tax paid", true, "P01", "5", "0", {"CAT", "Paid"}},
      {"VAT five wide", true, "T01", "5", "0", {"CAT", "VAT: 5.00%"}},
      {"12.5 shows 12.50", true, "T02", "12.5", "0", {"CAT", "VAT:12.50%"}},
      {"CST when not zero", true, "T03", "5", "2", {"CAT", "CST: 2.00%"}},
      {"another letter shows no rate", true, "G01", "5", "0", {"CAT", ""}},
      {"not found", false, "T01", "5", "0", {"Tax Category Not Found? Please Check", "Error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The category name goes in with blanks around it and must come back trimmed. When the
    // category is not found the name is dropped and an error text and title take its place.
    EXPECT_EQ(returnTaxTexts(c.found, c.code, " CAT ", D(c.strate), D(c.cst)), c.want);
  }
}

// On an add, leaving the unit field fills one percentage from the category and keeps the other:
// with CST 2 and a VAT of 4 already there, the result is VAT 4 and CST 2. On an edit the stored
// pair stays, so reopening a line does not change its tax. An F category sets both to zero in
// either mode.
TEST(ReturnRules, PercentagesOnLeavingUnitVatAndCst) {
  struct Case {
    const char* name;
    bool add;
    const char *code, *strate, *cst, *vatBefore, *cstBefore, *vat, *cstWant;
  } cases[] = {
      {"CST 2 % goes to CST, VAT kept", true, "T03", "5", "2", "4", "0", "4", "2"},
      {"no CST: the rate goes to VAT, CST kept", true, "T01", "5", "0", "0", "1", "5", "1"},
      {"exempt clears both", true, "F01", "5", "2", "4", "3", "0", "0"},
      {"edit keeps the stored percentages", false, "T03", "5", "2", "4", "0", "4", "0"},
      {"edit of an exempt category clears them", false, "F01", "0", "0", "4", "2", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReturnPercents p = percentsOnUnitLeft(c.add, c.code, D(c.strate), D(c.cst), {D(c.vatBefore), D(c.cstBefore)});
    EXPECT_EQ(p.vat, D(c.vat));
    EXPECT_EQ(p.cst, D(c.cstWant));
  }
  // Leaving the VAT or the CST field lets one of the two stand: a VAT that is not zero clears the
  // CST, and a CST that is not zero clears the VAT. A zero in the field just left clears nothing,
  // as the {0, 2} and {5, 0} cases show.
  EXPECT_EQ(vatLeft({D("5"), D("2")}).cst, D("0"));
  EXPECT_EQ(vatLeft({D("5"), D("2")}).vat, D("5"));
  EXPECT_EQ(vatLeft({D("0"), D("2")}).cst, D("2"));
  EXPECT_EQ(cstLeft({D("5"), D("2")}).vat, D("0"));
  EXPECT_EQ(cstLeft({D("5"), D("0")}).vat, D("5"));
}

// The line stores the discount as a total, quantity times the amount per piece, and the edit
// screen divides it back. The sign of the quantity is dropped, because return lines are stored
// negative: -4 at 0.5 still gives 2.00.
TEST(ReturnRules, DiscountIsPerPieceAndShowsAgainOnEdit) {
  struct Case {
    const char *qty, *perPiece, *damt;
  } cases[] = {{"3", "2", "6.00"}, {"2", "3", "6.00"}, {"2.5", "1.25", "3.13"}, {"-4", "0.5", "2.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qty);
    const Amount damt = returnDiscount(D(c.perPiece), D(c.qty));
    EXPECT_EQ(damt.text(), c.damt);
    // The total is rounded to two decimals, so this case does not survive the way back: 2.5 * 1.25
    // is 3.125, stored as 3.13, and 3.13 / 2.5 is 1.252, not 1.25.
    if (std::string(c.qty) != "2.5") {
      EXPECT_EQ(discountPerPiece(damt, D(c.qty)), D(c.perPiece));
    }
  }
  // A zero quantity gives a discount of zero per piece instead of a division by zero.
  EXPECT_EQ(discountPerPiece(*Amount::parse("6"), Decimal()), Decimal());
  // The amount ignores the sign of the quantity as the discount does: -3 at 97 is 291.00, not a
  // negative sum.
  EXPECT_EQ(returnAmount(D("-3"), D("97")).text(), "291.00");
  // The return rules exist for the return books; asking for those of an SLI document throws, so a
  // wrong kind cannot slip through with default rules.
  EXPECT_THROW(returnLineRules(inv::DocumentKind::SLI), std::invalid_argument);
}

constexpr const char* kPartyNote = "000021";
constexpr const char* kCable = "C00002";
constexpr const char* kPhoneIg = "L00002";  // kept per serial, serials ignored on purchase

// A party note and a supplier note, both of kind 1 (return), with the
// chargers, a cable (stocked like the chargers), the phones and the repair.
class ReturnLines : public testing::LinesCompany {
 protected:
  // The base company must be set up first, since the rows below are added to its tables. The
  // hand-offs are replaced by recorders, which lets a test see what the save passed on without any
  // serial or bill link being written.
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
    // The supplier note's header is already in tpurh, so it is not added again; its crdtype is set
    // to 1 to make it a return note.
    engine::Table& h = inv::testing::tableOf(session, "tpurh");
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    // The cable starts with no stock and no price row. The tests rely on both: its stock counts up
    // from zero, and the first line saved with it has to make a price row.
    add("prd", {{"code", kCable}, {"name", "CABLE"}, {"f_mcmpny", "010"}, {"f_mgrp", "002"}, {"f_mstcat", "T01"}});
    add("mprdu", {{"code", kCable}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdp", {{"code", kCable}, {"f_mpack", kPack}, {"f_ucmas", kBox}});
    add("prd", {{"code", kPhoneIg}, {"name", "PHONE Y"}, {"f_mcmpny", "010"}, {"f_mgrp", "001"}, {"f_mstcat", "T12"},
                {"lotwise", true}, {"ig_lot_pur", true}});
    add("mprdu", {{"code", kPhoneIg}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdp", {{"code", kPhoneIg}, {"f_mpack", kPack}, {"f_ucmas", kBox}});
    // Two incomplete products, one without f_mcmpny and one without f_mstcat. The entries made by
    // ret() leave make and category blank for the save to fill from the product, so these two are
    // what bring out the make and category refusals.
    add("prd", {{"code", "N00001"}, {"name", "NO MAKE"}, {"f_mstcat", "T01"}});
    add("prd", {{"code", "N00002"}, {"name", "NO CATEGORY"}, {"f_mcmpny", "010"}});
    party = inv::routeDocument(session, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = inv::routeDocument(session, inv::DocumentKind::PCR, "PCR", "partycrdr");
    handOffs.totals = [this](Session&, const inv::DocumentContext&, std::string_view) { ++totalsRuns; };
    // Records the line key and the number of serials the save expects. Nothing is moved here, so a
    // serial-kept product shows no stock change in these tests.
    handOffs.serials = [this](Session&, const inv::DocumentContext&, std::string_view, std::string_view eunq,
                              int expected) { serialCalls.push_back({std::string(eunq), expected}); };
    handOffs.billLink = [this](Session&, const inv::DocumentContext&, std::string_view, std::string_view eunq,
                               std::string_view product) { linkCalls.push_back(std::string(eunq) + " " + std::string(product)); };
    // Taken last, after the fixture's rows are in place and before a test saves a line, so later
    // gaps can be compared with it directly.
    gapsBefore = recount();
  }

  // What the running stock holds beyond a recount of the documents: the
  // opening stock has no documents behind it, so the gaps are taken before
  // and must be the same after every save.
  std::map<std::string, double> recount() {
    // Keyed by table and row, so a gap that moves from one product or branch to another is noticed
    // even when the totals agree. For a charger with an opening stock of 10, a return of 3 makes
    // the running figure 13 and the counted one 3, and the gap stays 10.
    std::map<std::string, double> gaps;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      if (x.field != "qty") continue;
      const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
      // Differences this small are noise from the conversion to double; kept in the map, they
      // would make two equal recounts compare unequal.
      if (std::fabs(gap) > 1e-9) gaps[x.table + " " + x.row] = gap;
    }
    return gaps;
  }

  // A valid return entry which the tests then change. The quantity is given positive, as a user
  // types it; the save turns it negative when storing.
  LineEntry ret(const char* product, double qty, double rate, const char* perPiece = "0") {
    LineEntry e = entry(product, qty, rate);
    e.make = "";  // the save takes the product's own
    e.category = "";
    // Tax-paid rate and rate are equal by default; tests that look at the tax share in a price row
    // set netrate themselves.
    e.netrate = rate;
    e.discPerPiece = D(perPiece);
    return e;
  }
  // Picks the note that belongs to the book: kPartyNote for SCR, otherwise the supplier's kNote.
  // The line key is blank because an add gets its key from the save, in the result's eunq.
  LineSaveResult addReturn(const inv::DocumentContext& c, const LineEntry& e) {
    return saveLine(session, c, c.kind == inv::DocumentKind::SCR ? kPartyNote : kNote, e, LineMode::Add, "",
                    returnLineRules(c.kind), handOffs);
  }
  // Goes through the same save as addReturn, with the key of a stored line, so the save has an old
  // quantity to reverse before the new one is applied.
  LineSaveResult editReturn(const inv::DocumentContext& c, const std::string& eunq, const LineEntry& e) {
    return saveLine(session, c, c.kind == inv::DocumentKind::SCR ? kPartyNote : kNote, e, LineMode::Edit, eunq,
                    returnLineRules(c.kind), handOffs);
  }
  double branchStock(const char* product) {
    return number("tbrstk", {{"f_mprd", product}, {"f_mbrnch", "000001"}}, "qty");
  }
  // Reads a figure as a Decimal, so that -3 and -3.00000 can be compared as numbers. The search
  // moves the table's record pointer, so a caller that was standing on another record must find it
  // again.
  Decimal storedOf(const char* table, const std::string& eunq, const char* field) {
    engine::Table& t = inv::testing::tableOf(session, table);
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns one.
    EXPECT_TRUE(rows::find(t, {{"eunq", eunq}}, "eunq")) << eunq;
    return Decimal::ofStored(t.record().text(field));
  }
  std::string lineField(const char* table, const std::string& eunq, const char* field) {
    return text(table, "eunq", eunq.c_str(), field);
  }

  // The routes of the two books, set in SetUp: party writes its lines to twsll, supplier to tpurl.
  inv::DocumentContext party, supplier;
  std::vector<std::pair<std::string, int>> serialCalls;
  std::vector<std::string> linkCalls;
  std::map<std::string, double> gapsBefore;
};

// Follows one party return from entry to stored row. Returned goods are stored as a negative sale:
// quantity -3, but amount 3 * 97 = 291 and discount 3 * 2 = 6 both positive. The sign is what lets
// a recount of the sales lines bring the goods back in.
TEST_F(ReturnLines, ASalesReturnStoresNegativeQuantityItsDiscountAndBringsStockIn) {
  LineEntry e = ret(kCharger, 3, 97, "2");
  e.schless = D("2");
  e.rcvless = D("1");
  const LineSaveResult r = addReturn(party, e);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(storedOf("twsll", r.eunq, "qty"), D("-3.00000"));
  EXPECT_EQ(storedOf("twsll", r.eunq, "amt"), D("291.00"));
  EXPECT_EQ(storedOf("twsll", r.eunq, "damt"), D("6.00"));
  EXPECT_EQ(lineField("twsll", r.eunq, "ttype"), "R");
  EXPECT_EQ(storedOf("twsll", r.eunq, "schless"), D("2.00"));
  EXPECT_EQ(storedOf("twsll", r.eunq, "rcvless"), D("1.00"));
  EXPECT_EQ(lineField("twsll", r.eunq, "f_mbook"), "SCR");
  // The entry left make and category blank, so these values can only have come from the charger's
  // own product row.
  EXPECT_EQ(lineField("twsll", r.eunq, "f_mcmpny"), "010");
  EXPECT_EQ(lineField("twsll", r.eunq, "f_mstcat"), "T12");
  // The opening 10 and the 3 returned.
  EXPECT_EQ(branchStock(kCharger), 13);
  EXPECT_EQ(totalsRuns, 1);
  EXPECT_EQ(linkCalls, std::vector<std::string>{r.eunq + " " + kCharger});
  EXPECT_EQ(recount(), gapsBefore);
  // Edited again the line shows 3 and 2.
  engine::Table& lines = inv::testing::tableOf(session, "twsll");
  // The recount and the field reads may have moved the pointer, so the line is found again before
  // its record is read. The stored -3 and 6.00 must turn back into the typed 3 and 2.
  ASSERT_TRUE(rows::find(lines, {{"eunq", r.eunq}}, "eunq"));
  const Decimal qty = Decimal::ofStored(lines.record().text("qty"));
  EXPECT_EQ(discountPerPiece(Amount::ofStored(lines.record().text("damt")), qty), D("2"));
  EXPECT_EQ(-qty, D("3"));
}

// The chain shows that the old quantity is undone first: 10 + 3 = 13, then 13 - 3 + 5 = 15.
// Without the reversal the edit would end at 18.
TEST_F(ReturnLines, AnEditReversesTheStoredQuantityThenAppliesTheNewOne) {
  const LineSaveResult r = addReturn(party, ret(kCharger, 3, 100));
  ASSERT_TRUE(r.saved);
  ASSERT_TRUE(editReturn(party, r.eunq, ret(kCharger, 5, 100)).saved);
  EXPECT_EQ(branchStock(kCharger), 15);
  EXPECT_EQ(storedOf("twsll", r.eunq, "qty"), D("-5.00000"));
  // The supplier's return of 4 takes 4 out; edited to 2.5, 2.5.
  const LineSaveResult p = addReturn(supplier, ret(kCharger, 4, 100));
  ASSERT_TRUE(p.saved);
  EXPECT_EQ(branchStock(kCharger), 11);
  // From 11 the stored 4 comes back and 2.5 goes out, which leaves twelve and a half boxes.
  ASSERT_TRUE(editReturn(supplier, p.eunq, ret(kCharger, 2.5, 100)).saved);
  EXPECT_EQ(storedOf("tpurl", p.eunq, "qty"), D("-2.50000"));
  // 12 boxes and 6 of the box's 12 pieces, in the stock notation.
  EXPECT_EQ(branchStock(kCharger), 12.06);
  EXPECT_EQ(recount(), gapsBefore);
}

// Sending goods back to a supplier is not held up by the stock at hand: 10 - 12 leaves -2 and the
// line is still saved, in keeping with the stockCheck rule being off for this book.
TEST_F(ReturnLines, APurchaseReturnMayTakeStockBelowZeroAndKeepsItsPercentages) {
  LineEntry e = ret(kCharger, 12, 50, "3");
  e.plst = 5;
  e.pcst = 0;
  const LineSaveResult r = addReturn(supplier, e);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(branchStock(kCharger), -2);
  EXPECT_EQ(storedOf("tpurl", r.eunq, "plst"), D("5.00"));
  EXPECT_EQ(storedOf("tpurl", r.eunq, "damt"), D("36.00"));
  EXPECT_EQ(lineField("tpurl", r.eunq, "f_mbrnch"), "000001");
  EXPECT_EQ(storedOf("tpurl", r.eunq, "schless"), D("0"));
  EXPECT_TRUE(linkCalls.empty());  // no bill link on a supplier note
  EXPECT_EQ(recount(), gapsBefore);
}

// Which path moves the stock depends on the product and the book together. A serial-kept product
// leaves prd.qty alone and hands over a count of serials, positive for either direction.
// ig_lot_pur changes this for the supplier's book alone, where the line itself takes out the 3 and
// no serials are asked for.
TEST_F(ReturnLines, TheStockHandlingOfEachKindOfProduct) {
  struct Case {
    const char* name;
    bool partyNote;
    const char* product;
    double moved;         // prd.qty after less before
    int serialsExpected;  // -1: no serial hand-off
  } cases[] = {
      {"party: serial-kept moves by serials only", true, kPhone, 0, 3},
      {"party: ig_lot_pur is a purchase-side rule", true, kPhoneIg, 0, 3},
      {"supplier: serial-kept by serials", false, kPhone, 0, 3},
      {"supplier: ig_lot_pur moves the whole line", false, kPhoneIg, -3, -1},
      {"party: a service moves nothing", true, kService, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serialCalls.clear();
    const double before = number("prd", {{"code", c.product}}, "qty");
    const LineSaveResult r = addReturn(c.partyNote ? party : supplier, ret(c.product, 3, 10));
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(number("prd", {{"code", c.product}}, "qty") - before, c.moved);
    if (c.serialsExpected < 0) {
      EXPECT_TRUE(serialCalls.empty());
    } else {
      ASSERT_EQ(serialCalls.size(), 1u);
      EXPECT_EQ(serialCalls[0].first, r.eunq);
      EXPECT_EQ(serialCalls[0].second, c.serialsExpected);
    }
    EXPECT_EQ(recount(), gapsBefore);
  }
  // The bill link runs for every party line, service included.
  EXPECT_EQ(linkCalls.size(), 3u);
}

// The stock goes from 0 to -2, and the edit puts the 2 back before taking 1, which gives -1;
// without the reversal it would be -3. Neither the add nor the edit may ask for serials.
TEST_F(ReturnLines, AnEditOfAnIgLotPurLineReversesFirst) {
  const LineSaveResult r = addReturn(supplier, ret(kPhoneIg, 2, 10));
  ASSERT_TRUE(r.saved);
  EXPECT_EQ(number("prd", {{"code", kPhoneIg}}, "qty"), -2);
  ASSERT_TRUE(editReturn(supplier, r.eunq, ret(kPhoneIg, 1, 10)).saved);
  EXPECT_EQ(number("prd", {{"code", kPhoneIg}}, "qty"), -1);
  EXPECT_TRUE(serialCalls.empty());
  EXPECT_EQ(recount(), gapsBefore);
}

// Starts from a valid entry and spoils one thing per case, so the single message and the field
// given the focus can be traced to that one check. A missing category sends the focus to Make.
TEST_F(ReturnLines, ChecksRefuseInTheirOrderWithTheirTextsAndWriteNothing) {
  struct Case {
    const char* name;
    bool partyNote;
    void (*spoil)(LineEntry&);
    const char* message;
    const char* focus;
  } cases[] = {
      {"no model", true, [](LineEntry& e) { e.product = ""; }, "error in model name", "Model"},
      {"a model without make", true, [](LineEntry& e) { e.product = "N00001"; }, "error in make name", "Make"},
      {"a model without category", true, [](LineEntry& e) { e.product = "N00002"; }, "error in tax category ",
       "Make"},
      {"no pack", true, [](LineEntry& e) { e.pack = ""; }, "error in pack name ", "Pack/Size"},
      {"no unit", false, [](LineEntry& e) { e.unit = ""; }, "error in unit name ", "Unit"},
      {"zero quantity", true, [](LineEntry& e) { e.qty = 0; }, "Zero Quantity not acceptable", "Qty"},
      {"a fraction of a serial-kept product", false,
       [](LineEntry& e) {
         // Serials are counted in whole pieces, so 1.5 has no matching number of them. The
         // charger, which is not kept by serial, accepts 2.5 in the edit test above.
         e.product = kPhone;
         e.qty = 1.5;
       },
       kSerialQtyWhole, "Qty"},
  };
  // The price table is compared as well, because a save can also make a price row; a check that
  // ran after that step would leave one behind.
  const auto lines = wholeTable(session, "twsll");
  const auto plines = wholeTable(session, "tpurl");
  const auto prices = wholeTable(session, "rate");
  const auto stockBefore = stockState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    LineEntry e = ret(kCharger, 2, 10);
    c.spoil(e);
    const LineSaveResult r = addReturn(c.partyNote ? party : supplier, e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(r.focus, c.focus);
  }
  EXPECT_EQ(wholeTable(session, "twsll"), lines);
  EXPECT_EQ(wholeTable(session, "tpurl"), plines);
  EXPECT_EQ(wholeTable(session, "rate"), prices);
  EXPECT_EQ(stockState(), stockBefore);
  EXPECT_EQ(totalsRuns, 0);
}

// The add has a blank note key and the edit a blank line key, given as a single space to show that
// blanks count as empty. Both get the same message, and the two add up in the list because the
// calls are not cleared in between.
TEST_F(ReturnLines, ABlankNoteOrLineKeyIsRefusedBeforeAnythingIsWritten) {
  const auto lines = wholeTable(session, "twsll");
  const auto stockBefore = stockState();
  EXPECT_FALSE(saveLine(session, party, "", ret(kCharger, 2, 10), LineMode::Add, "", returnLineRules(party.kind),
                        handOffs)
                   .saved);
  EXPECT_FALSE(saveLine(session, party, kPartyNote, ret(kCharger, 2, 10), LineMode::Edit, " ",
                        returnLineRules(party.kind), handOffs)
                   .saved);
  EXPECT_EQ(messages(), (std::vector<std::string>{kNoNoteKey, kNoNoteKey}));
  EXPECT_EQ(wholeTable(session, "twsll"), lines);
  EXPECT_EQ(stockState(), stockBefore);
  EXPECT_TRUE(linkCalls.empty());
  EXPECT_EQ(totalsRuns, 0);
}

// An edit may change the product as long as old and new move stock in the same way. The charger
// moves by line, the phone by serials and the service not at all, so changing to either of the
// last two is refused.
TEST_F(ReturnLines, AProductOfAnotherStockHandlingIsRefusedOnEditTheSameHandlingMovesStock) {
  const LineSaveResult r = addReturn(party, ret(kCharger, 3, 100));
  ASSERT_TRUE(r.saved);
  // Taken after the add, so the comparison shows that a refused edit did not undo the charger's 3
  // either.
  const auto stored = wholeTable(session, "twsll");
  const auto stockAfterAdd = stockState();
  for (const char* other : {kPhone, kService}) {
    SCOPED_TRACE(other);
    ui.calls.clear();
    const LineSaveResult x = editReturn(party, r.eunq, ret(other, 3, 100));
    EXPECT_FALSE(x.saved);
    EXPECT_EQ(messages(), std::vector<std::string>{kProductChangeRefused});
    EXPECT_EQ(x.focus, "Model");
  }
  EXPECT_EQ(wholeTable(session, "twsll"), stored);
  EXPECT_EQ(stockState(), stockAfterAdd);
  // The cable moves per line as the charger does: the charger's 3 go back
  // out, the cable's 2 come in.
  ASSERT_TRUE(editReturn(party, r.eunq, ret(kCable, 2, 100)).saved);
  // The charger is back from 13 to its opening 10, and the cable, which had none, now has 2.
  EXPECT_EQ(number("prd", {{"code", kCharger}}, "qty"), 10);
  EXPECT_EQ(number("prd", {{"code", kCable}}, "qty"), 2);
  EXPECT_EQ(recount(), gapsBefore);
}

TEST_F(ReturnLines, PriceRowsMadeForAnUnpricedModelAreFoundByTheNextLine) {
  // Party note: a row of the product, no pack, with the sales figures.
  LineEntry e = ret(kCable, 1, 100);
  // Rate 100 and tax-paid rate 105 differ so that the new price row has a tax share to hold: 105
  // paid, 5 tax and 100 net in the checks below.
  e.netrate = 105;
  const LineSaveResult first = addReturn(party, e);
  ASSERT_TRUE(first.saved);
  ASSERT_FALSE(first.priceRowMade.empty());
  EXPECT_EQ(lineField("twsll", first.eunq, "f_mrate"), first.priceRowMade);
  EXPECT_EQ(text("rate", "code", first.priceRowMade.c_str(), "f_mpack"), "");
  EXPECT_EQ(text("rate", "code", first.priceRowMade.c_str(), "effdate"), todayStored());
  EXPECT_EQ(number("rate", {{"code", first.priceRowMade}}, "svatpaid"), 105);
  EXPECT_EQ(number("rate", {{"code", first.priceRowMade}}, "netprice"), 105);
  EXPECT_EQ(number("rate", {{"code", first.priceRowMade}}, "sv"), 5);
  EXPECT_EQ(number("rate", {{"code", first.priceRowMade}}, "netsv"), 100);
  LineEntry again = e;
  // The second entry carries the key of the row just made, as a line would once the price is
  // chosen, so no further row is created.
  again.priceRow = first.priceRowMade;
  const LineSaveResult second = addReturn(party, again);
  ASSERT_TRUE(second.saved);
  EXPECT_TRUE(second.priceRowMade.empty());
  EXPECT_EQ(lineField("twsll", second.eunq, "f_mrate"), first.priceRowMade);
  // Two adds took consecutive keys.
  EXPECT_EQ(std::stoi(second.eunq), std::stoi(first.eunq) + 1);

  // Supplier note: rows of another pack do not price it; the row made
  // names the pack, and is found (newest first) for that pack.
  add("rate", {{"code", "000000090"}, {"f_mprd", kCharger}, {"f_mpack", "000009"}, {"effdate", "20240101"}});
  LineEntry p = ret(kCharger, 1, 100);
  p.netrate = 112;
  // The charger does have a price row now, but for pack 000009, and the lookup must not offer it
  // for kPack.
  EXPECT_TRUE(priceRows(session, kCharger, kPack).empty());
  const LineSaveResult made = addReturn(supplier, p);
  ASSERT_TRUE(made.saved);
  ASSERT_FALSE(made.priceRowMade.empty());
  EXPECT_EQ(text("rate", "code", made.priceRowMade.c_str(), "f_mpack"), kPack);
  EXPECT_EQ(number("rate", {{"code", made.priceRowMade}}, "pvatpaid"), 112);
  EXPECT_EQ(number("rate", {{"code", made.priceRowMade}}, "pvr"), 100);
  EXPECT_EQ(number("rate", {{"code", made.priceRowMade}}, "pv"), 12);
  // Added later but dated 2020, so the order checked below can only come from effdate and not from
  // the order in which the rows were written.
  add("rate", {{"code", "000000091"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"effdate", "20200101"}});
  const std::vector<PriceRow> rows = priceRows(session, kCharger, kPack);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, made.priceRowMade);  // today's first
  EXPECT_EQ(rows[1].code, "000000091");
  // The same entry again, but by now the pack has rows, so the save makes no third one.
  EXPECT_TRUE(addReturn(supplier, p).priceRowMade.empty());
  EXPECT_EQ(recount(), gapsBefore);
}

// The delete undoes the line in the direction of its book: 13 goes back down to 10 for the party,
// 7 back up to 10 for the supplier. The second case relies on the first having restored the 10.
TEST_F(ReturnLines, ADeletedReturnLineTakesItsStockBack) {
  struct Case {
    bool partyNote;
    double whileStored;  // the charger's branch stock with the line
  } cases[] = {{true, 13}, {false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partyNote ? "party" : "supplier");
    const inv::DocumentContext& ctx = c.partyNote ? party : supplier;
    const LineSaveResult r = addReturn(ctx, ret(kCharger, 3, 100));
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(branchStock(kCharger), c.whileStored);
    ASSERT_TRUE(deleteLine(session, ctx, r.eunq, returnLineRules(ctx.kind), handOffs)) << ::testing::PrintToString(messages());
    EXPECT_EQ(branchStock(kCharger), 10);
    EXPECT_EQ(recount(), gapsBefore);
  }
}

// Pins the switches that the shared line save reads. Less amounts and the bill link belong to the
// party's book, while a price row made from the supplier's book names its pack; the tests above
// show the effects of these settings.
TEST_F(ReturnLines, TheRulesOfTheTwoBooks) {
  const LineVariantRules s = returnLineRules(inv::DocumentKind::SCR);
  const LineVariantRules p = returnLineRules(inv::DocumentKind::PCR);
  EXPECT_FALSE(s.stockCheck);
  EXPECT_FALSE(p.stockCheck);
  EXPECT_TRUE(s.lessAmounts && s.billLink && !s.priceRowOfPack);
  EXPECT_TRUE(!p.lessAmounts && !p.billLink && p.priceRowOfPack);
  EXPECT_EQ(returnLineScreen(inv::DocumentKind::SCR), "scrinvshowprdadd");
  EXPECT_EQ(returnLineScreen(inv::DocumentKind::PCR), "pcrinvshowprdadd");
  EXPECT_EQ(returnLineCaption(inv::DocumentKind::PCR), "Item Modification Window (PURCHASE RETURN)");
}

}  // namespace
}  // namespace orv::programs::lines
