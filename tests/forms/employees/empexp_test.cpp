// The expense chart on the demo's employees (their sheets, advances and
// voucher saved by the demo's own step): the ledger panel set to the
// voucher's employee for the year, advances against expenses, and "To"
// before the year's end stopping the list while the closing balance
// still counts the later rows; the work chart's moves at either end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/employees/empatt.h"
#include "forms/employees/empexp.h"
#include "forms/mainmenu.h"
#include "programs/employees/employee_demo.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms::employees {
namespace {

using orv::testing::showAndActivate;

// Runs the expense chart and the work chart over demo employees. The demo is built once per
// process, and SetUp copies it into a folder of the test's own, so what one test stores does not
// reach another. A test body is handed to atTheMenu, which opens the first year and runs the body
// from the menu callback, where the screens find an open year.
const std::filesystem::path& employeeDemo() {
  static orv::testing::TempDir made{"orv_employee_demo"};
  // A static initialiser that throws is run again at the next call, so a refused demo fails each
  // test that asks for it, with the refusal as the reason.
  static const bool built = [] {
    const std::string dir = made.str();
    data::buildDemo(dir);
    const programs::employees::DemoEmployees staff = programs::employees::postDemoEmployees(dir);
    if (!staff.refusal.empty()) throw std::runtime_error("demo employees: " + staff.refusal);
    return true;
  }();
  (void)built;
  return made.dir;
}

class EmployeeExpenseScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(employeeDemo(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The session must point at this test's copy before atTheMenu opens a year, or the year would
    // not come from it.
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The body runs inside openYear, through runMenu. The reached flag is asserted afterwards
  // because a callback that never ran would otherwise let a test pass with nothing checked. An
  // ASSERT that fails in the body leaves just that lambda, so the menu is still closed.
  void atTheMenu(const std::function<void()>& work) {
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      work();
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }
  // An unknown name gives an empty code. Callers must assert against that, since an empty code
  // could equal an empty selection.
  std::string employeeCode(const char* name) {
    for (const auto& e : programs::employees::employeeAccounts(session))
      if (e.name == name) return e.code;
    return {};
  }

  orv::testing::TempDir tmp{"orv_employee_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(EmployeeExpenseScreen, ThePanelSetsAdvancesAgainstExpensesAndClosesOverTheWholeYear) {
  atTheMenu([&] {
    empexp screen(shell);
    showAndActivate(screen);
    ASSERT_FALSE(screen.current().empty()) << "the latest voucher is shown";
    const std::string raju = employeeCode(programs::employees::kDemoSalesman);
    ASSERT_FALSE(raju.empty());
    EXPECT_EQ(screen.cmbaccount->seleval(), raju);
    EXPECT_FALSE(screen.cmbaccount->notFound()) << "the panel's list holds the employee";
    EXPECT_EQ(screen.txtemployee->text().toStdString(), programs::employees::kDemoSalesman);
    // Advances of 500.00 (5th) and 300.00 (8th), expenses of 600.00 (9th).
    const auto& whole = screen.shown();
    ASSERT_EQ(whole.lines.size(), 3u);
    EXPECT_EQ(whole.lines[0].amt.text(), "-500.00");
    EXPECT_EQ(whole.lines[1].amt.text(), "-300.00");
    EXPECT_EQ(whole.lines[2].amt.text(), "600.00");
    // -500.00 - 300.00 + 600.00 = -200.00, and a negative balance is shown as Dr.
    EXPECT_EQ(screen.txtclosing->text().trimmed().toStdString(), "200.00 Dr");
    // "To" on the 6th: one line, the closing still counts the 8th and 9th.
    const std::string start(engine::trim(shell.company.dtbegfyr));
    // The year's start is yyyymmdd text, so its first six characters plus "06" give the 6th of the
    // first month.
    screen.txtto->setValue(engine::Value::date(start.substr(0, 6) + "06"));
    screen.view();
    ASSERT_EQ(screen.shown().lines.size(), 1u);
    EXPECT_EQ(screen.shown().lines[0].date, start.substr(0, 6) + "05");
    // A closing taken from the one listed line would read 500.00 Dr.
    EXPECT_EQ(screen.txtclosing->text().trimmed().toStdString(), "200.00 Dr");
    EXPECT_EQ(screen.txtopening->text().trimmed().toStdString(), "0.00 Cr");
  });
}

TEST_F(EmployeeExpenseScreen, TheWorkChartStaysAtEitherEndAndFindsADate) {
  atTheMenu([&] {
    empatt screen(shell);
    showAndActivate(screen);
    const auto entries = screen.entries();
    // An ASSERT, because the steps below index the first, second and last entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(screen.current(), entries.back().unq);
    screen.move(1);
    EXPECT_EQ(screen.current(), entries.back().unq) << "Next at the last sheet stays";
    // From the last of three sheets, index 2, two steps back land exactly on index 0.
    screen.move(-2);
    EXPECT_EQ(screen.current(), entries.front().unq);
    screen.move(-1);
    EXPECT_EQ(screen.current(), entries.front().unq) << "Previous at the first sheet stays";
    screen.move(1);
    EXPECT_EQ(screen.current(), entries[1].unq);
    EXPECT_EQ(screen.grid->rows(), 2) << "both salesmen";
    // The chart stands on the middle sheet here, so reaching the last one proves that find moved
    // it.
    screen.buttons.txtfind->setValue(engine::Value::date(entries.back().date));
    screen.find();
    EXPECT_EQ(screen.current(), entries.back().unq);
    screen.buttons.txtfind->setValue(engine::Value::date(entries.back().date.substr(0, 6) + "07"));
    screen.find();
    EXPECT_EQ(screen.current(), entries.back().unq) << "a date without a sheet: it stays";
    // A count of one also shows that the first, successful find gave no such message.
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, programs::employees::kDateNotFound), 1);
  });
}

}  // namespace
}  // namespace orv::forms::employees
