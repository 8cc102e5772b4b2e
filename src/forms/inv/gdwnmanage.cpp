/*
 * Builds a modal menu whose three upper buttons each open a further screen on the shell kept by
 * reference, while Exit and Esc both end the menu with accept().
 */
#include "forms/inv/gdwnmanage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/inv/gdwninvshow.h"
#include "forms/inv/gdwnstk.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

gdwnmanage::gdwnmanage(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "GDWNMANAGE.SCX") {
  setObjectName("gdwnmanage");
  ctx_.attach(this);
  setWindowTitle("Godown Management");
  setModal(true);
  // No close box: the menu is left by Exit (or Esc).
  setWindowFlag(Qt::FramelessWindowHint);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblcaption", "Godown Management"));
  cmdissue = new controls::btn(this, "cmdissue", "Stock Transfer to Godown");
  cmdreceive = new controls::btn(this, "cmdreceive", "Stock Receive from Godown");
  cmdstock = new controls::btn(this, "cmdstock", "Stock At Godown");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  // Both memo buttons open the same browser; the book handed over decides whether it works on
  // issues or on receipts.
  connect(cmdissue, &QPushButton::clicked, this,
          [this] { opengdwninvshow(shell_, programs::stock::GodownBook::Issue); });
  connect(cmdreceive, &QPushButton::clicked, this,
          [this] { opengdwninvshow(shell_, programs::stock::GodownBook::Receipt); });
  connect(cmdstock, &QPushButton::clicked, this, [this] { opengdwnstk(shell_); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  for (controls::btn* b : {cmdissue, cmdreceive, cmdstock}) {
    b->setMinimumWidth(300);
    box->addWidget(b);
  }
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(cmdexit);
  box->addLayout(exitRow);
  box->addStretch();
  // With auto-default on, Enter presses the button that has the focus, so the menu can be worked
  // from the keyboard; the focus starts on the first button.
  for (controls::btn* b : {cmdissue, cmdreceive, cmdstock, cmdexit}) b->setAutoDefault(true);
  cmdissue->setFocus();
}

// QDialog would turn Esc into reject(); catching it here gives the caller the same Accepted result
// as Exit. Other keys go on to QDialog, which handles Enter.
void gdwnmanage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void opengdwnmanage(Shell& shell) {
  gdwnmanage screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
