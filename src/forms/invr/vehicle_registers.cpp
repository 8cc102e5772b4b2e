/*
 * Runs two vehicle report screens, insurance and registration, through one shared dialog class.
 * The derived classes add no behaviour; they pass a name, a caption and a register kind to the
 * base constructor. The kind is kept and handed to the print routine, which fills the dialog's
 * `xmlobj_` before the workbook is shown.
 */
#include "forms/invr/vehicle_registers.h"

#include <QVBoxLayout>

#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

// `name` serves twice: as the object name and, in capitals, as the screen file for the context, so
// "vehinsreg" gives "VEHINSREG.SCX".
VehicleDocRegister::VehicleDocRegister(Shell& shell, const char* name, const char* caption,
                                       pr::VehicleRegisterKind kind)
    : shell_(shell),
      ctx_(shell.session, shell.company, (QString(name).toUpper() + ".SCX").toStdString()),
      xmlobj_(shell.session, shell.company),
      kind_(kind) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(caption);
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblheading = heading(this, "lblheading", caption);
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  branchselect = new controls::branchselect(this, "branchselect");
  branchselect->setMinimumSize(branchselect->size());
  branchselect->refresh();
  box->addWidget(branchselect, 0, Qt::AlignHCenter);
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  date->Date1->setFocus();
}

bool VehicleDocRegister::print() {
  // A refused period leaves before anything is printed, so `lines_` keeps its earlier value.
  if (!periodOk(shell_.session, date)) return false;
  // The result is kept in the dialog, where it can still be read after the workbook has opened.
  lines_ = pr::printVehicleRegister(shell_.session, xmlobj_, kind_, date->from().stored(), date->to().stored());
  xmlobj_.xmlshow();
  return true;
}

vehinsreg::vehinsreg(Shell& shell)
    : VehicleDocRegister(shell, "vehinsreg", "Vehicle Insurance Register", pr::VehicleRegisterKind::Insurance) {}

rtoreg::rtoreg(Shell& shell)
    : VehicleDocRegister(shell, "rtoreg", "Vehicle Registration Details", pr::VehicleRegisterKind::Registration) {}

void openvehinsreg(Shell& shell) {
  vehinsreg screen(shell);
  masters::runModal(shell.session, screen);
}

void openrtoreg(Shell& shell) {
  rtoreg screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
