#include "programs/stock/serial_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/table.h"
#include "lib/date.h"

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
  void reserve(std::size_t n) { numbers_.reserve(n); }
  const T* find(std::string_view code) const {
    if (const auto n = number(code)) return in(numbers_, *n);
    if (const auto b = bytes(code)) return in(short_, *b);
    const auto it = texts_.find(code);
    return it == texts_.end() ? nullptr : &it->second;
  }
  T& operator[](std::string_view code) {
    if (const auto n = number(code)) return numbers_[*n];
    if (const auto b = bytes(code)) return short_[*b];
    auto it = texts_.find(code);
    if (it == texts_.end()) it = texts_.emplace(std::string(code), T{}).first;
    return it->second;
  }

 private:
  using Numbers = std::unordered_map<std::uint64_t, T>;
  static const T* in(const Numbers& m, std::uint64_t k) {
    const auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
  }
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
  Numbers numbers_, short_;
  TextMap<T> texts_;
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

// One pass over a serial table: by line key, the quantity by document and
// the products its rows name.
CodeMap<LineSerials> readSerialRows(Table* rows, const CodeMap<std::string>& masterProduct) {
  CodeMap<LineSerials> out;
  if (rows == nullptr) return out;
  rows->setFilter({});
  rows->setOrder("");
  out.reserve(rows->recordCount());
  const int fUnq = rows->fieldIndex("unq"), fEunq = rows->fieldIndex("eunq"), fPrd = rows->fieldIndex("f_mprd"),
            fBatch = rows->fieldIndex("f_mbatch"), fQty = rows->fieldIndex("qty");
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    const Record r = rows->record();
    const std::string_view eunq = engine::trim(r.raw(fEunq)), unq = engine::trim(r.raw(fUnq));
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    LineSerials& s = out[eunq];
    s.qty = s.qty + qty;
    s.add(unq, qty);
    nameProduct(s, engine::trim(r.raw(fPrd)));
    const std::string* master = masterProduct.find(engine::trim(r.raw(fBatch)));
    nameProduct(s, master == nullptr ? kNoSuchSerial : std::string_view(*master));
  }
  return out;
}

void checkLines(Table* lines, const CodeMap<LineSerials>& serials, const CodeMap<Product>& products, bool salesSide,
                std::vector<SerialMismatch>& out) {
  if (lines == nullptr) return;
  lines->setFilter({});
  lines->setOrder("");
  const int fUnq = lines->fieldIndex("unq"), fEunq = lines->fieldIndex("eunq"), fPrd = lines->fieldIndex("f_mprd"),
            fQty = lines->fieldIndex("qty"), fBn = lines->fieldIndex("bn"), fDate = lines->fieldIndex("date"),
            fBook = lines->fieldIndex("f_mbook");
  for (lines->goTop(); !lines->eof(); lines->skip()) {
    const Record r = lines->record();
    const std::string_view code = engine::trim(r.raw(fPrd));
    const Product* product = products.find(code);
    if (product == nullptr || !product->lotwise) continue;
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    const LineSerials* key = serials.find(engine::trim(r.raw(fEunq)));
    Decimal serialQty;
    if (key != nullptr) serialQty = key->qtyOf(engine::trim(r.raw(fUnq)));
    const bool quantityDiffers = qty != serialQty;
    const bool otherProduct = key != nullptr && (key->mixed || key->product != code);
    if (!quantityDiffers && !otherProduct) continue;
    const std::string bn = trimmed(r.raw(fBn)), date = std::string(r.raw(fDate));
    if (quantityDiffers) out.push_back({std::string(code), product->name, qty, serialQty, bn, date});
    if (!otherProduct) continue;
    const bool creditNote = salesSide && engine::trim(r.raw(fBook)) == "SCR";
    out.push_back({std::string(code), product->name + " ***", qty, key->qty,
                   creditNote ? "SR/" + bn : bn, date});
  }
  // The list's order: name (without trailing blanks), code, date, bill.
  std::stable_sort(out.begin(), out.end(), [](const SerialMismatch& a, const SerialMismatch& b) {
    return std::tie(a.name, a.product, a.date, a.bn) < std::tie(b.name, b.product, b.date, b.bn);
  });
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
  CodeMap<std::string> masterProduct;
  if (Table* batch = tableOf(session, "BATCH")) {
    batch->setFilter({});
    batch->setOrder("");
    const int fCode = batch->fieldIndex("code"), fPrd = batch->fieldIndex("f_mprd");
    masterProduct.reserve(batch->recordCount());
    for (batch->goTop(); !batch->eof(); batch->skip()) {
      const Record r = batch->record();
      masterProduct[engine::trim(r.raw(fCode))] = trimmed(r.raw(fPrd));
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
