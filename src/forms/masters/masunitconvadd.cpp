/*
 * Adds or edits one unit: its name, base kind, and a factor, a divide or multiply mode and a minor
 * unit mark for the nine kinds. The hand-over values decide at opening whether the screen starts
 * with defaults or loads the unit named by `code21`. `save` gathers the controls into one Unit,
 * and `saveUnit` decides whether it is accepted. The code of the saved unit goes back through the
 * same hand-over values, where the opener can find it.
 */
#include "forms/masters/masunitconvadd.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "programs/masters/packs.h"
#include "programs/masters/units.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// The "Base Unit" list shows the kinds by name in alphabetical order.
constexpr std::array<int, 9> kKindsByName = {7, 8, 6, 3, 2, 1, 4, 5, 9};
// Indexed by unit kind, so slot 0 is an unused blank.
const std::array<const char*, 10> kFactorCaptions = {"",      "Liters", "Kilograms", "Feet",   "Meter",
                                                     "Pieces", "Dozen",  "Box",       "Carton", "Yard"};
const std::array<const char*, 10> kPanelCaptions = {"",          "In Liters", "In Kilograms", "In Feet", "In Meter",
                                                    "In Pieces", "In Dozen",  "In Box",       "In Carton", "In Yard"};

}  // namespace

masunitconvadd::masunitconvadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASUNITCONVADD.SCX", &call.handover),
      addmode_(call.handover.addmode), frmmaster_(call.handover.frmmaster) {
  setObjectName("masunitconvadd");
  ctx_.attach(this);
  setWindowTitle(QString("Unit Conversion Master ") + (addmode_ ? "Addition" : "Modification"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  txtname = new controls::txt(this, "txtname");
  txtname->setMaxLength(30);
  cmbbase = new QComboBox(this);
  // The kind travels as item data because list position and kind differ: kind 7 is at position 0
  // and kind 1 at position 5.
  for (int kind : kKindsByName) cmbbase->addItem(pm::kKindNames[kind], kind);
  form->addRow("Name", txtname);
  form->addRow("Base Unit", cmbbase);
  top->addLayout(form);
  top->addWidget(new QLabel("Unit Conversion for Base Uint", this));
  auto* grid = new QGridLayout;
  for (int k = 1; k <= 9; ++k) {
    factors[k] = new controls::txt(this, QString("txt") + pm::kFactorFields[k], controls::txt::Kind::Number);
    factors[k]->setDecimals(3);
    // Factors start at 1; an edit overwrites them with the stored ones below.
    factors[k]->setValue(Value(1.0));
    modes[k] = new QComboBox(this);
    minor[k] = new QRadioButton(pm::kKindNames[k], this);
    grid->addWidget(new QLabel(kFactorCaptions[k], this), k, 0);
    grid->addWidget(factors[k], k, 1);
    grid->addWidget(modes[k], k, 2);
    grid->addWidget(minor[k], k, 3);
  }
  top->addLayout(grid);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // `activated` fires only when the user picks an entry, not on `setCurrentIndex`, so the code
  // below calls `fillModes` itself after setting the base unit.
  connect(cmbbase, QOverload<int>::of(&QComboBox::activated), this, [this](int) { baseUnitLeft(); });

  if (addmode_) {
    cmbbase->setCurrentIndex(0);  // Box
    // Position 0 holds kind 7, so its mode box is the one disabled at the start.
    fillModes(baseKind(), nullptr);
    minor[1]->setChecked(true);
  } else {
    code_ = call.handover.code21;
    if (const std::optional<pm::Unit> unit = pm::readUnit(call.session, code_)) {
      txtname->setValue(Value(unit->name));
      // Turns the stored kind back into a list position; using the kind itself as the index would
      // pick another unit.
      cmbbase->setCurrentIndex(cmbbase->findData(unit->kind));
      cmbbase->setEnabled(false);  // a unit's kind never changes
      for (int k = 1; k <= 9; ++k) factors[k]->setValue(Value(unit->factor[k]));
      if (unit->minorKind >= 1 && unit->minorKind <= 9) minor[unit->minorKind]->setChecked(true);
      fillModes(unit->kind, &unit->mode);
    }
  }
  txtname->setFocus();
}

int masunitconvadd::baseKind() const { return cmbbase->currentData().toInt(); }

// Rebuilds the mode boxes for base unit `kind`, whose own box is disabled. `stored` is indexed by
// kind and holds 1 for Divide and 2 for Multiply, so 2 selects position 1 and anything else
// position 0. A null `stored` sets them all to Divide.
void masunitconvadd::fillModes(int kind, const std::array<int, 10>* stored) {
  for (int k = 1; k <= 9; ++k) {
    modes[k]->clear();
    modes[k]->addItems({"Divide", "Multiply"});
    modes[k]->setEnabled(k != kind);
    modes[k]->setCurrentIndex(stored != nullptr && (*stored)[k] == 2 ? 1 : 0);
  }
}

// A new base unit while adding puts the modes back to Divide. Otherwise the present choices are
// collected first, because `fillModes` clears the boxes: Multiply at position 1 is carried as 2
// and selected again.
void masunitconvadd::baseUnitLeft() {
  if (addmode_) {
    fillModes(baseKind(), nullptr);
  } else {
    std::array<int, 10> current{};
    for (int k = 1; k <= 9; ++k) current[k] = modes[k]->currentIndex() + 1;
    fillModes(baseKind(), &current);
  }
}

// Returns false only when `saveUnit` gives no code; the screen then stays open with its entries
// kept and the cursor on the name.
bool masunitconvadd::save() {
  pm::Unit unit;
  unit.code = code_;
  unit.name = txtname->value().asText();
  unit.kind = baseKind();
  for (int k = 1; k <= 9; ++k) {
    if (minor[k]->isChecked()) unit.minorKind = k;
    unit.factor[k] = factors[k]->value().asNumber();
    // Positions count from 0 and stored modes from 1, the reverse of what `fillModes` does. A
    // disabled box still has a selection, so the base unit's own mode is filled too.
    unit.mode[k] = modes[k]->currentIndex() + 1;
  }
  const std::optional<std::string> code = pm::saveUnit(call_.session, unit);
  if (!code) {
    txtname->setFocus();
    return false;
  }
  // Must be set before the screen closes, since the opener reads the saved code from here.
  call_.handover.code21 = *code;
  // Adding with `frmmaster_` set keeps the screen open for the next unit. Only the name is
  // cleared; base unit, factors, modes and minor unit stay as a starting point. In other cases the
  // screen closes as accepted.
  if (addmode_ && frmmaster_) {
    txtname->setValue(Value(""));
    txtname->setFocus();
  } else {
    accept();
  }
  return true;
}

// Has to run before a caller asks for the "unit" screen. The screen lives only inside the
// callback, so its result leaves through `call.handover`.
void registerMasunitconvadd() {
  controls::registerMasterScreen("unit", "unitconmas", [](controls::MasterCall& call) {
    masunitconvadd screen(call);
    runModal(call.session, screen);
  });
}

}  // namespace orv::forms::masters
