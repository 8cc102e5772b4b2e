// The depreciation chart screen as a user works it: View writes the chart
// after the rate window, "Yes" posts it, a typed rate outside 0 to 100 goes
// back, and a view-only user sees the rates read only and cannot post.
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/deprichart.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Every test gets its own company holding one asset, FURNITURE, in the FIXED ASSETS group, and one
// depreciation account. The asset carries both of its rates, so a test can tell a stored rate from
// a typed one.
class DepreciationScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    add("sch", {{"code", Value("B09")}, {"name", Value("FIXED ASSETS")}, {"schtype", Value(4)}});
    add("mas", {{"code", Value("F00001")}, {"name", Value("FURNITURE")}, {"f_msch", Value("B09")},
                {"opbal", Value("-20000.00")}, {"deprt", Value("10.00")}, {"deprt1", Value("5.00")}});
    add("mas", {{"code", Value("D00009")}, {"name", Value("DEPRECIATION A/C")}, {"atype", Value(14)}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  // Counts only the tjll rows whose copy is "1", each match adding one to n. The scan leaves the
  // table at its end, so a caller must position it again before reading a row.
  int depreciationLines() {
    engine::Table& t = pa::companyTable(session, "tjll");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("copy") == "1";
    return n;
  }

  // Declared in order of dependence: the session holds ui and the shell is made from the session.
  // Destruction runs in reverse, so the session goes before ui and company.
  orv::testing::TestCompany company{"orv_depscreen"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(DepreciationScreen, ViewAsksTheRatesWritesTheChartAndYesPostsIt) {
  deprichart s(shell);
  EXPECT_FALSE(s.postDate->isEnabled()) << "\"No\" at opening";
  bool readOnly = true;
  s.rateWindow = [&](std::vector<pa::DepreciationAsset>& assets, bool ro) {
    readOnly = ro;
    // A failed ASSERT leaves only this lambda, not the test, but it still keeps assets[0] from
    // being read on an empty list.
    ASSERT_EQ(assets.size(), 1u);
    assets[0].fullRate = Decimal::ofStored("20.00");  // typed in the window
  };
  int shown = 0;
  s.showChart = [&](report::xmlobj&) { ++shown; };
  EXPECT_TRUE(s.view());
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(depreciationLines(), 0) << "\"No\" posts nothing";
  engine::Table& mas = pa::companyTable(session, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "F00001") {
      EXPECT_EQ(Decimal::ofStored(mas.record().text("deprt")), Decimal::ofStored("20"));
      // 20% of the opening 20000 is 4000. The stored 10% would give 2000, so this shows that the
      // typed rate reached the calculation as well as the master.
      EXPECT_EQ(Amount::ofStored(mas.record().text("depamount")), Amount::rupees(4000));
    }

  s.yesNoOpt->button(1)->click();
  EXPECT_TRUE(s.postDate->isEnabled());
  s.postDate->setValue(Value::date("20250331"));
  EXPECT_TRUE(s.view());
  EXPECT_EQ(depreciationLines(), 2);
}

TEST_F(DepreciationScreen, AViewOnlyUserSeesTheRatesReadOnlyAndCannotPost) {
  // Rights and user change before the screen is built, so its constructor and view() both meet the
  // clerk.
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "depcht", 5);
  data::companyGlobals(session).usercd = "CLERK";
  deprichart s(shell);
  bool readOnly = false;
  s.rateWindow = [&](std::vector<pa::DepreciationAsset>&, bool ro) { readOnly = ro; };
  s.showChart = [](report::xmlobj&) {};
  EXPECT_TRUE(s.view());
  EXPECT_TRUE(readOnly);
  s.yesNoOpt->button(1)->click();
  s.postDate->setValue(Value::date("20250331"));
  // The same screen succeeded with "No" above, so the refusal belongs to posting and not to
  // viewing.
  EXPECT_FALSE(s.view());
  EXPECT_EQ(depreciationLines(), 0);
}

TEST_F(DepreciationScreen, TheRateWindowTakesRatesFromZeroToAHundredOnly) {
  std::vector<pa::DepreciationAsset> assets = {{"F00001", "FURNITURE", {}, Decimal::ofStored("10"), Decimal::ofStored("5")}};
  deprirates w(shell, assets, false);
  w.grid->item(0, 1)->setText("150");
  EXPECT_EQ(w.grid->item(0, 1)->text().toStdString(), "10.00") << "refused: back to the stored rate";
  w.grid->item(0, 2)->setText("7.5");
  // Copies the grid back into the caller's vector, which must therefore outlive the window.
  w.takeValues();
  EXPECT_EQ(assets[0].fullRate, Decimal::ofStored("10"));
  EXPECT_EQ(assets[0].halfRate, Decimal::ofStored("7.5"));
  std::vector<pa::DepreciationAsset> locked = assets;
  deprirates r(shell, locked, true);
  EXPECT_FALSE(r.grid->item(0, 1)->flags() & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace orv::forms::accr::testing
