#include "programs/lines/line_parts.h"

#include <algorithm>
#include <unordered_map>

#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::lines {

namespace {

using inv::DocumentKind;

// Characters as the user counts them (UTF-8 continuation bytes not counted).
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string trimmedRaw(std::string_view raw) { return std::string(engine::trim(raw)); }

// A stored number field, exactly as its text holds it.
Decimal storedNumber(std::string_view raw) { return Decimal::ofStored(raw); }

// The field positions of a table, -1 for a field it lacks.
int at(const engine::Table& t, const char* field) { return t.fieldIndex(field); }

std::string_view rawOf(const engine::Record& r, int field) { return field < 0 ? std::string_view() : r.raw(field); }

bool logicalRaw(std::string_view raw) {
  const std::string_view t = engine::trim(raw);
  return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
}

struct ProductRow {
  std::string icode, name, hsn;
  Decimal qty;
  bool service = false;
};

// Every product not kept per serial, by code, in one read of the master.
std::unordered_map<std::string, ProductRow> productsNotSerialWise(Session& session) {
  std::unordered_map<std::string, ProductRow> out;
  engine::Table* prd = session.workspace().byAlias("prd");
  if (prd == nullptr) return out;
  engine::TablePlace keep(*prd);
  prd->setOrder("");
  const int code = at(*prd, "code"), icode = at(*prd, "icode"), name = at(*prd, "name"), hsn = at(*prd, "hsncode"),
            lotwise = at(*prd, "lotwise"), servprd = at(*prd, "servprd"), qty = at(*prd, "qty");
  out.reserve(prd->recordCount());
  for (prd->goTop(); !prd->eof(); prd->skip()) {
    const engine::Record r = prd->record();
    if (logicalRaw(rawOf(r, lotwise))) continue;
    ProductRow row{trimmedRaw(rawOf(r, icode)), r.trimmed("name"), trimmedRaw(rawOf(r, hsn)),
                   storedNumber(rawOf(r, qty)), logicalRaw(rawOf(r, servprd))};
    out.emplace(trimmedRaw(rawOf(r, code)), std::move(row));
  }
  return out;
}

bool byNumberThenName(const PartsItem& a, const PartsItem& b) {
  if (a.icode != b.icode) return a.icode < b.icode;
  return a.name < b.name;
}

}  // namespace

std::optional<PartsRefusal> partsInputRefusal(const PartsInput& in) {
  if (in.call) {
    if (characters(in.callno) > static_cast<std::size_t>(kCallNoWidth)) return PartsRefusal{kCallNoTooLong, "Call No."};
    if (Date::fromDisplay(engine::trim(in.callDate)).empty()) return PartsRefusal{kCallDateInvalid, "Call Date"};
  }
  if (in.gross) {
    if (in.grossRate.negative()) return PartsRefusal{kGrossNegative, "Gross Rate"};
    if (in.discPercent.negative() || in.discPercent > Decimal::whole(100)) return PartsRefusal{kDiscOutOfRange, "Disc."};
  }
  if (characters(in.remark) > static_cast<std::size_t>(kRemarkWidth)) return PartsRefusal{kRemarkTooLong, "Remark"};
  return std::nullopt;
}

bool callBoxesShown(DocumentKind kind) {
  return kind == DocumentKind::SLI || kind == DocumentKind::SIP || kind == DocumentKind::SJC;
}

bool storesCall(std::string_view bookCode) { return engine::trim(bookCode).starts_with('S'); }

bool rateChangeLogged(DocumentKind kind) { return kind == DocumentKind::SLI || kind == DocumentKind::SIP; }

RateChange rateChange(const Decimal& reference, const Decimal& newRate) {
  return {reference.rounded(2), newRate.rounded(2)};
}

Decimal autoTaxRate(bool purchaseBill, const Decimal& cstPercent, const Decimal& vatPercent,
                    const Decimal& categoryRate) {
  if (!purchaseBill) return categoryRate;
  return cstPercent.isZero() ? vatPercent : cstPercent;
}

AutoFigures autoFigures(const Decimal& inclusive, std::string_view categoryCode, const Decimal& taxRate,
                        const Decimal& typedGross, const Decimal& discPercent, const Decimal& qty) {
  AutoFigures f;
  f.gross = typedGross.rounded(2);
  if (!inclusive.isZero()) {
    if (engine::trim(categoryCode).starts_with('T')) {
      const Decimal divisor = Decimal::whole(100) + taxRate;
      if (!taxRate.isZero() && !divisor.isZero())
        f.gross = Decimal::quotient(inclusive * Decimal::whole(100), divisor, 2);
    } else {
      f.gross = inclusive.rounded(2);
    }
  }
  f.discount = discPercent.isZero() ? Amount() : Amount::of(f.gross).percent(discPercent);
  f.rate = f.gross - f.discount.toDecimal();
  f.amount = Amount::product(qty, f.rate);
  return f;
}

PartsPercents autoTaxPercents(DocumentKind kind, std::string_view categoryCode, const Decimal& categoryRate,
                              const Decimal& categoryCst, bool partyOutOfState) {
  PartsPercents p;
  if (engine::trim(categoryCode).starts_with('F')) return p;
  if (kind == DocumentKind::PUR || kind == DocumentKind::POB) {
    if (!categoryCst.isZero() || partyOutOfState)
      p.cst = categoryCst;
    else
      p.vat = categoryRate;
  } else {
    p.vat = categoryRate;
  }
  return p;
}

std::vector<PartsItem> serviceItems(Session& session) {
  const auto products = productsNotSerialWise(session);
  std::unordered_map<std::string, Decimal> branchStock;
  if (engine::Table* stock = session.workspace().byAlias("tbrstk")) {
    engine::TablePlace keep(*stock);
    stock->setOrder("");
    const std::string branch = session.globals().branchcode;
    const int prd = at(*stock, "f_mprd"), brnch = at(*stock, "f_mbrnch"), qty = at(*stock, "qty");
    for (stock->goTop(); !stock->eof(); stock->skip()) {
      const engine::Record r = stock->record();
      if (engine::trim(rawOf(r, brnch)) != branch) continue;
      branchStock[trimmedRaw(rawOf(r, prd))] = storedNumber(rawOf(r, qty));
    }
  }
  std::vector<PartsItem> out;
  out.reserve(products.size());
  for (const auto& [code, p] : products) {
    PartsItem item;
    item.icode = p.icode;
    item.name = p.name;
    item.product = code;
    item.hsn = p.hsn;
    item.service = p.service;
    if (auto it = branchStock.find(code); it != branchStock.end()) item.stock = it->second;
    out.push_back(std::move(item));
  }
  std::sort(out.begin(), out.end(), [](const PartsItem& a, const PartsItem& b) {
    if (byNumberThenName(a, b) || byNumberThenName(b, a)) return byNumberThenName(a, b);
    return a.product < b.product;
  });
  return out;
}

std::vector<PartsItem> autoItems(Session& session) {
  const auto products = productsNotSerialWise(session);
  std::unordered_map<std::string, std::string> packNames;
  if (engine::Table* packs = session.workspace().byAlias("mpack")) {
    engine::TablePlace keep(*packs);
    packs->setOrder("");
    const int code = at(*packs, "code"), name = at(*packs, "name");
    for (packs->goTop(); !packs->eof(); packs->skip()) {
      const engine::Record r = packs->record();
      packNames[trimmedRaw(rawOf(r, code))] = r.trimmed("name");
    }
  }
  // The price rows of each product and pack, newest first.
  struct Price {
    std::string effdate, code;
    Decimal netprice;
  };
  std::unordered_map<std::string, std::vector<Price>> prices;
  if (engine::Table* rate = session.workspace().byAlias("rate")) {
    engine::TablePlace keep(*rate);
    rate->setOrder("");
    const int code = at(*rate, "code"), prd = at(*rate, "f_mprd"), pack = at(*rate, "f_mpack"),
              eff = at(*rate, "effdate"), net = at(*rate, "netprice");
    for (rate->goTop(); !rate->eof(); rate->skip()) {
      const engine::Record r = rate->record();
      std::string key = trimmedRaw(rawOf(r, prd));
      if (!products.contains(key)) continue;
      key += '\x1f';
      key += engine::trim(rawOf(r, pack));
      prices[key].push_back({trimmedRaw(rawOf(r, eff)), trimmedRaw(rawOf(r, code)), storedNumber(rawOf(r, net))});
    }
    for (auto& [key, rows] : prices)
      std::sort(rows.begin(), rows.end(), [](const Price& a, const Price& b) {
        return a.effdate != b.effdate ? a.effdate > b.effdate : a.code > b.code;
      });
  }
  std::vector<PartsItem> out;
  if (engine::Table* mprdp = session.workspace().byAlias("mprdp")) {
    engine::TablePlace keep(*mprdp);
    mprdp->setOrder("");
    const int code = at(*mprdp, "code"), pack = at(*mprdp, "f_mpack");
    out.reserve(mprdp->recordCount());
    for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
      const engine::Record r = mprdp->record();
      const std::string product = trimmedRaw(rawOf(r, code));
      const auto p = products.find(product);
      if (p == products.end()) continue;
      PartsItem item;
      item.icode = p->second.icode;
      item.name = p->second.name;
      item.product = product;
      item.hsn = p->second.hsn;
      item.service = p->second.service;
      item.pack = trimmedRaw(rawOf(r, pack));
      const auto name = packNames.find(item.pack);
      item.packName = name != packNames.end() ? name->second : item.pack;
      item.stock = p->second.qty;
      const auto priced = prices.find(product + '\x1f' + item.pack);
      if (priced == prices.end()) {
        out.push_back(std::move(item));
        continue;
      }
      for (const Price& price : priced->second) {
        PartsItem row = item;
        row.priced = true;
        row.netprice = price.netprice;
        out.push_back(std::move(row));
      }
    }
  }
  // Item number, then name; a product's packs and prices keep their order.
  std::stable_sort(out.begin(), out.end(), byNumberThenName);
  return out;
}

int itemByPrefix(const std::vector<PartsItem>& items, std::string_view prefix) {
  const std::string_view p = engine::trim(prefix);
  if (p.empty()) return -1;
  const auto upper = [](unsigned char ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& code = items[i].icode;
    if (code.size() < p.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < p.size() && same; ++k) same = upper(code[k]) == upper(p[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

std::string nameWithHsn(const PartsItem& item) { return item.name + "," + item.hsn; }

}  // namespace orv::programs::lines
