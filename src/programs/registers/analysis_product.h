#pragma once
// Product sales of one sales book by bill number, date or both:
//   - `anaprdsal`: per product and pack, the quantity in whole base units
//     and loose pieces and the amount with tax, in the standard layout or
//     the compact one of installation KQ1132;
//   - `anaprdsal2` (installation KQ1124): per product, pack and batch, with
//     MRP, cartons and remainder, the quantity in stock notation and the
//     average rate.
// Both close with the book's bills summed into cash, credit, add amount,
// labour, discount, less and total sales. Nothing is written to the
// company's tables; the caller shows the workbook.
#include <cstdint>
#include <optional>
#include <string>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

inline constexpr const char* kProductSalesTick = "Please Check Date Wise or Bill Wise";

// Pieces in whole base units and loose pieces: the sign, the whole units, a
// point and the loose pieces in two digits below a factor of 100, three
// below 1000 and as many as factor - 1 has above ("-29 at 12" -2.05, 29 at
// 144 0.029). A factor below 1 counts as 1 (the pieces whole).
Decimal casesAndPieces(const Decimal& pieces, std::int64_t factor);

// Whole cartons of `factor` stock units and the remainder in four decimals
// (3 cartons and 5 over: 3.0005); the sign before both. Nothing for a zero
// quantity or a factor that is not above zero.
std::optional<Decimal> cartonsValue(const Decimal& quantity, const Decimal& factor);

struct ProductSalesOptions {
  std::string book;            // the Book list's code
  std::string branch;          // blank: every branch
  bool dateWise = true, billWise = false;
  std::string from, to;        // yyyymmdd
  std::string bn1, bn2;        // the bill-number boxes, any text
  std::string heading;         // "Report Heading"
  bool compact = false;        // the KQ1132 layout (anaprdsal only)
};

enum class ProductSalesOutcome { Written, NoTick, NoTransaction };

struct ProductSalesSummary {
  Amount cash, credit, total, addamt, labour, discount, less;
};

struct ProductSalesRun {
  ProductSalesOutcome outcome = ProductSalesOutcome::Written;
  long rows = 0;                   // product rows
  Amount amount;                   // the product rows' amounts
  std::optional<Decimal> quantity;  // the total row's quantity (none: rows of different units)
  ProductSalesSummary summary;
};

ProductSalesRun productSales(Session& session, report::xmlobj& x, const ProductSalesOptions& o);
ProductSalesRun productSalesWithBatch(Session& session, report::xmlobj& x, const ProductSalesOptions& o);

}  // namespace orv::programs::registers
