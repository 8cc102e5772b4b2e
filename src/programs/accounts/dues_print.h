#pragma once
// The dues printed as a workbook, in the style chosen on the options
// screen: Style 1 (party, city and address, bills with their due amount and
// optionally due date, overdue days and interest), Style 2 (the same with
// the ageing slabs, the address under the party's name) and Style 4 (each
// sales bill with the amounts of its lines by tax category). Rows come in
// the order of the first ticked filter (agent, area, group, financier,
// party) with a heading and a subtotal per agent, group, area or
// financier, and a total per party of more than one row.
#include <vector>

#include "data/company_globals.h"
#include "lib/session.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_views.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

// Writes the rows in `options.style` (1, 2 or 4; 3 is refused by
// printDues) into `x`: rows 1 to 6 the head and the column headings, which
// repeat on every printed page. The caller shows the workbook.
void duesWorkbook(report::xmlobj& x, Session& session, const DuesOptions& options, const std::vector<DueRow>& rows,
                  const DuesNames& names);

// The print button: Style 3 says "This option is not available in this
// version" and writes nothing (false); any other style writes the workbook
// and opens it (true).
bool printDues(Session& session, const data::CompanyGlobals& company, const DuesOptions& options,
               const std::vector<DueRow>& rows, const DuesNames& names);

}  // namespace orv::programs::accounts
