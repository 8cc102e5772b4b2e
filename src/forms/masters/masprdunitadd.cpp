/*
 * Lets the user choose which units one product may be handled in for one pack, along with a base
 * unit and the number of decimals for stock. The product and pack come from the handover and stay
 * fixed while the screen is open. The two lists together show the unit table ucmas, split by
 * fill() into units not yet chosen and units chosen. The right-hand list is itself the record of
 * the choice: moves between the lists read it back through selectedUnits() and refill both.
 * Nothing is stored until save() passes the whole set to savePackUnits.
 */
#include "forms/masters/master_list.h"
#include "forms/masters/masprdunitadd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "data/rights.h"
#include "engine/query.h"
#include "forms/masters/masunitconvadd.h"
#include "lib/locks.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/products.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

// product_ and pack_ are copied out of the handover at once, because the "..." button later
// overwrites code21 in that same handover.
masprdunitadd::masprdunitadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASPRDUNITADD.SCX", &call.handover),
      product_(call.handover.code21), pack_(call.handover.pkcode21) {
  setObjectName("masprdunitadd");
  ctx_.attach(this);
  setWindowTitle("Product / Packing Wise Unit Conversion Master Addition/Modification");
  Session& s = call.session;
  auto* form = new QFormLayout;
  form->addRow("Product Name", new QLabel(QString::fromStdString(pm::masterName(s, "prd", product_)), this));
  form->addRow("Packing Name", new QLabel(QString::fromStdString(pm::masterName(s, "mpack", pack_)), this));
  cmbbase = new controls::dropdownlst(this, "cmbbase");
  cmbbase->source = [](Session& ss) {
    return engine::query::orderBy(pm::requireTable(ss, "ucmas"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbbase->ialias = "cpackbase";
  cmbbase->invokemaster = true;
  cmbbase->invokealias = "unit";
  cmbbase->setSourcetype(3);
  txtstkround = new controls::txt(this, "txtstkround", controls::txt::Kind::Number);
  txtstkround->setDecimals(0);
  // One character without decimals limits the entry to a single digit, so the cast to int in
  // save() drops nothing.
  txtstkround->setMaxLength(1);
  form->addRow("Base Unit", cmbbase);
  form->addRow("Round Off Stock Upto", txtstkround);
  lstavailable = new QListWidget(this);
  lstselected = new QListWidget(this);
  cmdselect = new controls::btn(this, "cmdselect", ">");
  cmdunselect = new controls::btn(this, "cmdunselect", "<");
  cmdunit = new controls::btn(this, "cmdunit", "...");
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdselect, &QPushButton::clicked, this, [this] { selectUnit(); });
  connect(cmdunselect, &QPushButton::clicked, this, [this] { unselectUnit(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdunit, &QPushButton::clicked, this, [this] {
    controls::MasterHandover& h = call_.handover;
    // The unit entry shares this screen's handover, so the caller's values are set aside here and
    // put back once it has closed. Without that, code21 would be left holding what the unit entry
    // used instead of the product.
    const controls::MasterHandover kept = h;
    h.addmode = true;
    h.frmmaster = false;
    h.code21 = "...";
    {
      masunitconvadd unit(call_);
      runModal(call_.session, unit);
    }
    h = kept;
    reloadUnits();
  });
  auto* lists = new QHBoxLayout;
  lists->addWidget(lstavailable);
  auto* arrows = new QVBoxLayout;
  for (QWidget* w : {cmdselect, cmdunselect, cmdunit}) arrows->addWidget(w);
  lists->addLayout(arrows);
  lists->addWidget(lstselected);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addWidget(new QLabel("Unit Type", this));
  top->addLayout(lists);
  top->addLayout(buttons);

  std::unique_ptr<engine::Cursor> holder;
  const std::vector<engine::Record> rows = pm::packUnitRows(s, product_, pack_, holder);
  std::vector<std::string> selected;
  for (const engine::Record& r : rows) selected.push_back(r.trimmed("f_ucmas"));
  // The base unit and the rounding are read from the first row alone, so the rows of one pack are
  // taken to agree on them. A pack with no rows starts with no base unit and a rounding of 0.
  if (rows.empty()) {
    cmbbase->setSelevalNew("");
    txtstkround->setValue(Value(0.0));
  } else {
    cmbbase->setSeleval(rows.front().trimmed("baseunit"));
    txtstkround->setValue(Value(rows.front().number("stkround")));
  }
  fill(selected);
}

// Rebuilds both lists from ucmas in name order, so a unit's place does not depend on when it was
// picked. With units A, B and C and B selected, A and C go left and B goes right. A selected code
// that ucmas lacks gets no item and so drops out of selectedUnits().
void masprdunitadd::fill(const std::vector<std::string>& selected) {
  lstavailable->clear();
  lstselected->clear();
  auto units = engine::query::orderBy(pm::requireTable(call_.session, "ucmas"),
                                      [](const engine::Record& r) { return r.text("name"); });
  for (units->goTop(); !units->eof(); units->skip()) {
    const std::string code = units->trimmed("code");
    const bool chosen = std::find(selected.begin(), selected.end(), code) != selected.end();
    // Giving the item a list as parent adds it there and makes that list its owner.
    auto* item = new QListWidgetItem(QString::fromStdString(units->trimmed("name")), chosen ? lstselected : lstavailable);
    // The code travels with the item because the visible text is just the name.
    item->setData(Qt::UserRole, QString::fromStdString(code));
  }
  if (lstavailable->count() > 0) lstavailable->setCurrentRow(0);
  if (lstselected->count() > 0) lstselected->setCurrentRow(0);
}

std::vector<std::string> masprdunitadd::selectedUnits() const {
  std::vector<std::string> codes;
  for (int i = 0; i < lstselected->count(); ++i)
    codes.push_back(lstselected->item(i)->data(Qt::UserRole).toString().toStdString());
  return codes;
}

void masprdunitadd::selectUnit() {
  if (QListWidgetItem* item = lstavailable->currentItem()) {
    std::vector<std::string> selected = selectedUnits();
    // The code must be read before fill(), which clears the lists and so deletes the item.
    selected.push_back(item->data(Qt::UserRole).toString().toStdString());
    fill(selected);
  }
}

void masprdunitadd::unselectUnit() {
  if (QListWidgetItem* item = lstselected->currentItem()) {
    std::vector<std::string> selected = selectedUnits();
    selected.erase(std::remove(selected.begin(), selected.end(), item->data(Qt::UserRole).toString().toStdString()),
                   selected.end());
    fill(selected);
  }
}

// Starts from the choice on screen and not from the stored rows, so unsaved moves survive while a
// newly entered unit appears on the left.
void masprdunitadd::reloadUnits() { fill(selectedUnits()); }

bool masprdunitadd::save() {
  pm::PackUnits entry;
  entry.product = product_;
  entry.pack = pack_;
  entry.baseUnit = pm::trimmedText(cmbbase->seleval());
  entry.stkround = static_cast<int>(txtstkround->value().asNumber());
  entry.units = selectedUnits();
  // A refused save leaves the screen open with its entries. The focus moves to the available units
  // if none was chosen, and otherwise stays where it was.
  if (!pm::savePackUnits(call_.session, entry)) {
    if (entry.units.empty()) lstavailable->setFocus();
    return false;
  }
  accept();
  return true;
}

}  // namespace orv::forms::masters
