/*
 * Works out which purchase layers the stock of a given day still consists of, values them at their
 * landed cost and prints the result. LastRateRun reads products and units, gathers the lines of
 * three tables into one flat list of entries, splits these per product into layers and outward
 * quantities, and uses up the layers oldest first; what is left of each becomes a report row.
 * Quantities travel as whole hundred-thousandths and money as paise, and become decimals only for
 * the rows. The steps share the run's members and depend on their order. The printing relies on
 * rows arriving grouped by make and product.
 */
#include "programs/stock/stock_last_rate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "programs/stock/stock_units.h"

namespace orv::programs::stock {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;
using units::trimBlanks;

struct Product {
  std::string code, name, make, makeName, category;
};

// A code field's trimmed text in eight bytes, blank padded (six-character
// codes, as the masters and lines hold them).
std::uint64_t codeKey(std::string_view raw) {
  // Only the first eight characters count, which is why readProducts leaves out longer codes. The
  // key is the bytes as they lie in memory: fit for equality and hashing, not for ordering.
  raw = trimBlanks(raw);
  char b[8];
  std::memset(b, ' ', 8);
  std::memcpy(b, raw.data(), std::min<std::size_t>(raw.size(), 8));
  std::uint64_t k;
  std::memcpy(&k, b, 8);
  return k;
}
// Undoes codeKey. A blank code comes back as an empty string, which the length test in toMinor
// then turns away.
std::string codeText(std::uint64_t key) {
  char b[8];
  std::memcpy(b, &key, 8);
  return std::string(trimBlanks(std::string_view(b, 8)));
}

// A line that forms a layer or takes from them.
struct Entry {
  // Position in `products_`, by which settle() groups the entries.
  std::uint32_t product = 0;
  std::int32_t date = 0;
  std::uint32_t recno = 0;
  // 0 for purchases, 1 for sales, 2 for challans, as passed to scan().
  std::uint8_t table = 0;
  bool layer = false;
  bool converted = false;  // its quantity turned into minor units of its pack
  std::array<char, 10> bill{};
  std::uint64_t pack = 0, unit = 0;
  std::int64_t qty = 0;     // as stored, hundred-thousandths (minor units once converted)
  std::int64_t landed = 0;  // paise, layers only
};

// A total order, since table and record number together are unique. std::sort is not stable and
// the threads may share out the records differently, so without the last two tests equal bills
// could change places between runs. Bill numbers compare as text: "10" comes before "9".
bool before(const Entry& a, const Entry& b) {
  if (a.date != b.date) return a.date < b.date;
  if (int c = std::memcmp(a.bill.data(), b.bill.data(), a.bill.size()); c != 0) return c < 0;
  if (a.table != b.table) return a.table < b.table;
  return a.recno < b.recno;
}

std::int64_t paiseOf(std::string_view stored) { return units::fixed(stored, 2); }

// Serves for a single run: the members start empty, are filled step by step and are not cleared
// for a second one.
class LastRateRun {
 public:
  LastRateRun(Session& session, const std::string& asOn, const std::string& make)
      : session_(session), asOn_(units::dateNumber(asOn)), make_(trimBlanks(make)) {}

  // The products come first, because scan() drops lines whose product is not in `index_`, and the
  // make filter acts on the lines through that alone. settle() needs the units and all three
  // tables, as a product's layers must be complete before anything is taken from them.
  LastRateReport run() {
    readProducts();
    units_.read(session_, std::string());
    // Purchase side, sales side, challans: a table's lines in record order.
    scan("tpurl", 0);
    scan("twsll", 1);
    scan("topenl", 2);
    settle();
    return finish();
  }

 private:
  void readProducts() {
    std::map<std::string, std::string> makes;
    if (Table* cmp = session_.workspace().byAlias("cmp")) {
      const int code = cmp->fieldIndex("code"), name = cmp->fieldIndex("name");
      // Scanned with one thread, because the callback writes to a shared map. When a code is
      // listed twice the first name stays, as emplace leaves an existing entry alone.
      engine::query::scanRecords(*cmp, 1, [&](unsigned, const Record& r) {
        makes.emplace(std::string(trimBlanks(r.raw(code))), std::string(trimBlanks(r.raw(name))));
      });
    }
    Table* prd = session_.workspace().byAlias("prd");
    if (prd == nullptr) return;
    const int code = prd->fieldIndex("code"), name = prd->fieldIndex("name"), make = prd->fieldIndex("f_mcmpny"),
              cat = prd->fieldIndex("f_mstcat");
    engine::query::scanRecords(*prd, 1, [&](unsigned, const Record& r) {
      Product p;
      p.code = std::string(trimBlanks(r.raw(code)));
      // A key must stand for one product, so blank and overlong codes are left out and a repeated
      // code keeps its first accepted row. A row refused by the make filter below is not indexed
      // and does not block a later one.
      if (p.code.empty() || p.code.size() > 8 || index_.count(codeKey(p.code))) return;
      const std::string m(trimBlanks(r.raw(make)));
      if (!make_.empty() && m != make_) return;
      p.name = std::string(engine::trimRight(r.text(name)));
      // A make missing from the make master: a blank make.
      if (auto it = makes.find(m); it != makes.end()) {
        p.make = m;
        p.makeName = it->second;
      }
      p.category = cat < 0 ? std::string() : std::string(trimBlanks(r.raw(cat)));
      // Must come before the push_back: the present size is the position the new product is about
      // to get.
      index_.emplace(codeKey(p.code), static_cast<std::uint32_t>(products_.size()));
      products_.push_back(std::move(p));
    });
  }

  // Collects the lines of one table that count. A missing table, or one without a product,
  // quantity or date column, adds nothing. Whether a line is a layer or an outward quantity is
  // decided here, while its quantity stays in the line's own unit until settle().
  void scan(const char* alias, int table) {
    Table* t = session_.workspace().byAlias(alias);
    if (t == nullptr) return;
    const int product = t->fieldIndex("f_mprd"), book = t->fieldIndex("f_mbook"), date = t->fieldIndex("date"),
              qty = t->fieldIndex("qty"), bill = t->fieldIndex(table == 2 ? "psno" : "bn"),
              billed = t->fieldIndex("bill"), billedQty = t->fieldIndex("sqty"), pack = t->fieldIndex("f_mpack"), unit = t->fieldIndex("f_ucmas"),
              amt = t->fieldIndex("amt"), lst = t->fieldIndex("lstamt"), sch = t->fieldIndex("schamt"),
              tdisc = t->fieldIndex("tdiscamt"), cst = t->fieldIndex("cstamt");
    if (product < 0 || qty < 0 || date < 0) return;
    // A column the table does not have reads as empty text, so that a negative index never reaches
    // the record.
    auto raw = [](const Record& r, int c) { return c < 0 ? std::string_view() : r.raw(c); };
    // hardware_concurrency may answer 0; the clamp then still gives one thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::vector<Entry>> parts(threads);
    // The workers only read `index_`, and each appends to its own vector in `parts`, so no lock is
    // needed.
    engine::query::scanRecords(*t, threads, [&](unsigned p, const Record& r) {
      auto found = index_.find(codeKey(r.raw(product)));
      if (found == index_.end()) return;
      const std::int32_t d = units::dateNumber(r.raw(date));
      if (d > asOn_) return;
      const std::int64_t q = units::fixed(r.raw(qty));
      if (q == 0) return;  // no layer, nothing to take
      Entry e;
      e.product = found->second;
      e.date = d;
      e.table = static_cast<std::uint8_t>(table);
      e.recno = r.recno();
      e.bill.fill(' ');
      const std::string_view billText = raw(r, bill);
      std::memcpy(e.bill.data(), billText.data(), std::min(billText.size(), e.bill.size()));
      e.pack = codeKey(raw(r, pack));
      e.unit = codeKey(raw(r, unit));
      e.qty = q;
      const std::string_view b = trimBlanks(raw(r, book));
      auto isBook = [&](const char* code) {
        return b.size() == 3 && std::toupper(static_cast<unsigned char>(b[0])) == code[0] &&
               std::toupper(static_cast<unsigned char>(b[1])) == code[1] &&
               std::toupper(static_cast<unsigned char>(b[2])) == code[2];
      };
      if (table == 2) {
        const std::string_view flag = raw(r, billed);
        if (!flag.empty() && (flag[0] == 'T' || flag[0] == 't' || flag[0] == 'Y' || flag[0] == 'y')) return;
        // A challan billed in part takes only its charged goods still due:
        // its invoice takes the rest (`sqty` counts the charged goods billed
        // first, then the free ones).
        if (q > 0) {
          // With 10 on the challan and `sqty` 4, 6 are still due. With `sqty` 12 the excess is
          // free goods, the minimum caps it at 10, and the line drops out.
          const std::int64_t sold = std::max<std::int64_t>(units::fixed(raw(r, billedQty)), 0);
          e.qty = q - std::min(sold, q);
          if (e.qty == 0) return;
        }
      } else if ((table == 0 && !isBook("PCR") && q > 0) || (table == 1 && isBook("SCR"))) {
        // Layers are purchases above zero outside book PCR, and the lines of sales book SCR. Other
        // sales lines keep their sign, so one below zero later adds back to a layer.
        e.layer = true;
        // A party's return is stored with its quantity below zero: the
        // layer's cost is its amount over the quantity's magnitude.
        const std::int64_t landed = paiseOf(raw(r, amt)) + paiseOf(raw(r, lst)) - paiseOf(raw(r, sch)) -
                                    paiseOf(raw(r, tdisc)) + paiseOf(raw(r, cst));
        // For example, an amount of -500.00 and a `cstamt` of -10.00, with the rest nil, give
        // -510.00, kept as 510.00.
        e.landed = landed < 0 ? -landed : landed;
      } else if (table == 0) {
        e.qty = q < 0 ? -q : q;  // PCR, and a return: out by the absolute quantity
      }
      parts[p].push_back(e);
    });
    // The order in which the parts are joined does not matter, as settle() sorts by a total order.
    for (auto& part : parts) entries_.insert(entries_.end(), part.begin(), part.end());
  }

  // A line's quantity in its pack's minor units: each product's few
  // conversions worked out once.
  struct Conversion {
    std::uint64_t pack, unit;
    bool convert;
    bool inNotation;
    ConversionBasis basis;
  };
  // Returns the quantity and also sets `converted`, by which finish() chooses how to show the row.
  // Both codes must be six characters long for a conversion; otherwise the stored quantity passes
  // unchanged. `seen` may hold conversions of one product only, since the basis depends on the
  // product but the lookup does not compare it.
  std::int64_t toMinor(const std::string& product, std::vector<Conversion>& seen, Entry& e) const {
    for (const Conversion& c : seen)
      if (c.pack == e.pack && c.unit == e.unit) {
        e.converted = c.convert;
        return c.convert ? units::minorOf(c.basis, c.inNotation, e.qty) : e.qty;
      }
    Conversion c{e.pack, e.unit, false, false, {}};
    const std::string pack = codeText(e.pack), unit = codeText(e.unit);
    c.convert = pack.size() == 6 && unit.size() == 6;
    c.inNotation = unit == kBaseUnitCode;
    if (c.convert) c.basis = units_.basis(product, pack, unit);
    seen.push_back(c);
    e.converted = c.convert;
    return c.convert ? units::minorOf(c.basis, c.inNotation, e.qty) : e.qty;
  }

  struct Layer {
    // Points into `entries_`, which must not grow or be reordered once the layer exists.
    const Entry* entry;
    std::int64_t left;  // minor units, hundred-thousandths
  };

  void settle() {
    // Grouped by product (a counting pass), then each product's lines by
    // date and bill number text; ties in table and record order.
    std::vector<std::uint32_t> start(products_.size() + 1, 0);
    // Counts are put one place up, so that the running sums give each product's first position:
    // with 2, 0 and 3 lines, `start` becomes 0, 2, 2, 5.
    for (const Entry& e : entries_) ++start[e.product + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Entry> grouped(entries_.size());
    {
      // A copy that moves on with each entry placed; `start` itself must stay unchanged to mark
      // off the products below.
      std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
      for (const Entry& e : entries_) grouped[at[e.product]++] = e;
    }
    entries_ = std::move(grouped);
    layers_.assign(products_.size(), {});
    std::vector<Conversion> conversions;
    std::vector<const Entry*> outward;
    for (std::size_t p = 0; p < products_.size(); ++p) {
      const auto first = entries_.begin() + start[p], last = entries_.begin() + start[p + 1];
      if (first == last) continue;
      // Has to be done before the loop below takes the addresses of these entries.
      std::sort(first, last, before);
      conversions.clear();
      outward.clear();
      std::vector<Layer>& layers = layers_[p];
      for (auto it = first; it != last; ++it) {
        Entry& e = *it;
        // Overwrites `qty` with minor units, the quantity finish() later divides by. One that
        // converts to zero becomes neither a layer nor an outward entry.
        e.qty = toMinor(products_[p].code, conversions, e);
        if (e.layer) {
          const std::int64_t q = e.qty < 0 ? -e.qty : e.qty;
          if (q > 0) layers.push_back({&e, q});
        } else if (e.qty != 0) {
          outward.push_back(&e);
        }
      }
      // First in, first out, whatever the dates.
      std::size_t open = 0;
      // `open` only moves forward and carries over from one outward line to the next. With layers
      // of 10 and 5 and 12 going out, the first layer closes, 2 remain to be taken, and the second
      // is left with 3.
      for (const Entry* out : outward) {
        std::int64_t take = out->qty;
        while (open < layers.size()) {
          Layer& l = layers[open];
          // An exact match does not enter here: it closes the layer below and goes on with nothing
          // left to take.
          if (take < l.left) {
            l.left -= take;  // a return (negative) is added back
            take = 0;
            break;
          }
          take -= l.left;
          l.left = 0;
          ++open;
        }
        if (open == layers.size()) break;  // every layer used up: the rest is dropped
      }
    }
  }

  LastRateReport finish() {
    LastRateReport out;
    std::vector<std::uint32_t> order(products_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Makes of the same name are kept apart by code, and products of the same name stay in master
    // order. The rows of one make, and of one product within it, therefore stand together, as the
    // printed totals need.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::tie(products_[a].makeName, products_[a].make, products_[a].name) <
             std::tie(products_[b].makeName, products_[b].make, products_[b].name);
    });
    std::map<std::string, std::int64_t> byCategory;
    for (std::uint32_t p : order) {
      const Product& product = products_[p];
      for (const Layer& l : layers_[p]) {
        if (l.left <= 0) continue;
        const Entry& e = *l.entry;
        LastRateRow row;
        row.product = product.code;
        row.productName = product.name;
        row.make = product.make;
        row.makeName = product.makeName;
        row.category = product.category;
        row.date = e.date == 0 ? std::string() : std::to_string(e.date);
        row.bill = std::string(trimBlanks(std::string_view(e.bill.data(), e.bill.size())));
        // The layer's quantity (minor units) over which its landed cost is
        // spread, by its magnitude: a return is stored below zero.
        const Decimal landed(e.landed, 2), stored(e.qty < 0 ? -e.qty : e.qty, units::kQtyDecimals);
        const Decimal left(l.left, units::kQtyDecimals);
        // Shown in the stock notation of the layer's pack, its cost a whole
        // pack's; a line in no known unit as stored.
        Decimal pack(units::kScale, units::kQtyDecimals);
        row.qty = left;
        if (e.converted) {
          const ConversionBasis basis = units_.basis(product.code, codeText(e.pack), kBaseUnitCode);
          row.qty = units::notationOf(basis, l.left);
          // Converts a quantity of one to learn how many minor units a whole pack holds.
          pack = Decimal(units::minorOf(basis, true, units::kScale), units::kQtyDecimals);
        }
        // Landed cost times pack over quantity: 1200.00 for 24 minor units in packs of 12 gives
        // 600.00. `stored` cannot be zero, as settle() makes no layer of a zero quantity.
        row.cost = Decimal::quotient(landed, pack, stored, 2);
        // Worked from the landed cost, not from the rounded `cost`: 100.00 over 3 units shows
        // 33.33 each, yet all 3 left are worth 100.00 and not 99.99.
        row.value = Amount::of(Decimal::quotient(left, landed, stored, 2));
        byCategory[product.category] += row.value.paise();
        out.rows.push_back(std::move(row));
      }
    }
    // Categories follow the order of this master. Value under a code it does not hold stays in the
    // rows but is not listed here, so the two totals can differ.
    if (Table* stc = session_.workspace().byAlias("stc")) {
      const int code = stc->fieldIndex("code"), name = stc->fieldIndex("name");
      engine::query::scanRecords(*stc, 1, [&](unsigned, const Record& r) {
        auto it = byCategory.find(std::string(trimBlanks(r.raw(code))));
        if (it == byCategory.end() || it->second == 0) return;
        out.categories.emplace_back(std::string(trimBlanks(r.raw(name))), Amount::fromPaise(it->second));
        it->second = 0;  // a code listed twice counts once
      });
    }
    return out;
  }

  Session& session_;
  std::int32_t asOn_;
  std::string make_;
  std::vector<Product> products_;
  std::unordered_map<std::uint64_t, std::uint32_t> index_;
  units::ProductUnits units_;
  std::vector<Entry> entries_;
  // One list per product, in step with `products_`.
  std::vector<std::vector<Layer>> layers_;
};

Value number(const Decimal& d) { return Value(d.toNumber()); }
// Paise to a number with two decimals: 12345 becomes 123.45.
Value money(const Amount& a) { return Value(Decimal(a.paise(), 2).toNumber()); }

// The report state outlives the call, so the row is emptied first; otherwise cells of a longer row
// would show up in a shorter one after it. Cells count from 1, and an empty list gives a blank
// row.
void line(report::xmlobj& x, const std::vector<Value>& values, bool total = false) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  if (total) r.colhdngs1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  if (total) x.pg_ftline();
  else x.pg_line();
}

}  // namespace

// A blank `make` leaves the filter off and takes products of all makes.
LastRateReport stockByLastRate(Session& session, const std::string& asOn, const std::string& make) {
  return LastRateRun(session, asOn, make).run();
}

// Totals are found by comparing each row with the next, so the rows must be in the order finish()
// gives them.
void printStockByLastRate(report::xmlobj& x, const LastRateReport& report, const std::string& asOn) {
  static const char* const kHeadings[] = {"MAKE", "MODEL", "DATE", "BILL NO", "QTY", "COST", "VALUE", "T.VALUE"};
  static const double kWidths[] = {90, 160, 60, 60, 60, 60, 70, 80};
  x.nocolums = 8;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.pagelmt = 52;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.ar = 7;
  x.autofit = true;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (long c = 1; c <= 8; ++c) {
    r.colhdng1[c] = kHeadings[c - 1];
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(kWidths[c - 1]);
  }
  r.hdng = "Stock by Last Rate Purchase ";
  r.hdng1 = "As On " + c8toc(asOn);
  x.pg_head();

  const auto& rows = report.rows;
  Decimal makeQty, grandQty;
  Amount productValue, makeValue, grandValue;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LastRateRow& row = rows[i];
    productValue = productValue + row.value;
    makeQty = makeQty + row.qty;
    makeValue = makeValue + row.value;
    const bool lastOfProduct = i + 1 == rows.size() || rows[i + 1].product != row.product;
    // Acted on only at a product's last row, which misses nothing: a product has one make, so a
    // change of make is also a change of product.
    const bool lastOfMake = i + 1 == rows.size() || rows[i + 1].make != row.make;
    line(x, {Value(row.makeName), Value(row.productName), Value(c8toc(row.date)), Value(row.bill), number(row.qty),
             number(row.cost), money(row.value), lastOfProduct ? money(productValue) : Value()});
    if (!lastOfProduct) continue;
    productValue = Amount();
    line(x, {});
    if (!lastOfMake) continue;
    line(x, {Value(row.makeName), Value(), Value(), Value(), number(makeQty), Value(), Value(), money(makeValue)}, true);
    line(x, {});
    // Added once per make, before its sums are cleared. The last row always closes its make, so
    // the grand total is complete when the loop ends.
    grandQty = grandQty + makeQty;
    grandValue = grandValue + makeValue;
    makeQty = Decimal();
    makeValue = Amount();
  }
  // Printed for an empty report too, with zero totals.
  line(x, {Value("Grand Total"), Value(), Value(), Value(), number(grandQty), Value(), Value(), money(grandValue)},
       true);
  line(x, {});
  line(x, {});
  Amount categories;
  // Names go under MODEL and sums under VALUE, leaving the other columns blank.
  for (const auto& [name, value] : report.categories) {
    line(x, {Value(), Value(name), Value(), Value(), Value(), Value(), money(value)});
    categories = categories + value;
  }
  line(x, {Value(), Value("Total"), Value(), Value(), Value(), Value(), money(categories)}, true);
}

}  // namespace orv::programs::stock
