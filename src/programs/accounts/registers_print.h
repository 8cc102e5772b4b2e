#pragma once
// The workbooks of the journal register and the bill receipts register,
// written through the report writer from the registers of day_book.h.
#include <string>

#include "lib/session.h"
#include "programs/accounts/day_book.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

struct JournalPrintOptions {
  std::string from, to;      // yyyymmdd
  bool withAddress = false;  // "A/c Name With Address" (else "Only A/c Name")
  long lastPageNo = 0;       // "Last Page No."
  long lastRow = report::kLastRow;  // the workbook's last row for entries
};

// Writes the journal register into `x`. False (nothing written, "No
// Transaction Found" said with title "ORV:Error") when no journal line is
// dated on or after From. Every entry of the period is written up to the
// workbook's last row (`lastRow`); one past it, the register ends with a
// line saying how many entries were left out, and says so to the user.
// The caller shows the workbook.
bool printJournalRegister(Session& session, report::xmlobj& x, const JournalPrintOptions& options);

// Writes the bill receipts register of `from` to `to` into `x`. False
// ("No Transaction Found") when the period holds no sales bill.
bool printBillReceipts(Session& session, report::xmlobj& x, const std::string& from, const std::string& to);

}  // namespace orv::programs::accounts
