// "Cash Invoices Due & Receipt" over the demo company: the list it opens
// with, F10 and the grid's moves writing the headers, the range refusals
// and the print's column rule.
#include "forms/inv/invcash_recpay.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// Adds two bills to the demo company's invoice, both with cscr 2.0. Bill 16 has 500 of 590
// received, so 90 is due; bill 17 has 100 of 100 received and is settled. With one pending and one
// paid bill, the pending filter and the totals give different results for each option.
class InvcashRecpayTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    const std::string day = invoiceDate();
    add("twslh", {{"unq", "000002"}, {"f_mbrnch", "000000"}, {"f_mbook", "S01"}, {"bn", "        16"},
                  {"date", day}, {"cscr", 2.0}, {"f_mas", "A00001"}, {"netamt", 590.0}, {"hyprec", 500.0}});
    add("twslh", {{"unq", "000003"}, {"f_mbrnch", "000000"}, {"f_mbook", "S01"}, {"bn", "        17"},
                  {"date", day}, {"cscr", 2.0}, {"f_mas", "A00001"}, {"netamt", 100.0}, {"hyprec", 100.0}});
    // The context is routed as the menu would do it for a sales invoice in book S01, and each test
    // passes it to its screen.
    context = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S01", "salinv");
    // Tests compare the size of ui.calls directly, so nothing from the set-up may remain in it.
    ui.calls.clear();
  }
  // sendEvent delivers the press straight to the widget and returns once it is handled, so its
  // effects can be checked on the next line without an event loop.
  void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // Reads the stored header, not the grid. It leaves twslh standing on the record it found, and
  // the tests rely on that when they read hypdate straight afterwards; swapping those two checks
  // could read another invoice's date.
  double hyprec(const char* unq) {
    engine::Table& t = table("twslh");
    EXPECT_TRUE(rows::find(t, {{"unq", unq}}));
    return t.number("hyprec");
  }
  Shell shell = shellOf(session);
  programs::inv::DocumentContext context;
};

TEST_F(InvcashRecpayTest, OpensOnThePendingCashInvoicesOfTheYear) {
  invcash_recpay screen(shell, context);
  EXPECT_EQ(screen.windowTitle(), "Cash Invoices Due & Receipt");
  // Every control fits the smaller of the two screens the layouts serve.
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  EXPECT_EQ(screen.txtfrom->value().asText(), data::companyGlobals(session).dtbegfyr);
  EXPECT_TRUE(screen.optpending->isChecked());
  ASSERT_EQ(screen.rows().size(), 1u);  // 000001 is a credit invoice, 000003 is paid
  EXPECT_EQ(screen.grid->item(0, invcash_recpay::ColBn)->text(), "16");
  EXPECT_EQ(screen.grid->item(0, invcash_recpay::ColRecyn)->text(), "N");
  // 590 billed less 500 received leaves 90.
  EXPECT_EQ(screen.txtdueamt->value().asNumber(), 90);
  // With all cash bills wanted, the refill adds the paid bill 17, and the billed total becomes 590
  // + 100 = 690. The credit invoice stays out under either option.
  screen.optall->setChecked(true);
  screen.loadData();
  EXPECT_EQ(screen.rows().size(), 2u);
  EXPECT_EQ(screen.txtbillamt->value().asNumber(), 690);
}

TEST_F(InvcashRecpayTest, EnterInBillSearchMovesToTheBill) {
  invcash_recpay screen(shell, context);
  screen.optall->setChecked(true);
  screen.loadData();
  ASSERT_EQ(screen.rows().size(), 2u);
  EXPECT_EQ(screen.grid->currentRow(), 0);
  // Bill 17 is the second row, so the move from row 0 to row 1 shows that the search goes by bill
  // number.
  screen.txtbillsearch->setValue(engine::Value(17));
  key(screen.txtbillsearch, Qt::Key_Return);
  EXPECT_EQ(screen.grid->currentRow(), 1);
  screen.txtbillsearch->setValue(engine::Value(99));  // no such bill: the list stays
  key(screen.txtbillsearch, Qt::Key_Return);
  EXPECT_EQ(screen.grid->currentRow(), 1);
  // Moving onto a paid row with nothing changed writes nothing.
  EXPECT_DOUBLE_EQ(hyprec("000003"), 100);
  // The failed search for 99 raised no message either.
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(InvcashRecpayTest, F10MarksTheCurrentRowReceivedOnItsHeader) {
  invcash_recpay screen(shell, context);
  screen.grid->setFocus();
  // F10 settles the bill in one step: the received amount goes from 500 to the full 590, the date
  // becomes the invoice's own, and the amount due falls from 90 to 0.
  key(screen.grid, Qt::Key_F10);
  EXPECT_DOUBLE_EQ(hyprec("000002"), 590);
  EXPECT_EQ(table("twslh").date("hypdate"), invoiceDate());
  EXPECT_EQ(screen.grid->item(0, invcash_recpay::ColRecyn)->text(), "Y");
  EXPECT_EQ(screen.txtdueamt->value().asNumber(), 0);
  // The marked row stays in view until the list is filled again; the pending filter then drops it.
  screen.loadData();
  EXPECT_TRUE(screen.rows().empty());  // no longer pending
}

TEST_F(InvcashRecpayTest, ATypedAmountIsWrittenWhenTheCellMovesAndOnExit) {
  {
    // The inner block destroys the screen before the last check, so the 0 read there comes from
    // the table and not from anything the screen still holds.
    invcash_recpay screen(shell, context);
    screen.grid->setCurrentCell(0, invcash_recpay::ColHyprec);
    // Changing the item's text alters the grid alone. The header is written when the current cell
    // changes, which is why 500 is still stored on the next line.
    screen.grid->item(0, invcash_recpay::ColHyprec)->setText("550");
    EXPECT_DOUBLE_EQ(hyprec("000002"), 500);  // not yet
    screen.grid->setCurrentCell(0, invcash_recpay::ColHypdate);
    EXPECT_DOUBLE_EQ(hyprec("000002"), 550);
    // This second change is followed by no cell move, so accept() itself has to write the pending
    // edit. A typed 0 counts as a real amount and replaces the 550.
    screen.grid->item(0, invcash_recpay::ColHyprec)->setText("0");
    screen.accept();
  }
  EXPECT_DOUBLE_EQ(hyprec("000002"), 0);
}

TEST_F(InvcashRecpayTest, TickingARowAndMovingOnStoresItsBillAmountAndDate) {
  invcash_recpay screen(shell, context);
  screen.grid->setCurrentCell(0, invcash_recpay::ColRecyn);
  // A small y is taken as a tick and shown as Y afterwards. As with a typed amount, it is the move
  // to another cell that stores it.
  screen.grid->item(0, invcash_recpay::ColRecyn)->setText("y");
  screen.grid->setCurrentCell(0, invcash_recpay::ColHypdate);  // Tab to the next column
  EXPECT_DOUBLE_EQ(hyprec("000002"), 590);
  EXPECT_EQ(table("twslh").date("hypdate"), invoiceDate());
  // The grid's amount follows the stored one, with two decimals; padding around it is trimmed
  // before the comparison.
  EXPECT_EQ(screen.grid->item(0, invcash_recpay::ColHyprec)->text().trimmed(), "590.00");
  EXPECT_EQ(screen.grid->item(0, invcash_recpay::ColRecyn)->text(), "Y");
}

TEST_F(InvcashRecpayTest, RangeRefusalsAndThePrintsColumnCount) {
  invcash_recpay screen(shell, context);
  // From 20 up to 10 is a reversed range. It is refused with one message, and the list is left
  // empty rather than keeping the row shown before.
  screen.txtbillfrom->setValue(engine::Value(20));
  screen.txtbillto->setValue(engine::Value(10));
  screen.loadData();
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Bill Upto Invalid");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  EXPECT_TRUE(screen.rows().empty());
  screen.txtbillfrom->setValue(engine::Value(1));
  // The wide range holds both added bills, yet one row comes back, because the pending option is
  // still in force.
  screen.txtbillto->setValue(engine::Value(999999));
  screen.loadData();
  ASSERT_EQ(screen.rows().size(), 1u);

  ui.calls.clear();
  // With the all-columns tick off and no count given yet, print() asks for a count and opens no
  // document.
  screen.chkallcols->setChecked(false);
  screen.print();
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Please Enter No. Col. To Print");
  // Printing all columns also leaves a column count behind. With the tick off again, the third
  // print finds that count and opens a second document instead of asking.
  screen.chkallcols->setChecked(true);
  screen.print();
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  screen.chkallcols->setChecked(false);
  screen.print();  // the count of the earlier print
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 2u);
}

}  // namespace
}  // namespace orv::forms::inv::testing
