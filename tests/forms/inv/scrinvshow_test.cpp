// The note browser of both books worked from the keyboard with the
// scripted ui on a test company: an empty book, the moves, the kind shown,
// the finds and their refusals, the delete (rights, question, lock date,
// where the browser stands afterwards), Add and Edit hand-overs, Print, the
// header list and the A/c Ledger page; and on the demo company, the menu
// opening the party notes and the delete of the demo's sales return.
#include "forms/inv/scrinvshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/document_delete.h"
#include "programs/print/print_dispatch.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Gives each test its own company with one user, a party, a supplier, an agent, a make, a tax
// category and a product, and helpers to add notes and work the screen. The screen is built by the
// test itself after its notes are added. The ui answers questions from a list and records what was
// asked and told, so nothing waits for a person.
class NoteBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    // The user must be the one the rights above were granted to, since the screens check them when
    // a key is pressed.
    company.usercd = company.uname = "ADMIN";
    company.BUSSTYPE = 1;
    company.GSTAPPLY = true;
    company.GSTDATE = "20170701";
    // These bounds are the period the ledger page starts with, so in the ledger test a row of 1
    // March 2024 counts in the opening balance and one of 15 April 2025 falls after the period.
    company.dtbegfyr = "20240401";
    company.dtendfyr = "20250331";
    session.globals().branchcode = "000000";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Both sets of hand-over screens start empty, and a test fills only the one it expects to be
    // called. The print test needs this to see the message given while no print screen is set.
    documentScreens(session) = DocumentScreens{};
    noteBrowserScreens(session) = NoteBrowserScreens{};
    // A dialog run as modal returns at once; a real modal loop would wait for input that never
    // comes.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"add1", "MAIN ROAD"}, {"city", "AGRA"},
                {"gstin", "09ABCDE1234F1Z5"}});
    add("mas", {{"code", "V10001"}, {"name", "VIJAY SUPPLIERS"}});
    add("agt", {{"code", "000001"}, {"name", "MOHAN"}});
    add("cmp", {{"code", "010"}, {"name", "ACME"}});
    add("stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}});
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"hsncode", "3401"}, {"qty", 50}});
    // Whatever the set-up recorded is dropped, so tests that expect no calls, or an exact list of
    // messages, count only their own.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Appends one row to a table that the session already has open under this alias; the pointer is
  // used unchecked, so the alias must exist. The flush writes the row out before a screen is built
  // on it.
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Sets the user's level for one menu item. Existing rows for the item are deleted first, so the
  // new one is the only one left and no older level can be found before it.
  void rights(const char* menuid, int level) {
    engine::Table& u = *session.workspace().byAlias("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == menuid) u.deleteRecord();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", menuid}, {"lv", level}});
  }
  // A party note with one money line (no stock).
  void partyNote(const char* unq, const char* bn, const char* date, int kind = 2, const char* branch = "000000") {
    add("twslh", {{"unq", unq},  {"f_mbook", "SCR"}, {"f_mbrnch", branch}, {"date", date},
                  {"bn", bn},    {"f_mas", "R10001"}, {"f_magt", "000001"}, {"crdtype", kind},
                  {"cscr", 1},   {"acpost", true},   {"netamt", 112},      {"amt", 100}, {"lstamt", 12}});
    add("twsll", {{"unq", unq}, {"eunq", std::string("000") + unq}, {"f_mbook", "SCR"}, {"f_mprd", "000001"},
                  {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"ttype", kind <= 1 ? "R" : "O"},
                  {"qty", kind <= 1 ? -3 : 3}, {"rate", 10}, {"amt", 100}, {"desa", "FREIGHT"}});
  }
  pinv::DocumentContext scr() { return pinv::routeDocument(session, pinv::DocumentKind::SCR, ""); }
  pinv::DocumentContext pcr() { return pinv::routeDocument(session, pinv::DocumentKind::PCR, ""); }
  // sendEvent delivers before it returns, so the screen has finished with the key when the next
  // check runs, and the widget needs no focus.
  void key(QWidget& w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
  }
  // Trims the padding of a box. Where the padding itself matters, as with the supplier note's
  // number, the test reads the box's text directly.
  std::string text(const controls::txt* t) { return t->text().trimmed().toStdString(); }
  // Gives the messages in the order they came, without the questions; those are read with callsOf,
  // so a test can tell a refusal from a question.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Counts by walking the whole table and comparing the trimmed field. The walk leaves the table
  // at its end and its order changed, so nothing may rely on the current record afterwards.
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = *session.workspace().byAlias(alias);
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }

  // Members are built in this order and destroyed in reverse: the session needs the ui, company
  // and menu are references into the session, and the shell is made from all three. The company's
  // folder comes first so that it outlasts everything that has files open in it.
  orv::testing::TestCompany company_{"orv_scrinvshow"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
};

TEST_F(NoteBrowser, AnEmptyBookShowsBlanksAndOffersNothingThatNeedsANote) {
  // Both books are tried, since each has its own tables and footer but must treat an empty book
  // alike.
  for (const auto& c : {scr(), pcr()}) {
    SCOPED_TRACE(c.bkcode21);
    scrinvshow screen(shell, c);
    EXPECT_FALSE(screen.hasNote());
    EXPECT_EQ(screen.noteKey(), "");
    for (int k : {Qt::Key_PageDown, Qt::Key_PageUp}) key(screen, k);
    screen.first();
    screen.last();
    EXPECT_FALSE(screen.hasNote());
    EXPECT_EQ(text(screen.txtparty), "");
    EXPECT_EQ(text(screen.txtbn), "");
    EXPECT_FALSE(screen.cmdedit->isEnabled());
    EXPECT_FALSE(screen.cmddel->isEnabled());
    EXPECT_FALSE(screen.cmdprint->isEnabled());
    EXPECT_TRUE(screen.cmdadd->isEnabled());
    // The keys must respect the disabled buttons. If F4 or F3 went on regardless, a question or a
    // refusal would be recorded here.
    key(screen, Qt::Key_F4);
    key(screen, Qt::Key_F3);
    EXPECT_TRUE(ui.calls.empty()) << "no question, no message";
  }
}

TEST_F(NoteBrowser, TheBooksCaptionsAndTheMovesStopAtTheEnds) {
  // The first two notes share a day, so the moves also show a settled order within a date. The
  // last one has the earliest date; were its branch let in, it would be the first of the list and
  // the count would be 4.
  partyNote("000001", "       112", "20240610");
  partyNote("000002", "       120", "20240610", 0);  // a stored kind 0
  partyNote("000003", "         5", "20240612", 4);
  partyNote("000009", "         1", "20240601", 2, "000002");  // another branch
  scrinvshow screen(shell, scr());
  EXPECT_EQ(screen.objectName().toStdString(), "scrinvshow");
  EXPECT_EQ(screen.lblhead->text().toStdString(), "CREDIT NOTE TO PARTY");
  EXPECT_EQ(screen.lblbook->text().toStdString(), "CREDIT NOTE TO PARTY");
  EXPECT_EQ(screen.lblno->text().toStdString(), "C.M. No.");
  EXPECT_EQ(screen.kindButtons[0]->text().toStdString(), "Sales Return (CR)");
  ASSERT_EQ(screen.notes().size(), 3u) << "the working branch only";
  EXPECT_EQ(screen.noteKey(), "000003") << "opens on the last note";
  EXPECT_EQ(screen.kindShown(), 4);
  // The panel follows the kind less one: kind 4 shows panel 3 and kind 2 shows panel 1. Kind 0
  // counts as 1 and so shows panel 0 rather than falling below the first.
  EXPECT_EQ(screen.panels->currentIndex(), 3) << "the other panel";
  EXPECT_EQ(text(screen.txttotal), "0") << "kinds 4 and 5 total no quantity";
  EXPECT_EQ(text(screen.txtparty), "RAM TRADERS");
  EXPECT_EQ(text(screen.txtaddr), "MAIN ROAD -AGRA");
  EXPECT_EQ(text(screen.txtmode), "Credit");
  EXPECT_EQ(text(screen.txtacpost), "Yes");
  EXPECT_EQ(text(screen.txtagent), "MOHAN");
  EXPECT_EQ(screen.lbltaxlabel->text().toStdString(), "G.S.T.");
  EXPECT_EQ(text(screen.salesBoxes["netamt"]), "112.00");
  EXPECT_TRUE(screen.cmdprint->isEnabled());
  EXPECT_FALSE(screen.cmdsettle->isEnabled());

  key(screen, Qt::Key_PageDown);
  EXPECT_EQ(screen.noteKey(), "000003") << "Next stays on the last";
  key(screen, Qt::Key_PageUp);
  EXPECT_EQ(screen.noteKey(), "000002");
  EXPECT_EQ(screen.kindShown(), 1) << "kind 0 shows as a return";
  EXPECT_TRUE(screen.kindButtons[0]->isChecked());
  EXPECT_EQ(screen.panels->currentIndex(), 0);
  EXPECT_EQ(screen.lineKey(), "000000002") << "the panel's row is the current line";
  // The return's line is stored with quantity -3, and the total shows it without the sign.
  EXPECT_EQ(text(screen.txttotal), "3");
  screen.first();
  EXPECT_EQ(screen.noteKey(), "000001");
  key(screen, Qt::Key_PageUp);
  EXPECT_EQ(screen.noteKey(), "000001") << "Prev stays on the first";
  EXPECT_EQ(screen.panels->currentIndex(), 1) << "the discount panel";
  screen.last();
  EXPECT_EQ(screen.noteKey(), "000003");

  // The supplier book's own captions, number and footer.
  add("tpurh", {{"unq", "000004"}, {"f_mbook", "PCR"}, {"f_mbrnch", "000000"}, {"date", "20240610"}, {"slno", 7},
                {"bn", "REF-9"}, {"bdate", engine::Value::date("20240605")}, {"billamt", 100}, {"netamt", 90},
                {"f_mas", "V10001"}, {"crdtype", 3}, {"lstamt", 5}, {"cstamt", 2}});
  // The supplier book is told apart by the context alone; it is the same class. Its number comes
  // from slno, padded to five places, while bn moves to the reference box. The difference is the
  // bill less the net: 100 - 90 = 10.00. The tax box adds lstamt and cstamt: 5 + 2 = 7.00.
  scrinvshow supplier(shell, pcr());
  EXPECT_EQ(supplier.objectName().toStdString(), "pcrinvshow");
  EXPECT_EQ(supplier.lblhead->text().toStdString(), "CREDIT NOTE FROM SUPPLIER");
  EXPECT_EQ(supplier.lblno->text().toStdString(), "C.N. No.");
  EXPECT_EQ(supplier.txtbn->text().toStdString(), "    7");
  EXPECT_EQ(text(supplier.txtrefno), "REF-9");
  EXPECT_EQ(text(supplier.txtrefdate), "05/06/2024");
  EXPECT_EQ(text(supplier.txtdiffbill), "10.00");
  EXPECT_EQ(text(supplier.purchaseBoxes["lstamt"]), "7.00") << "VAT and CST together";
  EXPECT_EQ(supplier.kindButtons[0]->text().toStdString(), "Purchase Ret. (CR)");
  EXPECT_FALSE(supplier.cmdprint->isEnabled()) << "supplier notes are not printed here";
  // The dialog is never shown here, so isVisible would be false for both footers. isVisibleTo asks
  // whether the footer would show if the dialog did.
  EXPECT_TRUE(supplier.purchasefooter->isVisibleTo(&supplier));
  EXPECT_FALSE(supplier.salesfooter->isVisibleTo(&supplier));
}

TEST_F(NoteBrowser, FindsShowTheFirstMatchOrSayWhyTheNoteStays) {
  partyNote("000001", "       112", "20240610");
  partyNote("000002", "       120", "20240611");
  partyNote("000003", "         7", "20240612");
  scrinvshow screen(shell, scr());
  // The cases share one screen and depend on their order: a failed find must leave the note that
  // the case before it found. So the 21 case still shows 000001 and the last case still shows
  // 000002.
  const struct {
    const char* name;
    bool byDate;
    const char* typed;
    const char* shown;
    const char* message;
  } cases[] = {
      {"12 is in 112 first", false, "12", "000001", nullptr},
      {"21 is in no number", false, "21", "000001", "Invoice Not Found"},
      {"the whole number", false, "7", "000003", nullptr},
      {"a day with a note", true, "20240611", "000002", nullptr},
      {"a day without one", true, "20240613", "000002", "Date Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    if (c.byDate) {
      // The day must match exactly. For 13 June the find does not settle for the nearest note,
      // which is that of 12 June.
      screen.txtfinddate->setValue(engine::Value::date(c.typed));
      screen.cmdfinddate->click();
    } else {
      screen.txtfindno->setText(c.typed);
      screen.cmdfindno->click();
    }
    EXPECT_EQ(screen.noteKey(), c.shown);
    EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(NoteBrowser, DeleteAsksChecksAndStandsOnTheNeighbour) {
  partyNote("000001", "         1", "20240610");
  partyNote("000002", "         2", "20240611");
  partyNote("000003", "         3", "20240612");
  // Ledger rows carry the book's code followed by the note's key. A row in each of the two ledger
  // tables lets the test see that the delete clears both.
  add("lgr", {{"unq", "SCR000003"}, {"f_mas", "R10001"}, {"amt", 112}, {"f_mbrnch", "000000"}});
  add("olgr", {{"unq", "SCR000003"}, {"f_mas", "R10001"}, {"amt", 112}});
  scrinvshow screen(shell, scr());

  // The screen is already open, so the level is read at the key press, not when the screen was
  // built. Level 6 may not delete, and the refusal comes before any question.
  rights("crdrdealer", 6);
  key(screen, Qt::Key_F4);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  rights("crdrdealer", 1);

  ui.calls.clear();
  // The scripted answer to the next question; false stands for No.
  ui.questionAnswers = {false};
  key(screen, Qt::Key_F4);
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question)[0].text, "Are Sure to Delete Entry");
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question)[0].title, "ORV:Report");
  EXPECT_EQ(count("twslh", "unq", "000003"), 1u) << "No deletes nothing";

  // The lock date equals the note's own date, and the note is refused: the lock includes its day.
  // The user is asked first, so an answer must be ready here as well.
  company.INVTLOCKDT = "20240612";
  ui.calls.clear();
  ui.questionAnswers = {true};
  key(screen, Qt::Key_F4);
  EXPECT_EQ(messages(), std::vector<std::string>{"Cant Edit          "}) << "asked first, then refused";
  EXPECT_EQ(count("twslh", "unq", "000003"), 1u);
  // The lock is lifted again, or the deletes below would be refused too.
  company.INVTLOCKDT.clear();

  // The last note: the one before shows.
  ui.questionAnswers = {true};
  // The screen stood at place 2 of three notes. After the delete only places 0 and 1 are left, so
  // it steps back to the new last one.
  key(screen, Qt::Key_F4);
  EXPECT_EQ(count("twslh", "unq", "000003"), 0u);
  EXPECT_EQ(count("twsll", "unq", "000003"), 0u);
  EXPECT_EQ(count("lgr", "unq", "SCR000003"), 0u);
  EXPECT_EQ(count("olgr", "unq", "SCR000003"), 0u);
  EXPECT_EQ(screen.noteKey(), "000002");
  // A note in the middle: the one after it shows.
  screen.first();
  // The two notes left are 000001 and 000002. With the one at place 0 gone, the place stays 0 and
  // the next note has moved into it, so no step is needed.
  ui.questionAnswers = {true};
  key(screen, Qt::Key_F4);
  EXPECT_EQ(screen.noteKey(), "000002");
  EXPECT_EQ(screen.notes().size(), 1u);
  // The only note: none shows.
  ui.questionAnswers = {true};
  // The button this time instead of F4; both lead to the same delete. With the list empty the
  // boxes are cleared and the button goes off, so there is nothing left to delete twice.
  screen.cmddel->click();
  EXPECT_FALSE(screen.hasNote());
  EXPECT_FALSE(screen.cmddel->isEnabled());
  EXPECT_EQ(text(screen.txtparty), "");
}

TEST_F(NoteBrowser, AddAndEditHandTheNoteOverAndShowTheListsNoteAfterwards) {
  partyNote("000001", "         1", "20240610");
  partyNote("000002", "         2", "20240612");
  std::vector<std::string> handed;
  // Takes the place of the entry screen. It notes the book, the key, the mode and the menu item it
  // was given, and for an add it writes a note as a save would, so the browser has something new
  // to load on return.
  documentScreens(session).scrinvshowadd = [&](Shell& s, const pinv::DocumentContext& c, const NoteHandOver& h) {
    handed.push_back(c.bkcode21 + " " + h.unq21 + (h.addmode21 ? " add" : " edit") + " " + s.menu.menuid1);
    // The entry screen saves a back-dated note.
    if (h.addmode21) partyNote("000005", "         3", "20240605");
  };
  scrinvshow screen(shell, scr());
  key(screen, Qt::Key_F2);
  // An add has no note yet, so dots are handed over in place of a key.
  ASSERT_EQ(handed, std::vector<std::string>{"SCR ...... add crdrdealer"});
  EXPECT_EQ(screen.notes().size(), 3u);
  // The list is reloaded after the entry screen closes. The added note of 5 June comes before
  // those of 10 and 12 June, so the last place still holds 000002.
  EXPECT_EQ(screen.noteKey(), "000002") << "the last note of the list, not the added one";

  screen.first();
  // Being first in the list, the added note is now reached by first(). This proves that the reload
  // picked it up and sorted it by date.
  EXPECT_EQ(screen.noteKey(), "000005");
  key(screen, Qt::Key_F3);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1], "SCR 000005 edit crdrdealer");
  EXPECT_EQ(screen.noteKey(), "000005") << "the edited note again";

  // The lock falls on the note's own day again. Here it is checked before the hand-over, so the
  // entry screen never opens on a locked note.
  company.INVTLOCKDT = "20240605";
  ui.calls.clear();
  key(screen, Qt::Key_F3);
  EXPECT_EQ(handed.size(), 2u) << "not opened";
  EXPECT_EQ(messages(), std::vector<std::string>{"Cant Edit          "});
  company.INVTLOCKDT.clear();

  // The row is changed while the browser is open and the next F2 is refused, so Add reads the
  // rights at each press too.
  rights("crdrdealer", 4);  // edit, no add
  ui.calls.clear();
  key(screen, Qt::Key_F2);
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
}

TEST_F(NoteBrowser, PrintHandsTheNoteToThePrintScreen) {
  partyNote("000001", "         1", "20240610");
  scrinvshow screen(shell, scr());
  screen.cmdprint->click();
  EXPECT_EQ(messages(), std::vector<std::string>{kNotAvailable}) << "until the print screen is there";
  std::vector<std::string> printed;
  // The hand-over is set after the browser was built and still takes effect, so it is looked up at
  // the click. It also records the shell's own book code, which must name this book by the time
  // the print screen runs.
  noteBrowserScreens(session).scrprint = [&](Shell& s, const pinv::DocumentContext& c, const std::string& unq) {
    printed.push_back(c.bkcode21 + " " + unq + " " + s.menu.bkcode21);
  };
  ui.calls.clear();
  screen.cmdprint->click();
  EXPECT_EQ(printed, std::vector<std::string>{"SCR 000001 SCR"});
  EXPECT_TRUE(messages().empty());
  // A layout naming a company print program prints through the template,
  // and says so.
  company.LAYOUTVAR = 9;
  // The print screen is still called, which makes two entries in printed; the message comes in
  // addition to the print and does not replace it.
  ui.calls.clear();
  screen.cmdprint->click();
  EXPECT_EQ(printed.size(), 2u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], programs::print::fallbackNote(programs::print::PrintTarget::CompanyProgram1));
}

TEST_F(NoteBrowser, TheHeaderListAndTheLedgerPage) {
  partyNote("000001", "         1", "20240610");
  partyNote("000002", "         2", "20240612");
  add("masot", {{"code", "R10001"}, {"f_mbrnch", "000000"}, {"opbal", 100}});
  // Amounts above zero are credits, those below are debits. Opening: 100 - 40 = 60.00 Cr. Within
  // the year the nil row leaves 60.00 Cr and the sale gives 60 - 90 = 30.00 Dr. The later row
  // brings the closing to -30 + 10 = 20.00 Dr.
  add("lgr", {{"unq", "SCR000001"}, {"f_mas", "R10001"}, {"date", "20240301"}, {"amt", -40}, {"desa", "EARLIER"},
              {"f_mbrnch", "000000"}});
  add("lgr", {{"unq", "SCR000002"}, {"f_mas", "R10001"}, {"date", "20240610"}, {"amt", 0}, {"desa", "NIL"},
              {"f_mbrnch", "000000"}});
  add("lgr", {{"unq", "SCR000003"}, {"f_mas", "R10001"}, {"date", "20240611"}, {"amt", -90}, {"desa", "SALE"},
              {"f_mbrnch", "000000"}});
  // This row belongs to a branch that is not the working one and must be left out everywhere. If
  // it were counted, the list would have three rows and the closing would be 15.00 Dr.
  add("lgr", {{"unq", "SCR000004"}, {"f_mas", "R10001"}, {"date", "20240611"}, {"amt", 5}, {"desa", "OTHER BRANCH"},
              {"f_mbrnch", "000002"}});
  // After the period: not listed, but in the closing balance.
  add("lgr", {{"unq", "SCR000005"}, {"f_mas", "R10001"}, {"date", "20250415"}, {"amt", 10}, {"desa", "LATER"},
              {"f_mbrnch", "000000"}});
  scrinvshow screen(shell, scr());
  // Setting the value only fills the list's box; voucherChosen is then called directly, as the
  // step that moves the browser to the chosen note.
  screen.cmbvouchers->setSeleval("000001");
  screen.voucherChosen();
  EXPECT_EQ(screen.noteKey(), "000001") << "the chosen note shows";

  EXPECT_TRUE(screen.ledgerbox->isHidden());
  // The button's text tells the state of the page: 3 while it is closed and 4 while it is open.
  // The last checks see it go back.
  EXPECT_EQ(screen.cmdledger->text().toStdString(), "3");
  screen.ledgerToggle();
  EXPECT_EQ(screen.cmdledger->text().toStdString(), "4");
  EXPECT_EQ(screen.cmbaccount->seleval(), "R10001") << "the note's party";
  EXPECT_EQ(text(screen.txtopening), "60.00 Cr") << "100 opening, 40 debited before the year";
  EXPECT_EQ(text(screen.txtclosing), "20.00 Dr") << "the row after To counts in the closing";
  using engine::trimmed;
  controls::lst* rows = screen.lstledger->list1;
  // Only the nil row and the sale are listed. The row before From is in the opening, the one after
  // To only in the closing.
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(trimmed(rows->cellText(0, 2)), "") << "a zero row: nothing under Debit";
  EXPECT_EQ(trimmed(rows->cellText(0, 3)), "0.00") << "but 0.00 under Credit";
  EXPECT_EQ(trimmed(rows->cellText(0, 5)), "C");
  EXPECT_EQ(trimmed(rows->cellText(1, 2)), "90.00");
  // The balance column shows the size without a sign; the side stands in the next column, D here
  // for -30.
  EXPECT_EQ(trimmed(rows->cellText(1, 4)), "30.00");
  EXPECT_EQ(trimmed(rows->cellText(1, 5)), "D");
  // No row on or after From: opening and closing agree.
  screen.txtledfrom->setValue(engine::Value::date("20250501"));
  // Every row of the branch is now before From, the one of 15 April 2025 included: 100 - 40 - 90 +
  // 10 = -20, so the opening itself is 20.00 Dr and nothing is left to list.
  screen.txtledto->setValue(engine::Value::date("20250531"));
  screen.cmdledview->click();
  EXPECT_EQ(text(screen.txtopening), "20.00 Dr");
  EXPECT_EQ(text(screen.txtclosing), "20.00 Dr");
  EXPECT_EQ(rows->rowCount(), 0);
  screen.ledgerToggle();
  EXPECT_TRUE(screen.ledgerbox->isHidden());
  EXPECT_EQ(screen.cmdledger->text().toStdString(), "3");
}

TEST_F(NoteBrowser, TheSerialListShowsTheLinesSerialsOnlyWhileFocused) {
  // Kind 1 gives the note a goods return line with the key 000000001, to which the serial rows
  // below are tied.
  partyNote("000001", "         1", "20240610", 1);
  // The codes and the serials run in opposite order: code 7 is IMEI-B and code 8 is IMEI-A. So
  // IMEI-A in the first row can only come from sorting by the serial's text, not from the order of
  // the codes.
  add("BATCH", {{"code", "000000007"}, {"batch", "IMEI-B"}, {"rsn", "R2"}});
  add("BATCH", {{"code", "000000008"}, {"batch", "IMEI-A"}, {"rsn", "R1"}});
  for (const char* serial : {"000000007", "000000008"})
    add("twsld", {{"unq", "000001"}, {"eunq", "000000001"}, {"erunq", std::string("0") + serial},
                  {"f_mbatch", serial}, {"qty", -1}});
  scrinvshow screen(shell, scr());
  // Qt gives the focus only within an active window, so the screen is shown, activated and the
  // waiting events are handled before the focus is moved.
  screen.show();
  screen.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(screen.lineKey(), "000000001");
  EXPECT_EQ(screen.lstserial->list1->rowCount(), 0) << "empty until it has the focus";
  screen.lstserial->list1->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(screen.lstserial->list1->rowCount(), 2);
  EXPECT_EQ(engine::trimmed(screen.lstserial->list1->cellText(0, 0)), "IMEI-A") << "by serial";
  EXPECT_EQ(engine::trimmed(screen.lstserial->list1->cellText(0, 1)), "R1");
  EXPECT_EQ(engine::trimmed(screen.lstserial->list1->cellText(0, 2)), "1") << "the size of the quantity";
  // Moving the focus to another control is what makes the list lose it; the events are handled
  // again before the check.
  screen.cmdexit->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(screen.lstserial->list1->rowCount(), 0) << "emptied when it loses the focus";
}

TEST_F(NoteBrowser, EscapeAndExitClose) {
  for (bool escape : {true, false}) {
    scrinvshow screen(shell, scr());
    // Shown first, since a dialog that was never shown is not visible anyway and the check below
    // would then prove nothing.
    screen.show();
    QApplication::processEvents();
    if (escape) key(screen, Qt::Key_Escape);
    else screen.cmdexit->click();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Rejected);
  }
}

// The demo company, opened from the main menu's item.
class DemoNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    registerDocumentScreens(session);
    registerEntryScreens(session);
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Counts the headers of one note in the party book. The book is compared along with the key, so
  // a row of another book with the same key would not be counted.
  std::size_t headers(const std::string& unq) {
    engine::Table& t = *session.workspace().byAlias("twslh");
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("unq") == unq && t.trimmed("f_mbook") == "SCR";
    return n;
  }
  // The running stock kept in the product's own record. An unknown code gives 0, the same as a
  // product without stock, so the caller must pass a code taken from a real line.
  double productStock(const std::string& code) {
    engine::Table& t = *session.workspace().byAlias("prd");
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.number("qty");
    return 0;
  }
  // Takes the whole ledger key, the book's code and the note's key together.
  std::size_t ledgerRows(const std::string& key) {
    engine::Table& t = *session.workspace().byAlias("lgr");
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("unq") == key;
    return n;
  }

  orv::testing::TempDir tmp{"orv_demo_note_browser"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(DemoNotes, TheMenuOpensThePartyNotesAndDeletingTheReturnTakesItsGoodsAndRowsOut) {
  bool ran = false;
  // The body of the test runs in here, at the moment the menu item shows its dialog. Any other
  // dialog is passed over and returns at once. A failed ASSERT leaves only this function, so the
  // menu below still closes.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    auto* screen = dynamic_cast<scrinvshow*>(&d);
    if (screen == nullptr) return;
    ran = true;
    ASSERT_TRUE(screen->hasNote()) << "the demo has party notes";
    // Page back to the sales return.
    std::optional<std::size_t> ret;
    // Goes from the last note towards the first. The kind is looked at before the stop at place 0,
    // so the first note is tried as well. Without that stop the loop would never end when there is
    // no return, because prev stays on the first note.
    for (screen->last();; screen->prev()) {
      if (screen->kindShown() == 1) ret = screen->position();
      if (ret || screen->position() == 0) break;
    }
    ASSERT_TRUE(ret) << "a sales return among the demo's notes";
    const std::string unq = screen->noteKey();
    const std::string key = "SCR" + unq;
    // The rows must exist before the delete, or finding none afterwards would prove nothing.
    ASSERT_GT(ledgerRows(key), 0u);
    // The ledger page shows the party's running balance.
    screen->ledgerToggle();
    EXPECT_GT(screen->lstledger->list1->rowCount(), 0);
    EXPECT_FALSE(screen->txtclosing->text().trimmed().isEmpty());

    // The running stock must agree with the documents before the delete, so that a difference
    // found after it can only come from the delete.
    EXPECT_EQ(programs::stock::stockDifferences(session, "").size(), 0u) << "the demo's stock agrees";
    // The return's first product and its stock before the delete.
    std::string product;
    {
      engine::Table& l = *session.workspace().byAlias("twsll");
      l.setOrder("");
      // Stops at the first line of the note that names a product; a line without one leaves the
      // text empty and the walk goes on.
      for (l.goTop(); !l.eof() && product.empty(); l.skip())
        if (l.trimmed("unq") == unq) product = l.trimmed("f_mprd");
    }
    ASSERT_FALSE(product.empty()) << "the demo's return has goods";
    const double before = productStock(product);
    // Yes to the delete question; without it the note would stay, as in the test of the delete
    // above.
    ui.questionAnswers = {true};
    screen->del();
    // A sales return had put its goods into stock, so removing it must lower the quantity. The
    // comparison needs no fixed figure and holds if the demo's quantities change.
    EXPECT_LT(productStock(product), before) << "the returned goods are out of stock again";
    EXPECT_EQ(ledgerRows(key), 0u) << "its rows out of the ledger";
    EXPECT_EQ(headers(unq), 0u);
    EXPECT_EQ(programs::stock::stockDifferences(session, "").size(), 0u)
        << "its goods out of stock again: the running stock is what the documents count";
  };
  accactcomp start(shell);
  start.menuPages = false;
  // Takes the place of the menu's own loop: it opens the one item and leaves the menu. The
  // dialog's function above runs inside dispatch, so all its checks are done before the menu
  // closes.
  start.runMenu = [&](mainmenu& menu) {
    EXPECT_EQ(dispatch(shell, "crdrdealer").result, DispatchResult::Opened);
    menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  // Opening the year sets everything going, so both functions must be in place before this line.
  ASSERT_TRUE(start.openYear(0));
  // Guards the checks in the dialog's function: if the browser had never opened, none of them
  // would have run and the test would pass without testing anything.
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orv::forms::inv
