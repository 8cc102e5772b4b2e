/*
 * Builds a modal dialog whose constructor reads one document's log text once and shows it
 * read-only; the text is not read again while the dialog is open.
 */
#include "forms/inv/invshow_log.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "programs/inv/browser_actions.h"

namespace orv::forms::inv {

invshow_log::invshow_log(Shell& shell, const std::string& menuid21, const std::string& bk21,
                         const std::string& unq21, QWidget* parent)
    : QDialog(parent), screenctx_(shell.session, shell.company, "INVSHOW_LOG.SCX") {
  setObjectName("invshow_log");
  screenctx_.attach(this);
  setWindowTitle("Transaction Log");
  setModal(true);
  edtlog = new QPlainTextEdit(this);
  edtlog->setObjectName("edtlog");
  edtlog->setReadOnly(true);
  // Blocks are separated by single carriage returns, which the box shows as
  // line breaks.
  const std::string text = programs::inv::transactionLogText(shell.session, menuid21, bk21, unq21);
  QString shown = QString::fromStdString(text);
  // Replaced one for one, so a carriage return followed by a line feed would show as an extra
  // empty line.
  shown.replace('\r', '\n');
  edtlog->setPlainText(shown);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* box = new QVBoxLayout(this);
  box->addWidget(edtlog, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  resize(560, 420);
}

invshow_log::~invshow_log() = default;

// Esc and the Exit button both end in reject, so the dialog closes with the Rejected result either
// way.
void invshow_log::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::inv
