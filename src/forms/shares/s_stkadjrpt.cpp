/*
 * Lets the user pick a share and prints the adjustment report for it. The choices are read once,
 * when the screen is built, and view() hands the chosen one to printAdjustmentReport.
 */
#include "forms/shares/s_stkadjrpt.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"

namespace orv::forms::shares {

namespace ps = programs::shares;

s_stkadjrpt::s_stkadjrpt(Shell& shell) : ShareReportScreen(shell, "s_stkadjrpt", "S_STKADJRPT.SCX") {
  setWindowTitle("Stock Report");
  auto* outer = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new controls::lbl(this, "lblshare", "Select Share"), 0, 0);
  cboshare = new QComboBox(this);
  cboshare->setObjectName("cboshare");
  cboshare->setMinimumWidth(320);
  g->addWidget(cboshare, 0, 1);
  outer->addLayout(g);
  invr::printAndExit(this, outer, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  shares_ = ps::shareChoices(shell.session, true);
  fillShareList(cboshare, shares_, false);
  setMinimumSize(460, 200);
  cboshare->setFocus();
}

// On false the focus goes back to the share list and the screen stays open for another try; the
// button's handler ignores the result.
bool s_stkadjrpt::view() {
  if (!ps::printAdjustmentReport(shell_.session, xmlobj_, chosen(cboshare))) {
    cboshare->setFocus();
    return false;
  }
  return true;
}

void opens_stkadjrpt(Shell& shell) {
  s_stkadjrpt screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares
