#include "programs/stock/serial_check.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/word_map.h"

namespace orv::programs::stock {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

Table* tableOf(Session& session, std::string_view alias) { return session.workspace().byAlias(alias); }

struct Product {
  std::string name;
  bool lotwise = false;
};

// Lookups by a field's trimmed text without making a string of it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// A map by code without a string made per lookup: a code of digits only
// (line keys, serial codes) is held as a number with its length, so "0001"
// and "001" stay apart; any other code of up to eight characters as its
// bytes; a longer one as its text.
template <typename T>
class CodeMap {
 public:
  // Room for `n` codes of either kind.
  void reserve(std::size_t n) {
    numbers_.reserve(n);
    short_.reserve(n);
  }
  std::size_t size() const { return values_.size(); }
  const T* find(std::string_view code) const {
    const std::uint32_t* at = nullptr;
    if (const auto n = number(code)) {
      at = numbers_.find(*n);
    } else if (const auto b = bytes(code)) {
      at = short_.find(*b);
    } else {
      const auto it = texts_.find(code);
      if (it != texts_.end()) at = &it->second;
    }
    return at == nullptr ? nullptr : &values_[*at];
  }
  // Asks for the cache line where a lookup of `code` starts.
  void prefetch(std::string_view code) const {
    if (const auto n = number(code)) {
      numbers_.prefetch(*n);
    } else if (const auto b = bytes(code)) {
      short_.prefetch(*b);
    }
  }
  // The i-th code first met and its value.
  std::string_view codeAt(std::size_t i) const { return codes_[i]; }
  T& valueAt(std::size_t i) { return values_[i]; }
  // A reference valid until the next new code.
  T& operator[](std::string_view code) {
    const std::uint32_t next = static_cast<std::uint32_t>(values_.size());
    std::uint32_t at;
    if (const auto n = number(code)) {
      at = *numbers_.emplace(*n, next).first;
    } else if (const auto b = bytes(code)) {
      at = *short_.emplace(*b, next).first;
    } else {
      at = texts_.emplace(std::string(code), next).first->second;
    }
    if (at == next) {
      values_.emplace_back();
      codes_.emplace_back(code);
    }
    return values_[at];
  }
  // Every code with its value, in the order the codes were first met.
  template <typename F>
  void forEach(F&& f) {
    for (std::size_t i = 0; i < values_.size(); ++i) f(std::string_view(codes_[i]), values_[i]);
  }

 private:
  static std::optional<std::uint64_t> number(std::string_view code) {
    if (code.empty() || code.size() > 17) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : code) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v * 32 + code.size();
  }
  static std::optional<std::uint64_t> bytes(std::string_view code) {
    if (code.size() > 8 || code.find('\0') != std::string_view::npos) return std::nullopt;
    std::uint64_t v = 0;
    std::memcpy(&v, code.data(), code.size());
    return v;
  }
  WordMap<std::uint32_t> numbers_, short_;
  TextMap<std::uint32_t> texts_;
  std::deque<T> values_;
  std::deque<std::string> codes_;
};

// What the serial rows of one line key hold.
struct LineSerials {
  Decimal qty;  // every row with the key
  // The quantity by document: almost always one, held in place.
  std::string document;
  Decimal documentQty;
  std::vector<std::pair<std::string, Decimal>> otherDocuments;
  Decimal qtyOf(std::string_view unq) const {
    if (unq == document) return documentQty;
    for (const auto& [doc, q] : otherDocuments)
      if (doc == unq) return q;
    return Decimal();
  }
  void add(std::string_view unq, const Decimal& q) {
    if (!named) document = unq;  // the first row of the key (its product is named after)
    if (unq == document) {
      documentQty = documentQty + q;
      return;
    }
    for (auto& [doc, sum] : otherDocuments)
      if (doc == unq) {
        sum = sum + q;
        return;
      }
    otherDocuments.emplace_back(std::string(unq), q);
  }
  std::string product;  // the first product a row names, its own or its master row's
  bool named = false;   // a product was named
  bool mixed = false;   // the rows name more than one product
};

void nameProduct(LineSerials& s, std::string_view code) {
  if (!s.named) {
    s.product = code;
    s.named = true;
    return;
  }
  if (code != s.product) s.mixed = true;
}

// A serial master row that does not exist stands for another product.
constexpr std::string_view kNoSuchSerial = "\x01";

// The rows of a later part of the table folded into what the earlier
// parts gathered for the same key, as if read after them.
void fold(LineSerials& into, LineSerials&& later) {
  if (!into.named) {
    into = std::move(later);
    return;
  }
  if (!later.named) return;  // no row
  // Its documents in the order their rows came, each with its sum; its
  // products all the first one unless mixed.
  into.qty = into.qty + later.qty;
  into.add(later.document, later.documentQty);
  for (const auto& [doc, q] : later.otherDocuments) into.add(doc, q);
  nameProduct(into, later.product);
  if (later.mixed) into.mixed = true;
}

constexpr unsigned kParts = 4;

// How many codes ahead a fold asks for its entries.
constexpr std::size_t kAhead = 8;

// Folds every code of `from` into `into` in the order they were first met
// (values asked for a few codes ahead: the codes of a part come in no order
// of `into`'s slots).
template <typename T, typename F>
void foldAll(CodeMap<T>& into, CodeMap<T>& from, F&& f) {
  const std::size_t n = from.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) into.prefetch(from.codeAt(i + kAhead));
    f(into[from.codeAt(i)], from.valueAt(i));
  }
}

// One pass over a serial table: by line key, the quantity by document and
// the products its rows name. The table is read in parts on threads of
// their own, folded together in record order.
// The serial master's product of each code: the product codes once, the
// serials naming them by their place.
struct MasterProducts {
  CodeMap<std::uint32_t> productOf;  // serial code -> entry in `products`
  std::vector<std::string> products;
  const std::string* find(std::string_view serial) const {
    const std::uint32_t* at = productOf.find(serial);
    return at == nullptr ? nullptr : &products[*at];
  }
};

CodeMap<LineSerials> readSerialRows(Table* rows, const MasterProducts& masterProduct) {
  if (rows == nullptr) return {};
  rows->setFilter({});
  rows->setOrder("");
  const int fUnq = rows->fieldIndex("unq"), fEunq = rows->fieldIndex("eunq"), fPrd = rows->fieldIndex("f_mprd"),
            fBatch = rows->fieldIndex("f_mbatch"), fQty = rows->fieldIndex("qty");
  std::vector<CodeMap<LineSerials>> parts(kParts);
  for (auto& p : parts) p.reserve(rows->recordCount() / kParts + 16);
  engine::query::scanRecords(*rows, kParts, [&](unsigned part, const Record& r) {
    const std::string_view eunq = engine::trim(r.raw(fEunq)), unq = engine::trim(r.raw(fUnq));
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    LineSerials& s = parts[part][eunq];
    s.qty = s.qty + qty;
    s.add(unq, qty);
    nameProduct(s, engine::trim(r.raw(fPrd)));
    const std::string* master = masterProduct.find(engine::trim(r.raw(fBatch)));
    nameProduct(s, master == nullptr ? kNoSuchSerial : std::string_view(*master));
  });
  CodeMap<LineSerials> out = std::move(parts.front());
  {
    std::size_t n = out.size();
    for (std::size_t k = 1; k < parts.size(); ++k) n += parts[k].size();
    out.reserve(n);
  }
  for (std::size_t k = 1; k < parts.size(); ++k)
    foldAll(out, parts[k], [](LineSerials& into, LineSerials& later) { fold(into, std::move(later)); });
  return out;
}

// The first eight bytes of a text as a number that orders as the texts do
// (bytes unsigned, a shorter text padded with zero bytes): two texts whose
// words differ compare as their words.
std::uint64_t orderWord(std::string_view text) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < 8; ++i)
    w = (w << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return w;
}

void checkLines(Table* lines, const CodeMap<LineSerials>& serials, const CodeMap<Product>& products, bool salesSide,
                std::vector<SerialMismatch>& out) {
  if (lines == nullptr) return;
  lines->setFilter({});
  lines->setOrder("");
  const int fUnq = lines->fieldIndex("unq"), fEunq = lines->fieldIndex("eunq"), fPrd = lines->fieldIndex("f_mprd"),
            fQty = lines->fieldIndex("qty"), fBn = lines->fieldIndex("bn"), fDate = lines->fieldIndex("date"),
            fBook = lines->fieldIndex("f_mbook");
  // Parts on threads of their own, their findings joined in record order.
  std::vector<std::vector<SerialMismatch>> parts(kParts);
  engine::query::scanRecords(*lines, kParts, [&](unsigned part, const Record& r) {
    const std::string_view code = engine::trim(r.raw(fPrd));
    const Product* product = products.find(code);
    if (product == nullptr || !product->lotwise) return;
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    const LineSerials* key = serials.find(engine::trim(r.raw(fEunq)));
    Decimal serialQty;
    if (key != nullptr) serialQty = key->qtyOf(engine::trim(r.raw(fUnq)));
    const bool quantityDiffers = qty != serialQty;
    const bool otherProduct = key != nullptr && (key->mixed || key->product != code);
    if (!quantityDiffers && !otherProduct) return;
    std::vector<SerialMismatch>& found = parts[part];
    const std::string bn = trimmed(r.raw(fBn)), date = std::string(r.raw(fDate));
    if (quantityDiffers) found.push_back({std::string(code), product->name, qty, serialQty, bn, date});
    if (!otherProduct) return;
    const bool creditNote = salesSide && engine::trim(r.raw(fBook)) == "SCR";
    found.push_back({std::string(code), product->name + " ***", qty, key->qty, creditNote ? "SR/" + bn : bn, date});
  });
  std::size_t n = out.size();
  for (const auto& p : parts) n += p.size();
  out.reserve(n);
  for (auto& p : parts) std::move(p.begin(), p.end(), std::back_inserter(out));
  // The list's order: name (without trailing blanks), code, date, bill.
  // Each (name, code) is ranked once, so that rows sort on numbers and
  // compare texts only for the bill of one group and date.
  struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
      return std::hash<std::string_view>{}(p.first) * 31 + std::hash<std::string_view>{}(p.second);
    }
  };
  std::unordered_map<std::pair<std::string_view, std::string_view>, std::uint32_t, PairHash> groups;
  std::vector<std::uint32_t> groupOf(out.size());
  std::vector<std::pair<std::string_view, std::string_view>> distinct;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto [it, added] =
        groups.emplace(std::pair<std::string_view, std::string_view>(out[i].name, out[i].product),
                       static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(it->first);
    groupOf[i] = it->second;
  }
  std::vector<std::uint32_t> byName(distinct.size());
  for (std::uint32_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
  std::vector<std::uint32_t> rank(distinct.size());
  for (std::uint32_t r = 0; r < byName.size(); ++r) rank[byName[r]] = r;
  // The date and the bill carry their first eight bytes as numbers in the
  // texts' own order, so that the sort compares rows without reaching them;
  // the texts themselves decide only when those are equal.
  struct Place {
    std::uint32_t rank, at;
    std::uint64_t date, bn;
  };
  std::vector<Place> at(out.size());
  for (std::uint32_t i = 0; i < at.size(); ++i)
    at[i] = {rank[groupOf[i]], i, orderWord(out[i].date), orderWord(out[i].bn)};
  std::sort(at.begin(), at.end(), [&](const Place& x, const Place& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.date != y.date) return x.date < y.date;
    if (x.bn != y.bn) return x.bn < y.bn;
    const SerialMismatch& a = out[x.at];
    const SerialMismatch& b = out[y.at];
    if (a.date != b.date) return a.date < b.date;
    if (a.bn != b.bn) return a.bn < b.bn;
    return x.at < y.at;  // equal rows keep their order
  });
  std::vector<SerialMismatch> sorted;
  sorted.reserve(out.size());
  for (const Place& p : at) sorted.push_back(std::move(out[p.at]));
  out = std::move(sorted);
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
  CodeMap<Product> products;
  if (Table* prd = tableOf(session, "prd")) {
    prd->setFilter({});
    prd->setOrder("");
    for (prd->goTop(); !prd->eof(); prd->skip())
      products[prd->trimmed("code")] = Product{prd->trimmed("name"), prd->logical("lotwise")};
  }
  // The serial master read in parts on threads of their own; a code on
  // two rows takes the later row's product, as reading in record order.
  MasterProducts masterProduct;
  if (Table* batch = tableOf(session, "BATCH")) {
    batch->setFilter({});
    batch->setOrder("");
    const int fCode = batch->fieldIndex("code"), fPrd = batch->fieldIndex("f_mprd");
    struct Part {
      CodeMap<std::uint32_t> productOf;  // entries of this part's products
      std::vector<std::string> products;
      TextMap<std::uint32_t> productAt;
    };
    std::vector<Part> parts(kParts);
    for (Part& p : parts) p.productOf.reserve(batch->recordCount() / kParts + 16);
    engine::query::scanRecords(*batch, kParts, [&](unsigned part, const Record& r) {
      Part& p = parts[part];
      const std::string_view product = engine::trim(r.raw(fPrd));
      auto it = p.productAt.find(product);
      if (it == p.productAt.end()) {
        it = p.productAt.emplace(std::string(product), static_cast<std::uint32_t>(p.products.size())).first;
        p.products.emplace_back(product);
      }
      p.productOf[engine::trim(r.raw(fCode))] = it->second;
    });
    TextMap<std::uint32_t> productAt;
    std::size_t codes = 0;
    for (const Part& p : parts) codes += p.productOf.size();
    masterProduct.productOf.reserve(codes);
    for (Part& p : parts) {
      std::vector<std::uint32_t> renamed(p.products.size());
      for (std::size_t i = 0; i < p.products.size(); ++i) {
        auto it = productAt.find(p.products[i]);
        if (it == productAt.end()) {
          it = productAt.emplace(p.products[i], static_cast<std::uint32_t>(masterProduct.products.size())).first;
          masterProduct.products.push_back(p.products[i]);
        }
        renamed[i] = it->second;
      }
      foldAll(masterProduct.productOf, p.productOf, [&](std::uint32_t& into, std::uint32_t at) { into = renamed[at]; });
    }
  }
  SerialCheck out;
  checkLines(tableOf(session, "tpurl"), readSerialRows(tableOf(session, "tpurld"), masterProduct), products, false,
             out.purchase);
  checkLines(tableOf(session, "twsll"), readSerialRows(tableOf(session, "twsld"), masterProduct), products, true,
             out.sales);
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
