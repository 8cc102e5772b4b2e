/*
 * A modal menu builds its buttons from one table and opens a report screen, or the stock update,
 * for each click. Its link to the reports is the session's branch switch: the constructor resets
 * it, flagged buttons copy the branch selector into it just before their screen opens, and the
 * destructor resets it again. The stock update is a second dialog that rebuilds the running stock
 * up to a date, after checking the date and the user's rights and asking for confirmation.
 */
#include "forms/invr/stkrpts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/path.h"
#include "engine/text.h"
#include "forms/invr/rptsgodown.h"
#include "forms/invr/serialchklst.h"
#include "forms/invr/stchlgr.h"
#include "forms/invr/stchlgr_os.h"
#include "forms/invr/stklgr.h"
#include "forms/invr/stklists.h"
#include "forms/invr/pdi_registers.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::forms::invr {

using engine::Value;

namespace {

// The menu's identifier: its rights row also guards the stock update.
constexpr const char* kMenuId = "stkrpt";
// The levels that change existing data (1 all, 4 edit, 6 add and edit).
constexpr const char* kEditLevels = "146";

// Both parts are needed: the company must list the table, and its path must resolve. Being listed
// alone is not enough.
bool godownMasterPresent(const data::CompanyGlobals& company) {
  auto it = company.tables.find("mgdwn");
  return it != company.tables.end() && engine::resolvePath(it->second).has_value();
}

}  // namespace

stkrpts::stkrpts(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "STKRPTS.SCX") {
  setObjectName("stkrpts");
  ctx_.attach(this);
  setWindowTitle("Stock Reports");
  setModal(true);
  // No close box: the menu is left by Exit (or Esc).
  setWindowFlag(Qt::FramelessWindowHint);
  // This is a reference to the session's own switch, so the assignment below wipes what an earlier
  // menu left. Only open is set here; set waits for copySwitch().
  ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  sw = ReportBranchSwitch{};
  sw.open = true;

  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblcaption", "Stock Reports"));
  flcmenu = new controls::flc(this, "flcmenu");
  flcmenu->curstatred->setText("Stock Maintainance");
  flcmenu->curstatred->adjustSize();
  flcmenu->refresh();
  // The larger measure wins in each direction: a caption of 300 by 20 gives a minimum of 300 by
  // 24.
  flcmenu->setMinimumSize(flcmenu->curstatred->size().expandedTo(QSize(220, 24)));
  box->addWidget(flcmenu);
  branchselect = new controls::branchselect(this, "branchselect");
  // The selector places its parts itself; its layout cell keeps their size.
  branchselect->setMinimumSize(branchselect->size());
  branchselect->refresh();
  box->addWidget(branchselect);

  const std::string serial = shell_.company.LBL_SERIAL.empty() ? "Serial No." : shell_.company.LBL_SERIAL;
  // setsSwitch tells whether a click first copies the branch selector. A row with false leaves the
  // switch as the last flagged click set it.
  struct ButtonRow {
    const char* name;
    QString caption;
    bool setsSwitch;
    std::function<void()> click;
  };
  // The order of the rows is the order on screen and of the focus. The first row gets the focus
  // when the menu opens.
  const ButtonRow rows[] = {
      {"cmdupdate", "Stock &Update", true, [this] { stockUpdate(); }},
      {"cmdlist", "Stock &List", true, [this] { openstklst(shell_); }},
      {"cmdledger", "Stock Le&dger", true, [this] { openstklgr(shell_); }},
      {"cmdserial", QString::fromStdString(serial) + "  Check List", false, [this] { openserialchklst(shell_); }},
      {"cmdstatement", "Stock &Statement", true, [this] { openstkstmt(shell_); }},
      {"cmdproduct", "&Product List", false, [this] { openprdlst(shell_); }},
      {"cmdpdi1", "PDI Register 1", false, [this] { openstpdireg(shell_); }},
      {"cmdporeg", "PO REGISTER", false, [this] { openstporeg(shell_); }},
      {"cmdpolgr", "PO WISE LEDGER", false, [this] { openstpolgr(shell_); }},
      {"cmdchlgr", "CHALLAN WISE LEDGER", false, [this] { openstchlgr(shell_); }},
      {"cmdgodown", "GODOWN REPORTS", false, [this] { godownReports(); }},
      {"cmdpdi2", "PDI Register 2", false, [this] { openstpdireg_hyprto(shell_); }},
      {"cmdchout", "CHALLAN WISE Out Standing", false, [this] { openstchlgr_os(shell_); }},
      {"cmdlastrate", "STOCK BY LAST RATE", false, [this] { openstklastrate(shell_); }},
  };
  auto* grid = new QGridLayout;
  // Counts the buttons placed so far: the ledger button, with n at 2, goes to row 1, column 0.
  int n = 0;
  for (const ButtonRow& s : rows) {
    auto* b = new controls::btn(this, s.name, s.caption);
    b->setMinimumWidth(230);
    // Two columns, filled row by row, so Tab follows the layout.
    grid->addWidget(b, n / 2, n % 2);
    ++n;
    // The table of rows ends with the constructor, so the flag and the function are copied for the
    // lambda. Holding a reference to the row would leave it dangling at the first click.
    const bool sets = s.setsSwitch;
    std::function<void()> click = s.click;
    connect(b, &QPushButton::clicked, this, [this, sets, click] {
      // The switch must be filled before the screen runs, because the screen reads it while
      // click() is still working.
      if (sets) copySwitch();
      click();
    });
    // Kept in layout order for button() and for the first focus; Exit is added last.
    buttons_.push_back({b, s.setsSwitch});
  }
  box->addLayout(grid);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(cmdexit);
  box->addLayout(exitRow);
  box->addStretch();
  buttons_.push_back({cmdexit, false});
  // This runs after Exit has been added, so Enter works on that button too.
  for (const Button& b : buttons_) b.button->setAutoDefault(true);
  flcmenu->run();
  buttons_.front().button->setFocus();
}

stkrpts::~stkrpts() {
  // The switch is released with the menu.
  reportBranchSwitch(shell_.session) = ReportBranchSwitch{};
}

// The ampersands that mark shortcut keys are removed on both sides, so "Stock List" and "Stock
// &List" find the same button. The first match wins, Exit included, and an unknown caption gives
// nullptr.
controls::btn* stkrpts::button(const QString& caption) const {
  QString plain = caption;
  plain.remove('&');
  for (const Button& b : buttons_) {
    QString text = b.button->text();
    text.remove('&');
    if (text == plain) return b.button;
  }
  return nullptr;
}

// A selector value other than 1 is stored as 2 with an empty code, so the branch of an earlier
// click cannot linger. Raising set is what makes StockListScreen::branchOf() take the values into
// account.
void stkrpts::copySwitch() {
  ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  sw.set = true;
  sw.rpt_branchWise = branchselect->branchValue() == 1 ? 1 : 2;
  sw.rpt_branchCode = sw.rpt_branchWise == 1 ? branchselect->getbranchcode() : std::string();
}

void stkrpts::notAvailable() {
  shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
}

// The master is looked for at each click, not when the menu is built, so a table that appears
// while the menu is open is found.
void stkrpts::godownReports() {
  if (!godownMasterPresent(shell_.company)) {
    shell_.session.ui().message("Run Verify File from Utility, then Run this Option", "ORV", MsgIcon::Stop,
                                MsgButtons::Ok);
    return;
  }
  openrptsgodown(shell_);
}

// The update runs on top of the menu, which is still there when it ends. The branch switch plays
// no part in it.
void stkrpts::stockUpdate() {
  stkupd screen(shell_);
  masters::runModal(shell_.session, screen);
}

// Esc ends the menu with accept(), the same way as Exit, so the caller sees one result for both.
void stkrpts::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

stkupd::stkupd(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "STKUPD.SCX") {
  setObjectName("stkupd");
  ctx_.attach(this);
  setWindowTitle("Update Stock");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new controls::lbl(this, "lblcaption", "Update Stock"), 0, 0, 1, 3);
  grid->addWidget(new controls::lbl(this, "lbldate", "Set Stock to Date:"), 1, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  txtdate->setValue(Value::date(Date::today().stored()));
  grid->addWidget(txtdate, 1, 1);
  flcwork = new controls::flc(this, "flcwork");
  flcwork->curstatred->setText("Updateing Please Wait .............");
  flcwork->curstatred->adjustSize();
  flcwork->refresh();
  flcwork->setMinimumSize(flcwork->curstatred->size().expandedTo(QSize(300, 24)));
  grid->addWidget(flcwork, 2, 0, 1, 3);
  // Stays empty until an update succeeds, and is then cleared again by the timer.
  lblstatus = new QLabel(this);
  lblstatus->setObjectName("lblstatus");
  lblstatus->setMinimumWidth(300);
  grid->addWidget(lblstatus, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  cmdupdate = new controls::btn(this, "cmdupdate", "&Update");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdupdate->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  buttons->addWidget(cmdupdate);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  grid->addLayout(buttons, 4, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  connect(cmdupdate, &QPushButton::clicked, this, [this] { update(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  statusTimer_ = new QTimer(this);
  // Single shot: each start() clears the label once.
  statusTimer_->setSingleShot(true);
  connect(statusTimer_, &QTimer::timeout, this, [this] { lblstatus->clear(); });
  setMinimumSize(420, 180);
  txtdate->setFocus();
}

// The checks run from the box to the user: date, rights, confirmation. Nothing is rebuilt until
// all of them pass, so each earlier return leaves the stock as it was. True means the rebuild was
// done.
bool stkupd::update() {
  Session& session = shell_.session;
  Ui& ui = session.ui();
  flcwork->run();
  // The date is held in stored form; it is turned into a readable one only for the question.
  const std::string date = txtdate->value().asText();
  if (engine::trim(date).empty()) {
    ui.message("Blank Date Not Allowed", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    txtdate->setFocus();
    return false;
  }
  // The box's own check: a date outside the year.
  if (!txtdate->valid()) {
    flcwork->stop();
    txtdate->setFocus();
    return false;
  }
  // Rebuilding rewrites every running figure: an edit right of the menu.
  if (!data::getrights(session, shell_.company.usercd, kMenuId, kEditLevels)) {
    flcwork->stop();
    return false;
  }
  std::string ask = "Set the running stock of every product to the documents dated up to " + c8toc(date) + " ?";
  // Both sides are stored dates compared as text. Today does not count as past, so the extra
  // warning appears only from yesterday backwards.
  if (date < Date::today().stored())
    ask += "\nThis date is past: documents dated after it are left out of the stock until the next update "
           "for a later date.";
  if (!ui.question(ask, "ORV", false)) {
    flcwork->stop();
    return false;
  }
  // The date confirmed above is the one rebuilt to, and the menu's identifier goes along, the same
  // one the rights were checked under.
  const programs::stock::RebuildResult result = programs::stock::stprdupd(session, date, kMenuId);
  flcwork->stop();
  if (!result.rebuilt) return false;
  lblstatus->setText(" Stock Updated ..... ");
  // The message stays for 2000 milliseconds. A second update within that time restarts the timer,
  // so its message gets the full two seconds.
  statusTimer_->start(2000);
  return true;
}

// Esc leaves like Exit and starts no update.
void stkupd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The menu is a local object: its destructor runs when this function returns, and that is what
// releases the branch switch.
void openstkrpts(Shell& shell) {
  stkrpts screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
