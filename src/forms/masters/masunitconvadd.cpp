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
  for (int kind : kKindsByName) cmbbase->addItem(pm::kKindNames[kind], kind);
  form->addRow("Name", txtname);
  form->addRow("Base Unit", cmbbase);
  top->addLayout(form);
  top->addWidget(new QLabel("Unit Conversion for Base Uint", this));
  auto* grid = new QGridLayout;
  for (int k = 1; k <= 9; ++k) {
    factors[k] = new controls::txt(this, QString("txt") + pm::kFactorFields[k], controls::txt::Kind::Number);
    factors[k]->setDecimals(3);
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
  connect(cmbbase, QOverload<int>::of(&QComboBox::activated), this, [this](int) { baseUnitLeft(); });

  if (addmode_) {
    cmbbase->setCurrentIndex(0);  // Box
    fillModes(baseKind(), nullptr);
    minor[1]->setChecked(true);
  } else {
    code_ = call.handover.code21;
    if (const std::optional<pm::Unit> unit = pm::readUnit(call.session, code_)) {
      txtname->setValue(Value(unit->name));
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

void masunitconvadd::fillModes(int kind, const std::array<int, 10>* stored) {
  for (int k = 1; k <= 9; ++k) {
    modes[k]->clear();
    modes[k]->addItems({"Divide", "Multiply"});
    modes[k]->setEnabled(k != kind);
    modes[k]->setCurrentIndex(stored != nullptr && (*stored)[k] == 2 ? 1 : 0);
  }
}

void masunitconvadd::baseUnitLeft() {
  if (addmode_) {
    fillModes(baseKind(), nullptr);
  } else {
    std::array<int, 10> current{};
    for (int k = 1; k <= 9; ++k) current[k] = modes[k]->currentIndex() + 1;
    fillModes(baseKind(), &current);
  }
}

bool masunitconvadd::save() {
  pm::Unit unit;
  unit.code = code_;
  unit.name = txtname->value().asText();
  unit.kind = baseKind();
  for (int k = 1; k <= 9; ++k) {
    if (minor[k]->isChecked()) unit.minorKind = k;
    unit.factor[k] = factors[k]->value().asNumber();
    unit.mode[k] = modes[k]->currentIndex() + 1;
  }
  const std::optional<std::string> code = pm::saveUnit(call_.session, unit);
  if (!code) {
    txtname->setFocus();
    return false;
  }
  call_.handover.code21 = *code;
  if (addmode_ && frmmaster_) {
    txtname->setValue(Value(""));
    txtname->setFocus();
  } else {
    accept();
  }
  return true;
}

void registerMasunitconvadd() {
  controls::registerMasterScreen("unit", "unitconmas", [](controls::MasterCall& call) {
    masunitconvadd screen(call);
    runModal(call.session, screen);
  });
}

// ---- the list

masunitconv::masunitconv(Shell& shell) : CodeList(shell, "unitconmas"), shell_(shell), ctx_(shell.session, shell.company, "MASUNITCONV.SCX") {
  setObjectName("masunitconv");
  ctx_.attach(this);
  setWindowTitle("UNIT CONVERSION MASTER");
  list = new controls::clist(this, "lstunits");
  list->setColnos(1);
  list->setColwdth("200");
  list->setColhdng("Name");
  list->InteractiveChange = [this] { showCurrent(); };
  auto* panel = new QGridLayout;
  name_ = new QLabel(this);
  base_ = new QLabel(this);
  panel->addWidget(new QLabel("Name", this), 0, 0);
  panel->addWidget(name_, 0, 1);
  panel->addWidget(new QLabel("Base Unit", this), 1, 0);
  panel->addWidget(base_, 1, 1);
  panel->addWidget(new QLabel("Unit Conversion for Base Uint", this), 2, 0, 1, 3);
  for (int k = 1; k <= 9; ++k) {
    factors_[k] = new QLabel(this);
    modes_[k] = new QLabel(this);
    minor_[k] = new QRadioButton(pm::kKindNames[k], this);
    minor_[k]->setEnabled(false);
    panel->addWidget(new QLabel(kPanelCaptions[k], this), 2 + k, 0);
    panel->addWidget(factors_[k], 2 + k, 1);
    panel->addWidget(modes_[k], 2 + k, 2);
    panel->addWidget(minor_[k], 2 + k, 3);
  }
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  auto* middle = new QHBoxLayout;
  middle->addWidget(list);
  middle->addLayout(panel);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("UNIT CONVERSION MASTER", this));
  top->addLayout(middle);
  top->addLayout(buttons);
  list->start();
  rebuild();
}

void masunitconv::rebuild() {
  const std::string keep = current();
  auto rows = engine::query::orderBy(pm::requireTable(shell_.session, "ucmas"),
                                     [](const engine::Record& r) { return r.text("name"); }, false, {},
                                     {"name", "code"});
  codes_.clear();
  for (rows->goTop(); !rows->eof(); rows->skip()) codes_.push_back(rows->trimmed("code"));
  list->list1->setRows(*rows, {"name"});
  const auto at = std::find(codes_.begin(), codes_.end(), keep);
  setCurrent(at != codes_.end() ? static_cast<int>(at - codes_.begin()) : (codes_.empty() ? -1 : 0));
}

void masunitconv::setCurrent(int row) {
  list->list1->setCurrentRowIndex(row);
  showCurrent();
}

void masunitconv::showCurrent() {
  name_->clear();
  base_->clear();
  for (int k = 1; k <= 9; ++k) {
    factors_[k]->clear();
    modes_[k]->clear();
    minor_[k]->setChecked(false);
  }
  const std::string code = current();
  if (code.empty()) return;
  const std::optional<pm::Unit> unit = pm::readUnit(shell_.session, code);
  if (!unit) return;
  name_->setText(QString::fromStdString(unit->name));
  if (unit->kind >= 1 && unit->kind <= 9) base_->setText(pm::kKindNames[unit->kind]);
  for (int k = 1; k <= 9; ++k) {
    factors_[k]->setText(QString::fromStdString(
        pm::trimmedText(engine::formatNumber(unit->factor[k], 8, 3).value_or(""))));
    modes_[k]->setText(unit->mode[k] == 2 ? "Multiply" : "Divide");
  }
  if (unit->minorKind >= 1 && unit->minorKind <= 9) minor_[unit->minorKind]->setChecked(true);
}

std::string masunitconv::factorShown(int kind) const { return factors_.at(kind)->text().toStdString(); }
std::string masunitconv::modeShown(int kind) const { return modes_.at(kind)->text().toStdString(); }

void masunitconv::runEntry(controls::MasterCall& call) {
  masunitconvadd screen(call);
  runModal(shell_.session, screen);
}

void masunitconv::deleteRow(const std::string& code) { pm::deleteUnit(shell_.session, code); }

void masunitconv::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(*e)) QDialog::keyPressEvent(e);
}

void openmasunitconv(Shell& shell) {
  masunitconv screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
