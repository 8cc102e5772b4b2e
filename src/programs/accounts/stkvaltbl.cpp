#include "programs/accounts/stkvaltbl.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/number.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

struct Stock {
  double quantity = 0;
  double openingQty = 0, openingValue = 0;
  double purchaseQty = 0, purchaseValue = 0;
};

// Line types that never count as stock: kits, charges, descriptions and
// the like; a billed challan line counts through its invoice line.
bool countsAsStock(const engine::Record& r) {
  const std::string t = r.trimmed("ttype");
  if (t == "P" || t == "C" || t == "D" || t == "O" || t == "X" || t == "B" || t == "K") return false;
  return !r.logical("bill");
}

double landed(const engine::Record& r) {
  return r.number("amt") - r.number("discount") + r.number("exdamt") + r.number("cstamt") - r.number("schamt") -
         r.number("tdiscamt");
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
      const double qty = r.number("qty") + r.number("qtyf");
      Stock& s = stock[keyOf(r)];
      if (date < g.dtbegfyr || book == "POB") {
        s.quantity += qty;
        s.openingQty += qty;
        s.openingValue += landed(r);
      } else if (date > asOn) {
        continue;
      } else if (startsWithAny(book, {"PU", "P0", "P1", "P2", "P3"}) && r.trimmed("ttype") != "R") {
        s.quantity += qty;
        s.purchaseQty += qty;
        s.purchaseValue += landed(r);
      } else if (book == "PGI" || book == "PTI") {
        s.quantity -= std::abs(qty);
      } else {
        s.quantity += qty;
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
      stock[keyOf(r)].quantity -= r.number("qty") + r.number("qtyf");
    }
  }

  std::map<std::string, double> byCategory;
  engine::Table* products = session.workspace().byAlias("prd");
  engine::Table* categories = session.workspace().byAlias("stc");
  if (categories) {
    KeepPlace keep(*categories);
    for (categories->goTop(); !categories->eof(); categories->skip()) byCategory[categories->trimmed("code")] = 0;
  }
  if (products == nullptr) return byCategory;
  std::unordered_map<std::string, std::pair<std::string, double>> productInfo;  // code -> category, pprice
  {
    KeepPlace keep(*products);
    products->setOrder("");
    for (products->goTop(); !products->eof(); products->skip())
      productInfo[products->text("code")] = {products->trimmed("f_mstcat"), products->number("pprice")};
  }
  for (const auto& [key, s] : stock) {
    auto it = productInfo.find(key.substr(0, 6));
    if (it == productInfo.end()) continue;
    if (s.openingValue + s.purchaseValue == 0 || s.openingQty + s.purchaseQty == 0) continue;
    double rate = it->second.second;
    if (s.purchaseQty != 0)
      rate = s.purchaseValue / s.purchaseQty;
    else if (s.openingQty != 0)
      rate = s.openingValue / s.openingQty;
    auto cat = byCategory.find(it->second.first);
    if (cat != byCategory.end()) cat->second += s.quantity * rate;
  }
  for (auto& [code, value] : byCategory) value = engine::roundHalfAway(value, 2);
  return byCategory;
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
