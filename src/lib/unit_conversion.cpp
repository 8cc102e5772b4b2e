/*
 * Converts a quantity in a given pack and unit to minor units or stock notation, and on request
 * adds it to or takes it from a stock figure. stkConvCalcNew checks its arguments, finds the
 * product's pack row in `mprdu` and both unit rows in `ucmas`, and hands them to conversionBasis
 * for the factors. convertUnits then does the arithmetic without touching a table. The lookups
 * replace the filters of both tables and do not put them back.
 */
#include "lib/unit_conversion.h"

#include <cmath>
#include <optional>

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/rows.h"
#include "lib/session.h"

namespace orv {

using engine::roundHalfAway;

namespace {

// The factor fields of the unit master, by kind.
const char* const kFactorField[10] = {"",      "liter", "kg",  "feet", "meter",
                                      "piece", "dozen", "box", "cs",   "yard"};

// Keeps the decimals within 1 to 5; the 0 left when no product row is found becomes 1.
int clampDecimals(int stkround) {
  if (stkround <= 0) return 1;
  return stkround > 5 ? 5 : stkround;
}

// Gives nothing when the table is not open, the code is empty or no row carries it; the caller
// then converts without that unit.
std::optional<UnitRow> readUnit(engine::Table* ucmas, const std::string& code) {
  if (ucmas == nullptr || code.empty()) return std::nullopt;
  ucmas->setFilter({});
  if (!rows::find(*ucmas, {{"code", code}}, "code")) return std::nullopt;
  const engine::Record r = ucmas->record();
  UnitRow row;
  row.kind = static_cast<int>(r.number("baseunit"));
  row.minorKind = static_cast<int>(r.number("minorunit"));
  for (int k = 1; k <= 9; ++k) row.factor[static_cast<size_t>(k)] = r.number(kFactorField[k]);
  return row;
}

}  // namespace

// A kind outside 1 to 9, or a factor field holding 0, counts as 1, so a missing factor leaves a
// quantity as it is instead of wiping it out.
double UnitRow::factorFor(int k) const {
  if (k < 1 || k > 9) return 1;
  double f = factor[static_cast<size_t>(k)];
  return f == 0 ? 1 : f;
}

// The notation is plain when base and minor kind are the same: there is no smaller unit to show
// after the point.
StockNotation ConversionBasis::notation() const {
  return StockNotation{minorFactor, decimals, baseKind == minorKind};
}

// Either unit may be null, and its kinds and factors then keep their defaults. The transaction
// factor is read from the base unit's row, as the transaction unit's own row supplies only its
// kind.
ConversionBasis conversionBasis(const UnitRow* baseUnit, const UnitRow* transUnit, int stkround) {
  ConversionBasis b;
  b.decimals = clampDecimals(stkround);
  if (transUnit != nullptr) b.transKind = transUnit->kind;
  if (baseUnit != nullptr) {
    b.baseKind = baseUnit->kind;
    b.minorKind = baseUnit->minorKind;
    b.minorFactor = baseUnit->factorFor(b.minorKind);
    // A transaction unit of the base kind counts in minor units through the
    // minor factor, whatever the row holds in its own kind's field.
    b.transFactor = b.transKind == b.baseKind ? b.minorFactor : baseUnit->factorFor(b.transKind);
  }
  return b;
}

// Works on the magnitude in minor units and puts the sign back at the end. With a factor of 12, a
// quantity of 2.5 is 2 * 12 + 0.5 * 12 = 30 minor units; in stock notation with a scale of 100,
// 2.05 is 2 * 12 + 5 = 29.
double convertUnits(const ConversionBasis& basis, const ConversionArgs& args) {
  const StockNotation notation = basis.notation();
  const double sign = args.quantity < 0 ? -1 : 1;
  const double q = std::fabs(args.quantity);

  // Minor units of the quantity: a fraction of a transaction unit is a share
  // of it, while a fraction in stock notation is a count of minor units.
  double m;
  if (args.quantityInMinor || basis.transKind == basis.minorKind) {
    m = q;
  } else {
    double whole = std::trunc(q);
    double fraction = q - whole;
    m = whole * basis.transFactor +
        fraction * (args.quantityInStockNotation ? notation.scale() : basis.transFactor);
  }
  // Removes the binary residue of the split: 2.05 - 2 is slightly less than 0.05.
  m = roundHalfAway(m, 5);

  // The sum is made in minor units because notation figures cannot be added directly: at 12 to the
  // base unit and two decimals, 1.10 plus 3 minor units is 22 + 3 = 25, written 2.01. A negative
  // quantity going out raises the balance.
  if (args.balance) {
    double current = notation.toMinor(args.stock);
    double balance = args.out ? current - m * sign : current + m * sign;
    if (args.returnMinor || notation.plain) return roundHalfAway(balance, 5);
    return notation.fromMinor(balance);
  }
  if (args.returnMinor || notation.plain) return sign * m;
  return sign * notation.fromMinor(m);
}

double stkConvCalcNew(Session& session, double quantity, const engine::Value& product,
                      const engine::Value& pack, const engine::Value& unit, bool balance,
                      const engine::Value& stock, const engine::Value& book, bool returnMinor,
                      bool quantityInMinor) {
  const double current = stock.isNumber() ? stock.asNumber() : 0;
  // What the caller gets back when an argument is unusable: the stock unchanged for a balance,
  // otherwise the quantity unconverted. No error is raised, and stock that is not a number counts
  // as 0.
  const double rejected = balance ? current : quantity;
  if (!product.isText() || !pack.isText() || !unit.isText()) return rejected;
  const std::string prd(engine::trim(product.asText()));
  const std::string pk(engine::trim(pack.asText()));
  const std::string un(engine::trim(unit.asText()));
  if (prd.empty() || un.size() != 6 || pk.size() != 6) return rejected;
  if (balance && (!book.isText() || engine::trim(book.asText()).size() != 3)) return rejected;

  engine::Workspace& ws = session.workspace();
  // The base unit code marks a quantity already in stock notation. The product row is then sought
  // by product and pack alone, and its base unit serves as the transaction unit too.
  const bool inNotation = un == kBaseUnitCode;
  std::string baseCode;
  std::string transCode = un;
  int stkround = 0;
  if (engine::Table* mprdu = ws.byAlias("mprdu")) {
    mprdu->setFilter({});
    bool found = inNotation ? rows::find(*mprdu, {{"code", prd}, {"f_mpack", pk}}, "code")
                            : rows::find(*mprdu, {{"code", prd}, {"f_mpack", pk}, {"f_ucmas", un}},
                                         "code");
    if (found) {
      baseCode = mprdu->trimmed("baseunit");
      stkround = static_cast<int>(mprdu->number("stkround"));
      if (inNotation) transCode = baseCode;
    }
  }
  engine::Table* ucmas = ws.byAlias("ucmas");
  // A missing product row leaves baseCode empty, so no base unit is read and the conversion goes
  // on with default factors.
  std::optional<UnitRow> baseRow = readUnit(ucmas, baseCode);
  std::optional<UnitRow> transRow = readUnit(ucmas, transCode);
  ConversionBasis basis =
      conversionBasis(baseRow ? &*baseRow : nullptr, transRow ? &*transRow : nullptr, stkround);

  ConversionArgs args;
  args.quantity = quantity;
  args.quantityInStockNotation = inNotation;
  args.balance = balance;
  args.stock = current;
  // Books beginning with S, in either case, take from the stock; others add. Testing `balance`
  // first matters, since `book` was checked to be text only for a balance.
  args.out = balance && engine::upperAscii(engine::trim(book.asText())).rfind('S', 0) == 0;
  args.returnMinor = returnMinor;
  args.quantityInMinor = quantityInMinor;
  return convertUnits(basis, args);
}

double stkConvCalc(Session& session, double quantity, const engine::Value& product,
                   const engine::Value& pack, const engine::Value& unit, bool balance,
                   const engine::Value& stock, const engine::Value& book, bool returnMinor,
                   bool quantityInMinor) {
  return stkConvCalcNew(session, quantity, product, pack, unit, balance, stock, book, returnMinor,
                        quantityInMinor);
}

}  // namespace orv
