#pragma once
// The account ledger print: the statements of one account, of every account
// of a list from a chosen one on, or of ticked accounts, in one workbook.
// Each account gets a block: its name line, the opening balance, its rows
// with their narration, the closing balance and the column totals, in a
// single-column layout with a running balance or a two-sided one (credits
// left, debits right); either as a plain statement or as a confirmation of
// account with the company's confirmation lines.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/ledger.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

struct LedgerPrintOptions {
  std::string from, to;     // yyyymmdd
  std::string branch;       // blank: all branches
  bool allAccounts = false; // "All A/cs" (else "Single A/c")
  bool multiSelect = false; // "Multi Sele." "Yes": the ticked accounts
  bool doubleColumn = false;
  bool newPagePerAccount = false;  // "Start Each A/c in New Page"
  bool confirmation = false;       // "Confirmation of A/c"
  bool addressPrint = true;
  long lastPageNo = 0;
  TemporaryLines temporary;        // the screen's own lines, printed with the stored rows
  // The run stops after the account during which the workbook passed this
  // row, with a last line and a message saying how many accounts were left.
  long rowLimit = report::kLastRow;
};

// One account of the screen's list, in the list's order.
struct LedgerPrintAccount {
  std::string code, name, add1, city, schedule;
  bool ticked = false;  // ticked in the seat's list (the caller sets it)
};

struct LedgerPrintResult {
  bool workbook = false;   // false: nothing to show ("No Transaction Found" was said)
  int printed = 0;         // accounts written
  long lastRow = 0;        // the last workbook row written
  long nextIndex = -1;     // where the list stands after the run; -1 unchanged
};

// The list of the print page: accounts whose code does not end in "BBB",
// of `schedule` when not blank, by name then city, or by city then name.
std::vector<LedgerPrintAccount> ledgerPrintAccounts(Session& session, const std::string& schedule, bool byCity);

// Writes the statements into `x` (the screen's writer: its page-break switch
// stays on once a "new page" run turned it on), starting at `current` of
// `accounts`. With "Single A/c" and nothing to print for the account it says
// "No Transaction Found" (title "ORV:Error") and writes no workbook. Sets the
// company's `frmto`. The caller shows the workbook when `workbook`.
LedgerPrintResult ledgerPrint(Session& session, report::xmlobj& x, const LedgerPrintOptions& options,
                              const std::vector<LedgerPrintAccount>& accounts, long current);

}  // namespace orv::programs::accounts
