#pragma once
// A large demo company for the benchmarks: the demo installation with a
// ledger of many rows over many accounts, written as the posting of sales
// invoices writes them (a debit row for the party and a credit row for the
// sales account per invoice, keyed by book code and invoice key), so that
// the ledger balances and the reports have realistic rows to read.
#include <string>

namespace orv::programs::accounts {

struct DemoLedger {
  std::string dataFolder;  // the company-year's data folder
  std::string yearStart, yearEnd;
  long rows = 0;           // ledger rows written
  long receiptRows = 0;    // of them, the receipts' rows
  long outstandingRows = 0;  // bill, settlement and on-account rows
  int accounts = 0;        // accounts the rows are spread over
};

// Builds the demo installation in `dir` (as `orv-admin demo` does) and adds
// `rows` ledger rows (rounded up to an even number) over `accounts`
// accounts: `accounts` - 1 parties (codes P10001 ...) and the sales account
// S00001, dated through the year. The ledger's index file is written
// complete, so opening the company does not rebuild it. Throws
// data::InstallError when `dir` already holds an installation.
//
// With `receipts` the parties also pay: that many cash receipts (book C01,
// a cash-book row and the party's credit row each, keyed "C01" + the
// voucher key), spread over the parties and the year, and the parties
// settle bill by bill (`outvw`): every invoice has its bill row in the
// outstanding table, and every receipt its settlements against the
// party's oldest bills open on its date, the rest on account ("On A/c").
// `rows` counts the invoices' rows only; `receiptRows` the receipts.
DemoLedger buildDemoLedger(const std::string& dir, long rows, int accounts = 2000, long receipts = 0);

}  // namespace orv::programs::accounts
