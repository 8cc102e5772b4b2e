#pragma once
// Unit and pack conversion: a quantity written in any unit allowed for a
// product and pack, brought into the stock notation of the pack's base unit
// (whole base units, minor units in the decimals), optionally moving a stock
// figure by it (balance mode), or given as a count of minor units.
//
// The arithmetic is pure (convertUnits over the factors of the unit master);
// stkConvCalcNew reads the factors from the open tables `mprdu` and `ucmas`.
#include <array>
#include <string>

#include "engine/value.h"
#include "lib/values.h"

namespace orv {

class Session;

// The unit code that stands for the pack's base unit, the quantity being
// given in stock notation.
inline constexpr const char* kBaseUnitCode = "X1X1X1";

// A unit master row as the conversion reads it: its kind (1 liter, 2 kg,
// 3 feet, 4 meter, 5 piece, 6 dozen, 7 box, 8 carton, 9 yard), the kind of
// its minor unit, and its factor for each kind (index 1..9; 0 counts as 1).
struct UnitRow {
  int kind = 0;
  int minorKind = 0;
  std::array<double, 10> factor{};
  // The factor for `kind`, 1 when the kind is not 1..9 or the factor is 0.
  double factorFor(int kind) const;
};

// The factors of one conversion.
struct ConversionBasis {
  int transKind = 0, baseKind = 0, minorKind = 0;
  double minorFactor = 1;  // F: minor units in one base unit
  double transFactor = 1;  // T: minor units in one transaction unit
  int decimals = 1;        // stkround, limited to 1..5
  StockNotation notation() const;
};

// From the base unit's row and the transaction unit's row (nullptr when
// missing: their kinds count as 0 and their factors as 1) and the product
// unit's stkround (0 read as 1, above 5 as 5).
ConversionBasis conversionBasis(const UnitRow* baseUnit, const UnitRow* transUnit, int stkround);

struct ConversionArgs {
  double quantity = 0;
  bool quantityInStockNotation = false;  // the unit was X1X1X1
  bool balance = false;                  // move `stock` by the quantity
  double stock = 0;                      // current stock, in stock notation
  bool out = false;                      // balance: a book beginning with "S"
  bool returnMinor = false;              // result as a count of minor units
  bool quantityInMinor = false;          // the quantity is already minor units
};

double convertUnits(const ConversionBasis& basis, const ConversionArgs& args);

// The system's conversion, arguments in its order. Returns the quantity
// unchanged when the product, pack or unit code is not a text, the trimmed
// product code is empty or the unit or pack code is not 6 characters; in
// balance mode (also for a book code that is not 3 characters) it returns
// the current stock unchanged instead, since callers store the result as
// the new stock figure. Missing rows of mprdu or ucmas (or tables not open)
// make the factors 1.
double stkConvCalcNew(Session& session, double quantity, const engine::Value& product,
                      const engine::Value& pack, const engine::Value& unit, bool balance = false,
                      const engine::Value& stock = engine::Value(0),
                      const engine::Value& book = engine::Value(""), bool returnMinor = false,
                      bool quantityInMinor = false);
// The name nearly every caller uses; the same conversion.
double stkConvCalc(Session& session, double quantity, const engine::Value& product,
                   const engine::Value& pack, const engine::Value& unit, bool balance = false,
                   const engine::Value& stock = engine::Value(0),
                   const engine::Value& book = engine::Value(""), bool returnMinor = false,
                   bool quantityInMinor = false);

}  // namespace orv
