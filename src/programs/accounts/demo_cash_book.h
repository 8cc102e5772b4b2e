#pragma once
// A demo company with busy cash and bank books and a long journal, for the
// benchmarks of the book print, the registers and the day book: the demo
// installation with `cashRows` cash-book rows (a third in the bank book
// B01, the rest in the cash book C01), each with the ledger row of its
// party as a voucher's save writes it, and `journalLines` journal lines in
// balanced pairs with their ledger rows, so that the trial balance still
// balances. Rows are dated through the year; the tables' index files are
// written complete.
#include <string>

namespace orv::programs::accounts {

struct DemoCashBook {
  std::string dataFolder;
  std::string yearStart, yearEnd;
  long cashRows = 0, bankRows = 0, journalLines = 0;
};

// Throws data::InstallError when `dir` already holds an installation.
DemoCashBook buildDemoCashBook(const std::string& dir, long cashRows, long journalLines, int parties = 2000);

}  // namespace orv::programs::accounts
