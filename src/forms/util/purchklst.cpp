/*
 * Offers one button that collects the purchase bills in error, prints them into the screen's own
 * workbook object and opens it.
 */
#include "forms/util/purchklst.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"
#include "programs/util/error_lists.h"

namespace orv::forms::util {

purchklst::purchklst(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "PURCHKLST.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("purchklst");
  ctx_.attach(this);
  setWindowTitle("ESN/MDN/EMIE Check List");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel("Purchase bills with an amount whose lines total zero in every tax category.", this));
  auto* buttons = new QHBoxLayout;
  cmdview = new controls::btn(this, "cmdview", "&View Missmatch Data");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdview, cmdexit);
  cmdview->setFocus();
}

// The rows are collected once and used for both the workbook and the count, so the two agree.
// Printing must come before xmlshow(), which opens what has been printed. With no bill in error
// the workbook is still opened and 0 is returned; the View button ignores the count, which serves
// callers that use view() directly.
std::size_t purchklst::view() {
  const std::vector<programs::util::PurchaseBillError> rows = programs::util::purchaseBillErrors(shell_.session);
  programs::util::printPurchaseBillErrors(xmlobj_, rows);
  xmlobj_.xmlshow();
  return rows.size();
}

void openpurchklst(Shell& shell) {
  purchklst screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
