// The main job of each menu area, from the company selection by keys
// alone, on the demo company: the clerk types the menu item's caption in
// the main menu's "Option Choosed" box, works every screen that opens with
// Tab, Enter, Space, the function keys and typed text, and leaves each with
// Esc. Only key presses reach the screens: each goes to the control that has
// the focus. Then the stored rows (and the workbook a report wrote) hold
// what the clerk did.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/journal/demo_journal.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/file_bytes.h"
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
using orv::testing::type;

class KeyboardRoads;
using Clerk = std::function<void(KeyboardRoads&, QDialog&)>;

// One road: the menu item typed, the menu group the installation starts
// on, what the clerk does at each screen (by its name), and what must be
// stored at the end.
struct RoadCase {
  const char* name;
  const char* menuid;
  int softrun;
  std::map<std::string, Clerk> screens;
  std::function<void(KeyboardRoads&)> before;  // at the menu, before the item is typed
  std::function<void(KeyboardRoads&)> check;
};

void PrintTo(const RoadCase& road, std::ostream* os) { *os << road.name; }

// The demo as `orv-admin demo` makes it: documents, openings, vouchers
// and the journal.
void buildFullDemo(const std::string& dir) {
  data::buildDemo(dir);
  programs::accounts::postDemoDocuments(dir);
  programs::accounts::postDemoOpenings(dir);
  programs::vouchers::postDemoVouchers(dir);
  programs::journal::postDemoJournal(dir);
}

class KeyboardRoads : public ::testing::TestWithParam<RoadCase> {
 public:
  void SetUp() override {
    buildFullDemo(tmp.str());
    // The installation starts on the road's menu group, as its orv.ini says.
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=" << road.softrun << "\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void work(QDialog& d) {
    const std::string name = d.objectName().toStdString();
    seen.push_back(name);
    showAndActivate(d);
    auto clerk = road.screens.find(name);
    if (clerk == road.screens.end()) {
      ADD_FAILURE() << "unexpected screen " << name << " " << ::testing::PrintToString(messages());
      d.reject();
      return;
    }
    clerk->second(*this, d);
  }

  // Tab to the button named `name` of `d` and press it with Space; then the
  // screen it opened has closed and `d` is the active window again.
  void pressButton(QDialog& d, const char* name) {
    auto* b = d.findChild<controls::btn*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name << " " << ::testing::PrintToString(messages());
    ASSERT_TRUE(tabTo(b));
    press(Qt::Key_Space);
    backTo(d);
  }
  // Esc, unless the screen has closed already.
  void leave(QDialog& d) {
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // The workbooks shown, in order: their text as written.
  std::vector<std::string> workbooks() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) {
      std::filesystem::path p(c.text);
      if (!std::filesystem::exists(p)) p.replace_extension(".xls");
      out.push_back(orv::testing::readFile(p.string()));
    }
    return out;
  }
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }

  orv::testing::TempDir tmp{"orv_keyboard_roads"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  RoadCase road = GetParam();
  std::vector<std::string> seen;
  std::map<std::string, std::string> noted;  // what a case keeps between its screens
};

// ---- the report roads: each prints, and the workbook holds the report

// A report whose screen prints from its first page: the buttons pressed
// in order, then Esc.
Clerk buttons(std::vector<const char*> names) {
  return [names](KeyboardRoads& r, QDialog& d) {
    for (const char* n : names) {
      r.pressButton(d, n);
      if (::testing::Test::HasFatalFailure()) return;
    }
    r.leave(d);
  };
}

// The one workbook written holds every text of `wanted`.
std::function<void(KeyboardRoads&)> workbookHolds(std::vector<std::string> wanted) {
  return [wanted](KeyboardRoads& r) {
    const std::vector<std::string> books = r.workbooks();
    ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
    for (const std::string& w : wanted)
      EXPECT_NE(books[0].find(w), std::string::npos) << "the workbook lacks \"" << w << "\"";
  };
}

std::vector<RoadCase> roads() {
  std::vector<RoadCase> out;
  out.push_back({"day book print", "jcbbuk", 4, {{"jcbbuk", buttons({"cmdview", "Btn1"})}}, {},
                 workbookHolds({"DAY BOOK"})});
  out.push_back({"trial balance print", "tbal", 4, {{"bpt_trial", buttons({"cmdbuild", "cmdprint"})}}, {},
                 workbookHolds({"TRIAL BALANCE"})});
  out.push_back({"balance sheet print", "bs", 4, {{"bpt", buttons({"cmdprint"})}}, {},
                 workbookHolds({"BALANCE SHEET"})});
  return out;
}

TEST_P(KeyboardRoads, FromTheCompanySelectionByKeysAlone) {
  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    showAndActivate(menu);
    ASSERT_TRUE(holds(menu.searchBox(), focused())) << "the menu starts in \"Option Choosed\"";
    if (road.before) road.before(*this);
    std::string caption;
    QTreeWidget* list = menu.mnulist();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1).toStdString() == road.menuid) caption = list->topLevelItem(i)->text(0).toStdString();
    ASSERT_FALSE(caption.empty()) << road.menuid << " is not in the menu of group " << road.softrun;
    type(caption);
    press(Qt::Key_Return);
    ASSERT_FALSE(seen.empty() && road.menuid != std::string("reclgr")) << "no screen opened "
                                                                       << ::testing::PrintToString(messages());
    road.check(*this);
    if (menu.isVisible()) menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  ASSERT_TRUE(reached);
}

INSTANTIATE_TEST_SUITE_P(MenuAreas, KeyboardRoads, ::testing::ValuesIn(roads()),
                         [](const ::testing::TestParamInfo<RoadCase>& i) {
                           std::string n;
                           for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

}  // namespace
}  // namespace orv::forms
