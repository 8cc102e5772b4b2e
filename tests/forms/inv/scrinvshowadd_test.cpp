// The note entry screen worked with the scripted ui on a test company:
// Save with its checks and kinds, the first line opened by the first Save,
// the kind switch, F2/F3/F4, Esc to the footer, the two end-of-entry
// questions, Exit after the first Save and before any, a note of another
// branch from the ledger, the supplier variant's reference; and on the
// demo company, the ledger's drill-down into a note and "A/c Post" "No".
#include "forms/inv/scrinvshowadd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/text.h"
#include "forms/accactcomp.h"
#include "forms/accr/ledger.h"
#include "forms/dispatch.h"
#include "forms/mainmenu.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "programs/accounts/demo_documents.h"
#include "programs/notes/note_kinds.h"
#include "programs/notes/note_save.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
namespace pn = programs::notes;
using Values = std::vector<std::pair<std::string, engine::Value>>;

class NoteEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rights go into the company folder before the company is opened. The view-only test later
    // rewrites the lv of one of these udata rows to 5.
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = company.uname = "ADMIN";
    company.debsch = ",001";
    company.crdsch = ",002";
    company.GSTAPPLY = true;
    company.GSTDATE = "20170701";
    company.BUSSTYPE = 1;
    // The working branch. storedNote() uses the same code by default, so its notes belong here; a
    // note stored under "000007" does not.
    session.globals().branchcode = "000000";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Assigning a fresh DocumentScreens drops whatever was registered, so it has to come before
    // the loop below that fills lineScreens.
    documentScreens(session) = DocumentScreens{};
    // A dialog handed to this runner returns at once, so no test waits for a user to close it.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    // The party carries the second agent and the second transporter. A screen that merely took the
    // first row of either list would show 000001 and 001, and the test would notice.
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "001"}, {"f_magt", "000002"},
                {"f_mtpt", "002"}});
    add("mas", {{"code", "V10001"}, {"name", "VIJAY SUPPLIERS"}, {"f_msch", "002"}});
    add("mas", {{"code", "X00001"}, {"name", "DISCOUNT ALLOWED"}});
    add("agt", {{"code", "000001"}, {"name", "MOHAN"}});
    add("agt", {{"code", "000002"}, {"name", "SOHAN"}});
    add("tpt", {{"code", "001"}, {"name", "ROADWAYS"}});
    add("tpt", {{"code", "002"}, {"name", "SPEED CARGO"}});
    add("cmp", {{"code", "010"}, {"name", "ACME"}});
    // The category's accounts, so the notes are posted (a refused posting
    // leaves a note's totals as they were).
    for (const char* code : {"S00012", "R00012", "P00012", "Q00012", "G10012", "G20012", "G30012"})
      add("mas", {{"code", code}, {"name", code}});
    // The 12 percent here is behind the expected figures: one line of 100 gives 100 + 12 = 112.00,
    // two give 224.00. The f_mas fields name the accounts added just above.
    add("stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}, {"f_mass", "S00012"}, {"f_masr", "R00012"},
                {"f_masp", "P00012"}, {"f_maspr", "Q00012"}, {"f_massgst", "G10012"}, {"f_mascgst", "G20012"},
                {"f_masigst", "G30012"}});
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}});
    // The note line screens: each writes one line of 100 of its kind, as
    // the line screens of the notes will.
    for (const char* name : {"scrinvshowprdadd", "scrinvshowprdadd2", "scrinvshowprdadd3", "scrinvshowprdadd4new",
                             "pcrinvshowprdadd", "pcrinvshowprdadd2"})
      documentScreens(session).lineScreens[name] = [this, name](Shell&, const pinv::DocumentContext& c,
                                                                const LineHandOver& h) {
        // The log line has the screen name, "add" or "edit", and the note key; an edit also has
        // the line key, as in "scrinvshowprdadd2 edit 000004 000000041". Tests compare these
        // strings whole.
        opened.push_back(std::string(name) + (h.addmode21 ? " add " : " edit ") + h.unq21 +
                         (h.addmode21 ? "" : " " + h.eunq21));
        // An edit is logged and changes nothing. With writeLine off an add ends here too, without
        // calling lineSaved, as when the user leaves the line screen empty-handed.
        if (!h.addmode21 || !writeLine) return;
        // The return screens are the two whose names end in plain "prdadd". The others are told
        // apart by substring, so "prdadd4" also catches "scrinvshowprdadd4new". A return line gets
        // type R and quantity -1, the rest O and 1; the amount is 100 in both cases.
        const bool ret = std::string(name).find("prdadd2") == std::string::npos &&
                         std::string(name).find("prdadd3") == std::string::npos &&
                         std::string(name).find("prdadd4") == std::string::npos;
        // Eight zeros and a counter give nine-character keys, "000000001" for the first. That
        // width holds for up to nine lines in one test, and the keys stay clear of the 41 and 42
        // endings of the stored lines.
        const std::string eunq = "00000000" + std::to_string(++lines);
        add(c.invfll.c_str(), {{"unq", h.unq21}, {"eunq", eunq}, {"f_mbook", c.bkcode21}, {"f_mprd", "000001"},
                               {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"ttype", ret ? "R" : "O"},
                               {"qty", ret ? -1 : 1}, {"rate", 100}, {"amt", 100}, {"desa", "TURNOVER"}});
        // The row is already in the table when the screen hears its key. The callback runs inside
        // the Save or Add that opened the line screen, so tests can check totals and the current
        // line straight after it.
        h.lineSaved(eunq);
      };
    // Whatever the setup made the ui record is dropped, so messages() starts empty in a test.
    ui.calls.clear();
  }
  // The tables are closed while the session and the company folder still exist; the members are
  // destroyed after this.
  void TearDown() override { session.workspace().closeAll(); }

  // The alias must name a table that is already open.
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Counts rows whose trimmed field equals the value, so pass the value without padding. It walks
  // the workspace's own table, changing its order and leaving it at end of file; a test must not
  // count on the position afterwards. A table that is not open throws instead of counting as 0.
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    engine::Table* open = session.workspace().byAlias(alias);
    if (open == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    engine::Table& t = *open;
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }
  // Reads from the first row with this unq and leaves the table standing there. "(none)" marks a
  // missing row, which a blank field, returned as "", could not be confused with.
  std::string field(const char* alias, const std::string& unq, const char* f) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) return std::string(engine::trim(t.text(f)));
    return "(none)";
  }
  pinv::DocumentContext scr() { return pinv::routeDocument(session, pinv::DocumentKind::SCR, ""); }
  pinv::DocumentContext pcr() { return pinv::routeDocument(session, pinv::DocumentKind::PCR, ""); }
  // The callback counts into browserRefreshes and captures the fixture, as does the one in
  // editing(). The two hand-overs differ in the key and in the first flag, true for a new note.
  NoteHandOver adding() { return NoteHandOver{"......", true, true, [this] { ++browserRefreshes; }}; }
  NoteHandOver editing(const std::string& unq) {
    return NoteHandOver{unq, false, true, [this] { ++browserRefreshes; }};
  }
  // sendEvent delivers the key press directly and returns when it has been handled, so the widget
  // needs no focus. No release follows.
  void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // The message texts in order since the last ui.calls.clear(). Comparing the whole vector also
  // catches an extra message.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Qt gives keyboard focus only within the active window. Tests that look at
  // QApplication::focusWidget() or set focus call this first.
  static void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::processEvents();
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Question)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // A stored party note of the working branch.
  void storedNote(const char* unq, int kind, const char* branch = "000000", long number = 5) {
    // The row goes straight into the table, past the screen and its checks, and carries no net
    // amount. Number 5 makes the next proposed number 6.
    add("twslh", {{"unq", unq},       {"f_mbook", "SCR"},  {"f_mbrnch", branch}, {"date", "20240610"},
                  {"bn", pn::noteNumberText(number)}, {"f_mas", "R10001"}, {"f_magt", "000001"},
                  {"drcode", "X00001"}, {"crdtype", kind}, {"acpost", true}, {"cscr", 1}});
  }
  // Adds a line without touching its header, so the note's net amount stays unset until the screen
  // runs the totals.
  void storedLine(const char* unq, const char* eunq, const char* ttype) {
    add("twsll", {{"unq", unq}, {"eunq", eunq}, {"f_mbook", "SCR"}, {"f_mprd", "000001"}, {"f_mcmpny", "010"},
                  {"f_mstcat", "T12"}, {"ttype", ttype}, {"qty", 1}, {"rate", 100}, {"amt", 100}});
  }

  // Declaration order matters: session refers to ui, and company, menu and shell refer to session.
  // Destruction runs in reverse, so the company folder outlives the session that has its tables
  // open.
  orv::testing::TestCompany company_{"orv_scrinvshowadd"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> opened;
  int lines = 0;
  // Turned off by the test that leaves the first line screen without a line.
  bool writeLine = true;
  int browserRefreshes = 0;
};

TEST_F(NoteEntry, ANewNoteSavedWithoutAKindIsAReturnAndOpensTheReturnLine) {
  scrinvshowadd screen(shell, scr(), adding());
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(ADDITION)CREDIT NOTE TO PARTY");
  EXPECT_EQ(screen.bn->text().toStdString(), "1") << "an empty book proposes 1";
  EXPECT_EQ(screen.date->value().asText(), "") << "and no date";
  EXPECT_EQ(screen.kindOnScreen(), 0) << "no kind chosen";
  EXPECT_FALSE(screen.cmdadd->isEnabled());
  // The note has no key yet, so there is nothing a line could belong to.
  key(screen.date, Qt::Key_F2);
  EXPECT_TRUE(opened.empty()) << "F2 before the save does nothing";

  // An empty date is refused, nothing written.
  screen.partylst->setSeleval("R10001");
  // The test runs the choice handler itself after setting the list's value; the agent and
  // transporter checked next come from the party row.
  screen.partyChosen();
  EXPECT_EQ(screen.agentlst->seleval(), "000002") << "the party's agent";
  EXPECT_EQ(screen.tptlst->seleval(), "002") << "the party's transporter";
  EXPECT_FALSE(screen.cmdsave());
  EXPECT_EQ(messages(), std::vector<std::string>{"Blank Date Not Allowed"});
  EXPECT_EQ(count("twslh", "f_mbook", "SCR"), 0u);

  screen.date->setValue(engine::Value::date("20240612"));
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string unq = screen.noteKey();
  // No option was chosen, yet kind 1 is stored: the Save settles the kind and then shows it on the
  // buttons.
  EXPECT_EQ(field("twslh", unq, "crdtype"), "1");
  EXPECT_EQ(screen.kindOnScreen(), 1) << "the option shows Sales Return";
  EXPECT_TRUE(screen.kindButtons[0]->isChecked());
  EXPECT_FALSE(screen.contralst->isEnabled()) << "a return asks for no contra";
  // Save called the line screen before returning, so the line, its key and the totals below are
  // already in place.
  ASSERT_EQ(opened, std::vector<std::string>{"scrinvshowprdadd add " + unq});
  EXPECT_EQ(screen.linesOfKind(), 1);
  EXPECT_EQ(screen.eunq, "000000001") << "the saved line is the current one";
  EXPECT_EQ(field("twslh", unq, "netamt"), "112.00") << "the totals ran after the line";
  EXPECT_EQ(screen.salesBoxes["netamt"]->text().toStdString(), "112.00");
  EXPECT_TRUE(screen.cmdedit->isEnabled());
  EXPECT_TRUE(screen.footBox->isEnabled());
}

TEST_F(NoteEntry, TheLockDateComesBeforeTheEmptyDate) {
  // The lock date is inclusive: 20240331 itself is refused like 20240330. An empty date gets the
  // lock message too, not "Blank Date Not Allowed", which shows which check runs first.
  company.INVTLOCKDT = "20240331";
  const struct {
    const char* name;
    const char* date;
  } cases[] = {{"an empty date", ""}, {"the lock date itself", "20240331"}, {"a day before it", "20240330"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    scrinvshowadd screen(shell, scr(), adding());
    screen.date->setValue(engine::Value::date(c.date));
    screen.partylst->setSeleval("R10001");
    screen.kindButtons[1]->click();
    EXPECT_FALSE(screen.cmdsave());
    // The text is compared whole, trailing blanks included.
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Date Invoked !!     "});
    EXPECT_EQ(count("twslh", "f_mbook", "SCR"), 0u);
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(NoteEntry, TheKindSwitchShowsItsListAndRefusesCrossingWithLines) {
  // A kind 2 note with one O line, the state that later blocks a change to a return.
  storedNote("000004", 2);
  storedLine("000004", "000000041", "O");
  scrinvshowadd screen(shell, scr(), editing("000004"));
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(MODIFICATION)CREDIT NOTE TO PARTY");
  EXPECT_EQ(screen.lists->currentWidget(), screen.disclist);
  EXPECT_TRUE(screen.contralst->isEnabled());
  EXPECT_EQ(screen.linesOfKind(), 1);
  EXPECT_EQ(screen.bn->text().toStdString(), "5");
  EXPECT_EQ(screen.agentlst->seleval(), "000001") << "an edited note shows its own agent";
  // Kinds 4 and 5 share one list, and the return is the one kind without a contra. The table ends
  // on 2, the stored kind, so the clicks leave the note as it was opened.
  const struct {
    int kind;
    QWidget* list;
    bool contra;
  } switches[] = {{1, screen.retlist, false}, {3, screen.ratelist, true}, {4, screen.otherlist, true},
                  {5, screen.otherlist, true}, {2, screen.disclist, true}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.kind);
    // Kinds count from 1 and the buttons from 0, so kind 3 is kindButtons[2].
    screen.kindButtons[static_cast<std::size_t>(s.kind - 1)]->click();
    EXPECT_EQ(screen.lists->currentWidget(), s.list);
    EXPECT_EQ(screen.contralst->isEnabled(), s.contra);
  }
  // Kind 5 was the last to use the shared list, and the switch to 2 that followed left its heading
  // alone.
  EXPECT_EQ(screen.otherlist->Label1->text().toStdString(), "Other Debit Note Detail");
  // To a return while the note has its discount line: refused, nothing written.
  screen.kindButtons[0]->click();
  EXPECT_FALSE(screen.cmdsave());
  EXPECT_EQ(messages(), std::vector<std::string>{pn::kKindChangeRefusal});
  EXPECT_EQ(field("twslh", "000004", "crdtype"), "2");
  // Among the money kinds the change is free, and the edit runs the totals.
  ui.calls.clear();
  // Kind 3, which keeps its lines in type O like kind 2, so the existing line still fits.
  screen.kindButtons[2]->click();
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  EXPECT_EQ(field("twslh", "000004", "crdtype"), "3");
  EXPECT_EQ(field("twslh", "000004", "bn"), "5") << "an edit keeps the number";
  EXPECT_EQ(field("twslh", "000004", "netamt"), "112.00");
  EXPECT_TRUE(opened.empty()) << "an edit's Save opens no line";
}

TEST_F(NoteEntry, LineButtonsOpenTheKindsScreenAndDeleteByTheLinesType) {
  storedNote("000004", 2);
  storedLine("000004", "000000041", "O");
  storedLine("000004", "000000042", "O");
  add("prd", {{"code", "000009"}, {"name", "NOT LISTED"}});
  scrinvshowadd screen(shell, scr(), editing("000004"));
  // Which of the two lines is current is left to the screen; the checks read screen.eunq instead
  // of assuming a key.
  ASSERT_EQ(screen.linesOfKind(), 2);
  key(screen.date, Qt::Key_F3);
  ASSERT_EQ(opened, std::vector<std::string>{"scrinvshowprdadd2 edit 000004 " + screen.eunq});
  key(screen.date, Qt::Key_F2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "scrinvshowprdadd2 add 000004");
  EXPECT_EQ(screen.linesOfKind(), 3);
  // Del asks first: No keeps the line.
  const std::string current = screen.eunq;
  // The scripted ui takes its answers from this list, so it is set before the key that raises the
  // question.
  ui.questionAnswers = {false};
  key(screen.date, Qt::Key_F4);
  EXPECT_EQ(count("twsll", "unq", "000004"), 3u);
  ui.questionAnswers = {true};
  key(screen.date, Qt::Key_F4);
  EXPECT_EQ(count("twsll", "unq", "000004"), 2u);
  EXPECT_EQ(count("twsll", "eunq", current), 0u);
  // Three lines less one leaves 200, and 12 percent on that is 24.
  EXPECT_EQ(field("twslh", "000004", "netamt"), "224.00") << "the totals after the delete";
  EXPECT_EQ(questions().back(), "ORV:Report: Are Sure to Delete Entry");
  // A kind whose line screen is not in this version says so.
  screen.kindButtons[4]->click();
  // Saving first puts kind 5 on the note. Its line screen is then taken out of the registry, so
  // Add finds no entry to open and reports it.
  ASSERT_TRUE(screen.cmdsave());
  documentScreens(session).lineScreens.erase("scrinvshowprdadd4new");
  ui.calls.clear();
  screen.cmdadd->click();
  EXPECT_EQ(messages(), std::vector<std::string>{kNotAvailable});
}

TEST_F(NoteEntry, EscGoesToTheFooterAndTheEndOfEntryAsksItsQuestions) {
  scrinvshowadd screen(shell, scr(), adding());
  screen.date->setValue(engine::Value::date("20240612"));
  screen.partylst->setSeleval("R10001");
  screen.kindButtons[1]->click();
  screen.contralst->setSeleval("X00001");
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string first = screen.noteKey();
  showActive(screen);
  // Esc from the header goes to "Less" with the lorry-receipt boxes open.
  key(screen.date, Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), screen.salesBoxes["less"]);
  // A keystroke in "Less" shows the figures; leaving it stores them.
  screen.salesBoxes["less"]->setText("12.00");
  // QLineEdit::setText does not emit textEdited, which Qt keeps for the user's own typing, so the
  // test emits the signal itself.
  emit screen.salesBoxes["less"]->textEdited("12.00");
  // 100 + 12 tax, less 12 and the tax on it (1.44), to the rupee.
  EXPECT_EQ(screen.salesBoxes["netamt"]->text().toStdString(), "99.00");
  EXPECT_EQ(field("twslh", first, "less"), "0.00") << "not stored while typing";
  // The handler for leaving the box is called directly, with no need to move the focus.
  screen.salesBoxes["less"]->lostevent();
  EXPECT_EQ(field("twslh", first, "less"), "12.00");
  // Enter on the last remark line: Yes starts the next note in the screen.
  ui.questionAnswers = {true};
  key(screen.lrBoxes["remarkb"], Qt::Key_Return);
  EXPECT_EQ(questions().back(), "ORV:Alert: Add New Entry? (YES-New Entry) (NO-Exit)");
  // The same screen object goes on: the key is empty again, the number moves to 2, and the date is
  // carried over from the first note.
  EXPECT_TRUE(screen.adding());
  EXPECT_EQ(screen.noteKey(), "");
  EXPECT_EQ(screen.bn->text().toStdString(), "2");
  EXPECT_EQ(screen.date->value().asText(), "20240612");
  EXPECT_EQ(count("twslh", "unq", first), 1u) << "the first note stays";
  // Esc before any Save leaves, writing nothing.
  key(screen.date, Qt::Key_Escape);
  // A QDialog's result is Rejected until it is accepted, so this shows that Esc really closed the
  // screen.
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(count("twslh", "f_mbook", "SCR"), 1u);
  // One refresh for the whole stay in the screen, though a second note was started in it.
  EXPECT_EQ(browserRefreshes, 1);
}

TEST_F(NoteEntry, TheTdsAccountIsStoredOnlyWithATdsAmount) {
  storedNote("000004", 2);
  storedLine("000004", "000000041", "O");
  scrinvshowadd screen(shell, scr(), editing("000004"));
  // The account is picked once and stays picked. The amount alone decides whether it is stored, so
  // 2.50 after 0.00 brings X00001 back without a new choice.
  screen.tdslst->setSeleval("X00001");
  const struct {
    const char* name;
    const char* amount;
    const char* account;
  } cases[] = {{"an amount", "10.00", "X00001"}, {"0 clears the account", "0.00", ""}, {"again", "2.50", "X00001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.tdsBoxes["cramt2"]->setText(c.amount);
    screen.tdsBoxes["cramt2"]->lostevent();
    EXPECT_EQ(field("twslh", "000004", "cramt2"), c.amount);
    EXPECT_EQ(field("twslh", "000004", "crcode"), c.account);
  }
  // A new number of another note is refused on add, as the note book's.
  scrinvshowadd fresh(shell, scr(), adding());
  // The stored note has number 5, so 6 is proposed; typing 5 over it makes the clash. No party is
  // picked either, and the duplicate number is still the single complaint.
  EXPECT_EQ(fresh.bn->text().toStdString(), "6");
  fresh.bn->setText("5");
  fresh.date->setValue(engine::Value::date("20240612"));
  fresh.kindButtons[1]->click();
  ui.calls.clear();
  EXPECT_FALSE(fresh.cmdsave());
  EXPECT_EQ(messages(), std::vector<std::string>{"Duplicate Bill No."});
  EXPECT_EQ(count("twslh", "f_mbook", "SCR"), 1u);
}

TEST_F(NoteEntry, AnEditEndsWithExitFromEntry) {
  storedNote("000004", 2);
  storedLine("000004", "000000041", "O");
  scrinvshowadd screen(shell, scr(), editing("000004"));
  showActive(screen);
  ui.questionAnswers = {false};
  key(screen.lrBoxes["remarkb"], Qt::Key_Return);
  EXPECT_EQ(questions().back(), "ORV:Alert: Exit From Entry");
  // The focus lands on the text box inside the party list, not on the list widget itself.
  EXPECT_EQ(QApplication::focusWidget(), screen.partylst->Text1) << "No: back to the party";
  // Esc in the footer of an edit leaves.
  key(screen.salesBoxes["discount"], Qt::Key_Escape);
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(count("twslh", "unq", "000004"), 1u);
}

TEST_F(NoteEntry, ExitAfterTheFirstSaveWithoutALineRemovesTheNote) {
  writeLine = false;  // the first line screen is left without a line
  scrinvshowadd screen(shell, scr(), adding());
  screen.date->setValue(engine::Value::date("20240612"));
  screen.partylst->setSeleval("R10001");
  // Save succeeds although no line was written; the header row stands alone in the table until
  // Exit.
  ASSERT_TRUE(screen.cmdsave());
  const std::string unq = screen.noteKey();
  ASSERT_EQ(count("twslh", "unq", unq), 1u);
  // With no line there is nothing to edit.
  EXPECT_FALSE(screen.cmdedit->isEnabled());
  // A row a posting of the note left (a return without lines posts none).
  add("lgr", {{"unq", "SCR" + unq}, {"f_mas", "R10001"}, {"amt", 5}, {"cd", "C"}});
  screen.cmdexitbtn->click();
  EXPECT_EQ(count("twslh", "unq", unq), 0u);
  EXPECT_EQ(count("lgr", "unq", "SCR" + unq), 0u);
  EXPECT_EQ(browserRefreshes, 1);
}

TEST_F(NoteEntry, ANoteOfAnotherBranchFromTheLedgerOpensNothing) {
  storedNote("000004", 2, "000007");
  // Three ways to find no note here: one stored under branch 000007, a blank key, and a key that
  // no row has. They get the same message. Inside the loop, key is this string and hides the
  // fixture's key() helper.
  for (const char* key : {"000004", "      ", "000099"}) {
    SCOPED_TRACE(std::string("key '") + key + "'");
    ui.calls.clear();
    // No refresh callback is handed over, so leaving this screen must work without one.
    scrinvshowadd screen(shell, scr(), NoteHandOver{key, false, false, {}});
    EXPECT_TRUE(screen.refusedOpen());
    EXPECT_EQ(messages(), std::vector<std::string>{"This note is not in this branch"});
    screen.cmdexit();
    EXPECT_EQ(count("twslh", "unq", "000004"), 1u) << "Exit deletes nothing";
    EXPECT_EQ(count("twslh", "f_mbook", "SCR"), 1u) << "and writes nothing";
  }
}

TEST_F(NoteEntry, AUserWhoMayOnlyViewChangesNothing) {
  storedNote("000004", 2);
  storedLine("000004", "000000041", "O");
  engine::Table& rights = *session.workspace().byAlias("udata");
  // Changes the level on the rows for the party note's right and leaves the others as granted.
  for (rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == "crdrdealer") rights.replace("lv", engine::Value(5.0));
  rights.flush();
  // Read before the screen opens, so a write made by merely opening the note would show up as a
  // difference.
  const std::string net = field("twslh", "000004", "netamt"), discount = field("twslh", "000004", "discount");
  scrinvshowadd screen(shell, scr(), editing("000004"));
  EXPECT_TRUE(messages().empty()) << "opening to look says nothing";
  EXPECT_EQ(screen.salesBoxes["netamt"]->text().toStdString(), "112.00") << "it shows the figures";
  EXPECT_EQ(field("twslh", "000004", "netamt"), net) << "and stores nothing";
  screen.salesBoxes["discount"]->setText("10.00");
  screen.salesBoxes["discount"]->lostevent();
  // Leaving a second box tries to store again; the message list must still hold a single refusal.
  screen.salesBoxes["less"]->lostevent();
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"}) << "told once";
  EXPECT_EQ(field("twslh", "000004", "discount"), discount);
  EXPECT_EQ(count("lgr", "unq", "SCR000004"), 0u) << "nor posts";
  // A Yes is ready in case the question comes, so the line survives because of the right and not
  // because of a No.
  ui.questionAnswers = {true};
  key(screen.date, Qt::Key_F4);
  EXPECT_EQ(count("twsll", "unq", "000004"), 1u) << "no delete either";
}

TEST_F(NoteEntry, TheSupplierNoteTakesItsReferenceAndAsksNoAgentNorContra) {
  scrinvshowadd screen(shell, pcr(), adding());
  EXPECT_EQ(screen.objectName().toStdString(), "pcrinvshowadd");
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(ADDITION)CREDIT NOTE FROM SUPPLIER");
  // The party's screen starts with no kind chosen; this one starts on 1.
  EXPECT_EQ(screen.kindOnScreen(), 1) << "Purchase Ret. for a new note";
  EXPECT_TRUE(screen.agentlst->isHidden());
  // The screen has not been shown, so isVisible() would be false for both frames. isVisibleTo asks
  // whether the frame would appear once the screen did.
  EXPECT_FALSE(screen.tdsdtl->isVisibleTo(&screen));
  EXPECT_TRUE(screen.purdtl->isVisibleTo(&screen));
  // "Ref. Date" follows the date while adding.
  screen.date->setValue(engine::Value::date("20240614"));
  EXPECT_EQ(screen.refdate->value().asText(), "20240614");
  screen.partylst->setSeleval("V10001");
  screen.kindButtons[1]->click();
  screen.refno->setText("INV/77");
  screen.refamt->setText("150.00");
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string unq = screen.noteKey();
  // In this book bn holds the supplier's own reference, while the number proposed on the screen
  // goes to slno.
  EXPECT_EQ(field("tpurh", unq, "bn"), "INV/77");
  EXPECT_EQ(field("tpurh", unq, "billamt"), "150.00");
  EXPECT_EQ(field("tpurh", unq, "bdate"), "20240614");
  EXPECT_EQ(field("tpurh", unq, "slno"), "1");
  EXPECT_EQ(field("tpurh", unq, "f_magt"), "");
  ASSERT_EQ(opened, std::vector<std::string>{"pcrinvshowprdadd2 add " + unq});
  // The note has a line by now, so Exit keeps it and it can be opened again below.
  screen.cmdexitbtn->click();
  // Opened again: "Diff. in Bill" is the Ref. Amt less the stored net amount.
  scrinvshowadd again(shell, pcr(), editing(unq));
  // 150.00 less the stored net: the line's 100 and its GST of 12.
  EXPECT_EQ(field("tpurh", unq, "netamt"), "112.00");
  EXPECT_EQ(again.bndiff->text().toStdString(), "38.00");
  EXPECT_EQ(again.refdate->value().asText(), "20240614");
  again.date->setValue(engine::Value::date("20240620"));
  EXPECT_EQ(again.refdate->value().asText(), "20240614") << "an edit keeps the reference date";
}

TEST_F(NoteEntry, BoxesRefuseWhatTheirFieldsCannotHold) {
  add("tpurh", {{"unq", "000006"}, {"f_mbook", "PCR"}, {"f_mbrnch", "000000"}, {"date", "20240610"},
                {"f_mas", "V10001"}, {"crdtype", 2}, {"slno", 3}, {"billamt", 10}});
  add("tpurl", {{"unq", "000006"}, {"eunq", "000000061"}, {"f_mbook", "PCR"}, {"f_mprd", "000001"},
                {"f_mcmpny", "010"}, {"ttype", "O"}, {"qty", 1}, {"rate", 10}, {"amt", 10}});
  scrinvshowadd screen(shell, pcr(), editing("000006"));
  showActive(screen);
  // A disabled widget ignores key presses, so without this check the footer cases could fail for
  // the wrong reason.
  ASSERT_TRUE(screen.footBox->isEnabled());
  const struct {
    const char* name;
    controls::txt* box;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"C.N. No. of 7 digits", screen.bn, "1234567", "123456"},
      {"C.N. No. takes no decimals", screen.bn, "12.5", "125"},
      {"Ref No of 11 characters", screen.refno, "ABCDEFGHIJK", "ABCDEFGHIJ"},
      {"Ref. Amt of 8 whole digits", screen.refamt, "12345678", "1234567"},
      {"L.R.No. of 16 characters", screen.lrBoxes["grno"], "1234567890123456", "123456789012345"},
      {"Freight of 10 whole digits", screen.purchaseBoxes["frtamt"], "1234567890", "123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes already hold the stored values, which would use up part of the allowed length.
    c.box->clear();
    c.box->setFocus();
    for (const char ch : std::string(c.typed)) {
      // The characters go in one key at a time, since the limits act on typing: the key that is
      // too much is refused and the earlier ones stay. In "12.5" the point is dropped and the 5
      // still goes in, giving "125". For digits, capitals and the point, the character code equals
      // the Qt key code.
      QKeyEvent press(QEvent::KeyPress, ch, Qt::NoModifier, QString(QChar(ch)));
      QApplication::sendEvent(c.box, &press);
    }
    EXPECT_EQ(c.box->text().toStdString(), c.kept);
  }
  // Left by the number box, whose seventh digit was refused.
  EXPECT_NE(std::find(ui.notices.begin(), ui.notices.end(), "Too many digits: at most 6 before the point"),
            ui.notices.end());
}

// The demo company: the ledger's drill-down on a demo note's row opens the
// note; "A/c Post" "No" and Save take its rows out of the ledger and move
// the party's figure by the note's net amount.
class DemoNote : public ::testing::Test {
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
  // Adds up the stored amounts of one account as they stand, without looking at the debit or
  // credit mark; a key narrows the sum to one document's rows.
  Amount ledgerOf(const std::string& account, const std::string& key = "") {
    engine::Table& t = *session.workspace().byAlias("lgr");
    Amount sum;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("f_mas") == account && (key.empty() || t.trimmed("unq") == key))
        sum += Amount::ofStored(t.text("amt"));
    return sum;
  }
  // Counts a document's rows across accounts, so 0 means that the whole posting is gone and not
  // just the party's side.
  std::size_t rowsOf(const std::string& key) {
    engine::Table& t = *session.workspace().byAlias("lgr");
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("unq") == key;
    return n;
  }

  // Declared first so that the folder is removed last, after the session.
  orv::testing::TempDir tmp{"orv_demo_note_entry"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(DemoNote, TheLedgerOpensTheNoteAndAcPostNoTakesItsRowsOut) {
  const std::string party = "A00001";  // the demo's sales return is to this party
  std::string key, net;
  // Plays the user inside the modal run: notes the key and net amount, sets "A/c Post" to No,
  // saves and leaves. It runs during drillDown(), so key and net are filled when that call
  // returns. Other dialogs pass through untouched.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    auto* note = dynamic_cast<scrinvshowadd*>(&d);
    if (note == nullptr) return;
    key = "SCR" + note->noteKey();
    net = note->salesBoxes["netamt"]->text().toStdString();
    note->acpostNo->setChecked(true);
    EXPECT_TRUE(note->cmdsave());
    note->cmdexit();
  };
  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  // Takes the menu's place when the year is opened, so the ledger works on a company opened in the
  // usual way.
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    accr::ledger ledger(shell);
    ledger.showAccount(party, shell.company.dtbegfyr, shell.company.dtendfyr);
    int row = -1;
    // rfind with position 0 is a prefix test. The loop has no break, so the last note row in the
    // ledger is the one used; -1 stays if there is none.
    for (std::size_t i = 0; i < ledger.shown().lines.size(); ++i)
      if (ledger.shown().lines[i].unq.rfind("SCR", 0) == 0) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << "the demo note's row in the party's ledger";
    const std::string rowKey = ledger.shown().lines[static_cast<std::size_t>(row)].unq;
    ASSERT_GT(rowsOf(rowKey), 0u);
    // Both sums must be taken before the drill-down, which removes the rows they are made of.
    const Amount before = ledgerOf(party), noteRow = ledgerOf(party, rowKey);
    ledger.lstledger->list1->setCurrentRowIndex(row);
    ledger.drillDown();
    ASSERT_EQ(key, rowKey) << "the drill-down opened the row's note";
    EXPECT_EQ(rowsOf(rowKey), 0u) << "A/c Post No: the note's ledger rows are gone";
    // A party adding up to 500.00 with a note of 112.00, say, must come down to 388.00.
    EXPECT_EQ((before - ledgerOf(party)).text(), noteRow.text()) << "the party's figure moved by the note";
    EXPECT_EQ(noteRow.text(), net) << "a sales return credits the party with its net amount";
    EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
    menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  // The checks sit in the menu callback, and a failed ASSERT there ends just the callback. This
  // makes sure that it ran, so the test cannot pass without them.
  ASSERT_TRUE(reached);
}

}  // namespace
}  // namespace orv::forms::inv
