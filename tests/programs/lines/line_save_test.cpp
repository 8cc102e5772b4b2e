// The line save pipeline: keys, checks, the stock check, stock effects,
// price rows, serial capture and the line delete, on a company's tables.
#include <gtest/gtest.h>

#include "data/fileload.h"
#include "engine/table.h"
#include "lines_fixture.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_rules.h"

namespace orv::programs::lines {
namespace {

using testing::kBox;
using testing::kCharger;
using testing::kInvoice;
using testing::kNote;
using testing::kPack;
using testing::kPcs;
using testing::kPhone;
using testing::kPurchase;
using testing::kService;
using inv::testing::wholeTable;

// Adds nothing to LinesCompany. It gives these tests a suite name of their own, while the session,
// the sale and purchase contexts, the hand-offs and the recorded messages come from the base.
class LineSave : public testing::LinesCompany {};

// Line keys have nine digits and serial row keys ten, and the two run separately. Here the phone's
// line is the fourth line saved, yet its first serial row is still 0000000001.
TEST_F(LineSave, KeysStartAtOneAndAreNeverIssuedAgainAfterTheLastRowIsDeleted) {
  const LineSaveResult first = addLine(sale, kInvoice, entry(kCharger, 1, 100));
  ASSERT_TRUE(first.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(first.eunq, "000000001");
  const LineSaveResult second = addLine(sale, kInvoice, entry(kCharger, 1, 100));
  EXPECT_EQ(second.eunq, "000000002");
  ASSERT_TRUE(deleteLine(session, sale, second.eunq, generalLineRules(), handOffs));
  // The deleted row still holds 000000002 until the table is packed: it may be recalled.
  EXPECT_EQ(addLine(sale, kInvoice, entry(kCharger, 1, 100)).eunq, "000000003");
  // Serial rows: the first is 0000000001, and a deleted last one is not reused either.
  const LineSaveResult phone = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
  const auto a = addSerialRow(session, sale, kInvoice, phone.eunq, "000000001", 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "0000000001");
  // Deleting the serial row also frees the serial. Without that the same 000000001 could not be
  // added again just below, and the key check would fail for the wrong reason.
  ASSERT_TRUE(deleteSerialRow(session, sale, *a));
  EXPECT_EQ(*addSerialRow(session, sale, kInvoice, phone.eunq, "000000001", 1), "0000000002");
}

// Each case starts from an entry that would save and spoils one thing, so the message and the
// focus can come from one check alone. The texts are compared letter for letter, odd spellings
// included, so a changed message has to be changed here too.
TEST_F(LineSave, ChecksRefuseInTheirOrderAndWriteNothing) {
  struct Case {
    void (*spoil)(LineEntry&);
    const char* message;
    const char* focus;
  } cases[] = {
      {[](LineEntry& e) { e.product = ""; }, "error in model name", "Model"},
      {[](LineEntry& e) { e.make = " "; }, "error in make name", "Make"},
      {[](LineEntry& e) { e.pack = ""; }, "error in pack name", "Pack/Size"},
      {[](LineEntry& e) { e.unit = ""; }, "error in unti name", "Unit"},
      {[](LineEntry& e) { e.category = ""; }, "error in tax category ", "Tax Type"},
      {[](LineEntry& e) { e.qty = 0; }, "Zero Quantity not acceptable", "Qty"},
      {[](LineEntry& e) { e.qty = 11; }, "Phisical Stock not available (Stock : 10.00)", "Qty"},
  };
  // Taken once, before the loop: a write by any of the cases, not just the last, would show in the
  // comparison at the end.
  const auto before = wholeTable(session, "twsll");
  const auto stockBefore = stockState();
  for (const Case& k : cases) {
    // messages() is compared as a whole list of one, so what an earlier case showed has to go
    // first. A second message from the same save would also fail the test.
    ui.calls.clear();
    LineEntry e = entry(kCharger, 1, 100);
    k.spoil(e);
    const LineSaveResult r = addLine(sale, kInvoice, e);
    EXPECT_FALSE(r.saved) << k.message;
    EXPECT_EQ(r.focus, k.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{k.message});
  }
  EXPECT_EQ(wholeTable(session, "twsll"), before);
  EXPECT_EQ(stockState(), stockBefore);
  // A refused line stops before the totals hand-off, so the header is not recomputed for a line
  // that was not written.
  EXPECT_EQ(totalsRuns, 0);
}

TEST_F(LineSave, WithoutTheRightNothingIsWritten) {
  // A copy, so the changed menu id does not reach the shared sale context. The entry itself is
  // good and in stock, which leaves the missing right as the only ground for refusal.
  inv::DocumentContext c = sale;
  c.menuid1 = "challan";  // ADMIN has no row for it
  EXPECT_FALSE(saveLine(session, c, kInvoice, entry(kCharger, 1, 100), LineMode::Add, "", generalLineRules(),
                        handOffs)
                   .saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_TRUE(wholeTable(session, "twsll").empty());
}

// An edit is measured by what it adds to the stored quantity, but the refusal names the most the
// line may hold. With 1 left and 5 on the line, 7 needs 2 more and is refused with 6.00, while 6
// needs exactly the 1 left.
TEST_F(LineSave, EditChecksOnlyTheIncreaseAndTheWholeQuantityForAnotherProduct) {
  // 10 boxes in stock; a line of 5 leaves 5, then 4 more leave 1.
  const LineSaveResult five = addLine(sale, kInvoice, entry(kCharger, 5, 100));
  ASSERT_TRUE(five.saved);
  ASSERT_TRUE(addLine(sale, kInvoice, entry(kCharger, 4, 100)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 1);
  // 5 -> 7 needs 2 more: refused with 1 left; 5 -> 6 needs 1: accepted.
  EXPECT_FALSE(editLine(sale, kInvoice, five.eunq, entry(kCharger, 7, 100)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 6.00)") << "1 left and the line's own 5";
  // Goes through only if the refused edit to 7 left the line at 5 and the stock at 1. It then
  // takes the last box, and both the pack stock and the product stock reach 0.
  ASSERT_TRUE(editLine(sale, kInvoice, five.eunq, entry(kCharger, 6, 100)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 0);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 0);
  // Changing the product checks the whole quantity of the new one (2 phones).
  EXPECT_FALSE(editLine(sale, kInvoice, five.eunq, entry(kPhone, 3, 100)).saved);
}

TEST_F(LineSave, AnEditOfALineDeletedSinceItWasListedIsRefusedAndWritesNothing) {
  // Another seat deletes the line between this seat's list and its save.
  const LineSaveResult line = addLine(sale, kInvoice, entry(kCharger, 2, 100));
  ASSERT_TRUE(line.saved);
  ASSERT_TRUE(deleteLine(session, sale, line.eunq, generalLineRules(), handOffs));
  const auto before = wholeTable(session, "twsll");
  const auto stockBefore = stockState();
  // The add and the delete above may have run the totals themselves, so the edit is judged against
  // this count and not against zero.
  const int totalsBefore = totalsRuns;
  ui.calls.clear();
  const LineSaveResult edit = editLine(sale, kInvoice, line.eunq, entry(kCharger, 3, 100));
  EXPECT_FALSE(edit.saved);
  EXPECT_EQ(messages(), std::vector<std::string>{"The entry was changed by another user, Please Check"});
  EXPECT_EQ(wholeTable(session, "twsll"), before);
  EXPECT_EQ(stockState(), stockBefore);
  EXPECT_EQ(totalsRuns, totalsBefore);
}

// A header that was stored and then deleted refuses the line. That differs from a document number
// whose header has not been stored yet, which still accepts lines
// (ALineBeforeItsHeaderIsStoredStillMovesStockTheBooksWay).
TEST_F(LineSave, ALineSavedIntoADocumentAnotherSeatDeletedIsRefusedAndWritesNothing) {
  // Another seat deletes the invoice's header between this seat's opening
  // of it and its line save.
  {
    engine::Table& header = inv::testing::tableOf(session, "twslh");
    // deleteRecord works on the current record, so the find has to succeed first. Without the
    // ASSERT a failed find would delete whatever row the table stood on.
    ASSERT_TRUE(rows::find(header, {{"unq", kInvoice}}, "unq"));
    header.deleteRecord();
    header.flush();
  }
  const auto before = wholeTable(session, "twsll");
  const auto stockBefore = stockState();
  const int totalsBefore = totalsRuns;
  ui.calls.clear();
  const LineSaveResult added = addLine(sale, kInvoice, entry(kCharger, 2, 100));
  EXPECT_FALSE(added.saved);
  EXPECT_EQ(messages(), std::vector<std::string>{inv::kDocumentDeleted});
  EXPECT_EQ(wholeTable(session, "twsll"), before) << "an orphan line was written";
  EXPECT_EQ(stockState(), stockBefore);
  EXPECT_EQ(totalsRuns, totalsBefore);
}

// A plain TEST, because stockRefusal needs only the figure and no company tables. At least two
// decimals are shown, a third one is kept when it counts (4.005), and a tiny negative left by
// rounding reads 0.00 without a minus sign.
TEST(StockRefusal, NamesTheFigureInTheStockNotation) {
  const std::pair<double, const char*> cases[] = {
      {10, "Phisical Stock not available (Stock : 10.00)"},
      {9.09, "Phisical Stock not available (Stock : 9.09)"},     // 9 boxes 9 pieces
      {4.005, "Phisical Stock not available (Stock : 4.005)"},   // a round-off of three
      {0, "Phisical Stock not available (Stock : 0.00)"},
      {-0.000001, "Phisical Stock not available (Stock : 0.00)"},
      {-2.5, "Phisical Stock not available (Stock : -2.50)"},
  };
  for (const auto& [figure, text] : cases) EXPECT_EQ(stockRefusal(figure), text) << figure;
}

// The digits after the point count pieces, not hundredths of a box. 120 pieces less 3 are 117,
// which is 9 boxes and 9 pieces, written 9.09; as a plain decimal it would be 9.75 boxes.
TEST_F(LineSave, TheStockRefusalSaysWhatTheLineMayTakeInBoxesAndPieces) {
  // 10 boxes of 12 pieces; 3 pieces sold leave 9 boxes 9 pieces (9.09).
  ASSERT_TRUE(addLine(sale, kInvoice, entry(kCharger, 3, 10, kPcs)).saved);
  EXPECT_FALSE(addLine(sale, kInvoice, entry(kCharger, 10, 100)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 9.09)");
  // In pieces the same figure: 117 pieces are there, 118 are refused.
  EXPECT_FALSE(addLine(sale, kInvoice, entry(kCharger, 118, 10, kPcs)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 9.09)");
  // Takes 2 boxes off 9.09 and leaves 7.09. The edit below adds the line's own 2 back, so its
  // refusal names 9.09 again although less is in stock.
  const LineSaveResult two = addLine(sale, kInvoice, entry(kCharger, 2, 100));
  ASSERT_TRUE(two.saved);
  // Editing the line of 2 boxes: 7.09 left and the line's own 2.
  EXPECT_FALSE(editLine(sale, kInvoice, two.eunq, entry(kCharger, 10, 100)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 9.09)");
  // Another product on that line takes nothing of the line's own.
  EXPECT_FALSE(editLine(sale, kInvoice, two.eunq, entry(kPhone, 50, 100)).saved);
  EXPECT_EQ(messages().back(), "Phisical Stock not available (Stock : 2.00)") << "the two phones alone";
  // The refused edits, to 10 boxes and to another product, moved nothing: the stock is still what
  // the line of 2 boxes left.
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 7.09);
}

// Old and new quantities have to be brought to one unit before they are subtracted. Taken as bare
// numbers, 108 against 9 would look like 99 more and be refused, though 108 pieces are the same 9
// boxes.
TEST_F(LineSave, EditComparesQuantitiesInTheSameUnitAfterAUnitChange) {
  // 1 box sold of 10, 9 left; the line is changed to 12 pieces, the same box.
  const LineSaveResult box = addLine(sale, kInvoice, entry(kCharger, 9, 100));
  ASSERT_TRUE(box.saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 1);
  // 9 boxes -> 108 pieces is the same quantity: nothing more needed.
  const LineSaveResult same = editLine(sale, kInvoice, box.eunq, entry(kCharger, 108, 100.0 / 12, kPcs));
  EXPECT_TRUE(same.saved) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 1);
  // 120 pieces is one box more than the line held: 1 box left, accepted;
  // 121 pieces would be refused.
  EXPECT_FALSE(editLine(sale, kInvoice, box.eunq, entry(kCharger, 121, 1, kPcs)).saved);
  // The line still holds 108 pieces because 121 was refused: that needed 13 more with 12 there.
  // 120 needs exactly those 12, which empties the stock.
  EXPECT_TRUE(editLine(sale, kInvoice, box.eunq, entry(kCharger, 120, 1, kPcs)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 0);
}

// 50 is more than the 10 chargers in stock, so the purchase would be refused if it met the sale's
// check. Instead it adds to the stock: 10 + 50 = 60.
TEST_F(LineSave, ServiceLinesAndPurchasesMeetNoStockCheck) {
  const auto before = stockState();
  EXPECT_TRUE(addLine(sale, kInvoice, entry(kService, 50, 10)).saved);
  EXPECT_EQ(stockState(), before);  // a service moves no stock
  EXPECT_TRUE(addLine(purchase, kPurchase, entry(kCharger, 50, 10)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 60);
}

// The amount is 4 x 250 = 1000. Discount type 1 takes 5 as a percent of it, giving 50; scheme type
// 3 takes 2 for each of the 4 units, giving 8. The cess is stored as typed.
TEST_F(LineSave, TheLineHoldsItsFiguresAndTheTotalsRun) {
  LineEntry e = entry(kCharger, 4, 250);
  e.tdisctype = 1;
  e.tdisc = 5;
  e.schtype = 3;
  e.sch = 2;
  e.addcess = 7;
  const LineSaveResult r = addLine(sale, kInvoice, e);
  ASSERT_TRUE(r.saved);
  EXPECT_EQ(totalsRuns, 1);
  // The values come back in the order of the column list, so a column added in the middle shifts
  // the indexes used below.
  const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.eunq,
                                          {"unq", "amt", "tdiscamt", "schamt", "addcess", "f_mgrp", "f_mbook", "qty"});
  EXPECT_EQ(line[0].asText(), kInvoice);
  EXPECT_DOUBLE_EQ(line[1].asNumber(), 1000);
  EXPECT_DOUBLE_EQ(line[2].asNumber(), 50);
  EXPECT_DOUBLE_EQ(line[3].asNumber(), 8);
  EXPECT_DOUBLE_EQ(line[4].asNumber(), 7);
  EXPECT_EQ(line[5].asText(), "002");
  EXPECT_EQ(line[6].asText(), "S01");
  EXPECT_DOUBLE_EQ(line[7].asNumber(), 4);
  // The totals run wrote the header.
  EXPECT_GT(number("twslh", {{"unq", kInvoice}}, "netamt"), 1000);
}

// The quantity and rate would make 200, but the warranty flag sets the amount to 0 and marks the
// line's type. The rate in the entry is left in on purpose of the check: a zero rate would prove
// nothing.
TEST_F(LineSave, AWarrantyLineHasTypeWAndNoAmount) {
  LineEntry e = entry(kCharger, 2, 100);
  e.warranty = true;
  const LineSaveResult r = addLine(sale, kInvoice, e);
  const auto line = inv::testing::onlyRow(session, "twsll", "eunq", r.eunq, {"ttype", "amt"});
  EXPECT_EQ(line[0].asText(), "W");
  EXPECT_DOUBLE_EQ(line[1].asNumber(), 0);
}

// The new row splits the inclusive 112 at 12 percent into a rate of 100 and a tax of 12. The line
// keeps the row's code in f_mrate, which ties it to the price it was sold at.
TEST_F(LineSave, AnUnpricedLineMakesAPriceRowDatedTodayThatTheNextLineFinds) {
  LineEntry e = entry(kCharger, 1, 100);
  e.netrate = 112;
  const LineSaveResult r = addLine(sale, kInvoice, e);
  ASSERT_EQ(r.priceRowMade, "000000001");
  const auto row = inv::testing::onlyRow(session, "rate", "code", "000000001",
                                         {"f_mprd", "f_mpack", "effdate", "svatpaid", "sv", "netsv", "f_mstcat"});
  EXPECT_EQ(row[0].asText(), kCharger);
  EXPECT_EQ(row[1].asText(), kPack);
  EXPECT_EQ(row[2].asText(), testing::todayStored());
  EXPECT_DOUBLE_EQ(row[3].asNumber(), 112);
  EXPECT_DOUBLE_EQ(row[4].asNumber(), 12);
  EXPECT_DOUBLE_EQ(row[5].asNumber(), 100);
  EXPECT_EQ(row[6].asText(), "T12");
  EXPECT_EQ(text("twsll", "eunq", r.eunq.c_str(), "f_mrate"), "000000001");
  // The same entry a second time finds the row made above and makes none. This has to come after
  // the first save, since it rests on that row.
  EXPECT_TRUE(addLine(sale, kInvoice, e).priceRowMade.empty());
}

// The tax is the inclusive rate less the plain rate: 112 - 100 = 12. With no inclusive rate it has
// to stay 0, where the bare subtraction would give -100.
TEST_F(LineSave, APriceRowCarriesATaxFigureOnlyWithATaxInclusiveRate) {
  struct Case {
    const char* name;
    bool sales;
    const char* product;
    double netrate;
    double inclusive, tax, rate;  // svatpaid/pvatpaid, sv/pv, netsv/pvr
  };
  // The cases share one company, and a saved line leaves a price row behind for the next one to
  // find. Each case therefore uses another product, so that each has to make its own row.
  const Case cases[] = {
      {"purchase without a tax-inclusive rate", false, kCharger, 0, 0, 0, 100},
      {"purchase with a tax-inclusive rate", false, kPhone, 112, 112, 12, 100},
      {"sale without a tax-inclusive rate", true, kService, 0, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEntry e = entry(c.product, 1, 100);
    e.netrate = c.netrate;
    // Sales and purchases fill different columns of the same price table, so the side chosen here
    // has to match the columns read below.
    const LineSaveResult r = c.sales ? addLine(sale, kInvoice, e) : addLine(purchase, kPurchase, e);
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    ASSERT_FALSE(r.priceRowMade.empty());
    const auto row = inv::testing::onlyRow(
        session, "rate", "code", r.priceRowMade,
        c.sales ? std::vector<std::string>{"svatpaid", "sv", "netsv"} : std::vector<std::string>{"pvatpaid", "pv", "pvr"});
    EXPECT_DOUBLE_EQ(row[0].asNumber(), c.inclusive);
    EXPECT_DOUBLE_EQ(row[1].asNumber(), c.tax);
    EXPECT_DOUBLE_EQ(row[2].asNumber(), c.rate);
  }
}

// The trailing 2 is the item limit. Reaching it is a notice and not a refusal: the second line is
// saved, and the flag and message tell the caller that it was the last one allowed.
TEST_F(LineSave, TheItemLimitIsToldWhenTheLastAllowedLineIsSaved) {
  EXPECT_FALSE(saveLine(session, sale, kInvoice, entry(kCharger, 1, 1), LineMode::Add, "", generalLineRules(),
                        handOffs, 2)
                   .itemLimitReached);
  const LineSaveResult second =
      saveLine(session, sale, kInvoice, entry(kCharger, 1, 1), LineMode::Add, "", generalLineRules(), handOffs, 2);
  EXPECT_TRUE(second.saved);
  EXPECT_TRUE(second.itemLimitReached);
  EXPECT_EQ(messages().back(), "Invoice Item Limit is Over");
}

// The number handed to the capture is the whole part of the quantity. 0.5 still opens the capture,
// with 0 rows to enter, so serialCapture tells that the hand-off ran and not that rows are needed.
TEST_F(LineSave, HalfASerialNeedsNoRowAndTwoAndAHalfNeedTwo) {
  std::vector<int> asked;
  // Records the counts and adds no serial rows, so the test sees only what the save asks for.
  handOffs.serials = [&](Session&, const inv::DocumentContext&, std::string_view, std::string_view, int n) {
    asked.push_back(n);
  };
  ASSERT_TRUE(addLine(sale, kInvoice, entry(kPhone, 0.5, 100)).serialCapture);
  ASSERT_TRUE(addLine(purchase, kPurchase, entry(kPhone, 2.5, 100)).serialCapture);
  EXPECT_EQ(asked, (std::vector<int>{0, 2}));
}

// A sale offers serials with no sale document on them, a purchase those not yet bought in. Adding
// a serial row writes the document number into saleunq and deleting it clears it again, which is
// what moves A1 out of the list and back.
TEST_F(LineSave, SerialMarksAreSetAndClearedAndThePickListFollowsThem) {
  EXPECT_EQ(offeredSerials(session, "S01", kPhone).size(), 3u);  // A1, A2, B1 not sold
  EXPECT_EQ(offeredSerials(session, "P02", kPhone).size(), 1u);  // only B1 not yet bought in
  const LineSaveResult line = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
  const auto row = addSerialRow(session, sale, kInvoice, line.eunq, "000000001", 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(text("BATCH", "code", "000000001", "saleunq"), kInvoice);
  std::vector<std::string> offered;
  for (const auto& s : offeredSerials(session, "S01", kPhone)) offered.push_back(s.batch);
  EXPECT_EQ(offered, (std::vector<std::string>{"A2", "B1"}));
  // The row being changed is offered with the others.
  EXPECT_EQ(offeredSerials(session, "S01", kPhone, "000000001").size(), 3u);
  // A serial already sold cannot be picked again, by this seat or another.
  EXPECT_FALSE(addSerialRow(session, sale, kInvoice, line.eunq, "000000001", 1));
  EXPECT_EQ(messages().back(), "Serial No. not available, Please Check");
  ASSERT_TRUE(deleteSerialRow(session, sale, *row));
  EXPECT_EQ(text("BATCH", "code", "000000001", "saleunq"), "");
  EXPECT_EQ(offeredSerials(session, "S01", kPhone).size(), 3u);
}

// The quantity is typed as 1 and stored as -1 because the book is a return to the supplier. The
// phones go from 2 to 1, and the serial's own stock from 1 to 0.
TEST_F(LineSave, SupplierNoteRowsAreStoredNegative) {
  const inv::DocumentContext note = inv::routeDocument(session, inv::DocumentKind::PUR, "PCR", "incombill");
  handOffs.totals = {};  // the notes' totals are their own screens'
  LineEntry e = entry(kPhone, 1, 5000);
  const LineSaveResult line = addLine(note, kNote, e);
  ASSERT_TRUE(line.saved) << ::testing::PrintToString(messages());
  const auto row = addSerialRow(session, note, kNote, line.eunq, "000000002", 1);
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(number("tpurld", {{"erunq", *row}}, "qty"), -1);
  // Going back to the supplier takes the unit out of stock.
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", "000000002"}}, "qty"), 0);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 1);
}

// Once a serial is on a sale, its purchase row is locked. Deleting it, changing it even to the
// same serial and quantity, and deleting the whole purchase line are all refused, as each would
// take away a unit already sold.
TEST_F(LineSave, APurchaseSerialSoldSinceCannotBeDeletedOrChanged) {
  const LineSaveResult bought = addLine(purchase, kPurchase, entry(kPhone, 1, 4000));
  ASSERT_TRUE(bought.saved);
  const auto in = addSerialRow(session, purchase, kPurchase, bought.eunq, "000000003", 1);
  ASSERT_TRUE(in);
  EXPECT_EQ(text("BATCH", "code", "000000003", "purunq"), kPurchase);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 3);
  const LineSaveResult sold = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
  // This row sets the sale mark that the three refusals below depend on. Saving the sale line
  // alone would not tie it to this serial.
  ASSERT_TRUE(addSerialRow(session, sale, kInvoice, sold.eunq, "000000003", 1));
  const auto before = stockState();
  EXPECT_FALSE(deleteSerialRow(session, purchase, *in));
  EXPECT_EQ(messages().back(), "Unable to Delete Entry, Linked with Sales");
  EXPECT_FALSE(changeSerialRow(session, purchase, *in, "000000003", 1));
  EXPECT_FALSE(deleteLine(session, purchase, bought.eunq, generalLineRules(), handOffs));
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(inv::testing::rowsWhere(session, "tpurld", "erunq", *in, {"erunq"}).size(), 1u);
}

// Stock is kept in several tables at once, and each has to agree after every step: 10 chargers
// less 3 are 7, and 2 phones less 2 are 0. The serials carry quantities of their own in BATCH.
TEST_F(LineSave, AnInvoiceOfOrdinaryAndSerialLinesMovesStockExactlyAndBackWhenDeleted) {
  const auto start = stockState();
  // Runs inside the save of the phone line and stands in for the serial screen, so it has to be
  // set before addLine. The charger line does not reach it; otherwise the expected count of 2
  // would fail for its 3.
  handOffs.serials = [&](Session& s, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                         int n) {
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(addSerialRow(s, c, unq, eunq, "000000001", 1));
    EXPECT_TRUE(addSerialRow(s, c, unq, eunq, "000000002", 0));  // 0 counts as 1
  };
  const LineSaveResult chargers = addLine(sale, kInvoice, entry(kCharger, 3, 100));
  const LineSaveResult phones = addLine(sale, kInvoice, entry(kPhone, 2, 5000));
  ASSERT_TRUE(chargers.saved && phones.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(serialRows(session, sale, phones.eunq).size(), 2u);
  // Product, branch, pack and pack-in-branch stock of both, and the serials.
  for (const char* alias : {"tpkstk", "tbrstk"}) {
    EXPECT_DOUBLE_EQ(number(alias, {{"f_mprd", kCharger}}, "qty"), 7) << alias;
    EXPECT_DOUBLE_EQ(number(alias, {{"f_mprd", kPhone}}, "qty"), 0) << alias;
  }
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 7);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 0);
  EXPECT_DOUBLE_EQ(number("mprdp", {{"code", kCharger}}, "qty"), 7);
  EXPECT_DOUBLE_EQ(number("mprdp", {{"code", kPhone}}, "qty"), 0);
  for (const char* serial : {"000000001", "000000002"}) {
    EXPECT_DOUBLE_EQ(number("BATCH", {{"code", serial}}, "qty"), 0);
    EXPECT_EQ(text("BATCH", "code", serial, "saleunq"), kInvoice);
  }
  // The serial rows carry the header's identity.
  EXPECT_EQ(text("twsld", "eunq", phones.eunq.c_str(), "f_mbook"), "S01");
  EXPECT_EQ(text("twsld", "eunq", phones.eunq.c_str(), "f_mprd"), kPhone);
  // Editing the chargers from 3 to 2 boxes gives one back.
  ASSERT_TRUE(editLine(sale, kInvoice, chargers.eunq, entry(kCharger, 2, 100)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 8);

  // The line is deleted with its two serial rows still on it. They go with it, their sale marks
  // and stock are undone, and twsld ends empty without a deleteSerialRow for each.
  ASSERT_TRUE(deleteLine(session, sale, phones.eunq, generalLineRules(), handOffs));
  ASSERT_TRUE(deleteLine(session, sale, chargers.eunq, generalLineRules(), handOffs));
  EXPECT_EQ(stockState(), start);
  EXPECT_TRUE(inv::testing::rowsWhere(session, "twsld", "unq", kInvoice, {"erunq"}).empty());
  EXPECT_TRUE(inv::testing::rowsWhere(session, "twsll", "unq", kInvoice, {"eunq"}).empty());
}

}  // namespace
}  // namespace orv::programs::lines

namespace orv::programs::lines {
namespace {

using testing::kInvoice;
using testing::kPack;
using testing::kPhone;
using testing::kPurchase;

// A second suite on the same company base, again without members of its own.
class LineSaveMore : public testing::LinesCompany {};

TEST_F(LineSaveMore, SerialsIgnoredOnPurchaseMoveStockThroughTheLineWithoutACapture) {
  engine::Table& prd = testing::tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", kPhone}}, "code"));
  // Sets the product's flag for serials ignored on purchase. It is written to the record the find
  // stands on and flushed, so it has to be in place before the first line is saved.
  prd.replace("ig_lot_pur", engine::Value(true));
  prd.flush();
  int captures = 0;
  handOffs.serials = [&](Session&, const inv::DocumentContext&, std::string_view, std::string_view, int) { ++captures; };
  const LineSaveResult bought = addLine(purchase, kPurchase, entry(kPhone, 3, 4000));
  ASSERT_TRUE(bought.saved);
  EXPECT_FALSE(bought.serialCapture);
  // 2 + 3 = 5 with no serial row entered: under the flag the line itself carries the stock.
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kPhone}}, "qty"), 5);
  // On a sale the same product's serials are captured.
  EXPECT_TRUE(addLine(sale, kInvoice, entry(kPhone, 1, 5000)).serialCapture);
  EXPECT_EQ(captures, 1);
  // Deleting the purchase line takes its three back out.
  ASSERT_TRUE(deleteLine(session, purchase, bought.eunq, generalLineRules(), handOffs));
  // 5 less the 3 bought is 2. The sale line of 1 phone is still there but took nothing, because a
  // line with captured serials moves stock only through its serial rows and none was added.
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kPhone}}, "qty"), 2);
}

// A note from a supplier counts as a purchase for a product whose serials
// are ignored on purchases: its line carries the stock, no serial is asked.
TEST_F(LineSaveMore, ASupplierNoteTakesSerialsIgnoredOnPurchaseThroughItsLine) {
  engine::Table& prd = testing::tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", kPhone}}, "code"));
  prd.replace("ig_lot_pur", engine::Value(true));
  prd.flush();
  int captures = 0;
  handOffs.serials = [&](Session&, const inv::DocumentContext&, std::string_view, std::string_view, int) { ++captures; };
  handOffs.totals = {};  // the notes' totals are their own
  // Routed by the document kind with the book left empty, while SupplierNoteRowsAreStoredNegative
  // names the book PCR under the purchase kind. Both ways have to reach the supplier note's rules.
  const inv::DocumentContext note = inv::routeDocument(session, inv::DocumentKind::PCR, "", "incombill");
  const double before = number("tpkstk", {{"f_mprd", kPhone}}, "qty");
  const LineSaveResult back = addLine(note, testing::kNote, entry(kPhone, 1, 4000));
  ASSERT_TRUE(back.saved) << ::testing::PrintToString(messages());
  EXPECT_FALSE(back.serialCapture);
  EXPECT_EQ(captures, 0);
  // A "P" book adds the line's quantity (a return line stores it negative).
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kPhone}}, "qty"), before + 1);
  ASSERT_TRUE(deleteLine(session, note, back.eunq, generalLineRules(), handOffs));
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kPhone}}, "qty"), before);
}

// The link runs at two levels: bnunq on the invoice line holds the challan line's eunq, and on the
// serial row the challan row's erunq. Deleting the invoice serial follows both, takes sqty from 1
// to 0 and clears the bill marks.
TEST_F(LineSaveMore, AnInvoiceSerialMadeFromAChallanMakesItDueAgainAndLeavesStock) {
  // A challan row of serial A1 billed into the invoice (as the converter leaves it).
  add("topenl", {{"unq", "000005"}, {"eunq", "000000050"}, {"f_mprd", kPhone}, {"qty", 1}, {"sqty", 1}, {"bill", true}});
  add("topnld", {{"unq", "000005"}, {"eunq", "000000050"}, {"erunq", "0000000050"}, {"f_mbatch", "000000001"},
                 {"qty", 1}, {"sqty", 1}, {"bill", true}});
  add("twsll", {{"unq", kInvoice}, {"eunq", "000000007"}, {"f_mprd", kPhone}, {"f_mpack", kPack}, {"qty", 1},
                {"f_mbook", "S01"}, {"bnunq", "000000050"}});
  add("twsld", {{"unq", kInvoice}, {"eunq", "000000007"}, {"erunq", "0000000007"}, {"f_mbatch", "000000001"},
                {"qty", 1}, {"f_mbook", "S01"}, {"bnunq", "0000000050"}});
  // The rows above are written straight into the tables and move no stock. The challan took the
  // unit out, so deleting the invoice's serial must not put it back in.
  const auto before = stockState();
  ASSERT_TRUE(deleteSerialRow(session, sale, "0000000007"));
  EXPECT_EQ(stockState(), before);
  EXPECT_DOUBLE_EQ(number("topnld", {{"erunq", "0000000050"}}, "sqty"), 0);
  EXPECT_EQ(text("topnld", "erunq", "0000000050", "bill"), "F");
  EXPECT_EQ(text("topenl", "eunq", "000000050", "bill"), "F");
  // A billed challan row itself cannot be deleted from the challan.
  const inv::DocumentContext challan = inv::routeDocument(session, inv::DocumentKind::SIP, "S01", "salinv");
  // Only bill is set here, with no sqty, so the mark by itself is enough to refuse the delete.
  add("topnld", {{"unq", "000005"}, {"eunq", "000000050"}, {"erunq", "0000000051"}, {"f_mbatch", "000000002"},
                 {"qty", 1}, {"bill", true}});
  EXPECT_FALSE(deleteSerialRow(session, challan, "0000000051"));
  EXPECT_EQ(messages().back(), "Unable to Delete Entry, Linked with Sales");
}

// The serial rows name units of the old product. If the line could change product under them,
// those units would stay out of stock with no line of their product to bring them back.
TEST_F(LineSaveMore, ASerialLineKeepsItsProductWhileItHasSerialRows) {
  const LineSaveResult phone = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
  ASSERT_TRUE(phone.saved) << ::testing::PrintToString(messages());
  const auto serial = addSerialRow(session, sale, kInvoice, phone.eunq, "000000001", 1);
  ASSERT_TRUE(serial);
  const auto before = stockState();
  // Another product while the serial row is there: refused, nothing moved.
  const LineSaveResult changed = editLine(sale, kInvoice, phone.eunq, entry(testing::kCharger, 1, 100));
  EXPECT_FALSE(changed.saved);
  EXPECT_EQ(changed.focus, "Model");
  EXPECT_EQ(messages().back(), kSerialsBeforeProductChange);
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(text("twsll", "eunq", phone.eunq.c_str(), "f_mprd"), kPhone);
  EXPECT_EQ(serialRows(session, sale, phone.eunq).size(), 1u);
  // The same product with its serial row is still edited.
  EXPECT_TRUE(editLine(sale, kInvoice, phone.eunq, entry(kPhone, 1, 4800)).saved);
  // Once the serial row is deleted (its unit back in stock) the product may change.
  ASSERT_TRUE(deleteSerialRow(session, sale, *serial));
  // The line is still there with quantity 1, yet both phones are in stock: it was the serial row
  // that had taken the unit. The line can now pass to the charger, which takes 1 of 10.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 2);
  ASSERT_TRUE(editLine(sale, kInvoice, phone.eunq, entry(testing::kCharger, 1, 100)).saved);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 2) << "no phone left out of stock";
  EXPECT_DOUBLE_EQ(number("prd", {{"code", testing::kCharger}}, "qty"), 9);
}

// A line with serials could be released twice, once through its three serial rows and once through
// the line's own link. 3 billed less 3 has to leave 0 and not -3; the line without serials has
// only its own link to go by.
TEST_F(LineSaveMore, DeletingAnInvoiceLineMadeFromAChallanReleasesTheChallanLineOnce) {
  struct Case {
    const char* what;
    bool serials;
  } cases[] = {{"serial line", true}, {"line without serials", false}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ++n;
    // The case number keeps the keys of the two cases apart in the one company. The lengths
    // matter: eight digits and one more make a nine-digit line key, and the serial number added
    // below makes the ten of a row key.
    const std::string challanLine = "00000005" + std::to_string(n), invoiceLine = "00000007" + std::to_string(n);
    const char* product = k.serials ? kPhone : testing::kCharger;
    // Challan line of 3 billed in full into the invoice (as the converter leaves it).
    add("topenl", {{"unq", "000005"}, {"eunq", challanLine}, {"f_mprd", product}, {"qty", 3}, {"sqty", 3},
                   {"bill", true}});
    add("twsll", {{"unq", kInvoice}, {"eunq", invoiceLine}, {"f_mprd", product}, {"f_mpack", kPack}, {"qty", 3},
                  {"f_mbook", "S01"}, {"bnunq", challanLine}});
    if (k.serials)
      for (int i = 1; i <= 3; ++i) {
        const std::string from = challanLine + std::to_string(i), to = invoiceLine + std::to_string(i);
        add("topnld", {{"unq", "000005"}, {"eunq", challanLine}, {"erunq", from}, {"f_mbatch", "00000000" + std::to_string(i)},
                       {"qty", 1}, {"sqty", 1}, {"bill", true}});
        add("twsld", {{"unq", kInvoice}, {"eunq", invoiceLine}, {"erunq", to}, {"f_mbatch", "00000000" + std::to_string(i)},
                      {"qty", 1}, {"f_mbook", "S01"}, {"bnunq", from}});
      }
    const auto before = stockState();
    ASSERT_TRUE(deleteLine(session, sale, invoiceLine, generalLineRules(), handOffs))
        << ::testing::PrintToString(messages());
    EXPECT_EQ(stockState(), before) << "the challan carried the stock";
    EXPECT_DOUBLE_EQ(number("topenl", {{"eunq", challanLine}}, "sqty"), 0) << "3 billed, 3 released";
    EXPECT_EQ(text("topenl", "eunq", challanLine.c_str(), "bill"), "F");
  }
}

// Book type 2 brings a piece weight table, twsl1 for sales and tpurl1 for purchases, and type 3
// the batch effect. The document kind counts too: the same S07 under SIP has no piece table.
TEST_F(LineSaveMore, TheBookDecidesTheLineRules) {
  add("bk", {{"code", "S07"}, {"name", "WEIGHT SALES"}, {"bktype", 2}});
  add("bk", {{"code", "P07"}, {"name", "WEIGHT PURCHASE"}, {"bktype", 2}});
  add("bk", {{"code", "S08"}, {"name", "MEDICAL SALES"}, {"bktype", 3}});
  struct Case {
    inv::DocumentKind kind;
    const char* book;
    bool batch;
    const char* pieces;
  } cases[] = {
      {inv::DocumentKind::SLI, "S01", false, ""},      {inv::DocumentKind::SLI, "S07", false, "twsl1"},
      {inv::DocumentKind::PUR, "P07", false, "tpurl1"}, {inv::DocumentKind::SLI, "S08", true, ""},
      {inv::DocumentKind::SIP, "S07", false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.book) + " " + std::string(inv::kindCode(k.kind)));
    // The rules are worked out from the routed document, so the books have to be in bk before this
    // call.
    const LineVariantRules r = lineRulesFor(inv::routeDocument(session, k.kind, k.book, "salinv"));
    EXPECT_EQ(r.batchEffect, k.batch);
    EXPECT_EQ(r.pieceWeightTable, k.pieces);
  }
}

TEST_F(LineSaveMore, AWeightInvoiceLineTakesItsPieceRowsWithItThoughTheirTableIsClosed) {
  add("bk", {{"code", "S07"}, {"name", "WEIGHT SALES"}, {"bktype", 2}});
  add("twslh", {{"unq", "000008"}, {"f_mbook", "S07"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                {"f_mas", "R10001"}});
  const inv::DocumentContext weight = inv::routeDocument(session, inv::DocumentKind::SLI, "S07", "salinv");
  handOffs.totals = {};
  const LineSaveResult line = saveLine(session, weight, "000008", entry(testing::kCharger, 1, 100), LineMode::Add,
                                       "", lineRulesFor(weight), handOffs);
  ASSERT_TRUE(line.saved) << ::testing::PrintToString(messages());
  // The test means something only if the piece table is closed at this point; deleteLine then has
  // to open it by itself to find the line's rows.
  ASSERT_EQ(session.workspace().byAlias("twsl1"), nullptr);
  const std::string path = data::companyTableFile(data::companyGlobals(session), "twsl1");
  {
    // Opened outside the session's workspace and held only within this block, so the session still
    // sees the table as closed when the line is deleted.
    auto pieces = engine::Table::open(path);
    // Two rows for the line and one for another line of the same document. The delete has to match
    // on the line key: going by the document number would take all three.
    for (const std::string& e : {line.eunq, line.eunq, std::string("000000099")})
      pieces->appendRecord({{"unq", "000008"}, {"eunq", e}, {"pcs", 1}, {"weight", 2.5}});
    pieces->flush();
  }
  ASSERT_TRUE(deleteLine(session, weight, line.eunq, lineRulesFor(weight), handOffs));
  auto pieces = engine::Table::open(path);
  std::vector<std::string> left;
  for (pieces->goTop(); !pieces->eof(); pieces->skip()) left.push_back(pieces->trimmed("eunq"));
  EXPECT_EQ(left, std::vector<std::string>{"000000099"});
  EXPECT_EQ(session.workspace().byAlias("twsl1"), nullptr) << "closed again after the delete";
}

// With no header stored for 000077, the book has to come from the document context. The charger
// goes from 10 to 9, and the serial is marked with the document number all the same.
TEST_F(LineSaveMore, ALineBeforeItsHeaderIsStoredStillMovesStockTheBooksWay) {
  handOffs.totals = {};
  ASSERT_TRUE(addLine(sale, "000077", entry(testing::kCharger, 1, 100)).saved);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", testing::kCharger}}, "qty"), 9);
  const LineSaveResult phone = addLine(sale, "000077", entry(kPhone, 1, 100));
  ASSERT_TRUE(addSerialRow(session, sale, "000077", phone.eunq, "000000001", 1));
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", "000000001"}}, "qty"), 0);
  EXPECT_EQ(text("BATCH", "code", "000000001", "saleunq"), "000077");
}

// The older price is added first, so finding 000000002 on top shows that the rows are ordered by
// date and not by entry.
TEST_F(LineSaveMore, PriceRowsNewestFirstAndTheUnitFactorOfAPiece) {
  add("rate", {{"code", "000000001"}, {"f_mprd", testing::kCharger}, {"f_mpack", kPack}, {"effdate", "20240401"},
               {"svatpaid", 100}});
  add("rate", {{"code", "000000002"}, {"f_mprd", testing::kCharger}, {"f_mpack", kPack}, {"effdate", "20240501"},
               {"svatpaid", 120}});
  const std::vector<PriceRow> rows = priceRows(session, testing::kCharger, kPack);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, "000000002");
  const UnitFactor piece = unitFactorOf(session, testing::kCharger, kPack, testing::kPcs);
  EXPECT_DOUBLE_EQ(piece.factor, 12);
  // Mode 2 would multiply by the factor and turn a box price of 100 into 1200 a piece. Any other
  // mode divides, giving 100 / 12 = 8.33333.
  EXPECT_NE(piece.mode, 2);
  const UnitFactor box = unitFactorOf(session, testing::kCharger, kPack, testing::kBox);
  EXPECT_DOUBLE_EQ(box.factor, 1);
  EXPECT_NEAR(applyPriceRow(true, 100, 0, 0, piece.factor, piece.mode).inclusiveRate, 8.33333, 1e-5);
}

}  // namespace
}  // namespace orv::programs::lines
