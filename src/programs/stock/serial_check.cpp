#include "programs/stock/serial_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/query.h"
#include "engine/table.h"
#include "lib/code_key.h"
#include "lib/date.h"
#include "lib/in_parts.h"

namespace orv::programs::stock {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

Table* tableOf(Session& session, std::string_view alias) { return session.workspace().byAlias(alias); }

// The serial master and the serial rows are summed in this many parts of
// their codes (by a hash of the code or line key), each on a thread of its
// own, so that a code's rows stay in record order in one part and the parts
// need no joining: the table is first read in parts of records, each
// putting its rows in order into one list per part of the codes; each part
// of the codes then takes its lists in record order, with the map slots its
// rows lead to asked for a few rows ahead (the slots are where the time
// goes: the codes come in no order of theirs). The lines are read in parts
// of records.
constexpr unsigned kParts = 4;
constexpr unsigned kLineParts = 6;
constexpr std::size_t kAhead = 8;
constexpr std::uint32_t kRowsPerPart = 20000;

// Rows gathered by the parts of records (first index) for each part of the
// codes (second), and the way through them in record order.
template <class Row>
using Gathered = std::array<std::array<std::vector<Row>, kParts>, kParts>;
template <class Row, class F>
void inRecordOrder(const Gathered<Row>& gathered, unsigned codePart, F&& f) {
  std::size_t n = 0;
  for (const auto& byCode : gathered) n += byCode[codePart].size();
  // Each row with the row kAhead on (nullptr near the end).
  std::vector<const Row*> rows;
  rows.reserve(n);
  for (const auto& byCode : gathered)
    for (const Row& r : byCode[codePart]) rows.push_back(&r);
  for (std::size_t i = 0; i < rows.size(); ++i) f(*rows[i], i + kAhead < rows.size() ? rows[i + kAhead] : nullptr);
}

unsigned partOf(const CodeKey& k) { return static_cast<unsigned>((codeHash(k) >> 40) % kParts); }

// A product by its entry among the products; kNoProduct for a code the
// product master lacks (never a line's product: only the lines of products
// kept per serial are checked).
constexpr std::uint32_t kNoProduct = ~std::uint32_t{0};

struct Product {
  std::string code, name;
  bool lotwise = false;
};

// The products by code, a code on two rows taking the later row's facts.
struct Products {
  std::vector<Product> rows;
  CodeKeyMap<std::uint32_t> at;  // code -> entry in `rows`
  std::uint32_t indexOf(const CodeKey& code) const {
    const std::uint32_t* i = at.find(code);
    return i == nullptr ? kNoProduct : *i;
  }
};

// The serial master's product of each code, a code on two rows taking the
// later row's, one map per part of the codes.
struct MasterProducts {
  std::array<CodeKeyMap<std::uint32_t>, kParts> productOf;
  const std::uint32_t* find(const CodeKey& serial) const { return productOf[partOf(serial)].find(serial); }
  void prefetch(const CodeKey& serial) const { productOf[partOf(serial)].prefetch(serial); }
};

void readMaster(Table* batch, const Products& products, CodeKeys& codes, MasterProducts& master) {
  if (batch == nullptr) return;
  batch->setFilter({});
  batch->setOrder("");
  const int fCode = batch->fieldIndex("code"), fPrd = batch->fieldIndex("f_mprd");
  const std::size_t n = batch->recordCount();
  struct Row {
    CodeKey code;
    std::uint32_t product;
  };
  Gathered<Row> gathered;
  for (auto& byCode : gathered)
    for (auto& g : byCode) g.reserve(n / (kParts * kParts) + n / 64 + 16);
  engine::query::scanRecordsSplit(*batch, kParts, kRowsPerPart, [&](unsigned part, const Record& r) {
    const CodeKey code = codes.of(engine::trim(r.raw(fCode)));
    gathered[part][partOf(code)].push_back({code, products.indexOf(codes.of(engine::trim(r.raw(fPrd))))});
  });
  runInParts(kParts, [&](unsigned part) {
    CodeKeyMap<std::uint32_t>& into = master.productOf[part];
    into.reserve(n / kParts + n / 16 + 16);
    inRecordOrder(gathered, part, [&](const Row& row, const Row* ahead) {
      if (ahead != nullptr) into.prefetch(ahead->code);
      into[row.code] = row.product;
    });
  });
}

constexpr std::uint32_t kNoMore = ~std::uint32_t{0};

// What the serial rows of one line key hold: the quantity of every row,
// the quantity by document (almost always one, held in place; others in a
// list of the part's), the product the first row names and whether any
// row, or the serial master row a row names, names another (a serial the
// master lacks standing for another product).
struct KeyRows {
  Decimal qty, documentQty;
  CodeKey document;
  std::uint32_t product = kNoProduct;
  std::uint32_t more = kNoMore;
  bool mixed = false;
};
struct MoreDocument {
  CodeKey document;
  Decimal qty;
  std::uint32_t next = kNoMore;
};

struct SerialRows {
  std::array<CodeKeyMap<KeyRows>, kParts> keys;
  std::array<std::vector<MoreDocument>, kParts> more;

  const KeyRows* find(const CodeKey& key, unsigned& part) const {
    part = partOf(key);
    return keys[part].find(key);
  }
  Decimal qtyOf(const KeyRows& k, unsigned part, const CodeKey& document) const {
    if (k.document == document) return k.documentQty;
    for (std::uint32_t i = k.more; i != kNoMore; i = more[part][i].next)
      if (more[part][i].document == document) return more[part][i].qty;
    return Decimal();
  }
};

// One pass over a serial table by every part's thread, each summing the
// rows of its own line keys in record order.
void readSerialRows(Table* rows, const MasterProducts& master, const Products& products, CodeKeys& codes,
                    SerialRows& out) {
  if (rows == nullptr) return;
  rows->setFilter({});
  rows->setOrder("");
  const int fUnq = rows->fieldIndex("unq"), fEunq = rows->fieldIndex("eunq"), fPrd = rows->fieldIndex("f_mprd"),
            fBatch = rows->fieldIndex("f_mbatch"), fQty = rows->fieldIndex("qty");
  const std::size_t n = rows->recordCount();
  struct Row {
    CodeKey key, document, serial;
    Decimal qty;
    std::uint32_t product;
  };
  Gathered<Row> gathered;
  for (auto& byCode : gathered)
    for (auto& g : byCode) g.reserve(n / (kParts * kParts) + n / 64 + 16);
  engine::query::scanRecordsSplit(*rows, kParts, kRowsPerPart, [&](unsigned part, const Record& r) {
    const CodeKey key = codes.of(engine::trim(r.raw(fEunq)));
    gathered[part][partOf(key)].push_back({key, codes.of(engine::trim(r.raw(fUnq))), codes.of(engine::trim(r.raw(fBatch))),
                         Decimal::ofStored(r.raw(fQty)), products.indexOf(codes.of(engine::trim(r.raw(fPrd))))});
  });
  runInParts(kParts, [&](unsigned part) {
    CodeKeyMap<KeyRows>& keys = out.keys[part];
    std::vector<MoreDocument>& more = out.more[part];
    keys.reserve(n / kParts + n / 16 + 16);
    inRecordOrder(gathered, part, [&](const Row& row, const Row* ahead) {
      if (ahead != nullptr) {
        keys.prefetch(ahead->key);
        master.prefetch(ahead->serial);
      }
      const std::uint32_t* masterProduct = master.find(row.serial);
      const auto [s, added] = keys.emplace(row.key);
      if (added) {
        s->qty = row.qty;
        s->document = row.document;
        s->documentQty = row.qty;
        s->product = row.product;
        s->mixed = masterProduct == nullptr || *masterProduct != row.product;
        return;
      }
      s->qty = s->qty + row.qty;
      if (row.product != s->product || masterProduct == nullptr || *masterProduct != s->product) s->mixed = true;
      if (row.document == s->document) {
        s->documentQty = s->documentQty + row.qty;
        return;
      }
      bool found = false;
      for (std::uint32_t m = s->more; m != kNoMore && !found; m = more[m].next)
        if (more[m].document == row.document) {
          more[m].qty = more[m].qty + row.qty;
          found = true;
        }
      if (found) return;
      more.push_back({row.document, row.qty, s->more});
      s->more = static_cast<std::uint32_t>(more.size() - 1);
    });
  });
}

// The first 8 bytes of a text from `from` as a number that orders as the
// texts do (bytes unsigned, a shorter text padded with zero bytes).
std::uint64_t orderWord(std::string_view text, std::size_t from = 0) {
  std::uint64_t w = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    w = (w << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return w;
}

// A mismatch found by a line's part, its texts kept short in place.
struct Found {
  std::uint32_t product;  // entry of the products
  bool star;              // the product check's row (name + " ***")
  std::uint32_t recno;
  Decimal lineQty, serialQty;
  std::string bn, date;
};

void checkLines(Table* lines, const SerialRows& serials, const Products& products, CodeKeys& codes,
                const std::vector<std::uint32_t>& rank, bool salesSide, std::vector<SerialMismatch>& out) {
  if (lines == nullptr) return;
  lines->setFilter({});
  lines->setOrder("");
  const int fUnq = lines->fieldIndex("unq"), fEunq = lines->fieldIndex("eunq"), fPrd = lines->fieldIndex("f_mprd"),
            fQty = lines->fieldIndex("qty"), fBn = lines->fieldIndex("bn"), fDate = lines->fieldIndex("date"),
            fBook = lines->fieldIndex("f_mbook");
  std::vector<std::vector<Found>> parts(kLineParts);
  engine::query::scanRecords(*lines, kLineParts, [&](unsigned part, const Record& r) {
    const std::uint32_t index = products.indexOf(codes.of(engine::trim(r.raw(fPrd))));
    if (index == kNoProduct || !products.rows[index].lotwise) return;
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    unsigned keyPart = 0;
    const KeyRows* key = serials.find(codes.of(engine::trim(r.raw(fEunq))), keyPart);
    Decimal serialQty;
    if (key != nullptr) serialQty = serials.qtyOf(*key, keyPart, codes.of(engine::trim(r.raw(fUnq))));
    const bool quantityDiffers = qty != serialQty;
    const bool otherProduct = key != nullptr && (key->mixed || key->product != index);
    if (!quantityDiffers && !otherProduct) return;
    std::vector<Found>& found = parts[part];
    const std::string_view bn = engine::trim(r.raw(fBn)), date = r.raw(fDate);
    if (quantityDiffers) found.push_back({index, false, r.recno(), qty, serialQty, std::string(bn), std::string(date)});
    if (!otherProduct) return;
    const bool creditNote = salesSide && engine::trim(r.raw(fBook)) == "SCR";
    found.push_back({index, true, r.recno(), qty, key->qty, creditNote ? "SR/" + std::string(bn) : std::string(bn),
                     std::string(date)});
  });
  // The list's order: name (without trailing blanks), code, date, bill;
  // equal rows in record order, a line's quantity row before its product
  // row. The sort's entries carry the product's rank, the date's first
  // eight bytes and the bill's first sixteen as numbers in the texts' own
  // order; the texts decide only between equal numbers of longer texts.
  struct Place {
    std::uint32_t rank, part, at, recno;
    std::uint64_t date, bn0, bn1;
    bool star, longTexts;
  };
  std::size_t total = 0;
  for (const auto& p : parts) total += p.size();
  std::vector<Place> places;
  places.reserve(total);
  for (std::uint32_t p = 0; p < parts.size(); ++p)
    for (std::uint32_t i = 0; i < parts[p].size(); ++i) {
      const Found& f = parts[p][i];
      places.push_back({rank[2 * f.product + (f.star ? 1 : 0)], p, i, f.recno, orderWord(f.date), orderWord(f.bn),
                        orderWord(f.bn, 8), f.star, f.date.size() > 8 || f.bn.size() > 16});
    }
  std::sort(places.begin(), places.end(), [&](const Place& x, const Place& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.date != y.date) return x.date < y.date;
    if (x.bn0 != y.bn0) return x.bn0 < y.bn0;
    if (x.bn1 != y.bn1) return x.bn1 < y.bn1;
    if (x.longTexts || y.longTexts) {
      const Found& a = parts[x.part][x.at];
      const Found& b = parts[y.part][y.at];
      if (a.date != b.date) return a.date < b.date;
      if (a.bn != b.bn) return a.bn < b.bn;
    }
    if (x.recno != y.recno) return x.recno < y.recno;
    return x.star < y.star;
  });
  out.reserve(out.size() + total);
  for (const Place& p : places) {
    Found& f = parts[p.part][p.at];
    const Product& product = products.rows[f.product];
    out.push_back({product.code, f.star ? product.name + " ***" : product.name, f.lineQty, f.serialQty,
                   std::move(f.bn), std::move(f.date)});
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void line(report::xmlobj& x, const std::vector<Value>& values, const std::string& style = {}) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    r.xmlrow1[static_cast<long>(i + 1)] = values[i];
    if (!style.empty()) r.xmlrows1[static_cast<long>(i + 1)] = style;
  }
  r.nolnprint = 1;
  x.pg_line();
}

constexpr const char* kBold = "Str_Cell3";

void section(report::xmlobj& x, const char* caption, const std::vector<SerialMismatch>& rows) {
  line(x, {Value(caption), Value(), Value(), Value(), Value()}, kBold);
  std::string group;
  bool first = true;
  for (const SerialMismatch& m : rows) {
    const std::string name = trimmed(m.name);
    if (first || name != group) {
      line(x, {Value("MODEL: " + name), Value(), Value(), Value(), Value()}, kBold);
      group = name;
      first = false;
    }
    // Quantities whole, however many digits they take.
    line(x, {Value(), Value(m.lineQty.toNumber()), Value(m.serialQty.toNumber()), Value(m.bn), Value(c8toc(m.date))});
  }
}

}  // namespace

SerialCheck serialCheckList(Session& session) {
  CodeKeys codes;
  Products products;
  if (Table* prd = tableOf(session, "prd")) {
    prd->setFilter({});
    prd->setOrder("");
    const int fCode = prd->fieldIndex("code");
    products.at.reserve(prd->recordCount());
    for (prd->goTop(); !prd->eof(); prd->skip()) {
      const Record r = prd->record();
      const std::string_view code = engine::trim(r.raw(fCode));
      const auto [at, added] = products.at.emplace(codes.of(code));
      if (added) {
        *at = static_cast<std::uint32_t>(products.rows.size());
        products.rows.push_back({std::string(code), {}, false});
      }
      Product& p = products.rows[*at];
      p.name = prd->trimmed("name");
      p.lotwise = prd->logical("lotwise");
    }
  }
  // The rank of each product's (name, code) and of its (name + " ***",
  // code): the list sorts on these.
  std::vector<std::uint32_t> rank(2 * products.rows.size());
  {
    std::vector<std::pair<std::string, std::uint32_t>> names;
    names.reserve(rank.size());
    for (std::uint32_t i = 0; i < products.rows.size(); ++i) {
      names.emplace_back(products.rows[i].name, 2 * i);
      names.emplace_back(products.rows[i].name + " ***", 2 * i + 1);
    }
    std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return products.rows[a.second / 2].code < products.rows[b.second / 2].code;
    });
    for (std::uint32_t r = 0; r < names.size(); ++r) rank[names[r].second] = r;
  }
  MasterProducts master;
  readMaster(tableOf(session, "BATCH"), products, codes, master);
  SerialCheck out;
  {
    SerialRows serials;
    readSerialRows(tableOf(session, "tpurld"), master, products, codes, serials);
    checkLines(tableOf(session, "tpurl"), serials, products, codes, rank, false, out.purchase);
  }
  {
    SerialRows serials;
    readSerialRows(tableOf(session, "twsld"), master, products, codes, serials);
    checkLines(tableOf(session, "twsll"), serials, products, codes, rank, true, out.sales);
  }
  return out;
}

void printSerialCheckList(report::xmlobj& x, const SerialCheck& check, const std::string& serialWord) {
  x.nocolums = 5;
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.ar = 6;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const char* headings[] = {"PRODUCT", "QTY", "QTY FEEDED", "BILL NO", "DATE"};
  const double widths[] = {200, 60, 60, 60, 60};
  for (long i = 0; i < 5; ++i) {
    r.colhdng1[i + 1] = headings[i];
    r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
    r.colidx(i + 1, 2) = Value(widths[i]);
  }
  r.hdng = upper(serialWord) + " CHECK LIST";
  x.pg_head();
  section(x, "PURCHASE DETAILS", check.purchase);
  section(x, "SALES DETAILS", check.sales);
  line(x, {Value(), Value(), Value(), Value(), Value()}, kBold);
}

}  // namespace orv::programs::stock
