// The insurance screens: the policy browser and entry, the due list on 15
// March 2024, the payment browser and entry, and their fit on the two
// screen sizes.
#include <QApplication>
#include <QKeyEvent>

#include "../masters/masters_fixture.h"
#include "forms/insure/i_mas.h"
#include "forms/insure/i_masadd.h"
#include "forms/insure/i_trn.h"
#include "forms/insure/i_trnadd.h"
#include "forms/insure/i_warn.h"
#include "forms/masters/code_master_entry.h"
#include "support/keyboard.h"

namespace orv::forms::insure::testing {
namespace {

namespace pi = programs::insurance;
using engine::Value;
using masters::testing::MasterScreens;

// Saves policies and payments through the program's own save functions, opens the browsers,
// entries and due list on them, and checks both the boxes and the stored rows. An entry opens from
// inside a browser's add or edit, so a test first hands whenOpened the steps to run there, then
// makes the call. The opened counter and the recorded messages tell whether an entry appeared or
// the action was refused. Answers to questions are likewise queued before the call that asks.
class InsuranceScreens : public MasterScreens {
 protected:
  // Saves a monthly policy issued on 1 January 2023 and returns its key. Tests rely on both facts:
  // the month is the step by which the due list rolls, and the issue date is what a recomputed due
  // date would start from. A refused save fails the test but does not stop it.
  std::string policy(const char* name, const char* due, char type = 'L', const char* mdate = "20400101") {
    pi::Policy p;
    p.name = name;
    p.company = "LIC";
    p.policytype = type;
    p.amt = Amount::rupees(100000);
    p.idate = "20230101";
    p.mdate = mdate;
    p.duedate = due;
    p.insttype = 'M';
    const pi::SaveResult r = pi::savePolicy(session, p, "20240401");
    EXPECT_TRUE(r.saved()) << ::testing::PrintToString(messages());
    return r.key;
  }
  // The code must be the key of a policy already saved, as returned by policy().
  std::string payment(const std::string& code, const char* date, std::int64_t rupees) {
    pi::Payment p;
    p.policy = code;
    p.date = date;
    p.amt = Amount::rupees(rupees);
    const pi::SaveResult r = pi::savePayment(session, p);
    EXPECT_TRUE(r.saved()) << ::testing::PrintToString(messages());
    return r.key;
  }
  // Setting a list's index from code moves no focus, so the screen's work on leaving a box has to
  // be set off by sending the event itself.
  static void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
  }
};

TEST_F(InsuranceScreens, PolicyAddedWithItsFirstDueDateAndShownInTheBrowser) {
  i_mas list(shell);
  EXPECT_EQ(list.current(), "");
  // These steps are just registered here; they run during list.add() below, and the opened count
  // afterwards proves that they did.
  whenOpened<i_masadd>([&](i_masadd& e) {
    EXPECT_EQ(e.lblmode->text(), "Add Mode");
    EXPECT_EQ(e.cmbpolicytype->currentText(), "Life Insuracne");
    EXPECT_EQ(e.cmbinsttype->currentText(), "Quarterly");
    EXPECT_EQ(e.txtwarnbef->text(), "10");
    EXPECT_EQ(e.txtwarnaft->text(), "10");
    EXPECT_EQ(e.txtamt->integerDigits(), pi::kAmountDigits) << "a longer amount is refused at the box";
    EXPECT_EQ(e.txtwarnbef->integerDigits(), pi::kWarnDigits);
    // The refused save leaves the entry usable, and the same dialog is filled in and saved below.
    EXPECT_FALSE(e.save()) << "blank name";
    EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{pi::kBlankName, "ORV :: Error"}));
    e.txtname->setText("jeevan anand 77");
    e.txtcompany->setText("lic of india");
    e.txtamt->setText("250000");
    e.txtidate->setText("31/01/2024");
    // The 31st is chosen because February lacks it: one month on from 31 January 2024 is clamped
    // to the 29th, 2024 being a leap year.
    e.cmbinsttype->setCurrentIndex(0);  // Monthly
    leave(e.cmbinsttype);
    EXPECT_EQ(e.txtduedate->text(), "29/02/2024") << "issue date + 1 month, clamped";
    e.cmbinsttype->setCurrentIndex(4);  // One Time
    leave(e.cmbinsttype);
    // One Time takes the issue date as it stands. Coming back to the 31st after the 29th shows
    // that the sum starts from the issue date and not from the previous due date.
    EXPECT_EQ(e.txtduedate->text(), "31/01/2024") << "recomputed each time the list is left";
    e.cmbinsttype->setCurrentIndex(3);  // Yearly
    leave(e.cmbinsttype);
    EXPECT_EQ(e.txtduedate->text(), "31/01/2025");
    EXPECT_TRUE(e.save()) << ::testing::PrintToString(messages());
    EXPECT_EQ(e.result(), QDialog::Accepted) << "closes after the save";
    // The entry hands the new policy's code back, and the browser stands on that code after the
    // add.
    EXPECT_EQ(e.handOver().code21, "000001");
  });
  list.add();
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(list.rows().size(), 1u);
  EXPECT_EQ(list.current(), "000001");
  EXPECT_EQ(list.shown("name")->text(), "JEEVAN ANAND 77");
  EXPECT_EQ(list.shown("policytype")->text(), "Life Insurance");
  EXPECT_EQ(list.shown("insttype")->text(), "Yearly");
  EXPECT_EQ(list.shown("duedate")->text(), "31/01/2025");
  EXPECT_EQ(list.shown("amt")->text(), "250000.00");
}

struct InsuranceEditCase {
  const char* name;
  int insttype;     // the index chosen in edit mode
  int policytype;   // the index chosen, -1 to keep
  // Whether the maturity date and amount boxes are still enabled once the lists have been left.
  bool maturityOpen;
};

// GoogleTest finds this by argument type, so it must stay in the struct's namespace; a failure
// then names the case instead of dumping bytes.
void PrintTo(const InsuranceEditCase& c, std::ostream* os) { *os << c.name; }

class InsurancePolicyEdit : public InsuranceScreens, public ::testing::WithParamInterface<InsuranceEditCase> {};

TEST_P(InsurancePolicyEdit, KeepsTheDueDateAndClosesMaturityForGeneral) {
  const InsuranceEditCase& c = GetParam();
  const std::string code = policy("JEEVAN 1", "20240415");
  i_mas list(shell);
  whenOpened<i_masadd>([&](i_masadd& e) {
    EXPECT_EQ(e.lblmode->text(), "Edit Mode");
    EXPECT_EQ(e.txtduedate->text(), "15/04/2024");
    EXPECT_EQ(e.cmbinsttype->currentText(), "Monthly");
    if (c.policytype >= 0) {
      e.cmbpolicytype->setCurrentIndex(c.policytype);
      leave(e.cmbpolicytype);
    }
    e.cmbinsttype->setCurrentIndex(c.insttype);
    leave(e.cmbinsttype);
    // The dates are picked to tell the two apart: a yearly recompute from the issue date of 1
    // January 2023 would give 01/01/2024.
    EXPECT_EQ(e.txtduedate->text(), "15/04/2024") << "an edit never recomputes the due date";
    EXPECT_EQ(e.txtmdate->isEnabled(), c.maturityOpen);
    EXPECT_EQ(e.txtmamt->isEnabled(), c.maturityOpen);
    // Going back to Life does not enable the boxes again. General is then chosen once more so that
    // the save is made for the case under test.
    if (c.policytype == 0) {
      e.cmbpolicytype->setCurrentIndex(1);
      leave(e.cmbpolicytype);
      EXPECT_FALSE(e.txtmdate->isEnabled()) << "nothing opens them again";
      e.cmbpolicytype->setCurrentIndex(0);
    }
    EXPECT_TRUE(e.save());
  });
  list.edit();
  const auto rows = rowsWith("insmas", "code", code);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].trimmed("duedate"), "20240415");
  EXPECT_EQ(rows[0].trimmed("mdate"), "20400101") << "a closed maturity box is still saved";
}

INSTANTIATE_TEST_SUITE_P(Cases, InsurancePolicyEdit,
                         ::testing::Values(InsuranceEditCase{"MonthlyToYearly", 3, -1, true},
                                           InsuranceEditCase{"MonthlyToOneTime", 4, -1, true},
                                           InsuranceEditCase{"LifeToGeneral", 1, 0, false}),
                         [](const ::testing::TestParamInfo<InsuranceEditCase>& i) { return std::string(i.param.name); });

TEST_F(InsuranceScreens, PolicyWithAPaymentIsNotDeletedAndNoQuestionIsAsked) {
  // The paid policy is saved first but sorts second by name, so row order and saving order differ
  // and the row selected below is surely the one by name.
  const std::string paid = policy("B PAID", "20240415");
  policy("A FREE", "20240415");
  payment(paid, "20240410", 500);
  i_mas list(shell);
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.shown("name")->text(), "A FREE") << "stands on the first by name";
  list.selectRow(1);
  ASSERT_EQ(list.current(), paid);
  ui.calls.clear();
  list.del();
  // Exactly one message, the refusal: the payment is checked before the question would be put.
  EXPECT_EQ(messages(), (masters::testing::Messages{{pi::kTransactionExists, "ORV :: Message"}}));
  EXPECT_EQ(list.rows().size(), 2u);
  list.selectRow(0);
  ui.calls.clear();
  // The answer has to be queued before del(), which asks its question and goes on within the one
  // call.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  list.del();
  EXPECT_EQ(messages(), (masters::testing::Messages{{"Want to Delete this Record !! ", "ORV :: Message"}}));
  ASSERT_EQ(list.rows().size(), 1u);
  EXPECT_EQ(list.current(), paid);
}

// With 15 March as today the window is ten days either way, 5 to 25 March, both ends included. The
// 4th has just passed out of it and is rolled on, the 5th and 25th are listed, and the 26th is too
// early. The general policy is neither rolled nor listed, and the one without a maturity date is
// not listed although its 10 March lies inside.
TEST_F(InsuranceScreens, DueListRollsThenListsInItsColours) {
  const std::string rolled = policy("ROLLED", "20240304");
  policy("LISTED PAST", "20240305");
  policy("LISTED AHEAD", "20240325");
  policy("NOT YET", "20240326");
  policy("GENERAL", "20240101", 'G');
  policy("NO MATURITY", "20240310", 'L', "");
  // Building the screen does the rolling and the listing, so the stored dates can be checked at
  // once. Today is passed in, which keeps the result independent of the day the test runs.
  i_warn due(shell, Date(2024, 3, 15));
  // One month on from 4 March is 4 April, beyond the window, so the rolled policy is missing from
  // the list as well.
  EXPECT_EQ(rowsWith("insmas", "code", rolled).front().trimmed("duedate"), "20240404");
  ASSERT_EQ(due.grdpolicy->rowCount(), 2);
  EXPECT_EQ(due.grdpolicy->item(0, 0)->text(), "LISTED PAST");
  EXPECT_EQ(due.grdpolicy->item(0, 2)->text(), "05/03/2024");
  EXPECT_EQ(due.grdpolicy->item(0, 1)->background().color(), i_warn::lightRed());
  EXPECT_EQ(due.grdpolicy->item(1, 0)->text(), "LISTED AHEAD");
  EXPECT_EQ(due.grdpolicy->item(1, 2)->background().color(), i_warn::lightGreen());
  EXPECT_EQ(rowsWith("insmas", "name", "GENERAL").front().trimmed("duedate"), "20240101");
}

TEST_F(InsuranceScreens, BrowserShowsTheLastPaymentByDateAndPagesWithinTheEnds) {
  i_trn browser(shell);
  ui.calls.clear();
  // No policy exists yet, so add() stops with the message before an entry is opened.
  browser.add();
  EXPECT_EQ(messages(), (masters::testing::Messages{{pi::kNoPolicy, "ORV :: Error"}}));
  EXPECT_EQ(opened, 0);
  const std::string code = policy("JEEVAN 5", "20240415");
  payment(code, "20240601", 100);
  payment(code, "20240701", 200);
  whenOpened<i_trnadd>([&](i_trnadd& e) {
    EXPECT_EQ(e.lblmode->text(), "Add Mode");
    EXPECT_EQ(e.cmbpaymode->currentText(), "Cash");
    EXPECT_FALSE(e.txtbank->isEnabled());
    EXPECT_EQ(e.txtcompany->text(), "LIC") << "the first policy's insurer";
    // The date lies before both saved payments, so the order of saving and the order by date
    // disagree.
    e.txtdate->setValue(Value::date("20240501"));
    e.txtamt->setText("150");
    EXPECT_TRUE(e.save()) << ::testing::PrintToString(messages());
  });
  browser.add();
  ASSERT_EQ(browser.rows().size(), 3u);
  EXPECT_EQ(browser.txtdate->text(), "01/07/2024") << "a back-dated payment is not the one shown";
  EXPECT_EQ(browser.txtamt->text(), "200.00");
  auto key = [&](int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&browser, &e);
  };
  // By date the rows are 1 May with 150, 1 June with 100 and 1 July with 200, and the browser
  // stands on the last.
  key(Qt::Key_PageDown);
  EXPECT_EQ(browser.txtdate->text(), "01/07/2024") << "stays on the last";
  key(Qt::Key_PageUp);
  EXPECT_EQ(browser.txtdate->text(), "01/06/2024");
  key(Qt::Key_PageUp);
  // The press before this one reached 1 May; this one meets the first row and must change nothing.
  key(Qt::Key_PageUp);
  EXPECT_EQ(browser.txtdate->text(), "01/05/2024") << "stays on the first";
  EXPECT_EQ(browser.txtamt->text(), "150.00");
}

TEST_F(InsuranceScreens, ChequeEditedToCashKeepsItsBankAndDeletingTheOnlyPaymentLeavesNothing) {
  const std::string code = policy("JEEVAN 6", "20240415");
  pi::Payment p;
  p.policy = code;
  p.date = "20240410";
  p.amt = Amount::rupees(900);
  // The stored letter B is shown as Cheque, and C, checked after the edit, as Cash. The cheque
  // date is left unset for the check on its empty box.
  p.paymode = 'B';
  p.bank = "SBI";
  p.chqno = 4455;
  const std::string unq = pi::savePayment(session, p).key;
  i_trn browser(shell);
  EXPECT_EQ(browser.txtpaymode->text(), "Cheque");
  EXPECT_EQ(browser.txtchqdate->text(), "") << "an empty cheque date is shown empty";
  whenOpened<i_trnadd>([&](i_trnadd& e) {
    EXPECT_EQ(e.lblmode->text(), "Edit Mode");
    EXPECT_EQ(e.cmbpaymode->currentText(), "Cheque");
    EXPECT_TRUE(e.txtbank->isEnabled());
    EXPECT_EQ(e.txtchqno->text(), "4455");
    // The cheque boxes follow the change of index itself, so no focus event is needed here, unlike
    // with the policy type list.
    e.cmbpaymode->setCurrentIndex(0);
    EXPECT_FALSE(e.txtchqno->isEnabled());
    EXPECT_TRUE(e.save());
  });
  browser.edit();
  const auto rows = rowsWith("instrn", "unq", unq);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].trimmed("paymode"), "C");
  // Closing the boxes does not blank them: bank and cheque number are saved with the cash payment.
  EXPECT_EQ(rows[0].trimmed("bank"), "SBI");
  EXPECT_EQ(rows[0].number("chqno"), 4455);
  EXPECT_EQ(browser.txtpaymode->text(), "Cash");

  ui.messageAnswers.push_back(MsgAnswer::Yes);
  browser.del();
  EXPECT_EQ(browser.current(), "");
  EXPECT_EQ(browser.txtpolicy->text(), "");
  EXPECT_EQ(browser.txtamt->text(), "");
  ui.calls.clear();
  // The edit above raised the counter, so it is reset to show that the next one opens nothing.
  opened = 0;
  browser.edit();
  browser.del();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(messages().empty()) << "Edit and Del do nothing";
}

TEST_F(InsuranceScreens, PaymentButtonsCheckTheirRights) {
  const std::string code = policy("JEEVAN 7", "20240415");
  payment(code, "20240410", 100);
  workAsClerk("instrn", 5);  // may open, may not write
  i_trn browser(shell);
  // The three buttons are pressed through member pointers. Three messages and no entry mean that
  // each was refused, and the row count below shows that del() removed nothing.
  for (auto press : {&i_trn::add, &i_trn::edit, &i_trn::del}) (browser.*press)();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(messages().size(), 3u);
  for (const auto& m : messages()) EXPECT_EQ(m.first, "You are not authorized");
  EXPECT_EQ(rowsWith("instrn", "f_insmas", code).size(), 1u);
}

struct InsuranceFitCase {
  const char* name;
  // The cases are made before any fixture exists, so they carry a function that builds the screen
  // once the test has its shell.
  std::function<std::unique_ptr<QDialog>(Shell&)> make;
};
void PrintTo(const InsuranceFitCase& c, std::ostream* os) { *os << c.name; }

class InsuranceScreensFit : public MasterScreens, public ::testing::WithParamInterface<InsuranceFitCase> {};

TEST_P(InsuranceScreensFit, AtBothScreenSizes) {
  std::unique_ptr<QDialog> screen = GetParam().make(shell);
  // One screen object is tried at both sizes in turn, so the second check meets it as the first
  // left it.
  for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
    std::string why;
    EXPECT_TRUE(masters::fitsScreen(*screen, size, &why)) << size.width() << ": " << why;
  }
}

// The entries get empty hand-overs, and the due list a fixed day so that its content does not vary
// with the calendar.
INSTANTIATE_TEST_SUITE_P(
    Screens, InsuranceScreensFit,
    ::testing::Values(
        InsuranceFitCase{"i_mas", [](Shell& s) { return std::make_unique<i_mas>(s); }},
        InsuranceFitCase{"i_masadd", [](Shell& s) { return std::make_unique<i_masadd>(s, PolicyHandOver{}); }},
        InsuranceFitCase{"i_warn", [](Shell& s) { return std::make_unique<i_warn>(s, Date(2024, 3, 15)); }},
        InsuranceFitCase{"i_trn", [](Shell& s) { return std::make_unique<i_trn>(s); }},
        InsuranceFitCase{"i_trnadd", [](Shell& s) { return std::make_unique<i_trnadd>(s, PaymentHandOver{}); }}),
    [](const ::testing::TestParamInfo<InsuranceFitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::forms::insure::testing
