#pragma once
// Small pieces the per-product stock reports share: stored fields read as
// exact counts, and one product's unit conversions into minor units, with
// the same figures as the system's conversion (lib/unit_conversion.h).
//
// Counts are held in hundred-thousandths (the conversion rounds a minor-unit
// count to five decimals, so every count is a whole number of these).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/amount.h"
#include "lib/session.h"
#include "lib/unit_conversion.h"

namespace orv::programs::stock::units {

inline constexpr int kQtyDecimals = 5;
inline constexpr std::int64_t kScale = 100000;

// Blanks (and NULs, as unused bytes of a field read) around a field's text.
std::string_view trimBlanks(std::string_view v);
// yyyymmdd as a number; 0 for anything else.
std::int32_t dateNumber(std::string_view d);
// A stored number's decimal text in units of 10^-decimals (hundred-
// thousandths by default), rounded half away from zero past them; blank or
// unreadable text reads 0.
std::int64_t fixed(std::string_view stored, int decimals = kQtyDecimals);

// `qty` (hundred-thousandths, in the unit of `basis`; `inNotation` when that
// is the pack's stock notation) as minor units, hundred-thousandths.
std::int64_t minorOf(const ConversionBasis& basis, bool inNotation, std::int64_t qty);

// A count of minor units as a stock-notation figure of `basis`, to five
// decimals (sign on the whole figure).
Decimal notationOf(const ConversionBasis& basis, std::int64_t minor);

// The conversions of products, every pack, read once from `mprdu` and
// `ucmas`: of one product, or of every product when `product` is empty.
class ProductUnits {
 public:
  void read(Session& session, const std::string& product);
  // The basis of a quantity in `unit` (kBaseUnitCode: the pack's stock
  // notation) of the product's `pack`.
  ConversionBasis basis(const std::string& product, const std::string& pack, const std::string& unit) const;
  // `qty` (hundred-thousandths, in `unit`) as minor units of the pack, signed
  // as given; an empty product code or a unit or pack code that is not six
  // characters keeps it.
  std::int64_t minor(const std::string& product, const std::string& pack, const std::string& unit,
                     std::int64_t qty);

 private:
  struct Facts {
    std::string baseunit;
    int stkround = 0;
  };
  std::unordered_map<std::string, UnitRow> units_;
  // product|pack|unit, and product|pack| for the pack's first row
  std::unordered_map<std::string, Facts> facts_;
  std::map<std::string, ConversionBasis> cache_;
};

}  // namespace orv::programs::stock::units
