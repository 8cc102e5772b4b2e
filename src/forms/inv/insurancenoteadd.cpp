/*
 * Takes in one insurance cover note: parties, vehicle, customer and premium, either note after
 * note in add mode or one stored note in edit mode. The constructor builds the boxes, then load
 * fills them from the stored note or prepareNew gives them starting values. Leaving a premium box
 * runs calculate, which shows the derived figures; save runs it again, collects the boxes through
 * noteOfBoxes, checks the note and stores it. handOver_ holds the mode and the key throughout, and
 * loading_ silences the change handlers while code fills the boxes.
 */
#include "forms/inv/insurancenoteadd.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/acc/account_lists.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"

namespace orv::forms::inv {

namespace pp = programs::posting;
using engine::Value;
using namespace side_entry;

namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

}  // namespace

insurancenoteadd::insurancenoteadd(Shell& shell, const CoverNoteHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INSURANCENOTEADD.SCX"), handOver_(handOver) {
  setObjectName("insurancenoteadd");
  ctx_.attach(this);
  setWindowTitle("Insurance Covernote");
  setModal(true);
  // Edit mode checks the edit right itself, whoever opened it (the account
  // ledger too): a refusal closes the screen before anything shows.
  if (!handOver_.addMode &&
      !data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "146")) {
    // The constructor stops here with no box made, so this flag has to be looked at before the
    // screen is run or its boxes are touched.
    refused_ = true;
    return;
  }

  auto* page = new QGroupBox("Cover note", this);
  page->setObjectName("pgcovernote");
  EntryGrid form(page);
  QGridLayout* grid = form.grid;
  addSerialAndDate(form, txtslno, txtdate);
  txtcoverno = new controls::txt(page, "txtcoverno");
  txtcoverno->setMaxLength(15);
  form.wide("lblcoverno", "Cover No.", txtcoverno);
  cmbdebit = accountList(page, "cmbdebit", "cinsdebit");
  form.wide("lbldebit", "Debit Party", cmbdebit);
  cmbcredit = accountList(page, "cmbcredit", "cinscredit");
  form.wide("lblcredit", "Credit Party", cmbcredit);
  vehicles = std::make_unique<VehicleChoice>(page, "cins");
  addVehicleRows(form, *vehicles);
  txtchessdtl = new controls::txt(page, "txtchessdtl");
  txtchessdtl->setMaxLength(120);
  form.wide("lblchessdtl", "Chessis Details", txtchessdtl);
  auto* types = new QGroupBox(page);
  types->setObjectName("fraPoltype");
  auto* typesRow = new QHBoxLayout(types);
  optpoltype = new QButtonGroup(this);
  const char* captions[] = {"New", "Old", "Renew"};
  // The button ids start at 1: New is 1, Old 2 and Renew 3. The id is what goes into the note's
  // poltype, so changing the order of the captions would change what stored notes mean.
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(captions[i], types);
    b->setObjectName(QString("optpoltype%1").arg(i + 1));
    optpoltype->addButton(b, i + 1);
    typesRow->addWidget(b);
  }
  typesRow->addStretch(1);
  grid->addWidget(types, form.row, 1, 1, 3);
  // The group was put into the grid directly, so the row counter is moved on by hand; otherwise
  // the customer rows would land on the same row.
  ++form.row;
  addCustomerRows(form, txtpname, txtpadd1, txtpcity);

  // The premium, in a column of its own.
  txtprice = numberBox(page, "txtprice", 7, 2);
  txtlesspr = numberBox(page, "txtlesspr", 2, 2);
  txtless = numberBox(page, "txtless", 7, 2);
  // The boxes made by shownNumber hold results. They are written when figures change, and
  // noteOfBoxes does not read them.
  txttotal1 = shownNumber(page, "txttotal1");
  txtbasicpr = numberBox(page, "txtbasicpr", 2, 3);
  txtbasic = numberBox(page, "txtbasic", 7, 2);
  txtother = numberBox(page, "txtother", 7, 2);
  txttotal2 = shownNumber(page, "txttotal2");
  txttaxpr = numberBox(page, "txttaxpr", 2, 2);
  txttax = numberBox(page, "txttax", 7, 2);
  txtamount = shownNumber(page, "txtamount");
  form.figure("lblprice", "Price", txtprice);
  form.figure("lbllesspr", "Less %", txtlesspr);
  form.figure("lblless", "Less", txtless);
  form.figure("lbltotal1", "Total", txttotal1);
  form.figure("lblbasicpr", "Basic Pre %", txtbasicpr);
  form.figure("lblbasic", "Basic Premium", txtbasic);
  form.figure("lblother", "Others", txtother);
  form.figure("lbltotal2", "Total", txttotal2);
  form.figure("lbltaxpr", "Tax %", txttaxpr);
  form.figure("lbltax", "Tax", txttax);
  form.figure("lblamount", "Amount", txtamount);
  grid->setColumnMinimumWidth(4, 90);
  grid->setColumnStretch(3, 1);

  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addWidget(page);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (controls::txt* t : {txtprice, txtlesspr, txtless, txtbasicpr, txtbasic, txtother, txttaxpr, txttax})
    t->lostevent = [this] { calculate(); };
  cmbdebit->interchange = [this] { debitChosen(); };
  // While a stored note is loading, the vehicle's own text must not replace the note's stored
  // text. At other times a new choice overwrites the box, and no vehicle empties it.
  vehicles->chosen = [this](const std::optional<programs::lines::VehicleDetails>& v) {
    if (!loading_) txtchessdtl->setText(v ? QString::fromStdString(programs::lines::vehicleText(*v)) : QString());
  };
  // Choosing a policy type lets the vehicle text be typed.
  connect(optpoltype, &QButtonGroup::idClicked, this, [this](int) { txtchessdtl->setReadOnly(false); });

  // Neighbours in this array are linked pair by pair: i = 1 links the serial number to the date, i
  // = 2 the date to the cover number. A new box has to be put in at its place here to be reached
  // in order.
  QWidget* order[] = {txtslno,         txtdate,  txtcoverno, cmbdebit, cmbcredit, vehicles->make, vehicles->model,
                      vehicles->vehicle, txtchessdtl, optpoltype->button(1), txtpname, txtpadd1, txtpcity,
                      txtprice,        txtlesspr, txtless,   txtbasicpr, txtbasic, txtother, txttaxpr, txttax,
                      cmdsave,         cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // The party lists get their source before load or prepareNew sets a selection in them.
  cmbdebit->setSourcetype(3);
  cmbcredit->setSourcetype(3);
  std::optional<pp::CoverNote> stored;
  if (!handOver_.addMode) stored = pp::readCoverNote(shell_.session, handOver_.unq21);
  if (stored) {
    load(*stored);
  } else {
    // An edit key for which no note is found also ends here. The mode is switched to add, so that
    // a later save stores a new note and does not try to change one that could not be read.
    handOver_.addMode = true;
    prepareNew(false);
  }
  txtslno->setFocus();
}

insurancenoteadd::~insurancenoteadd() = default;

// Sets the boxes for a new note. After a save, the parties, vehicle, customer, policy type, basic
// % and tax % stay for the next note, while the serial number and date are set anew and the cover
// number, less % and amounts are cleared. On first opening the kept boxes get their starting
// values too.
void insurancenoteadd::prepareNew(bool afterSave) {
  loading_ = true;
  txtslno->setText(QString::number(static_cast<long long>(pp::nextCoverSerial(shell_.session))));
  txtdate->setValue(Value::date(Date::today().stored()));
  txtcoverno->clear();
  for (controls::txt* t : {txtprice, txtless, txttotal1, txtbasic, txtother, txttotal2, txttax, txtamount})
    showAmount(t, Amount());
  showDecimal(txtlesspr, Decimal(), 2);
  if (!afterSave) {
    showDecimal(txtbasicpr, Decimal(), 3);
    showDecimal(txttaxpr, pp::kCoverNoteTaxStart, 2);
    optpoltype->button(1)->setChecked(true);
    // Checking a button from code does not emit idClicked, so the text stays locked until the user
    // clicks a policy type.
    txtchessdtl->setReadOnly(true);
    cmbdebit->setSelevalNew("");
    cmbcredit->setSelevalNew("");
  }
  // Lifted before the vehicle and debit party start below, because with loading_ still set the
  // vehicle text would not be filled and debitChosen would return at once.
  loading_ = false;
  if (!afterSave) {
    vehicles->startNew();  // the vehicle text of the list's first vehicle
    debitChosen();
  }
  handOver_.unq21 = "......";
}

// Shows the stored figures as they are, without calculate, so opening a note does not change its
// premium. Just the totals are worked out: price 40000.00 less 1000.00 shows 39000.00, and basic
// 1200.00, other 100.00 and tax 234.00 show 1300.00 and an amount of 1534.00.
void insurancenoteadd::load(const pp::CoverNote& n) {
  loading_ = true;
  txtslno->setText(QString::number(static_cast<long long>(n.slno)));
  txtdate->setValue(Value::date(n.date));
  txtcoverno->setText(QString::fromStdString(n.coverno));
  cmbdebit->setSeleval(n.debit);
  cmbcredit->setSeleval(n.credit);
  vehicles->show(n.make, n.model, n.vehicle);
  txtchessdtl->setText(QString::fromStdString(n.chessdtl));
  txtchessdtl->setReadOnly(false);
  // A stored type outside 1 to 3 has no button, so none is checked here, and noteOfBoxes then
  // falls back to 1.
  if (QAbstractButton* b = optpoltype->button(n.poltype)) b->setChecked(true);
  txtpname->setText(QString::fromStdString(n.pname));
  txtpadd1->setText(QString::fromStdString(n.padd1));
  txtpcity->setText(QString::fromStdString(n.pcity));
  showAmount(txtprice, n.price);
  showDecimal(txtlesspr, n.lesspr, 2);
  showAmount(txtless, n.less);
  showAmount(txttotal1, n.price - n.less);
  showDecimal(txtbasicpr, n.basicpr, 3);
  showAmount(txtbasic, n.basic);
  showAmount(txtother, n.other);
  showAmount(txttotal2, n.basic + n.other);
  showDecimal(txttaxpr, n.taxpr, 2);
  showAmount(txttax, n.tax);
  showAmount(txtamount, n.basic + n.other + n.tax);
  loading_ = false;
}

// A new note's customer is the debit party, copied when it is chosen; an
// edited note keeps the stored text.
void insurancenoteadd::debitChosen() {
  if (loading_ || !handOver_.addMode) return;
  engine::Table* mas = shell_.session.workspace().byAlias("mas");
  if (mas == nullptr) return;
  // Made before the find below moves the shared account table, and held until the method ends.
  engine::TablePlace keep(*mas);
  const std::string code = cmbdebit->seleval();
  // A blank or unknown code leaves the customer boxes as they are; they are not cleared.
  if (trimmed(code).empty() || !rows::find(*mas, {{"code", code}}, "code")) return;
  txtpname->setText(QString::fromStdString(mas->trimmed("name")));
  txtpadd1->setText(QString::fromStdString(mas->trimmed("add1")));
  txtpcity->setText(QString::fromStdString(mas->trimmed("city")));
}

// The inputs are price, less %, basic %, others and tax %. Less, basic premium and tax are
// results, so a figure typed into one of those boxes is replaced by the calculated one when the
// box is left.
void insurancenoteadd::calculate() {
  const pp::CoverPremium p =
      pp::coverPremium(amountOf(txtprice), decimalOf(txtlesspr), decimalOf(txtbasicpr), amountOf(txtother),
                       decimalOf(txttaxpr));
  showAmount(txtless, p.less);
  showAmount(txttotal1, p.total1);
  showAmount(txtbasic, p.basic);
  showAmount(txttotal2, p.total2);
  showAmount(txttax, p.tax);
  showAmount(txtamount, p.amount);
}

// Builds the note from the boxes. Less, basic and tax are not read from the screen; the note
// passes through withPremium before it is returned.
pp::CoverNote insurancenoteadd::noteOfBoxes() const {
  pp::CoverNote n;
  // The dots that mark a new note must not get into the record, so in add mode the key is blank.
  n.unq = handOver_.addMode ? std::string() : trimmed(handOver_.unq21);
  n.slno = wholeOf(txtslno);
  n.date = trimmed(txtdate->value().asText());
  // Typed texts lose just their trailing blanks, while the codes are trimmed on both sides.
  n.coverno = std::string(engine::trimRight(txtcoverno->text().toStdString()));
  n.debit = trimmed(const_cast<controls::dropdownlst*>(cmbdebit)->seleval());
  n.credit = trimmed(const_cast<controls::dropdownlst*>(cmbcredit)->seleval());
  n.make = trimmed(vehicles->makeCode());
  n.model = trimmed(vehicles->modelCode());
  n.vehicle = trimmed(vehicles->vehicleCode());
  n.pname = std::string(engine::trimRight(txtpname->text().toStdString()));
  n.padd1 = std::string(engine::trimRight(txtpadd1->text().toStdString()));
  n.pcity = std::string(engine::trimRight(txtpcity->text().toStdString()));
  n.chessdtl = std::string(engine::trimRight(txtchessdtl->text().toStdString()));
  // checkedId is -1 when no button is checked, and the note then takes type 1.
  n.poltype = optpoltype->checkedId() > 0 ? optpoltype->checkedId() : 1;
  n.price = amountOf(txtprice);
  n.lesspr = decimalOf(txtlesspr);
  n.basicpr = decimalOf(txtbasicpr);
  n.other = amountOf(txtother);
  n.taxpr = decimalOf(txttaxpr);
  return pp::withPremium(n);
}

// Turns the box name in a fault into the box that should get the focus. A name not listed here,
// such as a party, gives null, and save then leaves the focus where it is.
controls::txt* insurancenoteadd::box(const std::string& name) const {
  if (name == "slno") return txtslno;
  if (name == "date") return txtdate;
  if (name == "coverno") return txtcoverno;
  if (name == "price") return txtprice;
  if (name == "lesspr") return txtlesspr;
  if (name == "basicpr") return txtbasicpr;
  if (name == "other") return txtother;
  if (name == "taxpr") return txttaxpr;
  // The amount is a result and cannot be typed, so the focus goes to the price it starts from.
  if (name == "amount") return txtprice;
  return nullptr;
}

// Returns true when the note was stored. On a failure the boxes keep what was typed, so the user
// can correct it and save again.
bool insurancenoteadd::save() {
  Session& session = shell_.session;
  // Brings the shown figures up to date first, in case a premium box was changed and not yet left.
  calculate();
  const pp::CoverNote note = noteOfBoxes();
  // An empty message means no fault was found. The zero case is shown as information and the rest
  // as errors, but both stop the save.
  if (const pp::CoverNoteFault f = pp::coverNoteFault(note, shell_.company); !f.message.empty()) {
    if (f.message == pp::kCoverNoteZero)
      session.ui().message(f.message, "ORV::Info", MsgIcon::Information);
    else
      session.ui().message(f.message, "ORV:Error", MsgIcon::Stop);
    if (controls::txt* t = box(f.box)) t->setFocus();
    return false;
  }
  const pp::CoverNoteSave saved = pp::saveCoverNote(session, note, handOver_.addMode);
  // Ends without a message of its own, unlike the refusal below, whose text is shown here.
  if (saved.rightsRefused) return false;
  if (!saved.refusal.empty()) {
    session.ui().message(saved.refusal, "ORV:Error", MsgIcon::Stop);
    return false;
  }
  // An edit hands back the stored key and closes the screen. In add mode the screen stays open and
  // is made ready for the next note.
  if (!handOver_.addMode) {
    handOver_.unq21 = saved.unq;
    accept();
    return true;
  }
  prepareNew(true);
  txtslno->setFocus();
  return true;
}

// Esc leaves through reject() as Exit does, without saving what is in the boxes.
void insurancenoteadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The value returned carries the key, from which the browser picks its row after an add.
CoverNoteHandOver openinsurancenoteadd(Shell& shell, const CoverNoteHandOver& handOver) {
  return openSideEntry<insurancenoteadd>(shell, handOver);
}

}  // namespace orv::forms::inv
