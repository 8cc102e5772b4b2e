// The desktop program `orv`: opens the company-selection screen of the
// installation in the first argument (or the current folder) and ends when
// that screen closes.
//
//   orv [INSTALLATION] [--menu N] [--open MENUID] [--check-screens DIR]
//
// --menu starts in menu group N (orv.ini's `softrun` for this run: 1
// inventory, 3 masters, 4 accounts, 6 utilities, 7 shares and insurance);
// --open opens the (first) company-year and goes straight to the screen of
// MENUID as if chosen from its main menu; --check-screens opens it, checks
// every screen (app/screens_run.h) and ends with the number of failures.
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "app/screens_run.h"
#include "controls/guarded_application.h"
#include "controls/qt_ui.h"
#include "controls/screen.h"
#include "controls/streeview.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/scrprint.h"
#include "forms/masters/account_side_masters.h"
#include "forms/masters/masprdadd.h"
#include "data/installation.h"
#include "data/launchers.h"
#include "lib/session.h"

int main(int argc, char** argv) {
  // Chromium refuses to run as root with its sandbox on.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  orv::controls::registerDskScheme();
  orv::controls::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("ORV");
  // Where the focus is shows on every control, check boxes and lists too:
  // the pale yellow of a focused text box, a blue edge round a list.
  app.setStyleSheet(
      "QCheckBox:focus, QRadioButton:focus { background-color: #fcfaa7; }"
      " QAbstractItemView:focus { border: 2px solid #3875d7; }");

  std::string folderArg, openId;
  QString checkDir;
  bool check = false;
  int menuGroup = 0;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--menu" && i + 1 < args.size()) {
      bool number = false;
      menuGroup = args[++i].toInt(&number);
      if (!number || !orv::data::knownMenuGroup(menuGroup)) {
        std::cerr << "orv: --menu takes a menu group from 1 to 7, not '" << args[i].toStdString() << "'\n";
        return 2;
      }
    } else if (args[i] == "--open" && i + 1 < args.size()) {
      openId = args[++i].toStdString();
    } else if (args[i] == "--check-screens" && i + 1 < args.size()) {
      check = true;
      checkDir = QDir(args[++i]).absolutePath();
    } else if (folderArg.empty() && !args[i].startsWith("--")) {
      folderArg = args[i].toStdString();
    } else {
      std::cerr << "usage: orv [INSTALLATION] [--menu N] [--open MENUID] [--check-screens DIR]\n";
      return 2;
    }
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(
      !folderArg.empty() ? std::filesystem::path(folderArg) : std::filesystem::current_path(), ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    std::cerr << "orv: " << (folderArg.empty() ? "." : folderArg) << " is not an installation folder\n";
    return 2;
  }
  // The installation folder is the system's current folder.
  QDir::setCurrent(QString::fromStdString(folder.string()));

  orv::controls::QtUi ui;
  app.setUi(&ui);
  orv::Session session(ui);
  session.globals().installFolder = folder.lexically_normal().string();
  try {
    // Other programs' tables that name no code page are read in this one.
    orv::data::applyLegacyCodePage(session.globals().installFolder);
  } catch (const std::exception& e) {
    std::cerr << "orv: " << e.what() << "\n";
    return 2;
  }
  orv::forms::Shell shell = orv::forms::shellOf(session);
  orv::forms::faset(session, shell.company, shell.menu);
  // The menu group asked for on the command line, for this run only.
  if (menuGroup != 0) shell.company.softrun = menuGroup;
  // The master screens that F2/F3 of a drop-down list open.
  orv::forms::masters::registerAccountSideMasters();
  orv::forms::masters::registerProductSideMasters();
  // The document screens that the book selection and the browser open.
  orv::forms::inv::registerDocumentScreens(session);
  orv::forms::inv::registerEntryScreens(session);
  // The note browser's Print.
  orv::forms::inv::registerNotePrint(session);

  orv::forms::accactcomp screen(shell);
  ui.setParentWindow(&screen);
  if (check || !openId.empty()) {
    // Straight to the first company-year's main menu.
    int failed = 0;
    bool reached = false;
    screen.runMenu = [&](orv::forms::mainmenu& menu) {
      reached = true;
      ui.setParentWindow(&menu);
      if (check) failed = orv::app::runScreenCheck(menu, shell, checkDir);
      else orv::app::runMenuOpening(menu, openId);
      ui.setParentWindow(&screen);
    };
    if (screen.years().empty() || !screen.openYear(0) || !reached) {
      std::cerr << "orv: the installation's first company-year did not open\n";
      return 2;
    }
    screen.exitScreen();
    return check ? (failed > 0 ? 1 : 0) : 0;
  }
  orv::controls::openScreen(screen);
  return 0;
}
