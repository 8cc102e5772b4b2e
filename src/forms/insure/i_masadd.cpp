/*
 * Enters or edits one insurance policy. The constructor builds the boxes and then calls load(),
 * which fills them from the stored policy or with defaults for a new one; save() gathers them into
 * a Policy for savePolicy(). Leaving either combo box runs its rule through eventFilter(): the
 * installment type can set the due date, the policy type can disable the maturity boxes. handOver_
 * brings in the mode and code, and openi_masadd() returns it once the screen closes.
 */
#include "forms/insure/i_masadd.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/insure/insurance_parts.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::forms::insure {

namespace pi = programs::insurance;
using namespace inv::side_entry;

namespace {

// The positions match the items of cmbpolicytype: index 0 is General and stores 'G'. Reordering
// one without the other would store the wrong letter.
constexpr const char kPolicyTypes[] = {'G', 'L'};
// In the order of the cmbinsttype items, so index 2, "Half-Yearly", stores 'H'. load() searches
// this array to go the other way.
constexpr const char kInstallments[] = {'M', 'Q', 'H', 'Y', 'O'};

controls::txt* textBox(QWidget* parent, const char* name, int length) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Text);
  t->setMaxLength(length);
  return t;
}

// A box holding only spaces counts as blank.
std::string textOf(const controls::txt* box) { return std::string(engine::trim(box->text().toStdString())); }

// The cast to int holds while kWarnDigits allows at most nine digits, since 999999999 still fits.
int daysOf(const controls::txt* box) { return static_cast<int>(wholeOf(box)); }

}  // namespace

i_masadd::i_masadd(Shell& shell, const PolicyHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "I_MASADD.SCX"), handOver_(handOver) {
  setObjectName("i_masadd");
  ctx_.attach(this);
  setWindowTitle("Insurance Master");
  setModal(true);
  // Takes the close button off the title bar, leaving Save, Exit and Escape as the ways out.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  lblheading = new controls::lbl(this, "lblheading", "Insurance Master");
  lblmode = new controls::lbl(this, "lblmode", handOver_.addmode21 ? "Add Mode" : "Edit Mode");
  head->addWidget(lblheading);
  head->addStretch(1);
  head->addWidget(lblmode);
  top->addLayout(head);

  txtname = textBox(this, "txtname", 30);
  txtcompany = textBox(this, "txtcompany", 30);
  cmbpolicytype = new QComboBox(this);
  cmbpolicytype->setObjectName("cmbpolicytype");
  cmbpolicytype->addItems({"General Insurance", "Life Insuracne"});
  txtamt = numberBox(this, "txtamt", pi::kAmountDigits, 2);
  txtidate = anyDateBox(this, "txtidate");
  cmbinsttype = new QComboBox(this);
  cmbinsttype->setObjectName("cmbinsttype");
  cmbinsttype->addItems({"Monthly", "Quarterly", "Half-Yearly", "Yearly", "One Time"});
  txtmamt = numberBox(this, "txtmamt", pi::kAmountDigits, 2);
  txtmdate = anyDateBox(this, "txtmdate");
  txtpamt = numberBox(this, "txtpamt", pi::kAmountDigits, 2);
  txtduedate = anyDateBox(this, "txtduedate");
  txtwarnbef = numberBox(this, "txtwarnbef", pi::kWarnDigits, 0);
  txtwarnaft = numberBox(this, "txtwarnaft", pi::kWarnDigits, 0);
  txtremark = textBox(this, "txtremark", 50);
  txtremark2 = textBox(this, "txtremark2", 50);
  txtagtname = textBox(this, "txtagtname", 30);
  txtagtcode = textBox(this, "txtagtcode", 15);
  txttableno = textBox(this, "txttableno", 15);
  for (controls::txt* t : {txtname, txtcompany, txtremark, txtremark2, txtagtname}) t->setMinimumWidth(300);
  for (QComboBox* c : {cmbpolicytype, cmbinsttype}) {
    c->setMinimumWidth(180);
    opensOnFocus(c);
    // Without this filter installmentLeft() and policyTypeLeft() would not run when the focus
    // leaves the lists.
    c->installEventFilter(this);
  }

  auto* grid = new QGridLayout;
  int row = 0;
  auto place = [&](const char* name, const char* caption, QWidget* w) {
    grid->addWidget(new controls::lbl(this, name, caption), row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  place("lblname", "Policy Name & No.", txtname);
  place("lblcompany", "Company Name", txtcompany);
  place("lblpolicytype", "Policy Type", cmbpolicytype);
  place("lblamt", "Policy Amount", txtamt);
  place("lblidate", "Issue Date", txtidate);
  place("lblinsttype", "Installment Type", cmbinsttype);
  place("lblmamt", "Maturity Amount", txtmamt);
  place("lblmdate", "Maturity Date", txtmdate);
  place("lblpamt", "Premium Amount", txtpamt);
  place("lblduedate", "Next Premium Due Date", txtduedate);
  place("lblwarnbef", "Warn Before (in Days)", txtwarnbef);
  place("lblwarnaft", "Warn After (in Days)", txtwarnaft);
  place("lblremark", "Remark", txtremark);
  // The second remark line has no caption, so it bypasses place() and advances the row itself.
  grid->addWidget(txtremark2, row++, 1);
  place("lblagtname", "Agent Name", txtagtname);
  place("lblagtcode", "Agent Code", txtagtcode);
  place("lbltableno", "Policy Table No.", txttableno);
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
  QWidget* order[] = {txtname,   txtcompany, cmbpolicytype, txtamt,     txtidate,   cmbinsttype, txtmamt,
                      txtmdate,  txtpamt,    txtduedate,    txtwarnbef, txtwarnaft, txtremark,   txtremark2,
                      txtagtname, txtagtcode, txttableno,   cmdsave,    cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  masters::enterMovesOn(this);
  // Needs all the boxes and lblmode to exist, because it writes to them.
  load();
  txtname->setFocus();
}

// An edit whose policy cannot be read turns into add mode. addmode21 is changed as well as the
// label, so save() then sends a blank code and installmentLeft() works as for a new policy.
void i_masadd::load() {
  std::optional<pi::Policy> stored;
  if (!handOver_.addmode21) stored = pi::readPolicy(shell_.session, handOver_.code21);
  if (!stored) {
    handOver_.addmode21 = true;
    lblmode->setText("Add Mode");
    cmbpolicytype->setCurrentIndex(1);  // Life
    cmbinsttype->setCurrentIndex(1);    // Quarterly
    for (controls::txt* t : {txtamt, txtmamt, txtpamt}) showAmount(t, Amount());
    txtwarnbef->setText("10");
    txtwarnaft->setText("10");
    return;
  }
  const pi::Policy& p = *stored;
  txtname->setText(QString::fromStdString(p.name));
  txtcompany->setText(QString::fromStdString(p.company));
  // Any letter but 'G' shows as Life, and a save then stores 'L'.
  cmbpolicytype->setCurrentIndex(p.policytype == 'G' ? 0 : 1);
  showAmount(txtamt, p.amt);
  showDate(txtidate, p.idate);
  // The offset in the array is the combo index: 'Y' is found at offset 3, "Yearly". A letter that
  // is not found selects index 4, "One Time", and a save then stores 'O'.
  const auto* at = std::find(std::begin(kInstallments), std::end(kInstallments), p.insttype);
  cmbinsttype->setCurrentIndex(at == std::end(kInstallments) ? 4 : static_cast<int>(at - std::begin(kInstallments)));
  showAmount(txtmamt, p.mamt);
  showDate(txtmdate, p.mdate);
  showAmount(txtpamt, p.pamt);
  showDate(txtduedate, p.duedate);
  txtwarnbef->setText(QString::number(p.warnbef));
  txtwarnaft->setText(QString::number(p.warnaft));
  txtremark->setText(QString::fromStdString(p.remark));
  txtremark2->setText(QString::fromStdString(p.remark2));
  txtagtname->setText(QString::fromStdString(p.agtname));
  txtagtcode->setText(QString::fromStdString(p.agtcode));
  txttableno->setText(QString::fromStdString(p.tableno));
}

// Replaces whatever the due date box holds, including a date typed by hand, because it does not
// look at the old value.
void i_masadd::installmentLeft() {
  if (!handOver_.addmode21) return;
  // currentIndex() is -1 when nothing is selected; max() turns that into 0, so the type read is
  // 'M' and the array is not indexed below its start.
  const char type = kInstallments[std::max(0, cmbinsttype->currentIndex())];
  showDate(txtduedate, std::string(engine::trim(pi::firstDueDate(storedDate(txtidate), type))));
}

// Runs only when the focus leaves the list, so a stored General policy opens with its maturity
// boxes enabled. Index 0 is General; leaving the list on Life changes nothing.
void i_masadd::policyTypeLeft() {
  if (cmbpolicytype->currentIndex() != 0) return;
  // Nothing enables them again while the screen is open.
  txtmamt->setEnabled(false);
  txtmdate->setEnabled(false);
}

// A new policy goes out with a blank code and an edited one with the code handed over. On refusal
// the screen stays open with its contents, and handOver_ is unchanged.
bool i_masadd::save() {
  pi::Policy p;
  p.code = handOver_.addmode21 ? std::string() : handOver_.code21;
  p.name = textOf(txtname);
  p.company = textOf(txtcompany);
  p.policytype = kPolicyTypes[std::max(0, cmbpolicytype->currentIndex())];
  p.amt = amountOf(txtamt);
  p.idate = storedDate(txtidate);
  p.insttype = kInstallments[std::max(0, cmbinsttype->currentIndex())];
  p.mamt = amountOf(txtmamt);
  p.mdate = storedDate(txtmdate);
  p.pamt = amountOf(txtpamt);
  p.duedate = storedDate(txtduedate);
  p.warnbef = daysOf(txtwarnbef);
  p.warnaft = daysOf(txtwarnaft);
  p.remark = textOf(txtremark);
  p.remark2 = textOf(txtremark2);
  p.agtname = textOf(txtagtname);
  p.agtcode = textOf(txtagtcode);
  p.tableno = textOf(txttableno);
  const pi::SaveResult saved = pi::savePolicy(shell_.session, p, Date::today().stored());
  if (!saved.saved()) {
    // The result names the box without its prefix: "name" puts the focus on txtname. If no widget
    // has that name, the focus stays where it is.
    if (QWidget* box = findChild<QWidget*>(QString::fromStdString("txt" + saved.box))) box->setFocus();
    return false;
  }
  // Set before the screen closes, so that the caller finds the saved code in the hand-over.
  handOver_.code21 = saved.key;
  accept();
  return true;
}

void i_masadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool i_masadd::eventFilter(QObject* watched, QEvent* event) {
  // Opening a combo's own drop-down also takes the focus from it, with the popup reason. Those
  // events are passed over, or the rules would run before the user had chosen anything.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    if (watched == cmbinsttype) installmentLeft();
    if (watched == cmbpolicytype) policyTypeLeft();
  }
  // The event still goes on, so the combo box handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

// Returned by value, since handOver() refers into a screen that ends with this function. After
// Exit or Escape the code is the one passed in.
PolicyHandOver openi_masadd(Shell& shell, const PolicyHandOver& handOver) {
  i_masadd screen(shell, handOver);
  masters::runModal(shell.session, screen);
  return screen.handOver();
}

}  // namespace orv::forms::insure
