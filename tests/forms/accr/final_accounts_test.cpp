// The final accounts screen, the annexure and the ledger opened from it,
// driven as a user drives them, over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../controls/events.h"

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/annex.h"
#include "forms/accr/bpt.h"
#include "forms/accr/lgr_anex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Sets up one small set of books for each test, works out the balances as on 31 May 2024 and
// checks the screens against totals that can be added up by hand. Ledger amounts are positive for
// credits and negative for debits, so sales are 500 and purchases -300. A build stores the closing
// balances in the account master, where clbal() reads them back. A screen that opens another goes
// through the `modal` hook, which is where a test inspects the second one. One bill is dated in
// June, so a build as on a later date shows up as a different balance.
class FinalScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    // The opened year's own rows are removed from these tables, so the totals expected below come
    // from the rows added here alone.
    for (const char* alias : {"mas", "sch", "stc", "lgr", "bk", "tcbl", "agm"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    add("sch", {{"code", Value("A01")}, {"name", Value("CAPITAL")}});
    add("sch", {{"code", Value("B01")}, {"name", Value("SUNDRY DEBTORS")}, {"anex", Value("A")}});
    add("sch", {{"code", Value("C01")}, {"name", Value("SALES")}});
    add("sch", {{"code", Value("C02")}, {"name", Value("PURCHASES")}});
    add("agm", {{"code", Value("G01")}, {"name", Value("WHOLESALE")}});
    add("mas", {{"code", Value("O00001")}, {"name", Value("OWNER")}, {"f_msch", Value("A01")}, {"opbal", Value(100.0)}});
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAM")}, {"f_msch", Value("B01")}, {"f_magm", Value("G01")},
                {"city", Value("NASIK")}, {"add1", Value("MG ROAD")}});
    add("mas", {{"code", Value("S00001")}, {"name", Value("SALES A/C")}, {"f_msch", Value("C01")}});
    add("mas", {{"code", Value("P00001")}, {"name", Value("PURCHASE A/C")}, {"f_msch", Value("C02")},
                {"f_magm", Value("G01")}});
    // The account code is the book code C01 followed by BBB. It puts an account book among the
    // debtors: the annexure lists it with a debit of 100.00 but refuses to open it.
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}, {"f_msch", Value("B01")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}});
    add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"date", Value("20240401")},
                 {"amt", Value(100.0)}, {"f_mas", Value("C01BBB")}});
    ledger("R00001", "20240501", -500, "S01000001", "BILL 1");
    ledger("S00001", "20240501", 500, "S01000001", "BILL 1");
    ledger("P00001", "20240502", -300, "P01000002", "PURCHASE");
    ledger("O00001", "20240502", 300, "P01000002", "PURCHASE");
    ledger("R00001", "20240510", 200, "C01000003", "RECEIVED");
    ledger("O00001", "20240510", -200, "C01000003", "RECEIVED");
    ledger("R00001", "20240620", -50, "S01000004", "BILL 2");  // after the May figures
    ledger("S00001", "20240620", 50, "S01000004", "BILL 2");
    pa::setTrialBalanceDate(session, "20240531");
    // Must come after the rows above, because it turns them into closing balances. RAM becomes
    // -500 + 200 = -300 and OWNER 100 + 300 - 200 = 200.
    pa::trialbld(session, false, "20240531");
    // `modal` is looked up when a screen is opened, not now, so a test can set it later in its
    // body. With none set the call returns at once and no test waits for a user.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  void ledger(const std::string& account, const std::string& date, double amt, const std::string& unq,
              const std::string& desa) {
    add("lgr", {{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value(account)}, {"amt", Value(amt)},
                {"f_mbrnch", Value("000000")}, {"desa", Value(desa)}});
  }
  // Reads what the last build stored and does not add up the ledger. An unknown code gives -1,
  // which is none of the balances the tests expect, so a missing account fails the comparison.
  double clbal(const std::string& code) {
    engine::Table& t = pa::companyTable(session, "mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.number("clbal");
    return -1;
  }
  // Holds the messages since `ui.calls` was last cleared, in order. Comparing the whole list
  // therefore also proves that no extra message was shown.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Cells are trimmed so that the expected names and amounts can be written without padding; the
  // order of the rows is kept and is part of what the tests compare.
  static std::vector<std::string> column(controls::lst* list, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < list->rowCount(); ++r) out.push_back(std::string(engine::trim(list->cellText(r, col))));
    return out;
  }

  // The order of these members matters: the session is built on `ui` and the shell on the session.
  // Destruction runs the other way, so the company outlives the session that has its tables open.
  orv::testing::TestCompany company{"orv_final"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
};

TEST_F(FinalScreens, TradingShowsBothSidesAndItsResultUnderTheFiguresDate) {
  bpt screen(shell, pa::FinalStatement::Trading);
  EXPECT_EQ(screen.txtheading->text().toStdString(), "TRADING A/C AS ON 31/05/2024");
  EXPECT_EQ(column(screen.lstleft->list1, 0), std::vector<std::string>{"PURCHASES"});
  EXPECT_EQ(column(screen.lstright->list1, 0), std::vector<std::string>{"SALES"});
  EXPECT_EQ(column(screen.lstright->list1, 2), std::vector<std::string>{"500.00"});
  // Sales 500 less purchases 300: a gross profit of 200 on the left only.
  EXPECT_FALSE(screen.lblresultl->isHidden());
  EXPECT_TRUE(screen.lblresultr->isHidden());
  EXPECT_EQ(screen.lblresultl->text().toStdString(), "GROSS PROFIT");
  EXPECT_EQ(screen.txtresultl->text().toStdString(), "200.00");
  // Purchases of 300 plus the gross profit of 200 bring the left side level with the sales of 500.
  EXPECT_EQ(screen.txtltotal->text().toStdString(), "500.00");
  EXPECT_TRUE(screen.lblgrossl->isHidden());
  EXPECT_TRUE(screen.lblgrossr->isHidden());
}

TEST_F(FinalScreens, RebuildShowsTheRebuiltDateAndRefusesAnImpossibleOne) {
  bpt screen(shell, pa::FinalStatement::ProfitAndLoss);
  for (const char* typed : {"", "31/02/2024", "45/13/2024"}) {
    SCOPED_TRACE(typed);
    // Without this the second pass would find two messages and fail the comparison with a single
    // one.
    ui.calls.clear();
    screen.txtdate->setText(typed);
    screen.cmdrebuild->click();
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Date"});
    EXPECT_EQ(pa::figuresDate(session), "20240531");  // nothing was built
  }
  screen.txtdate->setText("30/06/2024");
  screen.cmdrebuild->click();
  // The June bill of 50 now falls within the date, so sales are 550 and, less purchases of 300,
  // give the gross profit of 250 checked below.
  EXPECT_EQ(pa::figuresDate(session), "20240630");
  EXPECT_EQ(pa::trialBalanceDate(session), "20240531");  // the form's Build date stays
  EXPECT_EQ(screen.txtheading->text().toStdString(), "PROFIT & LOSS A/C AS ON 30/06/2024");
  EXPECT_EQ(screen.txtdate->value().asText(), "20240630");
  EXPECT_EQ(shell.company.date2, "20240630");
  // Gross profit 250 brought in on the right; nothing else in the account.
  EXPECT_EQ(screen.lblgrossr->text().toStdString(), "GROSS PROFIT");
  EXPECT_EQ(screen.txtgrossr->text().toStdString(), "250.00");
  EXPECT_EQ(screen.lblresultl->text().toStdString(), "NET PROFIT");
  EXPECT_EQ(screen.txtrtotal->text().toStdString(), "250.00");
}

TEST_F(FinalScreens, ScheduleOpensItsAnnexureAndTheScreenRebuildsAsOnItsDate) {
  bpt screen(shell, pa::FinalStatement::BalanceSheet);
  // Assets: the debtors (RAM 300 Dr, CASH 100 Dr); liabilities: capital 200.
  EXPECT_EQ(column(screen.lstright->list1, 0), std::vector<std::string>{"SUNDRY DEBTORS"});
  // Assets of 300 + 100 = 400 stand against capital of 200, so the missing 200 is shown on the
  // left, the shorter side.
  EXPECT_EQ(screen.lblresultl->text().toStdString(), "DIFFERENCE IN BALANCE SHEET");
  EXPECT_EQ(screen.txtresultl->text().toStdString(), "200.00");
  shell.company.date2 = "20250331";  // another report's date
  bool shown = false;
  // A failed ASSERT in here leaves only the lambda, not the test. `shown` tells the test body that
  // a screen was opened and that it was an annexure.
  modal = [&](QDialog& d) {
    auto* a = qobject_cast<annex*>(&d);
    ASSERT_NE(a, nullptr);
    shown = true;
    EXPECT_EQ(a->schedule(), "B01");
    EXPECT_EQ(a->asOn(), "20240531");
    EXPECT_EQ(a->lstannex->list1->rowCount(), 2);
  };
  screen.lstright->list1->setFocus();
  controls::testing::key(screen.lstright->list1, Qt::Key_F3);
  EXPECT_TRUE(shown);
  EXPECT_EQ(shell.menu.asch21, "B01");
  EXPECT_EQ(pa::figuresDate(session), "20240531");
  // A build as on the date2 planted above would have given -500 + 200 - 50 = -350.
  EXPECT_DOUBLE_EQ(clbal("R00001"), -300);  // the June bill is after the figures' date
}

TEST_F(FinalScreens, PrintWritesTheStatementInTheChosenPaper) {
  bpt screen(shell, pa::FinalStatement::Trading);
  screen.optpaper->button(2)->click();
  screen.cmdprint->click();
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  // Stops the test before `opened[0]` is read, which would be out of range if the print had shown
  // nothing.
  ASSERT_EQ(opened.size(), 1u);
  std::filesystem::path xml(opened[0].text);
  // The file beside the opened workbook is the one SetUp asked to keep, and it can be searched as
  // plain text. If it could not be read, `text` would be empty and the heading check would fail,
  // so the checks for absent words cannot pass unnoticed.
  std::ifstream in(xml.replace_extension(".xls"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("TRADING A/C AS ON 31/05/2024"), std::string::npos);
  // Portrait: no annexure column heading, no landscape page.
  EXPECT_EQ(text.find("ANNEX"), std::string::npos);
  EXPECT_EQ(text.find("Landscape"), std::string::npos);
  EXPECT_NE(text.find("GROSS PROFIT"), std::string::npos);
}

TEST_F(FinalScreens, AnnexureModesAreExclusiveAndBookAccountsDoNotOpen) {
  annex screen(shell, "B01", "");
  EXPECT_TRUE(screen.chkschedule->isChecked());
  EXPECT_FALSE(screen.chkgroup->isChecked());
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(column(screen.lstannex->list1, 0), (std::vector<std::string>{"CASH", "RAM"}));
  EXPECT_EQ(screen.txtdr->text().trimmed().toStdString(), "400.00");
  screen.chkgroup->click();
  EXPECT_FALSE(screen.chkschedule->isChecked());
  // Grouping goes by f_magm, not by schedule: PURCHASE A/C and RAM both carry G01, while CASH has
  // no group and drops out.
  EXPECT_EQ(column(screen.lstannex->list1, 0), (std::vector<std::string>{"PURCHASE A/C", "RAM"}));
  screen.chkgroup->click();  // unticking it lists by schedule again
  EXPECT_TRUE(screen.chkschedule->isChecked());
  EXPECT_EQ(screen.lstannex->list1->rowCount(), 2);
  // Row 0 is CASH, since the accounts are listed by name.
  screen.lstannex->list1->setCurrentRowIndex(0);
  controls::testing::key(screen.lstannex->list1, Qt::Key_F3);
  EXPECT_EQ(messages(), std::vector<std::string>{"Account Books Selected"});
  screen.cmdprint->click();
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(screen.txtlines->text().toStdString(), "11");  // seven heading rows, two accounts, the totals
}

TEST_F(FinalScreens, AnnexureFromTheMenuRemembersTheLastSchedule) {
  {
    // The block destroys the first screen before the second is built, so the choice has to be
    // remembered outside the screen itself.
    annex first(shell, "", "");
    EXPECT_EQ(first.schedule(), "A01");  // the first schedule with a balance by name
    first.cmbschedule->gotevent();
    // The schedules run by name, CAPITAL and then PURCHASES, so row 1 is C02 although SALES has
    // the lower code C01.
    first.cmbschedule->List1->setCurrentRowIndex(1);
    controls::testing::key(first.cmbschedule->Text1, Qt::Key_Return);
    EXPECT_EQ(first.schedule(), "C02");
  }
  annex second(shell, "", "");
  EXPECT_EQ(second.schedule(), "C02");
  EXPECT_EQ(column(second.lstannex->list1, 0), std::vector<std::string>{"PURCHASE A/C"});
  // A schedule handed in by the caller wins over the remembered C02.
  annex handed(shell, "B01", "");
  EXPECT_EQ(handed.schedule(), "B01");
}

TEST_F(FinalScreens, LedgerFromTheAnnexureEndsAtTheFiguresDateAndOpensVouchersOnly) {
  // The lock date lies after RAM's cash line of 10 May, which is why opening that voucher is
  // refused below.
  shell.company.ACCTLOCKDT = "20240515";
  bool shown = false;
  modal = [&](QDialog& d) {
    auto* l = qobject_cast<lgr_anex*>(&d);
    ASSERT_NE(l, nullptr);
    shown = true;
    EXPECT_EQ(l->windowTitle().toStdString(), "Ledger");
    EXPECT_EQ(l->txtaccount->text().toStdString(), "RAM,MG ROAD,NASIK");
    EXPECT_EQ(l->txtfrom->value().asText(), "20240401");
    EXPECT_EQ(l->txtto->value().asText(), "20240531");
    ASSERT_EQ(l->lstledger->list1->rowCount(), 2);  // the June bill is left out
    EXPECT_EQ(l->lstledger->list1->cellText(0, 0), "01/05/2024");
    // The bill of 500 less the 200 received leaves 300 on the debit side. The text is compared
    // with its leading blanks.
    EXPECT_EQ(l->txtclosing->text().toStdString(), "      300.00 Dr");
    // A document line opens nothing; a cash line of the locked period is refused.
    l->lstledger->list1->setCurrentRowIndex(0);
    l->drillDown();
    EXPECT_TRUE(messages().empty());
    // This line's number, C01000003, begins with the code of the cash book; the bill's S01 has no
    // row in the book table.
    l->lstledger->list1->setCurrentRowIndex(1);
    EXPECT_EQ(l->txtbook->text().toStdString(), "CASH BOOK");
    l->drillDown();
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Date Invoked !!     "});
  };
  shell.company.date2 = "20250331";
  annex screen(shell, "B01", "");
  // Row 1 is RAM; row 0 is CASH, which would be refused as an account book.
  screen.lstannex->list1->setCurrentRowIndex(1);
  controls::testing::key(screen.lstannex->list1, Qt::Key_Return);
  EXPECT_TRUE(shown);
  // Built again as on the date of the figures shown, whatever the report date held.
  EXPECT_EQ(pa::figuresDate(session), "20240531");
  EXPECT_EQ(shell.company.date2, "20240531");
  EXPECT_DOUBLE_EQ(clbal("R00001"), -300);
  // The ledger wrote no running balance into the shared rows.
  engine::Table& lgr = pa::companyTable(session, "lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_EQ(lgr.number("bal"), 0.0);
}

// Figures stored before any build recorded its date (both dates blank): a
// drill-down does not build again, as a blank date would give the openings
// alone.
TEST_F(FinalScreens, WithoutARecordedDateTheDrillDownBuildsNothing) {
  engine::Table& para = pa::companyTable(session, "mpara");
  // Blanking the dates of these two records is what makes statementDate() empty. The ASSERT after
  // the loop confirms that before the drill-down is tried.
  for (std::uint32_t record : {2u, 3u}) {
    para.go(record);
    para.replace("date", Value::date(""));
  }
  ASSERT_EQ(pa::statementDate(session), "");
  modal = [](QDialog&) {};
  annex screen(shell, "B01", "");
  screen.lstannex->list1->setCurrentRowIndex(1);
  controls::testing::key(screen.lstannex->list1, Qt::Key_Return);
  // A build from the openings alone would leave RAM at 0 and OWNER at 100. The balances from
  // SetUp's build, -300 and 200, show that none ran.
  EXPECT_DOUBLE_EQ(clbal("R00001"), -300);
  EXPECT_DOUBLE_EQ(clbal("O00001"), 200);
}

}  // namespace
}  // namespace orv::forms::accr::testing
