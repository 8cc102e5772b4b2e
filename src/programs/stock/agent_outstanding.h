#pragma once
// What chosen agents still owe on their challans, as an ageing list of open
// items. The selection gathers each ticked agent's rows as the challan-wise
// ledger does (`gatherAgentRows`: challans with their invoices' RTO and
// insurance rows, the receipts, the other debits) up to the As On date and
// hands them, with the agents' accounts, to the challan dues screen; that
// screen works the dues out first in, first out in the rows' gathering order
// (the accounts dues computation over given lines, `computeGivenDues`),
// from each account's company opening, and ages them.
//
// The hand-over lives in memory: nothing is written to the agent or account
// masters, so the selections of two seats stay apart, and no work table is
// left behind.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_views.h"
#include "programs/stock/agent_challans.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

// One prepared row: the agent's account (`f_mas`), the row's date
// (yyyymmdd), its signed amount (negative debit) and its reference (`bn`):
// the challan number on a challan row and on the RTO and insurance rows that
// follow it, the ledger row's book code, a point and its bill number on
// another debit (at most ten characters), blank on a receipt. Kept in place:
// the hand-over of many agents runs to hundreds of thousands of rows, and
// the dues take it as it is.
using PreparedRow = accounts::GivenDueRow;

// What the selection hands to the dues screen.
struct ChallanDuesHandover {
  std::string asOn;                   // yyyymmdd
  int ag1 = 30, ag2 = 60, ag3 = 90;   // the ageing limits in days
  std::vector<std::string> accounts;  // the ticked agents' accounts, in the agents' name order
  std::vector<PreparedRow> rows;      // in gathering order, agent by agent
};

// A refused input: which box (0 As On, 1 to 3 the ageing boxes) and the
// message naming it.
struct OutstandingRefusal {
  int box = 0;
  std::string message;
};
// The As On date must be a date; the ageing limits must not be negative and
// must rise from one box to the next.
std::optional<OutstandingRefusal> checkOutstandingInput(const std::string& asOn, int ag1, int ag2, int ag3);

// View: "Please select at least one agent" (title "ORV:Error") when none is
// ticked, the refusal's message (title "ORV:Error") for bad input; nullopt
// then, nothing gathered. Otherwise the ticked agents in name order: each
// agent's account is taken (also for an agent without challans up to As On,
// whose rows are passed over), and its rows appended in gathering order.
std::optional<ChallanDuesHandover> prepareChallanOutstanding(Session& session, const std::vector<std::string>& agents,
                                                             const std::string& asOn, int ag1, int ag2, int ag3);

// The reference a prepared row carries (see PreparedRow).
std::string preparedReference(const ChallanRow& row);

// The dues options the hand-over stands for: receivable, party by party over
// the accounts, credit days from each account and deducted from the overdue
// days, print style 2 without interest or due-date columns.
accounts::DuesOptions challanDuesOptions(const ChallanDuesHandover& handover);

// The open items of the hand-over's accounts, as the dues screen shows them.
std::vector<accounts::DueRow> challanDues(Session& session, const ChallanDuesHandover& handover);

// The party wise list of the dues screen: the party's items by bill date.
accounts::BillList challanPartyBills(const std::vector<accounts::DueRow>& rows, const std::string& party,
                                     const accounts::DuesNames& names);

// The detailed report ("Print in Style 2"): the accounts dues print in style
// 2, each party's city line being its city and phone alone.
void challanDuesWorkbook(report::xmlobj& x, Session& session, const ChallanDuesHandover& handover,
                         const std::vector<accounts::DueRow>& rows, const accounts::DuesNames& names);
// The summary report ("Summary Only"): one row per party with its total and
// ageing sums, an empty row after each, and a "Grand Total" footer.
void challanDuesSummary(report::xmlobj& x, const ChallanDuesHandover& handover,
                        const std::vector<accounts::DueRow>& rows, const accounts::DuesNames& names);

}  // namespace orv::programs::stock
