// The godown report screens as a clerk works them on the demo company's two
// godowns (ten phones received into the first, three taken out): View with
// a reversed period, with no godown to choose, and on a period without
// units is refused with the system's message and writes no workbook; a
// period with units opens its register.
#include "forms/invr/rptsgodown.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <string>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/date.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/stock/godown_demo.h"
#include "support/temp_dir.h"

namespace orv::forms::invr::testing {
namespace {

namespace ps = programs::stock;

class GodownScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_godown_screens");
    dir_ = (tmp_->dir / "demo").string();
    data::buildDemo(dir_);
    (void)ps::postDemoGodowns(dir_);
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    data::CompanyGlobals& g = programs::accounts::openDemoCompany(session, dir_);
    start = Date::fromStored(g.dtbegfyr);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The messages said, as text and title.
  std::vector<std::pair<std::string, std::string>> said() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.emplace_back(c.text, c.title);
    return out;
  }
  std::size_t workbooks() const { return ui.callsOf(ScriptedUi::Kind::OpenDocument).size(); }

  static orv::testing::TempDir* tmp_;
  static std::string dir_;
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  Date start;
};

orv::testing::TempDir* GodownScreens::tmp_ = nullptr;
std::string GodownScreens::dir_;

using Said = std::vector<std::pair<std::string, std::string>>;

TEST_F(GodownScreens, TheRegisterRefusesAReversedPeriodAndAPeriodWithoutUnits) {
  for (ps::GodownRegister which : {ps::GodownRegister::Inward, ps::GodownRegister::Outward}) {
    SCOPED_TRACE(which == ps::GodownRegister::Inward ? "inward" : "outward");
    rptsgodownregister screen(shell, which);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.show();  // the godown list takes its first godown as it shows
    ui.calls.clear();
    screen.DATE1->setFrom(start.addDays(20));
    screen.DATE1->setTo(start.addDays(10));
    screen.cmdview->click();
    EXPECT_EQ(said(), (Said{{"Invalid Date Range", "ORV::Error"}}));
    // Before the first unit came in.
    ui.calls.clear();
    screen.DATE1->setFrom(start);
    screen.DATE1->setTo(start.addDays(1));
    screen.cmdview->click();
    EXPECT_EQ(said(), (Said{{"No Transaction!!", "ORV::Error"}}));
    EXPECT_EQ(workbooks(), 0u);
    // The first month holds the ten received and the three taken out.
    ui.calls.clear();
    screen.DATE1->setTo(start.addDays(30));
    screen.cmdview->click();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(workbooks(), 1u);
  }
}

TEST_F(GodownScreens, WithoutAGodownToChooseEveryViewSaysSo) {
  engine::Table& godowns = programs::accounts::companyTable(session, "mgdwn");
  for (godowns.goTop(); !godowns.eof(); godowns.skip()) godowns.deleteRecord();
  rptsgodownregister reg(shell, ps::GodownRegister::Inward);
  reg.DATE1->setFrom(start);
  reg.DATE1->setTo(start.addDays(30));
  rptsgodownstock stock(shell);
  rptsgodownstocklgr ledger(shell);
  ledger.DATE1->setFrom(start);
  ledger.DATE1->setTo(start.addDays(30));
  for (controls::btn* view : {reg.cmdview, stock.Btn1, ledger.Btn1}) {
    view->window()->setAttribute(Qt::WA_DontShowOnScreen);
    view->window()->show();
    ui.calls.clear();
    view->click();
    EXPECT_EQ(said(), (Said{{"Error in Godown List", "ORV::Error"}})) << view->window()->objectName().toStdString();
  }
  EXPECT_EQ(workbooks(), 0u);
}

}  // namespace
}  // namespace orv::forms::invr::testing
