/*
 * Runs product sales limited to one tax category or one product group, using a single screen class
 * for both. The limit given at construction decides the screen name, title, label and the master
 * the list reads, and is passed on with the options so that the report applies the same one.
 * view() checks the period, runs the report and shows the workbook or a message.
 */
#include "forms/invr/anaprdtaxsale.h"

#include "controls/lbl.h"
#include "forms/invr/anasales.h"
#include "forms/invr/register.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

anaprdtaxsale::anaprdtaxsale(Shell& shell, pr::ProductLimit limit)
    : AnalysisScreen(shell, limit == pr::ProductLimit::TaxCategory ? "anaprdtaxsale" : "anaprdgrpsale",
                     limit == pr::ProductLimit::TaxCategory ? "Tax Cat. Wise Product Sales"
                                                            : "Product Group Wise Product Sales",
                     false),
      limit_(limit) {
  const bool tax = limit == pr::ProductLimit::TaxCategory;
  grid()->addWidget(new controls::lbl(this, "lbllist", tax ? "Tax Type" : "Product Group"), 0, 0);
  // `tax` is captured by value because the picker may call this loader after the constructor's
  // local is gone.
  cmblist = analysisPicker(this, "cmblist", [tax](Session& s) {
    return masterRowsByName(s, tax ? "stc" : "grp", "ccmblist", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
  });
  cmblist->setSourcetype(3);
  cmblist->prepareNewEntry();
  grid()->addWidget(cmblist, 0, 1);
  // The list takes row 0 before finish() runs; the tab order is set afterwards, leading from the
  // list to the first date.
  finish([this] { view(); });
  setTabOrder(cmblist, date1);
  cmblist->setFocus();
}

// Code and name are both read from the same list, so they describe one choice.
pr::TaxCategoryOptions anaprdtaxsale::options() {
  pr::TaxCategoryOptions o;
  o.limit = limit_;
  o.code = cmblist->seleval();
  o.name = bookListName(cmblist);
  o.from = from();
  o.to = to();
  const ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  o.branch = sw.rpt_branchWise == 1 ? sw.rpt_branchCode : std::string();
  return o;
}

// A refused period returns a default-made run without touching the report.
pr::TaxCategoryRun anaprdtaxsale::view() {
  if (!periodOk()) return {};
  const pr::TaxCategoryRun run = pr::productTaxSales(shell_.session, xmlobj_, options());
  if (run.written)
    xmlobj_.xmlshow();
  else
    shell_.session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
  return run;
}

void openanaprdtaxsale(Shell& shell) {
  anaprdtaxsale screen(shell, pr::ProductLimit::TaxCategory);
  masters::runModal(shell.session, screen);
}

void openanaprdgrpsale(Shell& shell) {
  anaprdtaxsale screen(shell, pr::ProductLimit::ProductGroup);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
