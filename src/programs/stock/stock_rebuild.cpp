#include "programs/stock/stock_rebuild.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "lib/stock_effect.h"
#include "lib/unit_conversion.h"
#include "lib/values.h"

namespace orv::programs::stock {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;

// Quantities and weights are counted in hundred-thousandths: the
// conversion rounds a minor-unit count to five decimals, so every count
// below is a whole number of these and sums exactly.
constexpr double kScale = 100000.0;
std::int64_t scaled(double v) { return std::llround(v * kScale); }
double unscaled(std::int64_t v) { return static_cast<double>(v) / kScale; }

std::int64_t scaled(const Decimal& d) {
  std::int64_t u = d.units();
  int s = d.scale();
  while (s < 5) {
    u *= 10;
    ++s;
  }
  return s == 5 ? u : scaled(d.toNumber());
}

bool same(const StockNotation& a, const StockNotation& b) {
  return a.plain == b.plain && a.decimals == b.decimals && a.minorPerBase == b.minorPerBase;
}

// One running stock figure being counted: a count of minor units in the
// stock notation of the pack that moved it. A figure moved in another
// notation is carried over through its figure, as the running effects
// carry it (they read the figure in the notation of each line).
struct Figure {
  StockNotation notation{1, 1, true};
  bool hasNotation = false;
  std::int64_t minor = 0;

  double figure() const { return notation.fromMinor(unscaled(minor)); }
  void adopt(const StockNotation& n) {
    if (hasNotation && same(n, notation)) return;
    if (minor != 0) minor = scaled(n.toMinor(figure()));
    notation = n;
    hasNotation = true;
  }
  void addMinor(const StockNotation& n, std::int64_t m) {
    adopt(n);
    minor += m;
  }
  // A serial row moves the figure by its quantity as it stands.
  void addFigure(double q) { minor += scaled(notation.toMinor(q)); }
};

struct WeightedFigure {
  Figure qty;
  std::int64_t weight = 0;
};

struct Mark {
  std::string date;
  long seq = -1;
  std::string unq;
  bool set = false;
  // Rows in date order, ties in reading order: the latest one stays.
  void offer(std::string_view d, long s, std::string_view key) {
    if (set && (date > d || (date == d && seq > s))) return;
    date = std::string(d);
    seq = s;
    unq = std::string(key);
    set = true;
  }
};

struct BatchCount {
  Figure qty;
  Mark purchase, sale;
};

std::string_view trimmedRaw(const Record& r, int column) {
  return column < 0 ? std::string_view() : engine::trim(r.raw(column));
}
bool logicalRaw(const Record& r, int column) {
  if (column < 0) return false;
  std::string_view v = r.raw(column);
  return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
}
Decimal decimalRaw(const Record& r, int column) {
  return column < 0 ? Decimal() : Decimal::ofStored(r.raw(column));
}
bool outBook(std::string_view book) { return !book.empty() && (book[0] == 'S' || book[0] == 's'); }

// Line types that carry no goods: money-only and descriptive lines.
bool passedOver(std::string_view ttype) {
  if (ttype.size() != 1) return false;
  switch (ttype[0]) {
    case 'X': case 'P': case 'B': case 'D': case 'K': case 'C': case 'O':
    case 'x': case 'p': case 'b': case 'd': case 'k': case 'c': case 'o':
      return true;
    default:
      return false;
  }
}

struct Columns {
  int key = -1, unq = -1, eunq = -1, product = -1, pack = -1, unit = -1, batch = -1, book = -1, date = -1,
      branch = -1, qty = -1, qtyf = -1, weight = -1, bill = -1, sqty = -1, ttype = -1;
  Columns(const Table& t, std::string_view keyField) {
    key = t.fieldIndex(keyField);
    unq = t.fieldIndex("unq");
    eunq = t.fieldIndex("eunq");
    product = t.fieldIndex("f_mprd");
    pack = t.fieldIndex("f_mpack");
    unit = t.fieldIndex("f_ucmas");
    batch = t.fieldIndex("f_mbatch");
    book = t.fieldIndex("f_mbook");
    date = t.fieldIndex("date");
    branch = t.fieldIndex("f_mbrnch");
    qty = t.fieldIndex("qty");
    qtyf = t.fieldIndex("qtyf");
    weight = t.fieldIndex("weight");
    bill = t.fieldIndex("bill");
    sqty = t.fieldIndex("sqty");
    ttype = t.fieldIndex("ttype");
  }
};

struct ProductFacts {
  bool service = false, etop = false, lotwise = false, ignoredOnPurchase = false;
};

// A line of a product kept per serial, for the serial rows that move for it.
struct SerialLine {
  std::string product, pack, unq;
  bool counts = false;     // dated, unbilled, of a type that moves goods
  bool byRows = false;     // the rows carry its effect
  std::int64_t due = 0;    // its quantity due, for the check of its rows
  std::int64_t rows = 0;   // what its counted rows add up to
};

struct Source {
  const char* lines;
  const char* details;  // nullptr: no serial rows
};
// Family by family, lines before details, as the writers take them.
constexpr Source kFamilies[] = {
    {"twsll", "twsld"}, {"topenl", "topnld"}, {"tjobl", "tjobld"}, {"tpurl", "tpurld"}};
constexpr const char* kSideLines[] = {"tsopl", "tsrvl"};
constexpr const char* kStockTables[] = {"prd", "BATCH", "tbrstk", "mprdp", "tpkstk"};

struct UnitFacts {
  std::string baseunit;
  int stkround = 0;
};

class Count {
 public:
  Count(Session& session, std::string_view date) : session_(session), date_(engine::trim(date)) {}

  void run() {
    readMasters();
    for (const Source& s : kFamilies) {
      if (Table* t = table(s.lines)) countLines(*t, s.lines);
      if (s.details != nullptr)
        if (Table* d = table(s.details)) countSerialRows(*d, s.details, s.lines);
    }
    for (const char* alias : kSideLines)
      if (Table* t = table(alias)) countLines(*t, alias);
    for (auto& [id, line] : serialLines_)
      if (line.counts && line.byRows && line.rows != line.due)
        notes.push_back({line.familyLines, line.eunq, kSerialsUnlike});
  }

  Table* table(std::string_view alias) {
    Table* t = session_.workspace().byAlias(alias);
    if (t != nullptr) {
      t->setFilter({});
      t->setOrder("");
    }
    return t;
  }

  struct KeyedSerialLine : SerialLine {
    std::string familyLines, eunq;
  };

  std::unordered_map<std::string, Figure> products;
  std::unordered_map<std::uint32_t, BatchCount> batches;  // by recno of BATCH
  std::map<std::string, WeightedFigure> branches;          // product + branch
  std::unordered_map<std::uint32_t, Figure> packs;         // by recno of mprdp
  std::map<std::string, WeightedFigure> packBranches;      // product + pack + branch
  std::vector<StockNote> notes;
  long rowsCounted = 0;

 private:
  void readMasters() {
    if (Table* prd = table("prd")) {
      const int code = prd->fieldIndex("code"), servprd = prd->fieldIndex("servprd"),
                etop = prd->fieldIndex("etop"), lotwise = prd->fieldIndex("lotwise"),
                ig = prd->fieldIndex("ig_lot_pur");
      for (prd->goTop(); !prd->eof(); prd->skip()) {
        const Record r = prd->record();
        std::string c(trimmedRaw(r, code));
        if (facts_.count(c)) continue;
        facts_[c] = {logicalRaw(r, servprd), logicalRaw(r, etop), logicalRaw(r, lotwise), logicalRaw(r, ig)};
      }
    }
    if (Table* batch = table("BATCH")) {
      const int code = batch->fieldIndex("code"), product = batch->fieldIndex("f_mprd"),
                pack = batch->fieldIndex("f_mpack");
      for (batch->goTop(); !batch->eof(); batch->skip()) {
        const Record r = batch->record();
        const std::string c(trimmedRaw(r, code));
        batchByCode_.emplace(c, r.recno());  // the first row of a code
        batchByCodePack_.emplace(c + "|" + std::string(trimmedRaw(r, product)) + "|" +
                                     std::string(trimmedRaw(r, pack)),
                                 r.recno());
      }
    }
    if (Table* mprdp = table("mprdp")) {
      const int code = mprdp->fieldIndex("code"), pack = mprdp->fieldIndex("f_mpack");
      for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
        const Record r = mprdp->record();
        packRow_.emplace(std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)), r.recno());
      }
    }
    if (Table* mprdu = table("mprdu")) {
      const int code = mprdu->fieldIndex("code"), pack = mprdu->fieldIndex("f_mpack"),
                unit = mprdu->fieldIndex("f_ucmas"), base = mprdu->fieldIndex("baseunit"),
                round = mprdu->fieldIndex("stkround");
      for (mprdu->goTop(); !mprdu->eof(); mprdu->skip()) {
        const Record r = mprdu->record();
        const std::string pp = std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack));
        UnitFacts f{std::string(trimmedRaw(r, base)), round < 0 ? 0 : static_cast<int>(r.number(round))};
        productUnits_.emplace(pp + "|" + std::string(trimmedRaw(r, unit)), f);
        productUnits_.emplace(pp + "|", f);  // the first row of the pack, for stock notation
      }
    }
    if (Table* ucmas = table("ucmas")) {
      static const char* const kFactor[10] = {"", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
      int factor[10];
      for (int k = 1; k <= 9; ++k) factor[k] = ucmas->fieldIndex(kFactor[k]);
      const int code = ucmas->fieldIndex("code"), base = ucmas->fieldIndex("baseunit"),
                minor = ucmas->fieldIndex("minorunit");
      for (ucmas->goTop(); !ucmas->eof(); ucmas->skip()) {
        const Record r = ucmas->record();
        UnitRow u;
        u.kind = base < 0 ? 0 : static_cast<int>(r.number(base));
        u.minorKind = minor < 0 ? 0 : static_cast<int>(r.number(minor));
        for (int k = 1; k <= 9; ++k) u.factor[static_cast<size_t>(k)] = factor[k] < 0 ? 0 : r.number(factor[k]);
        units_.emplace(std::string(trimmedRaw(r, code)), u);
      }
    }
  }

  // The conversion of a product, pack and unit, read once; nullopt when
  // the conversion refuses the codes (the running effects then move
  // nothing).
  const std::optional<ConversionBasis>& basis(std::string_view product, std::string_view pack,
                                              std::string_view unit) {
    key_.assign(product).append("|").append(pack).append("|").append(unit);
    auto it = bases_.find(key_);
    if (it != bases_.end()) return it->second;
    std::optional<ConversionBasis> b;
    if (!product.empty() && unit.size() == 6 && pack.size() == 6) {
      const bool inNotation = unit == kBaseUnitCode;
      std::string pp = std::string(product) + "|" + std::string(pack) + "|";
      auto u = productUnits_.find(inNotation ? pp : pp + std::string(unit));
      std::string baseCode, transCode(unit);
      int stkround = 0;
      if (u != productUnits_.end()) {
        baseCode = u->second.baseunit;
        stkround = u->second.stkround;
        if (inNotation) transCode = baseCode;
      }
      auto base = units_.find(baseCode);
      auto trans = units_.find(transCode);
      b = conversionBasis(base == units_.end() || baseCode.empty() ? nullptr : &base->second,
                          trans == units_.end() || transCode.empty() ? nullptr : &trans->second, stkround);
    }
    return bases_.emplace(key_, b).first->second;
  }

  bool dated(std::string_view date) const { return date_.empty() || date <= date_; }
  static std::string branchOf(std::string_view b) { return b.empty() ? std::string("000000") : std::string(b); }
  const ProductFacts* factsOf(std::string_view product) const {
    auto it = facts_.find(std::string(product));
    return it == facts_.end() ? nullptr : &it->second;
  }

  void countLines(Table& t, const char* alias) {
    const bool production = std::string_view(alias) == "tsopl";
    const bool service = std::string_view(alias) == "tsrvl";
    const Columns c(t, production ? "seunq" : "eunq");
    for (t.goTop(); !t.eof(); t.skip()) {
      const Record r = t.record();
      ++seq_;
      const std::string_view product = trimmedRaw(r, c.product);
      const std::string_view book = trimmedRaw(r, c.book);
      const ProductFacts* f = factsOf(product);
      const bool lotwise = f != nullptr && f->lotwise;
      const bool counts = !logicalRaw(r, c.bill) && dated(trimmedRaw(r, c.date)) &&
                          !passedOver(trimmedRaw(r, c.ttype)) && !(service && book != "WCR");
      const bool byRows = !production && movesBySerialRows(lotwise, f != nullptr && f->ignoredOnPurchase, book);
      const Decimal due = decimalRaw(r, c.qty) - decimalRaw(r, c.sqty);
      if (lotwise && !production) {
        KeyedSerialLine& l = serialLines_[std::string(alias) + "|" + std::string(trimmedRaw(r, c.key))];
        l.familyLines = alias;
        l.eunq = std::string(trimmedRaw(r, c.key));
        l.product = std::string(product);
        l.pack = std::string(trimmedRaw(r, c.pack));
        l.unq = std::string(trimmedRaw(r, c.unq));
        l.counts = counts;
        l.byRows = byRows;
        l.due = scaled(due);
      }
      if (!counts || (f != nullptr && f->service)) continue;
      const std::string branch = branchOf(trimmedRaw(r, c.branch));
      const std::string_view pack = trimmedRaw(r, c.pack);
      const std::string_view batch = trimmedRaw(r, c.batch);
      bool moved = false;
      // A production issue naming a batch takes it off the batch once.
      if (production && !batch.empty()) {
        auto b = batchByCode_.find(std::string(batch));
        if (b != batchByCode_.end()) {
          BatchCount& bc = batches[b->second];
          const double q = decimalRaw(r, c.qty).toNumber();
          bc.qty.addFigure(outBook(book) ? -q : q);
          mark(bc, book, trimmedRaw(r, c.date), trimmedRaw(r, c.unq));
          moved = true;
        }
      }
      if (byRows || (f != nullptr && f->etop)) {
        if (moved) ++rowsCounted;
        continue;
      }
      const Decimal q = due + decimalRaw(r, c.qtyf);
      const std::int64_t weight = scaled(decimalRaw(r, c.weight)) * (outBook(book) ? -1 : 1);
      const std::optional<ConversionBasis>& b = basis(product, pack, trimmedRaw(r, c.unit));
      const bool converts = b.has_value() && book.size() == 3;
      std::int64_t minor = 0;
      StockNotation notation;
      if (converts) {
        ConversionArgs args;
        args.quantity = q.toNumber();
        args.quantityInStockNotation = trimmedRaw(r, c.unit) == kBaseUnitCode;
        args.returnMinor = true;
        minor = scaled(convertUnits(*b, args)) * (outBook(book) ? -1 : 1);
        notation = b->notation();
      } else {
        notes.push_back({alias, std::string(trimmedRaw(r, c.key)), kUnconverted});
      }
      ++rowsCounted;
      const std::string p(product);
      if (f != nullptr && converts) products[p].addMinor(notation, minor);
      WeightedFigure& br = branches[p + "|" + branch];
      br.weight += weight;
      if (converts) br.qty.addMinor(notation, minor);
      if (converts && !production && !batch.empty()) {
        auto bt = batchByCodePack_.find(std::string(batch) + "|" + p + "|" + std::string(pack));
        if (bt != batchByCodePack_.end()) batches[bt->second].qty.addMinor(notation, minor);
      }
      auto pr = packRow_.find(p + "|" + std::string(pack));
      if (converts && pr != packRow_.end()) packs[pr->second].addMinor(notation, minor);
      WeightedFigure& pb = packBranches[p + "|" + std::string(pack) + "|" + branch];
      pb.weight += weight;
      if (converts) pb.qty.addMinor(notation, minor);
    }
  }

  void mark(BatchCount& bc, std::string_view book, std::string_view date, std::string_view unq) {
    switch (serialMarkOf(book, true)) {
      case SerialMark::Purchase: bc.purchase.offer(date, seq_, unq); break;
      case SerialMark::Sale: bc.sale.offer(date, seq_, unq); break;
      case SerialMark::None: break;
    }
  }

  void countSerialRows(Table& t, const char* alias, const char* linesAlias) {
    const Columns c(t, "erunq");
    for (t.goTop(); !t.eof(); t.skip()) {
      const Record r = t.record();
      ++seq_;
      if (logicalRaw(r, c.bill) || !dated(trimmedRaw(r, c.date))) continue;
      const std::string_view rowProduct = trimmedRaw(r, c.product);
      auto line = serialLines_.find(std::string(linesAlias) + "|" + std::string(trimmedRaw(r, c.eunq)));
      KeyedSerialLine* l = line == serialLines_.end() ? nullptr : &line->second;
      // Rows of a line that moves by its own quantity, or that moves
      // nothing, carry no effect.
      if (l != nullptr && (!l->counts || !l->byRows)) continue;
      if (l == nullptr) {
        const ProductFacts* lf = factsOf(rowProduct);
        if (lf == nullptr || !lf->lotwise) continue;  // no serial row was ever applied for it
      }
      const ProductFacts* f = factsOf(rowProduct);
      if (f != nullptr && f->service) continue;
      const std::string_view book = trimmedRaw(r, c.book);
      const Decimal due = decimalRaw(r, c.qty) - decimalRaw(r, c.sqty);
      const double moved = outBook(book) ? -due.toNumber() : due.toNumber();
      if (l != nullptr) l->rows += scaled(due);
      ++rowsCounted;
      const std::string branch = branchOf(trimmedRaw(r, c.branch));
      const std::string product = l != nullptr ? l->product : std::string(rowProduct);
      if (f != nullptr) products[std::string(rowProduct)].addFigure(moved);
      auto b = batchByCode_.find(std::string(trimmedRaw(r, c.batch)));
      if (b != batchByCode_.end()) {
        BatchCount& bc = batches[b->second];
        bc.qty.addFigure(moved);
        mark(bc, book, trimmedRaw(r, c.date), l != nullptr ? std::string_view(l->unq) : trimmedRaw(r, c.unq));
      }
      branches[product + "|" + branch].qty.addFigure(moved);
      if (l != nullptr) {
        auto pr = packRow_.find(product + "|" + l->pack);
        if (pr != packRow_.end()) packs[pr->second].addFigure(moved);
        packBranches[product + "|" + l->pack + "|" + branch].qty.addFigure(moved);
      }
    }
    (void)alias;
  }

  Session& session_;
  std::string date_;
  long seq_ = 0;
  std::string key_;
  std::unordered_map<std::string, ProductFacts> facts_;
  std::unordered_map<std::string, std::uint32_t> batchByCode_, batchByCodePack_, packRow_;
  std::unordered_map<std::string, UnitFacts> productUnits_;
  std::unordered_map<std::string, UnitRow> units_;
  std::unordered_map<std::string, std::optional<ConversionBasis>> bases_;
  std::unordered_map<std::string, KeyedSerialLine> serialLines_;
};

// One stock row to change or add, with what it holds now.
struct Change {
  Table* table = nullptr;
  std::string alias, row;
  std::uint32_t recno = 0;  // 0: a row to add
  std::vector<std::pair<std::string, Value>> keys;    // fields of a row to add
  std::vector<std::pair<std::string, Value>> values;  // the counted figures
  std::vector<std::string> running;                   // what each value holds now
};

std::string numberText(double v) {
  if (std::fabs(v) < 5e-10) v = 0;
  return Decimal::ofNumber(v).text();
}

// Whether a stored number differs from the counted one beyond the field's
// own rounding.
bool differs(double stored, double counted, int decimals) {
  return std::fabs(stored - counted) > 0.5 * std::pow(10.0, -std::min(decimals, 9)) + 1e-12;
}

class Planner {
 public:
  explicit Planner(Count& count) : count_(count) {}

  std::vector<Change> plan(Session& session) {
    std::vector<Change> changes;
    engine::Workspace& ws = session.workspace();
    if (Table* prd = ws.byAlias("prd")) {
      const int code = prd->fieldIndex("code");
      std::set<std::string> seen;
      for (prd->goTop(); !prd->eof(); prd->skip()) {
        const Record r = prd->record();
        const std::string c(trimmedRaw(r, code));
        double q = 0;
        if (seen.insert(c).second) {
          auto it = count_.products.find(c);
          if (it != count_.products.end()) q = it->second.figure();
        }
        number(changes, *prd, "prd", c, r, {{"qty", q}});
      }
    }
    if (Table* batch = ws.byAlias("BATCH")) {
      const int code = batch->fieldIndex("code");
      for (batch->goTop(); !batch->eof(); batch->skip()) {
        const Record r = batch->record();
        auto it = count_.batches.find(r.recno());
        const BatchCount none;
        const BatchCount& b = it == count_.batches.end() ? none : it->second;
        Change ch = start(*batch, "BATCH", std::string(trimmedRaw(r, code)), r.recno());
        addNumber(ch, r, "qty", b.qty.figure());
        addText(ch, r, "purunq", b.purchase.set ? b.purchase.unq : std::string());
        addText(ch, r, "saleunq", b.sale.set ? b.sale.unq : std::string());
        if (!ch.values.empty()) changes.push_back(std::move(ch));
      }
    }
    if (Table* tbrstk = ws.byAlias("tbrstk")) weighted(changes, *tbrstk, "tbrstk", count_.branches, false);
    if (Table* mprdp = ws.byAlias("mprdp")) {
      const int code = mprdp->fieldIndex("code"), pack = mprdp->fieldIndex("f_mpack");
      for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
        const Record r = mprdp->record();
        auto it = count_.packs.find(r.recno());
        number(changes, *mprdp, "mprdp",
               std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)), r,
               {{"qty", it == count_.packs.end() ? 0.0 : it->second.figure()}});
      }
    }
    if (Table* tpkstk = ws.byAlias("tpkstk")) weighted(changes, *tpkstk, "tpkstk", count_.packBranches, true);
    return changes;
  }

 private:
  static Change start(Table& t, const char* alias, std::string row, std::uint32_t recno) {
    Change ch;
    ch.table = &t;
    ch.alias = alias;
    ch.row = std::move(row);
    ch.recno = recno;
    return ch;
  }
  static void addNumber(Change& ch, const Record& r, const char* field, double counted) {
    const int i = ch.table->fieldIndex(field);
    if (i < 0) return;
    const double stored = r.number(i);
    if (!differs(stored, counted, ch.table->fields()[static_cast<size_t>(i)].decimals)) return;
    ch.values.emplace_back(field, Value(counted));
    ch.running.push_back(numberText(stored));
  }
  static void addText(Change& ch, const Record& r, const char* field, const std::string& counted) {
    const int i = ch.table->fieldIndex(field);
    if (i < 0) return;
    const std::string stored(engine::trim(r.raw(i)));
    if (stored == counted) return;
    ch.values.emplace_back(field, Value(counted));
    ch.running.push_back(stored);
  }
  static void number(std::vector<Change>& changes, Table& t, const char* alias, std::string row, const Record& r,
                     std::initializer_list<std::pair<const char*, double>> figures) {
    Change ch = start(t, alias, std::move(row), r.recno());
    for (const auto& [field, v] : figures) addNumber(ch, r, field, v);
    if (!ch.values.empty()) changes.push_back(std::move(ch));
  }

  // Branch rows (product + branch) and pack-in-branch rows (product + pack
  // + branch): the first row of each identity takes its count, others 0;
  // identities counted without a row get one (branch rows with the next
  // free code).
  void weighted(std::vector<Change>& changes, Table& t, const char* alias,
                const std::map<std::string, WeightedFigure>& counted, bool withPack) {
    const int product = t.fieldIndex("f_mprd"), pack = t.fieldIndex("f_mpack"), branch = t.fieldIndex("f_mbrnch");
    std::set<std::string> seen;
    for (t.goTop(); !t.eof(); t.skip()) {
      const Record r = t.record();
      std::string id = std::string(trimmedRaw(r, product)) + "|";
      if (withPack) id += std::string(trimmedRaw(r, pack)) + "|";
      id += std::string(trimmedRaw(r, branch));
      const bool first = seen.insert(id).second;
      auto it = first ? counted.find(id) : counted.end();
      Change ch = start(t, alias, id, r.recno());
      addNumber(ch, r, "qty", it == counted.end() ? 0.0 : it->second.qty.figure());
      addNumber(ch, r, "weight", it == counted.end() ? 0.0 : unscaled(it->second.weight));
      if (!ch.values.empty()) changes.push_back(std::move(ch));
    }
    // Codes for new branch rows: from the row count + 1 up, past codes in
    // use (deleted rows included), as the running effects draw them.
    std::set<std::string> taken;
    std::uint32_t rowCount = t.recordCount();
    if (!withPack) {
      const bool shown = t.showDeleted();
      t.setShowDeleted(true);
      const int code = t.fieldIndex("code");
      for (t.goTop(); !t.eof(); t.skip()) taken.insert(std::string(trimmedRaw(t.record(), code)));
      t.setShowDeleted(shown);
    }
    for (const auto& [id, figure] : counted) {
      if (seen.count(id)) continue;
      const double q = figure.qty.figure();
      const double w = unscaled(figure.weight);
      Change ch = start(t, alias, id, 0);
      const size_t a = id.find('|');
      const size_t b = id.rfind('|');
      ch.keys = {{"f_mprd", Value(id.substr(0, a))}, {"f_mbrnch", Value(id.substr(b + 1))}};
      if (withPack) {
        ch.keys.emplace_back("f_mpack", Value(id.substr(a + 1, b - a - 1)));
      } else {
        ZeroCode next(static_cast<long>(++rowCount), 6);
        while (taken.count(next.text())) next = next.next();
        taken.insert(next.text());
        ch.keys.insert(ch.keys.begin(), {"code", Value(next.text())});
      }
      ch.values = {{"qty", Value(q)}, {"weight", Value(w)}};
      ch.running = {"", ""};
      changes.push_back(std::move(ch));
    }
  }

  Count& count_;
};

// The locks of a run, in the writers' order; empty when a wait was
// cancelled (what was taken is released).
std::optional<std::vector<TableLock>> takeLocks(Session& session) {
  std::vector<TableLock> locks;
  engine::Workspace& ws = session.workspace();
  std::vector<const char*> order;
  for (const Source& s : kFamilies) {
    order.push_back(s.lines);
    order.push_back(s.details);
  }
  for (const char* a : kSideLines) order.push_back(a);
  for (const char* a : kStockTables) order.push_back(a);
  try {
    for (const char* alias : order)
      if (Table* t = ws.byAlias(alias)) locks.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    return std::nullopt;
  }
  return locks;
}

Table& companyTable(Session& session) {
  for (const char* alias : kStockTables)
    if (Table* t = session.workspace().byAlias(alias)) return *t;
  throw std::logic_error("stock rebuild: the product master (alias prd) is not open");
}

}  // namespace

RebuildResult stprdupd(Session& session, std::string_view date) {
  RebuildResult result;
  engine::Unit unit(companyTable(session));
  std::optional<std::vector<TableLock>> locks = takeLocks(session);
  if (!locks) {
    unit.rollback();
    return result;
  }
  Count count(session, date);
  count.run();
  std::vector<Change> changes = Planner(count).plan(session);
  for (const Change& ch : changes) {
    if (ch.recno == 0) {
      std::vector<std::pair<std::string, Value>> row = ch.keys;
      row.insert(row.end(), ch.values.begin(), ch.values.end());
      ch.table->appendRecord(row);
    } else {
      ch.table->go(ch.recno);
      ch.table->replace(ch.values);
    }
  }
  unit.commit();
  result.rebuilt = true;
  result.rowsCounted = count.rowsCounted;
  result.rowsWritten = static_cast<long>(changes.size());
  result.notes = std::move(count.notes);
  return result;
}

std::vector<StockDifference> stockDifferences(Session& session, std::string_view date,
                                              std::vector<StockNote>* notes) {
  std::vector<StockDifference> out;
  std::optional<std::vector<TableLock>> locks = takeLocks(session);
  if (!locks) throw LockCancelled("stock check: a lock wait was cancelled");
  Count count(session, date);
  count.run();
  for (const Change& ch : Planner(count).plan(session)) {
    for (size_t i = 0; i < ch.values.size(); ++i) {
      const Value& v = ch.values[i].second;
      std::string counted = v.isNumber() ? numberText(v.asNumber()) : std::string(engine::trim(v.asText()));
      // A row missing counts as one of zero figures.
      if (ch.recno == 0 && (counted == "0" || counted.empty())) continue;
      out.push_back({ch.alias, ch.row, ch.values[i].first, ch.running[i], counted});
    }
  }
  if (notes != nullptr) *notes = std::move(count.notes);
  return out;
}

}  // namespace orv::programs::stock
