// The ledger summary and interest calculation screens, driven as a user
// drives them: the choice fills the boxes, Print and View write their
// workbooks, a refused View stores nothing and an empty list disables them.
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/intcalc.h"
#include "forms/accr/lgrsum.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Puts one account, S00001, and one ledger bill into an opened company year, then builds the two
// screens on it, so the values a test expects can be traced to SetUp. A test fills boxes and
// clicks, then looks in two places: the calls recorded by the scripted ui, and the account row
// read back with masField. Rows must be in place before a screen is built, because its choice and
// its enabled buttons are checked straight after construction.
class StatementScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    for (const char* alias : {"mas", "lgr"}) clear(alias);
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}, {"f_msch", Value("B01")},
                {"opbal", Value("-600.00")}, {"intrate", Value("12.50")}, {"crday", Value("20")}});
    add("lgr", {{"unq", Value("S01000001")}, {"date", Value(data::companyGlobals(session).dtbegfyr)},
                {"f_mas", Value("S00001")}, {"amt", Value("-40.00")}, {"f_mbrnch", Value("000000")},
                {"desa", Value("BILL 1")}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  void clear(const char* alias) {
    engine::Table& t = pa::companyTable(session, alias);
    for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
  }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  // Walks the table to S00001 and returns the trimmed field. A missing account gives "?", which
  // cannot be mistaken for a blank field.
  std::string masField(const char* field) {
    engine::Table& t = pa::companyTable(session, "mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == "S00001") return t.trimmed(field);
    return "?";
  }

  // The order of these members matters: ui must exist before session, and session before shell.
  // Destruction runs in reverse, so the company goes after the session that has its tables open.
  orv::testing::TestCompany company{"orv_statements"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(StatementScreens, LedgerSummaryPrintsTheChosenAccount) {
  lgrsum screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Ledger Summary");
  EXPECT_TRUE(screen.cmdprint->isEnabled());
  EXPECT_EQ(screen.lgrmassele->seleval(), "S00001");
  screen.monthly->button(2)->click();
  screen.cmdprint->click();
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

TEST_F(StatementScreens, EmptyListsDisablePrintAndView) {
  // The ledger row from SetUp stays, so it is the lack of accounts that disables the buttons.
  clear("mas");
  lgrsum summary(shell);
  EXPECT_FALSE(summary.cmdprint->isEnabled());
  intcalc interest(shell);
  EXPECT_FALSE(interest.cmdView->isEnabled());
}

TEST_F(StatementScreens, InterestViewRefusesBadBoxesAndStoresOnlyAfterTheChecks) {
  intcalc screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Interest Calculation");
  EXPECT_EQ(screen.mascd(), "S00001");
  EXPECT_EQ(pa::trim(screen.rateofint->text().toStdString()), "12.50");
  EXPECT_EQ(screen.nodyear->value().asNumber(), 365);
  const struct {
    controls::txt* box;
    const char* typed;
  } refused[] = {{screen.rateofint, "100"}, {screen.crday, "100"}, {screen.nodyear, "0"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.typed);
    const QString keep = r.box->text();
    r.box->setText(r.typed);
    // Earlier calls are dropped so that the counts below belong to this click alone.
    ui.calls.clear();
    screen.cmdView->click();
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
    EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
    EXPECT_EQ(masField("intrate"), "12.50");
    // The good value goes back, so the next case is refused for its own box and not for this one.
    r.box->setText(keep);
  }
  // Start after end: the message, and nothing stored.
  screen.rateofint->setText("18");
  // The rate box now holds a valid 18, so a store made before the date check would show up as
  // 18.00 instead of 12.50.
  screen.dtfrom->setValue(Value::date("20990101"));
  ui.calls.clear();
  screen.cmdView->click();
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text, "Starting Date is Greater than upto Date ");
  EXPECT_EQ(masField("intrate"), "12.50");

  screen.dtfrom->setValue(Value::date(data::companyGlobals(session).dtbegfyr));
  ui.calls.clear();
  screen.cmdView->click();
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  // The 18 typed before the refused date is still in the box and is now stored with two decimals,
  // while crday keeps its 20 because the refused 100 was put back.
  EXPECT_EQ(masField("intrate"), "18.00");
  EXPECT_EQ(masField("crday"), "20");
}

}  // namespace
}  // namespace orv::forms::accr::testing
