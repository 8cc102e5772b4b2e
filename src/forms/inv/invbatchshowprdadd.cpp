/*
 * Builds the vehicle entry dialog, fills its boxes and passes them to savePdiVehicle. The
 * constructor creates the widgets and loads the lists; then proposeNew prepares an empty entry, or
 * fillFromVehicle copies an existing BATCH row. The member make_ ties the two lists together: the
 * model list's source reads it, so it must be set before that list is reloaded. The two flags in
 * call_ decide whether a save adds or changes a vehicle and whether a bill goes with it. After an
 * add the dialog stays open for another vehicle; after a change it closes.
 */
#include "forms/inv/invbatchshowprdadd.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/inv/cmdcalc.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/vehicle_register.h"

namespace orv::forms::inv {

namespace pl = programs::lines;

namespace {

// Turns code and name pairs into the cursor that a dropdownlst source returns, keeping the order
// given. The name is declared 30 wide and the code 6.
std::unique_ptr<engine::Cursor> cursorOf(const std::vector<pl::CodeName>& rows) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}});
  for (const auto& [code, name] : rows) out->appendRecord({{"name", name}, {"code", code}});
  return out;
}

// Reads a whole open table into code and name pairs sorted by name. If no table is open under the
// alias the result is empty, so the dropdown has no rows but the dialog still opens. The table's
// place is taken before the order is cleared and the record pointer moves.
std::vector<pl::CodeName> byName(Session& s, const char* alias) {
  std::vector<pl::CodeName> out;
  engine::Table* t = s.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) out.emplace_back(t->trimmed("code"), t->trimmed("name"));
  // The sort is stable, so rows with equal names stay in the order the table gave them. Names
  // compare as plain strings, which puts "Zed" ahead of "abc".
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// Creates a text box limited to the width pdiBoxWidth gives for its field. A width of zero or less
// sets no limit here.
controls::txt* textBox(QWidget* parent, const char* name, pl::PdiBox box) {
  auto* t = new controls::txt(parent, name);
  if (pl::pdiBoxWidth(box) > 0) t->setMaxLength(pl::pdiBoxWidth(box));
  return t;
}

std::string textOf(const controls::txt* t) { return t->text().toStdString(); }

}  // namespace

// The order of the steps below matters: a list's source is assigned before setSourcetype loads it,
// the make is chosen before the models are loaded, and the lists are loaded before proposeNew or
// fillFromVehicle selects rows in them.
invbatchshowprdadd::invbatchshowprdadd(Shell& shell, PdiEntryCall call, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INVBATCHSHOWPRDADD.SCX"),
      call_(std::move(call)) {
  setObjectName("invbatchshowprdadd");
  ctx_.attach(this);
  setWindowTitle("Pdi Add/Edit Window");
  setModal(true);
  txtpdino = new controls::txt(this, "txtpdino", controls::txt::Kind::Number);
  txtpdino->setDecimals(0);
  txtpdino->setIntegerDigits(6);
  txtpdidate = new controls::txt(this, "txtpdidate", controls::txt::Kind::Date);
  txtpdidate->datecheck = false;
  cmbmake = new controls::dropdownlst(this, "cmbmake");
  cmbmake->source = [](Session& s) { return cursorOf(pl::registerMakes(s)); };
  cmbmake->ialias = "cpdiemake";
  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  // Captures this instead of a copy of make_, so each reload lists the models of the make chosen
  // at that moment.
  cmbmodel->source = [this](Session& s) { return cursorOf(pl::registerModels(s, make_)); };
  cmbmodel->ialias = "cpdiemodel";
  txtchassis = textBox(this, "txtchassis", pl::PdiBox::Chassis);
  txtengine = textBox(this, "txtengine", pl::PdiBox::Engine);
  txtcolour = textBox(this, "txtcolour", pl::PdiBox::Colour);
  txtmodel = textBox(this, "txtmodel", pl::PdiBox::Model);
  txtmfg = new controls::txt(this, "txtmfg");
  // The mask takes two digits, a slash and four digits, such as 03/2024. It does not hold the
  // first part to 12.
  txtmfg->setInputMask("99/9999");
  txtbattery = textBox(this, "txtbattery", pl::PdiBox::Battery);
  txtkey = textBox(this, "txtkey", pl::PdiBox::Key);
  cmbgodown = new controls::dropdownlst(this, "cmbgodown");
  cmbgodown->source = [](Session& s) { return cursorOf(pl::registerGodowns(s)); };
  cmbgodown->ialias = "cpdiegdwn";

  grppurchase = new QGroupBox("Opening Stock", this);
  grppurchase->setObjectName("grppurchase");
  cmbparty = new controls::dropdownlst(grppurchase, "cmbparty");
  cmbparty->source = [](Session& s) { return cursorOf(byName(s, "mas")); };
  cmbparty->ialias = "cpdieparty";
  txtbillno = textBox(grppurchase, "txtbillno", pl::PdiBox::BillNo);
  txtbilldate = new controls::txt(grppurchase, "txtbilldate", controls::txt::Kind::Date);
  txtbilldate->datecheck = false;
  txtrate = new controls::txt(grppurchase, "txtrate", controls::txt::Kind::Number);
  txtrate->setDecimals(2);
  // With the two decimals set above, the largest rate that fits is 999999.99.
  txtrate->setIntegerDigits(6);
  cmbtax = new controls::dropdownlst(grppurchase, "cmbtax");
  cmbtax->source = [](Session& s) { return cursorOf(byName(s, "stc")); };
  cmbtax->ialias = "cpdietax";
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* form = new QGridLayout;
  // Each caption and box pair takes two grid columns: pair c puts the caption in column 2c and the
  // box in 2c + 1, so c = 1 fills columns 2 and 3.
  const auto row = [&](int r, int c, const char* caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    form->addWidget(l, r, c * 2);
    form->addWidget(w, r, c * 2 + 1);
  };
  row(0, 0, "PDI No", txtpdino);
  row(0, 1, "PDI Date", txtpdidate);
  row(1, 0, "Make", cmbmake);
  row(1, 1, "Model", cmbmodel);
  row(2, 0, "Chessis No", txtchassis);
  row(2, 1, "Engine No.", txtengine);
  row(3, 0, "Colour", txtcolour);
  row(3, 1, "Model", txtmodel);
  row(4, 0, "MFG Year", txtmfg);
  row(4, 1, "Battery", txtbattery);
  row(5, 0, "Key No.", txtkey);
  row(5, 1, "Godown", cmbgodown);
  auto* purchase = new QGridLayout(grppurchase);
  // Same column scheme as row, but the labels are children of the group box, so they are hidden
  // and shown together with it.
  const auto prow = [&](int r, int c, const char* caption, QWidget* w) {
    auto* l = new QLabel(caption, grppurchase);
    l->setBuddy(w);
    purchase->addWidget(l, r, c * 2);
    purchase->addWidget(w, r, c * 2 + 1);
  };
  prow(0, 0, "Party", cmbparty);
  prow(0, 1, "Bill No.", txtbillno);
  prow(1, 0, "Bill Date", txtbilldate);
  prow(1, 1, "Rate", txtrate);
  prow(2, 0, "Tax Type", cmbtax);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addWidget(grppurchase);
  top->addLayout(buttons);
  // Tab moves through the boxes in the order of this array, linked pair by pair in the loop below.
  // A new box has to be entered here to get its proper turn.
  QWidget* order[] = {txtpdino, txtpdidate, cmbmake, cmbmodel, txtchassis, txtengine, txtcolour, txtmodel, txtmfg,
                      txtbattery, txtkey, cmbgodown, cmbparty, txtbillno, txtbilldate, txtrate, cmbtax, cmdsave, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // The model list is left out of this loop because its source depends on make_, which is only set
  // after the make list is loaded and a make selected.
  for (controls::dropdownlst* d : {cmbmake, cmbgodown, cmbparty, cmbtax}) d->setSourcetype(3);
  cmbmake->setSelevalNew(call_.make);
  make_ = cmbmake->seleval();
  cmbmodel->setSourcetype(3);
  cmbmake->interchange = [this] {
    make_ = cmbmake->seleval();
    cmbmodel->setSourcetype(3);
  };
  cmbmodel->interchange = [this] { modelLeft(); };
  cmbgodown->setSelevalNew(call_.godown);
  // The purchase boxes only for a new vehicle in opening-stock mode.
  const bool booking = call_.addmode21 && call_.purfeed21;
  // proposeBill tests the group's enabled state, so this has to be settled before proposeNew runs.
  grppurchase->setVisible(booking);
  grppurchase->setEnabled(booking);
  if (call_.addmode21) proposeNew();
  else fillFromVehicle();
  txtpdino->setFocus();
  setMinimumSize(760, booking ? 460 : 330);
  resize(780, booking ? 480 : 350);
}

// Starts a new vehicle with the proposed number and date and with the descriptive boxes empty. The
// product handed over by the register is selected in the model list, already loaded for the make.
// In opening-stock mode a bill is proposed too, at this point without naming a product.
void invbatchshowprdadd::proposeNew() {
  const pl::PdiProposal p = pl::proposeVehicle(shell_.session);
  txtpdino->setValue(engine::Value(static_cast<double>(p.pdiNo)));
  txtpdidate->setValue(engine::Value(p.pdiDate));
  for (controls::txt* t : {txtchassis, txtengine, txtcolour, txtmodel, txtbattery, txtkey}) t->clear();
  txtmfg->clear();
  cmbmodel->setSelevalNew(call_.product);
  if (call_.purfeed21) proposeBill(pl::proposeBill(shell_.session));
}

// Copies a proposed bill into the purchase boxes. When none was found, the boxes keep what they
// hold, so a bill typed earlier is not wiped. The rate goes in as text, and save reads it back as
// text to build its Decimal.
void invbatchshowprdadd::proposeBill(const pl::ProposedBill& bill) {
  if (!bill.found || !grppurchase->isEnabled()) return;
  cmbparty->setSelevalNew(bill.bill.party);
  txtbillno->setText(QString::fromStdString(bill.bill.billNo));
  txtbilldate->setValue(engine::Value(bill.bill.billDate));
  txtrate->setValue(engine::Value(bill.bill.rate.text()));
  cmbtax->setSelevalNew(bill.bill.category);
}

// Shows the vehicle whose code is code21. If BATCH has no such row the function returns early and
// the boxes stay as the constructor left them.
void invbatchshowprdadd::fillFromVehicle() {
  engine::Table& batches = pl::requireTable(shell_.session, "BATCH");
  engine::TablePlace keep(batches);
  if (!rows::find(batches, {{"code", call_.code21}}, "code")) return;
  txtpdino->setValue(engine::Value(batches.number("pdino")));
  txtpdidate->setValue(engine::Value(batches.trimmed("pdidate")));
  cmbmake->setSeleval(batches.trimmed("f_mcmpny"));
  // make_ is set directly from the row and the models are reloaded before the model is selected;
  // otherwise the vehicle's model would be looked up among the models of another make.
  make_ = batches.trimmed("f_mcmpny");
  cmbmodel->setSourcetype(3);
  cmbmodel->setSeleval(batches.trimmed("f_mprd"));
  // The column names do not match the captions: batch holds the chassis number, rsn the engine
  // number, make the colour, date the MFG value, ofadd1 the battery and ofadd2 the key number. The
  // vehicle's make is in f_mcmpny, read above.
  txtchassis->setText(QString::fromStdString(batches.trimmed("batch")));
  txtengine->setText(QString::fromStdString(batches.trimmed("rsn")));
  txtcolour->setText(QString::fromStdString(batches.trimmed("make")));
  txtmodel->setText(QString::fromStdString(batches.trimmed("model")));
  txtmfg->setText(QString::fromStdString(batches.trimmed("date")));
  txtbattery->setText(QString::fromStdString(batches.trimmed("ofadd1")));
  txtkey->setText(QString::fromStdString(batches.trimmed("ofadd2")));
  cmbgodown->setSeleval(batches.trimmed("f_mgdwn"));
}

// Runs when the model choice changes. The product's name, cut to the width of the Model text box,
// replaces whatever that box held. For a new vehicle in opening-stock mode the bill is then
// proposed again for this product. An empty choice changes nothing.
void invbatchshowprdadd::modelLeft() {
  const std::string product = cmbmodel->seleval();
  if (product.empty()) return;
  engine::Table& prd = pl::requireTable(shell_.session, "prd");
  {
    // The inner block ends the hold on prd's place before the bill proposal below does its own
    // lookups.
    engine::TablePlace keep(prd);
    if (rows::find(prd, {{"code", product}}, "code"))
      txtmodel->setText(QString::fromStdString(prd.trimmed("name").substr(0, pl::pdiBoxWidth(pl::PdiBox::Model))));
  }
  if (call_.addmode21 && call_.purfeed21) proposeBill(pl::proposeBill(shell_.session, product));
}

// Finds the widget for the field name that a refused save reports. The match is exact, so "Engine
// No." needs its full stop, and "Model" means the list cmbmodel, not the text box with the same
// caption. An unknown or empty name gives nullptr, and save then leaves the focus where it is.
QWidget* invbatchshowprdadd::boxNamed(const std::string& focus) {
  const std::pair<const char*, QWidget*> boxes[] = {
      {"PDI No", txtpdino},       {"PDI Date", txtpdidate}, {"Make", cmbmake},        {"Model", cmbmodel},
      {"Chessis No", txtchassis}, {"Engine No.", txtengine}, {"Colour", txtcolour},   {"MFG Year", txtmfg},
      {"Battery", txtbattery},    {"Key No.", txtkey},      {"Party", cmbparty},      {"Bill No.", txtbillno},
      {"Bill Date", txtbilldate}, {"Rate", txtrate},        {"Tax Type", cmbtax}};
  for (const auto& [name, w] : boxes)
    if (focus == name) return w;
  return nullptr;
}

// Gathers the boxes into a PdiVehicle and leaves the checking to savePdiVehicle. A refusal keeps
// the dialog open with its contents intact, so the user can correct the box that gets the focus.
bool invbatchshowprdadd::save() {
  pl::PdiVehicle v;
  v.code = call_.addmode21 ? std::string() : call_.code21;
  const double number = txtpdino->value().asNumber();
  // Zero or less is passed on as an empty string, and a fraction would be cut off: 125 becomes
  // "125", 0 becomes "".
  v.pdiNo = number > 0 ? std::to_string(static_cast<long long>(number)) : std::string();
  v.pdiDate = engine::trimmed(txtpdidate->value().asText());
  v.make = cmbmake->seleval();
  v.product = cmbmodel->seleval();
  v.godown = cmbgodown->seleval();
  v.chassis = textOf(txtchassis);
  v.engine = textOf(txtengine);
  v.colour = textOf(txtcolour);
  v.model = textOf(txtmodel);
  v.mfg = textOf(txtmfg);
  v.battery = textOf(txtbattery);
  v.key = textOf(txtkey);
  pl::PdiBill bill;
  const bool booking = call_.addmode21 && call_.purfeed21;
  if (booking) {
    bill.party = cmbparty->seleval();
    bill.billNo = textOf(txtbillno);
    bill.billDate = engine::trimmed(txtbilldate->value().asText());
    bill.category = cmbtax->seleval();
    bill.rate = Decimal::ofStored(txtrate->value().asText());
  }
  pl::LineHandOffs handOffs;
  // Hands the totals step in as a callback. When called, it loads the document afresh to get its
  // footer and runs cmdcalc on it with accounts posting.
  handOffs.totals = [](Session& s, const programs::inv::DocumentContext& c, std::string_view unq) {
    programs::inv::cmdcalc(s, c, unq, programs::inv::loadDocument(s, c, unq).footer,
                           programs::inv::accountsPosting());
  };
  // The bill is passed only when booking; in the other modes the pointer is null and the empty
  // bill above is never handed over.
  const pl::PdiSaveResult r = pl::savePdiVehicle(shell_.session, v, call_.addmode21, booking ? &bill : nullptr, handOffs);
  if (!r.saved) {
    if (QWidget* w = boxNamed(r.focus)) w->setFocus();
    return false;
  }
  // Counts adds and changes alike. Closing with Exit or Esc does not reset it.
  ++saved_;
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next vehicle: the next PDI number, the other boxes as saved.
  txtpdino->setValue(engine::Value(static_cast<double>(pl::proposeVehicle(shell_.session).pdiNo)));
  cmbmodel->setFocus();
  return true;
}

// Esc takes the same way out as Exit. It undoes nothing: vehicles already saved from this window
// are not touched.
void invbatchshowprdadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Runs the dialog modally on the stack. Nothing is returned, so a caller that wants to show the
// changes has to read the register again.
void openinvbatchshowprdadd(Shell& shell, const PdiEntryCall& call) {
  invbatchshowprdadd screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
