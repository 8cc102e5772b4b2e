/*
 * Lists the company-years of an installation and takes the chosen one through login, table loading
 * and the main menu, then comes back to the list. The constructor reads the years into years_,
 * exec queues start for when the event loop runs, and start fills the list or goes straight in
 * when there is a single year. openYear does the opening and works on the session and company
 * globals held by shell_. faset puts those globals into their starting state and takes one setting
 * from startupSoftrun.
 */
#include "forms/accactcomp.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "controls/screen.h"
#include "data/company_opening.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/users.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/text.h"
#include "forms/mainmenu.h"
#include "forms/passget.h"
#include "forms/util/utilvrfdbf.h"
#include "lib/date.h"
#include "lib/files.h"
#include "lib/work_areas.h"
#include "programs/accounts/year_end.h"
#include "programs/gst/cloud_settings.h"
#include "programs/gst/service_address.h"

namespace orv::forms {
namespace {

constexpr const char* kAppCaption = "ORV : ACCOUNTS";

using engine::trimmed;

}  // namespace

// The first line whose key is "softrun", in any case, decides. A missing file, a missing key, or a
// value that is no number or too large for an int gives 4. Since std::stoi stops at the first
// other character, "SoftRun=2x" gives 2.
int startupSoftrun(const std::string& installFolder) {
  std::ifstream in(std::filesystem::path(installFolder) / "orv.ini");
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!engine::equalsIgnoreCase(engine::trim(std::string_view(line).substr(0, eq)), "softrun"))
      continue;
    try {
      return std::stoi(std::string(engine::trim(std::string_view(line).substr(eq + 1))));
    } catch (const std::exception&) {
      return 4;
    }
  }
  return 4;
}

void faset(Session& session, data::CompanyGlobals& company, MenuGlobals& menu) {
  // Files this seat creates get the installation's shared modes, and what
  // crashed seats left in excel/ and tempdata/ goes.
  useInstallationModes();
  removeStaleTemporaryFiles(session.globals().installFolder);
  session.workspace().closeAll();
  session.workspace().setCompareMode(engine::CompareMode::Prefix);
  // Both structures are replaced whole before single values are set, so nothing of a company
  // opened earlier remains. The order matters, as a later reset would wipe the dates and settings
  // below.
  company = data::CompanyGlobals{};
  menu = MenuGlobals{};
  const std::string today = Date::today().stored();
  company.dtbegfyr = company.dtendfyr = today;
  company.date1 = company.date2 = today;
  company.softrun = startupSoftrun(session.globals().installFolder);
  // The service's host ends the caption of the company's id there (ORVALTID).
  company.cloudHost =
      programs::gst::cloudHostOf(programs::gst::readCloudSettings(session.globals().installFolder).cloudAddress);
  session.globals().branchcode.clear();
}

accactcomp::accactcomp(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), list_(new QTreeWidget(this)), exit_(new QPushButton("E&xit", this)) {
  setObjectName("accactcomp");
  setCaption(kAppCaption);

  auto* heading = new QLabel("List of Activated Companies for Working in Software", this);
  QFont big = heading->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  heading->setFont(big);
  auto* maker = new QLabel("VELMORA", this);
  maker->setFont(big);

  list_->setColumnCount(5);
  list_->setHeaderLabels({"Company", "Code", "From", "To", "Data Folder"});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { openYear(list_->indexOfTopLevelItem(item)); });
  // Enter on a row opens its year as a double click does (the list takes
  // the key before the dialog's default button).
  list_->installEventFilter(this);
  connect(exit_, &QPushButton::clicked, this, &accactcomp::exitScreen);

  auto* top = new QHBoxLayout;
  top->addWidget(heading, 1);
  top->addWidget(maker);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
  resize(1019, 662);

  // The three steps are held as functions so that they can be replaced. Only an accepted login
  // screen counts as a login.
  runLogin = [](passget& screen) { return controls::openScreen(screen) == QDialog::Accepted; };
  runMenu = [](mainmenu& screen) { controls::openScreen(screen); };
  verifyTables = [this](Session&) {
    utilvrfdbf screen(shell_, this);
    controls::openScreen(screen);
  };

  // The company-year list, read by the system and never written. A year
  // end a kill interrupted is finished or undone first.
  allclose(shell_.session);
  std::string refused;
  (void)programs::accounts::recoverYearEnd(shell_.session.globals().installFolder, &refused);
  if (!refused.empty()) shell_.session.ui().message(refused, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  const std::string listFile = shell_.session.globals().installFolder + "/controls/actyears.dbf";
  // Without the list file the window still opens, with years_ empty and no rows to choose.
  if (!engine::resolvePath(listFile)) return;
  engine::Workspace& ws = shell_.session.workspace();
  // The list keeps work area 1. openYear relies on this when it closes areas from 2 upwards after
  // a failed menu load.
  ws.open(listFile, "act_years", 1);
  engine::Table& t = *ws.at(1);
  years_ = data::companyYears(shell_.session.globals().installFolder);
  t.goTop();
}

accactcomp::~accactcomp() = default;

// start is queued, not called, so it runs inside the dialog's own event loop. With one year it
// ends in done, which would come too early before that loop exists.
int accactcomp::exec() {
  QTimer::singleShot(0, this, [this] { start(); });
  return QDialog::exec();
}

// Rows are added in the order of years_, and openYear uses the row number as an index into it, so
// the list must not be sorted on its own.
void accactcomp::fillList() {
  list_->clear();
  for (const CompanyYearRow& y : years_) {
    list_->addTopLevelItem(new QTreeWidgetItem(
        {QString::fromStdString(y.compname), QString::fromStdString(y.firmcd),
         QString::fromStdString(c8toc(y.datestrt)), QString::fromStdString(c8toc(y.dateend)),
         QString::fromStdString(y.datapath)}));
  }
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  list_->setFocus();
}

void accactcomp::start() {
  fillList();
  // A single year leaves nothing to choose. The screen closes after it whether the opening
  // succeeded or was refused.
  if (years_.size() == 1) {
    openYear(0);
    exitScreen();
  }
}

bool accactcomp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter is swallowed even when no row is current, so it cannot press a button of the dialog
      // instead.
      if (QTreeWidgetItem* item = list_->currentItem()) openYear(list_->indexOfTopLevelItem(item));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void accactcomp::setCaption(const std::string& caption) {
  // The text is kept because openYear gives the same caption to the main menu.
  caption_ = caption;
  setWindowTitle(QString::fromStdString(caption));
}

// Returns true once the main menu has run and ended. A row out of range, a refused opening or a
// failed menu load gives false.
bool accactcomp::openYear(int row) {
  if (row < 0 || row >= static_cast<int>(years_.size())) return false;
  const CompanyYearRow& y = years_[static_cast<size_t>(row)];
  Session& session = shell_.session;
  data::CompanyGlobals& g = shell_.company;

  // 1-6. The company-year's values, the user (who logs in when a password
  // is stored), the company's tables, settings and special accounts: the
  // one opening every road takes.
  const std::string name = trimmed(y.compname);
  data::OpeningHooks hooks;
  // The hooks capture local variables by reference, so they may be used only while this call is
  // running.
  hooks.chosen = [&] { setCaption(std::string(kAppCaption) + " :" + name); };
  hooks.login = [&] {
    passget login(shell_, this);
    return runLogin(login);
  };
  // An empty function leaves the hook as OpeningHooks set it.
  if (verifyTables) hooks.fileload.verifyTables = verifyTables;
  const data::YearOpening opening = data::openCompanyYear(session, g, y, hooks);
  if (!opening.opened) {
    setCaption(kAppCaption);
    return false;
  }
  setCaption(std::string(kAppCaption) + " :" + name + " (" + opening.branchName + ") [" + c8toc(g.dtbegfyr) +
             " - " + c8toc(g.dtendfyr) + "]");

  // 7-8. The user's menu and the main menu.
  programs::MenuPages pages;
  try {
    // The seat folder is made with the first year opened and reused for later ones. Creating it
    // inside the try lets an EngineError raised there be reported like one from the menu load.
    if (!seat_) seat_ = std::make_unique<programs::SeatFolder>(session.globals().installFolder);
    pages = programs::menuload(session, g, seat_->path());
  } catch (const engine::EngineError& e) {
    session.ui().message(e.what(), "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    // Closes the company's tables but leaves area 1, where the list of years is open.
    session.workspace().closeRange(2, engine::Workspace::kMaxArea);
    return false;
  }
  {
    mainmenu menu(shell_, pages, menuPages, this);
    menu.setWindowTitle(QString::fromStdString(caption_));
    runMenu(menu);
    // A menu closed by some other way than its own exit is still taken through exitMenu before it
    // is destroyed.
    if (!menu.exited()) menu.exitMenu();
  }
  return true;
}

void accactcomp::exitScreen() {
  exited_ = true;
  // This closes the list of years in area 1 as well, so it belongs only to leaving the screen for
  // good.
  shell_.session.workspace().closeAll();
  setCaption(kAppCaption);
  done(QDialog::Rejected);
}

}  // namespace orv::forms
