// The invoice print screen over the demo invoice: what it shows on
// opening, its refusals, the tick by Space and the preview.
#include "forms/inv/invprint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "controls/control_ui.h"
#include "controls/screen_check.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_context.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// Adds invoice 16 in book S01 beside the demo's invoice 15, so lists, ranges and ticks have two
// rows to tell apart. The new one has a party name and an amount but no agent; the agent test
// fills that in.
class InvprintTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    add("twslh", {{"unq", "000002"}, {"f_mbrnch", "000000"}, {"f_mbook", "S01"}, {"bn", "16"},
                  {"date", invoiceDate()}, {"name", "SECOND PARTY"}, {"netamt", 10.0}});
    ui.calls.clear();
  }
  // Names the demo invoice as the current document, as the browser does when it asks for a print.
  InvoicePrintHandover handover() {
    InvoicePrintHandover h;
    h.bkcode21 = "S01";
    h.unq21 = "000001";
    return h;
  }
  // Builds one screen on first use and returns the same one afterwards, so a test can name its
  // controls repeatedly without making a new screen each time. Other tests declare a local of the
  // same name, which hides this method.
  invprint& screen() {
    if (!screen_) screen_ = std::make_unique<invprint>(shell, handover());
    return *screen_;
  }
  Shell shell = shellOf(session);
  std::unique_ptr<invprint> screen_;
};

TEST_F(InvprintTest, OpensOnTheCurrentDocumentWithTheBooksHighestNumberAsUpto) {
  invprint screen(shell, handover());
  EXPECT_EQ(screen.windowTitle(), "Invoice Printing");
  EXPECT_EQ(screen.pgf->count(), 6);
  EXPECT_EQ(screen.pgf->tabText(4), "Agent Wise/Sales Man");
  // The range starts at the current document, 15, and ends at the highest number in the book, 16.
  EXPECT_EQ(screen.txtinvfrom->value().asNumber(), 15);
  EXPECT_EQ(screen.txtinvupto->value().asNumber(), 16);
  EXPECT_EQ(screen.cmbcopy->count(), 5);
  EXPECT_EQ(screen.cmbcopy->currentText(), "Orignal");
  // The dialog is never shown, so isVisible() would be false for all its controls. isVisibleTo()
  // tells whether the group would appear once the dialog is.
  EXPECT_FALSE(screen.optinvoice->parentWidget()->isVisibleTo(&screen));
  ASSERT_EQ(screen.lstinv->list1->rowCount(), 2);
  // The higher number stands first, so the current document is in row 1. Column 5 is the tick and
  // holds a blank until the row is chosen.
  EXPECT_EQ(screen.lstinv->list1->cellText(0, 0), "16");
  EXPECT_EQ(screen.lstinv->list1->cellText(1, 3), "ANAND TYPED NAME");
  EXPECT_EQ(screen.lstinv->list1->cellText(1, 5), " ");
}

TEST_F(InvprintTest, SpaceTicksARowAndPreviewShowsTheCurrentDocument) {
  invprint screen(shell, handover());
  screen.pgf->setCurrentIndex(2);
  // Row 1 is invoice 15 in this list too, which is why the tick lands on key 000001.
  screen.lstcustom->list1->setCurrentRowIndex(1);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(screen.lstcustom->list1, &space);
  EXPECT_EQ(screen.workList().ticked(), (std::vector<std::string>{"000001"}));
  // The pages share one work list, so a tick made on page 2 has to appear in the list of page 0 as
  // well.
  EXPECT_EQ(screen.lstinv->list1->cellText(1, 5), "#");  // every list shows the tick
  // Copy 1 is the second entry of the copy list, and the opened file must carry its wording. The
  // preview goes by the current document and the chosen copy.
  screen.cmbcopy->setCurrentIndex(1);
  screen.previewCurrent();
  auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  report::xlobj x(session, report::CompanyHeading{});
  // The text of an OpenDocument call is the file's path, so the produced sheet can be read back
  // and its named cells checked.
  ASSERT_TRUE(x.openfile(opened[0].text));
  EXPECT_EQ(x.namedtext("BN"), "A/15");
  EXPECT_EQ(x.namedtext("ORIGDUP"), "Duplicate");
}

TEST_F(InvprintTest, TheWorkingIndicatorShowsFromTheFillToTheOpenedCopyAndEndsAfter) {
  invprint screen(shell, handover());
  EXPECT_TRUE(ui.busyTexts.empty()) << "nothing works before a print is asked for";
  screen.previewCurrent();
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  // busy holds the indicator's depth at the moment of the call: 1 while the copy opens, against a
  // depth of 0 once the run is over.
  EXPECT_EQ(opened[0].busy, 1) << "the copy opens while the indicator shows";
  EXPECT_EQ(ui.busyTexts, (std::vector<std::string>{programs::print::kPreparingText}));
  EXPECT_EQ(ui.busyDepth, 0) << "and it ends with the run";
  // A refused selection says so without the indicator having started.
  screen.printSelected();
  // Nothing is ticked, so the print is refused. The count stays at the 1 left by the preview.
  EXPECT_EQ(ui.busyTexts.size(), 1u);
  EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(InvprintTest, AltLReachesTheListOfThePageShownWhereSpaceTicks) {
  // Each page has its own list and label. Alt+L can reach the visible one just if the label's
  // buddy is that list and its text marks the L, and Space needs the list to handle keys itself.
  for (controls::clist* l : {screen().lstinv, screen().lstdate, screen().lstcustom, screen().lstparty,
                             screen().lstagent, screen().lsttransport}) {
    EXPECT_EQ(l->Label1->buddy(), l->list1) << l->objectName().toStdString();
    EXPECT_TRUE(l->Label1->text().contains("&List")) << l->Label1->text().toStdString();
    EXPECT_TRUE(controls::hasOwnKey(l->list1)) << l->objectName().toStdString();
  }
  // No button of the screen takes Alt+L for itself.
  for (QAbstractButton* b : screen().findChildren<QAbstractButton*>())
    EXPECT_FALSE(b->text().contains("&L", Qt::CaseInsensitive)) << b->text().toStdString();
}

TEST_F(InvprintTest, RefusalsKeepTheTicks) {
  invprint screen(shell, handover());
  // From 16 up to 15 is reversed, so the selection is refused and ticks nothing. That in turn
  // makes printSelected() refuse, and the three messages must come in the order of the calls.
  screen.txtinvfrom->setValue(engine::Value(16.0));
  screen.txtinvupto->setValue(engine::Value(15.0));
  screen.selectByNumber();
  screen.printSelected();
  screen.selectByAgent();  // the demo has no agent
  std::vector<std::string> texts;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Inv. No Upto cant be less than Inv.No. From",
                                             "No Invoice selected to print",
                                             "No Agent/S.Man Selected"}));
  EXPECT_TRUE(screen.workList().ticked().empty());
}

TEST_F(InvprintTest, AgentPageStandsOnTheFirstAgentByNameAndSelectsItsInvoices) {
  // ZUBIN SALES is entered first with the higher code, so standing on 000001 can't come from the
  // order of entry.
  add("agt", {{"code", "000002"}, {"name", "ZUBIN SALES"}});
  add("agt", {{"code", "000001"}, {"name", "AMIT SALES"}});
  // Just invoice 16 gets the agent; the demo's invoice must stay unticked although its date lies
  // in the same range.
  change("twslh", "unq", "000002", {{"f_magt", "000001"}});
  invprint screen(shell, handover());
  screen.pgf->setCurrentIndex(4);
  EXPECT_EQ(screen.cmbagent->seleval(), "000001");
  screen.txtagtfrom->setValue(engine::Value::date(invoiceDate()));
  screen.txtagtupto->setValue(engine::Value::date(invoiceDate()));
  screen.selectByAgent();
  EXPECT_EQ(screen.workList().ticked(), (std::vector<std::string>{"000002"}));
  // The agent page's list is narrowed to the selection, one row here, where the list by number
  // shows both invoices on opening.
  ASSERT_EQ(screen.lstagent->list1->rowCount(), 1);
  EXPECT_EQ(screen.lstagent->list1->cellText(0, 0), "16");
  EXPECT_EQ(screen.lstagent->list1->cellText(0, 5), "#");
}

TEST_F(InvprintTest, PrintOfAnOutsideProgramsLayoutOpensTheScreenAfterANote) {
  std::vector<std::string> opened;
  // Records the screen's name instead of running it, so printFromBrowser() returns at once.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) { opened.push_back(d.objectName().toStdString()); };
  programs::print::DispatchInput in;
  in.bookCode = "S01";
  // Variant 9 leads to a print program of the company's own, so a note comes before the screen.
  // Variant 0 adds no note. The third call is for a purchase book; together the three give two
  // openings and one note.
  in.layoutVariant = 9;
  printFromBrowser(shell, handover(), in);
  in.layoutVariant = 0;
  printFromBrowser(shell, handover(), in);
  InvoicePrintHandover purchase = handover();
  purchase.bkcode21 = "P01";
  printFromBrowser(shell, purchase, in);
  EXPECT_EQ(opened, (std::vector<std::string>{"invprint", "invprint"}));
  auto notes = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "ORV::Info");
  EXPECT_EQ(notes[0].text, programs::print::fallbackNote(programs::print::PrintTarget::CompanyProgram1));
}

TEST_F(InvprintTest, BrowserPrintHandsTheCompanysLayoutVariantToTheDispatchAndTheScreen) {
  // Puts the real openers in place, so the print call below runs the path the browser uses.
  registerDocumentScreens(session);
  std::vector<int> variants;
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    // Reads the variant from the screen's hand-over while the screen exists, which shows that it
    // travelled all the way and did not stop at the dispatch.
    if (auto* screen = dynamic_cast<invprint*>(&d)) variants.push_back(screen->handover().layoutVariant);
  };
  const auto context = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S01", "salinv");
  data::companyGlobals(session).LAYOUTVAR = 10;  // as the settings give it at opening
  documentScreens(session).print(shell, context, "000001");
  // The setting changes between two calls of the same opener, and the second screen gets 2. The
  // variant is therefore read at each print and not kept from the registration.
  data::companyGlobals(session).LAYOUTVAR = 2;
  documentScreens(session).print(shell, context, "000001");
  EXPECT_EQ(variants, (std::vector<int>{10, 2}));
  // Variant 10 names a print program of the company's own: the note says so.
  auto notes = ui.callsOf(ScriptedUi::Kind::Message);
  // Two prints but one note: variant 2 opens the screen without any.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, programs::print::fallbackNote(programs::print::PrintTarget::CompanyProgram2));
}

}  // namespace
}  // namespace orv::forms::inv::testing
