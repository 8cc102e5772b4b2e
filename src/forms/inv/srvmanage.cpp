/*
 * Builds a modal menu and turns each press into the opening of another screen. The book buttons
 * come from ps::serviceBooks(), and a click hands the book's document kind to openBook, which
 * records the kind's code in the shell's menu state and then opens the browser on a routed
 * document. The log and ledger buttons call their openers directly. The dialog lives on the stack
 * of opensrvmanage while masters::runModal runs it.
 */
#include "forms/inv/srvmanage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/inv/srvinvshow.h"
#include "forms/invr/srvbchlog.h"
#include "forms/invr/srvstklgr.h"
#include "forms/masters/master_list.h"
#include "programs/service/memo_books.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace ps = programs::service;

srvmanage::srvmanage(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "SRVMANAGE.SCX") {
  setObjectName("srvmanage");
  ctx_.attach(this);
  setWindowTitle("Stock Reports");
  setModal(true);
  // No close box: the menu is left by Exit (or Esc).
  setWindowFlag(Qt::FramelessWindowHint);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblcaption", "Service Centre/Warranty"));
  flcmenu = new controls::flc(this, "flc");
  flcmenu->curstatred->setText("Service Centre/Warrante Maintance");
  flcmenu->curstatred->adjustSize();
  flcmenu->refresh();
  // expandedTo takes the larger value per dimension: a caption of 300 by 20 gives a minimum of 300
  // by 24. The size is read after adjustSize has fitted the label to its text.
  flcmenu->setMinimumSize(flcmenu->curstatred->size().expandedTo(QSize(260, 24)));
  box->addWidget(flcmenu);
  for (const ps::ServiceBook& b : ps::serviceBooks()) {
    auto* button = new controls::btn(this, b.name, QString::fromStdString(b.button));
    button->setMinimumWidth(300);
    // The click handler runs after the loop has ended, so it captures a copy of the kind, not the
    // loop's reference.
    const pinv::DocumentKind kind = b.kind;
    connect(button, &QPushButton::clicked, this, [this, kind] { openBook(kind); });
    box->addWidget(button);
    bookButtons.push_back(button);
  }
  cmdlog = new controls::btn(this, "cmdlog", "ESN/MDN/IMEI wise Log");
  cmdledger = new controls::btn(this, "cmdledger", "Stock Ledger");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdlog, &QPushButton::clicked, this, [this] { invr::opensrvbchlog(shell_); });
  connect(cmdledger, &QPushButton::clicked, this, [this] { invr::opensrvstklgr(shell_); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  box->addWidget(cmdlog);
  box->addWidget(cmdledger);
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(cmdexit);
  box->addLayout(exitRow);
  box->addStretch();
  for (controls::btn* b : bookButtons) b->setAutoDefault(true);
  for (controls::btn* b : {cmdlog, cmdledger, cmdexit}) b->setAutoDefault(true);
  // front() needs at least one entry in the book list.
  bookButtons.front()->setFocus();
}

void srvmanage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing of the menu starts its blinking label again.
  flcmenu->run();
}

void srvmanage::openBook(pinv::DocumentKind kind) {
  const std::string code(pinv::kindCode(kind));
  // The menu codes are set before the browser opens, because it receives this same shell.
  shell_.menu.bkcode21 = code;
  shell_.menu.bksub = code;
  opensrvinvshow(shell_, pinv::routeDocument(shell_.session, kind, code, "srvmanage"));
}

void srvmanage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc ends with accept(), the same result as Exit; QDialog's own handling would reject.
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void opensrvmanage(Shell& shell) {
  srvmanage screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
