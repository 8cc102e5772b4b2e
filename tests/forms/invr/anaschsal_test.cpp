// The bill and party analyses' screens worked by keys over a small
// company: the lists taken by typing and Enter, the dates, View.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/invr/anaschsal.h"
#include "forms/invr/salregstyle3.h"
#include "forms/invr/cmana.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using namespace orv::testing;

class AnalysisScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    programs::inv::testing::addDocumentMasters(session);
    // A trade debtor for the party list.
    data::companyGlobals(session).debsch = ",B02";
    programs::inv::testing::addRow(session, "mas", {{"code", "A00009"}, {"name", "ANAND PARTY"}, {"f_msch", "B02"}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  // The open year's first day as typed.
  std::string yearDay() const {
    const std::string d = shell.company.dtbegfyr;
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
  }

  orv::testing::TestCompany company{"orv_anaschsal"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(AnalysisScreens, PartyBillWiseIsWorkedByTypingAndEnter) {
  anamasbnsal screen(shell, true);
  showAndActivate(screen);
  ASSERT_TRUE(holds(screen.bkgrpitlst, focused())) << focusName();
  retype("SALES");
  press(Qt::Key_Return);
  EXPECT_EQ(screen.bkgrpitlst->seleval(), "S01");
  EXPECT_TRUE(holds(screen.maslst, focused())) << "Enter leaves the book for the party: " << focusName();
  retype("ANAND P");
  press(Qt::Key_Return);
  EXPECT_EQ(screen.maslst->seleval(), "A00009");
  // On by Tab: Product Wise, the product list, From and To (a date of the
  // open year typed in each), View, Exit.
  for (QWidget* w : std::initializer_list<QWidget*>{screen.is_prdwise, screen.prdlist, screen.date1}) EXPECT_TRUE(tabTo(w));
  retype(yearDay());
  ASSERT_TRUE(tabTo(screen.date2));
  retype(yearDay());
  for (QWidget* w : std::initializer_list<QWidget*>{screen.cmdview, screen.cmdexit}) EXPECT_TRUE(tabTo(w));
  EXPECT_EQ(screen.options().from, shell.company.dtbegfyr);
}

TEST_F(AnalysisScreens, SchemeScreenTabsThroughSummaryToView) {
  anaschsal screen(shell);
  showAndActivate(screen);
  ASSERT_TRUE(holds(screen.bkgrpitlst, focused())) << focusName();
  ASSERT_TRUE(tabTo(screen.date1));
  retype(yearDay());
  ASSERT_TRUE(tabTo(screen.date2));
  retype(yearDay());
  for (QWidget* w : std::initializer_list<QWidget*>{screen.isSummary, screen.cmdview}) EXPECT_TRUE(tabTo(w));
  EXPECT_FALSE(screen.isSummary->isChecked());
}

}  // namespace
}  // namespace orv::forms::invr::testing
