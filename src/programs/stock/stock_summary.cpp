#include "programs/stock/stock_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/unit_conversion.h"
#include "lib/values.h"
#include "programs/stock/stock_movement.h"

namespace orv::programs::stock {
namespace {

using engine::Record;
using engine::Table;

// Quantities and weights are counted in hundred-thousandths: the
// conversion rounds a minor-unit count to five decimals, so every count is
// a whole number of these and sums exactly.
constexpr int kQtyDecimals = 5;
constexpr std::int64_t kScale = 100000;

double unscaled(std::int64_t v) { return static_cast<double>(v) / static_cast<double>(kScale); }
std::int64_t scaled(double v) { return std::llround(v * static_cast<double>(kScale)); }

// Blanks (and NULs, as unused bytes of a field read) around a field's text.
inline std::string_view trimBlanks(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && (v[b] == ' ' || v[b] == '\0')) ++b;
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  return v.substr(b, e - b);
}
inline std::string_view trimmedRaw(const Record& r, int column) {
  return column < 0 ? std::string_view() : trimBlanks(r.raw(column));
}
bool logicalRaw(const Record& r, int column) {
  if (column < 0) return false;
  std::string_view v = r.raw(column);
  return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
}
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool outBook(std::string_view book) { return !book.empty() && upper(book[0]) == 'S'; }
bool bookIs(std::string_view book, const char* code) {
  const std::size_t n = std::strlen(code);
  if (book.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (upper(book[i]) != code[i]) return false;
  return true;
}

// A stored number's decimal text in units of 10^-decimals, rounded half
// away from zero past them; blank or unreadable text reads 0.
std::int64_t fixedRawText(std::string_view v, int decimals);
// The same, reading the usual shape (an optional sign, up to 17 digits with
// at most `decimals` of them after the point) in one pass; anything else
// goes to the full reading.
inline std::int64_t fixedRaw(std::string_view v, int decimals) {
  const char* p = v.data();
  const char* e = p + v.size();
  while (p < e && (*p == ' ' || *p == '\0')) ++p;
  while (e > p && (e[-1] == ' ' || e[-1] == '\0')) --e;
  if (p == e) return 0;
  const bool negative = *p == '-';
  const char* const start = p;
  if (*p == '-' || *p == '+') ++p;
  std::int64_t units = 0;
  const char* const whole = p;
  while (p < e && static_cast<unsigned>(*p - '0') < 10) units = units * 10 + (*p++ - '0');
  int seen = 0;
  if (p < e && *p == '.' && p > whole) {
    ++p;
    while (p < e && seen < decimals && static_cast<unsigned>(*p - '0') < 10) {
      units = units * 10 + (*p++ - '0');
      ++seen;
    }
  }
  if (p != e || p - whole > 18 || p == whole)
    return fixedRawText(std::string_view(start, static_cast<std::size_t>(e - start)), decimals);
  for (; seen < decimals; ++seen) units *= 10;
  return negative ? -units : units;
}

std::int64_t fixedRawText(std::string_view v, int decimals) {
  v = trimBlanks(v);
  if (v.empty()) return 0;
  std::int64_t units = 0;
  bool negative = false, point = false, roundUp = false;
  int seen = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if ((c == '-' || c == '+') && i == 0) {
      negative = c == '-';
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point && seen == decimals) {
        // The first digit past the field's decimals decides the rounding.
        if (!roundUp && seen == decimals && c >= '5') roundUp = true;
        ++seen;
        continue;
      }
      if (point && seen > decimals) continue;
      if (units > (std::int64_t{1} << 58)) {
        const Decimal d = Decimal::ofStored(v).rounded(decimals);
        std::int64_t u = d.units();
        for (int s = d.scale(); s < decimals; ++s) u *= 10;
        return u;
      }
      units = units * 10 + (c - '0');
      if (point) ++seen;
    } else {
      return 0;
    }
  }
  for (int s = std::min(seen, decimals); s < decimals; ++s) units *= 10;
  if (roundUp) ++units;
  return negative ? -units : units;
}
std::int64_t fixedRaw(const Record& r, int column, int decimals) {
  return column < 0 ? 0 : fixedRaw(r.raw(column), decimals);
}

// A product and pack code side by side, blank padded to six each, as the
// line tables store them.
struct PairKey {
  std::array<char, 12> b;
  PairKey() { b.fill(' '); }
  PairKey(std::string_view product, std::string_view pack) {
    b.fill(' ');
    product = trimBlanks(product);
    pack = trimBlanks(pack);
    std::memcpy(b.data(), product.data(), std::min<std::size_t>(6, product.size()));
    std::memcpy(b.data() + 6, pack.data(), std::min<std::size_t>(6, pack.size()));
  }
  bool operator==(const PairKey& o) const {
    std::uint64_t a, c;
    std::uint32_t x, y;
    std::memcpy(&a, b.data(), 8);
    std::memcpy(&c, o.b.data(), 8);
    std::memcpy(&x, b.data() + 8, 4);
    std::memcpy(&y, o.b.data() + 8, 4);
    return a == c && x == y;
  }
  std::string_view product() const { return trimBlanks(std::string_view(b.data(), 6)); }
  std::string_view pack() const { return trimBlanks(std::string_view(b.data() + 6, 6)); }
  std::uint64_t hash() const {
    std::uint64_t a;
    std::uint32_t c;
    std::memcpy(&a, b.data(), 8);
    std::memcpy(&c, b.data() + 8, 4);
    std::uint64_t h = (a ^ (std::uint64_t{c} << 17) ^ c) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
  }
};
struct PairHash {
  std::size_t operator()(const PairKey& k) const { return static_cast<std::size_t>(k.hash()); }
};
// The key of a line's raw product and pack fields: a stored C6 field is
// its own key part, blank padded as the key pads.
inline PairKey keyOf(std::string_view product, std::string_view pack) {
  if (product.size() == 6 && pack.size() == 6 && product[0] != ' ' && pack[0] != ' ' && product[5] != '\0' &&
      pack[5] != '\0') {
    PairKey k;
    std::memcpy(k.b.data(), product.data(), 6);
    std::memcpy(k.b.data() + 6, pack.data(), 6);
    return k;
  }
  return PairKey(product, pack);
}

// The whole-number conversions of a pair a row needs, kept beside its
// index entry so that a line row finds its pair and converts its quantity
// from one cache line: [0] the stock notation's, [1] and [2] those of the
// first two units its pack lists (`unit`). Mode 0 leaves the row to the
// pair's full conversions.
struct QuickUnits {
  enum Mode : std::uint8_t { Full = 0, AsIs, Notation, Times };
  std::uint64_t unit[2] = {0, 0};
  std::int32_t factor[3] = {1, 1, 1}, pow10[3] = {1, 1, 1};
  std::uint8_t mode[3] = {Full, Full, Full};
  bool used = false;  // the index slot holds a pair (kept here, in the padding)
};

// The listed pairs, found by open addressing: a lookup per line row, read
// from every thread of a scan.
class PairIndex {
 public:
  struct alignas(64) Slot {
    QuickUnits quick;
    PairKey key;
    std::uint32_t value = 0;
  };
  static_assert(sizeof(Slot) == 64, "one cache line a slot");
  void build(const std::vector<std::pair<PairKey, std::uint32_t>>& pairs) {
    std::size_t n = 16;
    while (n < pairs.size() * 3 / 2 + 1) n <<= 1;
    mask_ = n - 1;
    slots_.assign(n, Slot{});
    for (const auto& [key, value] : pairs) {
      std::size_t i = key.hash() & mask_;
      while (slots_[i].quick.used && !(slots_[i].key == key)) i = (i + 1) & mask_;
      if (slots_[i].quick.used) continue;  // the first row of a pair keeps it
      slots_[i].key = key;
      slots_[i].value = value;
      slots_[i].quick.used = true;
    }
  }
  const Slot* slot(const PairKey& key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = key.hash() & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.quick.used) return nullptr;
      if (s.key == key) return &s;
    }
  }
  // Asks for the cache line where a lookup of `key` starts.
  void prefetch(const PairKey& key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[key.hash() & mask_]);
  }
  const std::uint32_t* find(const PairKey& key) const {
    const Slot* s = slot(key);
    return s == nullptr ? nullptr : &s->value;
  }
  // Every used slot, to fill its conversions.
  template <typename F>
  void forEachSlot(F&& f) {
    for (Slot& s : slots_)
      if (s.quick.used) f(s);
  }

 private:
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

enum Bucket : int {
  // the common ones first: they share a pair's first cache line
  kPurchase, kSale, kOpening, kOpeningOut,
  // inward
  kProduction, kOnJob, kIssueIn, kPurchaseReturn, kSideReturn, kOther,
  // outward
  kIssueOut, kRentOut, kSaleReturn,
  kBuckets
};

// What a product+pack gathers from the lines. A row adds to one bucket,
// its quantity and weight side by side.
struct alignas(64) Gathered {
  struct Sum {
    std::int64_t qty = 0;     // minor units, hundred-thousandths, as the running figure moves
    std::int64_t weight = 0;  // hundred-thousandths
  };
  std::array<Sum, kBuckets> sum{};
  std::int64_t openingPaise = 0, purchasePaise = 0, openingSalePaise = 0;
  // The last inward row dated in the period that is not an opening row:
  // the row whose rate and price row the product master takes.
  std::int64_t lastSeq = -1;
  std::int32_t lastDate = -1;

  void add(const Gathered& o) {
    for (std::size_t i = 0; i < kBuckets; ++i) {
      sum[i].qty += o.sum[i].qty;
      sum[i].weight += o.sum[i].weight;
    }
    openingPaise += o.openingPaise;
    purchasePaise += o.purchasePaise;
    openingSalePaise += o.openingSalePaise;
    if (o.lastDate > lastDate || (o.lastDate == lastDate && o.lastSeq > lastSeq)) {
      lastDate = o.lastDate;
      lastSeq = o.lastSeq;
    }
  }
};

// An opening or purchase row, which moves the running purchase rate.
struct RateEvent {
  std::uint32_t pair;
  std::int32_t date;
  std::int64_t seq;
  bool opening;
  std::int64_t qty;    // minor units, hundred-thousandths
  std::int64_t paise;  // landed amount
};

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

struct Columns {
  int date, ttype, product, pack, branch, book, bill, qty, qtyf, sqty, unit, weight, amt, discount, exdamt,
      cstamt, schamt, tdiscamt, sbe;
  explicit Columns(const Table& t)
      : date(t.fieldIndex("date")),
        ttype(t.fieldIndex("ttype")),
        product(t.fieldIndex("f_mprd")),
        pack(t.fieldIndex("f_mpack")),
        branch(t.fieldIndex("f_mbrnch")),
        book(t.fieldIndex("f_mbook")),
        bill(t.fieldIndex("bill")),
        qty(t.fieldIndex("qty")),
        qtyf(t.fieldIndex("qtyf")),
        sqty(t.fieldIndex("sqty")),
        unit(t.fieldIndex("f_ucmas")),
        weight(t.fieldIndex("weight")),
        amt(t.fieldIndex("amt")),
        discount(t.fieldIndex("discount")),
        exdamt(t.fieldIndex("exdamt")),
        cstamt(t.fieldIndex("cstamt")),
        schamt(t.fieldIndex("schamt")),
        tdiscamt(t.fieldIndex("tdiscamt")),
        sbe(t.fieldIndex("sbe")) {}
};

struct UnitFacts {
  std::string baseunit;
  int stkround = 0;
};

// One conversion into minor units, with its arithmetic in whole numbers
// where the factors allow (as nearly all do); the same figures as the
// system's conversion (lib/unit_conversion.h), which the rest falls back on.
struct Conversion {
  ConversionBasis basis;
  bool inNotation = false;
  enum Mode { Convert, AsIs, Notation, Times } mode = Convert;
  std::int64_t factor = 1, pow10 = 1;

  Conversion() = default;
  Conversion(const ConversionBasis& b, bool notation) : basis(b), inNotation(notation) {
    if (b.transKind == b.minorKind) {
      mode = AsIs;  // the quantity is in minor units already
      return;
    }
    const double t = b.transFactor;
    if (t >= 1 && t < 1e6 && std::trunc(t) == t) {
      factor = static_cast<std::int64_t>(t);
      for (int i = 0; i < b.decimals; ++i) pow10 *= 10;
      mode = notation ? Notation : Times;
    }
  }
  // `qty` and the result in hundred-thousandths.
  std::int64_t minor(std::int64_t qty) const {
    const std::int64_t q = qty < 0 ? -qty : qty;
    const std::int64_t sign = qty < 0 ? -1 : 1;
    switch (mode) {
      case AsIs:
        return qty;
      case Notation:
        // Whole base units, and the decimals a count of minor units.
        return sign * ((q / kScale) * factor * kScale + (q % kScale) * pow10);
      case Times:
        return qty * factor;
      case Convert:
        break;
    }
    ConversionArgs args;
    args.quantity = unscaled(qty);
    args.quantityInStockNotation = inNotation;
    args.returnMinor = true;
    return scaled(convertUnits(basis, args));
  }
};

// The conversions a product+pack needs, read once: its stock notation's
// and one per unit its pack lists.
struct PairUnits {
  Conversion notation;
  std::vector<std::pair<std::uint64_t, Conversion>> units;  // by the unit code's six bytes
};
inline std::uint64_t unitCode(std::string_view unit) {
  std::uint64_t v = 0;
  std::memcpy(&v, unit.data(), std::min<std::size_t>(6, unit.size()));
  return v;
}

// The keys of the rows a scan has looked ahead to, the last `kRing`.
class AheadRing {
 public:
  static constexpr unsigned kRing = 4;  // half the scan's kAhead: the sums are asked for four rows ahead
  // Keeps `key`; the key kept kRing calls before, once there is one.
  const PairKey* push(const PairKey& key) {
    const unsigned at = next_++ % kRing;
    out_ = keys_[at];
    keys_[at] = key;
    return next_ > kRing ? &out_ : nullptr;
  }
  const PairKey& newest() const { return keys_[(next_ - 1) % kRing]; }

 private:
  std::array<PairKey, kRing> keys_;
  PairKey out_;
  unsigned next_ = 0;
};

// What one thread of a scan gathers; merged afterwards.
struct alignas(128) Part {
  AheadRing ring;  // reset for each table

  std::vector<Gathered> pairs;  // by pair index
  std::vector<RateEvent> events;
  // Packs found only in the lines (valuation): their own pair numbers.
  std::unordered_map<PairKey, std::uint32_t, PairHash> extraIndex;
  std::vector<PairKey> extraKeys;
  std::vector<Gathered> extra;
  std::unordered_map<std::string, Conversion> bases;  // units no pack lists
  long rowsRead = 0, rowsCounted = 0;
};

constexpr std::uint32_t kExtraBit = 0x80000000u;

class Engine {
 public:
  Engine(Session& session, std::vector<StockSummaryRow>& rows, const StockScope& scope)
      : session_(session), rows_(rows), scope_(scope) {}

  StockSummaryRun run() {
    from_ = dateNumber(scope_.from);
    to_ = dateNumber(scope_.to);
    branch_ = std::string(trimBlanks(scope_.branchCode));
    if (branch_.empty()) branch_ = "000000";
    indexRows();
    readProducts();
    readUnits();
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::uint32_t tableIndex = 0;
    std::vector<Part> parts(threads);
    for (Part& p : parts) p.pairs.resize(rows_.size());
    for (const StockSource& s : kStockSources) {
      ++tableIndex;
      Table* t = session_.workspace().byAlias(s.alias);
      if (t == nullptr) continue;  // a company without job cards or a service centre
      tables_[tableIndex] = t;
      scan(*t, s, tableIndex, parts);
    }
    merge(parts);
    return finish();
  }

 private:
  void indexRows() {
    std::vector<std::pair<PairKey, std::uint32_t>> pairs;
    pairs.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
      pairs.emplace_back(PairKey(rows_[i].code, rows_[i].f_mpack), static_cast<std::uint32_t>(i));
    index_.build(pairs);
    first_.resize(rows_.size());
    for (const auto& [key, i] : pairs) first_[i] = *index_.find(key) == i;
  }

  void readProducts() {
    Table* prd = session_.workspace().byAlias("prd");
    if (prd == nullptr) return;
    const int code = prd->fieldIndex("code"), lotwise = prd->fieldIndex("lotwise");
    engine::query::scanRecords(*prd, 1, [&](unsigned, const Record& r) {
      known_.emplace(std::string(trimmedRaw(r, code)), true);
      if (lotwise >= 0 && logicalRaw(r, lotwise)) serialKept_.insert(std::string(trimmedRaw(r, code)));
    });
  }

  void readUnits() {
    if (Table* ucmas = session_.workspace().byAlias("ucmas")) {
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
        units_.emplace(std::string(trimmedRaw(r, code)), u);  // the first row of a code
      });
    }
    if (Table* mprdu = session_.workspace().byAlias("mprdu")) {
      const int code = mprdu->fieldIndex("code"), pack = mprdu->fieldIndex("f_mpack"),
                unit = mprdu->fieldIndex("f_ucmas"), base = mprdu->fieldIndex("baseunit"),
                round = mprdu->fieldIndex("stkround");
      engine::query::scanRecords(*mprdu, 1, [&](unsigned, const Record& r) {
        const std::string pp = std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)) + "|";
        UnitFacts f{std::string(trimmedRaw(r, base)), round < 0 ? 0 : static_cast<int>(r.number(round))};
        productUnits_.emplace(pp + std::string(trimmedRaw(r, unit)), f);
        productUnits_.emplace(pp, f);  // the pack's first row gives its stock notation
        unitsOfPack_[pp].push_back(std::string(trimmedRaw(r, unit)));
      });
    }
    pairUnits_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (first_[i]) pairUnits_[i] = unitsOf(PairKey(rows_[i].code, rows_[i].f_mpack));
    index_.forEachSlot([&](PairIndex::Slot& slot) {
      const PairUnits& u = pairUnits_[slot.value];
      QuickUnits& q = slot.quick;
      quick(u.notation, q, 0);
      for (std::size_t k = 0; k < 2 && k < u.units.size(); ++k) {
        q.unit[k] = u.units[k].first;
        quick(u.units[k].second, q, k + 1);
      }
    });
  }

  // A conversion's whole-number form into `q`'s place `k`, when it has one.
  static void quick(const Conversion& c, QuickUnits& q, std::size_t k) {
    switch (c.mode) {
      case Conversion::AsIs:
        q.mode[k] = QuickUnits::AsIs;
        return;
      case Conversion::Notation:
      case Conversion::Times:
        if (c.factor > INT32_MAX || c.pow10 > INT32_MAX) return;
        q.factor[k] = static_cast<std::int32_t>(c.factor);
        q.pow10[k] = static_cast<std::int32_t>(c.pow10);
        q.mode[k] = c.mode == Conversion::Times ? QuickUnits::Times : QuickUnits::Notation;
        return;
      case Conversion::Convert:
        return;
    }
  }

  PairUnits unitsOf(const PairKey& key) const {
    PairUnits u;
    const std::string product(key.product()), pack(key.pack());
    u.notation = Conversion(basisOf(product, pack, kBaseUnitCode), true);
    auto it = unitsOfPack_.find(product + "|" + pack + "|");
    if (it != unitsOfPack_.end())
      for (const std::string& unit : it->second) {
        if (unit.size() == 6) u.units.emplace_back(unitCode(unit), Conversion(basisOf(product, pack, unit), false));
      }
    return u;
  }

  // The basis of a conversion, as the system's conversion reads the pack's
  // unit rows and the unit master.
  ConversionBasis basisOf(std::string_view product, std::string_view pack, std::string_view unit) const {
    const bool inNotation = unit == kBaseUnitCode;
    const std::string pp = std::string(product) + "|" + std::string(pack) + "|";
    auto u = productUnits_.find(inNotation ? pp : pp + std::string(unit));
    std::string baseCode, transCode(unit);
    int stkround = 0;
    if (u != productUnits_.end()) {
      baseCode = u->second.baseunit;
      stkround = u->second.stkround;
      if (inNotation) transCode = baseCode;
    }
    auto base = baseCode.empty() ? units_.end() : units_.find(baseCode);
    auto trans = transCode.empty() ? units_.end() : units_.find(transCode);
    return conversionBasis(base == units_.end() ? nullptr : &base->second,
                           trans == units_.end() ? nullptr : &trans->second, stkround);
  }

  // The quantity of a row in minor units (hundred-thousandths), signed as
  // stored; a row whose codes the conversion refuses keeps its quantity.
  std::int64_t toMinor(Part& part, const PairUnits* units, std::string_view product, std::string_view pack,
                       std::string_view unit, std::int64_t qty) const {
    if (qty == 0) return 0;
    if (product.empty() || pack.size() != 6 || unit.size() != 6) return qty;
    const bool inNotation = unit == kBaseUnitCode;
    if (units != nullptr) {
      if (inNotation) return units->notation.minor(qty);
      const std::uint64_t code = unitCode(unit);
      for (const auto& [c, conversion] : units->units)
        if (c == code) return conversion.minor(qty);
    }
    std::string key = std::string(product) + "|" + std::string(pack) + "|" + std::string(unit);
    auto it = part.bases.find(key);
    if (it == part.bases.end())
      it = part.bases.emplace(std::move(key), Conversion(basisOf(product, pack, unit), inNotation)).first;
    return it->second.minor(qty);
  }

  // toMinor, taking the pair's whole-number conversion from its index
  // entry where it has one.
  std::int64_t minorOf(Part& part, const PairIndex::Slot* slot, std::string_view product, std::string_view pack,
                       std::string_view unit, std::int64_t qty) const {
    if (slot == nullptr) return toMinor(part, nullptr, product, pack, unit, qty);
    if (qty == 0) return 0;
    if (product.empty() || pack.size() != 6 || unit.size() != 6) return qty;
    const QuickUnits& q = slot->quick;
    std::size_t k = 0;
    if (unit != kBaseUnitCode) {
      const std::uint64_t code = unitCode(unit);
      // A unit code of six characters is never 0, the word of an unused place.
      k = code == q.unit[0] ? 1 : code == q.unit[1] ? 2 : 3;
    }
    if (k < 3) {
      const std::int64_t a = qty < 0 ? -qty : qty;
      const std::int64_t sign = qty < 0 ? -1 : 1;
      switch (q.mode[k]) {
        case QuickUnits::AsIs:
          return qty;
        case QuickUnits::Notation:
          return sign * ((a / kScale) * q.factor[k] * kScale + (a % kScale) * q.pow10[k]);
        case QuickUnits::Times:
          return qty * q.factor[k];
        default:
          break;
      }
    }
    return toMinor(part, &pairUnits_[slot->value], product, pack, unit, qty);
  }

  bool branchPasses(std::string_view branch) const {
    if (scope_.branchWise != 1) return true;
    if (branch.empty()) branch = "000000";
    return branch == branch_;
  }

  // The pair of a row: its index, or an extra pair of the valuation;
  // nullptr when the row's product+pack is not counted. `slot` is the
  // listed pair's index entry (nullptr for an extra pair).
  Gathered* pairOf(Part& part, std::string_view product, std::string_view pack, std::uint32_t& id,
                   const PairIndex::Slot*& slot) const {
    const PairKey key = keyOf(product, pack);
    if (const PairIndex::Slot* found = index_.slot(key)) {
      id = found->value;
      slot = found;
      return &part.pairs[found->value];
    }
    slot = nullptr;
    if (!scope_.everyPackWithLines) return nullptr;
    auto ex = part.extraIndex.find(key);
    if (ex == part.extraIndex.end()) {
      if (!known_.count(std::string(trimBlanks(product)))) return nullptr;
      ex = part.extraIndex.emplace(key, static_cast<std::uint32_t>(part.extra.size())).first;
      part.extraKeys.push_back(key);
      part.extra.emplace_back();
    }
    id = kExtraBit | ex->second;
    return &part.extra[ex->second];
  }

  void scan(Table& t, const StockSource& source, std::uint32_t tableIndex, std::vector<Part>& parts) {
    const Columns c(t);
    // A row's bytes, its pair entry and its sums are where the time goes
    // (cache misses: the rows come in no order of pair), so they are asked
    // for ahead of the row: its bytes 2 * kAhead rows before it, its pair
    // entry kAhead rows before, its sums half as many.
    const int fields[] = {c.date, c.ttype, c.branch, c.book, c.bill, c.qty, c.unit, c.weight, c.amt};
    auto ahead = [&](unsigned p, int stage, const Record& r) {
      if (stage == 0) {
        for (int f : fields)
          if (f >= 0) __builtin_prefetch(r.raw(f).data());
        if (c.product >= 0) __builtin_prefetch(r.raw(c.product).data());
        return;
      }
      Part& part = parts[p];
      const PairKey key = c.product < 0 || c.pack < 0 ? PairKey() : keyOf(r.raw(c.product), r.raw(c.pack));
      const PairKey* due = part.ring.push(key);
      index_.prefetch(part.ring.newest());
      if (due == nullptr) return;
      const PairIndex::Slot* slot = index_.slot(*due);
      if (slot == nullptr) return;
      const char* g = reinterpret_cast<const char*>(&part.pairs[slot->value]);
      __builtin_prefetch(g, 1);
      __builtin_prefetch(g + offsetof(Gathered, openingPaise), 1);
    };
    for (Part& part : parts) part.ring = AheadRing();
    engine::query::scanRecordsAhead(t, static_cast<unsigned>(parts.size()), kAhead, ahead,
                                    [&](unsigned p, const Record& r) {
                                      Part& part = parts[p];
                                      ++part.rowsRead;
                                      row(part, c, r, source, (std::int64_t{tableIndex} << 32) | r.recno());
                                    });
  }
  static constexpr std::uint32_t kAhead = 8;

  void row(Part& part, const Columns& c, const Record& r, const StockSource& source, std::int64_t seq) const {
    const std::string_view dateText = c.date < 0 ? std::string_view() : r.raw(c.date);
    const std::int32_t date = dateNumber(dateText);
    const std::string_view book = trimmedRaw(r, c.book);
    // The one rule of what a line moves and when (stock_movement.h).
    const StockTime time = stockTimeOf(book, date, from_, to_);
    if (time == StockTime::None) return;
    const std::string_view product = c.product < 0 ? std::string_view() : r.raw(c.product);
    const bool serialKept = source.service && serialKept_.count(std::string(trimBlanks(product))) != 0;
    if (!lineMovesStock(source, book, trimmedRaw(r, c.ttype), logicalRaw(r, c.bill), serialKept)) return;
    if (!branchPasses(trimmedRaw(r, c.branch))) return;
    const std::string_view pack = c.pack < 0 ? std::string_view() : r.raw(c.pack);
    std::uint32_t id = 0;
    const PairIndex::Slot* slot = nullptr;
    Gathered* g = pairOf(part, product, pack, id, slot);
    if (g == nullptr) return;
    // A challan or job-card row billed in part counts what is still due.
    const std::int64_t qty = fixedRaw(r, c.qty, kQtyDecimals) - fixedRaw(r, c.sqty, kQtyDecimals) +
                             fixedRaw(r, c.qtyf, kQtyDecimals);
    const std::int64_t minor = minorOf(part, slot, trimBlanks(product), trimBlanks(pack), trimmedRaw(r, c.unit), qty);
    const std::int64_t weight = fixedRaw(r, c.weight, kQtyDecimals);
    ++part.rowsCounted;
    if (source.inward) inward(part, *g, id, r, c, book, date, time == StockTime::Opening, seq, minor, weight);
    else outward(*g, r, c, book, time == StockTime::Opening, qty, minor, weight);
  }

  void outward(Gathered& g, const Record& r, const Columns& c, std::string_view book, bool opening,
               std::int64_t qty, std::int64_t minor, std::int64_t weight) const {
    // The running figure: an S book takes the quantity off.
    const std::int64_t sign = outBook(book) ? -1 : 1;
    Bucket b;
    std::int64_t moved = stockEffect(book, minor);
    if (opening) {
      b = kOpeningOut;
      g.openingSalePaise +=
          fixedRaw(r, c.amt, 2) - fixedRaw(r, c.tdiscamt, 2) - fixedRaw(r, c.schamt, 2);
    } else if (bookIs(book, "STI")) {
      b = kIssueOut;
    } else if (bookIs(book, "SRI")) {
      b = kRentOut;
    } else if (qty > 0) {
      b = kSale;
    } else {
      b = kSaleReturn;
      moved = sign * (minor < 0 ? -minor : minor);
      weight = weight < 0 ? -weight : weight;
    }
    g.sum[b].qty += moved;
    g.sum[b].weight += weight;
  }

  void inward(Part& part, Gathered& g, std::uint32_t id, const Record& r, const Columns& c, std::string_view book,
              std::int32_t date, bool opening, std::int64_t seq, std::int64_t minor, std::int64_t weight) const {
    // Every bucket but the issues holds the line's effect; the issues hold
    // it negated (an outflow counts positive), so each adds up to the rule's.
    std::int64_t moved = stockEffect(book, minor);
    const bool returnType = !trimmedRaw(r, c.ttype).empty() && upper(trimmedRaw(r, c.ttype)[0]) == 'R';
    Bucket b;
    if (opening) {
      b = kOpening;
    } else if (book.size() >= 2 && upper(book[0]) == 'P' &&
               (upper(book[1]) == 'U' || (book[1] >= '0' && book[1] <= '3')) && !returnType) {
      b = kPurchase;
    } else if (bookIs(book, "PRP") || bookIs(book, "WCR")) {
      b = kProduction;
    } else if (bookIs(book, "PJC")) {
      b = kOnJob;
    } else if (bookIs(book, "PGI") || bookIs(book, "PTI")) {
      b = kIssueIn;
      moved = -moved;
    } else if (bookIs(book, "PRI") || returnType) {
      b = kPurchaseReturn;
    } else if (bookIs(book, "PSR")) {
      b = kSideReturn;
    } else {
      b = kOther;
    }
    g.sum[b].qty += moved;
    g.sum[b].weight += weight;
    if (b == kOpening || b == kPurchase) {
      const std::int64_t landed = fixedRaw(r, c.amt, 2) - fixedRaw(r, c.discount, 2) + fixedRaw(r, c.exdamt, 2) +
                                  fixedRaw(r, c.cstamt, 2) - fixedRaw(r, c.schamt, 2) - fixedRaw(r, c.tdiscamt, 2);
      (b == kOpening ? g.openingPaise : g.purchasePaise) += landed;
      part.events.push_back({id, date, seq, b == kOpening, moved, landed});
    }
    if (!opening && (date > g.lastDate || (date == g.lastDate && seq > g.lastSeq))) {
      g.lastDate = date;
      g.lastSeq = seq;
    }
  }

  // Sums the parts; packs found only in the lines become rows.
  void merge(std::vector<Part>& parts) {
    gathered_.assign(rows_.size(), Gathered{});
    std::unordered_map<PairKey, std::uint32_t, PairHash> extraRows;
    for (Part& part : parts) {
      rowsRead_ += part.rowsRead;
      rowsCounted_ += part.rowsCounted;
      for (std::size_t i = 0; i < part.pairs.size(); ++i) gathered_[i].add(part.pairs[i]);
      std::vector<std::uint32_t> remap(part.extra.size());
      for (std::size_t i = 0; i < part.extra.size(); ++i) {
        const PairKey& key = part.extraKeys[i];
        auto it = extraRows.find(key);
        if (it == extraRows.end()) {
          StockSummaryRow row;
          row.code = std::string(key.product());
          row.f_mpack = std::string(key.pack());
          rows_.push_back(std::move(row));
          gathered_.emplace_back();
          pairUnits_.push_back(unitsOf(key));
          it = extraRows.emplace(key, static_cast<std::uint32_t>(rows_.size() - 1)).first;
        }
        remap[i] = it->second;
        gathered_[it->second].add(part.extra[i]);
      }
      for (RateEvent e : part.events) {
        if (e.pair & kExtraBit) e.pair = remap[e.pair & ~kExtraBit];
        events_.push_back(e);
      }
      part = Part{};
    }
  }

  // A count of minor units as a stock-notation figure, to five decimals.
  static Decimal notationOf(const ConversionBasis& basis, std::int64_t minor) {
    const StockNotation n = basis.notation();
    const double f = n.minorPerBase == 0 ? 1 : n.minorPerBase;
    if (n.plain) return Decimal(minor, kQtyDecimals);
    const double whole = std::trunc(f);
    if (whole == f && f >= 1 && f < 1e9 && n.decimals + kQtyDecimals <= Decimal::kMaxScale) {
      const std::int64_t perBase = static_cast<std::int64_t>(f) * kScale;
      const std::int64_t m = minor < 0 ? -minor : minor;
      std::int64_t scale = 1;
      for (int i = 0; i < n.decimals; ++i) scale *= 10;
      const Decimal d(((m / perBase) * scale * kScale + m % perBase) * (minor < 0 ? -1 : 1),
                      n.decimals + kQtyDecimals);
      return d.rounded(kQtyDecimals);
    }
    return Decimal::ofNumber(n.fromMinor(unscaled(minor))).rounded(kQtyDecimals);
  }

  // Minor units in one base unit, for the value: 1 for a pack counted
  // plainly in its base unit.
  static Decimal unitFactor(const ConversionBasis& basis) {
    const StockNotation n = basis.notation();
    if (n.plain || n.minorPerBase <= 0) return Decimal::whole(1);
    return Decimal::ofNumber(n.minorPerBase);
  }

  struct Rate {
    bool set = false;
    std::int64_t paise = 0, qty = 0;  // amount over minor units (hundred-thousandths)
  };

  Decimal priceOf(const Rate& rate, const Decimal& factor) const {
    if (!rate.set || rate.qty == 0) return Decimal();
    // amount / (minor / factor): the landed amount per base unit.
    return Decimal::quotient(Decimal(rate.paise, 2), factor, Decimal(rate.qty, kQtyDecimals), kQtyDecimals);
  }

  struct PriceRow {
    std::int32_t effdate = -1;
    Decimal pvr, trddisc, schdisc, netprice, sprice, mrp, lstrate;
  };

  std::vector<PriceRow> readPrices() const {
    std::vector<PriceRow> best(rows_.size());
    Table* rate = session_.workspace().byAlias("rate");
    if (rate == nullptr || scope_.rateChoice < 1 || scope_.rateChoice > 3) return best;
    const int product = rate->fieldIndex("f_mprd"), pack = rate->fieldIndex("f_mpack"),
              eff = rate->fieldIndex("effdate");
    const int pvr = rate->fieldIndex("pvr"), trd = rate->fieldIndex("trddisc"), sch = rate->fieldIndex("schdisc"),
              net = rate->fieldIndex("netprice"), sp = rate->fieldIndex("sprice"), mrp = rate->fieldIndex("mrp"),
              lst = rate->fieldIndex("lstrate");
    auto dec = [](const Record& r, int col) { return col < 0 ? Decimal() : Decimal::ofStored(r.raw(col)); };
    // Record order: of rows with the same greatest date the last stored wins.
    engine::query::scanRecords(*rate, 1, [&](unsigned, const Record& r) {
      if (product < 0 || pack < 0) return;
      const std::uint32_t* found = index_.find(keyOf(r.raw(product), r.raw(pack)));
      if (found == nullptr) return;
      PriceRow& b = best[*found];
      const std::int32_t d = eff < 0 ? 0 : dateNumber(r.raw(eff));
      if (d < b.effdate) return;
      b = {d, dec(r, pvr), dec(r, trd), dec(r, sch), dec(r, net), dec(r, sp), dec(r, mrp), dec(r, lst)};
    });
    return best;
  }

  Decimal listedPrice(const PriceRow& p) const {
    if (p.effdate < 0) return Decimal();
    const Decimal hundred = Decimal::whole(100);
    const bool withTax = scope_.vatValueInc == 2;
    const Decimal tax = withTax ? hundred + p.lstrate : hundred;
    switch (scope_.rateChoice) {
      case 1:
        // Both discounts on the undiscounted price, then the tax.
        return Decimal::quotient(p.pvr, (hundred - p.trddisc - p.schdisc) * tax, Decimal::whole(10000),
                                 kQtyDecimals);
      case 2:
        return Decimal::quotient(p.netprice.isZero() ? p.sprice : p.netprice, tax, hundred, kQtyDecimals);
      case 3:
        return p.mrp.rounded(kQtyDecimals);
      default:
        return Decimal();
    }
  }

  StockSummaryRun finish() {
    StockSummaryRun out;
    out.rowsRead = rowsRead_;
    out.rowsCounted = rowsCounted_;
    // The running rate of each pair, its rows in date order (ties in the
    // order read: table, then record).
    {
      // Grouped by pair (a counting pass), then each pair's few rows sorted.
      std::vector<std::uint32_t> start(rows_.size() + 1, 0);
      for (const RateEvent& e : events_) ++start[e.pair + 1];
      for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
      std::vector<RateEvent> grouped(events_.size());
      std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
      for (const RateEvent& e : events_) grouped[at[e.pair]++] = e;
      for (std::size_t p = 0; p + 1 < start.size(); ++p)
        std::sort(grouped.begin() + start[p], grouped.begin() + start[p + 1],
                  [](const RateEvent& a, const RateEvent& b) { return a.date != b.date ? a.date < b.date : a.seq < b.seq; });
      events_ = std::move(grouped);
    }
    std::vector<Rate> finalRate(rows_.size()), rateAtLast(rows_.size());
    for (std::size_t i = 0; i < events_.size();) {
      const std::uint32_t pair = events_[i].pair;
      const Gathered& g = gathered_[pair];
      Rate rate;
      std::int64_t openPaise = 0, openQty = 0, buyPaise = 0, buyQty = 0;
      bool lastTaken = false;
      for (; i < events_.size() && events_[i].pair == pair; ++i) {
        const RateEvent& e = events_[i];
        if (!lastTaken && (e.date > g.lastDate || (e.date == g.lastDate && e.seq > g.lastSeq))) {
          rateAtLast[pair] = rate;
          lastTaken = true;
        }
        std::int64_t& paise = e.opening ? openPaise : buyPaise;
        std::int64_t& qty = e.opening ? openQty : buyQty;
        paise += e.paise;
        qty += e.qty;
        // A quantity of 0 so far gives no rate: the rate stays.
        if (qty != 0) rate = {true, paise, qty};
      }
      if (!lastTaken) rateAtLast[pair] = rate;
      finalRate[pair] = rate;
    }

    const std::vector<PriceRow> prices = readPrices();
    std::unordered_map<std::string, bool> seen;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      StockSummaryRow& row = rows_[i];
      // A second row of a pair stays empty.
      if (i < first_.size() && !first_[i]) continue;
      const Gathered& g = gathered_[i];
      const ConversionBasis& basis = pairUnits_[i].notation.basis;
      auto figure = [&](std::int64_t minor, std::int64_t weight) {
        return StockFigure{notationOf(basis, minor), Decimal(minor, kQtyDecimals), Decimal(weight, kQtyDecimals)};
      };
      std::array<std::int64_t, kBuckets> q, w;
      for (std::size_t b = 0; b < kBuckets; ++b) {
        q[b] = g.sum[b].qty;
        w[b] = g.sum[b].weight;
      }
      // The outward figures moved the running figure down; a sale counts
      // positive, and so does a return, entered as its absolute value.
      const std::int64_t openOut = -q[kOpeningOut], sold = -q[kSale], returned = -q[kSaleReturn],
                         issuedOut = -q[kIssueOut], rentOut = -q[kRentOut];
      const std::int64_t tobalQ = q[kOpening] - openOut, tpurQ = q[kPurchase] + returned,
                         tpurrQ = -q[kPurchaseReturn], tothiQ = q[kOther], issueQ = q[kIssueIn] + issuedOut,
                         tslsQ = sold, tslsrQ = q[kSideReturn], prodrQ = q[kProduction], rentrQ = q[kOnJob],
                         rentiQ = rentOut;
      const std::int64_t tobalW = w[kOpening] - w[kOpeningOut], tpurW = w[kPurchase] + w[kSaleReturn],
                         tpurrW = -w[kPurchaseReturn], tothiW = w[kOther], issueW = w[kIssueIn] + w[kIssueOut],
                         tslsW = w[kSale], tslsrW = w[kSideReturn], prodrW = w[kProduction], rentrW = w[kOnJob],
                         rentiW = w[kRentOut];
      // Sales returns booked on purchase books come into stock.
      const std::int64_t tbalQ =
          tobalQ + prodrQ + tpurQ - issueQ + tslsrQ - tslsQ - tpurrQ + tothiQ + rentrQ - rentiQ;
      const std::int64_t tbalW =
          tobalW + prodrW + tpurW - issueW + tslsrW - tslsW - tpurrW + tothiW + rentrW - rentiW;
      row.tobal = figure(tobalQ, tobalW);
      row.tpur = figure(tpurQ, tpurW);
      row.tpurr = figure(tpurrQ, tpurrW);
      row.tothi = figure(tothiQ, tothiW);
      row.issue = figure(issueQ, issueW);
      row.trep = StockFigure{};
      row.tsls = figure(tslsQ, tslsW);
      row.tslsr = figure(tslsrQ, tslsrW);
      row.prodr = figure(prodrQ, prodrW);
      row.renti = figure(rentiQ, rentiW);
      row.rentr = figure(rentrQ, rentrW);
      row.tbal = figure(tbalQ, tbalW);
      row.tobalval = Decimal(g.openingPaise - g.openingSalePaise, 2);
      row.tpurval = Decimal(g.purchasePaise, 2);

      const Decimal factor = unitFactor(basis);
      Decimal price;
      if (!(row.tobalval + row.tpurval).isZero() && tobalQ + tpurQ != 0)
        price = scope_.rateChoice == 4 ? priceOf(finalRate[i], factor) : listedPrice(prices[i]);
      row.price = price;
      const Decimal base = Decimal::quotient(Decimal(tbalQ, kQtyDecimals), factor, kQtyDecimals);
      row.tbalval = Decimal::quotient(base, price, Decimal::whole(1), kQtyDecimals);
    }

    // The product master's rate: the last of a product's packs, in pack
    // code order, that had a row in the period.
    std::map<std::string, std::pair<std::string, std::size_t>> lastPack;  // product -> pack, row
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (gathered_[i].lastSeq < 0) continue;
      const std::string product(engine::trim(rows_[i].code)), pack(engine::trim(rows_[i].f_mpack));
      auto it = lastPack.find(product);
      if (it == lastPack.end() || pack > it->second.first) lastPack[product] = {pack, i};
    }
    // Each rate's price row, read table by table.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::size_t>>> wanted;  // table -> recno, rate
    for (const auto& [product, packRow] : lastPack) {
      const std::size_t i = packRow.second;
      out.rates.push_back({product, priceOf(rateAtLast[i], unitFactor(pairUnits_[i].notation.basis)), ""});
      const std::int64_t seq = gathered_[i].lastSeq;
      wanted[static_cast<std::uint32_t>(seq >> 32)].emplace_back(static_cast<std::uint32_t>(seq & 0xFFFFFFFF),
                                                                   out.rates.size() - 1);
    }
    for (const auto& [tableIndex, rows] : wanted) {
      auto t = tables_.find(tableIndex);
      if (t == tables_.end() || !t->second->hasField("f_mrate")) continue;
      Table& table = *t->second;
      const int field = table.fieldIndex("f_mrate");
      engine::TablePlace keep(table);
      for (const auto& [recno, rate] : rows) {
        table.go(recno);
        if (!table.eof()) out.rates[rate].f_mrate = std::string(trimmedRaw(table.record(), field));
      }
    }
    return out;
  }

  Session& session_;
  std::vector<StockSummaryRow>& rows_;
  const StockScope& scope_;
  std::int32_t from_ = 0, to_ = 0;
  std::string branch_;  // a blank branch is "000000"
  PairIndex index_;
  std::vector<bool> first_;  // the row is the first of its pair
  std::unordered_map<std::string, bool> known_;
  std::unordered_set<std::string> serialKept_;  // products kept per serial
  std::unordered_map<std::string, UnitRow> units_;
  std::unordered_map<std::string, UnitFacts> productUnits_;
  std::unordered_map<std::string, std::vector<std::string>> unitsOfPack_;
  std::vector<PairUnits> pairUnits_;
  std::map<std::uint32_t, Table*> tables_;
  std::vector<Gathered> gathered_;
  std::vector<RateEvent> events_;
  long rowsRead_ = 0, rowsCounted_ = 0;
};

}  // namespace

std::vector<std::string> summaryColumnNames() {
  std::vector<std::string> names = {"code", "name", "f_mpack", "packname", "f_mgrp", "f_mcmpny"};
  for (const auto& [name, value] : numberColumns(StockSummaryRow{})) names.push_back(name);
  return names;
}

std::vector<std::pair<std::string, Decimal>> numberColumns(const StockSummaryRow& r) {
  const Decimal zero;
  return {{"tobal", r.tobal.notation},   {"tpur", r.tpur.notation},     {"tpurr", r.tpurr.notation},
          {"tothi", r.tothi.notation},   {"issue", r.issue.notation},   {"trep", r.trep.notation},
          {"tsls", r.tsls.notation},     {"tslsr", r.tslsr.notation},   {"prodr", r.prodr.notation},
          {"renti", r.renti.notation},   {"rentR", r.rentr.notation},   {"tbal", r.tbal.notation},
          {"tobalval", r.tobalval},      {"tpurval", r.tpurval},        {"tpurrval", zero},
          {"tothival", zero},            {"issueval", zero},            {"trepval", zero},
          {"tslsval", zero},             {"tslsrval", zero},            {"tbalval", r.tbalval},
          {"tobalQ", r.tobal.minor},     {"tpurQ", r.tpur.minor},       {"tpurrQ", r.tpurr.minor},
          {"tothiQ", r.tothi.minor},     {"issueQ", r.issue.minor},     {"trepQ", r.trep.minor},
          {"tslsQ", r.tsls.minor},       {"tslsrQ", r.tslsr.minor},     {"prodrQ", r.prodr.minor},
          {"rentrQ", r.rentr.minor},     {"rentiQ", r.renti.minor},     {"tbalQ", r.tbal.minor},
          {"tobalW", r.tobal.weight},    {"tpurW", r.tpur.weight},      {"tpurrW", r.tpurr.weight},
          {"tothiW", r.tothi.weight},    {"issueW", r.issue.weight},    {"trepW", r.trep.weight},
          {"tslsW", r.tsls.weight},      {"tslsrW", r.tslsr.weight},    {"prodrW", r.prodr.weight},
          {"rentrW", r.rentr.weight},    {"rentiW", r.renti.weight},    {"tbalW", r.tbal.weight},
          {"price", r.price}};
}

StockSummaryRun smstkgen(Session& session, std::vector<StockSummaryRow>& rows, const StockScope& scope) {
  return Engine(session, rows, scope).run();
}

std::vector<StockSummaryRow> everyProductPack(Session& session) {
  std::vector<StockSummaryRow> rows;
  engine::Workspace& ws = session.workspace();
  Table* prd = ws.byAlias("prd");
  if (prd == nullptr) return rows;
  std::unordered_map<std::string, std::string> packNames;
  if (Table* mpack = ws.byAlias("mpack")) {
    const int code = mpack->fieldIndex("code"), name = mpack->fieldIndex("name");
    engine::query::scanRecords(*mpack, 1, [&](unsigned, const Record& r) {
      packNames.emplace(std::string(trimmedRaw(r, code)), std::string(trimmedRaw(r, name)));
    });
  }
  std::unordered_map<std::string, std::vector<std::string>> packsOf;
  if (Table* mprdp = ws.byAlias("mprdp")) {
    const int code = mprdp->fieldIndex("code"), pack = mprdp->fieldIndex("f_mpack");
    engine::query::scanRecords(*mprdp, 1, [&](unsigned, const Record& r) {
      packsOf[std::string(trimmedRaw(r, code))].push_back(std::string(trimmedRaw(r, pack)));
    });
  }
  const int code = prd->fieldIndex("code"), name = prd->fieldIndex("name"), make = prd->fieldIndex("f_mcmpny"),
            group = prd->fieldIndex("f_mgrp");
  std::vector<StockSummaryRow> products;
  engine::query::scanRecords(*prd, 1, [&](unsigned, const Record& r) {
    StockSummaryRow row;
    row.code = std::string(trimmedRaw(r, code));
    row.name = r.text(name);
    row.name = std::string(engine::trimRight(row.name));
    row.f_mcmpny = std::string(trimmedRaw(r, make));
    row.f_mgrp = std::string(trimmedRaw(r, group));
    products.push_back(std::move(row));
  });
  std::stable_sort(products.begin(), products.end(),
                   [](const StockSummaryRow& a, const StockSummaryRow& b) { return a.code < b.code; });
  for (const StockSummaryRow& p : products) {
    auto it = packsOf.find(p.code);
    if (it == packsOf.end()) continue;
    for (const std::string& pack : it->second) {
      StockSummaryRow row = p;
      row.f_mpack = pack;
      auto n = packNames.find(pack);
      if (n != packNames.end()) row.packname = n->second;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

Valuation valueClosingStock(Session& session, const std::string& asOn) {
  Valuation v;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  v.rows = everyProductPack(session);
  StockScope scope;
  scope.from = g.dtbegfyr;
  scope.to = asOn;
  scope.branchWise = 2;
  scope.rateChoice = 4;
  scope.vatValueInc = 1;
  scope.everyPackWithLines = true;
  v.run = smstkgen(session, v.rows, scope);

  std::vector<std::string> order;
  std::map<std::string, Decimal> sums;
  if (Table* stc = session.workspace().byAlias("stc")) {
    const int code = stc->fieldIndex("code");
    engine::query::scanRecords(*stc, 1, [&](unsigned, const Record& r) {
      const std::string c(trimmedRaw(r, code));
      if (sums.emplace(c, Decimal()).second) order.push_back(c);
    });
  }
  std::unordered_map<std::string, std::string> categoryOf;
  if (Table* prd = session.workspace().byAlias("prd")) {
    const int code = prd->fieldIndex("code"), cat = prd->fieldIndex("f_mstcat");
    engine::query::scanRecords(*prd, 1, [&](unsigned, const Record& r) {
      categoryOf.emplace(std::string(trimmedRaw(r, code)), std::string(trimmedRaw(r, cat)));
    });
  }
  for (const StockSummaryRow& row : v.rows) {
    auto c = categoryOf.find(row.code);
    if (c == categoryOf.end()) continue;
    auto s = sums.find(c->second);
    if (s != sums.end()) s->second = s->second + row.tbalval;
  }
  for (const std::string& c : order) v.categories.emplace_back(c, Amount::of(sums[c]));
  return v;
}

}  // namespace orv::programs::stock
