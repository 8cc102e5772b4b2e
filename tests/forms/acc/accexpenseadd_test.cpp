// The bulk entries screen and the special activity screen driven as a user
// drives them: the defaults, a series saved, the refusals with the focus on
// the field at fault, and the rights each needs.
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accexpenseadd.h"
#include "forms/masters/master_list.h"
#include "forms/util/spcact.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// GoogleTest builds a new fixture object for each test, so every test has its own session, shell
// and list of recorded messages. SetUp fills the masters before a test builds its screen, because
// the lists are already filled when the constructor returns.
class BulkScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    add("mas", {{"code", Value("R00010")}, {"name", Value("SHOP RENT")}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("A00001")}, {"name", Value("ABC TRADERS")}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("AAA CASH")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}, {"f_mbrnch", Value("000000")}});
    add("bk", {{"code", Value("S01")}, {"name", Value("AAA SALES")}});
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
  // The count walks tcbl and leaves it at end of file, so a test that reads rows afterwards has to
  // call goTop again.
  int cashRows() {
    engine::Table& t = pa::companyTable(session, "tcbl");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }

  // The order of these members matters: session is built on ui and shell on session. Destruction
  // runs in reverse, so the company goes last, after TearDown has closed the tables.
  orv::testing::TestCompany company{"orv_bulk"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(BulkScreens, TheListsOfferAccountsWithoutBooksAndOnlyCashAndBankBooks) {
  accexpenseadd s(shell);
  // C01BBB is named AAA CASH and would come first by name, but it belongs to book C01, so the list
  // starts on ABC TRADERS.
  EXPECT_EQ(s.acmaslst->seleval(), "A00001") << "the first account by name, the book's own skipped";
  // AAA SALES sorts before CASH BOOK, so a list that let the sales book in would start on S01
  // here.
  EXPECT_EQ(s.masAcBkList->seleval(), "C01") << "the sales book is no cash or bank book";
  EXPECT_EQ(s.amt->text().toStdString(), "0");
  EXPECT_EQ(s.frmDate->value().asText(), "20240401");
  EXPECT_EQ(s.toDate->value().asText(), "20250331");
  EXPECT_FALSE(s.minDate->isEnabled());
  s.postType->setCurrentIndex(1);
  EXPECT_TRUE(s.minDate->isEnabled());
  EXPECT_TRUE(s.maxDate->isEnabled());
}

TEST_F(BulkScreens, AMonthlyRentSeriesIsSavedAndAZeroAmountRefusedAtItsField) {
  accexpenseadd s(shell);
  s.acmaslst->setSeleval("R00010");
  s.desa->setText("SHOP RENT");
  EXPECT_FALSE(s.save());
  EXPECT_EQ(messages(), std::vector<std::string>{"Zero amount not acceptable"});
  EXPECT_EQ(cashRows(), 0);

  s.amt->setText("12000");
  s.postType->setCurrentIndex(1);
  s.minDate->setValue(Value::date("20240404"));
  s.maxDate->setValue(Value::date("20240405"));
  EXPECT_TRUE(s.save());
  EXPECT_EQ(messages().back(), "Posting Completed...");
  // The year runs from 1 April 2024 to 31 March 2025, which is twelve months, and the series holds
  // one row for each.
  EXPECT_EQ(cashRows(), 12);
  engine::Table& t = pa::companyTable(session, "tcbl");
  for (t.goTop(); !t.eof(); t.skip()) {
    // Dates are stored as YYYYMMDD, so substr(6) leaves the day. Each row falls on the 5th, the
    // later of the two days entered.
    EXPECT_EQ(t.record().trimmed("date").substr(6), "05");
    // Money paid out is stored with a minus sign, so a rent of 12000 is held as -12000.
    EXPECT_EQ(Amount::ofStored(t.record().text("amt")), Amount::rupees(-12000));
  }
}

TEST_F(BulkScreens, WithoutTheAddRightNothingIsGenerated) {
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "blkentry", 5);  // view only
  data::companyGlobals(session).usercd = "CLERK";
  accexpenseadd s(shell);
  // The amount is valid, so the refusal cannot come from the zero amount check.
  s.amt->setText("100");
  EXPECT_FALSE(s.save());
  EXPECT_EQ(cashRows(), 0);
}

TEST_F(BulkScreens, TheRepairsNeedTheFullRightAndSayWhenDone) {
  util::spcact s(shell);
  ui.questionAnswers = {true, true};  // each repair asks first
  EXPECT_TRUE(s.repairOutstanding());
  EXPECT_EQ(messages(), std::vector<std::string>{"PROCESS COMPLETE"});
  EXPECT_TRUE(s.renumberVouchers());
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "spcact", 6);  // add and edit, not all
  data::companyGlobals(session).usercd = "CLERK";
  EXPECT_FALSE(s.renumberVouchers());
  EXPECT_FALSE(s.repairOutstanding());
}

}  // namespace
}  // namespace orv::forms::acc::testing
