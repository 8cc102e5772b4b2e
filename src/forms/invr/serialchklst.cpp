#include "forms/invr/serialchklst.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"
#include "programs/lines/serial_capture.h"
#include "programs/stock/serial_check.h"

namespace orv::forms::invr {

serialchklst::serialchklst(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "SERIALCHKLST.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("serialchklst");
  ctx_.attach(this);
  const std::string word = programs::lines::serialWord(shell.session);
  setWindowTitle(QString::fromStdString(word + " Check List"));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel(
      QString::fromStdString("Lines of products kept per " + word + " whose " + word + " rows do not agree with them."),
      this));
  auto* buttons = new QHBoxLayout;
  cmdview = new controls::btn(this, "cmdview", "&View Missmatch Data");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] {
    exiting_ = true;
    reject();
  });
  cmdview->setFocus();
}

void serialchklst::view() {
  const programs::stock::SerialCheck check = programs::stock::serialCheckList(shell_.session);
  programs::stock::printSerialCheckList(xmlobj_, check, programs::lines::serialWord(shell_.session));
  xmlobj_.xmlshow();
}

void serialchklst::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    exiting_ = true;
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The close box does not close the screen; Exit (or Esc) does.
void serialchklst::closeEvent(QCloseEvent* event) {
  if (exiting_) QDialog::closeEvent(event);
  else event->ignore();
}

void openserialchklst(Shell& shell) {
  serialchklst screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
