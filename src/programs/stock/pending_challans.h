#pragma once
// The pending challan report: party by party, the challans of a period not
// yet billed, beside each party's ledger amount (its opening and every
// ledger row of the branch, whatever the date), and what the party would
// owe once they are billed. Reads only.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

struct PendingChallanOptions {
  std::string from, to;  // yyyymmdd, both included
  bool branchWise = false;  // only rows of `branch`; otherwise every branch
  std::string branch;
};

struct PendingChallan {
  std::string date, psno, duedate;  // yyyymmdd, the number as stored without leading blanks, yyyymmdd or blank
  Amount amt;  // net amount + RTO + insurance
};

struct PendingParty {
  std::string code, name, add1, add2, phone1, phone2;  // trimmed
  Amount ledger;  // opening + the ledger rows' amounts (credit positive)
  std::vector<PendingChallan> challans;  // by date and number
  Amount challanTotal;
  Amount netDue() const { return ledger - challanTotal; }
};

// The parties with a pending challan in the period and branch, by name.
std::vector<PendingParty> pendingChallans(Session& session, const PendingChallanOptions& options);

// "Dr" for a negative amount, "Cr" otherwise (zero included).
const char* drCr(const Amount& amount);

void printPendingChallans(report::xmlobj& x, const std::vector<PendingParty>& parties,
                          const PendingChallanOptions& options);

// View: "No Transaction Found" (title "ORV:Error") when nothing is pending;
// else the workbook written and opened. Returns its file, blank when none.
std::string pendingChallanRun(Session& session, report::xmlobj& x, const PendingChallanOptions& options);

}  // namespace orv::programs::stock
