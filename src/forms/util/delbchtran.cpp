/*
 * Searches for serial rows whose serial is gone, deletes them after a question and lists them in a
 * workbook. process carries out the whole run in a fixed order: right, search, count, question,
 * deletion, workbook, closing. One list, found, serves the question, the deletion and the workbook
 * alike.
 */
#include "forms/util/delbchtran.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "programs/lines/serial_capture.h"

namespace orv::forms::util {

namespace pu = programs::util;

delbchtran::delbchtran(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "DELBCHTRAN.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("delbchtran");
  ctx_.attach(this);
  const std::string serial = programs::lines::serialWord(shell.session);
  setWindowTitle(QString::fromStdString("Delete Unwanted Transation of deleted " + serial));
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel(QString::fromStdString("Serial rows of sales, challans and purchases whose " + serial +
                                                   " is deleted."),
                            this));
  lblprogress = new controls::lbl(this, "lblprogress", ".");
  box->addWidget(lblprogress);
  auto* buttons = new QHBoxLayout;
  cmdprocess = new controls::btn(this, "cmdprocess", "&Process");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdprocess);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdprocess, &QPushButton::clicked, this, [this] { process(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdprocess, cmdexit);
  cmdprocess->setFocus();
}

int delbchtran::process() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return -1;
  // The search keeps the event loop waiting, so without processEvents the label would not repaint
  // until the search had ended.
  std::vector<pu::OrphanSerialTable> found = pu::orphanSerialRows(shell_.session, [this](const std::string& label) {
    lblprogress->setText(QString::fromStdString(label));
    QApplication::processEvents();
  });
  lblprogress->setText(".");
  // Rows are summed, so table entries without rows do not count as a find: tables of 0, 3 and 2
  // rows give 5.
  std::size_t total = 0;
  for (const pu::OrphanSerialTable& t : found) total += t.rows.size();
  if (total == 0) {
    shell_.session.ui().message("No serial row names a deleted serial", "ORV::Info", MsgIcon::Information);
    // Nothing to delete is a finished run and gives 0, not the -1 of a refusal; the screen stays
    // open either way.
    return 0;
  }
  if (shell_.session.ui().message(pu::orphanQuestion(found), "ORV::Alert", MsgIcon::Exclamation, MsgButtons::YesNo,
                                  2) != MsgAnswer::Yes)
    return -1;
  const int deleted = pu::deleteOrphanSerialRows(shell_.session, found);
  // The workbook is filled from found, which was gathered before the deletion.
  pu::printOrphanSerialRows(xmlobj_, found);
  xmlobj_.xmlshow();
  leave();
  return deleted;
}

void opendelbchtran(Shell& shell) {
  delbchtran screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
