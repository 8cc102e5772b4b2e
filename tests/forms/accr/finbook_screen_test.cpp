// The cash and bank book reports driven as a user drives them: the book
// choice and its refusal, the branch choice handed on, bad dates and page
// numbers refused before anything is read, and a print that shows its
// workbook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/accr/finbook.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Runs the book selection form and the reports it leads to over a single cash book holding one
// receipt of 40. The selection tests replace the form's `openReport` callback, so they see which
// report, book and branch would be handed on without building a report. The print tests construct
// the report screens directly with a book and a branch. Results are read from the scripted UI: a
// refusal leaves a message, and a successful print leaves an opened document.
class BookReportScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    for (const char* alias : {"mas", "tcbl", "bk"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}});
    // Dated on the first day of the year and given the session's own branch, so a print from the
    // start of the year finds a row to list.
    add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"date", Value(shell.company.dtbegfyr)},
                 {"amt", Value(40.0)}, {"cd", Value("C")}, {"f_mas", Value("S00001")},
                 {"f_mbrnch", Value(session.globals().branchcode)}});
    // Any dialog passed to this hook returns at once, so no test waits for a user.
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

  orv::testing::TestCompany company{"orv_book_reports"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(BookReportScreens, NoBookOfTheKindIsRefusedAndNothingOpens) {
  // The only book is C01, so asking for books of kind B leaves nothing to choose. Each of the four
  // buttons must then refuse by itself, which gives the same message four times.
  shell.menu.bk1 = "B";
  finbkslc form(shell);
  int reports = 0;
  form.openReport = [&](const char*, const BookChoice&) { ++reports; };
  for (controls::btn* b : {form.cmdfinbook, form.cmdrecreg, form.cmdpayreg, form.cmdcntreg}) b->click();
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(messages(), std::vector<std::string>(4, "No Books defined or selected, please check"));
}

TEST_F(BookReportScreens, EachButtonOpensItsReportOnTheBookAndBranchChosen) {
  shell.menu.bk1 = "C";
  finbkslc form(shell);
  std::vector<std::string> got;
  // Takes the place of opening the report and writes down the screen, the book and, in brackets,
  // the branch, so an empty branch shows as [].
  form.openReport = [&](const char* screen, const BookChoice& c) { got.push_back(std::string(screen) + " " + c.book + " [" + c.branch + "]"); };
  const std::string branch = session.globals().branchcode;
  form.cmdfinbook->click();
  form.cmdrecreg->click();
  form.cmdpayreg->click();
  // Ticked after three clicks on purpose: the first three reports carry the session's branch, and
  // the fourth gets an empty one, meaning all branches.
  form.Branchselect->allBranches->setChecked(true);
  form.cmdcntreg->click();
  EXPECT_EQ(got, (std::vector<std::string>{"accr/finbook C01 [" + branch + "]", "accr/recpayreg:1 C01 [" + branch + "]",
                                           "accr/recpayreg:2 C01 [" + branch + "]", "accr/recpaycnt C01 []"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(BookReportScreens, BookPrintRefusesBadInputThenPrints) {
  finbook form(shell, {"C01", ""});
  const Date start = Date::fromStored(shell.company.dtbegfyr);
  struct {
    const char* name;
    std::string from;
    double lastPage;
  } bad[] = {{"from before the year", start.addDays(-1).stored(), 0},
             {"empty from", "", 0},
             {"to after the year", "", 0},
             {"negative last page", start.stored(), -1}};
  for (const auto& c : bad) {
    ui.calls.clear();
    // The case is recognised by its name, so this text must stay the same as the table entry. It
    // gets the year's first day as its start and the day after the year's end as its finish.
    const bool toCase = std::string(c.name) == "to after the year";
    form.dtfrm->setValue(toCase ? Value::date(start.stored()) : c.from.empty() ? Value("") : Value::date(c.from));
    form.dtto->setValue(Value::date(toCase ? Date::fromStored(shell.company.dtendfyr).addDays(1).stored()
                                           : shell.company.dtendfyr));
    form.alastpg->setValue(Value(c.lastPage));
    EXPECT_FALSE(form.print()) << c.name;
    EXPECT_EQ(messages().size(), 1u) << c.name;
  }
  EXPECT_EQ(opened(), 0u);
  ui.calls.clear();
  // Only the start date and the page number need mending: the last case left the end date at the
  // end of the year, which is valid.
  form.dtfrm->setValue(Value::date(start.stored()));
  form.alastpg->setValue(Value(2.0));
  // The calls are not cleared between the styles, so the three prints add up to three opened
  // workbooks and an empty message list covers them all.
  for (int style = 1; style <= 3; ++style) {
    form.printStyle->button(style)->setChecked(true);
    EXPECT_TRUE(form.print()) << style;
  }
  EXPECT_EQ(opened(), 3u);
  EXPECT_TRUE(messages().empty());
  EXPECT_GT(form.lstadrow->value().asNumber(), 7);
}

TEST_F(BookReportScreens, RegistersNameTheirKindAndSayWhenEmpty) {
  recpayreg receipts(shell, {"C01", ""}, pa::RegisterKind::Receipts);
  EXPECT_EQ(receipts.windowTitle(), "Receipt Registor");
  EXPECT_TRUE(receipts.print());
  // Nothing was entered for B01, so the print finds no rows, but the title is set all the same.
  // For this book the payments kind is titled as withdrawals.
  recpayreg withdrawals(shell, {"B01", ""}, pa::RegisterKind::Payments);
  EXPECT_EQ(withdrawals.windowTitle(), "Withdrawls Registor");
  EXPECT_FALSE(withdrawals.print());
  // The book's one row is against a party, SHYAM, so the contra report has nothing to list.
  recpaycnt contra(shell, {"C01", ""});
  EXPECT_FALSE(contra.print());
  EXPECT_EQ(messages(), (std::vector<std::string>{"No Transaction Found", "No Transaction Found"}));
  EXPECT_EQ(opened(), 1u);
}

}  // namespace
}  // namespace orv::forms::accr::testing
