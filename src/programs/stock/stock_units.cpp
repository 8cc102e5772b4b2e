/*
 * Turns stored date and number text into integers and converts quantities between a pack's units,
 * its stock notation and minor units. ProductUnits::read has to load the unit and pack rows first;
 * basis() then joins the two for one pack and unit, and minor() keeps that basis and hands it to
 * minorOf. notationOf goes the other way, from a minor count back to notation. Whole-number
 * factors within range stay in integer arithmetic, while other factors go through floating point
 * and are rounded to five decimals.
 */
#include "programs/stock/stock_units.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/workspace.h"

namespace orv::programs::stock::units {

using engine::Record;

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimBlanks(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && (v[b] == ' ' || v[b] == '\0')) ++b;
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  return v.substr(b, e - b);
}

// Checks for eight digits and nothing more; the month and day are not tested against a calendar.
std::int32_t dateNumber(std::string_view d) {
  d = trimBlanks(d);
  if (d.size() != 8) return 0;
  std::int32_t n = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Gathers the digits as one integer and counts those after the point, then pads with zeros: "1.08"
// at five decimals gathers 108 and becomes 108000. Rounding is applied before the sign, so
// "-0.123455" gives -12346.
std::int64_t fixed(std::string_view stored, int decimals) {
  stored = trimBlanks(stored);
  if (stored.empty()) return 0;
  std::int64_t units = 0;
  bool negative = false, point = false, roundUp = false;
  int seen = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if ((c == '-' || c == '+') && i == 0) {
      negative = c == '-';
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point && seen >= decimals) {
        // The first digit past the decimals kept decides the rounding.
        if (seen == decimals && c >= '5') roundUp = true;
        // Counting on past the kept decimals lets only the first dropped digit decide the
        // rounding.
        ++seen;
        continue;
      }
      // Tested before multiplying: up to 2^58, ten times the count plus one digit still fits 64
      // bits.
      if (units > (std::int64_t{1} << 58)) {
        // Too long for the quick way.
        const std::optional<Decimal> d = Decimal::parse(stored);
        if (!d) return 0;
        // The whole text was parsed again, sign included, so this result is returned without
        // applying `negative`.
        const Decimal r = d->rounded(decimals);
        std::int64_t u = r.units();
        for (int k = r.scale(); k < decimals; ++k) u *= 10;
        return u;
      }
      units = units * 10 + (c - '0');
      if (point) ++seen;
    } else {
      return 0;
    }
  }
  for (int k = std::min(seen, decimals); k < decimals; ++k) units *= 10;
  if (roundUp) ++units;
  return negative ? -units : units;
}

std::int64_t minorOf(const ConversionBasis& b, bool inNotation, std::int64_t qty) {
  if (qty == 0) return 0;
  if (b.transKind == b.minorKind) return qty;  // already in minor units
  const double t = b.transFactor;
  if (t >= 1 && t < 1e6 && std::trunc(t) == t) {
    const std::int64_t factor = static_cast<std::int64_t>(t);
    // A plain quantity simply scales: 2.5 boxes of 12 is 250000 * 12 = 3000000, or 30 pieces.
    if (!inNotation) return qty * factor;
    std::int64_t pow10 = 1;
    for (int i = 0; i < b.decimals; ++i) pow10 *= 10;
    // Splitting the absolute value keeps the sign on the whole figure. With two notation decimals,
    // 2.05 boxes of 12 is 205000: 2 * 12 * 100000 plus 5000 * 100 gives 2900000, or 29 pieces.
    const std::int64_t q = qty < 0 ? -qty : qty;
    // Whole base units, and the decimals a count of minor units.
    return (qty < 0 ? -1 : 1) * ((q / kScale) * factor * kScale + (q % kScale) * pow10);
  }
  // Fractional, very large or below-one factors take the general conversion, and llround brings
  // its double back to a whole count.
  ConversionArgs args;
  args.quantity = static_cast<double>(qty) / static_cast<double>(kScale);
  args.quantityInStockNotation = inNotation;
  args.returnMinor = true;
  return std::llround(convertUnits(b, args) * static_cast<double>(kScale));
}

Decimal notationOf(const ConversionBasis& basis, std::int64_t minor) {
  const StockNotation n = basis.notation();
  if (n.plain) return Decimal(minor, kQtyDecimals);
  // A factor of 0 counts as 1, which also keeps the division below from dividing by zero.
  const double f = n.minorPerBase == 0 ? 1 : n.minorPerBase;
  if (std::trunc(f) == f && f >= 1 && f < 1e9 && n.decimals + kQtyDecimals <= Decimal::kMaxScale) {
    const std::int64_t perBase = static_cast<std::int64_t>(f) * kScale;
    const std::int64_t m = minor < 0 ? -minor : minor;
    std::int64_t scale = 1;
    for (int i = 0; i < n.decimals; ++i) scale *= 10;
    // The remainder needs no scaling because the result's scale is widened by the notation
    // decimals. For 40 pieces in boxes of 12 with two decimals, 3 * 100 * 100000 + 400000 =
    // 30400000 at scale 7, which is 3.04.
    const Decimal d(((m / perBase) * scale * kScale + m % perBase) * (minor < 0 ? -1 : 1), n.decimals + kQtyDecimals);
    return d.rounded(kQtyDecimals);
  }
  return Decimal::ofNumber(n.fromMinor(static_cast<double>(minor) / static_cast<double>(kScale))).rounded(kQtyDecimals);
}

// A table that is not open adds no rows, and the lookups then find nothing. Run this before the
// first minor(), since a basis already cached is not worked out again.
void ProductUnits::read(Session& session, const std::string& product) {
  engine::Workspace& ws = session.workspace();
  if (engine::Table* ucmas = ws.byAlias("ucmas")) {
    static const char* const kFactor[10] = {"", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
    int factor[10];
    for (int k = 1; k <= 9; ++k) factor[k] = ucmas->fieldIndex(kFactor[k]);
    const int code = ucmas->fieldIndex("code"), base = ucmas->fieldIndex("baseunit"),
              minor = ucmas->fieldIndex("minorunit");
    engine::query::scanRecords(*ucmas, 1, [&](unsigned, const Record& r) {
      UnitRow u;
      u.kind = base < 0 ? 0 : static_cast<int>(r.number(base));
      u.minorKind = minor < 0 ? 0 : static_cast<int>(r.number(minor));
      for (int k = 1; k <= 9; ++k) u.factor[static_cast<size_t>(k)] = factor[k] < 0 ? 0 : r.number(factor[k]);
      units_.emplace(std::string(trimBlanks(r.raw(code))), u);  // the first row of a code
    });
  }
  if (engine::Table* mprdu = ws.byAlias("mprdu")) {
    const int code = mprdu->fieldIndex("code"), pack = mprdu->fieldIndex("f_mpack"),
              unit = mprdu->fieldIndex("f_ucmas"), base = mprdu->fieldIndex("baseunit"),
              round = mprdu->fieldIndex("stkround");
    engine::query::scanRecords(*mprdu, 1, [&](unsigned, const Record& r) {
      const std::string_view owner = trimBlanks(r.raw(code));
      if (!product.empty() && owner != product) return;
      const std::string p = std::string(owner) + "|" + std::string(trimBlanks(r.raw(pack))) + "|";
      Facts f{std::string(trimBlanks(r.raw(base))), round < 0 ? 0 : static_cast<int>(r.number(round))};
      // emplace leaves an existing key alone, so the first row of a product, pack and unit wins
      // over later duplicates.
      facts_.emplace(p + std::string(trimBlanks(r.raw(unit))), f);
      facts_.emplace(p, f);  // the pack's first row gives its stock notation
    });
  }
}

// Stock notation uses the pack's first row and takes that row's base unit as the unit converted
// from. Without a matching row the base stays unknown and rounding is 0, while the given unit is
// still looked up by its own code.
ConversionBasis ProductUnits::basis(const std::string& product, const std::string& pack,
                                    const std::string& unit) const {
  const bool inNotation = unit == kBaseUnitCode;
  const std::string key = product + "|" + pack + "|";
  auto f = facts_.find(inNotation ? key : key + unit);
  std::string baseCode, transCode(unit);
  int stkround = 0;
  if (f != facts_.end()) {
    baseCode = f->second.baseunit;
    stkround = f->second.stkround;
    if (inNotation) transCode = baseCode;
  }
  auto base = baseCode.empty() ? units_.end() : units_.find(baseCode);
  auto trans = transCode.empty() ? units_.end() : units_.find(transCode);
  return conversionBasis(base == units_.end() ? nullptr : &base->second,
                         trans == units_.end() ? nullptr : &trans->second, stkround);
}

// Fills the cache on first use of a product, pack and unit, which is why it is not const like
// basis().
std::int64_t ProductUnits::minor(const std::string& product, const std::string& pack, const std::string& unit,
                                 std::int64_t qty) {
  if (qty == 0) return 0;
  if (product.empty() || pack.size() != 6 || unit.size() != 6) return qty;
  const std::string key = product + "|" + pack + "|" + unit;
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(key, basis(product, pack, unit)).first;
  return minorOf(it->second, unit == kBaseUnitCode, qty);
}

}  // namespace orv::programs::stock::units
