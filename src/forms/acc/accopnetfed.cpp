/*
 * Edits the net opening of one account, for the company as a whole and for the working branch,
 * each as a debit box and a credit box. The constructor splits the signed amounts from netOpening
 * over the two pairs, and saveAndExit joins them again as credit minus debit, so a debit is stored
 * as a negative amount. Leaving a box that holds an amount sets its partner to zero, so normally
 * one side of a pair is in use.
 */
#include "forms/acc/accopnetfed.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "controls/lbl.h"
#include "forms/acc/account_head.h"
#include "programs/accounts/openings.h"

namespace orv::forms::acc {

namespace pa = programs::accounts;

namespace {

std::string boxText(const controls::txt* box) {
  std::string t = box->text().toStdString();
  const auto first = t.find_first_not_of(' ');
  // A box of blanks counts as empty. Without this return, substr would throw on npos.
  if (first == std::string::npos) return "";
  // For "  12.50 " first is 2 and the last non-blank is at 6, so 6 - 2 + 1 = 5 characters are
  // kept.
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

QString shown(const Amount& a) { return QString::fromStdString(a.text()); }

}  // namespace

accopnetfed::accopnetfed(Shell& shell, std::string mas21)
    : shell_(shell), ctx_(shell.session, shell.company, "ACCOPNETFED.SCX"), mas21_(std::move(mas21)) {
  setObjectName("accopnetfed");
  ctx_.attach(this);
  setWindowTitle("Net Balance Feeding");
  setModal(true);
  auto* box = new QVBoxLayout(this);

  auto* who = new QGridLayout;
  addAccountHead(this, who, txtname, txtcity);
  box->addLayout(who);

  auto amountBox = [this](const char* name) {
    auto* t = new controls::txt(this, name);
    t->setMaxLength(12);  // nine places, the point and two decimals
    t->setAlignment(Qt::AlignRight);
    t->setFixedWidth(130);
    return t;
  };
  auto pair = [&](const char* title, const char* group, const char* drName, const char* crName) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(group);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel("Debit Balance", frame), 0, 0);
    grid->addWidget(new QLabel("Credit Balance", frame), 0, 1);
    controls::txt* dr = amountBox(drName);
    controls::txt* cr = amountBox(crName);
    grid->addWidget(dr, 1, 0);
    grid->addWidget(cr, 1, 1);
    // Lets the frame stretch sideways but never grow taller than its contents ask for.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    box->addWidget(frame);
    return std::pair{dr, cr};
  };
  // The pair comes back debit first; swapping the names here would turn the sign of the saved
  // balance.
  std::tie(txtodr, txtocr) = pair("Over All", "grpoverall", "txtodr", "txtocr");
  std::tie(txtbdr, txtbcr) = pair("Branch", "grpbranch", "txtbdr", "txtbcr");

  // Leaving one box of a pair with an amount clears the other.
  auto clearsOther = [](controls::txt* self, controls::txt* other) {
    // Both pointers are captured by value, as the handler outlives this lambda's parameters.
    self->lostevent = [self, other] {
      const auto amount = Decimal::parse(boxText(self));
      // Zero or text that does not parse leaves the partner alone, so passing through an empty box
      // with Tab wipes nothing.
      if (amount && !amount->isZero()) other->setText("0.00");
    };
  };
  clearsOther(txtodr, txtocr);
  clearsOther(txtocr, txtodr);
  clearsOther(txtbdr, txtbcr);
  clearsOther(txtbcr, txtbdr);

  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "Save && E&xit");
  cmdexit = new controls::btn(this, "cmdexit", "Exit Without Save");
  buttons->addStretch();
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { saveAndExit(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  const pa::NetOpening now = pa::netOpening(shell.session, mas21_, shell.session.globals().branchcode);
  txtname->setText(QString::fromStdString(now.name));
  txtcity->setText(QString::fromStdString(now.city));
  // A debit is shown by its magnitude; a credit needs no sign removed. An opening of -500.00 gives
  // 500.00 in the debit box and 0.00 in the credit box.
  txtodr->setText(shown(now.company.debit() ? now.company.magnitude() : Amount()));
  txtocr->setText(shown(now.company.debit() ? Amount() : now.company));
  txtbdr->setText(shown(now.branch.debit() ? now.branch.magnitude() : Amount()));
  txtbcr->setText(shown(now.branch.debit() ? Amount() : now.branch));
  setTabOrder(txtodr, txtocr);
  setTabOrder(txtocr, txtbdr);
  setTabOrder(txtbdr, txtbcr);
  setTabOrder(txtbcr, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  adjustSize();
  txtodr->setFocus();
}

bool accopnetfed::saveAndExit() {
  Session& s = shell_.session;
  std::optional<Amount> amounts[4];
  controls::txt* boxes[4] = {txtodr, txtocr, txtbdr, txtbcr};
  for (int i = 0; i < 4; ++i) {
    // All four boxes are read before anything is written, so one bad amount stops the whole save.
    // The focus goes to the first box at fault.
    amounts[i] = pa::openingAmount(s, boxText(boxes[i]));
    if (!amounts[i]) {
      boxes[i]->setFocus();
      return false;
    }
  }
  // With 500.00 in debit and 0.00 in credit this gives -500.00; the other way round gives 500.00.
  // If both boxes hold an amount, the net of the two is saved.
  const Amount company = *amounts[1] - *amounts[0];
  const Amount branch = *amounts[3] - *amounts[2];
  // With any fault the dialog stays open and keeps the entries.
  if (pa::saveNetOpening(s, mas21_, s.globals().branchcode, company, branch) != pa::OpeningFault::None) return false;
  accept();
  return true;
}

void accopnetfed::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::acc
