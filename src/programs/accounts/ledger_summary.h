#pragma once
// The ledger summary: one account's statement as monthly or daily totals
// of its ledger rows of every branch, from the company's opening balance:
// an opening row, one row per month (or per date) that holds rows, with
// the period's debits, credits and running balance, the closing row and
// the totals. Read only.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

struct SummaryPeriod {
  std::string period;  // "Apr 2017" (monthly) or "dd/mm/yyyy" (daily)
  Amount debits;       // as a positive amount
  Amount credits;
  Amount balance;      // running balance after the period, credit positive
};

struct LedgerSummary {
  Amount opening;  // `mas.opbal` and every row dated before From
  std::vector<SummaryPeriod> periods;
  Amount closing;
  // The totals row: the larger of (credit opening + the periods' credits)
  // and (debit opening + the periods' debits).
  Amount total;
  bool anyRow = false;  // some row dated From to To
};

// Sums the rows of `account` dated `from` to `to` (yyyymmdd, both included)
// by month or by date, in the ledger's `code` order, without building the
// rows themselves. With From after To there are no periods and the opening
// holds every row dated before From.
LedgerSummary ledgerSummary(Session& session, const std::string& account, const std::string& from,
                            const std::string& to, bool daily);

// The account as the summary's list and account line show it.
struct SummaryAccount {
  std::string code, name, pfx, add1, city, schedule;
};

// The list of the screen: accounts whose code does not end in "BBB", by
// name and then city.
std::vector<SummaryAccount> ledgerSummaryAccounts(Session& session);

// Writes the "ACCOUNT STATEMENT" workbook of `account` into `x`. With a
// zero opening and no row in the period it says "No Transaction Found"
// (title "ORV:Error") and returns false; the caller shows the workbook
// when true.
bool ledgerSummaryPrint(Session& session, report::xmlobj& x, const SummaryAccount& account,
                        const std::string& from, const std::string& to, bool daily);

}  // namespace orv::programs::accounts
