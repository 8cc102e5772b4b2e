/*
 * Shows the log text of one master row in a read-only dialog; the text is fetched once while the
 * dialog is built, so an open dialog does not follow later changes.
 */
#include "forms/masters/master_log.h"

#include <QVBoxLayout>

#include "programs/masters/accounts.h"

namespace orv::forms::masters {

master_log::master_log(Shell& shell, std::string menuid21, std::string code21)
    : menuid(std::move(menuid21)), code(std::move(code21)), ctx_(shell.session, shell.company, "MASTER_LOG.SCX") {
  setObjectName("master_log");
  setWindowTitle("Master Log");
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  ctx_.attach(this);
  auto* box = new QVBoxLayout(this);
  txtlog = new QPlainTextEdit(this);
  txtlog->setObjectName("txtlog");
  txtlog->setReadOnly(true);
  box->addWidget(txtlog);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  box->addWidget(cmdexit);
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // The members are read here because the constructor's parameters were moved from above.
  std::string text = programs::masters::masterLogText(shell.session, menuid, code);
  // The box breaks lines at line feeds: CR LF and the lone CRs of `dtl` become one.
  QString shown = QString::fromStdString(text);
  // CR LF pairs go first: replacing lone CRs first would turn "a\r\nb" into a, an empty line and
  // b.
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  txtlog->setPlainText(shown);
}

}  // namespace orv::forms::masters
