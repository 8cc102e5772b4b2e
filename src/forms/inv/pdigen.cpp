/*
 * Shows the vehicle register and the two small windows around it. The chooser opens the register
 * with a flag for opening stock, which the register passes on to each entry screen it opens. In
 * the register everything runs through rebuild(): it reads the rows under the current filter,
 * refills the list and ends in setCurrent(), which refreshes the buttons, the three histories and
 * the godown. List positions are used as indexes into register_, shown_ and offers_, so a list and
 * its data must be refilled together. Actions that change data finish with a rebuild.
 */
#include "forms/inv/pdigen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/inv/invbatchshowprdadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::inv {

namespace pl = programs::lines;

namespace {

// Turns code and name pairs into a cursor for a dropdown list. The binding takes the members by
// position, code first, although the cursor's first column is the name.
std::unique_ptr<engine::Cursor> cursorOf(const std::vector<pl::CodeName>& rows) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}});
  for (const auto& [code, name] : rows) out->appendRecord({{"name", name}, {"code", code}});
  return out;
}

// Keeps the order and number of the rows, because swap() uses the list's row number as an index
// into the same history.
std::vector<std::vector<std::string>> historyRows(const std::vector<pl::HistoryRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const pl::HistoryRow& h : rows) out.push_back({h.bill, h.date, h.qty, h.party});
  return out;
}

// The three history lists differ only in name, title and headings. showHistories() gives the
// widths and headings again when it fills them, so a column change has to be made in both places.
controls::clist* historyList(QWidget* parent, const char* name, const char* title, const char* headings) {
  auto* l = new controls::clist(parent, name);
  l->title = title;
  l->setColnos(4);
  l->setColwdth("80,70,45,190");
  l->setColhdng(headings);
  l->setMinimumHeight(140);
  return l;
}

}  // namespace

// ---- the register

pdiregister::pdiregister(Shell& shell, bool openingStock, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "PDIGEN.SCX"), openingStock_(openingStock) {
  setObjectName("pdigen");
  ctx_.attach(this);
  setWindowTitle("Godown Inward & Outward");
  setModal(true);
  chkmodel = new QCheckBox("Enable Model Filter", this);
  chkmodel->setObjectName("chkmodel");
  cmbmake = new controls::dropdownlst(this, "cmbmake");
  cmbmake->source = [](Session& s) { return cursorOf(pl::registerMakes(s)); };
  cmbmake->ialias = "cpdimake";
  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  // `make_` is read when the list loads, not when this function is set, so loading the source
  // again after a change of make gives that make's models.
  cmbmodel->source = [this](Session& s) { return cursorOf(pl::registerModels(s, make_)); };
  cmbmodel->ialias = "cpdimodel";
  chkdate = new QCheckBox("Date Filter", this);
  chkdate->setObjectName("chkdate");
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->datecheck = false;
  txtdate->setValue(engine::Value(Date::today().stored()));
  cmddatewise = new controls::btn(this, "cmddatewise", "Date Wise");
  cmdpdiwise = new controls::btn(this, "cmdpdiwise", "PDI No Wise");
  cmdreload = new controls::btn(this, "cmdreload", "Reload Data");
  lstvehicles = new controls::clist(this, "lstvehicles");
  lstvehicles->title = "VEHICLES";
  lstvehicles->setColnos(12);
  lstvehicles->setColwdth("55,75,80,110,140,115,60,80,80,60,65,60");
  lstvehicles->setColhdng("Pdi No,Pdi Date,Make,Product,Chessis,Engine,Color,Model,Godown,MFG Year,Battery,Key No.");
  lstvehicles->setMinimumHeight(200);
  // A move in the list takes the same path as a selection made by code, so the buttons, histories
  // and godown follow the highlighted vehicle.
  lstvehicles->InteractiveChange = [this] { setCurrent(lstvehicles->list1->currentRowIndex()); };
  lstpurchases = historyList(this, "lstpurchases", "PURCHASE HISTORY", "BILL NO,DATE,QTY,PUR.FROM");
  lstsales = historyList(this, "lstsales", "SALES HISTORY", "BILL NO,DATE,QTY,SOLD TO");
  lstchallans = historyList(this, "lstchallans", "Challan HISTORY", "CH NO,DATE,QTY,SOLD TO");
  lblgodown = new QLabel(this);
  lblgodown->setObjectName("lblgodown");
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdchsales = new controls::btn(this, "cmdchsales", "Change Sales");
  cmdchchallan = new controls::btn(this, "cmdchchallan", "Change Challan");
  cmdchpur = new controls::btn(this, "cmdchpur", "Change Pur.");
  cmdupdprd = new controls::btn(this, "cmdupdprd", "Update Product in Transactions of Selected PDI");
  cmdgodown = new controls::btn(this, "cmdgodown", "Update Godown for NULL or Nil");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmddatewise, &QPushButton::clicked, this, [this] {
    // The order is stored, not just applied once: later rebuilds, including those after an edit or
    // a swap, keep it until the other button is pressed.
    order_ = pl::RegisterOrder::DateWise;
    rebuild();
  });
  connect(cmdpdiwise, &QPushButton::clicked, this, [this] {
    order_ = pl::RegisterOrder::PdiNoWise;
    rebuild();
  });
  // The check boxes, the model and the date have no handler of their own here; a changed filter
  // shows at the next rebuild, which this button forces.
  connect(cmdreload, &QPushButton::clicked, this, [this] { rebuild(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdchsales, &QPushButton::clicked, this, [this] { swap(pl::HistoryKind::Sales); });
  connect(cmdchchallan, &QPushButton::clicked, this, [this] { swap(pl::HistoryKind::Challan); });
  connect(cmdchpur, &QPushButton::clicked, this, [this] { swap(pl::HistoryKind::Purchase); });
  connect(cmdupdprd, &QPushButton::clicked, this, [this] { updateProduct(); });
  connect(cmdgodown, &QPushButton::clicked, this, [this] { fillGodowns(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* filters = new QHBoxLayout;
  auto* makeLabel = new QLabel("Make", this);
  makeLabel->setBuddy(cmbmake);
  auto* modelLabel = new QLabel("Model", this);
  modelLabel->setBuddy(cmbmodel);
  for (QWidget* w : std::initializer_list<QWidget*>{chkmodel, makeLabel, cmbmake, modelLabel, cmbmodel}) filters->addWidget(w);
  filters->addStretch(1);
  auto* filters2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{chkdate, txtdate, cmddatewise, cmdpdiwise, cmdreload})
    filters2->addWidget(w);
  filters2->addStretch(1);
  auto* histories = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{lstpurchases, lstsales, lstchallans}) histories->addWidget(w);
  auto* godown = new QHBoxLayout;
  godown->addWidget(new QLabel("Current Godown", this));
  godown->addWidget(lblgodown, 1);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel, cmdchsales, cmdchchallan, cmdchpur})
    buttons->addWidget(w);
  buttons->addStretch(1);
  auto* buttons2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{cmdupdprd, cmdgodown, cmdexit}) buttons2->addWidget(w);
  buttons2->addStretch(1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(filters);
  top->addLayout(filters2);
  top->addWidget(lstvehicles, 1);
  top->addLayout(histories);
  top->addLayout(godown);
  top->addLayout(buttons);
  top->addLayout(buttons2);
  // Tab follows this array, each entry linked to the one before it. The lists are entered by their
  // inner `list1`. A new control needs a place here as well as in a layout.
  QWidget* order[] = {chkmodel, cmbmake, cmbmodel, chkdate, txtdate, cmddatewise, cmdpdiwise, cmdreload,
                      lstvehicles->list1, lstpurchases->list1, lstsales->list1, lstchallans->list1,
                      cmdadd, cmdedit, cmddel, cmdchsales, cmdchchallan, cmdchpur, cmdupdprd, cmdgodown, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  lstvehicles->start();
  lstpurchases->start();
  lstsales->start();
  lstchallans->start();
  cmbmake->setSourcetype(3);
  // The order matters: the blank make is chosen first and copied to `make_`, since the model
  // list's source reads `make_` when it is loaded below.
  cmbmake->setSelevalNew("");
  make_ = cmbmake->seleval();
  // A new make only reloads the models. The vehicle list stays as it is until a rebuild.
  cmbmake->interchange = [this] {
    make_ = cmbmake->seleval();
    cmbmodel->setSourcetype(3);
  };
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew("");
  // The first fill comes after both dropdown lists are loaded, because filter() reads the chosen
  // model.
  rebuild();
  lstvehicles->list1->setFocus();
  setMinimumSize(980, 600);
  resize(1000, 640);
}

// Collects the filter from the controls at the moment of the rebuild. The model list's code goes
// in as the product. Product and date are passed even when their boxes are unticked; `byModel` and
// `byDate` carry the ticks.
pl::RegisterFilter pdiregister::filter() const {
  pl::RegisterFilter f;
  f.byModel = chkmodel->isChecked();
  f.product = const_cast<controls::dropdownlst*>(cmbmodel)->seleval();
  f.byDate = chkdate->isChecked();
  f.date = txtdate->value().asText();
  f.order = order_;
  return f;
}

// Reads the register again under the current filter and selects a row. `keep` is a vehicle's code,
// not a row number, so the vehicle is found again even if the order or the number of rows has
// changed.
void pdiregister::rebuild(const std::string& keep) {
  register_.build(shell_.session, filter());
  std::vector<std::vector<std::string>> rows;
  rows.reserve(register_.rows().size());
  // The cells stand in the order of the headings below. Headings and widths are also set in the
  // constructor, so adding or moving a column means changing all of these.
  for (const pl::RegisterRow& r : register_.rows())
    rows.push_back({r.pdiNo, r.pdiDate, r.make, r.product, r.chassis, r.engine, r.colour, r.model, r.godown, r.mfgYear,
                    r.battery, r.key});
  controls::fillTextRows(lstvehicles,
                         {"Pdi No", "Pdi Date", "Make", "Product", "Chessis", "Engine", "Color", "Model", "Godown",
                          "MFG Year", "Battery", "Key No."},
                         "55,75,80,110,140,115,60,80,80,60,65,60", rows);
  // Without a code `at` is -1 and the last row is taken: 12 rows give row 11. With no rows the
  // result is 0 - 1 = -1, which setCurrent() accepts.
  const int at = keep.empty() ? -1 : register_.rowOf(keep);
  // After every rebuild the last row is current, unless a vehicle is kept.
  setCurrent(at >= 0 ? at : static_cast<int>(register_.rows().size()) - 1);
}

// Brings the rest of the screen in line with the list. The comparison avoids setting a row that is
// already current, as when the call comes from the list's own change handler. A negative row
// leaves the list alone, but the buttons and histories are still refreshed, which is what clears
// them down for an empty register.
void pdiregister::setCurrent(int row) {
  if (row >= 0 && lstvehicles->list1->currentRowIndex() != row) lstvehicles->list1->setCurrentRowIndex(row);
  const bool any = !current().empty();
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  showHistories();
}

// The code of the highlighted vehicle, blank when no row is current or the index is outside the
// register. It is returned as a copy, so rebuild(current()) still holds the code while the
// register's rows are being replaced.
std::string pdiregister::current() const {
  const int row = lstvehicles->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(register_.rows().size()) ? register_.rows()[row].code : std::string();
}

void pdiregister::showHistories() {
  // Also runs with a blank code when there is no vehicle. `shown_` is replaced together with the
  // three lists, since swap() looks up the highlighted row in it.
  shown_ = register_.history(shell_.session, current());
  controls::fillTextRows(lstpurchases, {"BILL NO", "DATE", "QTY", "PUR.FROM"}, "80,70,45,190", historyRows(shown_.purchases));
  controls::fillTextRows(lstsales, {"BILL NO", "DATE", "QTY", "SOLD TO"}, "80,70,45,190", historyRows(shown_.sales));
  controls::fillTextRows(lstchallans, {"CH NO", "DATE", "QTY", "SOLD TO"}, "80,70,45,190", historyRows(shown_.challans));
  lblgodown->setText(QString::fromStdString(shown_.currentGodown));
}

void pdiregister::add() {
  // F2 arrives here without going through the button, so the button's state is tested again;
  // edit() and del() do the same for F3 and F4.
  if (!cmdadd->isEnabled()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, pl::kRegisterMenu, "136")) return;
  PdiEntryCall call;
  call.addmode21 = true;
  call.purfeed21 = openingStock_;
  // The highlighted vehicle lends its make, godown and product to the new entry as starting
  // values. With no current row these keep the defaults of the call.
  const int row = lstvehicles->list1->currentRowIndex();
  if (row >= 0 && row < static_cast<int>(register_.rows().size())) {
    call.make = register_.rows()[row].makeCode;
    call.godown = register_.rows()[row].godownCode;
    call.product = register_.rows()[row].productCode;
  }
  openinvbatchshowprdadd(shell_, call);
  // No code is passed, so the last row is selected afterwards, whether or not an entry was saved.
  rebuild();
}

void pdiregister::edit() {
  if (!cmdedit->isEnabled() || current().empty()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, pl::kRegisterMenu, "146")) return;
  // Held before the entry screen opens, so the same vehicle can be selected again after the
  // rebuild even if the edit moved it to another row.
  const std::string code = current();
  PdiEntryCall call;
  call.addmode21 = false;
  call.code21 = code;
  call.purfeed21 = openingStock_;
  openinvbatchshowprdadd(shell_, call);
  rebuild(code);
  lstvehicles->list1->setFocus();
}

void pdiregister::del() {
  if (!cmddel->isEnabled() || current().empty()) return;
  // The row number is kept because the deleted code can no longer be looked up. Deleting row 3 of
  // 10 selects the new row 3, the vehicle that followed; deleting row 9 leaves 9 rows, and min(9,
  // 8) selects row 8.
  const int row = lstvehicles->list1->currentRowIndex();
  pl::deleteVehicle(shell_.session, current());
  rebuild();
  const int rows = static_cast<int>(register_.rows().size());
  if (rows > 0) setCurrent(std::min(row, rows - 1));
  lstvehicles->list1->setFocus();
}

// Puts another vehicle on the document row highlighted in the history of `kind`. List and rows are
// chosen by the same test and must stay paired. Without a highlighted history row nothing happens.
void pdiregister::swap(pl::HistoryKind kind) {
  controls::clist* list = kind == pl::HistoryKind::Sales     ? lstsales
                          : kind == pl::HistoryKind::Challan ? lstchallans
                                                             : lstpurchases;
  const std::vector<pl::HistoryRow>& rows = kind == pl::HistoryKind::Sales     ? shown_.sales
                                            : kind == pl::HistoryKind::Challan ? shown_.challans
                                                                               : shown_.purchases;
  const int at = list->list1->currentRowIndex();
  if (at < 0 || at >= static_cast<int>(rows.size())) return;
  const std::string vehicle = current();
  // `rows` refers into `shown_`, which the rebuild overwrites, so the row's key is taken before
  // it. The rebuild runs even when the swap was left by Exit.
  openpdiswap(shell_, {kind, rows[at].erunq});
  rebuild(vehicle);
  lstvehicles->list1->setFocus();
}

void pdiregister::updateProduct() {
  if (current().empty()) return;
  pl::updateProductInTransactions(shell_.session, current());
  // The register's rows are unchanged until the rebuild, so current() still names the vehicle just
  // updated.
  rebuild(current());
}

// Works on the whole session rather than the highlighted vehicle, so it needs no selection; the
// code is kept only to restore the highlight.
void pdiregister::fillGodowns() {
  const std::string keep = current();
  pl::fillBlankGodowns(shell_.session);
  rebuild(keep);
}

void pdiregister::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    // Unlike the Reload button, which ends on the last row, F5 stays on the current vehicle if it
    // is still listed.
    case Qt::Key_F5: rebuild(current()); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
  }
}

void openpdiregister(Shell& shell, bool openingStock) {
  pdiregister screen(shell, openingStock);
  masters::runModal(shell.session, screen);
}

// ---- the swap

pdiswap::pdiswap(Shell& shell, pl::SwapRow row, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "PDISWAP.SCX"), row_(std::move(row)) {
  setObjectName("pdiswap");
  ctx_.attach(this);
  setWindowTitle("PDI Swap");
  setModal(true);
  // Read once, when the window is built. The list below is filled in the same order, so save() can
  // use its row number as an index into `offers_`.
  offers_ = pl::swapOffers(shell.session, row_);
  lblcurrent = new QLabel(this);
  lblcurrent->setObjectName("lblcurrent");
  // Business type 4 lists PDI number and chassis. Other types show the chassis under "Serial" and
  // the engine under "Reference".
  const bool byPdi = static_cast<int>(shell.company.BUSSTYPE) == 4;
  std::string currentText = "Current Selection :";
  // The first offer is taken as the current selection, and its row is also the one highlighted at
  // the start.
  if (!offers_.empty()) currentText += " " + std::to_string(offers_.front().pdiNo) + " " + offers_.front().chassis;
  lblcurrent->setText(QString::fromStdString(currentText));
  lstvehicles = new controls::clist(this, "lstvehicles");
  lstvehicles->title = "VEHICLES";
  lstvehicles->setColnos(2);
  lstvehicles->setColwdth("90,280");
  lstvehicles->setColhdng(byPdi ? "PDI No,Chessis" : "Serial,Reference");
  lstvehicles->setMinimumHeight(260);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  std::vector<std::vector<std::string>> rows;
  for (const pl::OfferedVehicle& v : offers_)
    rows.push_back(byPdi ? std::vector<std::string>{std::to_string(v.pdiNo), v.chassis}
                         : std::vector<std::string>{v.chassis, v.engine});
  controls::fillTextRows(lstvehicles, {byPdi ? "PDI No" : "Serial", byPdi ? "Chessis" : "Reference"}, "90,280", rows);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addWidget(lblcurrent);
  top->addWidget(lstvehicles, 1);
  top->addLayout(buttons);
  setTabOrder(lstvehicles->list1, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  lstvehicles->start();
  if (!offers_.empty()) lstvehicles->list1->setCurrentRowIndex(0);
  lstvehicles->list1->setFocus();
  setMinimumSize(420, 380);
  resize(440, 400);
}

// Closes the window only when the swap succeeded. After a failure it stays open, so another
// vehicle can be chosen or the window left.
void pdiswap::save() {
  const int at = lstvehicles->list1->currentRowIndex();
  if (at < 0 || at >= static_cast<int>(offers_.size())) return;
  swapped_ = pl::swapVehicle(shell_.session, row_, offers_[at].code);
  if (swapped_) accept();
}

void pdiswap::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  // Enter in the list only moves the focus to Save, so choosing a vehicle and saving it remain two
  // steps. QDialog would otherwise pass Enter to a default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && lstvehicles->list1->hasFocus()) {
    cmdsave->setFocus();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool openpdiswap(Shell& shell, const pl::SwapRow& row) {
  pdiswap screen(shell, row);
  masters::runModal(shell.session, screen);
  // Read after the window has closed; leaving by Exit or Esc gives false.
  return screen.swapped();
}

// ---- the chooser

invbatchmode::invbatchmode(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INVBATCHMODE.SCX") {
  setObjectName("invbatchmode");
  ctx_.attach(this);
  setWindowTitle("Entry Mode");
  setModal(true);
  lblheading = new QLabel("SELECT ENTRY MODE", this);
  lblheading->setObjectName("lblheading");
  lblheading->setAlignment(Qt::AlignCenter);
  cmdpdi = new controls::btn(this, "cmdpdi", "PDI Entry");
  cmdopening = new controls::btn(this, "cmdopening", "Opening Stock");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdpdi, &QPushButton::clicked, this, [this] { open(false); });
  connect(cmdopening, &QPushButton::clicked, this, [this] { open(true); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* top = new QVBoxLayout(this);
  top->addWidget(lblheading);
  for (QWidget* w : {cmdpdi, cmdopening, cmdexit}) top->addWidget(w);
  setTabOrder(cmdpdi, cmdopening);
  setTabOrder(cmdopening, cmdexit);
  cmdpdi->setFocus();
  setMinimumSize(300, 200);
  resize(320, 220);
}

// The chooser stays open behind the register and closes once the register returns, so the user
// does not come back to the choice.
void invbatchmode::open(bool openingStock) {
  openpdiregister(shell_, openingStock);
  accept();
}

void invbatchmode::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openinvbatchmode(Shell& shell) {
  invbatchmode screen(shell);
  masters::openSized(screen);
}

}  // namespace orv::forms::inv
