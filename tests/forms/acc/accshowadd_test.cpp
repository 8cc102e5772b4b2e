// The voucher entry and the bill-to-bill screen, driven as a user drives
// them, over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accbilldue.h"
#include "forms/acc/accshowadd.h"
#include "forms/accr/ledger.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/posting/outstanding.h"
#include "programs/vouchers/voucher_fields.h"
#include "programs/vouchers/voucher_save.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
namespace pv = programs::vouchers;

// R10001 is followed bill by bill and owes one bill of 1000, while S10001 is a plain account.
// Tests on the adjustment use the first, and tests on ordinary saving use the second, whose save
// button does not wait for an adjustment.
class VoucherScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    add("mas", {{"code", Value("R10001")}, {"name", Value("RAM TRADERS")}, {"outvw", Value(true)}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("S10001")}, {"name", Value("SHYAM STORES")}});
    add("mas", {{"code", Value("D00001")}, {"name", Value("DISCOUNT")}, {"atype", Value(3)}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}});
    add("mas", {{"code", Value("B01BBB")}, {"name", Value("BANK")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}, {"f_mbrnch", Value("000000")}});
    add("bk", {{"code", Value("B01")}, {"name", Value("BANK BOOK")}, {"f_mbrnch", Value("000000")}});
    // The bill is stored as -1000 on the D side. Its number is padded with leading spaces, and the
    // lookup of the open amount later must spell it the same way to find it.
    add("olgr", {{"unq", Value("S01000001")}, {"f_mas", Value("R10001")}, {"bndt", Value("20240601")},
                 {"bn", Value("        12")}, {"date", Value("20240601")}, {"amt", Value(-1000.0)},
                 {"cd", Value("D")}, {"f_mbrnch", Value("000000")}});
    // The discount given on a voucher is posted to the account named here, so it must be set
    // before a voucher with a discount is saved.
    data::companyGlobals(session).cddisc = "D00001";
    // A test that sets modal takes the user's part inside a screen opened modally. With modal
    // empty the screen returns at once.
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
  int rows(const char* alias) {
    engine::Table& t = pa::companyTable(session, alias);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  // The order is that of a user at the keyboard: the date, the account, the steps that follow a
  // choice of account, then the amount. Discount, commission and number are left to the test.
  void fill(accshowadd& s, const std::string& account, const char* amount) {
    s.txtdate->setValue(Value::date("20240615"));
    s.cmbaccount->setSeleval(account);
    s.accountChosen();
    s.txtamt->setText(amount);
  }
  static void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  }

  orv::testing::TestCompany company{"orv_vouchers"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
};

TEST_F(VoucherScreens, CashReceiptsFromTheBrowserFollowOnInNumber) {
  accshowadd s(shell, {"C01", "", true, true});
  EXPECT_EQ(s.windowTitle(), "RECEIPT VOUCHER ADDITION in book (CASH BOOK)");
  EXPECT_FALSE(s.txtcomm->isEnabled()) << "a cash book takes no bank commission";
  fill(s, "S10001", "5000");
  s.txtvn->setText("41");
  s.numberLeft();
  EXPECT_EQ(s.txtnar[0]->text(), "Rec.41 ");
  s.txtdisc->setText("100");
  ASSERT_TRUE(s.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(s.savedKey(), "000001");
  // After a save the screen stays open for the next voucher: the number goes from 41 to 42 and the
  // amount returns to zero.
  EXPECT_EQ(s.txtvn->text(), "42") << "the next cash receipt's number";
  EXPECT_EQ(s.txtamt->text(), "0.00");
  EXPECT_EQ(rows("lgr"), 3);  // party, party's discount, discount account
  fill(s, "S10001", "75.50");
  ASSERT_TRUE(s.save());
  EXPECT_EQ(s.savedKey(), "000002");
  // After a cash payment the number starts at 0; leaving the number twice
  // builds the first narration line once.
  accshowadd p(shell, {"C01", "", false, true});
  fill(p, "S10001", "20");
  p.txtvn->setText("7");
  ASSERT_TRUE(p.save());
  EXPECT_EQ(p.txtvn->text(), "0");
  p.txtnar[0]->setText("PAID");
  // setText sends no focus event, so leaving the field is played by calling lostevent. The typed
  // PAID must then survive both calls of numberLeft.
  p.txtnar[0]->lostevent();
  p.numberLeft();
  p.numberLeft();
  EXPECT_EQ(p.txtnar[0]->text(), "PAID");
}

TEST_F(VoucherScreens, BankVoucherTakesTheBranchChosen) {
  add("mbrnch", {{"code", Value("000000")}, {"name", Value("HEAD OFFICE")}});
  add("mbrnch", {{"code", Value("000001")}, {"name", Value("NORTH")}});
  add("mas", {{"code", Value("K00009")}, {"name", Value("BANK COMMISSION")}, {"atype", Value(9)}});
  // The commission account is named before the voucher is saved, since a commission of 15 has to
  // be posted somewhere.
  data::companyGlobals(session).cdcomm = "K00009";
  accshowadd s(shell, {"B01", "", false, true});
  ASSERT_TRUE(s.cmbbranch->isVisibleTo(&s));
  EXPECT_EQ(s.cmbbranch->seleval(), "000000") << "starts on the working branch";
  fill(s, "S10001", "1000");
  EXPECT_TRUE(s.txtcomm->isEnabled()) << "a bank payment takes commission";
  s.txtcomm->setText("15");
  // The branch is changed after the other fields are filled, so the save must take the list's
  // value and not the working branch it started on.
  s.cmbbranch->setSeleval("000001");
  ASSERT_TRUE(s.save()) << ::testing::PrintToString(messages());
  // The voucher is read back from the tables, which proves that the branch and the commission were
  // stored and not just shown.
  const auto v = pv::readVoucher(session, "B01", s.savedKey());
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->branch, "000001");
  EXPECT_EQ(v->commission, Amount::rupees(15));
  accshowadd cash(shell, {"C01", "", true, true});
  EXPECT_FALSE(cash.cmbbranch->isVisibleTo(&cash));
}

TEST_F(VoucherScreens, BadInputIsToldAtTheFieldAndNothingIsWritten) {
  // Each case has one bad value and keeps the other good, so the message can only come from the
  // check under test.
  struct Case {
    const char* what;
    const char* amount;
    const char* number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"eleven whole digits", "12345678901", "1", pv::kAmountRefusal},
      {"three decimals", "10.555", "1", pv::kAmountRefusal},
      {"eight-digit number", "10", "12345678", pv::kNumberRefusal},
      {"zero amount", "0", "1", "Zero amount not acceptable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.calls.clear();
    // A new screen for each case keeps the fields of one refusal from reaching the next.
    accshowadd s(shell, {"C01", "", true, true});
    fill(s, "S10001", c.amount);
    s.txtvn->setText(c.number);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    // Both tables are empty after the refusal, so the checks come before the first write.
    EXPECT_EQ(rows("tcbl"), 0);
    EXPECT_EQ(rows("lgr"), 0);
  }
}

TEST_F(VoucherScreens, BillWiseAccountSavesOnlyAfterItsAdjustment) {
  accshowadd s(shell, {"B01", "", true, true});
  fill(s, "R10001", "900");
  EXPECT_TRUE(s.cmdadjust->isEnabled());
  EXPECT_FALSE(s.cmdsave->isEnabled());
  // The callback stands in for the bill-to-bill screen. Row 0 is the bill and row 1 takes money on
  // account. adjust returns its refusal as text, so an empty string means that it was accepted.
  s.openBillToBill = [](pv::BillWork& w) {
    ASSERT_EQ(w.rows().size(), 2u);
    ASSERT_EQ(w.adjust(0, Amount::rupees(900), 'C', Amount::rupees(100), {}, {}), "");
  };
  s.adjustBills();
  EXPECT_TRUE(s.cmdsave->isEnabled());
  EXPECT_EQ(s.txtdisc->text(), "100.00");
  EXPECT_FALSE(s.txtdisc->isEnabled()) << "the adjustment's figures";
  // The adjustment covers 900, so 950 leaves 50 not assigned and the save is refused until the
  // bills are adjusted again.
  s.txtamt->setText("950");
  EXPECT_FALSE(s.save());
  EXPECT_EQ(messages(), std::vector<std::string>{"Please Adjust Bill To Bill First"});
  EXPECT_EQ(rows("tcbl"), 0);
  // Adjusted again: the work table kept the bill's adjustment; the rest
  // goes on account.
  s.openBillToBill = [](pv::BillWork& w) {
    EXPECT_EQ(w.rows()[0].recamt, Amount::rupees(900)) << "reopening shows the adjustment";
    // Row 1 is offered what remains, 950 - 900 = 50. With that taken, the whole amount is assigned
    // and exitRefusal is empty.
    ASSERT_EQ(w.adjust(1, w.propose(1).amount, 'C', {}, {}, {}), "");
    EXPECT_EQ(w.exitRefusal(), "");
  };
  s.adjustBills();
  ASSERT_TRUE(s.save()) << ::testing::PrintToString(messages());
  // The 900 received and the 100 discount together close the bill of 1000.
  EXPECT_TRUE(Amount::ofNumber(programs::posting::openAmount(session, "R10001", "20240601", "        12")).isZero());
}

TEST_F(VoucherScreens, BillToBillScreenFromTheKeyboard) {
  pv::BillWorkRequest r;
  r.amount = Amount::rupees(900);
  r.account = "R10001";
  r.branch = "000000";
  pv::BillWork work = pv::BillWork::read(session, r);
  // The screen works on this same BillWork, as the check of tdsTotal at the end shows, so work is
  // declared first and outlives it.
  accbilldue s(shell, work);
  EXPECT_EQ(s.windowTitle(), "PARTY :RAM TRADERS,,PUNE");
  EXPECT_FALSE(s.txtamt->isEnabled());
  s.lstbills->list1->setCurrentRowIndex(0);
  // F3 on the chosen bill unlocks the fields and fills in a proposal: all 900 received, and the
  // missing 1000 - 900 = 100 as discount.
  press(s.lstbills->list1, Qt::Key_F3);
  ASSERT_TRUE(s.txtamt->isEnabled());
  EXPECT_EQ(s.txtamt->text(), "900.00");
  EXPECT_EQ(s.txtcd->text(), "C");
  EXPECT_EQ(s.txtdisc->text(), "100.00") << "the short payment proposed as discount";
  s.txtdisc->setText("150");
  EXPECT_FALSE(s.saveAdjust());
  // The discount may not be more than the bill leaves open after the amount: 1000 - 900 = 100, so
  // 150 is refused.
  EXPECT_EQ(messages(), std::vector<std::string>{"Maximum Discount 100.00"});
  s.txtdisc->setText("40");
  s.txttds->setText("70");
  EXPECT_FALSE(s.saveAdjust());
  // The discount counts against the same remainder, so TDS may be at most 1000 - 900 - 40 = 60.
  EXPECT_EQ(messages().back(), "Maximum TDS 60.00");
  s.txttds->setText("60");
  ASSERT_TRUE(s.saveAdjust());
  EXPECT_FALSE(s.txtamt->isEnabled());
  EXPECT_EQ(s.txtadjusted->text(), "900.00");
  // The list pads amounts on the left to line them up, so the leading spaces belong to the
  // expected text.
  EXPECT_EQ(s.lstbills->list1->cellText(0, 4), "      900.00");
  EXPECT_TRUE(s.exitScreen());
  EXPECT_EQ(work.tdsTotal(), Amount::rupees(60));
}

TEST_F(VoucherScreens, BillToBillExitWaitsForTheWholeAmount) {
  pv::BillWorkRequest r;
  r.amount = Amount::rupees(1000);
  r.account = "R10001";
  r.branch = "000000";
  pv::BillWork work = pv::BillWork::read(session, r);
  accbilldue s(shell, work);
  s.selectRow(0);
  s.startAdjust();
  s.txtamt->setText("950");
  // The amount was changed from code, so the step that follows leaving the field is called by hand
  // before the adjustment is saved.
  s.amountLeft();
  ASSERT_TRUE(s.saveAdjust());
  // Only 950 of the 1000 is assigned, so Escape must give the message and not close the work.
  // exitScreen then refuses in the same way.
  press(&s, Qt::Key_Escape);
  EXPECT_EQ(messages().back(), "Amount Not Adjusted Completly ");
  EXPECT_FALSE(s.exitScreen());
  s.selectRow(1);
  s.startAdjust();
  // The on-account row is offered the rest, 1000 - 950 = 50, and once it is saved the exit is
  // allowed.
  EXPECT_EQ(s.txtamt->text(), "50.00");
  ASSERT_TRUE(s.saveAdjust());
  EXPECT_TRUE(s.exitScreen());
}

TEST_F(VoucherScreens, LedgerLineOpensTheVoucherForEditing) {
  {
    // The inner block destroys this entry screen before the ledger is opened, so the voucher can
    // reach the ledger only through the tables.
    accshowadd s(shell, {"C01", "", false, true});
    fill(s, "S10001", "300");
    ASSERT_TRUE(s.save());
  }
  accr::ledger screen(shell);
  screen.cmbaccount->setSeleval("S10001");
  screen.chooseAccount("S10001");
  screen.cmdview->click();
  ASSERT_EQ(screen.lstledger->list1->rowCount(), 1);
  screen.lstledger->list1->setCurrentRowIndex(0);
  std::string caption;
  // drillDown opens the entry modally, and this lambda runs in its place. The cast checks that it
  // is the voucher entry before its amount is changed from 300 to 350.
  modal = [&](QDialog& d) {
    auto* entry = dynamic_cast<accshowadd*>(&d);
    ASSERT_NE(entry, nullptr);
    caption = entry->windowTitle().toStdString();
    entry->txtamt->setText("350");
    EXPECT_TRUE(entry->save());
  };
  screen.drillDown();
  EXPECT_EQ(caption, "PAYMEN VOUCHER MODIFICATION in book (CASH BOOK)");
  // The closing balance is 350 and not 300, so the ledger is read again after the entry returns. A
  // payment to the party stands on the debit side.
  EXPECT_EQ(screen.txtclosing->text().toStdString(), "      350.00 Dr");
}

}  // namespace
}  // namespace orv::forms::acc::testing
