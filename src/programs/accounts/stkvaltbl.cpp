#include "programs/accounts/stkvaltbl.h"

#include "lib/amount.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/number.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

struct Stock {
  Decimal quantity;
  Decimal openingQty, purchaseQty;
  Amount openingValue, purchaseValue;
};

Decimal quantityOf(const engine::Record& r) {
  return Decimal::ofStored(r.text("qty")) + Decimal::ofStored(r.text("qtyf"));
}

// Line types that never count as stock: kits, charges, descriptions and
// the like; a billed challan line counts through its invoice line.
bool countsAsStock(const engine::Record& r) {
  const std::string t = r.trimmed("ttype");
  if (t == "P" || t == "C" || t == "D" || t == "O" || t == "X" || t == "B" || t == "K") return false;
  return !r.logical("bill");
}

Amount landed(const engine::Record& r) {
  auto a = [&](const char* field) { return Amount::ofStored(r.text(field)); };
  return a("amt") - a("discount") + a("exdamt") + a("cstamt") - a("schamt") - a("tdiscamt");
}

bool startsWithAny(std::string_view book, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (book.substr(0, p.size()) == p) return true;
  return false;
}

}  // namespace

std::map<std::string, double> closingStockValues(Session& session, const std::string& asOn) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  std::unordered_map<std::string, Stock> stock;  // product code + pack code
  auto keyOf = [](const engine::Record& r) { return r.text("f_mprd") + r.text("f_mpack"); };

  if (engine::Table* in = session.workspace().byAlias("tpurl")) {
    KeepPlace keep(*in);
    in->setOrder("");
    for (in->goTop(); !in->eof(); in->skip()) {
      engine::Record r = in->record();
      if (!countsAsStock(r)) continue;
      const std::string book = r.trimmed("f_mbook"), date = r.text("date");
      const Decimal qty = quantityOf(r);
      Stock& s = stock[keyOf(r)];
      if (date < g.dtbegfyr || book == "POB") {
        s.quantity = s.quantity + qty;
        s.openingQty = s.openingQty + qty;
        s.openingValue += landed(r);
      } else if (date > asOn) {
        continue;
      } else if (startsWithAny(book, {"PU", "P0", "P1", "P2", "P3"}) && r.trimmed("ttype") != "R") {
        s.quantity = s.quantity + qty;
        s.purchaseQty = s.purchaseQty + qty;
        s.purchaseValue += landed(r);
      } else if (book == "PGI" || book == "PTI") {
        s.quantity = s.quantity - (qty.negative() ? -qty : qty);
      } else {
        s.quantity = s.quantity + qty;
      }
    }
  }
  for (const char* alias : {"twsll", "topenl"}) {
    engine::Table* out = session.workspace().byAlias(alias);
    if (out == nullptr) continue;
    KeepPlace keep(*out);
    out->setOrder("");
    for (out->goTop(); !out->eof(); out->skip()) {
      engine::Record r = out->record();
      if (!countsAsStock(r) || r.text("date") > asOn) continue;
      Stock& s = stock[keyOf(r)];
      s.quantity = s.quantity - quantityOf(r);
    }
  }

  std::map<std::string, Decimal> values;
  engine::Table* products = session.workspace().byAlias("prd");
  engine::Table* categories = session.workspace().byAlias("stc");
  if (categories) {
    KeepPlace keep(*categories);
    for (categories->goTop(); !categories->eof(); categories->skip()) values[categories->trimmed("code")] = Decimal();
  }
  auto result = [&] {
    std::map<std::string, double> byCategory;
    for (const auto& [code, value] : values) byCategory[code] = Amount::of(value).toNumber();
    return byCategory;
  };
  if (products == nullptr) return result();
  std::unordered_map<std::string, std::pair<std::string, Decimal>> productInfo;  // code -> category, pprice
  {
    KeepPlace keep(*products);
    products->setOrder("");
    for (products->goTop(); !products->eof(); products->skip())
      productInfo[products->text("code")] = {products->trimmed("f_mstcat"), Decimal::ofStored(products->text("pprice"))};
  }
  for (const auto& [key, s] : stock) {
    auto it = productInfo.find(key.substr(0, 6));
    if (it == productInfo.end()) continue;
    if ((s.openingValue + s.purchaseValue).isZero() || (s.openingQty + s.purchaseQty).isZero()) continue;
    // The quantity in stock at the average cost of the period's purchases
    // (else of the opening stock), kept to five decimals; a category's sum
    // is taken to the paisa once, at the end.
    Decimal value;
    if (!s.purchaseQty.isZero())
      value = Decimal::quotient(s.purchaseValue.toDecimal(), s.quantity, s.purchaseQty, 5);
    else if (!s.openingQty.isZero())
      value = Decimal::quotient(s.openingValue.toDecimal(), s.quantity, s.openingQty, 5);
    else
      value = (s.quantity * it->second.second).rounded(5);
    auto cat = values.find(it->second.first);
    if (cat != values.end()) cat->second = cat->second + value;
  }
  return result();
}

void stkvaltbl(Session& session, const std::string& asOn) {
  const std::map<std::string, double> values = closingStockValues(session, asOn);
  engine::Table& categories = companyTable(session, "stc");
  KeepPlace keep(categories);
  for (categories.goTop(); !categories.eof(); categories.skip()) {
    auto it = values.find(categories.trimmed("code"));
    categories.replace("clstock", engine::Value(it == values.end() ? 0.0 : it->second));
  }
}

}  // namespace orv::programs::accounts
