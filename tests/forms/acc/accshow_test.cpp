// The cash and bank books' screens driven as a user drives them: the book
// selection, the browser (add through the entry mode or straight, edit,
// delete, the clearing date, print, the refusals, the keys) and the
// negative cash list, over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accbalnegative.h"
#include "forms/acc/accbkslc.h"
#include "forms/acc/accemode.h"
#include "forms/acc/accshow.h"
#include "forms/acc/book_list.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/vouchers/voucher_save.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
namespace pv = programs::vouchers;

// The company has two cash books, one bank book and one sales book, which lets a test show what
// each kind of book allows. C01 is the only one with bktype 1, and that is what sends its new
// vouchers straight to the entry screen. C01BBB and B01BBB are the books' own accounts; a voucher
// posted to one of them from another book is a contra.
class CashBankBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The year is opened first, and the user and the rights are then written to the same data
    // folder. The tests act as ADMIN because usercd is set here; one of them later switches to a
    // user with fewer rights.
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    data::companyGlobals(session).usercd = "ADMIN";
    add("mas", {{"code", Value("S10001")}, {"name", Value("SHYAM STORES")}, {"add1", Value("MG ROAD")},
                {"city", Value("PUNE")}});
    add("mas", {{"code", Value("C00001")}, {"name", Value("CASH SALES")}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}});
    add("mas", {{"code", Value("B01BBB")}, {"name", Value("BANK")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}, {"f_mbrnch", Value("000000")},
               {"bktype", Value(1)}});
    add("bk", {{"code", Value("C02")}, {"name", Value("PETTY CASH")}, {"f_mbrnch", Value("000000")}});
    add("bk", {{"code", Value("B01")}, {"name", Value("BANK BOOK")}, {"f_mbrnch", Value("000000")}});
    add("bk", {{"code", Value("S01")}, {"name", Value("SALES")}});
    // Screens that would run modally come to this hook instead, so no test waits for a user. An
    // empty std::function throws when called, hence the check.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  // The sign of the amount decides the side: -300 is stored with cd D, while 500 and also 0 are
  // stored with C. The account defaults to an ordinary party and pstunq to empty, so a plain row
  // needs only the first four arguments.
  void row(const std::string& book, const std::string& key, const std::string& date, double amt,
           const std::string& account = "S10001", const std::string& pstunq = "") {
    add("tcbl", {{"unq", Value(key)}, {"f_mbook", Value(book)}, {"f_mas", Value(account)}, {"date", Value(date)},
                 {"amt", Value(amt)}, {"cd", Value(amt < 0 ? "D" : "C")}, {"f_mbrnch", Value("000000")},
                 {"pstunq", Value(pstunq)}});
  }
  // The messages come back in the order they were shown and pile up through a test, until the test
  // clears ui.calls.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Rows are counted across all books. A contra voucher has a row in each of its two books under
  // the same key, so it counts as 2 while it is whole and 0 once it is deleted.
  int rowsKeyed(const std::string& key) {
    engine::Table& t = pa::companyTable(session, "tcbl");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) n += t.record().trimmed("unq") == key ? 1 : 0;
    return n;
  }
  // Chooses the listed row of `key` as a click would.
  static void choose(accshow& s, const std::string& key) {
    for (std::size_t i = 0; i < s.listing().rows.size(); ++i)
      if (s.listing().rows[i].key == key) {
        // Setting the row from code is followed by an explicit rowChosen, so the screen takes the
        // row as its current voucher before the test goes on.
        s.lstbook->list1->setCurrentRowIndex(static_cast<int>(i));
        s.rowChosen();
        return;
      }
    // ADD_FAILURE marks the test as failed but does not stop it, so the steps that follow still
    // run with whatever row was chosen before.
    ADD_FAILURE() << "no row " << key;
  }
  static void press(QWidget* w, int key) {
    // sendEvent delivers the key before it returns, so the event can live on the stack and the
    // result can be checked on the next line.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  }
  // Saves a payment from the cash book to the bank's own account, which makes it a contra with
  // rows in both C01 and B01. The saved key starts with the three characters of the book code, and
  // substr(3) drops them, because unq in tcbl holds the key without the book.
  std::string saveContra(double amount) {
    pv::VoucherInput in;
    in.book = "C01";
    in.receipt = false;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = "B01BBB";
    in.amount = Amount::ofNumber(amount);
    const pv::VoucherSave s = pv::saveVoucher(session, in, pv::voucherMenuId(in.book));
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.key.substr(3);
  }

  orv::testing::TestCompany company{"orv_books"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  // This is empty unless a test sets it, and then a modal screen simply returns.
  std::function<void(QDialog&)> modal;
};

TEST_F(CashBankBooks, SelectionListsTheBooksOfItsLetterAndOpensTheChosenOne) {
  // The letter and the subtype are set before the screen is built, since the screen takes its
  // filter from the shell's menu values.
  shell.menu.bk1 = "B";
  shell.menu.bksub = "BBK";
  accbkslc s(shell);
  std::vector<std::string> opened;
  s.openBrowser = [&](const std::string& book) { opened.push_back(book); };
  EXPECT_EQ(s.FLTRSTR(), "B");
  EXPECT_EQ(s.bksubtyp(), "BBK");
  EXPECT_TRUE(s.proceed());
  EXPECT_EQ(opened, std::vector<std::string>{"B01"}) << "the only bank book";
  // C01 exists as a book but does not begin with B, so the choice counts as no selection and
  // proceed refuses with the message.
  s.cmbbook->setSeleval("C01");  // not a book of this letter
  EXPECT_FALSE(s.proceed());
  EXPECT_EQ(messages(), std::vector<std::string>{"No Books defined or selected, please check"});
}

TEST_F(CashBankBooks, OpenCashBookAddsStraightAndABankBookThroughTheEntryMode) {
  std::vector<VoucherCall> entries, modes;
  // The collecting vectors stand outside the loop because each browser is destroyed at the end of
  // its turn.
  for (const char* book : {"C01", "C02", "B01"}) {
    accshow s(shell, book);
    s.openEntry = [&](const VoucherCall& c) { entries.push_back(c); };
    s.openEntryMode = [&](const VoucherCall& c) { modes.push_back(c); };
    press(&s, Qt::Key_F2);
  }
  // ASSERT stops the test here if the count is wrong, so the indexing below cannot run past the
  // end.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].book, "C01") << "the open cash book";
  EXPECT_TRUE(entries[0].receipt);
  EXPECT_TRUE(entries[0].key.empty());
  EXPECT_TRUE(entries[0].fromBrowser);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].book, "C02");
  EXPECT_EQ(modes[1].book, "B01");
  // "SELECT ENTRY MODE" passes its kept values on with the kind chosen and
  // stays open for another choice.
  accemode m(shell, modes[1]);
  EXPECT_EQ(m.lblhead->text(), "SELECT ENTRY MODE");
  std::vector<VoucherCall> chosen;
  m.openEntry = [&](const VoucherCall& c) { chosen.push_back(c); };
  // Payments is clicked first, so chosen[0] is the payment and chosen[1] the receipt, both for the
  // book carried over from modes[1].
  m.cmdpayments->click();
  m.cmdreceipts->click();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_FALSE(chosen[0].receipt);
  EXPECT_TRUE(chosen[1].receipt);
  EXPECT_EQ(chosen[0].book, "B01");
}

TEST_F(CashBankBooks, ReceiptAddedFromTheBrowserIsListedAtOnce) {
  // A row on the book's own account dated the first day of the year gives the book its opening
  // 1000.
  row("C01", "000001", "20240401", 1000, "C01BBB");
  accshow s(shell, "C01");
  ASSERT_EQ(s.listing().rows.size(), 1u);
  std::size_t listedWhileOpen = 0;
  s.openEntry = [&](const VoucherCall& c) {
    accshowadd entry(shell, c);
    entry.txtdate->setValue(Value::date("20240615"));
    entry.cmbaccount->setSeleval("S10001");
    entry.accountChosen();
    entry.txtamt->setText("250.50");
    // An ASSERT inside a lambda leaves only the lambda. If the save fails, listedWhileOpen stays 0
    // and the check after add fails as well.
    ASSERT_TRUE(entry.save()) << ::testing::PrintToString(messages());
    listedWhileOpen = s.listing().rows.size();  // the entry is still open for the next voucher
  };
  s.add();
  EXPECT_EQ(listedWhileOpen, 2u);
  ASSERT_TRUE(s.chosen());
  EXPECT_EQ(s.chosen()->amt, Amount::fromPaise(25050));
  // The balance runs on from the opening row: 1000.00 + 250.50 = 1250.50, which is 125050 paise.
  EXPECT_EQ(s.chosen()->bal, Amount::fromPaise(125050));
  EXPECT_EQ(s.panel["Amount"]->text(), "250.50");
  EXPECT_EQ(s.pages->tabText(0), "Receipt");
}

TEST_F(CashBankBooks, InvoiceRowIsNotEditedButPrintsAndTheLockDateBarsEditAndDelete) {
  // Unlike the second row, this one carries a pstunq, S01000012, the key of the sales invoice it
  // was posted from. The key's leading space has to be kept when the row is chosen.
  row("C01", " 00012", "20240610", 500, "C00001", "S01000012");
  row("C01", "000003", "20240501", -20);
  accshow s(shell, "C01");
  std::vector<VoucherCall> entries;
  s.openEntry = [&](const VoucherCall& c) { entries.push_back(c); };
  choose(s, " 00012");
  s.edit();
  s.del();
  s.print();  // allowed: the copy is shown
  EXPECT_TRUE(entries.empty());
  const auto said = messages();
  // Three actions give only two messages, which shows that print was not refused.
  ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
  EXPECT_EQ(said[0], "Autoposted Entry found, Cann't Edit");
  EXPECT_EQ(said[1], "Autoposted Entry found, Cann't Delete");
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u) << "the invoice's cash row is printed";
  ui.calls.clear();
  // The lock date is set while the browser is open and still takes effect, so the screen reads it
  // at each action. 31 May covers the voucher of 1 May.
  shell.company.ACCTLOCKDT = "20240531";
  choose(s, "000003");
  s.edit();
  s.del();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Cant Edit          ", "Cant Delete          "}));
  EXPECT_EQ(rowsKeyed("000003"), 1);
  shell.company.ACCTLOCKDT.clear();
  // The same row opens once the lock is cleared, so the lock date alone had barred it. The amount
  // of -20 makes the call a payment.
  s.edit();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "000003");
  EXPECT_FALSE(entries[0].receipt) << "a payment";
}

TEST_F(CashBankBooks, ContraDeletedFromTheOtherBookGoesFromBoth) {
  const std::string key = saveContra(500);
  ASSERT_EQ(rowsKeyed(key), 2);
  // The voucher was entered in C01 but is opened from B01, so the delete has to find the row of
  // the other book too.
  accshow s(shell, "B01");
  choose(s, key);
  EXPECT_TRUE(s.contraBlinking());
  // The first answer is no and must leave both rows in place. The second delete goes through F4,
  // which covers the key as well as the button's method.
  ui.questionAnswers = {false};
  s.del();
  EXPECT_EQ(rowsKeyed(key), 2) << "not confirmed";
  ui.questionAnswers = {true};
  press(&s, Qt::Key_F4);
  EXPECT_EQ(rowsKeyed(key), 0);
  EXPECT_TRUE(s.listing().rows.empty());
  // No row is left to act on, so edit and delete are switched off.
  EXPECT_FALSE(s.cmdedit->isEnabled());
  EXPECT_FALSE(s.cmddel->isEnabled());
}

TEST_F(CashBankBooks, ClearingDateIsSetWithTheEditRightAndListedByClearingDate) {
  const std::string key = saveContra(700);
  accshow s(shell, "B01");
  ASSERT_TRUE(s.txtclrdate->isVisibleTo(&s));
  choose(s, key);
  s.txtclrdate->setValue(Value::date("20240618"));
  s.setClearing();
  // The text after << is evaluated only when the check fails, so front is not called on an empty
  // vector.
  EXPECT_TRUE(messages().empty()) << messages().front();
  // Button 2 is the order by clearing date. Clicking it lists the book again, and the contra must
  // still be there under its new date.
  s.optorder->button(2)->click();
  ASSERT_TRUE(s.clearingOrder());
  ASSERT_EQ(s.listing().rows.size(), 1u);
  EXPECT_EQ(s.listing().rows[0].clearingDate, "20240618");
  EXPECT_EQ(bookLines(s.listing(), true)[0][0], "18/06/2024") << "the clearing date is shown";
  // The lock date still compares the accounting date in this listing.
  shell.company.ACCTLOCKDT = "20240616";
  choose(s, key);
  s.txtclrdate->setValue(Value::date("20240619"));
  s.setClearing();
  // The voucher is dated 15 June and the lock is 16 June, while the clearing dates, 18 and 19
  // June, both lie after the lock. The refusal therefore comes from the accounting date.
  EXPECT_EQ(messages(), std::vector<std::string>{"Cant Edit          "});
  // A user who may only view the book is refused.
  shell.company.ACCTLOCKDT.clear();
  data::setUser(company.dataFolder.string(), "TT", "CLERK", "CLERK", std::nullopt);
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "bankbk", 5);
  shell.company.usercd = "CLERK";
  // The earlier refusal is cleared so that the next comparison sees only the message about the
  // rights.
  ui.calls.clear();
  s.setClearing();
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  // Listing again reads the stored row, which still has 18 June: neither refused attempt wrote 19
  // June.
  s.list();
  EXPECT_EQ(s.listing().rows[0].clearingDate, "20240618");
}

TEST_F(CashBankBooks, NegativeListOpensFromACashBookAndListsItsRowsBelowZero) {
  // The running balance goes 100, -200, 300, 300. Only the second row stands below zero, so the
  // negative list must hold that row alone.
  row("C02", "000001", "20240401", 100, "C02BBB");
  row("C02", "000002", "20240601", -300);
  row("C02", "000003", "20240602", 500);
  row("C02", "000004", "20240603", 0);
  accshow s(shell, "C02");
  std::vector<std::string> opened;
  s.openNegative = [&](const std::string& b) { opened.push_back(b); };
  s.negative();
  EXPECT_EQ(opened, std::vector<std::string>{"C02"});
  const auto lines = bookLines(s.listing());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0][2], "C02BBB") << "an account missing from the master is listed under its code";
  EXPECT_EQ(lines[3][5], "") << "an amount of 0 shows in neither column";
  EXPECT_EQ(lines[3][6], "");
  // A payment of -300 is shown without its sign in column 6, and the balance in column 7 keeps its
  // sign: 100 - 300 = -200.
  EXPECT_EQ(lines[1][6], "300.00");
  EXPECT_EQ(lines[1][7], "-200.00");
  accbalnegative n(shell, "C02");
  EXPECT_EQ(n.windowTitle(), "Negative Balance");
  ASSERT_EQ(n.listing().rows.size(), 1u);
  EXPECT_EQ(n.listing().rows[0].key, "000002");
  EXPECT_EQ(n.lstbook->list1->rowCount(), 1);
  accshow bank(shell, "B01");
  bank.openNegative = [&](const std::string& b) { opened.push_back(b); };
  bank.negative();
  // The count is still 1 from the cash book above, so the bank browser never called openNegative.
  EXPECT_EQ(opened.size(), 1u) << "the button does nothing in a bank book";
}

TEST_F(CashBankBooks, FindsDateAndNumberAndEscCloses) {
  row("C02", "000001", "20240501", 100);
  // This row is written directly because row takes no voucher number, and the search below needs
  // vn to be 41.
  add("tcbl", {{"unq", Value("000002")}, {"f_mbook", Value("C02")}, {"f_mas", Value("S10001")},
               {"date", Value("20240601")}, {"vn", Value(41)}, {"amt", Value(5.0)}, {"f_mbrnch", Value("000000")}});
  accshow s(shell, "C02");
  s.txtfinddate->setValue(Value::date("20240501"));
  EXPECT_TRUE(s.findDate());
  EXPECT_EQ(s.chosen()->key, "000001");
  // The list is rebuilt with nothing chosen in between, so the current voucher has to be found
  // again by the screen itself.
  s.list();
  EXPECT_EQ(s.chosen()->key, "000001") << "a new listing stands on the current voucher";
  s.txtfindno->setText("41");
  EXPECT_TRUE(s.findNumber());
  EXPECT_EQ(s.chosen()->key, "000002");
  s.txtfindno->setText("42");
  EXPECT_FALSE(s.findNumber());
  s.txtfinddate->setValue(Value::date("20240502"));
  EXPECT_FALSE(s.findDate());
  // The number was looked for first, so its message comes first. The successful searches showed no
  // message.
  EXPECT_EQ(messages(), (std::vector<std::string>{"V.No/Chq./D.D Not Found", "Date Not Found"}));
  // The screen must be visible before Escape is pressed, or the check that it closed would pass
  // without proving anything.
  s.show();
  press(&s, Qt::Key_Escape);
  EXPECT_FALSE(s.isVisible());
}

}  // namespace
}  // namespace orv::forms::acc::testing
