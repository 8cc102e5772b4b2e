#pragma once
// The tax-type-wise registers: the VAT 08 sales register (`vat08new2`) and
// the purchase register within the state (`vat08-ii3`), one row per bill
// with an amount column for every tax category of the master (and a tax
// column after it for a T category), the columns built from the master at
// each run: rate ascending, then name. Computed from the bill scan into a
// grid, each bill's sums placed by its categories' column positions, then
// written; nothing is written to the company's tables.
#include <optional>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/vat/annexures.h"
#include "programs/vat/bill_scan.h"
#include "programs/vat/register_grid.h"
#include "programs/vat/sales_registers.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

enum class TaxTypeRegister { Sales, Purchases };  // `vat08new2`, `vat08-ii3`

struct TaxTypeChoice {
  std::string from, to;  // yyyymmdd
  // Sales only.
  DealerChoice dealers = DealerChoice::VatDealers;
  std::optional<std::string> branch;  // Branch Wise: the branch's code
  std::optional<std::string> party;   // Party Wise: the account's code
};

// The master's categories in column order: rate ascending, then the
// trimmed name in byte order, then record order.
bool columnBefore(const TaxCategory& a, const TaxCategory& b);
std::vector<TaxCategory> columnOrder(std::vector<TaxCategory> categories);
// 9 + every category + every T category.
long taxTypeColumnCount(const std::vector<TaxCategory>& categories);
// The most columns a workbook of the writer holds.
inline constexpr long kMostColumns = 256;
// The refusal when the master gives more columns than that.
std::string tooManyColumnsText(long columns, long categories);
// The heading of a T category's tax column: its rate with two decimals and
// a percent sign ("5.00%", "12.50%").
std::string rateHeading(Rate rate);

struct TaxTypeRun {
  bool refused = false;  // too many columns: nothing computed or written
  long columns = 0;
  RegisterRun reg;
};

TaxTypeRun taxTypeRegister(Session& session, TaxTypeRegister which, const TaxTypeChoice& choice);

// Computes and writes the register into `x` (the caller writes the workbook
// with xmlshow unless it was refused) and leaves the period in the
// company's globals. A master giving more than kMostColumns columns is
// refused with tooManyColumnsText ("ORV:Report") and nothing written.
TaxTypeRun printTaxTypeRegister(Session& session, report::xmlobj& x, TaxTypeRegister which,
                                const TaxTypeChoice& choice, long lastRow = report::kLastRow);

}  // namespace orv::programs::vat
