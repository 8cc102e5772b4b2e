/*
 * Enters or edits one premium payment against a policy chosen from a list. The constructor builds
 * the boxes, then fills them from the stored payment or with defaults for a new one. Choosing a
 * policy refreshes the company through showCompany(), and the payment mode switches the bank and
 * cheque boxes through paymodeChanged(). save() gathers the boxes into a Payment for
 * savePayment(), and openi_trnadd() returns the hand-over, with the saved key after a successful
 * save.
 */
#include "forms/insure/i_trnadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/table.h"
#include "engine/text.h"
#include "forms/insure/insurance_parts.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::forms::insure {

namespace pi = programs::insurance;
using engine::Value;
using namespace inv::side_entry;

namespace {

// The length limits what can be typed; the width is only the least size on screen.
controls::txt* textBox(QWidget* parent, const char* name, int length, int width) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Text);
  t->setMaxLength(length);
  t->setMinimumWidth(width);
  return t;
}

std::string textOf(const controls::txt* box) { return std::string(engine::trim(box->text().toStdString())); }

// The policies by name, with their insurer, for the policy list.
std::unique_ptr<engine::Cursor> policyList(Session& session) {
  // The cursor's name is the same as the ialias given to cmbpolicy, so the two must be changed
  // together.
  auto out = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 30, 0}, {"company", 'C', 30, 0}, {"code", 'C', 6, 0}}, "cinspolicy");
  for (const pi::Policy& p : pi::policiesByName(session))
    out->appendRecord({{"name", Value(p.name)}, {"company", Value(p.company)}, {"code", Value(p.code)}});
  // Leaves the cursor on its first record after the rows have been appended.
  out->goTop();
  return out;
}

}  // namespace

i_trnadd::i_trnadd(Shell& shell, const PaymentHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "I_TRNADD.SCX"), handOver_(handOver) {
  setObjectName("i_trnadd");
  ctx_.attach(this);
  setWindowTitle("Insurance Payment");
  setModal(true);
  // Without the title bar's close button, the screen is left by Save, Exit or Escape.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new controls::lbl(this, "lblheading", "Insurance Payment"));
  head->addStretch(1);
  lblmode = new controls::lbl(this, "lblmode", handOver_.addmode21 ? "Add Mode" : "Edit Mode");
  head->addWidget(lblmode);
  top->addLayout(head);

  cmbpolicy = new controls::dropdownlst(this, "cmbpolicy");
  cmbpolicy->source = [](Session& s) { return policyList(s); };
  cmbpolicy->ialias = "cinspolicy";
  cmbpolicy->cols = 2;
  // The two widths belong to name and company; the code is a third field, and it is the value
  // save() stores as the payment's policy.
  cmbpolicy->colwidth = "250,200";
  cmbpolicy->setMinimumWidth(320);
  cmbpolicy->interchange = [this] { showCompany(); };
  txtcompany = shownBox(this, "txtcompany", 300);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);  // bound to the open year
  txtdate->setMaximumWidth(110);
  cmbpaymode = new QComboBox(this);
  cmbpaymode->setObjectName("cmbpaymode");
  cmbpaymode->addItems({"Cash", "Cheque"});
  cmbpaymode->setMinimumWidth(120);
  opensOnFocus(cmbpaymode);
  // Connected only after addItems(), which moves the index from -1 to 0 and emits the signal.
  // Connected earlier, paymodeChanged() would run before txtbank, txtchqno and txtchqdate had been
  // created.
  connect(cmbpaymode, &QComboBox::currentIndexChanged, this, [this] { paymodeChanged(); });
  txtbank = textBox(this, "txtbank", 30, 300);
  txtchqno = numberBox(this, "txtchqno", pi::kChequeDigits, 0);
  txtchqdate = anyDateBox(this, "txtchqdate");
  txtamt = numberBox(this, "txtamt", pi::kAmountDigits, 2);
  txtprecno = textBox(this, "txtprecno", 15, 150);
  txtdesa = textBox(this, "txtdesa", 50, 400);
  txtdesb = textBox(this, "txtdesb", 50, 400);

  auto* grid = new QGridLayout;
  int row = 0;
  auto place = [&](const char* name, const char* caption, QWidget* w) {
    grid->addWidget(new controls::lbl(this, name, caption), row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  place("lblpolicy", "Policy", cmbpolicy);
  place("lblcompany", "Company", txtcompany);
  place("lbldate", "Date", txtdate);
  place("lblpaymode", "Payment Mode", cmbpaymode);
  place("lblbank", "Bank Name", txtbank);
  place("lblchqno", "Cheque No.", txtchqno);
  place("lblchqdate", "Dated", txtchqdate);
  place("lblamt", "Amount", txtamt);
  place("lblprecno", "Premium Rec. No.", txtprecno);
  place("lbldesa", "Remark", txtdesa);
  // The second remark line has no caption and so takes its grid row directly.
  grid->addWidget(txtdesb, row++, 1);
  grid->setColumnStretch(2, 1);
  top->addLayout(grid);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  QWidget* order[] = {cmbpolicy, txtdate,  cmbpaymode, txtbank, txtchqno, txtchqdate,
                      txtamt,    txtprecno, txtdesa,   txtdesb, cmdsave,  cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  masters::enterMovesOn(this);

  cmbpolicy->setSourcetype(3);
  std::optional<pi::Payment> stored;
  // stored stays empty in add mode, and also when the payment to be edited cannot be read; both
  // take the add-mode branch below.
  if (!handOver_.addmode21) stored = pi::readPayment(shell_.session, handOver_.unq21);
  if (stored) {
    const pi::Payment& p = *stored;
    cmbpolicy->setSeleval(p.policy);
    txtdate->setValue(Value::date(p.date));
    // Index 1 is Cheque, stored as 'B'; any other letter opens as Cash, and save() then writes
    // 'C'.
    cmbpaymode->setCurrentIndex(p.paymode == 'B' ? 1 : 0);
    txtbank->setText(QString::fromStdString(p.bank));
    txtchqno->setText(QString::number(static_cast<long long>(p.chqno)));
    showDate(txtchqdate, p.chqdate);
    showAmount(txtamt, p.amt);
    txtprecno->setText(QString::fromStdString(p.precno));
    txtdesa->setText(QString::fromStdString(p.desa));
    txtdesb->setText(QString::fromStdString(p.desb));
  } else {
    // Needed when an edit found no payment: save() then sends a blank key instead of the one
    // handed over.
    handOver_.addmode21 = true;
    lblmode->setText("Add Mode");
    const std::vector<pi::Policy> policies = pi::policiesByName(shell_.session);
    // Starts on the first policy by name, or on a blank choice when there are no policies.
    cmbpolicy->setSelevalNew(policies.empty() ? std::string() : policies.front().code);
    txtdate->setValue(Value::date(Date::today().stored()));
    cmbpaymode->setCurrentIndex(0);
    txtchqno->setText("0");
    showAmount(txtamt, Amount());
  }
  // Called directly because the signal comes only when the index changes. A cash payment sets
  // index 0, where the list already stands, so the cheque boxes would otherwise stay enabled.
  paymodeChanged();
  // Fills the company for the policy set above, whether it came from the stored payment or from
  // the default.
  showCompany();
  cmbpolicy->setFocus();
}

// Reads the policy again by its code at each choice; a code that matches no policy clears the box.
void i_trnadd::showCompany() {
  const std::optional<pi::Policy> p = pi::readPolicy(shell_.session, cmbpolicy->seleval());
  txtcompany->setText(p ? QString::fromStdString(p->company) : QString());
}

// Disabling does not clear the boxes, so switching to Cash and back to Cheque keeps what was
// typed.
void i_trnadd::paymodeChanged() {
  const bool cheque = cmbpaymode->currentIndex() == 1;
  for (controls::txt* t : {txtbank, txtchqno, txtchqdate}) t->setEnabled(cheque);
}

// The bank and cheque boxes are read in either mode, so savePayment() also gets what they hold
// while disabled. When it refuses, the screen stays open and handOver_ keeps its old key.
bool i_trnadd::save() {
  pi::Payment p;
  p.unq = handOver_.addmode21 ? std::string() : handOver_.unq21;
  p.policy = std::string(engine::trim(cmbpolicy->seleval()));
  p.date = std::string(engine::trim(txtdate->value().asText()));
  p.amt = amountOf(txtamt);
  // The reverse of the choice made on loading: index 1 gives 'B', anything else 'C'.
  p.paymode = cmbpaymode->currentIndex() == 1 ? 'B' : 'C';
  p.bank = textOf(txtbank);
  p.chqno = wholeOf(txtchqno);
  p.chqdate = storedDate(txtchqdate);
  p.precno = textOf(txtprecno);
  p.desa = textOf(txtdesa);
  p.desb = textOf(txtdesb);
  const pi::SaveResult saved = pi::savePayment(shell_.session, p);
  if (!saved.saved()) {
    // The policy is chosen in cmbpolicy, which the "txt" prefix below would not find, so it has
    // its own case. A result of "amt", for example, leads to txtamt.
    if (saved.box == "policy") cmbpolicy->setFocus();
    else if (QWidget* box = findChild<QWidget*>(QString::fromStdString("txt" + saved.box))) box->setFocus();
    return false;
  }
  // Set before accept(), so the key is in place when the caller reads the hand-over.
  handOver_.unq21 = saved.key;
  accept();
  return true;
}

// Escape closes without saving, just as Exit does.
void i_trnadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

PaymentHandOver openi_trnadd(Shell& shell, const PaymentHandOver& handOver) {
  i_trnadd screen(shell, handOver);
  masters::runModal(shell.session, screen);
  // Copies the hand-over out before the local screen is destroyed. After Exit or Escape it holds
  // the key that was passed in.
  return screen.handOver();
}

}  // namespace orv::forms::insure
