// "Multiple Update of Chessis Records" over the demo company with a vehicle
// book of its own: what it opens with, that the period and "Complete Book"
// change nothing until "Filter Date Wise", the financier filter's refusal,
// "All Data" after a filter, a bill edit shown on its other chassis, the
// lock date's rows and the print's column rule.
#include "forms/inv/invauto_rto_covernote.h"

#include <QApplication>

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

namespace pl = programs::lines;

// Fixture with a book of two bills and three chassis. Bill 1 has CH-1 and CH-2, so it fills grid
// rows 0 and 1 and shows how bill fields behave over several chassis; bill 2 has only CH-3, in row
// 2.
class InvautoRtoCovernoteTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    // Bill dates are built on the year in which the demo company's books begin, so they don't
    // depend on a fixed year.
    const std::string year = data::companyGlobals(session).dtbegfyr.substr(0, 4);
    add("bk", {{"code", "S07"}, {"name", "VEHICLE SALES"}, {"bktype", 4.0}});
    add("hyp", {{"code", "000001"}, {"name", "HDFC BANK"}});
    add("BATCH", {{"code", "000000901"}, {"batch", "CH-1"}, {"rsn", "EN-1"}});
    add("BATCH", {{"code", "000000902"}, {"batch", "CH-2"}, {"rsn", "EN-2"}});
    add("BATCH", {{"code", "000000903"}, {"batch", "CH-3"}, {"rsn", "EN-3"}});
    // Bill 1, of 10 June, carries a charge of 4000 and no financier. Bill 2, of 15 July, has a
    // financier and no charge, so each filter and date limit can tell them apart.
    add("twslh", {{"unq", "000901"}, {"f_mbrnch", "000000"}, {"f_mbook", "S07"}, {"bn", "1"},
                  {"date", year + "0610"}, {"f_mas", "A00001"}, {"netamt", 120000.0}, {"rtoamt", 4000.0}});
    add("twslh", {{"unq", "000902"}, {"f_mbrnch", "000000"}, {"f_mbook", "S07"}, {"bn", "2"},
                  {"date", year + "0715"}, {"f_mas", "A00001"}, {"netamt", 60000.0}, {"f_mhyp", "000001"}});
    add("twsll", {{"unq", "000901"}, {"eunq", "000000901"}, {"f_mbook", "S07"}});
    add("twsll", {{"unq", "000902"}, {"eunq", "000000902"}, {"f_mbook", "S07"}});
    // There is one of these records for each chassis, tied to its bill by unq and to the vehicle
    // by f_mbatch. Two of them share bill 1's single line.
    add("twsld", {{"unq", "000901"}, {"eunq", "000000901"}, {"erunq", "0000009011"}, {"f_mbatch", "000000901"}});
    add("twsld", {{"unq", "000901"}, {"eunq", "000000901"}, {"erunq", "0000009012"}, {"f_mbatch", "000000902"}});
    add("twsld", {{"unq", "000902"}, {"eunq", "000000902"}, {"erunq", "0000009021"}, {"f_mbatch", "000000903"}});
    context = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S07", "salinv");
    // Calls made during the setup are dropped, so the tests can count from zero what the screen
    // itself asks or shows.
    ui.calls.clear();
  }
  // Counts the grid rows left visible. Filters hide rows without removing them, so row numbers
  // stay the same and row 2 is still CH-3 after a filter.
  int shownRows(const invauto_rto_covernote& s) const {
    int n = 0;
    for (int r = 0; r < s.grid->rows(); ++r) n += s.grid->isRowHidden(r) ? 0 : 1;
    return n;
  }
  Shell shell = shellOf(session);
  programs::inv::DocumentContext context;
};

TEST_F(InvautoRtoCovernoteTest, OpensOnEveryChassisOfTheBookInTheDefaultLayout) {
  invauto_rto_covernote screen(shell, context);
  EXPECT_EQ(screen.windowTitle(), "Multiple Update of Chessis Records");
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  ASSERT_EQ(screen.rows().size(), 3u);
  EXPECT_EQ(screen.heading(), "All Invoices List  Complete Book");
  EXPECT_TRUE(screen.chkcomplete->isChecked());
  EXPECT_TRUE(screen.chkallcols->isChecked());
  EXPECT_TRUE(screen.opthyp.back()->isChecked() && screen.optrto.back()->isChecked() && screen.optins.back()->isChecked());
  // The bill's 4000 is counted for both of its chassis, 2 x 4000 = 8000, and the number of entries
  // is 2 for the same reason.
  EXPECT_EQ(screen.txtrtoamt->value().asNumber(), 8000) << "bill 1's charge once a chassis";
  EXPECT_EQ(screen.txtrtoent->value().asNumber(), 2);
  const auto visible = screen.grid->visibleColumns();
  ASSERT_EQ(visible.size(), 21u);
  EXPECT_EQ(screen.grid->columns()[static_cast<std::size_t>(visible[0])].name, "bn");
  // Whether a cell can be edited depends on the layout as well as the row: rtoamt is closed here
  // and opens once the charge filter brings its own layout.
  EXPECT_TRUE(screen.grid->editable(0, screen.grid->column("hypamt")));
  EXPECT_FALSE(screen.grid->editable(0, screen.grid->column("rtoamt"))) << "not in the default layout";
  EXPECT_EQ(screen.lsthyp->count(), 1);
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(InvautoRtoCovernoteTest, ThePeriodAndCompleteBookReloadNothingUntilFilterDateWise) {
  invauto_rto_covernote screen(shell, context);
  const std::string year = data::companyGlobals(session).dtbegfyr.substr(0, 4);
  screen.chkcomplete->setChecked(false);
  // July takes in bill 2 of the 15th and leaves out bill 1 of 10 June, so only CH-3 remains once
  // the load button is pressed.
  screen.txtfrom->setValue(engine::Value::date(year + "0701"));
  screen.txtto->setValue(engine::Value::date(year + "0731"));
  EXPECT_EQ(screen.rows().size(), 3u);
  screen.defaultLayout();  // a layout takes the tick box's state for its heading
  EXPECT_EQ(screen.heading(), "All Invoices List  From 01/07/" + year + " To 31/07/" + year);
  EXPECT_EQ(screen.rows().size(), 3u);
  screen.cmdload->click();
  ASSERT_EQ(screen.rows().size(), 1u);
  EXPECT_EQ(screen.rows()[0].chessis, "CH-3");
}

TEST_F(InvautoRtoCovernoteTest, SelectedFinancerOnlyWantsAFinancierAndAllDataShowsEveryRowAgain) {
  invauto_rto_covernote screen(shell, context);
  // No financier is selected yet, so the filter must refuse and leave layout and rows as they
  // were.
  screen.cmdhypfilter->click();
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Please Select At Least One Financer");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  EXPECT_EQ(screen.filter().layout, pl::ChassisLayout::Default) << "nothing changes";
  EXPECT_EQ(shownRows(screen), 3);

  screen.lsthyp->setCurrentRow(0);
  screen.cmdhypfilter->click();
  EXPECT_EQ(screen.heading(), "Invoices List For HDFC BANK,  All Entries   Complete Book");
  EXPECT_EQ(shownRows(screen), 1);
  screen.optrto[4]->setChecked(true);  // "Rto Amount Not Entered"
  screen.cmdrtofilter->click();
  EXPECT_EQ(shownRows(screen), 1);
  EXPECT_TRUE(screen.grid->editable(2, screen.grid->column("rtoamt")));
  // Totals follow the visible rows: bill 1 with its 4000 a chassis is hidden, and CH-3 has no
  // charge.
  EXPECT_EQ(screen.txtrtoamt->value().asNumber(), 0) << "the totals of the kept rows";
  // One button undoes both filters, the financier's too, and returns to the default layout.
  screen.cmdrtoall->click();
  EXPECT_EQ(shownRows(screen), 3);
  EXPECT_EQ(screen.heading(), "All Invoices List  Complete Book");
  EXPECT_EQ(screen.filter().layout, pl::ChassisLayout::Default);
}

TEST_F(InvautoRtoCovernoteTest, ABillFieldTypedOnOneChassisShowsOnItsOtherChassisAndIsKeptForTheUpdate) {
  invauto_rto_covernote screen(shell, context);
  const int hypamt = screen.grid->column("hypamt");
  // The value goes in through the model, as an edit in the grid would. Row 1 is bill 1's second
  // chassis, so row 0 must follow, while row 2 belongs to bill 2.
  ASSERT_TRUE(screen.grid->model()->setData(screen.grid->model()->index(1, hypamt), "25000"));
  EXPECT_EQ(screen.grid->value(0, hypamt).toStdString(), "25000.00");
  EXPECT_EQ(screen.grid->value(2, hypamt).toStdString(), "") << "another bill";
  // The exponent form is refused although it could be read as 1000. A refused entry changes
  // nothing, so the row still holds 25000 afterwards.
  EXPECT_FALSE(screen.grid->model()->setData(screen.grid->model()->index(0, hypamt), "1e3")) << "no number";
  EXPECT_EQ(screen.rows()[0].hypamt, Amount::rupees(25000));
}

TEST_F(InvautoRtoCovernoteTest, BillsOnOrBeforeTheLockDateAreWhiteAndReadOnly) {
  // The lock date is set before the screen is built. With 30 June, bill 1 of 10 June is locked on
  // both its rows and bill 2 of 15 July stays open.
  data::companyGlobals(session).INVTLOCKDT = data::companyGlobals(session).dtbegfyr.substr(0, 4) + "0630";
  invauto_rto_covernote screen(shell, context);
  const int hypamt = screen.grid->column("hypamt");
  EXPECT_FALSE(screen.grid->editable(0, hypamt));
  EXPECT_FALSE(screen.grid->editable(1, hypamt));
  EXPECT_TRUE(screen.grid->editable(2, hypamt));
  EXPECT_EQ(screen.grid->model()->index(0, hypamt).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(InvautoRtoCovernoteTest, PrintWantsItsColumnCountWhenNotEveryVisibleOne) {
  invauto_rto_covernote screen(shell, context);
  // With the box unticked the count has to be typed. While it is missing, print stops at the
  // message and opens no document.
  screen.chkallcols->setChecked(false);
  screen.cmdprint->click();
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Please Enter No. Col. To Print");
  EXPECT_TRUE(ui.callsOf(controls::ScriptedControlUi::Kind::OpenDocument).empty());
  ui.calls.clear();
  screen.txtnocol->setValue(engine::Value(5));
  screen.cmdprint->click();
  EXPECT_EQ(ui.callsOf(controls::ScriptedControlUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(screen.txtnocol->value().asNumber(), 5) << "left as typed";
  // Ticking the box overrides the typed 5: print puts the number of visible columns, 21 in the
  // default layout, into the field.
  screen.chkallcols->setChecked(true);
  screen.cmdprint->click();
  EXPECT_EQ(screen.txtnocol->value().asNumber(), 21) << "every visible column";
}

}  // namespace
}  // namespace orv::forms::inv::testing
