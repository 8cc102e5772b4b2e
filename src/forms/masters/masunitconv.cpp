/*
 * Lists the units by name and shows the current one in a panel beside the list. `rebuild` reads
 * the table into the list and into `codes_`, which must stay in the same row order, because the
 * current row is turned into a unit code through it. Each change of row ends in `showCurrent`,
 * which reads that unit afresh by its code. Adding, editing and deleting run through the CodeList
 * base, which calls back into `runEntry`, `deleteRow` and `rebuild`.
 */
#include "forms/masters/masunitconv.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "forms/masters/masunitconvadd.h"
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
// Indexed by unit kind, 1 to 9; slot 0 is a blank filler so that no index needs shifting.
const std::array<const char*, 10> kPanelCaptions = {"",          "In Liters", "In Kilograms", "In Feet", "In Meter",
                                                    "In Pieces", "In Dozen",  "In Box",       "In Carton", "In Yard"};

}  // namespace

masunitconv::masunitconv(Shell& shell) : CodeList(shell, "unitconmas"), shell_(shell), ctx_(shell.session, shell.company, "MASUNITCONV.SCX") {
  setObjectName("masunitconv");
  ctx_.attach(this);
  setWindowTitle("UNIT CONVERSION MASTER");
  list = new controls::clist(this, "lstunits");
  list->setColnos(1);
  list->setColwdth("200");
  list->setColhdng("Name");
  // Moves made in the list itself do not pass through `setCurrent`, so the panel is hooked to them
  // here.
  list->InteractiveChange = [this] { showCurrent(); };
  auto* panel = new QGridLayout;
  name_ = new QLabel(this);
  base_ = new QLabel(this);
  panel->addWidget(new QLabel("Name", this), 0, 0);
  panel->addWidget(name_, 0, 1);
  panel->addWidget(new QLabel("Base Unit", this), 1, 0);
  panel->addWidget(base_, 1, 1);
  // The title takes grid row 2, so kind k sits in row 2 + k: kind 1 in row 3, kind 9 in row 11.
  panel->addWidget(new QLabel("Unit Conversion for Base Uint", this), 2, 0, 1, 3);
  for (int k = 1; k <= 9; ++k) {
    factors_[k] = new QLabel(this);
    modes_[k] = new QLabel(this);
    minor_[k] = new QRadioButton(pm::kKindNames[k], this);
    // The panel only displays; the minor unit is chosen on the entry screen.
    minor_[k]->setEnabled(false);
    panel->addWidget(new QLabel(kPanelCaptions[k], this), 2 + k, 0);
    panel->addWidget(factors_[k], 2 + k, 1);
    panel->addWidget(modes_[k], 2 + k, 2);
    panel->addWidget(minor_[k], 2 + k, 3);
  }
  // The refresh slot stays empty because no button uses it; F5 reaches `rebuild` through
  // `handleKey`.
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
  // Comes last because filling the list also writes to the panel's labels and radio buttons, which
  // must exist by then.
  rebuild();
}

// Remembers the current unit by code, not by row number, since an added or renamed unit can shift
// the rows. The code has to be taken before `codes_` is cleared.
void masunitconv::rebuild() {
  const std::string keep = current();
  auto rows = engine::query::orderBy(pm::requireTable(shell_.session, "ucmas"),
                                     [](const engine::Record& r) { return r.text("name"); }, false, {},
                                     {"name", "code"});
  codes_.clear();
  for (rows->goTop(); !rows->eof(); rows->skip()) codes_.push_back(rows->trimmed("code"));
  list->list1->setRows(*rows, {"name"});
  const auto at = std::find(codes_.begin(), codes_.end(), keep);
  // With codes A, B, C and C kept, row 2 becomes current; if C is gone, row 0 does; an empty list
  // gets -1, no row.
  setCurrent(at != codes_.end() ? static_cast<int>(at - codes_.begin()) : (codes_.empty() ? -1 : 0));
}

// Refreshes the panel itself, so code that moves the row does not depend on the list reporting the
// change.
void masunitconv::setCurrent(int row) {
  list->list1->setCurrentRowIndex(row);
  showCurrent();
}

// The labels are emptied first, so that with no current row, or a code that can no longer be read,
// they do not go on showing the previous unit.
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
  // A stored kind outside 1 to 9 would index past the names, so it leaves the base unit blank.
  if (unit->kind >= 1 && unit->kind <= 9) base_->setText(pm::kKindNames[unit->kind]);
  for (int k = 1; k <= 9; ++k) {
    factors_[k]->setText(QString::fromStdString(
        pm::trimmedText(engine::formatNumber(unit->factor[k], 8, 3).value_or(""))));
    // Mode 2 means multiply; every other stored value is shown as Divide.
    modes_[k]->setText(unit->mode[k] == 2 ? "Multiply" : "Divide");
  }
  if (unit->minorKind >= 1 && unit->minorKind <= 9) minor_[unit->minorKind]->setChecked(true);
}

// `kind` must be 1 to 9: slot 0 holds no label, and `at` throws above 9.
std::string masunitconv::factorShown(int kind) const { return factors_.at(kind)->text().toStdString(); }
std::string masunitconv::modeShown(int kind) const { return modes_.at(kind)->text().toStdString(); }

void masunitconv::runEntry(controls::MasterCall& call) {
  masunitconvadd screen(call);
  runModal(shell_.session, screen);
}

void masunitconv::deleteRow(const std::string& code) { pm::deleteUnit(shell_.session, code); }

// Keys the list does not use go on to QDialog, which keeps its own handling such as Escape.
void masunitconv::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(*e)) QDialog::keyPressEvent(e);
}

void openmasunitconv(Shell& shell) {
  masunitconv screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
