// The service centre's two reports from the company selection by keys
// alone, on the full demo year made as a service centre: the handset's
// serial log (the model and the serial typed in their lists, the four
// moves listed) and its retailer's service stock ledger (the model and the
// party typed, View, the workbook); every screen left with Esc.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/srvmanage.h"
#include "forms/invr/srvbchlog.h"
#include "forms/invr/srvstklgr.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "programs/demo_year.h"
#include "report/xlsx_package.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms {
namespace {

using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

// Builds one demo year on first use, copies it into a fresh folder for a test and drives the
// program from company selection down through nested modal screens. The fixture replaces the modal
// runner with one that looks up a handler in screens by the dialog's object name and records the
// name in seen. A test must store its report's handler before it calls fromTheServiceMenu, which
// adds the handler of the service menu and opens the year. The names to type are read from the
// open tables, so the handlers take them from the fixture when they run.
const std::filesystem::path& serviceLogRoadDemo() {
  static orv::testing::TempDir made{"orv_srv_log_road_demo"};
  // The initializer of a local static runs once, at the first call. A refusal is thrown, and
  // because a static whose initializer throws stays uninitialized, a later call tries the build
  // again.
  static const bool built = [] {
    std::ostringstream steps;
    const std::string refusal = programs::buildDemoYear(made.str(), {5}, steps);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    return true;
  }();
  (void)built;
  return made.dir;
}

class ServiceLogRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screens work on this copy, so what one test writes does not reach the shared demo folder
    // or the next test.
    std::filesystem::copy(serviceLogRoadDemo(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=1\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    // Runs a dialog's handler in place of a modal loop. A screen opened by a handler comes through
    // here again, nested inside the first.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      const std::string name = d.objectName().toStdString();
      // Noted before the lookup, so an unexpected screen shows in seen as well as failing the
      // test.
      seen.push_back(name);
      showAndActivate(d);
      auto clerk = screens.find(name);
      if (clerk == screens.end()) {
        ADD_FAILURE() << "unexpected screen " << name;
        d.reject();
        return;
      }
      clerk->second(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void leave(QDialog& d) {
    backTo(d);
    // The key press names no window, so it is sent only while the dialog is still up; otherwise it
    // could go to the screen beneath.
    if (d.isVisible()) press(Qt::Key_Escape);
  }
  // The trimmed `field` of the first row of `alias` whose `key` is `value`.
  std::string field(const char* alias, const char* key, const std::string& value, const char* wanted) {
    // The alias must already be open, as the result is dereferenced unchecked. The scan changes
    // the table's order and leaves its record pointer on the match, or at the end when nothing
    // matches.
    engine::Table& t = *session.workspace().byAlias(alias);
    for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(key) == value) return t.trimmed(wanted);
    return {};
  }
  // The handset of the demo's service round: its model's and retailer's names, its serial.
  void noteTheHandset() {
    // Follows the codes to names: the WRR row of tsrvl gives the model code and prd its name, and
    // mas does the same for the party. The first match is taken, so the first WRR rows of tsrvl
    // and tsrvd must be of the same handset.
    const std::string model = field("tsrvl", "f_mbook", "WRR", "f_mprd");
    modelName = field("prd", "code", model, "name");
    partyName = field("mas", "code", field("tsrvl", "f_mbook", "WRR", "f_mas"), "name");
    serial = field("BATCH", "code", field("tsrvd", "f_mbook", "WRR", "f_mbatch"), "batch");
  }
  // The service centre's menu from the main menu, its button `button` pressed.
  void fromTheServiceMenu(controls::btn* inv::srvmanage::*button) {
    // The button is a pointer to member, captured by value, because the menu screen it belongs to
    // does not exist yet.
    screens["srvmanage"] = [this, button](QDialog& d) {
      auto& menuScreen = static_cast<inv::srvmanage&>(d);
      ASSERT_TRUE(tabTo(menuScreen.*button));
      press(Qt::Key_Space);
      leave(d);
    };
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    // Sets reached so that a menu that was never run fails below instead of skipping these checks
    // unnoticed.
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      showAndActivate(menu);
      // Read here because the year is open by now, and the report's handler, which runs later,
      // types these names.
      noteTheHandset();
      std::string caption;
      QTreeWidget* list = menu.mnulist();
      // Column 1 holds the program name and column 0 the caption. Finding the caption by name
      // keeps the test free of the menu's wording.
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).toStdString() == "srvmanage") caption = list->topLevelItem(i)->text(0).toStdString();
      ASSERT_FALSE(caption.empty()) << "srvmanage is not in the menu";
      type(caption);
      press(Qt::Key_Return);
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }

  orv::testing::TempDir tmp{"orv_srv_log_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> seen;
  std::string modelName, partyName, serial;
  std::map<std::string, std::function<void(QDialog&)>> screens;
};

TEST_F(ServiceLogRoad, TheHandsetsFourMovesByKeys) {
  std::vector<std::string> rows;
  screens["srvbchlog"] = [&](QDialog& d) {
    auto& s = static_cast<invr::srvbchlog&>(d);
    ASSERT_TRUE(holds(s.prdlist, focused()));
    // The serial list may not have been built yet, so a null List1 passes as well as an empty one.
    EXPECT_TRUE(!s.bchlist->List1 || s.bchlist->List1->rowCount() == 0) << "no serial before a model";
    EXPECT_EQ(s.lstlog->list1->rowCount(), 0);
    type(modelName);
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(s.bchlist, focused()));
    type(serial);
    press(Qt::Key_Return);
    // Columns 5 and 6 are joined with a slash, so "Rec. From" and "Retailer" become "Rec.
    // From/Retailer". The order of the rows is compared too.
    for (int i = 0; i < s.lstlog->list1->rowCount(); ++i)
      rows.push_back(s.lstlog->list1->cellText(i, 5) + "/" + s.lstlog->list1->cellText(i, 6));
    leave(d);
  };
  fromTheServiceMenu(&inv::srvmanage::cmdlog);
  EXPECT_EQ(seen, (std::vector<std::string>{"srvmanage", "srvbchlog"}));
  EXPECT_EQ(rows, (std::vector<std::string>{"Rec. From/Retailer", "Issue To/Ser.Centre", "Rec. From/Ser.Centre",
                                            "Issue To/Retailer"}))
      << modelName << " " << serial;
}

using ServiceStockLedgerRoad = ServiceLogRoad;

TEST_F(ServiceStockLedgerRoad, TheRetailersLedgerByKeys) {
  screens["srvstklgr"] = [&](QDialog& d) {
    auto& s = static_cast<invr::srvstklgr&>(d);
    ASSERT_TRUE(holds(s.prdlist, focused()));
    type(modelName);
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(s.maslist, focused()));
    type(partyName);
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(s.cmdview));
    press(Qt::Key_Space);
    leave(d);
  };
  fromTheServiceMenu(&inv::srvmanage::cmdledger);
  EXPECT_EQ(seen, (std::vector<std::string>{"srvmanage", "srvstklgr"}));
  // The scripted interface records the workbook's path as the text of the call, and the file is
  // read from there.
  const auto docs = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(docs.size(), 1u);
  const report::XlsxPackage book = report::XlsxPackage::read(std::filesystem::path(docs[0].text));
  // Cell text can sit in the shared strings or in the sheet itself, so both are searched. The
  // shared strings part is optional and is asked for first.
  const std::string text = (book.has("xl/sharedStrings.xml") ? book.part("xl/sharedStrings.xml") : std::string()) +
                           book.part("xl/worksheets/sheet1.xml");
  for (const std::string& wanted : {std::string("Stock Ledger"), "Model : " + modelName, "Party: " + partyName,
                                    std::string("Opening..."), std::string("Total:")})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
}

}  // namespace
}  // namespace orv::forms
