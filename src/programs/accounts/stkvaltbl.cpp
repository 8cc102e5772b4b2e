/*
 * Values the closing stock as on a date and stores the outcome in the category and product
 * masters. One valuation run feeds both tables: its sums per category go to `clstock`, its rates
 * per product to `pprice` and `f_mrate`. Stored figures are compared first, so unchanged rows are
 * not written.
 */
#include "programs/accounts/stkvaltbl.h"

#include <unordered_map>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "programs/accounts/money.h"
#include "programs/stock/stock_summary.h"

namespace orv::programs::accounts {

std::map<std::string, Amount> closingStockAmounts(Session& session, const std::string& asOn) {
  std::map<std::string, Amount> out;
  for (const auto& [code, value] : stock::valueClosingStock(session, asOn).categories) out[code] = value;
  return out;
}

void stkvaltbl(Session& session, const std::string& asOn) {
  const stock::Valuation v = stock::valueClosingStock(session, asOn);
  std::map<std::string, Amount> values(v.categories.begin(), v.categories.end());
  std::unordered_map<std::string, const stock::ProductRate*> rates;
  // The map points into `v`, which must outlive it; a product listed twice keeps its first rate.
  for (const stock::ProductRate& r : v.run.rates) rates.emplace(r.product, &r);

  engine::Table& categories = companyTable(session, "stc");
  engine::Table& products = companyTable(session, "prd");
  engine::Unit unit(categories);
  // The categories' closing stock is the valuation's only while AUTOCLSTK
  // is on; typed figures stay otherwise.
  if (data::companyGlobals(session).AUTOCLSTK) {
    KeepPlace keep(categories);
    for (categories.goTop(); !categories.eof(); categories.skip()) {
      auto it = values.find(categories.trimmed("code"));
      // A category the run gave no value is set to zero, so an old figure of 1500 does not linger
      // once its stock is gone.
      const Amount value = it == values.end() ? Amount() : it->second;
      if (Amount::ofStored(categories.text("clstock")) != value)
        categories.replace("clstock", engine::Value(value.text()));
    }
  }
  {
    // Only the rows the run changes are written.
    KeepPlace keep(products);
    products.setOrder("");
    for (products.goTop(); !products.eof(); products.skip()) {
      auto it = rates.find(products.trimmed("code"));
      // Unlike a category, a product the run did not rate keeps its stored price.
      if (it == rates.end()) continue;
      const stock::ProductRate& r = *it->second;
      std::vector<std::pair<std::string, engine::Value>> changes;
      // Compared at five decimals: a rate of 12.3456789 against a stored 12.34568 is no change.
      if (Decimal::ofStored(products.text("pprice")) != r.pprice.rounded(5))
        changes.emplace_back("pprice", engine::Value(r.pprice.toNumber()));
      if (products.trimmed("f_mrate") != r.f_mrate) changes.emplace_back("f_mrate", engine::Value(r.f_mrate));
      if (!changes.empty()) products.replace(changes);
    }
  }
  unit.commit();
}

}  // namespace orv::programs::accounts
