#pragma once
// The accounts side of instalments: the report of instalments due as on a
// date with their late-pay amount, the two charts of an account's plans,
// and the posting run that rebuilds the allocations of chosen accounts.
//
// Each report is first read into rows (tested without a screen), then
// written into a report writer the screen shows.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::vouchers {

inline constexpr const char* kInstalmentMenu = "instopt";
inline constexpr const char* kNoAccountTicked = "No A/c Selected, Please Check...... ";
inline constexpr const char* kNoOutstanding = "No Outstanding";
inline constexpr const char* kNoTransaction = "No Transaction ";
inline constexpr const char* kPostingCompleted = "Posting Completed..............";

// An instalment account as the screens list and the reports head it: the
// reference person is the account's `con_prsn`.
struct InstalmentAccount {
  std::string code, name, add1, city, phone1;
  std::string reference, refphno, refadd1;
  bool listed = false;  // `instig`: the due report lists it
};

// The instalment accounts (`instac`), by name then code.
std::vector<InstalmentAccount> instalmentAccounts(Session& session);

// ---- the due report

// LP AMT: the late fee for `lpDays` days of a month of `monthDays` days,
// ROUND(fee / monthDays × lpDays, 0), reckoned exactly and rounded once,
// half away from zero, at the rupee.
Amount latePayAmount(const Amount& fee, long monthDays, long lpDays);

struct DueLine {
  std::string billDate, billNo, dueDate;  // yyyymmdd; the bill number cut to five
  Amount due;                             // instamt less what was received as on the date
  long lpDays = 0;                        // as-on date - due date + 1
  Amount lpAmount;
};
struct DueAccount {
  InstalmentAccount account;
  std::vector<DueLine> lines;  // by due date, then row key
  Amount total;
};
enum class DueOutcome { NoAccount, NoOutstanding, Listed };
struct DueReport {
  DueOutcome outcome = DueOutcome::NoAccount;
  std::string asOn;                 // yyyymmdd
  std::vector<DueAccount> accounts; // the ticked accounts with `instig`, by name
  Amount net;
};

// The dues of `ticked` (account codes) as on `asOn` (yyyymmdd): every
// instalment due on or before the date with something open, what it
// received being the sum of its allocations dated on or before the date
// (the stored `recamt` is not used; allocations are read by the account
// they carry, as the rebuild and the voucher save write them). NoOutstanding when no ticked account
// has such a row, whether it is listed or not.
DueReport dueInstalments(Session& session, const std::vector<std::string>& ticked, const std::string& asOn);

// Writes "Due/Installment Outstanding" into `x`; the caller shows it.
void duePrint(report::xmlobj& x, const DueReport& report);

// ---- the charts

struct ChartReceipt {
  Amount amount;
  std::string date;  // yyyymmdd
};
struct ChartInstalment {
  std::string dueDate;
  Amount amount, received;         // instamt, recamt
  std::vector<ChartReceipt> receipts;  // by date, then allocation key
};
struct ChartPlan {
  std::string eunq, book, bn, billDate, firstDue;
  Amount netAmount, downPayment, received, netDue, lateFee;
  long instalments = 0;
  std::vector<ChartInstalment> rows;  // by due date, then row key
};

// The plans of `account`, by bill date then bill number, each with its
// rows and their allocations.
std::vector<ChartPlan> accountPlans(Session& session, const std::string& account);

// "C-" for a plan of book SCR or SOR, "D-" for SDR, "O-" for OPB, else "S-".
std::string planPrefix(const std::string& book);

// The chart of every plan of the account; `today` (yyyymmdd) heads it.
void allChartPrint(report::xmlobj& x, const InstalmentAccount& account, const std::vector<ChartPlan>& plans,
                   const std::string& today);
// The chart of one plan.
void singleChartPrint(report::xmlobj& x, const InstalmentAccount& account, const ChartPlan& plan);

// ---- the posting run

// What a posting run did: the accounts it rebuilt, and when a lock wait
// was cancelled the accounts left as they were (that one and those after).
struct PostingRun {
  bool refused = false;  // the rights check said no (and said so); nothing written
  std::vector<std::string> rebuilt, notRebuilt;
  bool completed() const { return !refused && notRebuilt.empty(); }
};
// After the rights check of the menu item (level "1", as the ledger rebuild
// asks), the orphan clean-up, then each account rebuilt as on `asOn`, a few
// accounts to a unit; a cancelled lock wait stops the run there.
PostingRun postInstalments(Session& session, const std::vector<std::string>& accounts, const std::string& asOn);
// The message of a run stopped by a cancelled wait, naming the accounts
// not rebuilt by name.
std::string notRebuiltText(Session& session, const PostingRun& run);

}  // namespace orv::programs::vouchers
