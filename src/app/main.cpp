// The desktop program `orv`: opens the company-selection screen of the
// installation in the first argument (or the current folder) and ends when
// that screen closes.
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "controls/qt_ui.h"
#include "controls/screen.h"
#include "controls/streeview.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/account_side_masters.h"
#include "forms/masters/masprdadd.h"
#include "lib/session.h"

int main(int argc, char** argv) {
  // Chromium refuses to run as root with its sandbox on.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  orv::controls::registerDskScheme();
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORV");

  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::absolute(argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::current_path(), ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    std::cerr << "orv: " << (argc > 1 ? argv[1] : ".") << " is not an installation folder\n";
    return 2;
  }
  // The installation folder is the system's current folder.
  QDir::setCurrent(QString::fromStdString(folder.string()));

  orv::controls::QtUi ui;
  orv::Session session(ui);
  session.globals().installFolder = folder.lexically_normal().string();
  orv::forms::Shell shell = orv::forms::shellOf(session);
  orv::forms::faset(session, shell.company, shell.menu);
  // The master screens that F2/F3 of a drop-down list open.
  orv::forms::masters::registerAccountSideMasters();
  orv::forms::masters::registerProductSideMasters();
  // The document screens that the book selection and the browser open.
  orv::forms::inv::registerDocumentScreens(session);

  orv::forms::accactcomp screen(shell);
  ui.setParentWindow(&screen);
  orv::controls::openScreen(screen);
  return 0;
}
