#pragma once
// Product sales of a period limited to one tax category
// (`anaprdtaxsale`) or to the products of one product group
// (`anaprdgrpsale`): per product code its sales value (amount less trade
// discount and scheme) and its tax, ordered by make and product texts, with
// a total row. Only the numbered sales books (S0 to S6) count; both apply
// the branch chosen in the menu. Nothing is written to the company's
// tables; the caller shows the workbook.
#include <string>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

enum class ProductLimit { TaxCategory, ProductGroup };

struct TaxCategoryOptions {
  ProductLimit limit = ProductLimit::TaxCategory;
  std::string code;      // the chosen tax category or product group
  std::string name;      // the chosen group's name (the group heading)
  std::string from, to;  // yyyymmdd
  std::string branch;    // blank: every branch
};

struct TaxCategoryRun {
  bool written = false;  // false: no line qualified, nothing written
  long rows = 0;
  Amount sales, tax;
};

TaxCategoryRun productTaxSales(Session& session, report::xmlobj& x, const TaxCategoryOptions& o);

}  // namespace orv::programs::registers
