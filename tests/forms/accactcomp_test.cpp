/*
 * Takes the company-year screen from start-up to the main menu and back, over a small installation
 * on disk. A case that opens a year lists it first, calls startUp(), then builds the screen and
 * sets its hooks before start() or openYear() can use them. The hooks runMenu, runLogin and
 * verifyTables stand where a user or the opening would act, so a case can count calls and look
 * into the shared company, session and ui. A refused year is judged by what did not happen: no
 * menu, no open table, no created file.
 */
#include "forms/accactcomp.h"

#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <chrono>
#include <fstream>

#include "engine/table.h"
#include "forms/mainmenu.h"
#include "forms/passget.h"
#include "forms/shell_fixture.h"
#include "lib/date.h"
#include "programs/menu_page.h"

#include <QLineEdit>

namespace orv::forms::testing {
namespace {

// Old values go into the company and the menu first, so an empty compcode or bk1 afterwards shows
// that startUp() reset it.
TEST_F(ShellTest, FasetGivesTheStartValues) {
  company.compcode = "OLD";
  menu.bk1 = "S";
  { std::ofstream(dir / "orv.ini") << "; installation settings\nsoftrun = 6\n"; }
  startUp();
  EXPECT_EQ(company.compcode, "");
  EXPECT_EQ(company.path, "\\orvMobile\\orv");
  EXPECT_EQ(company.dbf, ".DBF");
  EXPECT_EQ(company.dtbegfyr, Date::today().stored());
  EXPECT_EQ(company.date2, Date::today().stored());
  EXPECT_EQ(company.softver, "MOBILE");
  EXPECT_EQ(company.actypes.size(), 24u);
  EXPECT_EQ(company.softrun, 6);
  EXPECT_EQ(menu.bk1, "");
  EXPECT_EQ(menu.locateunq21, "..");
  EXPECT_EQ(session.workspace().compareMode(), engine::CompareMode::Prefix);
  // softrun is 6 only while orv.ini says so; with the file gone the lookup gives 4.
  fs::remove(dir / "orv.ini");
  EXPECT_EQ(startupSoftrun(dir.string()), 4);
}

// With two years start() stops at the list instead of opening one, so each openYear() call below
// makes one pass through the menu and adds one caption.
TEST_F(ShellTest, ChoosingTheSecondOfTwoCompanyYearsNamesItsCompanyBranchAndYears) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  addYear("BETA TRADERS", "BT", "20190401", "20200331");
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  std::vector<std::string> captions;
  screen.runMenu = [&](mainmenu& m) {
    captions.push_back(screen.caption());
    m.exitMenu();
  };
  screen.start();
  ASSERT_EQ(screen.list()->topLevelItemCount(), 2);
  EXPECT_EQ(screen.list()->topLevelItem(1)->text(2).toStdString(), "01/04/2019");
  EXPECT_EQ(screen.list()->currentItem(), screen.list()->topLevelItem(0));

  ASSERT_TRUE(screen.openYear(0));
  // Back at the list: only the company-year list is open.
  EXPECT_FALSE(screen.exited());
  EXPECT_NE(session.workspace().at(1), nullptr);
  EXPECT_EQ(session.workspace().areaOf("act_years"), 1);
  // A table left open by the first year would still be there when the second is opened, so each
  // area is checked and a failure names it.
  for (int area = 2; area <= engine::Workspace::kMaxArea; ++area)
    ASSERT_EQ(session.workspace().at(area), nullptr) << area;

  ASSERT_TRUE(screen.openYear(1));
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "ORV : ACCOUNTS :ALPHA TRADERS (HEAD OFFICE) [01/04/2018 - 31/03/2019]");
  EXPECT_EQ(captions[1], "ORV : ACCOUNTS :BETA TRADERS (HEAD OFFICE) [01/04/2019 - 31/03/2020]");
  EXPECT_EQ(company.compcode, "BT");
  EXPECT_EQ(company.firm1, "BT");
  EXPECT_EQ(company.path.back(), '\\');
  EXPECT_EQ(company.uname, "ADMINISTRATOR");
  EXPECT_EQ(company.usercd, "ADMIN");
  EXPECT_EQ(company.dtbegfyr, "20190401");
}

// A keyboard clerk: Down and Enter on the list open the year under the
// cursor, as a double click does; Enter never leaves the screen.
struct ListKeys {
  const char* name;
  std::vector<int> keys;  // pressed on the focused control after start()
  const char* opened;     // company code of the year opened ("" for none)
};
// googletest calls PrintTo to show a parameter; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const ListKeys& c, std::ostream* os) { *os << c.name; }

class CompanyListKeys : public ShellTest, public ::testing::WithParamInterface<ListKeys> {};

TEST_P(CompanyListKeys, OpenTheYearUnderTheCursor) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  addYear("BETA TRADERS", "BT", "20190401", "20200331");
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  std::vector<std::string> opened;
  screen.runMenu = [&](mainmenu& m) {
    opened.push_back(company.compcode);
    m.exitMenu();
  };
  // Keys go to the control that has the focus, and an inactive window gives none, so the window is
  // shown and activated and its events are run before start().
  screen.show();
  screen.activateWindow();
  QCoreApplication::processEvents();
  screen.start();
  for (int key : GetParam().keys) {
    // The focus is looked up again for every key, since the key before may have moved it.
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no control has the focus";
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QApplication::processEvents();
  }
  if (*GetParam().opened == 0) {
    EXPECT_TRUE(opened.empty());
  } else {
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], GetParam().opened);
  }
  EXPECT_FALSE(screen.exited()) << "Enter on the list is no Exit";
  EXPECT_TRUE(screen.isVisible());
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

// The cursor starts on the first row, so one Down reaches BT, and Down then Up is back at AL. Qt
// reports the main Enter key as Key_Return and the keypad's as Key_Enter, and both must open the
// year.
INSTANTIATE_TEST_SUITE_P(
    TwoYears, CompanyListKeys,
    ::testing::Values(ListKeys{"DownAndEnterOpenTheSecond", {Qt::Key_Down, Qt::Key_Return}, "BT"},
                      ListKeys{"EnterOpensTheFirst", {Qt::Key_Return}, "AL"},
                      ListKeys{"TheKeypadsEnter", {Qt::Key_Down, Qt::Key_Enter}, "BT"},
                      ListKeys{"DownAndUpComeBackToTheFirst", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "AL"},
                      ListKeys{"DownAloneOpensNothing", {Qt::Key_Down}, ""}),
    [](const ::testing::TestParamInfo<ListKeys>& i) { return std::string(i.param.name); });

// With one year in the list start() opens it without a call to openYear(), and leaving the menu
// ends the screen, as there is no other year to choose.
TEST_F(ShellTest, ASingleCompanyYearOpensAtOnceAndItsExitEndsTheScreen) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  int menus = 0;
  screen.runMenu = [&](mainmenu& m) {
    ++menus;
    // The user's menu is open for the main menu.
    EXPECT_NE(session.workspace().byAlias("mnu"), nullptr);
    EXPECT_GT(m.mnulist()->topLevelItemCount(), 0);
    m.exitMenu();
  };
  screen.start();
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(screen.exited());
  // Area 1 holds the list and stays open between years in the two-year case; here it is closed
  // with the screen.
  EXPECT_EQ(session.workspace().at(1), nullptr);
}

TEST_F(ShellTest, BranchMissingLeavesEmptyBrackets) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  {
    // The row is changed and flushed in a block of its own, so this handle on the list is gone
    // before the screen reads the file.
    auto years = engine::Table::open((dir / "controls" / "actyears.dbf").string());
    years->goTop();
    years->replace({{"f_mbrnch", engine::Value("000099")}});
    years->flush();
  }
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  std::string caption;
  screen.runMenu = [&](mainmenu& m) {
    caption = screen.caption();
    m.exitMenu();
  };
  ASSERT_TRUE(screen.openYear(0));
  EXPECT_EQ(caption, "ORV : ACCOUNTS :ALPHA TRADERS () [01/04/2018 - 31/03/2019]");
  EXPECT_EQ(company.usercd, "ADMIN");
}

// The user is known before anything of the company is opened, verified or
// created: a listed code that names nobody (stored in small letters, blank,
// or of no user) opens nothing at all.
TEST_F(ShellTest, AListedUserWhoDoesNotExistOpensNothing) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  fs::remove(data + "/ALTSLSH.DBF");  // the opening would verify and create the tables
  // Start-up sets prefix comparison, under which "ADM" or a blank code could match ADMIN, so these
  // two show that the code is compared whole. "admin" differs in case alone.
  for (const char* code : {"admin", "", "NOBODY", "ADM"}) {
    {
      auto years = engine::Table::open((dir / "controls" / "actyears.dbf").string());
      years->goTop();
      years->replace({{"ucode", engine::Value(code)}});
      years->flush();
    }
    ui.calls.clear();
    startUp();
    accactcomp screen(shell);
    screen.menuPages = false;
    int verifications = 0, menus = 0;
    screen.verifyTables = [&](Session&) { ++verifications; };
    screen.runMenu = [&](mainmenu& m) { ++menus, m.exitMenu(); };
    EXPECT_FALSE(screen.openYear(0)) << "'" << code << "'";
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "User Not Found"), 1) << "'" << code << "'";
    EXPECT_EQ(verifications, 0) << "'" << code << "'";
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(fs::exists(data + "/ALTSLSH.DBF")) << "'" << code << "'";
    EXPECT_EQ(session.workspace().byAlias("mas"), nullptr);
    EXPECT_EQ(company.usercd, "");
  }
}

// A changed company-year list cannot send the program to another folder or
// use a code that is not one: checked as the installation tool checks it.
TEST_F(ShellTest, AListedDataFolderOrCodeTheToolWouldRefuseOpensNothing) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  // A whole company beside the installation, which the list must not reach.
  const std::string name = dir.filename().string() + "_outside";
  // The folder takes its name from dir and lies beside it, so a listed path has to climb out of
  // the installation to reach it. What an unfinished run left there is removed before the copy.
  const fs::path outside = dir.parent_path() / name;
  fs::remove_all(outside);
  fs::create_directories(outside);
  fs::copy(data, outside / "AL2018", fs::copy_options::recursive);
  // The first path goes from data up to the installation, up again to its parent, then down into
  // the copy. The next two try it with backslashes and with an absolute path; the last has a good
  // folder but a slash in the company code.
  const struct {
    const char* firmcd;
    std::string datapath;
  } cases[] = {{"AL", "data/../../" + name + "/AL2018"},
               {"AL", "data\\..\\..\\" + name + "\\AL2018"},
               {"AL", (outside / "AL2018").string()},
               {"A/L", "data/AL2018"}};
  for (const auto& c : cases) {
    {
      auto years = engine::Table::open((dir / "controls" / "actyears.dbf").string());
      years->goTop();
      years->replace({{"firmcd", engine::Value(c.firmcd)}, {"datapath", engine::Value(c.datapath)}});
      years->flush();
    }
    ui.calls.clear();
    startUp();
    accactcomp screen(shell);
    screen.menuPages = false;
    int menus = 0;
    screen.runMenu = [&](mainmenu& m) { ++menus, m.exitMenu(); };
    EXPECT_FALSE(screen.openYear(0)) << c.firmcd << " " << c.datapath;
    EXPECT_EQ(menus, 0) << c.datapath;
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u) << c.datapath;
    EXPECT_EQ(session.workspace().byAlias("unames"), nullptr);
  }
  fs::remove_all(outside);
}

// The start-up: what the seat creates gets the shared modes whatever the
// mask it was started with, and leftovers older than a day go.
TEST_F(ShellTest, StartUpSetsTheSharedModesAndClearsOldTemporaryFiles) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  const fs::path stale = dir / "tempdata" / "_STALE01.tmp";
  const fs::path fresh = dir / "excel" / "_FRESH01.xls";
  std::ofstream(stale) << "x";
  std::ofstream(fresh) << "x";
  // 48 hours is past the one-day limit, while the .xls keeps its time of writing and must survive.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(48));
  // Under a mask of 0 a new folder would get 0777, so the 0770 below shows that startUp() set a
  // mask of its own. The mask belongs to the whole process and is put back before the first
  // ASSERT, which could leave the test early.
  const mode_t saved = ::umask(0);
  startUp();
  const std::string table = (dir / "data" / "NEW.DBF").string();
  engine::Table::create(table, {{"code", 'C', 6, 0}}).reset();
  fs::create_directories(dir / "data" / "newfolder");
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(table.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  ASSERT_EQ(::stat((dir / "data" / "newfolder").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0770u);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
}

// The company opens only when the user who has a stored password gives it.
TEST_F(ShellTest, AUserWithAStoredPasswordMustLogIn) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  data::setUser(data, "AL", "ADMIN", "ADMINISTRATOR", std::string("s3cret"));
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  int menus = 0;
  screen.runMenu = [&](mainmenu& m) {
    ++menus;
    m.exitMenu();
  };

  struct Attempt {
    std::string name, password, message;
  };
  // The first attempt pairs the right password with an unknown name, so the name alone causes the
  // refusal; the other two have a good name and fail on the password.
  const std::vector<Attempt> refused{{"NOBODY", "s3cret", "User Not Found"},
                                     {"ADMINISTRATOR", "wrong", "Please Check Password"},
                                     {"ADMINISTRATOR", "", "Please Check Password"}};
  // The value this hook returns decides the opening: false keeps openYear() from going on to the
  // company, true lets it continue.
  screen.runLogin = [&](passget& login) {
    EXPECT_EQ(login.password()->echoMode(), QLineEdit::Password);
    // Nothing of the company is open before the login.
    EXPECT_EQ(session.workspace().byAlias("mas"), nullptr);
    EXPECT_EQ(session.workspace().byAlias("unames"), nullptr);
    for (const Attempt& a : refused) {
      login.userName()->setText(QString::fromStdString(a.name));
      login.password()->setText(QString::fromStdString(a.password));
      EXPECT_FALSE(login.login()) << a.name << "/" << a.password;
      EXPECT_FALSE(ui.calls.empty());
      // ASSERT cannot be used in a lambda that returns a bool, so this line keeps back() off an
      // empty list.
      if (ui.calls.empty()) continue;
      EXPECT_EQ(ui.calls.back().text, a.message);
      EXPECT_EQ(ui.calls.back().title, "ORV:Error");
    }
    // A blank name does nothing at all.
    const size_t before = ui.calls.size();
    login.userName()->setText("  ");
    EXPECT_FALSE(login.login());
    EXPECT_EQ(ui.calls.size(), before);
    EXPECT_EQ(menus, 0);
    login.exitScreen();
    return false;
  };
  EXPECT_FALSE(screen.openYear(0));
  EXPECT_EQ(menus, 0);
  EXPECT_EQ(session.workspace().byAlias("unames"), nullptr);

  // The name is accepted in small letters here, unlike the user code in the year list.
  screen.runLogin = [&](passget& login) {
    login.userName()->setText("administrator");
    login.password()->setText("s3cret");
    const bool ok = login.login();
    EXPECT_TRUE(login.password()->text().isEmpty());
    return ok;
  };
  EXPECT_TRUE(screen.openYear(0));
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(company.usercd, "ADMIN");
  // The password is nowhere in what the screens showed.
  for (const auto& c : ui.calls) EXPECT_EQ(c.text.find("s3cret"), std::string::npos);
}

TEST_F(ShellTest, AUserWithoutAStoredPasswordGoesOnWithoutLogin) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  int logins = 0, menus = 0;
  // The hook would let the user in, so only the count shows that no login was asked for.
  screen.runLogin = [&](passget&) { return ++logins, true; };
  screen.runMenu = [&](mainmenu& m) { ++menus, m.exitMenu(); };
  EXPECT_TRUE(screen.openYear(0));
  EXPECT_EQ(logins, 0);
  EXPECT_EQ(menus, 1);
}

}  // namespace
}  // namespace orv::forms::testing
