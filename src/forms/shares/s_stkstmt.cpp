/*
 * Takes a date range and hands it in stored form to printStockStatement, which writes through the
 * inherited xmlobj_. No share is picked here, so shares_ stays empty.
 */
#include "forms/shares/s_stkstmt.h"

#include <QVBoxLayout>

#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"

namespace orv::forms::shares {

namespace ps = programs::shares;

s_stkstmt::s_stkstmt(Shell& shell) : ShareReportScreen(shell, "s_stkstmt", "S_STKSTMT.SCX") {
  setWindowTitle("Stock Statement");
  auto* outer = new QVBoxLayout(this);
  // The control draws its own "Date Range" frame at a fixed size.
  daterange = new controls::date(this, "daterange");
  daterange->setFixedSize(daterange->size());
  outer->addWidget(daterange, 0, Qt::AlignHCenter);
  invr::printAndExit(this, outer, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  setMinimumSize(420, 200);
  daterange->Date1->setFocus();
}

bool s_stkstmt::view() {
  const Date from = daterange->from(), to = daterange->to();
  // The empty tests come first, so printStockStatement is called only with both dates present. A
  // missing date and a refused range end alike: the cursor on From and false returned.
  if (from.empty() || to.empty() ||
      !ps::printStockStatement(shell_.session, xmlobj_, from.stored(), to.stored())) {
    daterange->Date1->setFocus();
    return false;
  }
  return true;
}

void opens_stkstmt(Shell& shell) {
  s_stkstmt screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares
