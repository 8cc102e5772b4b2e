#pragma once
// The day book's print: day by day, the credit side beside the debit side,
// each entry followed by its voucher's narration, with the cash brought
// forward and carried forward and the day's totals.
#include "lib/session.h"
#include "programs/accounts/day_book.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

struct DayBookPrintOptions {
  bool newPagePerDate = false;  // "New Page on Each Date"
  long lastPageNo = 0;          // "Last Pageno"
};

// Writes `book` (the lists of the last View) into `x`, the screen's writer:
// once a "New Page on Each Date" print has turned its page-break switch on
// it stays on. The narrations are read from the live cash book and journal.
// A book without entries prints the page head alone. The caller shows the
// workbook.
void printDayBook(Session& session, report::xmlobj& x, const DayBook& book, const DayBookPrintOptions& options);

}  // namespace orv::programs::accounts
