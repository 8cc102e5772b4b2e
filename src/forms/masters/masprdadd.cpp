/*
 * Builds the entry screen for one product, fills it blank or from the stored record, and passes
 * what was typed to pm::saveProduct. The constructor copies the mode and code from the hand-over
 * values, makes the boxes for every business type, and only then calls prepareNew or load. The two
 * pack lists are refilled as a whole by fillPackLists from a list of chosen codes, and
 * selectedPacks reads that choice back from the widget. The hand-over values are shared with the
 * caller: save leaves the product's code there, and the pack entry button borrows them for a
 * while.
 */
#include "forms/masters/master_list.h"
#include "forms/masters/masprdadd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/query.h"
#include "forms/masters/maspackadd.h"
#include "programs/masters/products.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Pairs of stored field name and caption, in the order they appear on the panel. The field name
// serves as the key of `vehicle`, as the tail of the box's name, and as the field that load reads
// and save writes, so it must match the table exactly. An empty caption gives a box with no words
// beside it, as a second line under "Description".
const std::vector<std::pair<const char*, const char*>> kVehicleFields = {
    {"ccpower", "Cubic Capacity(CC)"}, {"comps4", "Horse Power"},        {"bxnm", "Fuel Used"},
    {"comps3", "No. of Cylinders"},    {"dozinkg", "Unladen Weight (kg)"}, {"wbase", "Wheel Base (mm)"},
    {"comps1", "Body Type"},           {"comps2", "Seating Capacity"},   {"dozwght", "Gross Weight (kg)"},
    {"desc1", "Description"},          {"desc2", ""}};

// Decides three things that must agree: the kind of box built, the start value in prepareNew and
// the reader used in load. A number field added to the table above must be named here too, or it
// is treated as text throughout.
bool numericVehicleField(const std::string& field) {
  return field == "ccpower" || field == "dozinkg" || field == "wbase" || field == "dozwght";
}

// A stored 1/2 choice shown as its list entry; 0 shows as the first.
int choiceIndex(double stored) { return stored == 2 ? 1 : 0; }

}  // namespace

// Makes one drop-down over a code master, sorted by name and carrying name and code. `alias` is
// the table read and `invoke` the key of the entry screen called from the list; they can differ,
// as with table "stc" and key "tax".
controls::dropdownlst* masprdadd::codeList(const char* name, const char* alias, const char* invoke) {
  auto* list = new controls::dropdownlst(this, name);
  // The lambda below keeps its own copy of this string, because the list calls it after this
  // method has returned.
  const std::string table = alias;
  list->source = [table](Session& s) {
    engine::Table& master = pm::requireTable(s, table);
    return engine::query::orderBy(master, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  // Gives each list an alias of its own: "cmbtax" becomes "ccmbtax".
  list->ialias = std::string("c") + name;
  list->invokemaster = true;
  list->invokealias = invoke;
  list->setSourcetype(3);
  return list;
}

// Keeps a reference to `call`, so the call must outlive the dialog. Boxes are made for every
// business type and merely hidden where they don't apply, which lets load, prepareNew and save use
// them all without asking the type first.
masprdadd::masprdadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASPRDADD.SCX", &call.handover) {
  setObjectName("masprdadd");
  ctx_.attach(this);
  busstype_ = static_cast<int>(call.company.BUSSTYPE);
  addmode_ = call.handover.addmode;
  frmmaster_ = call.handover.frmmaster;
  // In add mode a code already in the hand-over values is ignored, so an add never starts from an
  // existing product.
  code_ = addmode_ ? "" : call.handover.code21;
  setWindowTitle(QString("Product Master ") + (addmode_ ? "Addition" : "Modification"));

  auto* form = new QFormLayout;
  form_ = form;
  auto row = [&](const char* caption, QWidget* field) { form->addRow(caption, field); };
  txtname = new controls::txt(this, "txtname");
  txtname->setMaxLength(40);
  row("Name", txtname);
  txticode = new controls::txt(this, "txticode");
  txticode->setMaxLength(15);
  row("Product Code", txticode);
  cmbtax = codeList("cmbtax", "stc", "tax");
  row("Tax Category", cmbtax);
  cmbmake = codeList("cmbmake", "cmp", "cmp");
  row("Make", cmbmake);
  cmbgrp = codeList("cmbgrp", "grp", "grp");
  row("Group", cmbgrp);
  cmblct = codeList("cmblct", "lct", "lct");
  row("Location", cmblct);
  cmbunit = codeList("cmbunit", "ucmas", "unit");
  row("Base Unit", cmbunit);
  txtpack = new controls::txt(this, "txtpack");
  txtpack->setMaxLength(15);
  row("Pack Name / Caption", txtpack);

  const std::string serialWord =
      call.company.LBL_SERIAL.empty() ? std::string("Serial No.") : call.company.LBL_SERIAL;
  chklotwise = new QCheckBox(QString::fromStdString(serialWord + "Wise Stock"), this);
  chkigpur = new QCheckBox("Ignore in Purchase", this);
  chkservprd = new QCheckBox("Service Product", this);
  form->addRow(chklotwise);
  form->addRow(chkigpur);
  form->addRow(chkservprd);
  // Connected once both chklotwise and chkigpur exist, since lotwiseChanged uses the two of them.
  connect(chklotwise, &QCheckBox::toggled, this, [this] { lotwiseChanged(); });
  cmbrateon = new QComboBox(this);
  // The order of the entries is part of the stored data: save writes the index plus one, so "Qty"
  // is 1 and "Weight" is 2. The same holds for the other three choice boxes; putting an entry in
  // front would change the meaning of stored products.
  cmbrateon->addItems({"Qty", "Weight"});
  row("Rate On", cmbrateon);
  cmbvaton = new QComboBox(this);
  cmbvaton->addItems({"RATE", "MRP"});
  row("VAT On", cmbvaton);
  txthsn = new controls::txt(this, "txthsn");
  txthsn->setMaxLength(15);
  row("HSN Code", txthsn);
  txtagcomm = new controls::txt(this, "txtagcomm", controls::txt::Kind::Number);
  txtagcomm->setDecimals(3);
  row("Commission", txtagcomm);
  cmbagcommtyp = new QComboBox(this);
  cmbagcommtyp->addItems({"P PCS", "%"});
  row("Type", cmbagcommtyp);

  // Business type 1: e-top, its margins and the stock round-off.
  chketop = new QCheckBox("E Top", this);
  // Both margin boxes sit in one widget, so they form a single row that is shown or hidden
  // together.
  auto* marginRow = new QWidget(this);
  marginRow->setObjectName("pnlmargin");
  txtmarginp = new controls::txt(marginRow, "txtmarginp", controls::txt::Kind::Number);
  txtmargin = new controls::txt(marginRow, "txtmargin", controls::txt::Kind::Number);
  auto* margins = new QHBoxLayout(marginRow);
  margins->setContentsMargins(0, 0, 0, 0);
  margins->addWidget(new QLabel("Purchase %", marginRow));
  margins->addWidget(txtmarginp, 1);
  margins->addWidget(new QLabel("Sales %", marginRow));
  margins->addWidget(txtmargin, 1);
  txtstkround = new controls::txt(this, "txtstkround", controls::txt::Kind::Number);
  txtstkround->setDecimals(0);
  txtstkround->setMaxLength(1);
  form->addRow(chketop);
  form->addRow("Margin on E Top", marginRow);
  row("Round Off Stock Upto", txtstkround);
  // Business type 2: unit weight and purchase rate on.
  txtdozwght = new controls::txt(this, "txtdozwght", controls::txt::Kind::Number);
  txtdozwght->setDecimals(3);
  cmbprateon = new QComboBox(this);
  cmbprateon->addItems({"Qty", "Weight"});
  row("Unit Weight", txtdozwght);
  row("Purchase Rate On", cmbprateon);
  // A caption shows only with its box: the rows of another business type go.
  for (QWidget* w : {static_cast<QWidget*>(chketop), static_cast<QWidget*>(marginRow),
                     static_cast<QWidget*>(txtstkround)})
    form->setRowVisible(w, busstype_ == 1);
  // setRowVisible takes the caption along with the box; hiding the box alone could leave its
  // caption standing.
  form->setRowVisible(txtdozwght, busstype_ == 2);
  form->setRowVisible(cmbprateon, busstype_ == 2);

  // Vehicles: the vehicle panel (shown for service centres too); the gross
  // weight is the product's weight field.
  vehiclePanel_ = new QWidget(this);
  vehiclePanel_->setObjectName("pnlvehicle");
  auto* vehicleForm = new QFormLayout(vehiclePanel_);
  vehicleForm->setContentsMargins(0, 0, 0, 0);
  for (const auto& [field, caption] : kVehicleFields) {
    // The panel's "dozwght" box gets the name "txtdozwght", the same as the unit weight box in the
    // main form. Reach it through `vehicle`, not by name.
    auto* box = new controls::txt(vehiclePanel_, QString("txt") + field,
                                  numericVehicleField(field) ? controls::txt::Kind::Number
                                                             : controls::txt::Kind::Text);
    if (std::string(field) == "dozwght") box->setDecimals(3);
    vehicleForm->addRow(caption, box);
    vehicle[field] = box;
  }
  vehiclePanel_->setVisible(busstype_ == 4 || busstype_ == 5);

  lstavailable = new QListWidget(this);
  lstselected = new QListWidget(this);
  cmdselect = new controls::btn(this, "cmdselect", ">");
  cmdunselect = new controls::btn(this, "cmdunselect", "<");
  cmdpack = new controls::btn(this, "cmdpack", "...");
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  lblsaved = new controls::lbl(this, "lblsaved", "");
  connect(cmdselect, &QPushButton::clicked, this, [this] { selectPack(); });
  connect(cmdunselect, &QPushButton::clicked, this, [this] { unselectPack(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdpack, &QPushButton::clicked, this, [this] {
    // A new pack in place; the screen's own hand-over values come back after.
    controls::MasterHandover& h = call_.handover;
    // A full copy, not a reference, because the next lines overwrite the same hand-over values.
    // Without putting it back, the caller would find the pack screen's mode and code in place of
    // the product's.
    const controls::MasterHandover kept = h;
    h.addmode = true;
    h.frmmaster = false;
    h.code21 = "...";
    runMaspackadd(call_);
    h = kept;
    // Runs after the hand-over values are restored, and lists a newly added pack while keeping the
    // packs already chosen.
    reloadPacks();
  });

  auto* packs = new QHBoxLayout;
  packs->addWidget(lstavailable);
  auto* arrows = new QVBoxLayout;
  arrows->addWidget(cmdselect);
  arrows->addWidget(cmdunselect);
  arrows->addWidget(cmdpack);
  packs->addLayout(arrows);
  packs->addWidget(lstselected);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblsaved, 1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  // The vehicle panel stands beside the fields, so the screen stays low.
  auto* fields = new QHBoxLayout;
  fields->addLayout(form, 1);
  fields->addWidget(vehiclePanel_, 1, Qt::AlignTop);
  top->addLayout(fields);
  top->addWidget(new QLabel("Pack / Size Type", this));
  top->addLayout(packs);
  top->addLayout(buttons);

  // Comes after all widgets are built, since both ways of filling touch every box, the vehicle map
  // and the pack lists.
  if (addmode_) prepareNew();
  else load(code_);
  txtname->setFocus();
}

// Looks only through the main form, so captions of the vehicle panel are not found. The text must
// match exactly and the first match decides. Checkbox rows added without a caption have no label
// and are passed over: asking for "E Top" gives false even when the box is shown.
bool masprdadd::rowShown(const QString& caption) const {
  for (int i = 0; i < form_->rowCount(); ++i) {
    auto* label = qobject_cast<QLabel*>(form_->itemAt(i, QFormLayout::LabelRole) != nullptr
                                            ? form_->itemAt(i, QFormLayout::LabelRole)->widget()
                                            : nullptr);
    if (label == nullptr || label->text() != caption) continue;
    QLayoutItem* field = form_->itemAt(i, QFormLayout::FieldRole);
    // isHidden is asked instead of isVisible, so the answer is right even before the dialog itself
    // is on the screen.
    return !label->isHidden() && field != nullptr && field->widget() != nullptr && !field->widget()->isHidden();
  }
  return false;
}

// A new product: every box blank or at its start value, the choices at their
// first entry, the code lists at their last choice (else their first row),
// no pack chosen. Nothing is taken over from another product.
void masprdadd::prepareNew() {
  // This also runs between two products of a series of adds, so every box must be reset here; one
  // left out would carry its value into the next product.
  for (controls::txt* box : {txtname, txticode, txtpack, txthsn}) box->setValue(Value(std::string()));
  for (controls::txt* box : {txtagcomm, txtmarginp, txtmargin, txtstkround, txtdozwght}) box->setValue(Value(0.0));
  for (auto& [field, box] : vehicle)
    box->setValue(numericVehicleField(field) ? Value(0.0) : Value(std::string()));
  for (QCheckBox* box : {chklotwise, chkigpur, chkservprd, chketop}) box->setChecked(false);
  for (QComboBox* box : {cmbrateon, cmbprateon, cmbvaton, cmbagcommtyp}) box->setCurrentIndex(0);
  for (controls::dropdownlst* list : {cmbtax, cmbmake, cmbgrp, cmblct, cmbunit}) list->setSelevalNew("");
  // Called directly because unticking a box that is already unticked sends no toggled signal, and
  // chkigpur would then stay enabled on a fresh screen.
  lotwiseChanged();
  controls::prepareNewEntry(this);
  // With nothing chosen, all packs go to the available side.
  fillPackLists({});
}

// Fills the screen from the product's record and its pack rows. A code that is empty or not found
// raises no error here: the three small readers below then give blank, 0 and false, and no pack is
// chosen.
void masprdadd::load(const std::string& product) {
  engine::Table& products = pm::requireTable(call_.session, "prd");
  std::vector<std::string> selected;
  // The seek by code needs the code order. The readers then take their fields from the record the
  // table stands on, so the table must not be moved before the last of them has run.
  products.setOrder("code");
  const bool found = !product.empty() && products.seek(product);
  auto text = [&](const char* f) { return found ? products.trimmed(f) : std::string(); };
  auto number = [&](const char* f) { return found ? products.number(f) : 0.0; };
  auto logical = [&](const char* f) { return found && products.logical(f); };
  txtname->setValue(Value(text("name")));
  txticode->setValue(Value(text("icode")));
  txtpack->setValue(Value(text("pack")));
  txthsn->setValue(Value(text("hsncode")));
  txtagcomm->setValue(Value(number("agcomm")));
  txtmarginp->setValue(Value(number("marginp")));
  txtmargin->setValue(Value(number("margin")));
  txtstkround->setValue(Value(number("stkround")));
  txtdozwght->setValue(Value(number("dozwght")));
  chklotwise->setChecked(logical("lotwise"));
  chkigpur->setChecked(logical("ig_lot_pur"));
  chkservprd->setChecked(logical("servprd"));
  chketop->setChecked(logical("etop"));
  // choiceIndex turns the stored number into a list index: 2 gives index 1, while 1 and 0 give
  // index 0. As save writes index plus one, a stored 0 is handed back as 1.
  cmbrateon->setCurrentIndex(choiceIndex(number("rateon")));
  cmbprateon->setCurrentIndex(choiceIndex(number("prateon")));
  cmbvaton->setCurrentIndex(choiceIndex(number("vaton")));
  cmbagcommtyp->setCurrentIndex(choiceIndex(number("agcommtyp")));
  if (busstype_ == 4)
    for (auto& [field, box] : vehicle)
      box->setValue(numericVehicleField(field) ? Value(number(field.c_str())) : Value(text(field.c_str())));
  // Needed even though the checkbox is connected, since loading an unticked value into an unticked
  // box sends no signal. It also clears a stored ig_lot_pur when the product is not lotwise, and
  // the next save then passes false.
  lotwiseChanged();
  cmbtax->setSeleval(text("f_mstcat"));
  cmbmake->setSeleval(text("f_mcmpny"));
  cmbgrp->setSeleval(text("f_mgrp"));
  cmblct->setSeleval(text("f_mlct"));
  cmbunit->setSeleval(text("f_ucmas"));
  if (found) {
    engine::Table* packRows = pm::masterTable(call_.session, "mprdp");
    if (packRows != nullptr) {
      packRows->setOrder("code");
      // In code order the product's pack rows stand together, so the scan starts at the first and
      // ends as soon as the code changes.
      if (packRows->seek(product))
        packRows->scanWhile([&](const engine::Record& r) { return r.trimmed("code") == product; },
                            [&](const engine::Record& r) { selected.push_back(r.trimmed("f_mpack")); });
    }
  }
  fillPackLists(selected);
}

// Clears both lists and deals every pack of the master to one side or the other, in name order. A
// chosen code that is no longer in the master appears on neither side and so drops out of the next
// save. When the pack table can't be had, both lists stay empty.
void masprdadd::fillPackLists(const std::vector<std::string>& selected) {
  packNames_.clear();
  lstavailable->clear();
  lstselected->clear();
  engine::Table* packs = pm::masterTable(call_.session, "mpack");
  if (packs == nullptr) return;
  auto byName = engine::query::orderBy(*packs, [](const engine::Record& r) { return r.text("name"); });
  for (byName->goTop(); !byName->eof(); byName->skip()) {
    const std::string code = byName->trimmed("code");
    packNames_[code] = byName->trimmed("name");
    const bool chosen = std::find(selected.begin(), selected.end(), code) != selected.end();
    auto* item = new QListWidgetItem(QString::fromStdString(byName->trimmed("name")),
                                     chosen ? lstselected : lstavailable);
    // The list shows the name only, so the code travels with the item; selectedPacks reads it from
    // here.
    item->setData(Qt::UserRole, QString::fromStdString(code));
  }
  // Highlights the first row on each side, so the arrow buttons have a pack to work on whenever
  // their list is not empty. After each move the highlight is back at the top.
  if (lstavailable->count() > 0) lstavailable->setCurrentRow(0);
  if (lstselected->count() > 0) lstselected->setCurrentRow(0);
}

// Codes come out in the order shown, which is by pack name and not by the order of choosing.
std::vector<std::string> masprdadd::selectedPacks() const {
  std::vector<std::string> codes;
  for (int i = 0; i < lstselected->count(); ++i)
    codes.push_back(lstselected->item(i)->data(Qt::UserRole).toString().toStdString());
  return codes;
}

// The item isn't moved across; its code joins the selection and both lists are rebuilt, which
// keeps them sorted by name.
void masprdadd::selectPack() {
  QListWidgetItem* item = lstavailable->currentItem();
  if (item == nullptr) return;
  std::vector<std::string> selected = selectedPacks();
  selected.push_back(item->data(Qt::UserRole).toString().toStdString());
  fillPackLists(selected);
}

void masprdadd::unselectPack() {
  QListWidgetItem* item = lstselected->currentItem();
  if (item == nullptr) return;
  const std::string pack = item->data(Qt::UserRole).toString().toStdString();
  // For a stored product unselectPackAllowed can refuse, and the pack then stays chosen. A new
  // product has no code to check against, so its packs can be taken back freely.
  if (!addmode_ && !pm::unselectPackAllowed(call_.session, code_, pack)) return;
  std::vector<std::string> selected = selectedPacks();
  selected.erase(std::remove(selected.begin(), selected.end(), pack), selected.end());
  fillPackLists(selected);
}

// The selection is read into a temporary list before fillPackLists clears the widgets; clearing
// first would lose it.
void masprdadd::reloadPacks() { fillPackLists(selectedPacks()); }

// Keeps the rule that "Ignore in Purchase" can be ticked only while the lotwise box is. Switching
// lotwise off clears it, and switching on again does not bring the tick back.
void masprdadd::lotwiseChanged() {
  const bool lotwise = chklotwise->isChecked();
  if (!lotwise) chkigpur->setChecked(false);
  chkigpur->setEnabled(lotwise);
}

// Collects the boxes into a ProductEntry and leaves the decision to pm::saveProduct. When no code
// comes back, the screen stays open with everything typed still there.
bool masprdadd::save() {
  pm::ProductEntry entry;
  entry.code = code_;
  entry.name = txtname->value().asText();
  entry.icode = txticode->value().asText();
  entry.packs = selectedPacks();
  // Rows hidden for this business type are included as well, with whatever load or prepareNew put
  // in them.
  entry.fields = {{"pack", txtpack->value().asText()},
                  {"f_ucmas", cmbunit->seleval()},
                  {"f_mstcat", cmbtax->seleval()},
                  {"f_mcmpny", cmbmake->seleval()},
                  {"f_mgrp", cmbgrp->seleval()},
                  {"f_mlct", cmblct->seleval()},
                  {"lotwise", chklotwise->isChecked()},
                  {"ig_lot_pur", chkigpur->isChecked()},
                  {"servprd", chkservprd->isChecked()},
                  {"etop", chketop->isChecked()},
                  {"marginp", txtmarginp->value().asNumber()},
                  {"margin", txtmargin->value().asNumber()},
                  {"stkround", txtstkround->value().asNumber()},
                  {"rateon", cmbrateon->currentIndex() + 1},
                  {"prateon", cmbprateon->currentIndex() + 1},
                  {"vaton", cmbvaton->currentIndex() + 1},
                  // Vehicles keep their gross weight in the same field.
                  {"dozwght", (busstype_ == 4 ? vehicle.at("dozwght") : txtdozwght)->value().asNumber()},
                  {"agcomm", txtagcomm->value().asNumber()},
                  {"agcommtyp", cmbagcommtyp->currentIndex() + 1},
                  {"hsncode", txthsn->value().asText()}};
  // ig_lot_sal has no box on this screen. It is forced to false when lotwise is off, and otherwise
  // left out of the entry.
  if (!chklotwise->isChecked()) entry.fields.emplace_back("ig_lot_sal", false);
  // The gross weight is skipped because the list above already took it from the vehicle box;
  // adding it here would enter the field twice.
  if (busstype_ == 4)
    for (auto& [field, box] : vehicle)
      if (field != "dozwght") entry.fields.emplace_back(field, box->value());
  const std::optional<std::string> code = pm::saveProduct(call_.session, entry, busstype_);
  if (!code) {
    // With no pack chosen the focus goes to the available packs, otherwise to the name.
    if (entry.packs.empty()) lstavailable->setFocus();
    else txtname->setFocus();
    return false;
  }
  // Set before the screen closes, so the caller can pick up the product just written. In a series
  // of adds it holds the latest one.
  call_.handover.code21 = *code;
  std::string name = entry.name;
  // A name of spaces only is handled too: find_last_not_of gives npos, npos + 1 wraps to 0, and
  // the whole text is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  name.erase(0, name.find_first_not_of(' '));
  lblsaved->setText(QString::fromStdString(name + " Saved"));
  if (addmode_ && frmmaster_) {
    // code_ is left empty here, so the next save is again handed over as a new product.
    prepareNew();
    txtname->setFocus();
  } else {
    accept();
  }
  return true;
}

// The dialog lives only for the length of the modal run; its result reaches the caller through the
// call's hand-over values.
void registerMasprdadd() {
  controls::registerMasterScreen("prd", "prdmas", [](controls::MasterCall& call) {
    masprdadd screen(call);
    runModal(call.session, screen);
  });
}

}  // namespace orv::forms::masters

#include "forms/masters/masbatchadd.h"
#include "forms/masters/mastaxadd.h"
#include "forms/masters/masunitconvadd.h"

namespace orv::forms::masters {

// Covers the "tax" and "unit" keys that the product screen's own drop-downs invoke, along with the
// product screen itself.
void registerProductSideMasters() {
  registerMasprdadd();
  registerMastaxadd();
  registerMasunitconvadd();
  registerMasbatchadd();
}

}  // namespace orv::forms::masters
