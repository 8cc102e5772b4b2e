// The note print screen over notes of the demo company: what it shows on
// opening, ticks across its pages, its refusals, Print Current and the
// note browser's Print that opens it.
#include "forms/inv/scrprint.h"

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "controls/control_ui.h"
#include "controls/screen_check.h"
#include "forms/inv/scrinvshow.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_context.h"
#include "programs/print/note_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// Stores the notes the tests share on the base fixture's company. 000011 is number 5, 000012 is
// number 6 with agent 000001, 000013 is number 7 for a party without an account, and 000014 is
// number 4 for B00009. Tests name a note by its key when they read ticked(), but by its number
// when they read a list column, so the two have to be matched through these rows.
class ScrprintTest : public programs::print::testing::DemoNotesT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoNotesT::SetUp();
    note("000011", "         5", gstDate(), 3);
    note("000012", "         6", vatDate(), 1, {{"f_magt", "000001"}});
    note("000013", "         7", gstDate(), 5, {{"f_mas", "Z99999"}});  // party not in the account master
    add("mas", {{"code", "B00009"}, {"name", "AAKASH STORES"}, {"city", "NASIK"}});
    note("000014", "         4", gstDate(), 2, {{"f_mas", "B00009"}});
    // Drops whatever the set-up logged, so that texts() and callsOf() report what the test itself
    // caused.
    ui.calls.clear();
  }
  NotePrintHandover handover(const std::string& unq = "000011") {
    NotePrintHandover h;
    h.unq21 = unq;
    return h;
  }
  // Makes the row current and then sends the key to the inner list1, since the tick goes to the
  // current row. sendEvent delivers synchronously, so the tick is in place when this returns and
  // no event loop has to run.
  void space(controls::clist* list, int row) {
    list->list1->setCurrentRowIndex(row);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(list->list1, &key);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  static std::vector<std::string> column(controls::clist* list, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < list->list1->rowCount(); ++r) out.push_back(list->list1->cellText(r, col));
    return out;
  }
  Shell shell = shellOf(session);
};

TEST_F(ScrprintTest, OpensOnTheCurrentNoteWithTheNotesOfTheirAccounts) {
  scrprint screen(shell, handover());
  EXPECT_EQ(screen.windowTitle(), "Invoice Printing");
  ASSERT_EQ(screen.pgf->count(), 5);
  const char* captions[] = {"Inv. No. Wise", "Date Wise", "Custom Selection", "Party Wise", "Agent Wise/Sales Man"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(screen.pgf->tabText(i), captions[i]);
  EXPECT_EQ(screen.cmdprintsel->text(), "Print &Selected");
  EXPECT_EQ(screen.cmdprint->text(), "&Print Current");
  EXPECT_EQ(screen.cmdexit->text(), "E&xit");
  EXPECT_EQ(screen.txtinvfrom->value().asNumber(), 5);
  EXPECT_EQ(screen.txtinvupto->value().asNumber(), 6);
  // Note 7's party has no account: not listed. Names are the accounts'.
  EXPECT_EQ(column(screen.lstinv, 0), (std::vector<std::string>{"      6", "      5", "      4"}));
  EXPECT_EQ(column(screen.lstinv, 3),
            (std::vector<std::string>{"ANAND MOBILE CENTRE", "ANAND MOBILE CENTRE", "AAKASH STORES"}));
  EXPECT_EQ(column(screen.lstinv, 5), (std::vector<std::string>{" ", " ", " "}));
}

TEST_F(ScrprintTest, TicksShowOnEveryPageAsThePartThatOwnsThemSays) {
  scrprint screen(shell, handover());
  screen.pgf->setCurrentIndex(2);
  space(screen.lstcustom, 2);  // note 4
  EXPECT_EQ(screen.workList().ticked(), std::vector<std::string>{"000014"});
  EXPECT_EQ(column(screen.lstinv, 5), (std::vector<std::string>{" ", " ", "#"})) << "at once";
  screen.pgf->setCurrentIndex(3);
  EXPECT_EQ(column(screen.lstparty, 0).front(), "AAKASH STORES");
  EXPECT_EQ(column(screen.lstparty, 5).front(), "#") << "when shown";
  space(screen.lstparty, 1);  // note 6 from the party page
  // The ticked keys come back in list order (6, 5, 4), not in the order of ticking: 000014 was
  // ticked first and still stands last.
  EXPECT_EQ(screen.workList().ticked(), (std::vector<std::string>{"000012", "000014"}));
  screen.pgf->setCurrentIndex(1);
  // The Date Wise list: by date, newest first, every row unticked.
  EXPECT_EQ(column(screen.lstdate, 0), (std::vector<std::string>{"      5", "      4", "      6"}));
  EXPECT_EQ(column(screen.lstdate, 5), (std::vector<std::string>{" ", " ", " "}));
  space(screen.lstdate, 0);
  EXPECT_EQ(screen.workList().ticked(), (std::vector<std::string>{"000012", "000011", "000014"}));
  // Just the row ticked here shows a mark, although 000012 and 000014 are still ticked in the work
  // list, as the check above proves.
  EXPECT_EQ(column(screen.lstdate, 5), (std::vector<std::string>{"#", " ", " "}));
  // F10 on the custom page clears every tick.
  screen.pgf->setCurrentIndex(2);
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(screen.lstcustom->list1, &f10);
  EXPECT_TRUE(screen.workList().ticked().empty());
}

TEST_F(ScrprintTest, SelectsAndRefusals) {
  scrprint screen(shell, handover());
  screen.txtinvfrom->setValue(engine::Value(5.0));
  screen.txtinvupto->setValue(engine::Value(5.0));
  screen.selectByNumber();
  EXPECT_EQ(screen.workList().ticked(), std::vector<std::string>{"000011"}) << "equal range: one note";
  screen.txtdatefrom->setValue(engine::Value::date(""));
  screen.selectByDate();
  // From still holds 5, so an Upto of 4 makes the range run backwards.
  screen.txtinvupto->setValue(engine::Value(4.0));
  screen.selectByNumber();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Date Upto cant be less than Date From",
                                               "Inv. No Upto cant be less than Inv.No. From"}));
  EXPECT_EQ(screen.workList().ticked(), std::vector<std::string>{"000011"}) << "refusals keep the ticks";
  // The two refusals must go, or the later check that the valid selects raise no message would
  // fail.
  ui.calls.clear();
  screen.txtdatefrom->setValue(engine::Value::date(gstDate()));
  screen.txtdateupto->setValue(engine::Value::date(gstDate()));
  screen.selectByDate();
  EXPECT_EQ(screen.workList().ticked(), (std::vector<std::string>{"000011", "000014"}));
  // A select refills the Date Wise page in work list order 6, 5, 4, so the blank first row is
  // number 6. When the page is merely opened the same notes run by date: 5, 4, 6.
  EXPECT_EQ(column(screen.lstdate, 5), (std::vector<std::string>{" ", "#", "#"})) << "the work list after Select";
  // The agent page: its own notes in its list.
  screen.pgf->setCurrentIndex(4);
  screen.txtagtfrom->setValue(engine::Value::date(vatDate()));
  screen.txtagtupto->setValue(engine::Value::date(gstDate()));
  screen.selectByAgent();
  // The range covers both dates, yet 000012 alone is ticked, as the note stored with agent 000001.
  // The ticks on 000011 and 000014 are gone: a select replaces the earlier ticks and does not add
  // to them.
  EXPECT_EQ(screen.workList().ticked(), std::vector<std::string>{"000012"});
  EXPECT_EQ(column(screen.lstagent, 0), std::vector<std::string>{"      6"});
  EXPECT_TRUE(texts().empty());
  screen.txtagtupto->setValue(engine::Value::date(""));
  screen.selectByAgent();
  EXPECT_EQ(texts(), std::vector<std::string>{"Date Upto cant be less than Date From"});
}

TEST_F(ScrprintTest, PrintCurrentOpensTheCopyOfTheCurrentNoteEvenUnlisted) {
  // The second pair is the note whose party has no account. It is missing from the lists, so its
  // print must start from the handed key and not from a listed row. The expected type text follows
  // the last number given to note() in SetUp: 3 for the rate difference, 5 for the debit note.
  for (const auto& [unq, type] : {std::pair<std::string, std::string>{"000011", "CR NOTE RATE DIFF"},
                                  {"000013", "DEBIT NOTE"}}) {
    ui.calls.clear();
    scrprint screen(shell, handover(unq));
    screen.cmdprint->click();
    auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    ASSERT_EQ(opened.size(), 1u) << unq;
    // Opens the produced workbook again and reads a named cell, so the check covers the file
    // written and not just the call to open it.
    report::xlobj x(session, report::CompanyHeading{});
    ASSERT_TRUE(x.openfile(opened[0].text));
    EXPECT_EQ(x.namedtext("itype"), type);
    EXPECT_EQ(std::filesystem::path(opened[0].text).parent_path(), tmp.dir / "tempdata");
  }
  // Print Selected without a tick.
  ui.calls.clear();
  scrprint screen(shell, handover());
  screen.cmdprintsel->click();
  EXPECT_EQ(texts(), std::vector<std::string>{"No Invoice selected to print"});
}

TEST_F(ScrprintTest, NoteBrowsersPrintOpensTheScreenWithTheCompanysLayoutVariant) {
  // Must come before the browser hook is called below, since it puts the screen behind
  // noteBrowserScreens(session).scrprint.
  registerNotePrint(session);
  std::vector<std::string> opened;
  // Takes the place of running the dialog: it reads the hand-over while the screen exists and
  // returns at once, so nothing blocks. The dynamic_cast passes over dialogs of other types.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    if (auto* s = dynamic_cast<scrprint*>(&d))
      opened.push_back(s->handover().bkcode21 + " " + s->handover().unq21 + " " +
                       std::to_string(s->handover().layoutVariant) + " " + s->handover().family.header);
  };
  data::companyGlobals(session).LAYOUTVAR = 4;
  const auto scr = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "");
  noteBrowserScreens(session).scrprint(shell, scr, "000012");
  const auto pcr = programs::inv::routeDocument(session, programs::inv::DocumentKind::PCR, "");
  noteBrowserScreens(session).scrprint(shell, pcr, "000012");
  EXPECT_EQ(opened, std::vector<std::string>{"SCR 000012 4 " + scr.invflh}) << "supplier notes are not printed";
}

TEST_F(ScrprintTest, EveryControlIsReachedFromTheKeyboard) {
  scrprint screen(shell, handover());
  for (controls::clist* l : {screen.lstinv, screen.lstdate, screen.lstcustom, screen.lstparty, screen.lstagent}) {
    // Qt moves the focus to a label's buddy when the label's mnemonic is pressed, so a list, which
    // has no caption of its own, is reached through Label1.
    EXPECT_EQ(l->Label1->buddy(), l->list1) << l->objectName().toStdString();
    EXPECT_TRUE(controls::hasOwnKey(l->list1)) << l->objectName().toStdString();
  }
  for (controls::btn* b : {screen.cmdprintsel, screen.cmdprint, screen.cmdexit})
    EXPECT_TRUE(controls::hasOwnKey(b)) << b->text().toStdString();
}

}  // namespace
}  // namespace orv::forms::inv::testing
