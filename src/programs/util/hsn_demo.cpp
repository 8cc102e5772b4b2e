/*
 * Fills gaps in a demo company's product data and writes a small sample price list from it.
 * productsOf gathers products, packs and existing prices into memory; postDemoHsn then saves
 * missing item codes and price rows through the masters and builds the workbook from the same
 * list. The item codes must be set before the workbook loop, which leaves out products without
 * one. Failures end up as text in the result, beside the counts reached so far.
 */
#include "programs/util/hsn_demo.h"

#include <map>
#include <set>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"
#include "programs/masters/products.h"
#include "report/xlobj.h"

namespace orv::programs::util {
namespace {

using engine::Table;
using engine::Value;
namespace pm = programs::masters;

// Thrown inside postDemoHsn to abandon the remaining steps; its text becomes the start of the
// refusal.
struct Refused {
  std::string what;
};

struct DemoHsnProduct {
  std::string code, name, icode, category;
  std::vector<std::string> packs;
  std::set<std::string> pricedPacks;
  double svatpaid = 0;  // the first price row's, 0 when none
};

// Reads products first and notes each code's position in the list, so that the pack and price
// scans can attach their rows directly. Pack or price rows of an unknown product are ignored.
std::vector<DemoHsnProduct> productsOf(Session& session) {
  Table& products = pm::requireTable(session, "prd");
  Table& packs = pm::requireTable(session, "mprdp");
  Table& rates = pm::requireTable(session, "rate");
  engine::TablePlace keepP(products), keepK(packs), keepR(rates);
  std::vector<DemoHsnProduct> out;
  std::map<std::string, std::size_t> at;
  products.setOrder("");
  for (products.goTop(); !products.eof(); products.skip()) {
    at[products.trimmed("code")] = out.size();
    out.push_back({products.trimmed("code"), products.trimmed("name"), products.trimmed("icode"),
                   products.trimmed("f_mstcat"), {}, {}, 0});
  }
  packs.setOrder("");
  for (packs.goTop(); !packs.eof(); packs.skip()) {
    const auto p = at.find(packs.trimmed("code"));
    if (p != at.end()) out[p->second].packs.push_back(packs.trimmed("f_mpack"));
  }
  rates.setOrder("");
  for (rates.goTop(); !rates.eof(); rates.skip()) {
    const auto p = at.find(rates.trimmed("f_mprd"));
    if (p == at.end()) continue;
    DemoHsnProduct& d = out[p->second];
    d.pricedPacks.insert(rates.trimmed("f_mpack"));
    // Zero counts as not found yet, so the first nonzero price in record order is kept.
    if (d.svatpaid == 0) d.svatpaid = rates.number("svatpaid");
  }
  return out;
}

// The order on code must be set before the seek. A category that is not found yields a default
// Decimal.
Decimal rateOf(Session& session, const std::string& category) {
  Table& categories = pm::requireTable(session, "stc");
  engine::TablePlace keep(categories);
  categories.setOrder("code");
  return categories.seek(category) ? Decimal::ofStored(categories.text("strate")) : Decimal();
}

}  // namespace

DemoHsn postDemoHsn(const std::string& dir) {
  DemoHsn made;
  ScriptedUi ui;
  Session session(ui);
  // This stands outside the try block, so a failure to open the company reaches the caller as an
  // exception.
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    std::vector<DemoHsnProduct> products = productsOf(session);
    for (DemoHsnProduct& p : products) {
      // A product without packs gets no item code here. One with code 12 gets IT12.
      if (p.icode.empty() && !p.packs.empty()) {
        pm::ProductEntry entry;
        entry.code = p.code;
        entry.name = p.name;
        entry.icode = "IT" + p.code;
        entry.packs = p.packs;
        if (!pm::saveProduct(session, entry, 0)) throw Refused{"the item code of " + p.name};
        // The copy in memory is updated too, because the workbook loop reads the item code from
        // it.
        p.icode = entry.icode;
        ++made.itemCodes;
      }
      for (const std::string& pack : p.packs) {
        // Packs that already have a price row keep it untouched.
        if (p.pricedPacks.count(pack)) continue;
        pm::PriceRow row;
        row.product = p.code;
        row.pack = pack;
        row.category = p.category;
        // A new row takes the product's known price, or 100 when it has none, and uses the same
        // figure as its MRP.
        row.prices.svatpaid = p.svatpaid != 0 ? p.svatpaid : 100;
        row.mrp = row.prices.svatpaid;
        pm::savePriceRow(session, row);
        ++made.priceRows;
      }
    }

    // The sample list: products whose category's rate has its prices
    // rewritten, each at a new MRP, the rate given in the forms price
    // lists use (a fraction, a half share, a whole percent).
    made.workbook = std::filesystem::path(dir) / kDemoHsnList;
    report::xlobj x(session, g);
    if (!x.openfile(made.workbook.string())) throw Refused{"the sample workbook"};
    x.setvalue("A1", Value("Part No"));
    x.setvalue("B1", Value("HSN Code"));
    x.setvalue("C1", Value("GST %"));
    x.setvalue("D1", Value("M.R.P."));
    const char* hsns[] = {"H85171300", "8471", "H3004", "84713010", "H9403"};
    long row = 2;
    for (const DemoHsnProduct& p : products) {
      // Rows 2 to 6 are filled, one for each entry of hsns; this limit keeps the index row - 2
      // between 0 and 4.
      if (row > 6 || p.icode.empty()) continue;
      const Decimal rate = rateOf(session, p.category);
      bool priced = false;
      // Products whose category rate is not 5, 12, 18 or 28 are left out of the list.
      for (int r : {5, 12, 18, 28}) priced = priced || rate == Decimal::whole(r);
      if (!priced) continue;
      const char* hsn = hsns[row - 2];
      // The listed MRP is the price plus 10, so 250 gives 260 and a product without a price gives
      // 110.
      const Decimal mrp = (Decimal::ofNumber(p.svatpaid != 0 ? p.svatpaid : 100) + Decimal::whole(10)).rounded(2);
      const std::string r = std::to_string(row);
      x.setvalue("A" + r, Value(p.icode));
      x.setvalue("B" + r, Value(std::string(hsn)));
      // The rate is written as a fraction: 18 becomes 0.18.
      x.setvalue("C" + r, Value(Decimal::quotient(rate, Decimal::whole(100), 4).toNumber()));
      x.setvalue("D" + r, Value(mrp.toNumber()));
      // The expected code drops a leading H, so H3004 is recorded as 3004 while 8471 stays as it
      // is.
      made.listed.push_back({p.code, p.icode, std::string(hsn[0] == 'H' ? hsn + 1 : hsn), mrp.text()});
      ++row;
    }
    x.save();
  } catch (const Refused& r) {
    // The last message shown through the scripted interface is appended, giving the reason behind
    // the refused save.
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  } catch (const std::exception& e) {
    made.refusal = e.what();
  }
  // Reached after success and after a caught failure alike, so the tables are closed in both
  // cases.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::util
