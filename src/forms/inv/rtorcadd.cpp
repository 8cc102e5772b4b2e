/*
 * Takes in one registration receipt and saves it, either new or under its stored key. The
 * constructor checks the edit right, builds the boxes and fills them from the stored receipt or
 * from prepareNew(). save() gathers the boxes into one record and leaves checking and writing to
 * the posting code, then closes after an edit or clears for the next receipt after an add.
 * handOver_ carries both the mode and the key, and is what the caller gets back.
 */
#include "forms/inv/rtorcadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/text.h"
#include "forms/acc/account_lists.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/posting/registration_posting.h"

namespace orv::forms::inv {

namespace pp = programs::posting;
using engine::Value;
using namespace side_entry;

rtorcadd::rtorcadd(Shell& shell, const RegistrationHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "RTORCADD.SCX"), handOver_(handOver) {
  setObjectName("rtorcadd");
  ctx_.attach(this);
  setWindowTitle("RTO REGISTRATION RECEIPTS");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // The check comes before any control is built. On refusal the control pointers are never set, so
  // refused() must be asked before the screen is used.
  if (!handOver_.addMode && !data::getrights(shell_.session, shell_.company.usercd, pp::kReceiptMenu, "146")) {
    refused_ = true;
    return;
  }
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lblrecno", "Serial No."), 0, 0);
  txtrecno = numberBox(this, "txtrecno", 7, 0);
  grid->addWidget(txtrecno, 0, 1);
  grid->addWidget(new controls::lbl(this, "lbldate", "Date"), 1, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  grid->addWidget(txtdate, 1, 1);
  grid->addWidget(new controls::lbl(this, "lblparty", "Party "), 2, 0);
  cmbparty = accountList(this, "cmbparty", "crtorcparty");
  cmbparty->setMinimumWidth(320);
  grid->addWidget(cmbparty, 2, 1, 1, 2);
  grid->addWidget(new controls::lbl(this, "lblamt", "Amount"), 3, 0);
  txtamt = numberBox(this, "txtamt", 7, 2);
  grid->addWidget(txtamt, 3, 1);
  grid->setColumnStretch(2, 1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  QWidget* order[] = {txtrecno, txtdate, cmbparty, txtamt, cmdsave, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  cmbparty->setSourcetype(3);
  std::optional<pp::RegistrationReceipt> stored;
  // The read may find nothing, for example when the receipt is gone by now. The screen then
  // switches to add mode, so that save() creates a new receipt instead of writing under a missing
  // key.
  if (!handOver_.addMode) stored = pp::readReceipt(shell_.session, handOver_.unq21);
  if (stored) {
    txtrecno->setText(QString::number(static_cast<long long>(stored->recno)));
    txtdate->setValue(Value::date(stored->date));
    cmbparty->setSeleval(stored->account);
    showAmount(txtamt, stored->amt);
    // No box shows this link; it is kept here so that save() can write it back unchanged.
    registration_ = stored->registration;
  } else {
    handOver_.addMode = true;
    cmbparty->setSelevalNew("");
    prepareNew();
    handOver_.unq21 = "...";
  }
  txtrecno->setFocus();
}

// Sets number, date and amount but not the party, so after a save in add mode the last party stays
// chosen for the next receipt.
void rtorcadd::prepareNew() {
  txtrecno->setText(QString::number(static_cast<long long>(pp::nextReceiptNumber(shell_.session))));
  txtdate->setValue(Value::date(Date::today().stored()));
  showAmount(txtamt, Amount());
}

bool rtorcadd::save() {
  Session& session = shell_.session;
  pp::RegistrationReceipt c;
  // A new receipt goes in with an empty key; the edited one keeps the key it was opened with.
  c.unq = handOver_.addMode ? std::string() : handOver_.unq21;
  c.recno = wholeOf(txtrecno);
  c.date = std::string(engine::trim(txtdate->value().asText()));
  c.account = std::string(engine::trim(cmbparty->seleval()));
  c.amt = amountOf(txtamt);
  c.registration = registration_;
  const pp::ReceiptSave saved = pp::saveReceipt(session, c, handOver_.addMode);
  // Ends without a message from this screen, and the boxes keep what was typed.
  if (saved.rightsRefused) return false;
  if (!saved.refusal.empty()) {
    // The zero refusal is shown as information and sends the cursor to the amount; any other
    // refusal is shown as an error and sends it to the serial number.
    const bool zero = saved.refusal == pp::kRegistrationZero;
    session.ui().message(saved.refusal, zero ? "ORV::Info" : "ORV:Error", zero ? MsgIcon::Information : MsgIcon::Stop);
    (zero ? txtamt : txtrecno)->setFocus();
    return false;
  }
  if (!handOver_.addMode) {
    handOver_.unq21 = saved.unq;
    accept();
    return true;
  }
  // A placeholder instead of the saved key, so the caller does not get the new receipt's key in
  // add mode.
  handOver_.unq21 = "....";
  prepareNew();
  txtrecno->setFocus();
  return true;
}

void rtorcadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

RegistrationHandOver openrtorcadd(Shell& shell, const RegistrationHandOver& handOver) {
  return openSideEntry<rtorcadd>(shell, handOver);
}

}  // namespace orv::forms::inv
