// The journal entry and the journal browser, driven as a user drives them
// over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/jrnlshow.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/journal/journal_save.h"
#include "programs/posting/outstanding.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
namespace pj = programs::journal;
namespace pv = programs::vouchers;

// Drives the journal entry page and the voucher browser, then checks the rows they leave in the
// tables. SetUp opens the year, grants full rights and adds accounts, a narration, one open bill
// and the discount account. Tests usually fill a line with fill(), save it, and count rows in tjll
// and lgr, while messages() and questions() read back what the scripted UI recorded. Answers must
// be put in ui.questionAnswers before the step that asks. The screens work on the same session as
// the table helpers, so a test sees their writes at once.
class JournalScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    add("mas", {{"code", Value("R10001")}, {"name", Value("RAM TRADERS")}, {"outvw", Value(true)}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("S10001")}, {"name", Value("SHYAM STORES")}, {"city", Value("NASIK")}});
    add("mas", {{"code", Value("S00001")}, {"name", Value("SALES")}});
    add("mas", {{"code", Value("D00001")}, {"name", Value("DISCOUNT")}, {"atype", Value(3)}});
    add("nar", {{"code", Value("001")}, {"name", Value("BEING RATE DIFFERENCE")}});
    // A debit is stored as a negative amount, so this is a bill of 1000 that the party owes. The
    // bill number is padded on the left to ten characters, and a later lookup has to pass the same
    // padded text.
    add("olgr", {{"unq", Value("S01000001")}, {"f_mas", Value("R10001")}, {"bndt", Value("20240601")},
                 {"bn", Value("        12")}, {"date", Value("20240601")}, {"amt", Value(-1000.0)},
                 {"cd", Value("D")}, {"f_mbrnch", Value("000000")}});
    // The discount account of the company. The bill-wise test needs it for the pair of ledger rows
    // that carries the discount.
    data::companyGlobals(session).cddisc = "D00001";
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  std::vector<std::string> questions() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Question)) out.push_back(c.text);
    return out;
  }
  // Counts by walking the table, which leaves its position at the end. Deleted records are not
  // counted, and the tests rely on that when they expect 0 after a removal.
  int rows(const char* alias) {
    engine::Table& t = pa::companyTable(session, alias);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  // The event goes straight to the widget and is handled before the call returns, so neither focus
  // nor a visible window is needed. Only the press is sent, with no release.
  static void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  }
  // The entry page filled with one line.
  static void fill(jrnlshowadd& s, const std::string& account, const char* amount, bool credit) {
    s.txtdate->setValue(Value::date("20240615"));
    // Setting values in code moves no focus, so the steps for leaving the date and choosing the
    // account are called by hand, in the order a user reaches them.
    s.dateLeft();
    s.cmbparty->setSeleval(account);
    s.accountChosen();
    // Row 0 is the debit side and row 1 the credit side.
    s.lstdrcr->setCurrentRow(credit ? 1 : 0);
    s.txtamt->setText(amount);
  }
  // A balanced voucher saved through the screen; its key.
  std::string balanced() {
    jrnlshowadd s(shell, "new unq", true);
    press(s.lstjournal->list1, Qt::Key_F2);
    fill(s, "S10001", "500", false);
    EXPECT_TRUE(s.save()) << ::testing::PrintToString(messages());
    fill(s, "S00001", "500", true);
    EXPECT_TRUE(s.save()) << ::testing::PrintToString(messages());
    // Debit 500 and credit 500 agree, so the screen closes without a question and no answer has to
    // be queued.
    EXPECT_TRUE(s.exitScreen());
    return s.voucherKey();
  }

  orv::testing::TestCompany company{"orv_journal_screens"};
  controls::ScriptedControlUi ui;
  // The session is built on ui and the shell on the session, so these members must stay declared
  // in this order.
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
};

TEST_F(JournalScreens, LinesAddedFromTheKeyboardShareOneVoucher) {
  jrnlshowadd s(shell, "new unq", true);
  EXPECT_EQ(s.windowTitle(), "Journal Entry Mode");
  EXPECT_EQ(s.txtdrtot->text(), "0.00");
  EXPECT_FALSE(s.entryOpen());
  press(s.lstjournal->list1, Qt::Key_F2);
  ASSERT_TRUE(s.entryOpen());
  EXPECT_FALSE(s.cmdsave->isEnabled()) << "until an account is chosen";
  fill(s, "S10001", "500", false);
  EXPECT_EQ(s.txtdvn->text(), "1") << "the first voucher of the day";
  EXPECT_EQ(s.txtcity->text(), "NASIK");
  EXPECT_TRUE(s.cmdsave->isEnabled());
  ASSERT_TRUE(s.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(s.voucherKey(), "000001");
  EXPECT_TRUE(s.entryOpen()) << "adding stays open for the next line";
  EXPECT_EQ(s.txtamt->text(), "0.00");
  // The same account again is refused when the amount is reached.
  s.cmbparty->setSeleval("S10001");
  s.accountChosen();
  // The account already has a line in this voucher. The refusal comes at the amount, before any
  // save; the next fill() replaces the account and the entry goes on.
  EXPECT_FALSE(s.amountEntered());
  EXPECT_EQ(messages(), std::vector<std::string>{"Account already selected in this voucher"});
  fill(s, "S00001", "500", true);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(s.txtdrtot->text(), "500.00");
  EXPECT_EQ(s.txtcrtot->text(), "500.00");
  EXPECT_EQ(s.lstjournal->list1->rowCount(), 2);
  EXPECT_EQ(s.lstjournal->list1->cellText(0, 2), "To");
  EXPECT_EQ(s.lstjournal->list1->cellText(1, 2), "By");
  // Esc leaves the entry first, then the (balanced) screen.
  press(&s, Qt::Key_Escape);
  EXPECT_FALSE(s.entryOpen());
  EXPECT_TRUE(s.exitScreen());
  // The totals agree at 500.00 each, so leaving asks nothing.
  EXPECT_TRUE(questions().empty());
  EXPECT_EQ(rows("tjll"), 2);
}

TEST_F(JournalScreens, F7TakesAPreFedNarrationIntoTheBoxItCameFrom) {
  jrnlshowadd s(shell, "new unq", true);
  s.addLine();
  ASSERT_EQ(s.lstnar->count(), 1);
  // The third box is used on purpose: a list that wrote into the first box whatever the origin
  // would fail the two checks below.
  press(s.txtnar[2], Qt::Key_F7);
  EXPECT_EQ(s.lstnar->currentRow(), 0);
  press(s.lstnar, Qt::Key_Return);
  EXPECT_EQ(s.txtnar[2]->text(), "BEING RATE DIFFERENCE");
  EXPECT_EQ(s.txtnar[0]->text(), "");
  EXPECT_TRUE(s.entryOpen()) << "Enter in the list presses no button";
}

TEST_F(JournalScreens, BadInputIsToldAtTheFieldAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* amount;
    const char* dvn;
    const char* message;
  };
  for (const Case& c : {Case{"ten whole digits", "1000000000", "1", pj::kAmountRefusal},
                        Case{"three decimals", "5.125", "1", pj::kAmountRefusal},
                        Case{"daily number zero", "5", "0", pj::kDailyNumberRefusal},
                        Case{"daily number with a point", "5", "1.5", pj::kDailyNumberRefusal}}) {
    SCOPED_TRACE(c.what);
    // Forgets the calls of the previous case, so that each case is compared with its own single
    // message.
    ui.calls.clear();
    jrnlshowadd s(shell, "new unq", true);
    s.addLine();
    fill(s, "S10001", c.amount, false);
    // Set after fill(), because leaving the date there puts in the next daily number and would
    // overwrite the one under test.
    s.txtdvn->setText(c.dvn);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(rows("tjll"), 0);
    EXPECT_EQ(rows("lgr"), 0);
  }
}

TEST_F(JournalScreens, BillWiseLineIsAdjustedBeforeItIsSaved) {
  jrnlshowadd s(shell, "new unq", true);
  s.addLine();
  fill(s, "S00001", "900", false);
  ASSERT_TRUE(s.save());
  fill(s, "R10001", "900", true);
  EXPECT_TRUE(s.cmdadjust->isEnabled());
  // For a bill-wise account Save stays closed after the account is chosen; the line has to be
  // adjusted against bills first.
  EXPECT_FALSE(s.cmdsave->isEnabled());
  // Stands in for the bill-to-bill screen. Receiving 900 and allowing 100 as discount uses up the
  // whole bill of 1000, which is why its open amount is zero after the save. An empty string from
  // adjust means it was accepted.
  s.openBillToBill = [](pv::BillWork& w) {
    ASSERT_EQ(w.adjust(0, Amount::rupees(900), 'C', Amount::rupees(100), {}, {}), "");
  };
  s.adjustBills();
  EXPECT_EQ(s.txtdisc->text(), "100.00");
  ASSERT_TRUE(s.save()) << ::testing::PrintToString(messages());
  EXPECT_TRUE(Amount::ofNumber(programs::posting::openAmount(session, "R10001", "20240601", "        12")).isZero());
  EXPECT_EQ(rows("lgr"), 4);  // two main rows and the discount pair
}

TEST_F(JournalScreens, ExitWithYesRemovesANewVoucherAndRestoresAnEditedOne) {
  {
    jrnlshowadd s(shell, "new unq", true);
    s.addLine();
    fill(s, "S10001", "70", false);
    ASSERT_TRUE(s.save());
    // The voucher has a debit of 70 and no credit, so leaving asks first. The answer is queued
    // anew before each attempt.
    ui.questionAnswers = {false};
    EXPECT_FALSE(s.exitScreen()) << "No keeps the screen open";
    EXPECT_EQ(rows("tjll"), 1);
    ui.questionAnswers = {true};
    EXPECT_TRUE(s.exitScreen());
    EXPECT_EQ(questions().back(), "Totals Missmatched, Are You Sure to Exit");
    // Saving a line writes it to the tables at once, so Yes has to take the new voucher out of
    // both tjll and lgr.
    EXPECT_EQ(rows("tjll"), 0);
    EXPECT_EQ(rows("lgr"), 0);
  }
  const std::string key = balanced();
  jrnlshowadd s(shell, key, false);
  ASSERT_EQ(s.lstjournal->list1->rowCount(), 2);
  // Selects the credit line. Without it the voucher has debit 500 against credit 0, which makes
  // the exit below ask its question.
  s.lstjournal->list1->setCurrentRowIndex(1);
  ui.questionAnswers = {true};
  s.deleteLine();
  EXPECT_EQ(s.lstjournal->list1->rowCount(), 1);
  EXPECT_EQ(rows("lgr"), 1);
  ui.questionAnswers = {true};
  EXPECT_TRUE(s.exitScreen());
  EXPECT_EQ(rows("tjll"), 2) << "the voucher opened for editing is put back";
  EXPECT_EQ(rows("lgr"), 2);
}

TEST_F(JournalScreens, BrowserListsOpensAndDeletesWholeVouchers) {
  const std::string key = balanced();
  // Written straight into tjll, with no ledger rows. The browser takes it for an automatic
  // voucher, and it sorts last by its date.
  add("tjll", {{"unq", Value("   007")}, {"f_mbook", Value("J01")}, {"f_mas", Value("S10001")},
               {"f_mbrnch", Value("000000")}, {"date", Value("20240620")}, {"dvn", Value(1)}, {"amt", Value(-5.0)}});
  jrnlshow b(shell);
  EXPECT_EQ(b.windowTitle(), "Journal");
  ASSERT_EQ(b.lines().size(), 3u);
  std::vector<std::string> opened;
  // The flag is expected true for F3 as well as F2. What tells the two apart is the key: "new unq"
  // for a new voucher, the voucher's own key for an existing one.
  b.openEntry = [&](const std::string& unq21, bool addmode21) {
    EXPECT_TRUE(addmode21);
    opened.push_back(unq21);
  };
  press(b.lstjournal->list1, Qt::Key_F2);
  b.lstjournal->list1->setCurrentRowIndex(1);
  press(b.lstjournal->list1, Qt::Key_F3);
  EXPECT_EQ(opened, (std::vector<std::string>{"new unq", key}));
  // Find: the first line of a date.
  b.txtfind->setValue(Value::date("20240620"));
  b.find();
  EXPECT_EQ(b.lstjournal->list1->currentRowIndex(), 2);
  b.txtfind->setValue(Value::date("20240601"));
  b.find();
  EXPECT_EQ(messages().back(), "Date Not Found");
  // A date that is not found leaves the selection where the last search put it, so the F4 below
  // acts on the automatic voucher.
  EXPECT_EQ(b.lstjournal->list1->currentRowIndex(), 2);
  // An automatic voucher is refused before any question.
  ui.calls.clear();
  press(b.lstjournal->list1, Qt::Key_F4);
  EXPECT_EQ(messages(), std::vector<std::string>{"Autoposted Entry found, Cann't Edit"});
  EXPECT_TRUE(questions().empty());
  b.lstjournal->list1->setCurrentRowIndex(1);
  ui.questionAnswers = {true};
  press(b.lstjournal->list1, Qt::Key_F4);
  EXPECT_EQ(questions(), std::vector<std::string>{"Are Sure to Delete Entry"});
  // Row 1 is only the second line of the voucher, yet both its lines go, leaving 3 - 2 = 1. The
  // ledger is then empty because the remaining row never had entries there.
  EXPECT_EQ(b.lines().size(), 1u);
  EXPECT_EQ(rows("lgr"), 0);
}

TEST_F(JournalScreens, LedgerPanelShowsTheLinesAccountWithoutWritingBalances) {
  balanced();
  jrnlshow b(shell);
  b.lstjournal->list1->setCurrentRowIndex(0);
  // The browser is never shown, so isVisible would be false throughout; isVisibleTo tells whether
  // the panel would appear along with its parent.
  EXPECT_FALSE(b.ledgerpanel->isVisibleTo(&b));
  b.toggleLedger();
  EXPECT_TRUE(b.ledgerpanel->isVisibleTo(&b));
  EXPECT_EQ(b.cmbledger->seleval(), "S10001");
  EXPECT_EQ(b.lstledger->list1->rowCount(), 1);
  EXPECT_EQ(b.txtclosing->text().trimmed().toStdString(), "500.00 Dr");
  engine::Table& lgr = pa::companyTable(session, "lgr");
  // The closing balance is worked out for display. A stored bal other than 0 would mean that
  // looking at the panel had changed the ledger.
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_EQ(lgr.record().number("bal"), 0) << "nothing written";
  b.toggleLedger();
  EXPECT_FALSE(b.ledgerpanel->isVisibleTo(&b));
}

TEST_F(JournalScreens, AddRightWithoutEditRightOpensNoVoucher) {
  // Made while the user still has full rights, since it saves through the entry page. It also
  // gives the edit below a voucher to be refused on.
  const std::string key = balanced();
  engine::Table& rights = pa::companyTable(session, "udata");
  // The grant on "all" from SetUp has to go first, or it could still allow the edit.
  for (rights.goTop(); !rights.eof(); rights.skip()) rights.deleteRecord();
  data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "jrnbvc", 3);
  jrnlshow b(shell);
  std::vector<std::string> opened;
  b.openEntry = [&](const std::string& unq21, bool) { opened.push_back(unq21); };
  b.addVoucher();
  b.editVoucher();
  // Only the add reached openEntry; the edit was stopped before it, with the one message checked
  // below.
  EXPECT_EQ(opened, std::vector<std::string>{"new unq"});
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  (void)key;
}

}  // namespace
}  // namespace orv::forms::acc::testing
