#pragma once
// The interest statement of one account by the product method: every ledger
// amount of the range earns interest from its date to the end of the range,
// the opening balance over the whole range, credits on one side and debits
// on the other; the difference is the interest payable to the party or
// receivable from it.
//
// Interest is exact: every figure is a whole number of paise times days
// times the rate in hundredths of a per cent, over the one divisor
// days-in-year × 10000, summed in 128 bits; it is rounded to the paisa only
// to be shown.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

// Interest in paise × divisor (see InterestStatement::divisor).
using InterestUnits = __int128;

struct InterestInput {
  std::string account;            // account code
  std::string from, to;           // yyyymmdd
  Decimal rate;                   // per cent a year, 0 to 99.99
  int creditDays = 0;             // 0 to 99
  int daysInYear = 365;           // 1 to 999
  bool lessCreditDaysInOpening = false;
  bool creditDaysOnLines = true;  // "Less Credit Days for Interest" (else option 2)
};

struct InterestLine {
  std::string date;  // yyyymmdd
  std::string text;  // "Opening Balance" or the row's narration
  Amount amount;     // signed: negative debit
  long days = 0;
  InterestUnits interest = 0;  // always on the amount's side
  bool opening = false;
};

struct InterestStatement {
  std::string name, city;
  bool leap = false;             // the end year divides by 4
  std::int64_t divisor = 1;      // days in year × 10000
  std::vector<InterestLine> lines;
  Amount creditTotal, debitTotal;  // both positive
  InterestUnits creditInterest = 0, debitInterest = 0;
  InterestUnits net() const { return creditInterest - debitInterest; }
  bool payable() const { return creditInterest > debitInterest; }
  // A figure of the statement rounded to the paisa, half away from zero.
  Amount shown(InterestUnits units) const;
  // The average line ("A.Days 235.56 P.Day Int.0.44"); empty when the
  // interest per day is 0 (no rate, or nothing on the chosen side).
  std::string average;
};

enum class InterestFault {
  None,
  StartAfterEnd,   // "Starting Date is Greater than upto Date " was said
  BadInput,        // a rate, credit days or days in the year out of range
  NoAccount,       // no account chosen, or none of the code
  NoTransaction,   // "No transaction found" was said
};

struct InterestResult {
  InterestFault fault = InterestFault::None;
  bool stored = false;  // the rate and credit days went into the account
  InterestStatement statement;
};

// Works out the statement. Only when every check has passed, and only when
// the user's right on "intcalc" allows editing ("146"), the typed rate and
// credit days are stored in the account master; otherwise the statement
// uses them and stores nothing. The opening is the company's (`mas.opbal`)
// with the rows of every branch dated before From.
InterestResult interestStatement(Session& session, const InterestInput& input);

// Writes the statement's workbook into `x`; the caller shows it.
void interestPrint(report::xmlobj& x, const InterestInput& input, const InterestStatement& statement);

}  // namespace orv::programs::accounts
