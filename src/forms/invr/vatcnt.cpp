/*
 * Runs two menus of VAT reports and the bill-wise report screen that many of their buttons open.
 * Each menu is the same VatCentre class fed with a list of entries, and each entry carries the
 * function that opens its screen. A click passes the entry's index to choose(), which runs that
 * function with the shell. The bill-wise screen takes its name and title from a table, asks for a
 * period and prints the one report it was opened for.
 */
#include "forms/invr/vatcnt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/vatannex.h"
#include "forms/invr/vatmiscrpt.h"
#include "forms/invr/vatregrpt.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pv = programs::vat;

namespace {

// Binds a report to the common opener, giving the one-argument form the entries hold. The report
// is captured by value, so the function stays valid after this call returns; the two helpers below
// work the same way.
std::function<void(Shell&)> billScreen(pv::BillReport r) {
  return [r](Shell& shell) { openvatbillrpt(shell, r); };
}

std::function<void(Shell&)> annexScreen(VatAnnexure r) {
  return [r](Shell& shell) { openvatannex(shell, r); };
}

std::function<void(Shell&)> registerScreen(VatRegister r) {
  return [r](Shell& shell) { openvatregrpt(shell, r); };
}

}  // namespace

// The order here is the order on the screen, left to right and then down. The captions also serve
// as keys for VatCentre::button(), so they should stay unique within a list. The old formats entry
// opens a second VatCentre on top of this one.
std::vector<VatCentreButton> vatCentreButtons() {
  return {
      {"VAT 07 A", "vat07a", annexScreen(VatAnnexure::Vat07a)},
      {"VAT 08 A", "vat08a", annexScreen(VatAnnexure::Vat08a)},
      {"VAT 12 (Sales Return)", "vat12", [](Shell& shell) { openvatlinerpt(shell, LineScreen::Vat12); }},
      {"VAT - OLD FORMATS", "vatcnt-old", &openvatcntold},
      {"VAT ENABLED ACCOUNT REGISTERS", "vatmiscrpt", &openvatmiscrpt},
      {"VAT 07 Summary", "vat07summ", annexScreen(VatAnnexure::Vat07Summary)},
      {"VAT 08 Summary", "vat08summ", annexScreen(VatAnnexure::Vat08Summary)},
      {"VAT 07 A PARTY TAX WISE SUMMARY", "vat07a_taxwise", registerScreen(VatRegister::Vat07aTaxWise)},
      {"C Form Request Form", "vatcformrequestform", &openvatcformrequestform, true},
      {"VAT 07 A EFF 14-7-2014", "vat07a_140714", annexScreen(VatAnnexure::Vat07a140714)},
      {"VAT 08 TAX TYPE WISE DETAIL REGISTER", "vat08new2", registerScreen(VatRegister::Vat08New2)},
      {"VAT 07 TAX TYPE DETAIL REGISTER", "vat08-ii3", registerScreen(VatRegister::Vat08Ii3)},
  };
}

// These buttons lead to three kinds of screen: most to the bill-wise one, the others to an
// annexure or a register.
std::vector<VatCentreButton> oldFormatButtons() {
  // The two blanks before the dash in the sales register captions belong
  // to the captions.
  return {
      {"VAT 07", "vat07", billScreen(pv::BillReport::Vat07)},
      {"VAT 09", "vat09", billScreen(pv::BillReport::Vat09)},
      {"VAT 08 PART I (Sales Register)  - I", "vat08", billScreen(pv::BillReport::Vat08)},
      {"Purchase Register - I", "vat08-ii", billScreen(pv::BillReport::PurchaseRegister1)},
      {"SALES RETURN - I", "salretreg", billScreen(pv::BillReport::SalesReturn1)},
      {"PURCHASE RETURN - I", "purretreg", billScreen(pv::BillReport::PurchaseReturn1)},
      {"VAT 07 (New Format)", "vat07new", annexScreen(VatAnnexure::Vat07New)},
      {"VAT 08 PART I (Sales Register)  - II", "vat08new", registerScreen(VatRegister::Vat08New)},
      {"VAT 08 PART I (Sales Register)  - III", "vat08new1", registerScreen(VatRegister::Vat08New1)},
      {"SALES RETURN - II", "salretreg2", billScreen(pv::BillReport::SalesReturn2)},
      {"PURCHASE RETURN - II", "purretreg2", billScreen(pv::BillReport::PurchaseReturn2)},
      {"Purchase Register - II", "vat08-ii2", billScreen(pv::BillReport::PurchaseRegister2)},
  };
}

// entries_ and buttons_ are filled in step, so one index serves both; choose() relies on that.
VatCentre::VatCentre(Shell& shell, const char* name, const char* caption, const char* screenFile,
                     std::vector<VatCentreButton> buttons)
    : controls::ExitOnlyDialog(true), shell_(shell), ctx_(shell.session, shell.company, screenFile),
      entries_(std::move(buttons)) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(caption);
  setModal(true);
  // A title bar without a close box: the centre is left by Exit.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* box = new QVBoxLayout(this);
  flccentre = new controls::flc(this, "flccentre");
  flccentre->curstatred->setText("VAT Centre");
  flccentre->curstatred->adjustSize();
  flccentre->refresh();
  // The label's size decides, but never below 220 by 24: a label of 90 by 30 would give a minimum
  // of 220 by 30.
  flccentre->setMinimumSize(flccentre->curstatred->size().expandedTo(QSize(220, 24)));
  box->addWidget(flccentre);
  auto* grid = new QGridLayout;
  // Object names count from 1 while the index counts from 0. Entry 5 becomes "cmd6" in row 2,
  // column 1, and twelve entries fill six rows.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto* b = new controls::btn(this, QString("cmd%1").arg(i + 1), entries_[i].caption);
    b->setMinimumWidth(300);
    // In a dialog, an auto-default button is pressed by Enter while it has the focus, so the menu
    // can be worked from the keyboard.
    b->setAutoDefault(true);
    // Two columns filled row by row, so Tab follows the layout.
    grid->addWidget(b, static_cast<int>(i / 2), static_cast<int>(i % 2));
    // The index is captured by value, so each button keeps its own entry after the loop has moved
    // on.
    connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
    buttons_.push_back(b);
  }
  box->addLayout(grid);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdexit->setAutoDefault(true);
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(cmdexit);
  box->addLayout(exitRow);
  if (!buttons_.empty()) buttons_.front()->setFocus();
}

// Finds a button by its caption, with the mnemonic marks removed from both sides, so "Exit" and
// "E&xit" both find the exit button. Case and blanks must match exactly. The entries are searched
// before Exit, the first match wins, and an unknown caption gives null.
controls::btn* VatCentre::button(const QString& caption) const {
  QString plain = caption;
  plain.remove('&');
  for (controls::btn* b : buttons_) {
    QString text = b->text();
    text.remove('&');
    if (text == plain) return b;
  }
  // remove() changes the string in place, so it works on a copy and the button keeps its mnemonic.
  QString exitText = cmdexit->text();
  return exitText.remove('&') == plain ? cmdexit : nullptr;
}

// Opens the screen of entry i, or says it is not available when the entry has no function. An
// index past the end throws from at().
void VatCentre::choose(std::size_t i) {
  const VatCentreButton& e = entries_.at(i);
  // Must be set before the screen opens, so that the screen can find it in the shell's menu state.
  if (e.setsOption1) shell_.menu.option1 = "PUR";
  if (e.open)
    e.open(shell_);
  else
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
  // Puts the focus back on the button just used once the opened screen or the message is done, so
  // the user goes on from the same place.
  if (i < buttons_.size()) buttons_[i]->setFocus();
}

// The heading control is started when the centre is shown rather than in the constructor, and so
// again at each later show.
void VatCentre::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  flccentre->run();
}

// ---- the bill-wise report screen

const std::vector<VatBillScreen>& vatBillScreens() {
  // A report without a subtitle has an empty string, not null, because the constructor looks at
  // its first character.
  static const std::vector<VatBillScreen> screens = {
      {pv::BillReport::Vat07, "vat07", "VAT 07", ""},
      {pv::BillReport::Vat08, "vat08", "VAT 08 ( PART 1)", "Sales Within State"},
      {pv::BillReport::Vat09, "vat09", "VAT 09", ""},
      {pv::BillReport::PurchaseRegister1, "vat08-ii", "Purchase Register", ""},
      {pv::BillReport::PurchaseRegister2, "vat08-ii2", "Purchase Register - II", ""},
      {pv::BillReport::SalesReturn1, "salretreg", "Sales Return Register", ""},
      {pv::BillReport::PurchaseReturn1, "purretreg", "Purchase Return Register", ""},
      {pv::BillReport::SalesReturn2, "salretreg2", "Sales Return Register - II", ""},
      {pv::BillReport::PurchaseReturn2, "purretreg2", "Purchase Return Register - II", ""},
  };
  return screens;
}

namespace {

// A report missing from the table would get the first row, and so show as VAT 07 while print()
// still ran the report asked for.
const VatBillScreen& screenOf(pv::BillReport r) {
  for (const VatBillScreen& s : vatBillScreens())
    if (s.report == r) return s;
  return vatBillScreens().front();
}

}  // namespace

// All nine reports share this layout and differ only in name, title and subtitle. report_ is kept
// because print() needs it to choose the report.
vatbillrpt::vatbillrpt(Shell& shell, pv::BillReport report)
    : shell_(shell),
      ctx_(shell.session, shell.company, "VATBILLRPT.SCX"),
      xmlobj_(shell.session, shell.company),
      report_(report) {
  const VatBillScreen& s = screenOf(report);
  setObjectName(s.name);
  ctx_.attach(this);
  setWindowTitle(s.title);
  setModal(true);
  // Full screen without a title bar.
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lbltitle = new controls::lbl(this, "lbltitle", s.title);
  QFont big = lbltitle->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lbltitle->setFont(big);
  box->addWidget(lbltitle, 0, Qt::AlignHCenter);
  // lblsubtitle stays null unless the row has a subtitle, which only VAT 08 does, so code using it
  // must test it first.
  if (*s.subtitle) {
    lblsubtitle = new controls::lbl(this, "lblsubtitle", s.subtitle);
    box->addWidget(lblsubtitle, 0, Qt::AlignHCenter);
  }
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  date->Date1->setFocus();
}

// Refuses an empty from or to date with a message, moves the focus to that date and returns false
// with nothing printed. Otherwise the report is printed and opened, and the result is true even if
// the closing message appears.
bool vatbillrpt::print() {
  Ui& ui = shell_.session.ui();
  const Date from = date->from(), to = date->to();
  if (from.empty()) {
    ui.message("Invalid From Date", "ORV:Error", MsgIcon::Stop);
    date->Date1->setFocus();
    return false;
  }
  if (to.empty()) {
    ui.message("Invalid To Date", "ORV:Error", MsgIcon::Stop);
    date->date2->setFocus();
    return false;
  }
  const pv::BillRun run = pv::printBillReport(shell_.session, xmlobj_, report_, from.stored(), to.stored());
  xmlobj_.xmlshow();
  // Comes from the finished run, so it can be asked for only after printing. An empty text means
  // there is nothing to tell and no box is shown.
  const std::string missing = pv::vatInNoColumnText(run);
  if (!missing.empty()) ui.message(missing, "ORV:Info", MsgIcon::Information);
  return true;
}

// The centre is a local object: it lasts as long as the modal run and is built afresh at each
// opening.
void openvatcnt(Shell& shell) {
  VatCentre screen(shell, "vatcnt", "VAT CENTER", "VATCNT.SCX", vatCentreButtons());
  masters::runModal(shell.session, screen);
}

// Usually reached from a button of the main centre, whose choose() waits until this one closes.
// The object name differs, so the two can be told apart while both exist.
void openvatcntold(Shell& shell) {
  VatCentre screen(shell, "vatcnt-old", "VAT Centre", "VATCNT-OLD.SCX", oldFormatButtons());
  masters::runModal(shell.session, screen);
}

// The period is not kept between openings: each new screen starts with today in both dates.
void openvatbillrpt(Shell& shell, pv::BillReport report) {
  vatbillrpt screen(shell, report);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
