/*
 * Opens one company-year in its own session, rebuilds the running stock when asked, and returns
 * the differences a check then finds.
 */
#include "programs/stock/stock_year.h"

#include <filesystem>

#include "data/company_globals.h"
#include "programs/inv/posting_check.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv::programs::stock {

YearStock yearStock(const std::string& installFolder, const inv::CompanyYearRef& year, std::string_view date,
                    bool rebuild) {
  // Declared ahead of the session built on it, so it is destroyed after it.
  ScriptedUi ui;
  Session session(ui);
  session.globals().installFolder = installFolder;
  inv::openListedYear(session, year);
  YearStock out;
  if (rebuild) out.rebuild = stprdupd(session, date, "stkrpt");
  out.differences = stockDifferences(session, date, &out.notes);
  session.workspace().closeAll();
  return out;
}

}  // namespace orv::programs::stock
