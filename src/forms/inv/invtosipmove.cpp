/*
 * Shows a small modal prompt with two buttons and reports the answer as a bool. Both buttons close
 * the dialog, but only the go button raises moved_ first. The opener reads that flag after the
 * modal run, and acting on the answer is left to its caller.
 */
#include "forms/inv/invtosipmove.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

invtosipmove::invtosipmove(Shell& shell, const pi::DocumentContext& context, const std::string& unq21)
    : shell_(shell), ctx_(shell.session, shell.company, "INVTOSIPMOVE.SCX") {
  setObjectName("invtosipmove");
  ctx_.attach(this);
  setWindowTitle("Move To Challan");
  (void)context;
  (void)unq21;
  auto* v = new QVBoxLayout(this);
  auto* note = new QLabel("Show the challans of this book", this);
  v->addWidget(note);
  auto* buttons = new QHBoxLayout;
  cmdgo = new controls::btn(this, "cmdgo", "Go to Challan");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addWidget(cmdgo);
  buttons->addWidget(cmdexit);
  v->addLayout(buttons);
  connect(cmdgo, &QPushButton::clicked, this, [this] {
    // Must be set as part of this click, since openinvtosipmove returns this flag and does not
    // look at the dialog result.
    moved_ = true;
    accept();
  });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  cmdgo->setDefault(true);
  cmdgo->setFocus();
}

void invtosipmove::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool openinvtosipmove(Shell& shell, const pi::DocumentContext& context, const std::string& unq21) {
  invtosipmove screen(shell, context, unq21);
  masters::runModal(shell.session, screen);
  return screen.moved();
}

}  // namespace orv::forms::inv
