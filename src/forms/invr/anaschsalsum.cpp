/*
 * Runs the scheme received and distribution report on the AnalysisScreen frame, with the period as
 * the user's only choice.
 */
#include "forms/invr/anaschsalsum.h"

#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

anaschsalsum::anaschsalsum(Shell& shell) : AnalysisScreen(shell, "anaschsalsum", "Scheme Received & Distribution", false) {
  finish([this] { view(); });
  // finish() gives the focus to the Book list, which this screen lacks, so it is set here.
  date1->setFocus();
}

pr::SchemeDiscountOptions anaschsalsum::options() {
  pr::SchemeDiscountOptions o;
  o.from = from();
  o.to = to();
  // Comes from the company record, not from the screen.
  o.installation = shell_.company.instsrno1;
  return o;
}

pr::SchemeDiscountRun anaschsalsum::view() {
  if (!periodOk()) return {};
  pr::SchemeDiscountRun run = pr::printSchemeDiscount(shell_.session, xmlobj_, options());
  xmlobj_.xmlshow();
  return run;
}

void openanaschsalsum(Shell& shell) {
  anaschsalsum screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
