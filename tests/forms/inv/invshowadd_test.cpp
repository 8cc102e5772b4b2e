// The entry screen on a test company, worked as an accountant works it with
// the scripted ui: a sales invoice, a purchase bill, a challan and an
// opening-stock document added, edited and left, lines through the
// line-entry hand-over (a recorder that writes the line as a line screen
// would), the footer's Esc path and the exit of a header without lines.
#include "forms/inv/invshowadd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/text.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/master_list.h"
#include "programs/posting/posting_keys.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Each test gets a fresh company with its masters, a session on it and a scripted ui in place of
// real message boxes. A test adds stored documents with add(), builds invshowadd from context()
// and a hand-over, drives it by direct calls or key(), then checks the widgets, the stored rows
// through field() and count(), and what was asked or told through ui.calls. Line entry is replaced
// by a recorder that fills opened.
class Entry : public ::testing::Test {
 protected:
  // The company is opened before the rows are added, because add() looks a table up by its alias
  // in the session's workspace. The documents in the tests rely on these masters, so a changed
  // rate, credit term or account here changes expected amounts and dates further down.
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = company.uname = "ADMIN";
    company.debsch = ",001";
    company.crdsch = ",002";
    company.cshsls = "C00001";
    company.cshpur = "C00002";
    company.GSTAPPLY = true;
    company.GSTDATE = "20170701";
    session.globals().branchcode = "000000";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    documentScreens(session) = DocumentScreens{};
    // The runner of modal screens is replaced by one that does nothing, so a dialog handed to it
    // returns at once and the test does not wait for a user.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    // S45 and S46 differ in cmnl, and that decides which line list the screen shows: the ordinary
    // ilns for S45, ilnsAmtWise for S46 with its cmnl of 3.
    add("bk", {{"code", "S45"}, {"name", "WHOLESALE"}, {"bktype", 2}});
    add("bk", {{"code", "S46"}, {"name", "SERVICES"}, {"bktype", 2}, {"cmnl", 3}});
    add("bk", {{"code", "P52"}, {"name", "BIG PURCHASE"}, {"bktype", 2}});
    // The two parties are opposites on purpose. R10001 has 30 credit days, a default agent and no
    // out-of-state mark; V10001 is out of state and has neither credit days nor an agent. A test
    // can therefore tell from the result which party a value came from.
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"add1", "MAIN ROAD"}, {"city", "AGRA"}, {"crday", 30},
                {"f_msch", "001"}, {"f_magt", "000001"}});
    add("mas", {{"code", "V10001"}, {"name", "VIJAY SUPPLIERS"}, {"f_msch", "002"}, {"outofstat", true}});
    add("mas", {{"code", "C00001"}, {"name", "CASH SALES"}, {"atype", 11}});
    add("mas", {{"code", "C00002"}, {"name", "CASH PURCHASE"}, {"atype", 12}});
    add("mas", {{"code", "O00001"}, {"name", "OPENING STOCK"}});
    add("agt", {{"code", "000001"}, {"name", "MOHAN"}});
    add("agt", {{"code", "000002"}, {"name", "SOHAN"}});
    // The category's accounts, so the invoices are posted (a refused
    // posting leaves a document's totals as they were).
    for (const char* code : {"S00012", "G10012", "G20012", "G30012"}) add("mas", {{"code", code}, {"name", code}});
    // At 12% a line of 100 carries 12 of tax, which gives the net amount of 112.00, or 12.00 of
    // IGST when the document is out of state.
    add("stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}, {"f_maso", "O00001"}, {"f_mass", "S00012"},
                {"f_massgst", "G10012"}, {"f_mascgst", "G20012"}, {"f_masigst", "G30012"}});
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"qty", 50}, {"f_mstcat", "T12"}});
    // The line screen: writes one line of 100 as a line screen would.
    for (const char* name : {"invshowprdaddwt", "invshowamtadd", "invshowprdadd"})
      documentScreens(session).lineScreens[name] = [this, name](Shell&, const pinv::DocumentContext& c,
                                                                const LineHandOver& h) {
        // The call is recorded before the mode is looked at, so an edit leaves its entry in opened
        // although it writes no row and reports no saved line.
        opened.push_back(std::string(name) + (h.addmode21 ? " add " : " edit ") + h.unq21);
        if (!h.addmode21) return;
        // The key is eight zeros and one digit, nine characters like the eunq values written by
        // hand in the tests. It keeps that width for up to nine added lines in a test; the counter
        // starts again at 0 with each test's new fixture.
        const std::string eunq = "00000000" + std::to_string(++lines);
        add(c.invfll.c_str(), {{"unq", h.unq21}, {"eunq", eunq}, {"f_mbook", c.bkcode21}, {"f_mprd", "000001"},
                               {"f_mstcat", "T12"}, {"qty", 1}, {"rate", 100}, {"amt", 100}});
        // The screen is told only after add() has flushed the row, so the new line can already be
        // read when the screen reacts to its key.
        h.lineSaved(eunq);
      };
    // Whatever the preparation caused is dropped, so messages() and callsOf() report only what the
    // test itself brings about.
    ui.calls.clear();
  }
  // The tables are closed here because TearDown runs before the members are destroyed, while
  // company_ and the session still exist.
  void TearDown() override { session.workspace().closeAll(); }

  // The alias must belong to an open table, as the pointer is used without a check. The flush puts
  // the row in place before a screen or another helper reads it.
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Values are compared trimmed, so pass them without padding. The walk moves the table's current
  // record and leaves it at the end, so a test must not count on the position afterwards.
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = *session.workspace().byAlias(alias);
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }
  // Returns the field of the first record with this unq as trimmed text, so an amount reads
  // "112.00" and a logical "T" or "F". A missing record gives "(none)", which keeps it apart from
  // a field that is merely blank, such as the agent of a purchase bill.
  std::string field(const char* alias, const std::string& unq, const char* f) {
    engine::Table& t = *session.workspace().byAlias(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) return std::string(engine::trim(t.text(f)));
    return "(none)";
  }
  pinv::DocumentContext context(pinv::DocumentKind kind, const char* book, const char* menuid) {
    return pinv::routeDocument(session, kind, book, menuid);
  }
  // A new document has no key yet, so six dots stand in its place and the first flag is true. An
  // edit passes the stored unq both first and last, with that flag false.
  EntryHandOver adding() { return EntryHandOver{"......", true, true, ""}; }
  EntryHandOver editing(const std::string& unq) { return EntryHandOver{unq, false, true, unq}; }
  // sendEvent delivers the key straight to the widget and returns once it was handled. The widget
  // needs no focus, and the result can be checked on the next line.
  void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // Questions are left out here; tests look for those with callsOf(). The texts keep the order in
  // which they were told, which the refused-posting test compares.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.calls)
      if (c.kind == ScriptedUi::Kind::Message) out.push_back(c.text);
    return out;
  }

  // The order of these members matters, since C++ builds them from top to bottom. The session
  // takes the ui, company and menu are references obtained from the session, and the shell is made
  // from all three; moving one above what it needs would use an object that does not exist yet.
  orv::testing::TestCompany company_{"orv_invshowadd"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> opened;
  int lines = 0;
};

TEST_F(Entry, SalesInvoiceIsAddedWithALineAndLeftThroughTheFooter) {
  // This stored invoice is what the new one is proposed from: number 57 leads to 58, and the date
  // and the party are taken over. The number is padded on the left to ten characters, while the
  // box shows it without the padding.
  add("twslh", {{"unq", "000007"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240512"},
                {"bn", "        57"}, {"f_mas", "R10001"}});
  add("twsll", {{"unq", "000007"}, {"eunq", "000000099"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1}});
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), adding());
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(ADDITION) SALES INVOICE");
  EXPECT_EQ(screen.bn->text().toStdString(), "58") << "the last number + 1";
  EXPECT_EQ(screen.date->value().asText(), "20240512");
  EXPECT_EQ(screen.pnmlst->seleval(), "R10001") << "the last party";
  EXPECT_EQ(screen.pname->text().toStdString(), "RAM TRADERS");
  EXPECT_FALSE(screen.cmdadd->isEnabled()) << "no lines before the header is saved";
  key(screen.date, Qt::Key_F2);
  EXPECT_TRUE(opened.empty()) << "F2 before the save does nothing";

  EXPECT_EQ(screen.agtdisp->seleval(), "000001") << "the party's default agent";
  // The agent is changed away from the party's default so that the stored value shows whether the
  // save put the default 000001 back.
  screen.agtdisp->setSeleval("000002");
  // One call covers the whole chain: the header is written, the line screen opens, the recorder
  // adds its line of 100 and the totals run. That is why the line count and the net amount can be
  // checked with no further step.
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string unq = screen.invunq();
  EXPECT_EQ(field("twslh", unq, "bn"), "58");
  EXPECT_EQ(field("twslh", unq, "f_magt"), "000002") << "the agent chosen after the party";
  ASSERT_EQ(opened, std::vector<std::string>{"invshowprdaddwt add " + unq}) << "the save opens line entry";
  EXPECT_EQ(screen.lineCount(), 1);
  EXPECT_TRUE(screen.cmdedit->isEnabled());
  EXPECT_EQ(field("twslh", unq, "netamt"), "112.00") << "the totals ran after the line" << ::testing::PrintToString(messages());

  // Esc in the header goes to the footer, Esc there asks for a new entry.
  key(screen.pname, Qt::Key_Escape);
  EXPECT_EQ(screen.pages->currentIndex(), 0);
  // The answer has to be queued before the key is sent, because the question is asked while Esc is
  // being handled.
  ui.questionAnswers = {false};
  key(screen.salesBoxes["less"], Qt::Key_Escape);
  ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question).back().text, "Add New Entry? (YES-New Entry) (NO-Exit)");
  EXPECT_EQ(screen.result(), QDialog::Accepted) << "No exits";
  EXPECT_EQ(count("twslh", "unq", unq), 1u) << "a header with a line stays";
}

// This is the counterpart of the sales invoice test, where the header has a line and stays after
// the exit.
TEST_F(Entry, ExitAfterSavingWithoutLinesRemovesTheHeader) {
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), adding());
  screen.pnmlst->setSeleval("R10001");
  screen.partyChosen();
  // With no line screen registered the save cannot add a line, so the header is stored alone,
  // which is the state cmdexit() has to clean up.
  documentScreens(session).lineScreens.clear();
  ASSERT_TRUE(screen.cmdsave());
  const std::string unq = screen.invunq();
  EXPECT_EQ(count("twslh", "unq", unq), 1u);
  screen.cmdexit();
  EXPECT_EQ(count("twslh", "unq", unq), 0u) << "the number becomes free";
}

TEST_F(Entry, PurchaseBillSavesWithoutAnAgentAndCashTakesTheCashPurchaseAccount) {
  invshowadd screen(shell, context(pinv::DocumentKind::PUR, "P52", "incombill"), adding());
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(ADDITION) INCOMEING BILL");
  EXPECT_TRUE(screen.agtdisp->isHidden());
  EXPECT_FALSE(screen.pbn->isHidden());
  // Index 1 is cash and index 0 credit. Switching to cash picks the company's cshpur account
  // C00002, not the cshsls account a sale would need.
  screen.cscr->setCurrentIndex(1);
  screen.modeChosen();
  EXPECT_EQ(screen.pnmlst->seleval(), "C00002");
  screen.cscr->setCurrentIndex(0);
  screen.pnmlst->setSeleval("V10001");
  screen.partyChosen();
  EXPECT_TRUE(screen.OUTOFST->isChecked()) << "the party's OUT OF STATE";
  // Reading the party list again (as the save does) keeps what was changed
  // after the party was chosen.
  screen.OUTOFST->setChecked(false);
  screen.pname->setText("VIJAY SUPPLIERS (NORTH)");
  // Asking for seleval() is what reads the list here. Were the party's particulars filled in again
  // at that moment, the unticked box and the edited name would be lost.
  EXPECT_EQ(screen.pnmlst->seleval(), "V10001");
  EXPECT_EQ(screen.pname->text().toStdString(), "VIJAY SUPPLIERS (NORTH)");
  screen.OUTOFST->setChecked(true);
  screen.pbn->setText("VS-9");
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string unq = screen.invunq();
  // Two numbers are kept apart: slno is the company's own and starts at 1 as the table has no
  // earlier bill, while bn holds the supplier's VS-9.
  EXPECT_EQ(field("tpurh", unq, "slno"), "1");
  EXPECT_EQ(field("tpurh", unq, "bn"), "VS-9");
  EXPECT_EQ(field("tpurh", unq, "f_magt"), "");
  EXPECT_EQ(field("tpurh", unq, "outofst"), "T");
  EXPECT_EQ(screen.lineCount(), 1);
}

// The party R10001 is not marked out of state but the stored challan is, so a ticked box can only
// come from the header. The tax follows it: 12% of 100 goes wholly to IGST and SGST stays 0.00.
TEST_F(Entry, ChallanReopensWithItsOutOfStateAndItsNumber) {
  add("topenh", {{"unq", "000003"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                 {"psno", "        12"}, {"f_mas", "R10001"}, {"outofst", true}, {"f_magt", "000001"}});
  add("topenl", {{"unq", "000003"}, {"eunq", "000000001"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1},
                 {"amt", 100}});
  // A challan is read from topenh and topenl, not from the invoice tables. Its number lies in psno
  // there, yet the screen shows it in the bn box and hides its own psno box.
  invshowadd screen(shell, context(pinv::DocumentKind::SIP, "S45", "challan"), editing("000003"));
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(MODIFICATION) SALES INVOICE");
  EXPECT_EQ(screen.lblinv->text().toStdString(), "Challan");
  EXPECT_TRUE(screen.psno->isHidden());
  EXPECT_EQ(screen.bn->text().toStdString(), "12");
  EXPECT_TRUE(screen.OUTOFST->isChecked()) << "restored, not recomputed from the party";
  EXPECT_EQ(screen.lineCount(), 1);
  // The opening totals split the tax as IGST.
  EXPECT_EQ(screen.igst->text().toStdString(), "12.00");
  EXPECT_EQ(screen.sgst->text().toStdString(), "0.00");
  key(screen.ilns->list1, Qt::Key_F3);
  EXPECT_EQ(opened, std::vector<std::string>{"invshowprdaddwt edit 000003"});
}

// Opening stock is stored in tpurh beside the purchase bills and told apart by its book POB, which
// is why the count goes by f_mbook. With the amount page hidden, billamt stays visible on the
// screen.
TEST_F(Entry, OpeningStockOffersTheOpeningStockAccountsAndHasNoAmountPage) {
  invshowadd screen(shell, context(pinv::DocumentKind::POB, "POB", "opstk"), adding());
  EXPECT_EQ(screen.lblbook->text().toStdString(), "Opening Stock");
  EXPECT_FALSE(screen.pages->isTabVisible(0));
  EXPECT_FALSE(screen.billamt->isHidden());
  screen.pnmlst->setSeleval("O00001");
  screen.partyChosen();
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  EXPECT_EQ(count("tpurh", "f_mbook", "POB"), 1u);
  EXPECT_EQ(screen.lineCount(), 1);
}

TEST_F(Entry, TheDueDateFollowsTheDateAndTheCreditDays) {
  // The last documents of the books, whose date, party and due date a new
  // one is proposed from (each case's document is the next one's last).
  add("twslh", {{"unq", "000007"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240512"},
                {"bn", "        57"}, {"f_mas", "R10001"}, {"duedate", engine::Value::date("20240611")}});
  add("tpurh", {{"unq", "000008"}, {"f_mbook", "P52"}, {"f_mbrnch", "000000"}, {"date", "20240428"},
                {"slno", 4}, {"bn", "VS-1"}, {"f_mas", "V10001"}, {"duedate", engine::Value::date("20240428")}});
  struct Case {
    const char* name;
    pinv::DocumentKind kind;
    const char* book;
    const char* menuid;
    const char* header;
    const char* party;     // chosen on the list; blank: the proposed one kept
    const char* typed;     // the date typed
    bool leaveDate;        // the date box is left before Save (else Save at once)
    const char* shown;     // the due date box before Save (the proposal's until the date is left)
    const char* stored;
  };
  // The due date is the document date plus the party's credit days. For R10001, 01/06/2024 and 30
  // days give 01/07/2024, and 26/12/2024 gives 25/01/2025, across the year end. V10001 has no
  // credit days, so its due date is the document date itself.
  const Case cases[] = {
      {"sale keeping the proposed party, date left", pinv::DocumentKind::SLI, "S45", "salinv", "twslh", "",
       "20240601", true, "20240701", "20240701"},
      // Proposed from the invoice the case before saved: 01/06 and 30 days.
      {"sale keeping the proposed party, saved at once", pinv::DocumentKind::SLI, "S45", "salinv", "twslh", "",
       "20240615", false, "20240701", "20240715"},
      {"sale to a party chosen after the date", pinv::DocumentKind::SLI, "S45", "salinv", "twslh", "V10001",
       "20240620", true, "20240620", "20240620"},
      {"purchase with no credit days", pinv::DocumentKind::PUR, "P52", "incombill", "tpurh", "V10001", "20241226",
       false, "20240428", "20241226"},
      {"purchase from a party with credit days", pinv::DocumentKind::PUR, "P52", "incombill", "tpurh", "R10001",
       "20241226", true, "20250125", "20250125"},
  };
  // The order of the cases is part of the test. Each one saves into the same tables, so the second
  // sale is proposed from the first and shows its due date 20240701 until the save works out
  // 20240715.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    invshowadd screen(shell, context(c.kind, c.book, c.menuid), adding());
    screen.date->setValue(engine::Value::date(c.typed));
    // Setting the value alone does not count as leaving the box, so the event is called by hand.
    // Without it the due date box keeps the proposal and only the save brings it up to date.
    if (c.leaveDate) screen.date->lostevent();
    if (*c.party != 0) {
      screen.pnmlst->setSeleval(c.party);
      screen.partyChosen();
    }
    // Both purchase cases type the same date and so get the same bill number, B-20241226, but from
    // different parties.
    if (c.kind == pinv::DocumentKind::PUR) screen.pbn->setText(QString("B-") + c.typed);
    EXPECT_EQ(screen.duedate->value().asText(), c.shown);
    ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
    EXPECT_EQ(field(c.header, screen.invunq(), "duedate"), c.stored);
  }
}

// The same key is sent twice with opposite answers, so the only thing that decides about the line
// is the reply. After the last line is gone the delete button has to be disabled as well.
TEST_F(Entry, AmountLineIsDeletedWithF4AfterTheQuestion) {
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S46", "salinv"), adding());
  EXPECT_TRUE(screen.ilns->isHidden());
  EXPECT_FALSE(screen.ilnsAmtWise->isHidden());
  screen.pnmlst->setSeleval("R10001");
  screen.partyChosen();
  ASSERT_TRUE(screen.cmdsave());
  ASSERT_EQ(screen.lineCount(), 1);
  ui.questionAnswers = {false};
  key(screen.ilnsAmtWise->list1, Qt::Key_F4);
  EXPECT_EQ(screen.lineCount(), 1) << "No keeps the line";
  ui.questionAnswers = {true};
  key(screen.ilnsAmtWise->list1, Qt::Key_F4);
  EXPECT_EQ(screen.lineCount(), 0);
  EXPECT_EQ(count("twsll", "unq", screen.invunq()), 0u);
  EXPECT_FALSE(screen.cmddel->isEnabled());
}

TEST_F(Entry, AnInvoiceMadeFromChallansUnderLockbprodRefusesLineAddEditAndDelete) {
  company.LOCKBPROD = true;
  add("twslh", {{"unq", "000008"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                {"bn", "        60"}, {"psno", "3"}, {"f_mas", "R10001"}});
  add("twsll", {{"unq", "000008"}, {"eunq", "000000081"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                {"f_mstcat", "T12"}, {"qty", 1}, {"rate", 100}, {"amt", 100}});
  // The challan is tied to the invoice by its bunq, which holds the invoice's unq 000008. The
  // refusal names the challan by number 3.
  add("topenh", {{"unq", "000003"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240531"},
                 {"psno", "         3"}, {"f_mas", "R10001"}, {"bunq", "000008"}});
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), editing("000008"));
  ASSERT_EQ(screen.lineCount(), 1);
  for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
    SCOPED_TRACE(k);
    ui.calls.clear();
    // A Yes is kept ready for the delete question. Should F4 ever ask before it refuses, the line
    // would really go and the count below would fail.
    ui.questionAnswers = {true};
    key(screen.ilns->list1, k);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("This Inovoice Generated from Challan No.3,")) << messages()[0];
    EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty()) << "refused before the delete question";
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(count("twsll", "unq", "000008"), 1u);
  }
  // Without the setting the line is deleted.
  company.LOCKBPROD = false;
  ui.questionAnswers = {true};
  key(screen.ilns->list1, Qt::Key_F4);
  EXPECT_EQ(count("twsll", "unq", "000008"), 0u);
}

// The stored header starts with eod set, so reading F afterwards proves that the refusal took the
// mark away. Of the four runs made here, the opening and the save each tell the refusal, and the
// two recalculations between them stay silent, which makes two messages.
TEST_F(Entry, ARefusedPostingIsToldOncePerSaveAndLeavesTheHeaderUnposted) {
  // The category names no SGST account: every posting of the invoice is refused.
  engine::Table& stc = *session.workspace().byAlias("stc");
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("code") == "T12") stc.replace("f_massgst", engine::Value(std::string()));
  add("twslh", {{"unq", "000009"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                {"bn", "        61"}, {"f_mas", "R10001"}, {"f_magt", "000001"}, {"eod", true}});
  add("twsll", {{"unq", "000009"}, {"eunq", "000000091"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                {"f_mstcat", "T12"}, {"qty", 1}, {"rate", 100}, {"amt", 100}});
  const std::string refusal = "SGST A/c of Tax Category T12 Not Found, Document Not Posted";
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), editing("000009"));
  EXPECT_EQ(messages(), std::vector<std::string>{refusal}) << "the opening run tells it";
  EXPECT_EQ(field("twslh", "000009", "eod"), "F");
  // Every box left runs the totals again: nothing more is told.
  screen.cmdcalc(true);
  screen.cmdcalc(true);
  EXPECT_EQ(messages().size(), 1u);
  // The save tells it once more.
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  EXPECT_EQ(messages(), (std::vector<std::string>{refusal, refusal}));
  EXPECT_EQ(field("twslh", "000009", "eod"), "F");
}

// The quantity of 2 at 100 gives a gross of 200.00. The 4% discount would take off 8, so the
// expected 200.00 shows that gross is the figure before the discount, both in the box and in the
// log.
TEST_F(Entry, AStoredCreditInvoiceShowsItsPartysParticularsAndItsGross) {
  // The header keeps no copy of a credit party's particulars.
  add("twslh", {{"unq", "000010"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                {"bn", "        62"}, {"f_mas", "R10001"}, {"f_magt", "000001"}, {"discp", 4}});
  add("twsll", {{"unq", "000010"}, {"eunq", "000000101"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                {"f_mstcat", "T12"}, {"qty", 2}, {"rate", 100}, {"amt", 200}});
  invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), editing("000010"));
  EXPECT_EQ(screen.pname->text().toStdString(), "RAM TRADERS");
  EXPECT_EQ(screen.padd->text().toStdString(), "MAIN ROAD");
  EXPECT_EQ(screen.city->text().toStdString(), "AGRA");
  EXPECT_EQ(screen.grossamt->text().toStdString(), "200.00");
  EXPECT_EQ(screen.discp->text().toStdString(), "4.00");
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  engine::Table& log = *session.workspace().byAlias("trnlog");
  std::string last;
  // The walk runs to the end without stopping, so last holds the final log row of this document,
  // the one the save just wrote.
  for (log.goTop(); !log.eof(); log.skip())
    if (log.trimmed("unq") == "000010") last = log.trimmed("dtl");
  EXPECT_NE(last.find(", Gross=200.00,"), std::string::npos) << last;
  // A cash bill's typed particulars are the header's.
  add("twslh", {{"unq", "000011"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                {"bn", "        63"}, {"f_mas", "C00001"}, {"cscr", 2}, {"name", "GOPAL"}, {"add", "LANE 4"},
                {"city", "MATHURA"}});
  // Here the header's own name must win. The account C00001 is called CASH SALES in the masters,
  // so GOPAL can only come from the stored bill.
  invshowadd cash(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), editing("000011"));
  EXPECT_EQ(cash.pname->text().toStdString(), "GOPAL");
  EXPECT_EQ(cash.padd->text().toStdString(), "LANE 4");
  EXPECT_EQ(cash.city->text().toStdString(), "MATHURA");
}

TEST_F(Entry, TheHeaderShowsTheCashBalanceAndTheLinesTheCompanysQuantityDecimals) {
  add("twslh", {{"unq", "000012"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                {"bn", "        64"}, {"f_mas", "R10001"}, {"f_magt", "000001"}});
  add("twsll", {{"unq", "000012"}, {"eunq", "000000121"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                {"f_mstcat", "T12"}, {"qty", -2.5}, {"rate", 100}, {"amt", 250}});
  // Only the first two rows count: 500 less 199.50 is 300.50 DR. The third is dated a day after
  // the invoice, the fourth belongs to the book B01, which is not a cash book, and the fifth to
  // another branch.
  add("tcbl", {{"unq", "000001"}, {"f_mbook", "C01"}, {"f_mbrnch", "000000"}, {"date", "20240515"}, {"amt", 500}});
  add("tcbl", {{"unq", "000002"}, {"f_mbook", "C01"}, {"f_mbrnch", "000000"}, {"date", "20240601"}, {"amt", -199.5}});
  add("tcbl", {{"unq", "000003"}, {"f_mbook", "C01"}, {"f_mbrnch", "000000"}, {"date", "20240602"}, {"amt", 1000}});
  add("tcbl", {{"unq", "000004"}, {"f_mbook", "B01"}, {"f_mbrnch", "000000"}, {"date", "20240515"}, {"amt", 700}});
  add("tcbl", {{"unq", "000005"}, {"f_mbook", "C02"}, {"f_mbrnch", "000001"}, {"date", "20240515"}, {"amt", 50}});
  struct Case {
    int setting;
    const char* qty;
    int after;
  } cases[] = {{2, "2.50", 2}, {0, "3", 0}, {7, "2.50000", 5}, {-1, "2.50000", 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    company.QTYDECIMAL = k.setting;
    invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), editing("000012"));
    EXPECT_EQ(screen.cashBookBal->text().trimmed().toStdString(), "300.50 DR")
        << "cash books of the branch up to the document date";
    ASSERT_EQ(screen.lineCount(), 1);
    EXPECT_EQ(std::string(engine::trim(screen.ilns->list1->cellText(0, 4))), k.qty) << "absolute quantity";
    EXPECT_EQ(company.QTYDECIMAL, k.after);
  }
  // The figure is set to the right in 15 characters and the side follows it. A negative balance
  // loses its sign and gets CR; zero gets no side.
  EXPECT_EQ(pinv::cashBookBalanceText(-12.5), "          12.50 CR");
  EXPECT_EQ(pinv::cashBookBalanceText(0), "           0.00");
}

// Agents 000001 and 000003 are tied to R10001 and 000002 to nobody. The filter must therefore drop
// exactly 000002, and the case with the installation number goes further and keeps only 000001,
// the party's default.
TEST_F(Entry, TheAgentListOffersThePartysAgentsUnderAgtmasfltr) {
  add("agt", {{"code", "000003"}, {"name", "ROHAN"}, {"f_mas", "R10001"}});
  engine::Table& agents = *session.workspace().byAlias("agt");
  for (agents.goTop(); !agents.eof(); agents.skip())
    if (agents.trimmed("code") == "000001") agents.replace("f_mas", engine::Value(std::string("R10001")));
  agents.flush();
  struct Case {
    const char* what;
    double filter;
    const char* installation;
    const char* party;
    std::vector<std::string> offered;
  } cases[] = {
      {"no filter: every agent", 0, "", "R10001", {"000001", "000002", "000003"}},
      {"the party's agents", 1, "", "R10001", {"000001", "000003"}},
      {"KQ1110: the party's default agent", 1, "KQ1110", "R10001", {"000001"}},
      {"a cash account: every agent", 1, "", "C00001", {"000001", "000002", "000003"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    company.AGTMASFLTR = k.filter;
    company.instsrno1 = k.installation;
    invshowadd screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"), adding());
    screen.pnmlst->setSeleval(k.party);
    screen.partyChosen(true);
    std::vector<std::string> offered;
    engine::Table* rows = screen.agtdisp->cursor();
    ASSERT_NE(rows, nullptr);
    for (rows->goTop(); !rows->eof(); rows->skip()) offered.push_back(rows->trimmed("code"));
    // The codes are sorted so that the comparison tests which agents are offered and not the order
    // of the list.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, k.offered);
    // The default is checked for R10001 alone, because the cash account has no agent in its
    // master.
    if (std::string(k.party) == "R10001") { EXPECT_EQ(screen.agtdisp->seleval(), "000001") << "the default agent"; }
  }
}

// A vehicle sale opened for edit keeps its financier, exchange, RTO and
// insurance codes through the opening totals and posts with them, whether
// the layout shows the vehicle finance box (book type 4) or not.
TEST_F(Entry, VehicleInvoiceEditedKeepsItsFourCodesAndPosts) {
  struct Case {
    const char* what;
    int busstype;
    int bktype;
    bool boxShown;
  } cases[] = {
      {"vehicle book, business type 1", 1, 4, true},
      {"vehicle book, business type 4", 4, 4, true},
      {"general book, business type 1", 1, 2, false},
  };
  add("mas", {{"code", "F10001"}, {"name", "CITY FINANCE"}});
  add("mas", {{"code", "X10001"}, {"name", "OLD VEHICLES"}});
  add("mas", {{"code", "T20001"}, {"name", "RTO CHARGES"}});
  add("mas", {{"code", "I10001"}, {"name", "INSURANCE CO"}});
  // The header stores the financier's code 000001, but the posting goes to the account named in
  // this record. That is why the ledger is checked for F10001.
  add("hyp", {{"code", "000001"}, {"name", "CITY FINANCE LTD"}, {"f_mas", "F10001"}});
  add("stc", {{"code", "V12"}, {"name", "VEHICLES 12%"}, {"strate", 12}, {"f_mass", "S00012"},
              {"f_massgst", "G00001"}, {"f_mascgst", "G00002"}, {"f_masigst", "G00003"}});
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    company.BUSSTYPE = k.busstype;
    // The running number gives each case its own book (S71 to S73) and its own unq (000011 to
    // 000013), so the header and ledger rows of one case cannot satisfy the checks of another.
    const std::string book = "S7" + std::to_string(++n);
    const std::string unq = "00001" + std::to_string(n);
    add("bk", {{"code", book}, {"name", "VEHICLES"}, {"bktype", k.bktype}});
    add("twslh", {{"unq", unq}, {"f_mbook", book}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                  {"bn", "         5"}, {"f_mas", "R10001"}, {"cscr", 1}, {"f_mhyp", "000001"}, {"hypamt", 50000},
                  {"f_masexc", "X10001"}, {"exchange", 20000}, {"f_masrto", "T20001"}, {"rtoamt", 1500},
                  {"f_masins", "I10001"}, {"insuramt", 3000}});
    add("twsll", {{"unq", unq}, {"eunq", "00000010" + std::to_string(n)}, {"f_mbook", book}, {"f_mprd", "000001"},
                  {"f_mstcat", "V12"}, {"qty", 1}, {"rate", 100000}, {"amt", 100000}});
    ui.calls.clear();
    {
      invshowadd screen(shell, context(pinv::DocumentKind::SLI, book.c_str(), "salinv"), editing(unq));
      EXPECT_EQ(screen.hpDtl->isHidden(), !k.boxShown);
      // In the general book the box is hidden, so its lists are not compared. The stored codes are
      // still checked below, because totals run without a visible box must not blank them.
      if (k.boxShown) {
        EXPECT_EQ(screen.hypdisp->seleval(), "000001");
        EXPECT_EQ(screen.invExchdisp->seleval(), "X10001");
        EXPECT_EQ(screen.invRTOdisp->seleval(), "T20001");
        EXPECT_EQ(screen.invINSdisp->seleval(), "I10001");
      }
      screen.cmdcalc(true);
    }
    EXPECT_EQ(field("twslh", unq, "f_mhyp"), "000001");
    EXPECT_EQ(field("twslh", unq, "f_masexc"), "X10001");
    EXPECT_EQ(field("twslh", unq, "f_masrto"), "T20001");
    EXPECT_EQ(field("twslh", unq, "f_masins"), "I10001");
    // The calls were cleared before the screen opened, so an empty list means that neither the
    // opening totals nor the second run refused the posting.
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const std::string key = programs::posting::documentKey(book, unq);
    std::map<std::string, double> byAccount;
    engine::Table& lgr = *session.workspace().byAlias("lgr");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.text("unq") == key) byAccount[lgr.trimmed("f_mas")] += lgr.number("amt");
    EXPECT_DOUBLE_EQ(byAccount["F10001"], -50000) << "the financier's row";
    EXPECT_DOUBLE_EQ(byAccount["X10001"], -20000) << "the exchange row";
    EXPECT_DOUBLE_EQ(byAccount["T20001"], 1500) << "the registration row";
    EXPECT_DOUBLE_EQ(byAccount["I10001"], 3000) << "the insurance row";
  }
}

}  // namespace
}  // namespace orv::forms::inv
