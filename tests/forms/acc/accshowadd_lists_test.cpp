// The voucher entry's agent and narration lists, the blinking notice of a
// contra voucher and the account master opened from the account list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/installmentview.h"
#include "forms/masters/account_side_masters.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/vouchers/voucher_save.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
namespace pv = programs::vouchers;

// Besides the accounts and two books, the company has one agent with a short name, one without,
// and one standard narration. Each test sets the company switches it needs before it builds the
// entry screen, because the constructor decides which lists are shown.
class VoucherLists : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    data::companyGlobals(session).usercd = "ADMIN";
    add("mas", {{"code", Value("S10001")}, {"name", Value("SHYAM STORES")}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}});
    add("mas", {{"code", Value("B01BBB")}, {"name", Value("BANK")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}, {"f_mbrnch", Value("000000")}});
    add("bk", {{"code", Value("B01")}, {"name", Value("BANK BOOK")}, {"f_mbrnch", Value("000000")}});
    add("agt", {{"code", Value("000001")}, {"name", Value("MOHAN")}, {"shrtnm", Value("MHN")}});
    add("agt", {{"code", Value("000002")}, {"name", Value("SOHAN")}});
    add("nar", {{"code", Value("001")}, {"name", Value("BEING CASH RECEIVED")}});
    // A modal screen is not run here. Only its object name is noted, so a test can tell which
    // screen was asked for without waiting on it.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { opened.push_back(d.objectName().toStdString()); };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  // accountChosen is called by hand after the account is set, because the contra state and the
  // other fields that depend on the account are worked out there.
  void fill(accshowadd& s, const std::string& account, const char* amount) {
    s.txtdate->setValue(Value::date("20240615"));
    s.cmbaccount->setSeleval(account);
    s.accountChosen();
    s.txtamt->setText(amount);
  }
  // The first row with the key decides. A missing row gives "(none)" and a row without an agent
  // gives an empty string, so a test can tell a voucher that was not stored from one stored
  // without an agent.
  std::string storedAgent(const std::string& key) {
    engine::Table& t = pa::companyTable(session, "tcbl");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed("unq") == key) return t.record().trimmed("f_magt");
    return "(none)";
  }

  orv::testing::TestCompany company{"orv_voucher_lists"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> opened;
};

TEST_F(VoucherLists, AgentListNamesTheAgentInTheNarrationAndTheRow) {
  shell.company.AGTINCSBNK = true;
  // The braces give the book, the key, whether it is a receipt and whether the call comes from the
  // browser. An empty key starts a new voucher.
  accshowadd s(shell, {"C01", "", true, true});
  ASSERT_TRUE(s.cmbagent->isVisibleTo(&s));
  fill(s, "S10001", "100");
  s.cmbagent->setSeleval("000001");
  s.txtvn->setText("41");
  s.numberLeft();
  // The line is made of "Rec.", the number, a space, and then a dash with the agent's short name:
  // 41 and MHN give "Rec.41 -MHN".
  EXPECT_EQ(s.txtnar[0]->text(), "Rec.41 -MHN");
  s.numberLeft();
  EXPECT_EQ(s.txtnar[0]->text(), "Rec.41 -MHN") << "built from its parts each time";
  s.cmbagent->setSeleval("000002");  // no short name
  s.numberLeft();
  // Without a short name the dash is left out too, but the space after the number stays.
  EXPECT_EQ(s.txtnar[0]->text(), "Rec.41 ");
  ASSERT_TRUE(s.save());
  EXPECT_EQ(storedAgent(s.savedKey()), "000002");
  // The key is copied because the edit screen below is opened with it.
  const std::string key = s.savedKey();
  accshowadd e(shell, {"C01", key, true, false});
  EXPECT_EQ(e.cmbagent->seleval(), "000002") << "an edit starts on the voucher's agent";

  // With the setting off the list is not shown and no agent is stored.
  shell.company.AGTINCSBNK = false;
  accshowadd off(shell, {"C01", "", true, true});
  EXPECT_FALSE(off.cmbagent->isVisibleTo(&off));
  fill(off, "S10001", "50");
  // The hidden list can still be given a value from code. Doing so shows that the setting itself
  // keeps the agent out of the narration and the row.
  off.cmbagent->setSeleval("000001");
  off.txtvn->setText("7");
  off.numberLeft();
  EXPECT_EQ(off.txtnar[0]->text(), "Rec.7 ");
  ASSERT_TRUE(off.save());
  // An empty string, not "(none)", shows that the voucher was stored and its agent left blank.
  EXPECT_EQ(storedAgent(off.savedKey()), "");
}

TEST_F(VoucherLists, NarrationListCopiesItsTextWhenAddingOnly) {
  shell.company.NARINCSBNK = true;
  accshowadd s(shell, {"C01", "", true, true});
  ASSERT_TRUE(s.cmbnar->isVisibleTo(&s));
  fill(s, "S10001", "100");
  s.cmbnar->setSeleval("001");
  // narrationLeft stands for the user leaving the list, and the text is copied into the first
  // narration line at that point.
  s.narrationLeft();
  EXPECT_EQ(s.txtnar[0]->text(), "BEING CASH RECEIVED");
  ASSERT_TRUE(s.save());
  const std::string key = s.savedKey();
  accshowadd e(shell, {"C01", key, true, false});
  // The voucher was saved with the same text that the list would copy, so the line is changed
  // first. Otherwise a copy made by mistake would not show.
  e.txtnar[0]->setText("KEPT");
  e.cmbnar->setSeleval("001");
  e.narrationLeft();
  EXPECT_EQ(e.txtnar[0]->text(), "KEPT") << "editing copies nothing";
}

TEST_F(VoucherLists, ContraEntryBlinksWhileAnotherBooksAccountIsChosen) {
  accshowadd s(shell, {"C01", "", false, true});
  // B01BBB is the bank book's own account, so a payment to it from C01 is a contra. The notice
  // must stop as soon as an ordinary party is chosen instead.
  fill(s, "B01BBB", "100");
  EXPECT_TRUE(s.contra());
  EXPECT_TRUE(s.contraBlinking());
  s.cmbaccount->setSeleval("S10001");
  s.accountChosen();
  EXPECT_FALSE(s.contraBlinking());
}

TEST_F(VoucherLists, F2AndF3InTheAccountListOpenTheAccountMaster) {
  masters::registerAccountSideMasters();  // as the program does at start-up
  accshowadd s(shell, {"C01", "", true, true});
  s.show();
  s.cmbaccount->Text1->setFocus();
  // The key is sent to the text box inside the list, where a user's typing arrives, and F2 is
  // pressed before any account is chosen.
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(s.cmbaccount->Text1, &f2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "masaccadd");
  // F3 is pressed with an account chosen. Both keys lead to the same screen, so the second check
  // also looks for masaccadd, and the count of 2 proves that it was opened again.
  s.cmbaccount->setSeleval("S10001");
  QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QApplication::sendEvent(s.cmbaccount->Text1, &f3);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "masaccadd");
}

}  // namespace
}  // namespace orv::forms::acc::testing

namespace orv::forms::acc::testing {
namespace {

TEST_F(VoucherLists, SavedReceiptOfAnInstalmentAccountShowsTheInstalmentView) {
  // The test needs tables that not every test company has, so it is skipped rather than failed
  // where they are absent.
  if (session.workspace().byAlias("twslhr") == nullptr || session.workspace().byAlias("twshil") == nullptr)
    GTEST_SKIP() << "the test company has no instalment tables";
  engine::Table& mas = pa::companyTable(session, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "S10001") mas.replace("instac", Value(true));
  // The bill is for 4000 with a single instalment of 4000 due on 10 May 2024. The receipt of 1500
  // below therefore pays part of one instalment.
  add("twslhi", {{"eunq", Value("000000001")}, {"unq", Value("S01000001")}, {"f_mas", Value("S10001")},
                 {"netamt", Value(4000)}, {"dueamt", Value(4000)}, {"bn", Value("12")}, {"bndt", Value("20240401")}});
  add("twshil", {{"unq", Value("S01000001")}, {"eunq", Value("000000001")}, {"eiunq", Value("000000001")},
                 {"f_mas", Value("S10001")}, {"instamt", Value(4000)}, {"instdate", Value("20240510")},
                 {"bn", Value("12")}, {"bndt", Value("20240401")}, {"cd", Value("D")}});
  accshowadd s(shell, {"C01", "", true, true});
  std::vector<std::pair<std::string, std::string>> shown;
  // The callback takes the place of the instalment screen and notes what it would have been opened
  // with.
  s.openInstalments = [&](const std::string& account, const std::string& key) { shown.emplace_back(account, key); };
  fill(s, "S10001", "1500");
  ASSERT_TRUE(s.save());
  ASSERT_EQ(shown.size(), 1u);
  // The view is given the full voucher key, the book code followed by the saved key, for example
  // C01 and 000001 as C01000001.
  EXPECT_EQ(shown[0], std::make_pair(std::string("S10001"), std::string("C01") + s.savedKey()));
  installmentview view(shell, "S10001", shown[0].second);
  ASSERT_EQ(view.view().lines.size(), 1u);
  // The view is built from the tables after the save, so the 1500 appears against the instalment
  // only if the receipt was posted to it.
  EXPECT_EQ(view.view().lines[0].received, Amount::rupees(1500));
  EXPECT_EQ(view.lstinst->list1->rowCount(), 2) << "the instalment and the totals";
  // A contra shows nothing.
  fill(s, "B01BBB", "10");
  ASSERT_TRUE(s.save());
  // The count stays at 1 from the first receipt, so the contra did not call openInstalments.
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace orv::forms::acc::testing
