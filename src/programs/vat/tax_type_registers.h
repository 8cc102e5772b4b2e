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
  std::optional<std::string> branch{};  // Branch Wise: the branch's code
  std::optional<std::string> party{};   // Party Wise: the account's code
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

// The category columns of a register with a column per category: for each
// category of `categories`, in column order, a value column headed by the
// first 15 characters of its name and, for a T category, a tax column
// (rateHeading) after it. By the category's place in `categories`: its
// value and tax columns in `g` (npos when it has none).
struct CategoryColumns {
  std::vector<std::size_t> value, tax;
};
CategoryColumns addCategoryColumns(Grid& g, const std::vector<TaxCategory>& categories, long width);
// Adds a bill's category sums to its row's category columns; returns the
// bill's tax of the T categories (the TOTAL TAX of these registers).
Amount addCategoryFigures(Grid& g, std::size_t row, const CategoryColumns& columns,
                          const std::vector<TaxCategory>& categories, std::span<const CategoryTotal> totals);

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
