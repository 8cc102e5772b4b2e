#pragma once
// The final statements: the trading account, the profit and loss account
// and the balance sheet, two-sided, from the schedule totals the last trial
// balance build stored (`msch.clbal`, credit positive) and, in print, the
// accounts of the schedules without an annexure letter. Read only: nothing
// here changes a stored figure.
#include <optional>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

enum class FinalStatement { Trading, ProfitAndLoss, BalanceSheet };

// The statement of the main menu's two schedule heads: "C"/"C" trading,
// "D"/"D" profit and loss, "A"/"B" balance sheet; none for other heads.
std::optional<FinalStatement> statementOfHeads(const std::string& left, const std::string& right);
// "TRADING A/C", "PROFIT & LOSS A/C", "BALANCE SHEET".
std::string headingWord(FinalStatement statement);
// The heading word + " AS ON " + the date (dd/mm/yyyy).
std::string statementHeading(FinalStatement statement, const std::string& asOn);

// A schedule of one side.
struct FinalSchedule {
  std::string code, name, anex;
  Amount amount;   // the total without sign
  int order = 99;  // print order, 0 read as 99
};

// A result line: "GROSS PROFIT", "NET LOSS", "DIFFERENCE IN BALANCE SHEET"...
struct FinalResult {
  std::string label;  // blank: no line
  Amount amount;
  bool left = false;  // the side it stands on
};

struct FinalAccounts {
  FinalStatement statement = FinalStatement::Trading;
  std::string asOn;  // yyyymmdd: the date of the stored figures
  // Ordered by print order, annexure letter, name.
  std::vector<FinalSchedule> left, right;
  Amount trading;       // the trading result: the sum over head "C" (positive a gross profit)
  FinalResult gross;    // the profit and loss account's gross pair; blank otherwise
  FinalResult result;   // always set on screen (0 on the right when nothing shows)
  Amount leftTotal, rightTotal;  // the listed amounts, with the gross amount on its side
  Amount total;                  // the larger of the two: both total boxes
};

// The statement over `schedules` (every schedule with its stored total;
// those of total 0 are left out), as the screen shows it.
FinalAccounts finalAccounts(FinalStatement statement, const std::vector<TrialSchedule>& schedules,
                            const std::string& asOn);
// The same over the stored totals, under the date of the stored figures.
FinalAccounts finalAccounts(Session& session, FinalStatement statement);

// Fills `x` (a fresh report of the screen) with the statement's 11-column
// print: the left side in columns 1 to 5, a separator in 6, the right side
// in 7 to 11. `accounts` are the stored balances (trialAccounts); a schedule
// without an annexure letter prints its accounts under it. The caller shows
// the workbook.
void finalAccountsPrint(report::xmlobj& x, const FinalAccounts& statement, const std::vector<TrialAccount>& accounts,
                        bool landscape);

}  // namespace orv::programs::accounts
