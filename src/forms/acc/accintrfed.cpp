/*
 * Edits the interest rate, ledger folio and outstanding flag of the one account whose code is
 * given at construction. refreshForm loads the values and saveAndExit passes the boxes' text to
 * saveAccountSetting, which judges it; both use mas21_ as the key. The fault that comes back
 * decides whether the dialog closes and which box gets the focus.
 */
#include "forms/acc/accintrfed.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/acc/account_head.h"
#include "programs/accounts/openings.h"

namespace orv::forms::acc {

namespace pa = programs::accounts;

accintrfed::accintrfed(Shell& shell, std::string mas21)
    : shell_(shell), ctx_(shell.session, shell.company, "ACCINTRFED.SCX"), mas21_(std::move(mas21)) {
  setObjectName("accintrfed");
  ctx_.attach(this);
  setWindowTitle("Interest/LF No/Bill to Bill");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Has to set txtname and txtcity, which refreshForm uses without a check. This form's own fields
  // start at grid row 2, below the head.
  addAccountHead(this, grid, txtname, txtcity);
  grid->addWidget(new controls::lbl(this, "lblintrate", "Int.Rate"), 2, 0);
  txtintrate = new controls::txt(this, "txtintrate");
  // Six characters hold a rate such as 999.99.
  txtintrate->setMaxLength(6);
  txtintrate->setFixedWidth(80);
  txtintrate->setAlignment(Qt::AlignRight);
  grid->addWidget(txtintrate, 2, 1, Qt::AlignLeft);
  grid->addWidget(new controls::lbl(this, "lbllfno", "Ledger Folio"), 3, 0);
  txtlfno = new controls::txt(this, "txtlfno");
  txtlfno->setMaxLength(10);
  txtlfno->setFixedWidth(120);
  grid->addWidget(txtlfno, 3, 1, Qt::AlignLeft);
  chkoutvw = new QCheckBox("Out Standing", this);
  chkoutvw->setObjectName("chkoutvw");
  grid->addWidget(chkoutvw, 4, 1);
  box->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  // In Qt a doubled ampersand shows as one, while the single one makes x the shortcut key.
  cmdsave = new controls::btn(this, "cmdsave", "Save && E&xit");
  cmdexit = new controls::btn(this, "cmdexit", "Exit Without Save");
  buttons->addStretch();
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { saveAndExit(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(txtintrate, txtlfno);
  setTabOrder(txtlfno, chkoutvw);
  setTabOrder(chkoutvw, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  refreshForm();
  adjustSize();
  txtintrate->setFocus();
}

void accintrfed::refreshForm() {
  // Holds nothing when the code has no account. The texts then go blank, the rate shows 0.00 and
  // the flag is off; each use below tests s before reading it.
  const auto s = pa::accountSetting(shell_.session, mas21_);
  txtname->setText(s ? QString::fromStdString(s->name) : QString());
  txtcity->setText(s ? QString::fromStdString(s->city) : QString());
  txtintrate->setText(QString::fromStdString(s ? Amount::of(s->intrate.rounded(2)).text() : std::string("0.00")));
  txtlfno->setText(s ? QString::fromStdString(s->lfno) : QString());
  chkoutvw->setChecked(s && s->outvw);
}

// A bad rate or a folio that is too long sends the user back to that box. A missing right or a
// cancelled save also keeps the dialog open, but leaves the focus alone. The two cases that break
// go on to accept().
bool accintrfed::saveAndExit() {
  switch (pa::saveAccountSetting(shell_.session, mas21_, txtintrate->text().toStdString(),
                                 txtlfno->text().toStdString(), chkoutvw->isChecked())) {
    case pa::SettingFault::BadRate: txtintrate->setFocus(); return false;
    case pa::SettingFault::LongFolio: txtlfno->setFocus(); return false;
    case pa::SettingFault::NotAuthorized:
    case pa::SettingFault::Cancelled: return false;
    case pa::SettingFault::None:
    case pa::SettingFault::NoAccount: break;  // an empty list: nothing to write
  }
  accept();
  return true;
}

void accintrfed::keyPressEvent(QKeyEvent* event) {
  // Same effect as "Exit Without Save": the boxes are dropped unsaved.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::acc
