#pragma once
// The cross-table of one make's sales with the ledger balance
// (`cmpagmmassal`): a row per party of the chosen account groups that bought
// the make in the period, a column per product code of the make sold to
// them, then the party's amount and its ledger balance, both in thousands.
// Lines of the sales books S00 to S59 count, and returns of goods (note kind
// 1, read from the document's header) of any book; a line counts by the
// analyses' note-line rule. Every branch counts. Nothing is written to the
// company's tables: the chosen groups are the screen's own ticks, and the
// parties and products of the report are kept in memory.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

struct LedgerCrossTableOptions {
  std::string from, to;  // yyyymmdd, both included
  std::string make, makeName;
  std::vector<std::string> groups;  // the ticked account groups' codes
};

enum class LedgerCrossTableOutcome { Written, NoGroup, NoParty, NoTransaction, TooManyColumns };

struct LedgerCrossTableRun {
  LedgerCrossTableOutcome outcome = LedgerCrossTableOutcome::Written;
  long parties = 0, products = 0;  // rows and product columns
  Decimal qty{};                   // all product columns' quantity
  Amount amt{};                    // all parties' amount (in rupees)
};

// The most product columns a workbook holds beside the report's five.
inline constexpr long kMostCrossTableProducts = 251;
// The refusal when the make's products sold need more columns.
std::string tooManyProductColumnsText(long products);

// An amount in thousands, not rounded (850.50 -> 0.8505).
Decimal inThousands(const Amount& a);

LedgerCrossTableRun ledgerCrossTable(Session& session, report::xmlobj& x, const LedgerCrossTableOptions& o);

}  // namespace orv::programs::registers
