/*
 * A modal menu with a title strip and one button for each job. Two buttons open the same
 * instalment screen in different modes, one opens the chart, and the last one leaves. Each screen
 * is handed this menu's shell, and the menu keeps no result of its own. The strip gets its caption
 * in the constructor but is run from the show event.
 */
#include "forms/accr/installmentoptn.h"

#include <QVBoxLayout>

#include "forms/accr/installmentchart.h"
#include "forms/accr/installmentpost.h"
#include "forms/masters/master_list.h"

namespace orv::forms::accr {

installmentoptn::installmentoptn(Shell& shell)
    : controls::ExitOnlyDialog(true), shell_(shell), ctx_(shell.session, shell.company, "INSTALLMENTOPTN.SCX") {
  setObjectName("installmentoptn");
  ctx_.attach(this);
  setWindowTitle("Installment Options");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  flcoptn = new controls::flc(this, "flcoptn");
  flcoptn->curstatred->setText("Installment Options");
  flcoptn->curstatred->adjustSize();
  flcoptn->refresh();
  flcoptn->setMinimumSize(flcoptn->curstatred->size().expandedTo(QSize(220, 24)));
  box->addWidget(flcoptn);
  auto button = [&](const char* name, const char* caption) {
    auto* b = new controls::btn(this, name, caption);
    b->setAutoDefault(true);
    b->setMinimumWidth(220);
    box->addWidget(b);
    return b;
  };
  cmddue = button("cmddue", "&Due Installment");
  cmdchart = button("cmdchart", "Installment &Chart");
  cmdpost = button("cmdpost", "Installment &Posting");
  cmdexit = button("cmdexit", "E&xit");
  // The type string picks the mode: installmentpost takes exactly "POST" as the posting run and
  // anything else as the due report.
  connect(cmddue, &QPushButton::clicked, this, [this] { openinstallmentpost(shell_, "DUE"); });
  connect(cmdchart, &QPushButton::clicked, this, [this] { openinstallmentchart(shell_); });
  connect(cmdpost, &QPushButton::clicked, this, [this] { openinstallmentpost(shell_, "POST"); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  cmddue->setFocus();
}

void installmentoptn::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  flcoptn->run();
}

void openinstallmentoptn(Shell& shell) {
  // The screen is a local object that ends with this function, so nothing may hold a pointer to it
  // afterwards.
  installmentoptn screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr
