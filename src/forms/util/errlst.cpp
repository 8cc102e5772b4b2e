/*
 * Offers a small menu of data checks, each button opening another screen. The dialog holds no data
 * of its own: it passes its shell on to the screen it opens, and stays open behind it until it is
 * left.
 */
#include "forms/util/errlst.h"

#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/serialchklst.h"
#include "forms/masters/master_list.h"
#include "forms/util/purchklst.h"

namespace orv::forms::util {

errlst::errlst(Shell& shell)
    : controls::ExitOnlyDialog(true), shell_(shell), ctx_(shell.session, shell.company, "ERRLST.SCX") {
  setObjectName("errlst");
  ctx_.attach(this);
  setWindowTitle("Error List in Data ");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lbltitle", "Lists of suspect data; nothing is changed"));
  cmdesn = new controls::btn(this, "cmdesn", "ESN DATA");
  cmdpurchase = new controls::btn(this, "cmdpurchase", "PURCHASE PRODUCT WITH ZERO  AMOUNT");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  // The loop also sets the order of the buttons from top to bottom, which the tab order further
  // down follows; a new button needs a place in both.
  for (controls::btn* b : {cmdesn, cmdpurchase, cmdexit}) {
    b->setMinimumWidth(320);
    box->addWidget(b);
  }
  box->addStretch();
  connect(cmdesn, &QPushButton::clicked, this, [this] { invr::openserialchklst(shell_); });
  connect(cmdpurchase, &QPushButton::clicked, this, [this] { openpurchklst(shell_); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdesn, cmdpurchase);
  setTabOrder(cmdpurchase, cmdexit);
  cmdesn->setFocus();
}

void openerrlst(Shell& shell) {
  // The dialog is a local object, destroyed as soon as the modal run returns, so no pointer to it
  // or its buttons may be kept.
  errlst screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
