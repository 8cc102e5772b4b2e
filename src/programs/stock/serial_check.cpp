#include "programs/stock/serial_check.h"

#include <algorithm>
#include <map>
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

// What the serial rows of one line key hold.
struct LineSerials {
  Decimal qty;                        // every row with the key
  std::vector<std::string> products;  // distinct products the rows name, own and master's
};

void addProduct(LineSerials& s, std::string code) {
  if (std::find(s.products.begin(), s.products.end(), code) == s.products.end()) s.products.push_back(std::move(code));
}

// One pass over a serial table: the quantity by document and line key, and
// by line key alone the products its rows name.
struct SerialRows {
  std::unordered_map<std::string, Decimal> byLine;  // unq + "|" + eunq
  std::unordered_map<std::string, LineSerials> byKey;  // eunq
};

SerialRows readSerialRows(Table* rows, const std::unordered_map<std::string, std::string>& masterProduct) {
  SerialRows out;
  if (rows == nullptr) return out;
  rows->setFilter({});
  rows->setOrder("");
  const int fUnq = rows->fieldIndex("unq"), fEunq = rows->fieldIndex("eunq"), fPrd = rows->fieldIndex("f_mprd"),
            fBatch = rows->fieldIndex("f_mbatch"), fQty = rows->fieldIndex("qty");
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    const Record r = rows->record();
    const std::string eunq = trimmed(r.raw(fEunq));
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    Decimal& line = out.byLine[trimmed(r.raw(fUnq)) + "|" + eunq];
    line = line + qty;
    LineSerials& s = out.byKey[eunq];
    s.qty = s.qty + qty;
    addProduct(s, trimmed(r.raw(fPrd)));
    const auto master = masterProduct.find(trimmed(r.raw(fBatch)));
    // A serial master row that does not exist counts as another product.
    addProduct(s, master == masterProduct.end() ? std::string("\x01") : master->second);
  }
  return out;
}

void checkLines(Table* lines, const SerialRows& serials, const std::unordered_map<std::string, Product>& products,
                bool salesSide, std::vector<SerialMismatch>& out) {
  if (lines == nullptr) return;
  lines->setFilter({});
  lines->setOrder("");
  const int fUnq = lines->fieldIndex("unq"), fEunq = lines->fieldIndex("eunq"), fPrd = lines->fieldIndex("f_mprd"),
            fQty = lines->fieldIndex("qty"), fBn = lines->fieldIndex("bn"), fDate = lines->fieldIndex("date"),
            fBook = lines->fieldIndex("f_mbook");
  for (lines->goTop(); !lines->eof(); lines->skip()) {
    const Record r = lines->record();
    const std::string code = trimmed(r.raw(fPrd));
    const auto product = products.find(code);
    if (product == products.end() || !product->second.lotwise) continue;
    const std::string eunq = trimmed(r.raw(fEunq));
    const Decimal qty = Decimal::ofStored(r.raw(fQty));
    const std::string bn = trimmed(r.raw(fBn)), date = std::string(r.raw(fDate));
    const auto line = serials.byLine.find(trimmed(r.raw(fUnq)) + "|" + eunq);
    const Decimal serialQty = line == serials.byLine.end() ? Decimal() : line->second;
    if (qty != serialQty) out.push_back({code, product->second.name, qty, serialQty, bn, date});
    const auto key = serials.byKey.find(eunq);
    if (key == serials.byKey.end()) continue;
    const bool otherProduct = std::any_of(key->second.products.begin(), key->second.products.end(),
                                          [&](const std::string& p) { return p != code; });
    if (!otherProduct) continue;
    const bool creditNote = salesSide && trimmed(r.raw(fBook)) == "SCR";
    out.push_back({code, product->second.name + " ***", qty, key->second.qty, creditNote ? "SR/" + bn : bn, date});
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
  std::unordered_map<std::string, Product> products;
  if (Table* prd = tableOf(session, "prd")) {
    prd->setFilter({});
    prd->setOrder("");
    for (prd->goTop(); !prd->eof(); prd->skip())
      products[prd->trimmed("code")] = {prd->trimmed("name"), prd->logical("lotwise")};
  }
  std::unordered_map<std::string, std::string> masterProduct;
  if (Table* batch = tableOf(session, "BATCH")) {
    batch->setFilter({});
    batch->setOrder("");
    const int fCode = batch->fieldIndex("code"), fPrd = batch->fieldIndex("f_mprd");
    for (batch->goTop(); !batch->eof(); batch->skip()) {
      const Record r = batch->record();
      masterProduct.emplace(trimmed(r.raw(fCode)), trimmed(r.raw(fPrd)));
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
