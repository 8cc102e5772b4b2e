/*
 * Edits the date and amount of a single instalment. The constructor copies the row's key into
 * eiunq_ and its values into the boxes, so the dialog does not depend on the caller's row
 * afterwards. cmdsave parses the amount, hands key, date and amount to saveInstalment, and closes
 * with accept() only when nothing was refused.
 */
#include "forms/acc/installmentlnadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "lib/locks.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;

installmentlnadd::installmentlnadd(Shell& shell, const pv::ScheduleRow& row, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INSTALLMENTLNADD.SCX"), eiunq_(row.eiunq) {
  setObjectName("installmentlnadd");
  ctx_.attach(this);
  setWindowTitle("Installment Edit");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lbldate", "Date"), 0, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  // Set as in the schedule screen, because a due date may lie beyond the year.
  txtdate->datecheck = false;
  txtdate->setFixedWidth(110);
  txtdate->setValue(engine::Value(row.date));
  grid->addWidget(txtdate, 0, 1, Qt::AlignLeft);
  grid->addWidget(new controls::lbl(this, "lblamount", "Amount"), 1, 0);
  txtamount = new controls::txt(this, "txtamount", controls::txt::Kind::Number);
  txtamount->setIntegerDigits(9);
  txtamount->setFixedWidth(140);
  txtamount->setText(QString::fromStdString(row.amount.text()));
  grid->addWidget(txtamount, 1, 1, Qt::AlignLeft);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdsavebtn = new controls::btn(this, "cmdsave", "&Save");
  cmdexitbtn = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdsavebtn);
  buttons->addWidget(cmdexitbtn);
  layout->addLayout(buttons);
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(txtdate, txtamount);
  setTabOrder(txtamount, cmdsavebtn);
  setTabOrder(cmdsavebtn, cmdexitbtn);
  adjustSize();
  txtdate->setFocus();
}

// On an unreadable amount, a cancelled lock or a refusal the dialog stays open with the typed
// values, so the user can correct them or try again.
bool installmentlnadd::cmdsave() {
  const std::optional<Amount> amount = Amount::parse(txtamount->text().trimmed().toStdString());
  // Unlike the fee in the schedule screen, unreadable text is not replaced by a default: it is
  // refused here, before saveInstalment is called.
  if (!amount) {
    shell_.session.ui().message(pv::kInstalmentAmountRefusal, "ORV::Error", MsgIcon::Stop);
    txtamount->setFocus();
    return false;
  }
  pv::EntryRefusal r;
  try {
    r = pv::saveInstalment(shell_.session, eiunq_, txtdate->value().asText(), *amount);
  } catch (const LockCancelled&) {
    return false;
  }
  if (r.refused()) {
    shell_.session.ui().message(r.message, "ORV::Error", MsgIcon::Stop);
    (r.box == "date" ? txtdate : txtamount)->setFocus();
    return false;
  }
  accept();
  return true;
}

}  // namespace orv::forms::acc
