/*
 * Finds cash and bank entries that share a voucher number, opens the list as a workbook and, after
 * a Yes, repairs them. One search result feeds the list, the question and the repair, so the user
 * decides on the same set of entries that the repair receives. The result of the repair is kept in
 * the screen and supplies the closing message.
 */
#include "forms/util/util_cbkerrorlistdelete.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"

namespace orv::forms::util {

namespace pu = programs::util;

util_cbkerrorlistdelete::util_cbkerrorlistdelete(Shell& shell)
    : controls::ExitOnlyDialog(false),
      shell_(shell),
      ctx_(shell.session, shell.company, "UTIL_CBKERRORLISTDELETE.SCX"),
      xmlobj_(shell.session, shell.company) {
  setObjectName("util_cbkerrorlistdelete");
  ctx_.attach(this);
  setWindowTitle("Cash/Bank Error Entries List and Delete");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblnote",
                                   "Cash and bank entries that share a voucher number: the list, then the repair."));
  auto* buttons = new QHBoxLayout;
  cmdgenerate = new controls::btn(this, "cmdgenerate", "Generate List and Delete Entries");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdgenerate);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdgenerate, &QPushButton::clicked, this, [this] { generate(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdgenerate, cmdexit);
  resize(520, 140);
  cmdgenerate->setFocus();
}

bool util_cbkerrorlistdelete::generate() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  const pu::CashDuplicates found = pu::findCashDuplicates(shell_.session);
  pu::printCashDuplicates(xmlobj_, found);
  // The workbook opens before the question, so the user can look at the entries before answering.
  // It is opened even when no entries were found.
  xmlobj_.xmlshow();
  if (found.lines.empty()) {
    ui.message("No cash or bank entries share a voucher number.", "ORV:Alert", MsgIcon::Information, MsgButtons::Ok);
    // False covers every ending without a repair: no right, nothing found, the answer No, or a
    // repair that was refused.
    return false;
  }
  if (!ui.question(pu::duplicatesQuestion(found), "ORV:Alert", false)) return false;
  repair_ = pu::repairCashDuplicates(shell_.session, found);
  // The repair reports failure through `done` and explains it in `message`; the counts and backup
  // names below are used only after it succeeded.
  if (!repair_.done) {
    ui.message(repair_.message, "ORV:Alert", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  ui.message("Process done\nDeleted: " + std::to_string(repair_.deleted) + " copies (" +
                 std::to_string(repair_.ledgerRowsDeleted) + " ledger rows)\nRenumbered: " +
                 std::to_string(repair_.renumbered) + " vouchers\nKept in " + repair_.backupTable.string() + " and " +
                 repair_.backupWorkbook.filename().string(),
             "ORV:Alert", MsgIcon::Information, MsgButtons::Ok);
  return true;
}

void openutil_cbkerrorlistdelete(Shell& shell) {
  // The screen is a local object, so it and its repair result are gone once runModal returns.
  util_cbkerrorlistdelete screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
