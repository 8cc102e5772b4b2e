/*
 * Builds the item lists of the parts line screens and works out their checks and figures. Both
 * list builders start from productsNotSerialWise, which reads the product master once, sorts it
 * and maps each code to its row's index. The other tables are then read once each and matched in
 * memory through codeKey, so no table is searched per product. A table that is not open counts as
 * empty there. The checks and the figure functions depend on their arguments alone and touch no
 * table.
 */
#include "programs/lines/line_parts.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::lines {

namespace {

using inv::DocumentKind;

// Characters as the user counts them (UTF-8 continuation bytes not counted).
std::size_t characters(std::string_view text) {
  // A UTF-8 continuation byte has the bits 10xxxxxx, so an accented letter stored as C3 A9 counts
  // once.
  std::size_t n = 0;
  for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string trimmedRaw(std::string_view raw) { return std::string(engine::trim(raw)); }

// A stored number field, exactly as its text holds it.
Decimal storedNumber(std::string_view raw) { return Decimal::ofStored(raw); }

// The field positions of a table, -1 for a field it lacks.
int at(const engine::Table& t, const char* field) { return t.fieldIndex(field); }

// A missing field reads as empty text, so a list can still be built from a table that lacks the
// column.
std::string_view rawOf(const engine::Record& r, int field) { return field < 0 ? std::string_view() : r.raw(field); }

// Only the first character that is not blank decides; a blank or missing field is false.
bool logicalRaw(std::string_view raw) {
  const std::string_view t = engine::trim(raw);
  return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
}

// A master code (C6) as a number, for the lookups of the list builders:
// its characters without the blanks around them (eight at most; the
// masters' codes have six).
std::uint64_t codeKey(std::string_view raw) {
  // Each character takes one byte of the key, the first one highest: "12" gives 0x3132, which is
  // 12594. Blanks are trimmed first, so a padded field and a trimmed code give the same key; a
  // blank code gives 0.
  const std::string_view code = engine::trim(raw);
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < code.size() && i < 8; ++i) key = key << 8 | static_cast<unsigned char>(code[i]);
  return key;
}

// The master's columns both lists need. `qty` is used by autoItems only, as serviceItems takes the
// branch's stock instead.
struct ProductRow {
  std::string code, icode, name, hsn;
  Decimal qty;
  bool service = false;
};

// Every product not kept per serial, in one read of the master, in item
// number order (then name, then code), with its place by code.
struct Products {
  std::vector<ProductRow> rows;
  std::unordered_map<std::uint64_t, int> byCode;
};
Products productsNotSerialWise(Session& session) {
  Products out;
  engine::Table* prd = session.workspace().byAlias("prd");
  if (prd == nullptr) return out;
  {
    engine::TablePlace keep(*prd);
    prd->setOrder("");
    // Positions are looked up once before the loop rather than by name for every record.
    const int code = at(*prd, "code"), icode = at(*prd, "icode"), name = at(*prd, "name"), hsn = at(*prd, "hsncode"),
              lotwise = at(*prd, "lotwise"), servprd = at(*prd, "servprd"), qty = at(*prd, "qty");
    out.rows.reserve(prd->recordCount());
    for (prd->goTop(); !prd->eof(); prd->skip()) {
      const engine::Record r = prd->record();
      // Serial-wise products are left out here, so the later lookups in `byCode` drop their price,
      // pack and stock rows as well.
      if (logicalRaw(rawOf(r, lotwise))) continue;
      out.rows.push_back({trimmedRaw(rawOf(r, code)), trimmedRaw(rawOf(r, icode)),
                          name < 0 ? std::string() : std::string(engine::trim(r.text(name))),
                          trimmedRaw(rawOf(r, hsn)), storedNumber(rawOf(r, qty)), logicalRaw(rawOf(r, servprd))});
    }
  }
  // Sorting must come before `byCode` is filled, because the map holds indexes into `rows`;
  // reordering the rows afterwards would point codes at the wrong products.
  std::sort(out.rows.begin(), out.rows.end(), [](const ProductRow& a, const ProductRow& b) {
    if (a.icode != b.icode) return a.icode < b.icode;
    if (a.name != b.name) return a.name < b.name;
    return a.code < b.code;
  });
  out.byCode.reserve(out.rows.size());
  // emplace keeps the entry already there, so with a repeated code the first row in sorted order
  // is the one found.
  for (std::size_t i = 0; i < out.rows.size(); ++i) out.byCode.emplace(codeKey(out.rows[i].code), static_cast<int>(i));
  return out;
}

// Fills what both lists share; stock, pack and price are left for the caller to set.
PartsItem itemOf(const ProductRow& p) {
  PartsItem item;
  item.icode = p.icode;
  item.name = p.name;
  item.product = p.code;
  item.hsn = p.hsn;
  item.service = p.service;
  return item;
}

}  // namespace

// Checks run in a fixed order and stop at the first failure. Boxes that are not shown are not
// checked, so leftover text in them cannot block the save. The limits themselves pass: 15
// characters of call number and a discount of exactly 0 or 100 are accepted.
std::optional<PartsRefusal> partsInputRefusal(const PartsInput& in) {
  if (in.call) {
    if (characters(in.callno) > static_cast<std::size_t>(kCallNoWidth)) return PartsRefusal{kCallNoTooLong, "Call No."};
    if (Date::fromTyped(in.callDate).empty()) return PartsRefusal{kCallDateInvalid, "Call Date"};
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
  // CST wins when both percentages are set. With both at 0 the result is 0, on which autoFigures
  // keeps the typed gross rate.
  if (!purchaseBill) return categoryRate;
  return cstPercent.isZero() ? vatPercent : cstPercent;
}

// Each figure is built on the one before it, so the order matters. For example, an inclusive rate
// of 118 in a T category at 18 % gives gross 118 x 100 / 118 = 100.00; a 10 % discount is 10.00,
// the rate 90.00, and a quantity of 3 makes the amount 270.00.
AutoFigures autoFigures(const Decimal& inclusive, std::string_view categoryCode, const Decimal& taxRate,
                        const Decimal& typedGross, const Decimal& discPercent, const Decimal& qty) {
  AutoFigures f;
  // The typed gross rate is the starting value and stays unless an inclusive rate replaces it
  // below.
  f.gross = typedGross.rounded(2);
  if (!inclusive.isZero()) {
    if (engine::trim(categoryCode).starts_with('T')) {
      const Decimal divisor = Decimal::whole(100) + taxRate;
      // A tax rate of -100 would make the divisor 0; the gross rate typed is then kept, as it is
      // for a tax rate of 0.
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
  // Tested first, so an F category gives 0 for both whatever the kind of document or the party's
  // state.
  if (engine::trim(categoryCode).starts_with('F')) return p;
  if (kind == DocumentKind::PUR || kind == DocumentKind::POB) {
    // At most one of the two is filled. An out-of-state party with a category whose CST is 0
    // therefore gets 0 for both, not the category's VAT rate.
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
  const Products products = productsNotSerialWise(session);
  // Runs parallel to products.rows: the same index means the same product. A product without a row
  // for the branch keeps the default value.
  std::vector<Decimal> branchStock(products.rows.size());
  if (engine::Table* stock = session.workspace().byAlias("tbrstk")) {
    engine::TablePlace keep(*stock);
    stock->setOrder("");
    const std::string branch = session.globals().branchcode;
    const int prd = at(*stock, "f_mprd"), brnch = at(*stock, "f_mbrnch"), qty = at(*stock, "qty");
    for (stock->goTop(); !stock->eof(); stock->skip()) {
      const engine::Record r = stock->record();
      if (engine::trim(rawOf(r, brnch)) != branch) continue;
      // The quantity is assigned, not added up, so if a product had several rows for the branch
      // the last one read would count.
      if (const auto it = products.byCode.find(codeKey(rawOf(r, prd))); it != products.byCode.end())
        branchStock[static_cast<std::size_t>(it->second)] = storedNumber(rawOf(r, qty));
    }
  }
  std::vector<PartsItem> out;
  out.reserve(products.rows.size());
  for (std::size_t i = 0; i < products.rows.size(); ++i) {
    out.push_back(itemOf(products.rows[i]));
    out.back().stock = branchStock[i];
  }
  return out;
}

// Reads packs, prices and product packs into memory, sorts the last two by product index, then
// joins them. The product index already follows item number order, so sorting on it puts the
// finished list in that order without comparing names again.
std::vector<PartsItem> autoItems(Session& session) {
  const Products products = productsNotSerialWise(session);
  std::unordered_map<std::uint64_t, std::string> packNames;
  if (engine::Table* packs = session.workspace().byAlias("mpack")) {
    engine::TablePlace keep(*packs);
    packs->setOrder("");
    const int code = at(*packs, "code"), name = at(*packs, "name");
    for (packs->goTop(); !packs->eof(); packs->skip()) {
      const engine::Record r = packs->record();
      packNames[codeKey(rawOf(r, code))] = name < 0 ? std::string() : std::string(engine::trim(r.text(name)));
    }
  }
  // The price rows of the listed products: by product (its place in item
  // number order) and pack, newest first.
  struct Price {
    int product;
    std::uint64_t pack;
    std::string effdate, code;
    Decimal netprice;
  };
  std::vector<Price> prices;
  if (engine::Table* rate = session.workspace().byAlias("rate")) {
    engine::TablePlace keep(*rate);
    rate->setOrder("");
    const int code = at(*rate, "code"), prd = at(*rate, "f_mprd"), pack = at(*rate, "f_mpack"),
              eff = at(*rate, "effdate"), net = at(*rate, "netprice");
    prices.reserve(rate->recordCount());
    for (rate->goTop(); !rate->eof(); rate->skip()) {
      const engine::Record r = rate->record();
      const auto p = products.byCode.find(codeKey(rawOf(r, prd)));
      // Prices of products outside the list are dropped before the sort.
      if (p == products.byCode.end()) continue;
      prices.push_back({p->second, codeKey(rawOf(r, pack)), trimmedRaw(rawOf(r, eff)), trimmedRaw(rawOf(r, code)),
                        storedNumber(rawOf(r, net))});
    }
  }
  // Rows of one product and pack end up side by side, which the binary search below depends on.
  // Stored dates compare correctly as text, 20240401 coming after 20240315; on equal dates the
  // higher code comes first.
  std::sort(prices.begin(), prices.end(), [](const Price& a, const Price& b) {
    if (a.product != b.product) return a.product < b.product;
    if (a.pack != b.pack) return a.pack < b.pack;
    return a.effdate != b.effdate ? a.effdate > b.effdate : a.code > b.code;
  });
  // The product packs in item number order; a product's packs as stored.
  struct ProductPack {
    // `order` is the position in which the row was read. std::sort may reorder equal elements, so
    // this number is what keeps a product's packs in stored order.
    int product;
    std::uint32_t order;
    std::uint64_t pack;
    std::string code;
  };
  std::vector<ProductPack> pairs;
  if (engine::Table* mprdp = session.workspace().byAlias("mprdp")) {
    engine::TablePlace keep(*mprdp);
    mprdp->setOrder("");
    const int code = at(*mprdp, "code"), pack = at(*mprdp, "f_mpack");
    pairs.reserve(mprdp->recordCount());
    std::uint32_t order = 0;
    for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
      const engine::Record r = mprdp->record();
      const auto p = products.byCode.find(codeKey(rawOf(r, code)));
      if (p == products.byCode.end()) continue;
      pairs.push_back({p->second, order++, codeKey(rawOf(r, pack)), trimmedRaw(rawOf(r, pack))});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const ProductPack& a, const ProductPack& b) {
    return a.product != b.product ? a.product < b.product : a.order < b.order;
  });
  std::vector<PartsItem> out;
  out.reserve(pairs.size() + prices.size());
  // Each pair gives one row per price. A pair priced on 20240101 and 20240401 gives two rows, the
  // April price first; a pair without a price gives one row with `priced` false.
  for (const ProductPack& pp : pairs) {
    const ProductRow& p = products.rows[static_cast<std::size_t>(pp.product)];
    PartsItem item = itemOf(p);
    item.pack = pp.code;
    const auto name = packNames.find(pp.pack);
    // A pack missing from the pack master shows its code in place of a name.
    item.packName = name != packNames.end() ? name->second : pp.code;
    item.stock = p.qty;
    // Compares product and pack only, so it lands on the first price of the group, which is the
    // newest. The comparison must agree with the leading keys of the sort above.
    const auto first = std::lower_bound(prices.begin(), prices.end(), pp, [](const Price& x, const ProductPack& key) {
      return x.product != key.product ? x.product < key.product : x.pack < key.pack;
    });
    // The search may stop at the end or at the next group, so the pair is checked before it is
    // used.
    if (first == prices.end() || first->product != pp.product || first->pack != pp.pack) {
      out.push_back(std::move(item));
      continue;
    }
    for (auto it = first; it != prices.end() && it->product == pp.product && it->pack == pp.pack; ++it) {
      out.push_back(item);
      out.back().priced = true;
      out.back().netprice = it->netprice;
    }
  }
  return out;
}

// Works as a straight scan in list order, so on an item-number-ordered list "ab" finds AB10 before
// AB2.
int itemByPrefix(const std::vector<PartsItem>& items, std::string_view prefix) {
  const std::string_view p = engine::trim(prefix);
  if (p.empty()) return -1;
  // Folds only the ASCII letters a to z; all other bytes must match exactly.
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
