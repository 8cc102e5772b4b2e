/*
 * Puts up the menu of VAT account registers and the one dialog class behind its six report
 * screens. A menu button writes a mode string into `shell.menu.mode21` and then opens the dialog,
 * whose constructor reads that string for the two account registers. The `LineScreen` value
 * decides which controls are built and which print routine runs. Printing tests the dates first,
 * lets the routine fill the dialog's own `xmlobj_`, and shows the workbook only when the run was
 * not refused.
 */
#include "forms/invr/vatmiscrpt.h"
#include "forms/invr/report_buttons.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pv = programs::vat;

// Built once, on the first call, and returned by reference, so the references `infoOf` hands out
// stay valid. The two account registers carry an empty caption because theirs depends on the mode.
const std::vector<LineScreenInfo>& lineScreens() {
  static const std::vector<LineScreenInfo> screens = {
      {LineScreen::SalesRegister, "vataccreg_s", ""},
      {LineScreen::PurchaseRegister, "vataccreg_p", ""},
      {LineScreen::NoteRegister, "vataccreg_scr", "Credit/Debit Note Register"},
      {LineScreen::NoteRegister2, "vataccreg_scr_2", "Credit/Debit Note Register"},
      {LineScreen::SupplierNotes, "vataccreg_pcr_2", "Supplier Credit/Debit Note Register"},
      {LineScreen::Vat12, "vat12", "VAT 12"},
  };
  return screens;
}

namespace {

// A value without a row falls back to the first entry, so a new `LineScreen` needs its row in the
// table or it opens under the name `vataccreg_s`.
const LineScreenInfo& infoOf(LineScreen s) {
  for (const LineScreenInfo& i : lineScreens())
    if (i.screen == s) return i;
  return lineScreens().front();
}

// Sets `mode21` and opens the screen, as the menu's buttons do.
std::function<void(Shell&)> withMode(const char* mode, LineScreen screen) {
  // The lambda keeps the `mode` pointer, not a copy of the text, so callers must pass something
  // that outlives the button table, as string literals do.
  return [mode, screen](Shell& shell) {
    // Must come before the open call: the dialog's constructor reads the mode and does not look at
    // it again.
    shell.menu.mode21 = mode;
    openvatlinerpt(shell, screen);
  };
}

bool isNotes(LineScreen s) {
  return s == LineScreen::NoteRegister || s == LineScreen::NoteRegister2 || s == LineScreen::SupplierNotes;
}

}  // namespace

std::vector<VatCentreButton> vatMiscButtons() {
  // One screen can stand behind two buttons: `vataccreg_s` opens as "SCR" for returns and as "SAL"
  // for sales. The note screens are given "SCR" as well, but the dialog does not read the mode for
  // them.
  return {
      {"VAT - SALES RETURN REGISTER", "vataccreg_s", withMode("SCR", LineScreen::SalesRegister)},
      {"VAT- SALES DETAILED REGISTER", "vataccreg_s", withMode("SAL", LineScreen::SalesRegister)},
      {"VAT - PURCHASE DETAILED REGISTER", "vataccreg_p", withMode("PUR", LineScreen::PurchaseRegister)},
      {"VAT- PURCHASE RETURN REGISTER", "vataccreg_p", withMode("PCR", LineScreen::PurchaseRegister)},
      {"VAT - ALL CREDIT/DEBIT NOTE REGISTER", "vataccreg_scr", withMode("SCR", LineScreen::NoteRegister)},
      {"VAT - ALL CREDIT/DEBIT NOTE REGISTER (2)", "vataccreg_scr_2", withMode("SCR", LineScreen::NoteRegister2)},
      {"VAT - ALL CREDIT/DEBIT NOTE FROM SUPPLIER", "vataccreg_pcr_2", withMode("SCR", LineScreen::SupplierNotes)},
  };
}

vatlinerpt::vatlinerpt(Shell& shell, LineScreen screen)
    : shell_(shell),
      ctx_(shell.session, shell.company, "VATLINERPT.SCX"),
      xmlobj_(shell.session, shell.company),
      screen_(screen) {
  const LineScreenInfo& info = infoOf(screen);
  setObjectName(info.name);
  ctx_.attach(this);
  // The mode is read once, when the screen loads.
  if (screen == LineScreen::SalesRegister) mode_ = pv::salesScreenMode(shell.menu.mode21);
  // On the other screens `mode_` keeps its default SAL, which neither `print` nor `showEvent` uses
  // there.
  if (screen == LineScreen::PurchaseRegister) mode_ = pv::purchaseScreenMode(shell.menu.mode21);
  const bool account = screen == LineScreen::SalesRegister || screen == LineScreen::PurchaseRegister;
  const QString caption = account ? QString::fromStdString(pv::registerCaption(mode_)) : QString(info.caption);
  setWindowTitle(caption);
  setModal(true);
  // Full screen without a title bar.
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblcaption = new controls::lbl(this, "lblcaption", caption);
  QFont big = lblcaption->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lblcaption->setFont(big);
  box->addWidget(lblcaption, 0, Qt::AlignHCenter);
  if (screen == LineScreen::Vat12) {
    lblsubtitle = new controls::lbl(this, "lblsubtitle", "Sales Return");
    box->addWidget(lblsubtitle, 0, Qt::AlignHCenter);
  }
  date = new controls::date(this, "date");
  // Pins the control at the size it gave itself, so that the layout neither stretches nor squeezes
  // it.
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  if (isNotes(screen)) {
    auto* group = new QGroupBox(this);
    group->setObjectName("regtype");
    auto* options = new QVBoxLayout(group);
    regtype = new QButtonGroup(this);
    optall = new QRadioButton("All Debit/Credit Note", group);
    optcredit = new QRadioButton("Credit Note", group);
    optdebit = new QRadioButton("Debit Note", group);
    // The ids run 1, 2, 3 in the order of this list, and `choice` decodes them by number; reorder
    // the buttons and `choice` must change too.
    int id = 1;
    for (QRadioButton* b : {optall, optcredit, optdebit}) {
      regtype->addButton(b, id++);
      options->addWidget(b);
    }
    optall->setChecked(true);
    box->addWidget(group, 0, Qt::AlignHCenter);
  }
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  date->Date1->setFocus();
}

pv::NoteChoice vatlinerpt::choice() const {
  // Only the note screens build the button group, so the null test lets `choice` be called on any
  // screen. An id other than 2 or 3, including Qt's -1 for nothing checked, counts as All.
  if (regtype == nullptr) return pv::NoteChoice::All;
  const int id = regtype->checkedId();
  return id == 2 ? pv::NoteChoice::Credit : id == 3 ? pv::NoteChoice::Debit : pv::NoteChoice::All;
}

bool vatlinerpt::print() {
  Ui& ui = shell_.session.ui();
  const Date from = date->from(), to = date->to();
  // Tests only that a date is present. The first empty one gets the message and the focus, so a
  // press with both empty complains about the From date alone.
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
  Session& session = shell_.session;
  switch (screen_) {
    // Both account registers share one call, since `mode_` already tells them apart.
    case LineScreen::SalesRegister:
    case LineScreen::PurchaseRegister:
      pv::printAccountRegister(session, xmlobj_, mode_, from.stored(), to.stored());
      break;
    case LineScreen::NoteRegister:
      pv::printNoteRegister(session, xmlobj_, pv::NoteRegister::Detailed, choice(), from.stored(), to.stored());
      break;
    case LineScreen::NoteRegister2:
      pv::printNoteRegister(session, xmlobj_, pv::NoteRegister::Short, choice(), from.stored(), to.stored());
      break;
    case LineScreen::SupplierNotes:
      pv::printNoteRegister(session, xmlobj_, pv::NoteRegister::Supplier, choice(), from.stored(), to.stored());
      break;
    case LineScreen::Vat12: {
      // VAT 12 can refuse the run itself. Any outcome but Printed leaves before `xmlshow`, and a
      // bad range also puts the user back on the From date.
      const pv::Vat12Run run = pv::printVat12(session, xmlobj_, from.stored(), to.stored());
      if (run.outcome == pv::Vat12Outcome::BadRange) date->Date1->setFocus();
      if (run.outcome != pv::Vat12Outcome::Printed) return false;
      break;
    }
  }
  xmlobj_.xmlshow();
  return true;
}

void vatlinerpt::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (screen_ == LineScreen::SalesRegister || screen_ == LineScreen::PurchaseRegister)
    lblcaption->setText(QString::fromStdString(pv::registerCaption(mode_)));
}

void openvatmiscrpt(Shell& shell) {
  VatCentre screen(shell, "vatmiscrpt", "VAT ENABLED ACCOUNT REGISTER", "VATMISCRPT.SCX", vatMiscButtons());
  // The menu's heading blinks its own caption.
  screen.flccentre->curstatred->setText("VAT ENABLED ACCOUNT REGISTER");
  // The label must be resized to its new text before its size is used below for the centre's
  // minimum.
  screen.flccentre->curstatred->adjustSize();
  screen.flccentre->refresh();
  // `expandedTo` takes the larger value in each direction: a label of 300 by 18 gives a minimum of
  // 300 by 24.
  screen.flccentre->setMinimumSize(screen.flccentre->curstatred->size().expandedTo(QSize(220, 24)));
  masters::runModal(shell.session, screen);
}

void openvatlinerpt(Shell& shell, LineScreen screen) {
  // The dialog lives on the stack and takes its child controls with it, so nothing may keep a
  // pointer to it after the modal run returns.
  vatlinerpt s(shell, screen);
  masters::runModal(shell.session, s);
}

}  // namespace orv::forms::invr
