// The day book, journal register and bill receipts screens driven as a user
// drives them: refusals of bad input, the view's lists and boxes, the prints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/registers.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Checks three registers over two cash book rows, a receipt of 40.00 and a payment of 65.50 in May
// 2024. The day book works in two steps: a view reads the period and keeps the result, and its
// lists and its print then work from that result. The journal register prints directly, and the
// bill receipts screen is only viewed here. Refusals are read as messages from the scripted UI and
// prints as opened documents.
class RegisterScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    for (const char* alias : {"mas", "tcbl", "tjll", "twslh", "olgr"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}});
    // The sign of the amount decides the side: 40 is a receipt and goes to the left list, while
    // -65.5 is a payment and goes to the right one.
    add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"date", Value("20240501")},
                 {"amt", Value(40.0)}, {"f_mas", Value("S00001")}, {"vn", Value(3.0)}});
    add("tcbl", {{"unq", Value("000002")}, {"f_mbook", Value("C01")}, {"date", Value("20240502")},
                 {"amt", Value(-65.5)}, {"f_mas", Value("S00001")}, {"vn", Value(4.0)}});
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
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
  std::size_t opened() { return ui.callsOf(ScriptedUi::Kind::OpenDocument).size(); }

  orv::testing::TestCompany company{"orv_registers"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(RegisterScreens, DayBookRefusesBadDatesAndPrintsOnlyAfterAView) {
  jcbbuk form(shell);
  // Printing before any view is refused, as there is no result to print yet.
  form.Btn1->click();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Click on View to Generate Preview"}));
  EXPECT_EQ(opened(), 0u);

  struct {
    const char* name;
    const char* from;
    const char* to;
  } bad[] = {{"empty from", "", "31/05/2024"}, {"impossible to", "01/05/2024", "31/02/2024"}};
  for (const auto& c : bad) {
    ui.calls.clear();
    // Set as text rather than as a date, because a day such as 31 February can only reach the
    // screen as typed text.
    form.DATE1->Date1->setText(c.from);
    form.DATE1->date2->setText(c.to);
    EXPECT_FALSE(form.view()) << c.name;
    EXPECT_EQ(messages().size(), 1u) << c.name;
    // No view has succeeded so far, so a refused one must leave the screen without a book.
    EXPECT_FALSE(form.book().has_value()) << c.name;
  }

  ui.calls.clear();
  form.DATE1->setFrom(Date(2024, 5, 1));
  form.DATE1->setTo(Date(2024, 5, 31));
  form.cmdview->click();
  ASSERT_TRUE(form.book().has_value());
  EXPECT_EQ(form.hd->value().asText(), "DAY BOOK FROM 01/05/2024 TO 31/05/2024");
  // Stops the test if the list is empty, because item() would then return null and the next lines
  // would read through it.
  ASSERT_EQ(form.lschlst->rowCount(), 1);
  EXPECT_EQ(form.lschlst->item(0, 2)->text(), "SHYAM");
  EXPECT_EQ(form.lschlst->item(0, 3)->text(), "40.00");
  ASSERT_EQ(form.rschlst->rowCount(), 1);
  // The voucher number is padded on the left to six characters.
  EXPECT_EQ(form.rschlst->item(0, 1)->text(), "     4");
  // Cash went below zero: the closing stands on the left.
  EXPECT_FALSE(form.diffLeft->isHidden());
  EXPECT_TRUE(form.diffRight->isHidden());
  // 40.00 received less 65.50 paid is -25.50. Shown on the left as 25.50, it brings that side to
  // 40.00 + 25.50 = 65.50, equal to the payments.
  EXPECT_DOUBLE_EQ(form.diffLeft->value().asNumber(), 25.5);
  EXPECT_DOUBLE_EQ(form.ltot->value().asNumber(), 65.5);
  EXPECT_TRUE(form.opbalLeft->isHidden());  // a zero opening shows on the right

  form.lastpg->setValue(Value(-1.0));
  form.Btn1->click();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Last Page No. must be a whole number from 0"}));
  // The calls were last cleared before the view, so this also shows that the view itself opened no
  // document.
  EXPECT_EQ(opened(), 0u);
  form.lastpg->setValue(Value(3.0));
  form.Btn1->click();
  EXPECT_EQ(opened(), 1u);
}

// F5 in a list shows it again as the last View left it; a row saved since
// comes only with the next View.
TEST_F(RegisterScreens, DayBookListsReadAgainOnF5FromTheLastView) {
  jcbbuk form(shell);
  form.DATE1->setFrom(Date(2024, 5, 1));
  form.DATE1->setTo(Date(2024, 5, 31));
  ASSERT_TRUE(form.view());
  // Saved after the view and inside its period, so F5 would show two receipts if it read the table
  // again.
  add("tcbl", {{"unq", Value("000003")}, {"f_mbook", Value("C01")}, {"date", Value("20240503")},
               {"amt", Value(12.0)}, {"f_mas", Value("S00001")}, {"vn", Value(5.0)}});
  // Emptied by hand so that the row found afterwards can only have been put there by F5.
  form.lschlst->setRowCount(0);
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(form.lschlst, &f5);
  ASSERT_EQ(form.lschlst->rowCount(), 1);
  EXPECT_EQ(form.lschlst->item(0, 3)->text(), "40.00");
  // A new view does read the table, so the receipt of 12 joins the one of 40.
  ASSERT_TRUE(form.view());
  EXPECT_EQ(form.lschlst->rowCount(), 2);
}

// At the window sizes the screens take (the smallest is the screen check's
// 1024x768 layout), both lists show their Amount column whole.
TEST_F(RegisterScreens, DayBookListsShowTheAmountColumnWholeAtEverySize) {
  jcbbuk form(shell);
  for (const QSize size : {QSize(832, 510), QSize(1000, 640), QSize(1366, 740)}) {
    form.resize(size);
    form.show();
    // Lets the pending resize and layout events run first; the column positions measured below
    // depend on them.
    QApplication::processEvents();
    for (QTableWidget* list : {static_cast<QTableWidget*>(form.lschlst), static_cast<QTableWidget*>(form.rschlst)}) {
      // This is the right edge of the Amount column within the visible area. If it went past the
      // viewport's width, the amounts would be cut off or need scrolling.
      const int right = list->columnViewportPosition(3) + list->columnWidth(3);
      EXPECT_LE(right, list->viewport()->width()) << size.width() << "x" << size.height();
      // Keeps the column from passing the check above merely by being squeezed too narrow.
      EXPECT_GE(list->columnWidth(3), 100) << size.width() << "x" << size.height();
    }
  }
  form.hide();
}

TEST_F(RegisterScreens, RegistersWithoutTransactionsSaySoAndShowNothing) {
  // The two cash book rows from SetUp are still there and must count for neither of these screens.
  jrprpt journal(shell);
  EXPECT_FALSE(journal.print());
  billrecdtl bills(shell);
  EXPECT_FALSE(bills.view());
  EXPECT_EQ(messages(), (std::vector<std::string>{"No Transaction Found", "No Transaction Found"}));
  EXPECT_EQ(opened(), 0u);
}

TEST_F(RegisterScreens, JournalRegisterPrintsAndShowsTheNextRow) {
  // The test sets no dates on the screen, so the row is placed on the first day of the open year.
  add("tjll", {{"unq", Value("000001")}, {"f_mbook", Value("J01")}, {"f_mas", Value("S00001")},
               {"date", Value(shell.company.dtbegfyr)}, {"amt", Value(-10.0)}});
  jrprpt journal(shell);
  EXPECT_TRUE(journal.print());
  EXPECT_EQ(opened(), 1u);
  EXPECT_GT(journal.lstadrow->value().asNumber(), 7);
}

}  // namespace
}  // namespace orv::forms::accr::testing
