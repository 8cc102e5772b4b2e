/*
 * Enters or edits one chassis transfer. The lists depend on one another: the make decides the
 * models, and the model, From godown and date decide the vehicles offered. The values the lists
 * were last read for are kept in make_, model_, from_ and date_; the handlers compare against them
 * and must update them before a dependent list is read. prepare() fills the screen for a new or
 * stored transfer, and save() passes the fields to the stock program and either closes the dialog
 * or prepares it again.
 */
#include "forms/inv/invshowgdwntr_add.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/lines/vehicle_register.h"
#include "programs/stock/godown_register.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
namespace pl = programs::lines;
using engine::Value;

namespace {

// Turns code and name pairs into the cursor a list reads. The pair holds the code first while the
// cursor puts the name first, so the name is what the list's first column shows.
std::unique_ptr<engine::Cursor> namesCursor(const std::vector<pl::CodeName>& rows) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 6, 0}});
  for (const auto& [code, name] : rows) out->appendRecord({{"name", name}, {"code", code}});
  return out;
}

controls::dropdownlst* namesList(QWidget* parent, const char* name, const char* alias) {
  auto* l = new controls::dropdownlst(parent, name);
  l->ialias = alias;
  l->colwidth = "250";
  l->setMinimumWidth(250);
  return l;
}

}  // namespace

invshowgdwntr_add::invshowgdwntr_add(Shell& shell, TransferCall call, QWidget* parent)
    : QDialog(parent), shell_(shell), call_(std::move(call)), ctx_(shell.session, shell.company, "INVSHOWGDWNTR_ADD.SCX") {
  setObjectName("invshowgdwntr_add");
  ctx_.attach(this);
  setWindowTitle("Godown Transfer");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  txtslno = new controls::txt(this, "txtslno", controls::txt::Kind::Number);
  txtslno->setDecimals(0);
  txtslno->setIntegerDigits(7);
  txtslno->setFixedWidth(90);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setFixedWidth(100);
  cmbfrom = namesList(this, "cmbfrom", "ctrfrom");
  cmbto = namesList(this, "cmbto", "ctrto");
  // Captures nothing, so the same function can serve both From and To; each list gets a cursor of
  // its own when it calls it.
  const auto godowns = [](Session& s) {
    std::vector<pl::CodeName> rows;
    for (const auto& g : ps::godownsByName(s)) rows.push_back(g);
    return namesCursor(rows);
  };
  cmbfrom->source = godowns;
  cmbto->source = godowns;
  cmbmake = namesList(this, "cmbmake", "ctrmake");
  cmbmake->source = [](Session& s) { return namesCursor(pl::registerMakes(s)); };
  cmbmodel = namesList(this, "cmbmodel", "ctrmodel");
  // Reads make_ when the list is filled, not when this line runs. Whoever changes the make must
  // therefore set make_ before asking for the models again.
  cmbmodel->source = [this](Session& s) { return namesCursor(pl::registerModels(s, make_)); };
  cmbpdi = new controls::dropdownlst(this, "cmbpdi");
  cmbpdi->source = [this](Session& s) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"pdino", 'C', 10, 0}, {"chassis", 'C', 20, 0}, {"code", 'C', 9, 0}});
    // The edited transfer's key goes along so that its own vehicle is still offered; for a new
    // transfer editUnq() is empty.
    for (const ps::OfferedChassis& v : ps::offeredChassis(s, model_, from_, date_, editUnq()))
      out->appendRecord({{"pdino", v.pdiNo}, {"chassis", v.chassis}, {"code", v.code}});
    return out;
  };
  cmbpdi->ialias = "ctrpdi";
  cmbpdi->iorder = "pdino";
  cmbpdi->codevalue = "code";
  cmbpdi->cols = 2;
  cmbpdi->colwidth = "80,200";
  cmbpdi->setMinimumWidth(290);
  lbldetail1 = new QLabel(this);
  lbldetail1->setObjectName("lbldetail1");
  lbldetail2 = new QLabel(this);
  lbldetail2->setObjectName("lbldetail2");
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* form = new QGridLayout;
  int row = 0;
  // Adds one caption and its control and moves on to the next row; row and form are captured by
  // reference, so the order of the calls below is the order on the screen.
  auto line = [&](const char* caption, QWidget* w) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(w);
    form->addWidget(label, row, 0);
    form->addWidget(w, row, 1, Qt::AlignLeft);
    ++row;
  };
  line("Serial No.", txtslno);
  line("Date", txtdate);
  line("From", cmbfrom);
  line("To", cmbto);
  line("Make", cmbmake);
  line("Modal", cmbmodel);
  line("PDI", cmbpdi);
  auto* details = new QGroupBox("Chessis Details", this);
  auto* detailBox = new QVBoxLayout(details);
  detailBox->addWidget(lbldetail1);
  detailBox->addWidget(lbldetail2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addWidget(details);
  top->addStretch(1);
  top->addLayout(buttons);
  QWidget* order[] = {txtslno, txtdate, cmbfrom, cmbto, cmbmake, cmbmodel, cmbpdi, cmdsave, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Leaving the list with the same make must change nothing, or the chosen model and vehicle would
  // be lost; hence the comparison. After a real change make_ comes first because the model list
  // reads it, and model_ is taken back from the list before the vehicles are read for it.
  cmbmake->interchange = [this] {
    if (make_ == cmbmake->seleval()) return;
    make_ = cmbmake->seleval();
    cmbmodel->setSourcetype(3);
    cmbmodel->setSelevalNew("");
    model_ = cmbmodel->seleval();
    vehiclesAgain();
  };
  // The vehicles depend on the model, so a changed one drops the chosen vehicle. An unchanged
  // model returns early and keeps it.
  cmbmodel->interchange = [this] {
    if (model_ == cmbmodel->seleval()) return;
    model_ = cmbmodel->seleval();
    vehiclesAgain();
  };
  // The vehicles offered stand in the From godown, so a changed godown needs the list again. To
  // has no such handler, as it plays no part in the offer.
  cmbfrom->interchange = [this] {
    if (from_ == cmbfrom->seleval()) return;
    from_ = cmbfrom->seleval();
    vehiclesAgain();
  };
  // The date is compared as trimmed text with the one last used, so merely passing through the box
  // does not clear the vehicle.
  txtdate->lostevent = [this] {
    const std::string d = engine::trimmed(txtdate->value().asText());
    if (d == date_) return;
    date_ = d;
    vehiclesAgain();
  };
  cmbpdi->interchange = [this] { showDetails(); };
  prepare();
  resize(620, 480);
}

// Runs at opening and again after a new transfer is saved. The lists are filled from the outside
// in: godowns and makes, then models, then vehicles, because the later sources read the fields set
// from the earlier choices.
void invshowgdwntr_add::prepare() {
  std::optional<ps::TransferEntry> stored;
  if (!call_.addmode) stored = ps::loadTransfer(shell_.session, call_.unq21);
  for (controls::dropdownlst* l : {cmbfrom, cmbto, cmbmake}) l->setSourcetype(3);
  if (stored) {
    txtslno->setValue(Value(stored->slno));
    txtdate->setValue(Value(stored->date));
    cmbfrom->setSeleval(stored->from);
    cmbto->setSeleval(stored->to);
    cmbmake->setSeleval(stored->make);
  } else {
    txtslno->setValue(Value(ps::proposedTransferNo(shell_.session)));
    txtdate->setValue(Value(Date::today().stored()));
    for (controls::dropdownlst* l : {cmbfrom, cmbto, cmbmake}) l->setSelevalNew("");
  }
  // These three must be set before the model and vehicle lists are read below. With the previous
  // values still in them, a stored model or vehicle could be missing from its list.
  make_ = cmbmake->seleval();
  from_ = cmbfrom->seleval();
  date_ = engine::trimmed(txtdate->value().asText());
  cmbmodel->setSourcetype(3);
  if (stored)
    cmbmodel->setSeleval(stored->model);
  else
    cmbmodel->setSelevalNew("");
  // Taken back from the list, not from the stored transfer, so that the vehicle list is read for
  // the model the screen really shows.
  model_ = cmbmodel->seleval();
  cmbpdi->setSourcetype(3);
  if (stored)
    cmbpdi->setSeleval(stored->vehicle);
  else
    cmbpdi->setSelevalNew("");
  showDetails();
  txtslno->setFocus();
}

// Reads the list for the present model_, from_ and date_, drops the former vehicle, which may no
// longer be offered, and refreshes the details so they do not describe the old one.
void invshowgdwntr_add::vehiclesAgain() {
  cmbpdi->setSourcetype(3);
  cmbpdi->setSelevalNew("");
  showDetails();
}

void invshowgdwntr_add::showDetails() {
  const auto [first, second] = ps::chassisDetails(shell_.session, cmbpdi->seleval());
  lbldetail1->setText(QString::fromStdString(first));
  lbldetail2->setText(QString::fromStdString(second));
}

// Collects the fields as shown without checking them; the checks are left to saveTransfer(). The
// casts are there because seleval() cannot be called on a const list, and a fractional serial
// number would be cut to its whole part.
ps::TransferEntry invshowgdwntr_add::entry() const {
  ps::TransferEntry e;
  e.slno = static_cast<long long>(txtslno->value().asNumber());
  e.date = engine::trimmed(txtdate->value().asText());
  e.from = const_cast<controls::dropdownlst*>(cmbfrom)->seleval();
  e.to = const_cast<controls::dropdownlst*>(cmbto)->seleval();
  e.make = const_cast<controls::dropdownlst*>(cmbmake)->seleval();
  e.model = const_cast<controls::dropdownlst*>(cmbmodel)->seleval();
  e.vehicle = const_cast<controls::dropdownlst*>(cmbpdi)->seleval();
  return e;
}

// An empty key from editUnq() makes this a new transfer, otherwise the stored one is replaced.
// Returns false and leaves the dialog open with its entries when the save is refused.
bool invshowgdwntr_add::save() {
  const ps::TransferSave r = ps::saveTransfer(shell_.session, entry(), editUnq());
  if (!r.saved) {
    if (r.focus) {
      // Indexed by the numeric value of the refused field, so the order here must follow that
      // enumeration: 0 leads to the serial number, 6 to the vehicle. A new field has to be added
      // in both places.
      QWidget* at[] = {txtslno, txtdate, cmbfrom, cmbto, cmbmake, cmbmodel, cmbpdi};
      at[static_cast<int>(*r.focus)]->setFocus();
    }
    return false;
  }
  lastSaved_ = r.unq;
  if (!call_.addmode) {
    accept();
    return true;
  }
  // Add mode stays open: a fresh number is proposed, today's date comes back and the lists are
  // reset for the next transfer.
  prepare();
  return true;
}

void invshowgdwntr_add::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openinvshowgdwntr_add(Shell& shell, const TransferCall& call) {
  invshowgdwntr_add screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
