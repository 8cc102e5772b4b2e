#pragma once
// The agents' challan statements: an agent to whom goods go out on delivery
// challans is debited with the challans at their net amount (with the DP
// value of their lines beside them), the RTO and insurance amounts of the
// invoices that billed them and the other debits of the agent's ledger
// account, and credited with that account's receipts.
//
// `gatherAgentRows` is the one gathering every challan report of an agent
// uses (the ledger, the PO summary, the FIFO interest sheet, the challan
// dues). Its rows come in gathering order: the challans by date and challan
// number, each followed by its invoice's RTO and insurance rows, then the
// receipts by date, then the other debits by date. An invoice that bills
// several challans brings its RTO and insurance amounts in once, with its
// first challan in that order, so the agent is never debited twice for them.
//
// Interest is exact: a figure is whole paise × days × the rate in hundredths
// of a per cent, kept over the one divisor kChallanInterestDivisor (365 days
// × 10000); it is rounded only to be shown (four decimals in the workbook's
// cell, as the writer keeps them; paise in the interest line).
//
// The reports only read the company's tables; nothing is written.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

using ChallanInterest = __int128;
inline constexpr std::int64_t kChallanInterestDivisor = 365 * 10000;

// Interest on `amount` (its magnitude) at `rateHundredths` (hundredths of a
// per cent a year) for `days` (may be negative), over the divisor.
ChallanInterest challanInterest(const Amount& amount, std::int64_t rateHundredths, long days);
// The figure in rupees to four decimals, as the workbook's cell holds it.
Decimal interestShown(ChallanInterest interest);
// The figure to the paisa, half away from zero.
Amount interestPaise(ChallanInterest interest);
// A rate as hundredths of a per cent (a rate box holds ##.##; more decimals
// are rounded half away from zero).
std::int64_t rateHundredths(const Decimal& rate);

// "        3.00": the amount with two decimals right-aligned in twelve
// characters; the statement orders rows of one date by this text.
std::string amountText12(const Amount& amount);

// An agent of a run, with its ledger account and that account's figures.
struct ChallanAgent {
  std::string code, name;  // trimmed
  std::string account;     // `magt.f_mas`, trimmed; blank when none
  Amount opbal;            // the account's year opening (credit positive)
  Decimal intrate;         // the account's rate and credit days (0 without one)
  int crday = 0;
};

// The ticked agents in name order (codes the agent master does not hold
// are left out).
std::vector<ChallanAgent> challanAgents(Session& session, const std::vector<std::string>& codes);
// One agent by code; nullopt when the master has none.
std::optional<ChallanAgent> challanAgent(Session& session, const std::string& code);

enum class ChallanRowKind { Challan, Rto, Insurance, Receipt, Debit };

// One statement row, with the widths the numbers need (a challan or bill
// number of more than six digits is kept whole).
struct ChallanRow {
  ChallanRowKind kind = ChallanRowKind::Challan;
  long rc = 0;            // position in gathering order, from 1
  std::string date;       // yyyymmdd
  long long psno = 0;     // challan number (numeric value of `psno`); 0 on ledger rows
  long long bn = 0;       // the billing invoice's number; 0 when none
  std::string bndt;       // its date as dd/mm/yy; blank when none
  long long pono = 0;     // the challan's PO number; 0 on ledger rows
  std::string desa;
  Amount amt;             // negative debit, positive credit
  Amount dpamt;           // DP value of a challan row; 0 on every other row
  // Of the challan (rows of challans): its key and its invoice's key, blank
  // while pending; of a ledger row: its `unq` in `unq`.
  std::string unq, bunq;
  // The challan's number as stored, trimmed (rows of challans); the ledger
  // row's bill number, trimmed (ledger rows).
  std::string psnoText, lgrbn;
  // Filled by the statement:
  Amount bal;
  long days = 0;
  ChallanInterest intcr = 0, intdr = 0;
};

// How the challans come in: one row each, or one row per run of
// consecutive challans with the same PO number (the PO summary).
enum class ChallanGrouping { EachChallan, PoRuns };

struct AgentRows {
  bool anyChallan = false;  // the agent has a challan dated up to To
  std::vector<ChallanRow> rows;  // in gathering order, rc from 1
};

// A ledger row that the challan rows stand for: a challan's own posting
// (the challan book "SIP", or the challan key "SCH" this system posts
// challans under), the registration charges a pending challan posted
// ("CHP") or its invoice posted ("RTO"), and a vehicle invoice (a book of
// `vehicleBooks`). Taking them too would debit the agent twice.
bool challanPosting(std::string_view unq, const std::set<std::string>& vehicleBooks);
// The vehicle sales books: codes beginning "S" of book type 4.
std::set<std::string> vehicleSaleBooks(Session& session);

// The agent's rows up to `to` (yyyymmdd; no lower bound).
AgentRows gatherAgentRows(Session& session, const ChallanAgent& agent, const std::string& to,
                          ChallanGrouping grouping = ChallanGrouping::EachChallan);
// The rows of several agents up to `to`, one AgentRows an agent in the
// order given: what gatherAgentRows gives each (one row a challan), read in
// one pass over the challans and one over their lines.
std::vector<AgentRows> gatherAgentsRows(Session& session, const std::vector<ChallanAgent>& agents,
                                        const std::string& to);

// ---- the ledger and the PO summary

struct ChallanOptions {
  std::string from, to;     // yyyymmdd
  Decimal rate;             // per cent a year, the rate box
  int creditDays = 0;       // the credit days box
  bool withInterest = true;
  bool interestFromDp = true;
};

struct ChallanStatement {
  ChallanAgent agent;
  std::vector<ChallanRow> rows;  // in statement order, balance and interest filled
  std::size_t firstShown = 0;    // rows before it are dated before From
  // The Opening row ahead of the shown rows.
  Amount carried;
  long openingDays = 0;
  ChallanInterest openingInterest = 0;
  // Totals from the Opening row on.
  Amount dpTotal, drTotal, crTotal;
  ChallanInterest intDrTotal = 0, intCrTotal = 0;
  // "Interest Payable :" or "Interest Receivable :" and the amount text.
  std::string interestLine() const;
};

// Orders the gathered rows (date, then the amount's twelve-character text),
// runs the balance from the account's opening and works the interest.
ChallanStatement challanStatement(const ChallanAgent& agent, std::vector<ChallanRow> rows,
                                  const ChallanOptions& options);

// The sort key of the statement order, for tests and the dues.
void orderStatementRows(std::vector<ChallanRow>& rows);

// Fills `x` with the ledger (or PO summary: the same sheet) workbook.
void printChallanLedger(report::xmlobj& x, const ChallanStatement& statement, const ChallanOptions& options);

// ---- the FIFO interest sheet

// One printed line of the sheet.
struct InterestSheetLine {
  std::optional<ChallanRow> bill;  // columns 1 to 8 from it; none on a further line
  bool opening = false;              // the opening balance as a bill
  bool advance = false;              // a receipt left after every bill
  std::string date, desa;            // the bill's (advances: the receipt's)
  Amount drAmt;                      // the bill as the settlement left it
  // The payment on this line: its date and amount (blank and 0 when none).
  std::string crDate;
  Amount crAmt;
  bool hasDays = false;
  long days = 0;
  ChallanInterest interest = 0;
  // The open remainder of a partly paid bill (its own line).
  bool remainder = false;
  Amount open;
};

struct InterestSheet {
  ChallanAgent agent;
  std::vector<ChallanRow> rows;  // gathered, rc order
  std::vector<InterestSheetLine> lines;
  Amount dpTotal, drTotal, crTotal;
  ChallanInterest interestTotal = 0;
};

// Settles the receipts against the debits first in, first out over every
// row up to To, and lays out the bills dated From to To with what paid them.
InterestSheet interestSheet(const ChallanAgent& agent, std::vector<ChallanRow> rows, const ChallanOptions& options);

void printInterestSheet(report::xmlobj& x, const InterestSheet& sheet, const ChallanOptions& options);

// ---- the challan and invoice difference list

struct ChallanDifference {
  std::string date;  // the challan's
  long long psno = 0, bn = 0, pono = 0;
  Amount amt, bamt, diff;  // challan, invoice, challan − invoice
};

// The agent's billed challans up to `to` whose invoice total differs from
// the challan's; nullopt when the agent has no challan up to `to`.
std::optional<std::vector<ChallanDifference>> challanDifferences(Session& session, const ChallanAgent& agent,
                                                                 const std::string& to);

void printChallanDifferences(report::xmlobj& x, const ChallanAgent& agent,
                             const std::vector<ChallanDifference>& rows, const ChallanOptions& options);

// ---- the runs of the screen

enum class ChallanOutput { Ledger, PoSummary, InterestSheet };

// One run over the ticked agents: "Please select at least one agent" when
// none is ticked; each agent in name order gets its workbook, written and
// opened, or "No Transaction Found : " + its name when it has no challan up
// to To. Returns the workbooks written, in order.
std::vector<std::string> challanRun(Session& session, report::xmlobj& x, const std::vector<std::string>& ticked,
                                    const ChallanOptions& options, ChallanOutput output);

// The difference list of one agent (the highlighted one): "No Transaction
// Found" when it has no challan up to To. Returns the workbook written,
// blank when none.
std::string challanDifferenceRun(Session& session, report::xmlobj& x, const std::string& agent,
                                 const ChallanOptions& options);

}  // namespace orv::programs::stock
