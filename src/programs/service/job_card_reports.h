#pragma once
// The job-card reports of the sales analysis menu: the job cards still
// waiting for their invoice, party by party; the number of job cards of
// each party name; and the warranty lines ("W") of the job cards, product
// by product with a subtotal each. Each reads the branch the menu's branch
// choice names (every branch unless it names one) and writes nothing.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::service {

struct JobCardOptions {
  std::string from, to;      // yyyymmdd, both included
  bool branchWise = false;   // only rows of `branch`; otherwise every branch
  std::string branch;
};

struct PendingJobCard {
  std::string party;   // trimmed name
  std::string date;    // yyyymmdd
  std::string psno;    // as stored, ten characters
  Amount netamt;
};

// Pending (no invoice key) job cards of the period and branch whose party
// has an account, by party name, date and number.
std::vector<PendingJobCard> pendingJobCards(Session& session, const JobCardOptions& options);

struct JobCardCount {
  std::string party;  // trimmed name; accounts of one name counted together
  long cards = 0;
};

// Billed and pending job cards of the period and branch, counted per party
// name, by name.
std::vector<JobCardCount> jobCardTotals(Session& session, const JobCardOptions& options);

struct WarrantyItem {
  std::string product;  // code, to break subtotals on
  std::string icode, productName, jobNo, date, party;  // trimmed; date yyyymmdd
  Decimal qty;
};

// Lines of type "W" dated in the period, of the branch, with their product
// and party masters, by product name, date and job-card number.
std::vector<WarrantyItem> warrantyItems(Session& session, const JobCardOptions& options);

void printPendingJobCards(report::xmlobj& x, const std::vector<PendingJobCard>& cards, const JobCardOptions& options);
void printJobCardTotals(report::xmlobj& x, const std::vector<JobCardCount>& counts, const JobCardOptions& options);
void printWarrantyItems(report::xmlobj& x, const std::vector<WarrantyItem>& items, const JobCardOptions& options);

enum class JobCardReport { Pending, Totals, Warranty };

// View: "No Transaction Found" (title "ORV:Error") and no workbook when
// nothing is selected; else the workbook written and opened. Returns its
// file, blank when none.
std::string jobCardReportRun(Session& session, report::xmlobj& x, JobCardReport which, const JobCardOptions& options);

}  // namespace orv::programs::service
