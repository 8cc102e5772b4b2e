// The year end from the keyboard alone, on the demo company opened as the
// desktop program opens it (the company selection's own opening, its data
// path with a closing backslash): the clerk types "YEAR END" into the main
// menu's "Option Choosed" box, keeps the offered year-end date, types the
// new folder, reaches "Proceed" with Tab, answers the questions, and the
// menu closes. Then the company selection lists the new year, which opens,
// and its trial balance on its first day balances.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "forms/util/yearend.h"
#include "lib/amount.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/trialbld.h"
#include "support/temp_dir.h"

namespace orv::forms::util {
namespace {

namespace fs = std::filesystem;

// One road: the new folder typed and what the year end then does.
struct Road {
  const char* name;
  const char* folder;  // typed in "New Data Path", from the installation
  bool made;           // the year end runs to its end
  const char* says;    // part of the message that refuses it
};

const Road kRoads[] = {
    // The installation's own name for a company-year folder (code + year).
    {"into a folder named as the installation names them", "data/DT2027", true, ""},
    {"into a short folder name", "data/DX27", false, "Invalid Path      \nThe new year's path must have at least 11"},
    {"into a folder name of seven characters", "data/DT20277", false,
     "Invalid Data Directory\nThe new folder's name (the last part of the path, here \"DT20277\") must have 4 to 6"},
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class YearEndRoad : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    // The installation started on its utilities menu, where "Year End" is.
    std::ofstream(tmp.dir / "orv.ini", std::ios::trunc) << "softrun=6\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  static QWidget* focused() { return QApplication::focusWidget(); }
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QWidget* to = focused();
    ASSERT_NE(to, nullptr) << "no control has the focus";
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &down);
    if (QWidget* still = focused()) {
      QKeyEvent up(QEvent::KeyRelease, key, mods, text);
      QApplication::sendEvent(still, &up);
    }
    QApplication::processEvents();
  }
  void type(const std::string& text) {
    for (char c : text) {
      int key = c;
      if (c >= 'a' && c <= 'z') key = Qt::Key_A + (c - 'a');
      press(key, Qt::NoModifier, QString(QChar(c)));
    }
  }
  bool tabTo(QWidget* control) {
    for (int i = 0; i < 20 && focused() != control; ++i) press(Qt::Key_Tab);
    if (focused() != control) ADD_FAILURE() << "Tab never reaches " << control->objectName().toStdString();
    return focused() == control;
  }
  static void showAndActivate(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::processEvents();
  }

  // The clerk at the year-end screen.
  void work(QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    showAndActivate(d);
    auto* screen = dynamic_cast<yearend*>(&d);
    if (screen == nullptr) {
      ADD_FAILURE() << "unexpected screen " << d.objectName().toStdString();
      d.reject();
      return;
    }
    ASSERT_EQ(focused(), screen->txtto) << "the screen starts at the year-end date";
    ASSERT_TRUE(tabTo(screen->txtpath));
    type(road.folder);
    ASSERT_TRUE(tabTo(screen->cmdok));
    ui.messageAnswers = {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok};
    ui.questionAnswers = {true, true};
    press(Qt::Key_Space);
    if (d.isVisible()) press(Qt::Key_Escape);
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }

  orv::testing::TempDir tmp{"orv_year_end_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  Road road = GetParam();
  std::vector<std::string> seen;
};

TEST_P(YearEndRoad, FromTheMenuToTheNewYearByKeysAlone) {
  std::string oldPath;
  {
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      oldPath = shell.company.path;
      showAndActivate(menu);
      ASSERT_EQ(focused(), menu.searchBox()) << "the menu starts in \"Option Choosed\"";
      type("YEAR END");
      press(Qt::Key_Return);
      if (!road.made) menu.exitMenu();  // refused: the menu stayed
    };
    ASSERT_EQ(start.years().size(), 1u);
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }
  EXPECT_EQ(seen, std::vector<std::string>{"yearend"});
  ASSERT_FALSE(oldPath.empty());
  EXPECT_EQ(oldPath.back(), '\\') << "the desktop's own form of the data path";
  const fs::path fresh = tmp.dir / road.folder;
  if (!road.made) {
    bool said = false;
    for (const std::string& m : messages()) said = said || m.find(road.says) != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(messages());
    EXPECT_FALSE(fs::exists(fresh));
    return;
  }
  ASSERT_TRUE(fs::exists(fresh)) << ::testing::PrintToString(messages());

  // The company selection lists the new year under the company's name.
  session.workspace().closeAll();
  accactcomp again(shell);
  again.menuPages = false;
  ASSERT_EQ(again.years().size(), 2u);
  int row = -1;
  for (std::size_t i = 0; i < again.years().size(); ++i)
    if (again.years()[i].datapath.find("DT2027") != std::string::npos) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  EXPECT_EQ(std::string(engine::trim(again.years()[static_cast<std::size_t>(row)].compname)), "DEMO TRADERS");
  bool opened = false;
  again.runMenu = [&](mainmenu& menu) {
    opened = true;
    const data::CompanyGlobals& g = shell.company;
    EXPECT_EQ(g.dtbegfyr.substr(4), "0401");
    // Its trial balance on its first day balances.
    const programs::accounts::TrialBuild tb = programs::accounts::trialbld(session, false, g.dtbegfyr);
    Amount sum;
    for (const programs::accounts::TrialAccount& a : tb.accounts) sum += a.balance;
    EXPECT_TRUE(sum.isZero()) << "the new year's trial balance differs by " << sum.text();
    menu.exitMenu();
  };
  ASSERT_TRUE(again.openYear(row));
  EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(YearEnd, YearEndRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& i) {
                           std::string n;
                           for (const char* c = i.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

}  // namespace
}  // namespace orv::forms::util
