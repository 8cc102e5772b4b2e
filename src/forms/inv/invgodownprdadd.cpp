/*
 * Edits one register entry through lists that depend on each other: the make narrows the models,
 * and for an outward entry the model narrows the units and the unit sets the colour. make_ and
 * model_ hold the choices the list sources read, so they must be updated before a dependent list
 * is refilled. save() gathers the fields with entry(), leaves the checking to saveGodownEntry and
 * acts on its answer: focus a field, close, or get ready for the next unit.
 */
#include "forms/inv/invgodownprdadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/lines/vehicle_register.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
namespace pl = programs::lines;
using engine::Value;

namespace {

// Puts name before code, the reverse of the pair it reads, so that the name is the leading column
// of the list.
std::unique_ptr<engine::Cursor> namesCursor(const std::vector<pl::CodeName>& rows) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 6, 0}});
  for (const auto& [code, name] : rows) out->appendRecord({{"name", name}, {"code", code}});
  return out;
}

std::string textOf(const controls::txt* box) { return engine::trimmed(box->text().toStdString()); }

// Typed letters turned to upper case, the cursor kept.
void upperCase(controls::txt* box) {
  // textEdited fires for typing and not for setText, so the setText below does not call this
  // handler again, and values put in by load() keep their case.
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText sends the cursor to the end; without restoring it, a letter typed in the middle
    // would throw the user out of place.
    const int at = box->cursorPosition();
    box->setText(upper);
    box->setCursorPosition(at);
  });
}

}  // namespace

invgodownprdadd::invgodownprdadd(Shell& shell, GodownEntryCall call, QWidget* parent)
    : QDialog(parent), shell_(shell), call_(std::move(call)), ctx_(shell.session, shell.company, "INVGODOWNPRDADD.SCX") {
  setObjectName("invgodownprdadd");
  ctx_.attach(this);
  setWindowTitle("Item Window");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setFixedWidth(100);
  cmbmake = new controls::dropdownlst(this, "cmbmake");
  cmbmake->source = [](Session& s) { return namesCursor(pl::registerMakes(s)); };
  cmbmake->ialias = "cgdmake";
  cmbmake->colwidth = "250";
  cmbmake->setMinimumWidth(250);
  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  // Reads make_ when the list is filled, not when the lambda is made.
  cmbmodel->source = [this](Session& s) { return namesCursor(pl::registerModels(s, make_)); };
  cmbmodel->ialias = "cgdmodel";
  cmbmodel->colwidth = "250";
  cmbmodel->setMinimumWidth(250);
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";
  txtserial = new controls::txt(this, "txtserial");
  txtserial->setMaxLength(16);
  txtserial->setFixedWidth(200);
  upperCase(txtserial);
  cmbunit = new controls::dropdownlst(this, "cmbunit");
  cmbunit->source = [this](Session& s) {
    auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{
        {"batch", 'C', 30, 0}, {"balance", 'C', 12, 0}, {"color", 'C', 15, 0}, {"unq", 'C', 9, 0}});
    // Passes the key of the row being edited, or an empty one for a new row, as unitLeft does; the
    // two calls must match so that a listed unit is also found there.
    for (const ps::OfferedUnit& u :
         ps::offeredUnits(s, call_.godowncd21, model_, call_.addmode21 ? std::string() : call_.unq21))
      out->appendRecord({{"batch", u.batch}, {"balance", u.balanceText}, {"color", u.color}, {"unq", u.unq}});
    return out;
  };
  cmbunit->ialias = "cgdunit";
  cmbunit->iorder = "batch";
  // The selection's value is the unit's key unq, while batch is what the user reads.
  cmbunit->codevalue = "unq";
  cmbunit->cols = 3;
  cmbunit->colwidth = "150,60,90";
  cmbunit->setMinimumWidth(300);
  auto textBox = [this](const char* name, int width) {
    auto* box = new controls::txt(this, name);
    box->setMaxLength(width);
    box->setFixedWidth(width == 15 ? 140 : 240);
    upperCase(box);
    return box;
  };
  txtqty = new controls::txt(this, "txtqty", controls::txt::Kind::Number);
  txtqty->setDecimals(0);
  // One entry stands for one unit, so the quantity is set to 1 and cannot be typed.
  txtqty->setValue(Value(1));
  txtqty->setReadOnly(true);
  txtqty->setFocusPolicy(Qt::NoFocus);
  txtqty->setFixedWidth(60);
  txtperson = textBox("txtperson", 30);
  txttaxi = textBox("txttaxi", 30);
  txtmobile = textBox("txtmobile", 30);
  txtgrcon = textBox("txtgrcon", 30);
  txtcolor = textBox("txtcolor", 15);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* form = new QGridLayout;
  int row = 0;
  auto line = [&](const char* caption, QWidget* w) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(w);
    form->addWidget(label, row, 0);
    form->addWidget(w, row, 1, Qt::AlignLeft);
    ++row;
  };
  line("Date", txtdate);
  line("Make", cmbmake);
  line("Model", cmbmodel);
  // Both controls exist for either kind, so other methods can use them without null checks. Just
  // one enters the form; the other is hidden further down, as it would otherwise float over the
  // layout.
  line("Serial No", outward() ? static_cast<QWidget*>(cmbunit) : txtserial);
  line("Qty", txtqty);
  line("S. Man", txtperson);
  line("Taxi No", txttaxi);
  line("Mobile No", txtmobile);
  line("Gr No / Party Name", txtgrcon);
  line("Color", txtcolor);
  (outward() ? static_cast<QWidget*>(txtserial) : cmbunit)->setVisible(false);
  if (outward()) {
    // An outward unit brings its colour with it, so unitLeft fills the box and the user cannot
    // type there.
    txtcolor->setReadOnly(true);
    txtcolor->setFocusPolicy(Qt::NoFocus);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addStretch(1);
  top->addLayout(buttons);
  // Follows the form from top to bottom. txtqty is left out because it takes no focus, and
  // txtcolor joins for inward entries alone.
  std::vector<QWidget*> order = {txtdate, cmbmake, cmbmodel, outward() ? static_cast<QWidget*>(cmbunit) : txtserial,
                                 txtperson, txttaxi, txtmobile, txtgrcon};
  if (!outward()) order.push_back(txtcolor);
  order.push_back(cmdsave);
  order.push_back(cmdexit);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  cmbmake->interchange = [this] {
    // With the make unchanged nothing is refilled; going on would clear a unit already chosen.
    if (make_ == cmbmake->seleval()) return;
    // Must precede the refill, because the model list's source reads make_.
    make_ = cmbmake->seleval();
    cmbmodel->setSourcetype(3);
    // The refill can change the selected model, so model_ is read back before modelLeft lists
    // units by it.
    model_ = cmbmodel->seleval();
    if (outward()) modelLeft();
  };
  cmbmodel->interchange = [this] {
    if (model_ == cmbmodel->seleval()) return;
    model_ = cmbmodel->seleval();
    if (outward()) modelLeft();
  };
  cmbunit->interchange = [this] { unitLeft(); };
  load();
  resize(560, 460);
  txtdate->setFocus();
}

// Fills the lists in order of dependence: make, then model, then unit. make_ and model_ are read
// back from each list before the next is filled; in another order a list would be filled for a
// choice not yet made.
void invgodownprdadd::load() {
  std::optional<ps::GodownEntry> stored;
  if (!call_.addmode21) stored = ps::loadGodownEntry(shell_.session, call_.godowntype21, call_.unq21);
  cmbmake->setSourcetype(3);
  if (stored) {
    txtdate->setValue(Value(stored->date));
    cmbmake->setSeleval(stored->make);
  } else {
    txtdate->setValue(Value(Date::today().stored()));
    // Proposes the make of the browser's current row, a likely match for the new unit.
    cmbmake->setSelevalNew(call_.make);
  }
  make_ = cmbmake->seleval();
  cmbmodel->setSourcetype(3);
  if (stored)
    cmbmodel->setSeleval(stored->model);
  else
    cmbmodel->setSelevalNew("");
  model_ = cmbmodel->seleval();
  if (outward()) {
    cmbunit->setSourcetype(3);
    if (stored)
      cmbunit->setSeleval(stored->unit);
    else
      cmbunit->setSelevalNew("");
  }
  if (stored) {
    txtserial->setText(QString::fromStdString(stored->serial));
    txtperson->setText(QString::fromStdString(stored->person));
    txttaxi->setText(QString::fromStdString(stored->taxi));
    txtmobile->setText(QString::fromStdString(stored->mobile));
    txtgrcon->setText(QString::fromStdString(stored->grCon));
    txtcolor->setText(QString::fromStdString(stored->color));
  } else if (outward()) {
    // A stored entry shows its saved colour; for a new one it is looked up from the unit the list
    // starts on.
    unitLeft();
  }
}

// Lists units for model_, so the caller sets that first. The unit choice is cleared, and the
// colour has to be looked up again to match.
void invgodownprdadd::modelLeft() {
  cmbunit->setSourcetype(3);
  cmbunit->setSelevalNew("");
  unitLeft();
}

// Looks the chosen key up among the offered units. With no unit chosen, or one no longer offered,
// the colour becomes empty instead of keeping that of the previous unit.
void invgodownprdadd::unitLeft() {
  if (!outward()) return;
  const std::string unit = cmbunit->seleval();
  std::string color;
  for (const ps::OfferedUnit& u :
       ps::offeredUnits(shell_.session, call_.godowncd21, model_, call_.addmode21 ? std::string() : call_.unq21))
    if (u.unq == engine::trimmed(unit)) color = u.color;
  txtcolor->setText(QString::fromStdString(color));
}

// Fills either unit or serial, by the kind, and leaves the other empty. The casts are there
// because seleval() is not const.
ps::GodownEntry invgodownprdadd::entry() const {
  ps::GodownEntry e;
  e.date = engine::trimmed(txtdate->value().asText());
  e.make = const_cast<controls::dropdownlst*>(cmbmake)->seleval();
  e.model = const_cast<controls::dropdownlst*>(cmbmodel)->seleval();
  e.qty = textOf(txtqty);
  if (outward())
    e.unit = const_cast<controls::dropdownlst*>(cmbunit)->seleval();
  else
    e.serial = textOf(txtserial);
  e.person = textOf(txtperson);
  e.taxi = textOf(txttaxi);
  e.mobile = textOf(txtmobile);
  e.grCon = textOf(txtgrcon);
  e.color = textOf(txtcolor);
  return e;
}

// Sends the user to a control that can put the problem right. The quantity box takes no focus, so
// Qty leads to the unit or serial; for outward entries Color leads to the Save button, as that box
// is closed too.
void invgodownprdadd::focusOn(ps::GodownField field) {
  QWidget* w = nullptr;
  switch (field) {
    case ps::GodownField::Date: w = txtdate; break;
    case ps::GodownField::Make: w = cmbmake; break;
    case ps::GodownField::Model: w = cmbmodel; break;
    case ps::GodownField::Qty: w = outward() ? static_cast<QWidget*>(cmbunit) : txtserial; break;
    case ps::GodownField::Serial: w = txtserial; break;
    case ps::GodownField::Unit: w = cmbunit; break;
    case ps::GodownField::Person: w = txtperson; break;
    case ps::GodownField::Taxi: w = txttaxi; break;
    case ps::GodownField::Mobile: w = txtmobile; break;
    case ps::GodownField::GrCon: w = txtgrcon; break;
    case ps::GodownField::Color: w = outward() ? static_cast<QWidget*>(cmdsave) : txtcolor; break;
  }
  if (w) w->setFocus();
}

// Returns false with the dialog open and the typed values untouched when the entry is refused.
bool invgodownprdadd::save() {
  // A new row passes an empty key, not the "zzz" that unq21 holds by default.
  const ps::GodownSave r = ps::saveGodownEntry(shell_.session, call_.godowntype21, call_.godowncd21, call_.menuid1,
                                               entry(), call_.addmode21 ? std::string() : call_.unq21);
  if (!r.saved) {
    // The answer may name no field, in which case the focus stays where it is.
    if (r.focus) focusOn(*r.focus);
    return false;
  }
  // Kept before accept(), so the caller can still read the key after the dialog has closed.
  lastSaved_ = r.unq;
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next unit: the values stay; the taken unit leaves the list.
  if (call_.saved) call_.saved();
  if (outward()) modelLeft();
  txtdate->setFocus();
  return true;
}

void invgodownprdadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openinvgodownprdadd(Shell& shell, const GodownEntryCall& call) {
  // The screen keeps its own copy of call, so the caller's struct is not changed by it.
  invgodownprdadd screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
