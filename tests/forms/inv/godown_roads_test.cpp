// The godown register's and the chassis transfers' main jobs from the
// company selection by keys alone, on the demo company: "Godown Inward"
// typed in the main menu, a godown chosen, F2 in the register, a unit
// typed and saved; and with PDIENABLE on the same item opens the chassis
// transfers, where a vehicle standing in the main godown is moved to the
// showroom. Only key presses reach the screens; then the stored rows hold
// what the clerk did.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invgodownprdadd.h"
#include "forms/inv/invshowgdwntr_add.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/pdi_demo.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/vehicle_place.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms {
namespace {

using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::retype;
using orv::testing::showAndActivate;
using orv::testing::tabTo;

// The demo firm with its godown units and its vehicles, made once.
const std::filesystem::path& demoTemplate() {
  // Declared before `built`, whose initialiser writes into this folder. Both are static, so the
  // demo is made on the first call only, and the folder stays until the program ends.
  static orv::testing::TempDir made{"orv_godown_roads_demo"};
  static const bool built = [] {
    const std::string dir = made.str();
    data::buildDemo(dir);
    programs::accounts::postDemoDocuments(dir);
    programs::stock::postDemoGodowns(dir);
    const auto vehicles = programs::lines::postDemoVehicles(dir);
    // The PDI demo needs the sales book that the vehicle demo returns, so the vehicles must be
    // posted first.
    const auto pdi = programs::lines::postDemoPdi(dir, vehicles.salesBook);
    if (!pdi.refusal.empty()) ADD_FAILURE() << "the demo's PDI: " << pdi.refusal;
    return true;
  }();
  (void)built;
  return made.dir;
}

// Each test works on its own copy of the demo. Every modal screen is really shown and activated,
// and then worked by the function stored in `screens` under its object name. Screens nest: one
// opened by a key press is finished before that press returns.
class GodownRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied for each test, so a unit or transfer saved by one does not change the counts and
    // serial numbers another expects.
    std::filesystem::copy(demoTemplate(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Written after the copy, so that it replaces any file of that name brought over from the
    // template.
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=1\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      const std::string name = d.objectName().toStdString();
      seen.push_back(name);
      // Key presses go to the widget with the focus, so the screen has to be active before its
      // clerk types.
      showAndActivate(d);
      auto clerk = screens.find(name);
      // A screen nobody expected fails the test and is rejected, so that the form which opened it
      // can go on instead of waiting for keys.
      if (clerk == screens.end()) {
        ADD_FAILURE() << "unexpected screen " << name << " " << ::testing::PrintToString(messages());
        d.reject();
        return;
      }
      clerk->second(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }

  // From the company selection: the menu item typed, Enter; then `check`.
  void road(const char* menuid, const std::function<void()>& before, const std::function<void()>& check) {
    // openYear(0) opens the company and calls runMenu, where the test's work is done. An ASSERT
    // failing in there leaves only that function, and `reached` shows whether the menu was started
    // at all.
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      showAndActivate(menu);
      ASSERT_TRUE(holds(menu.searchBox(), focused()));
      // Runs with the company open and before the item is chosen, so a setting changed here
      // decides which screen the item opens.
      if (before) before();
      std::string caption;
      QTreeWidget* list = menu.mnulist();
      // The test names an item by its id, in column 1, but a clerk types the caption in column 0,
      // so the one is looked up from the other.
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).toStdString() == menuid) caption = list->topLevelItem(i)->text(0).toStdString();
      ASSERT_FALSE(caption.empty()) << menuid << " is not in the menu";
      orv::testing::type(caption);
      // The screens opened by this press have been worked and left when it returns, so `check`
      // reads finished rows.
      press(Qt::Key_Return);
      check();
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }
  // Reaches the button with Tab and presses it with Space, so a button outside the tab order fails
  // the test. The focus is brought back afterwards, since the press may have opened another
  // screen.
  void pressButton(QDialog& d, const char* name) {
    auto* b = d.findChild<controls::btn*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(tabTo(b));
    press(Qt::Key_Space);
    backTo(d);
  }
  // A nested screen may have held the focus, so this one is activated before Escape. A screen that
  // has already closed gets no key, which would otherwise land in another window.
  void leave(QDialog& d) {
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // A table that is not open ends the test with its alias in the message instead of a null
  // pointer.
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  // A day of the open year shown as the date box takes it.
  std::string dayOfYear(int days) const {
    // Counted from the first day of the open year, so the date stays inside it: with a year from
    // 20240401, 20 gives 21 April 2024.
    return Date::fromStored(shell.company.dtbegfyr).addDays(days).display();
  }

  orv::testing::TempDir tmp{"orv_godown_roads"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::map<std::string, std::function<void(QDialog&)>> screens;
  std::vector<std::string> seen;
  std::string noted;  // the vehicle moved
};

// Three screens in a row: the godown is selected, F2 in the register opens the entry, and the
// entry saves one unit. The text is typed in small letters and expected in capitals in the stored
// row.
TEST_F(GodownRoads, AUnitTakenIntoAGodownBySelectionRegisterAndEntry) {
  screens["invgdwnslc"] = [this](QDialog& d) {
    pressButton(d, "cmdcontinue");  // the first godown by name: MAIN GODOWN
    leave(d);
  };
  screens["invgodownshow"] = [this](QDialog& d) {
    press(Qt::Key_F2);
    leave(d);
  };
  screens["invgodownprdadd"] = [this](QDialog& d) {
    auto& e = dynamic_cast<inv::invgodownprdadd&>(d);
    ASSERT_TRUE(holds(e.txtdate, focused())) << "the entry starts at the date";
    retype(dayOfYear(20));
    ASSERT_TRUE(tabTo(e.txtserial));
    orv::testing::type("imei99");
    ASSERT_TRUE(tabTo(e.txtperson));
    orv::testing::type("suresh");
    ASSERT_TRUE(tabTo(e.txtcolor));
    orv::testing::type("white");
    ASSERT_TRUE(tabTo(e.cmdsave));
    press(Qt::Key_Space);
    EXPECT_FALSE(e.lastSaved().empty()) << ::testing::PrintToString(messages());
    EXPECT_TRUE(d.isVisible()) << "a new unit leaves the entry open for the next";
    leave(d);
  };
  road("gdwnin", {}, [this] {
    EXPECT_EQ(seen, (std::vector<std::string>{"invgdwnslc", "invgodownshow", "invgodownprdadd"}));
    engine::Table& in = table("tgdin");
    // The flag is needed because the checks sit inside the loop: without it, a unit that was never
    // stored would pass unnoticed.
    bool found = false;
    for (in.setOrder(""), in.goTop(); !in.eof(); in.skip())
      if (in.trimmed("batch") == "IMEI99") {
        found = true;
        EXPECT_EQ(in.trimmed("f_mgdwn"), "G00001");
        EXPECT_EQ(in.trimmed("person"), "SURESH");
        EXPECT_EQ(in.trimmed("color"), "WHITE");
        EXPECT_EQ(in.trimmed("date"), Date::fromStored(shell.company.dtbegfyr).addDays(20).stored());
        EXPECT_EQ(in.trimmed("unq"), "000000011") << "after the demo's ten units";
      }
    EXPECT_TRUE(found) << ::testing::PrintToString(messages());
  });
}

// The same menu item opens the transfers here because PDIENABLE is switched on before it is
// chosen.
TEST_F(GodownRoads, AChassisTransferWithPdiEnabled) {
  screens["invshowgdwntr"] = [this](QDialog& d) {
    press(Qt::Key_F2);
    leave(d);
  };
  screens["invshowgdwntr_add"] = [this](QDialog& d) {
    auto& e = dynamic_cast<inv::invshowgdwntr_add&>(d);
    ASSERT_TRUE(holds(e.txtslno, focused())) << "the entry starts at the serial number";
    EXPECT_EQ(e.txtslno->text().trimmed().toStdString(), "2") << "after the demo's transfer 1";
    press(Qt::Key_Tab);
    ASSERT_TRUE(holds(e.txtdate, focused()));
    retype(dayOfYear(70));
    ASSERT_TRUE(tabTo(e.cmbfrom));
    retype("MAIN");
    // Enter accepts the godown and moves on to the next box, which the following check relies on
    // before it types the destination.
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(e.cmbto, focused()));
    retype("SHOW");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(e.cmbmodel));
    retype("CITY");
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(e.cmbpdi, focused())) << "the vehicle comes after the model";
    // Kept in the fixture because the entry is gone by the time the stored rows are checked.
    noted = e.cmbpdi->seleval();
    EXPECT_FALSE(noted.empty()) << "the model's vehicles in the main godown";
    ASSERT_TRUE(tabTo(e.cmdsave));
    press(Qt::Key_Space);
    EXPECT_FALSE(e.lastSaved().empty()) << ::testing::PrintToString(messages());
    leave(d);
  };
  road("gdwnin", [this] { shell.company.PDIENABLE = true; }, [this] {
    EXPECT_EQ(seen, (std::vector<std::string>{"invshowgdwntr", "invshowgdwntr_add"}));
    ASSERT_FALSE(noted.empty());
    // The demo's one transfer and the one just saved.
    EXPECT_EQ(table("tgdtrn").count(), 2u) << ::testing::PrintToString(messages());
    // The places are asked for on the transfer's own date, day 70 as typed in the entry, so the
    // move must count from that very day.
    const std::string day = Date::fromStored(shell.company.dtbegfyr).addDays(70).stored();
    bool inShowroom = false;
    for (const programs::stock::VehiclePlace& p : programs::stock::vehiclePlaces(session, day))
      if (p.vehicle == noted) inShowroom = p.godown == "G00003";
    EXPECT_TRUE(inShowroom) << "the vehicle stands in the showroom from the transfer's date";
  });
}

}  // namespace
}  // namespace orv::forms
