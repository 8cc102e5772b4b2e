/*
 * Enters a new vehicle registration or edits a stored one. The constructor builds the boxes and
 * then fills them through load for an edit or prepareNew for an addition. registrationOfBoxes
 * turns the boxes back into a record with its figures worked out, and both calculate and save go
 * through it, so what is shown and what is saved follow the same arithmetic. loading_ holds back
 * the reactions to a chosen party or vehicle while code fills the boxes. handOver_ carries the
 * mode and key in, and save or prepareNew updates the key.
 */
#include "forms/inv/rtoadd.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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
// Only the right end is trimmed, so leading blanks typed in a text box are kept.
std::string rightTrimmed(const QString& s) { return std::string(engine::trimRight(s.toStdString())); }
}  // namespace

rtoadd::rtoadd(Shell& shell, const RegistrationHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "RTOADD.SCX"), handOver_(handOver) {
  setObjectName("rtoadd");
  ctx_.attach(this);
  setWindowTitle("RTO REGISTRATION");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // Edit mode checks the edit right itself, whoever opened it.
  if (!handOver_.addMode && !data::getrights(shell_.session, shell_.company.usercd, pp::kRegistrationMenu, "146")) {
    // The constructor stops here, before the boxes are created. refused_ marks this state, in
    // which none of the methods that use the boxes may be called.
    refused_ = true;
    return;
  }
  auto* page = new QGroupBox("Registration Details", this);
  page->setObjectName("pgregistration");
  EntryGrid form(page);
  QGridLayout* grid = form.grid;
  addSerialAndDate(form, txtslno, txtdate);
  txtregno = new controls::txt(page, "txtregno");
  txtregno->setMaxLength(15);
  form.wide("lblregno", "Reg No.", txtregno);
  cmbdebit = accountList(page, "cmbdebit", "crtodebit");
  form.wide("lbldebit", "Debit Party", cmbdebit);
  form.label("lblposting", "Posting In A/c", form.row, 0);
  cmbposting = new QComboBox(page);
  cmbposting->setObjectName("cmbposting");
  cmbposting->addItems({"Yes", "No"});
  grid->addWidget(cmbposting, form.row, 1);
  // The other rows are added by the form's own helpers; this one is placed by hand, so the row
  // number has to be moved on here, or the credit party would land in the same row.
  ++form.row;
  cmbcredit = accountList(page, "cmbcredit", "crtocredit");
  form.wide("lblcredit", "Credit Party", cmbcredit);
  vehicles = std::make_unique<VehicleChoice>(page, "crto");
  addVehicleRows(form, *vehicles);
  txtchessdtl = new controls::txt(page, "txtchessdtl");
  txtchessdtl->setReadOnly(true);
  txtchessdtl->setFocusPolicy(Qt::NoFocus);
  form.wide("lblchessdtl", "Chessis Details", txtchessdtl);
  addCustomerRows(form, txtpname, txtpadd1, txtpcity);

  txtprice = numberBox(page, "txtprice", 7, 2);
  txtrtoper = numberBox(page, "txtrtoper", 2, 3);
  txtrto = numberBox(page, "txtrto", 7, 2);
  txthypfee = numberBox(page, "txthypfee", 7, 2);
  txtnumplate = numberBox(page, "txtnumplate", 7, 2);
  txtsmart = numberBox(page, "txtsmart", 7, 2);
  txtregfee = numberBox(page, "txtregfee", 7, 2);
  txtgreen = numberBox(page, "txtgreen", 7, 2);
  txtoth = numberBox(page, "txtoth", 7, 2);
  txtoffexp = numberBox(page, "txtoffexp", 7, 2);
  txtamount = shownNumber(page, "txtamount");
  txtrecno = numberBox(page, "txtrecno", 7, 0);
  txtrecdate = new controls::txt(page, "txtrecdate", controls::txt::Kind::Date);
  // Left empty when the buyer has no pending receipt; a date typed is
  // checked against the year by the save.
  txtrecdate->datecheck = false;
  txtrecdate->setMaximumWidth(110);
  txtrecamt = numberBox(page, "txtrecamt", 7, 2);
  form.figure("lblprice", "Price", txtprice);
  form.figure("lblrtoper", "RTO %", txtrtoper);
  form.figure("lblrto", "RTO", txtrto);
  form.figure("lblhypfee", "Hyp Fee", txthypfee);
  form.figure("lblnumplate", "Num Plate", txtnumplate);
  form.figure("lblsmart", "Smart Card", txtsmart);
  form.figure("lblregfee", "Reg.Fee", txtregfee);
  form.figure("lblgreen", "Green Tax", txtgreen);
  form.figure("lbloth", "Others", txtoth);
  form.figure("lbloffexp", "Office Exp", txtoffexp);
  form.figure("lblamount", "Amount", txtamount);
  form.figure("lblrecno", "Receipt No", txtrecno);
  form.figure("lblrecdate", "Receipt Date", txtrecdate);
  form.figure("lblrecamt", "Receipt Amt", txtrecamt);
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
  // Leaving one of these boxes works the figures out again. The receipt boxes are not among them,
  // as a change there does not trigger a new calculation.
  for (controls::txt* t : {txtprice, txtrtoper, txtrto, txthypfee, txtnumplate, txtsmart, txtregfee, txtgreen, txtoth,
                           txtoffexp})
    t->lostevent = [this] { calculate(); };
  cmbdebit->interchange = [this] { debitChosen(); };
  vehicles->chosen = [this](const std::optional<programs::lines::VehicleDetails>& v) {
    // During load the vehicle is set by code, and the stored chassis text must not be replaced by
    // the text of the vehicle's present record. Clearing the vehicle clears the text.
    if (!loading_) txtchessdtl->setText(v ? QString::fromStdString(programs::lines::vehicleText(*v)) : QString());
  };
  // Each box is linked to the one before it, so this array is the whole tab order. The chassis
  // text and the amount are left out, since they are not typed.
  QWidget* order[] = {txtslno,   txtdate,    txtregno,    cmbdebit,    cmbposting,  cmbcredit, vehicles->make,
                      vehicles->model, vehicles->vehicle, txtpname, txtpadd1, txtpcity, txtprice, txtrtoper,
                      txtrto,    txthypfee,  txtnumplate, txtsmart,    txtregfee,   txtgreen,  txtoth,
                      txtoffexp, txtrecno,   txtrecdate,  txtrecamt,   cmdsave,     cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Both party lists get their source type before load or prepareNew selects a party in them.
  cmbdebit->setSourcetype(3);
  cmbcredit->setSourcetype(3);
  std::optional<pp::Registration> stored;
  // If the registration to edit can no longer be read, `stored` stays empty and the screen turns
  // into an addition, with addMode set so that save creates a record.
  if (!handOver_.addMode) stored = pp::readRegistration(shell_.session, handOver_.unq21);
  if (stored) {
    load(*stored);
  } else {
    handOver_.addMode = true;
    prepareNew(false);
  }
  txtslno->setFocus();
}

rtoadd::~rtoadd() = default;

// Empties the screen for the next registration. After a save only the serial, dates, registration
// number, posting and receipt are reset, while the parties, vehicle, customer and figures stay for
// the next entry. When the screen opens, everything is reset.
void rtoadd::prepareNew(bool afterSave) {
  loading_ = true;
  showAmount(txtamount, Amount());
  showAmount(txtrecamt, Amount());
  txtrecdate->setValue(Value::date(Date::today().stored()));
  txtrecno->setText("0");
  // The serial is asked for again each time, so after a save the next free number is offered.
  txtslno->setText(QString::number(static_cast<long long>(pp::nextRegistrationSerial(shell_.session))));
  txtdate->setValue(Value::date(Date::today().stored()));
  txtregno->clear();
  cmbposting->setCurrentIndex(0);
  if (!afterSave) {
    for (controls::txt* t : {txtprice, txtrto, txthypfee, txtnumplate, txtsmart, txtregfee, txtgreen, txtoth, txtoffexp})
      showAmount(t, Amount());
    showDecimal(txtrtoper, Decimal(), 3);
    cmbdebit->setSelevalNew("");
    cmbcredit->setSelevalNew("");
  }
  // Cleared before the calls below, because debitChosen returns at once while loading_ is set.
  loading_ = false;
  if (!afterSave) {
    vehicles->startNew();
    debitChosen();
  }
  calculate();
  // Three dots mean that nothing has been saved yet, four that at least one registration was
  // added. Neither is a real key, and registrationOfBoxes leaves the key empty in add mode.
  handOver_.unq21 = afterSave ? "...." : "...";
}

void rtoadd::load(const pp::Registration& n) {
  // While this is set, selecting the stored debit party and vehicle does not overwrite the
  // customer, receipt or chassis text.
  loading_ = true;
  txtslno->setText(QString::number(static_cast<long long>(n.slno)));
  txtdate->setValue(Value::date(n.date));
  txtregno->setText(QString::fromStdString(n.regno));
  cmbdebit->setSeleval(n.debit);
  cmbcredit->setSeleval(n.credit);
  // 1 is "Yes" and any other value shows as "No"; registrationOfBoxes writes 1 or 2 back.
  cmbposting->setCurrentIndex(n.postyn == 1 ? 0 : 1);
  vehicles->show(n.make, n.model, n.vehicle);
  txtchessdtl->setText(QString::fromStdString(n.chessdtl));
  txtpname->setText(QString::fromStdString(n.pname));
  txtpadd1->setText(QString::fromStdString(n.padd1));
  txtpcity->setText(QString::fromStdString(n.pcity));
  showAmount(txtprice, n.price);
  showDecimal(txtrtoper, n.rtoper, 3);
  showAmount(txtrto, n.rto);
  showAmount(txthypfee, n.hypfee);
  showAmount(txtnumplate, n.numplate);
  showAmount(txtsmart, n.smart);
  showAmount(txtregfee, n.regfee);
  showAmount(txtgreen, n.green);
  showAmount(txtoth, n.oth);
  showAmount(txtoffexp, n.offexp);
  // RTO and amount are shown as stored. They are worked out anew only when a figure box is left or
  // the registration is saved.
  showAmount(txtamount, n.amount);
  txtrecno->setText(QString::number(static_cast<long long>(n.recno)));
  txtrecdate->setValue(Value::date(n.recdate));
  showAmount(txtrecamt, n.recamt);
  loading_ = false;
}

// A new registration's buyer is the debit party, and its receipt the
// party's first pending one.
void rtoadd::debitChosen() {
  // In edit mode a new debit party leaves the customer and receipt boxes alone, since they hold
  // what was stored with the registration.
  if (loading_ || !handOver_.addMode) return;
  const std::string code = cmbdebit->seleval();
  if (engine::Table* mas = shell_.session.workspace().byAlias("mas")) {
    engine::TablePlace keep(*mas);
    // A successful find leaves mas on the party's row, from which the three fields are read. A
    // blank or unknown code leaves the customer boxes as they are.
    if (!trimmed(code).empty() && rows::find(*mas, {{"code", code}}, "code")) {
      txtpname->setText(QString::fromStdString(mas->trimmed("name")));
      txtpadd1->setText(QString::fromStdString(mas->trimmed("add1")));
      txtpcity->setText(QString::fromStdString(mas->trimmed("city")));
    }
  }
  // With no pending receipt the boxes go to number 0, an empty date and a zero amount, so the
  // receipt of a party chosen before does not remain.
  const std::optional<pp::RegistrationReceipt> pending = pp::pendingReceiptOf(shell_.session, code);
  txtrecno->setText(QString::number(pending ? static_cast<long long>(pending->recno) : 0));
  txtrecdate->setValue(Value::date(pending ? pending->date : std::string()));
  showAmount(txtrecamt, pending ? pending->amt : Amount());
}

void rtoadd::calculate() {
  // Only the two derived boxes are written back. A figure typed into the RTO box is not read by
  // registrationOfBoxes, so it is replaced here by the worked-out one.
  const pp::Registration r = registrationOfBoxes();
  showAmount(txtrto, r.rto);
  showAmount(txtamount, r.amount);
}

pp::Registration rtoadd::registrationOfBoxes() const {
  pp::Registration n;
  // A new registration carries no key, which keeps the dotted markers in handOver_ from being
  // taken for one.
  n.unq = handOver_.addMode ? std::string() : trimmed(handOver_.unq21);
  n.slno = wholeOf(txtslno);
  n.date = trimmed(txtdate->value().asText());
  n.regno = rightTrimmed(txtregno->text());
  n.debit = trimmed(cmbdebit->seleval());
  n.credit = trimmed(cmbcredit->seleval());
  // The first item, "Yes", gives 1 and everything else 2, the reverse of what load does.
  n.postyn = cmbposting->currentIndex() == 0 ? 1 : 2;
  n.make = trimmed(vehicles->makeCode());
  n.model = trimmed(vehicles->modelCode());
  n.vehicle = trimmed(vehicles->vehicleCode());
  n.chessdtl = rightTrimmed(txtchessdtl->text());
  n.pname = rightTrimmed(txtpname->text());
  n.padd1 = rightTrimmed(txtpadd1->text());
  n.pcity = rightTrimmed(txtpcity->text());
  n.price = amountOf(txtprice);
  n.rtoper = decimalOf(txtrtoper);
  n.hypfee = amountOf(txthypfee);
  n.numplate = amountOf(txtnumplate);
  n.smart = amountOf(txtsmart);
  n.regfee = amountOf(txtregfee);
  n.green = amountOf(txtgreen);
  n.oth = amountOf(txtoth);
  n.offexp = amountOf(txtoffexp);
  n.recno = wholeOf(txtrecno);
  n.recdate = trimmed(txtrecdate->value().asText());
  n.recamt = amountOf(txtrecamt);
  // RTO and amount are not copied from their boxes; the record returned has them from
  // withRegistrationAmount.
  return pp::withRegistrationAmount(n);
}

bool rtoadd::save() {
  Session& session = shell_.session;
  // Brings the shown figures up to date first, as Alt+S or another shortcut may start the save
  // before a box has reported its change.
  calculate();
  const pp::Registration r = registrationOfBoxes();
  // An empty message means no fault. Otherwise the message is shown, the box named in the fault
  // gets the focus, with the price box for any name not listed, and nothing is saved.
  if (const pp::RegistrationFault f = pp::registrationFault(r, shell_.company); !f.message.empty()) {
    const bool zero = f.message == pp::kRegistrationZero;
    session.ui().message(f.message, zero ? "ORV::Info" : "ORV:Error", zero ? MsgIcon::Information : MsgIcon::Stop);
    if (f.box == "slno") txtslno->setFocus();
    else if (f.box == "date") txtdate->setFocus();
    else if (f.box == "regno") txtregno->setFocus();
    else if (f.box == "rtoper") txtrtoper->setFocus();
    else if (f.box == "recno") txtrecno->setFocus();
    else if (f.box == "recdate") txtrecdate->setFocus();
    else txtprice->setFocus();
    return false;
  }
  const pp::RegistrationSave saved = pp::saveRegistration(session, r, handOver_.addMode);
  // Returns without a message of its own, unlike a refusal with a text, which is shown below. In
  // both cases the boxes keep what was typed.
  if (saved.rightsRefused) return false;
  if (!saved.refusal.empty()) {
    session.ui().message(saved.refusal, "ORV:Error", MsgIcon::Stop);
    return false;
  }
  // This is a notice and not a failure: the save has gone through, and the method carries on to
  // its normal end.
  if (saved.receiptNotValid) session.ui().message(pp::kReceiptNotValid, "ORV::Info", MsgIcon::Information);
  // An edit closes the screen and hands back the saved key. An addition keeps it open, ready for
  // the next registration, until the user exits.
  if (!handOver_.addMode) {
    handOver_.unq21 = saved.unq;
    accept();
    return true;
  }
  // Passing true keeps the parties, vehicle and figures, so a run of similar registrations needs
  // little retyping.
  prepareNew(true);
  txtslno->setFocus();
  return true;
}

void rtoadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

RegistrationHandOver openrtoadd(Shell& shell, const RegistrationHandOver& handOver) {
  return openSideEntry<rtoadd>(shell, handOver);
}

}  // namespace orv::forms::inv
