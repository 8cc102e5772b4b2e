/*
 * Fills the demo company, within one session, with data that the analyses can show: missing city
 * areas, two commission rates and one receipt naming an agent. Each step goes through a save
 * routine, and the first refusal ends the run through `stop`; what was saved before it is not
 * undone here, and later steps are not tried. `made` gathers the counts and the receipt's key on
 * the way, and an empty refusal in it means the run reached its end.
 */
#include "programs/registers/analysis_demo.h"

#include <algorithm>
#include <set>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/products.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::registers {

using engine::Value;

AnalysisDemo postDemoAnalyses(const std::string& dir) {
  AnalysisDemo made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // Closes the tables and returns what was made so far. The last message the scripted screen
  // recorded is added, since a save that answers only false gives no reason itself.
  auto stop = [&](const std::string& why) {
    made.refusal = why;
    const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
    if (!messages.empty()) made.refusal += ": " + messages.back().text;
    session.workspace().closeAll();
    return made;
  };

  // The customers' cities (accounts of the debtors' schedule) that are no
  // area yet, through the city master's save.
  std::set<std::string> cities, areas;
  // A schedule matches only between two commas, the closing one added here for the last entry, so
  // "12" is not found inside "112".
  auto debtor = [&](const std::string& schedule) {
    return !schedule.empty() && (g.debsch + ",").find("," + schedule + ",") != std::string::npos;
  };
  {
    engine::Table& mas = accounts::companyTable(session, "mas");
    engine::TablePlace keep(mas);
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (debtor(mas.trimmed("f_msch")) && !mas.trimmed("city").empty())
        cities.insert(mas.trimmed("city"));
    engine::Table& ara = accounts::companyTable(session, "ara");
    engine::TablePlace keepAreas(ara);
    ara.setOrder("");
    for (ara.goTop(); !ara.eof(); ara.skip()) areas.insert(ara.trimmed("name"));
  }
  // Both sets are complete before this loop, so no scan of `mas` or `ara` is under way while the
  // city save runs.
  for (const std::string& city : cities) {
    if (areas.count(city) > 0) continue;
    if (!masters::saveCity(session, "", {{"name", Value(city)}})) return stop("the area " + city);
    ++made.areas;
  }

  // Commission rates: per piece and per cent, through the product save.
  struct Rate {
    const char* product;
    const char* rate;
    int type;
  };
  for (const Rate& r : {Rate{kDemoPieceProduct, "50", 1}, Rate{kDemoPercentProduct, "2.5", 2}}) {
    masters::ProductEntry entry;
    entry.code = r.product;
    {
      engine::Table& prd = accounts::companyTable(session, "prd");
      engine::TablePlace keep(prd);
      prd.setOrder("code");
      if (!prd.seek(r.product, engine::CompareMode::Exact)) continue;  // not in this trade's demo
      entry.name = prd.trimmed("name");
      entry.icode = prd.trimmed("icode");
      engine::Table& packs = accounts::companyTable(session, "mprdp");
      engine::TablePlace keepPacks(packs);
      packs.setOrder("");
      for (packs.goTop(); !packs.eof(); packs.skip())
        if (packs.trimmed("code") == r.product) entry.packs.push_back(packs.trimmed("f_mpack"));
    }
    // The entry also carries the product's present name, icode and packs, read above, beside the
    // two commission fields.
    entry.fields = {{"agcomm", Value(r.rate)}, {"agcommtyp", Value(r.type)}};
    if (!masters::saveProduct(session, entry, static_cast<int>(g.BUSSTYPE))) return stop("the product save");
    ++made.rates;
  }

  // A cash receipt from the customer naming the agent.
  vouchers::VoucherInput in;
  in.book = "C01";
  in.receipt = true;
  // The 22 days count from the year's first day: a year beginning on 1 April gives 23 April.
  in.date = Date::fromStored(g.dtbegfyr).addDays(22).stored();
  in.branch = "000000";
  in.account.code = kDemoAnalysisCustomer;
  in.amount = Amount::rupees(2500);
  in.agent = kDemoAnalysisAgent;
  in.tdsAccount.code = g.tdsac1;
  in.number = 2;
  in.narration[0] = "Rec.2 ";
  in.narration[1] = "COLLECTED BY THE SALESMAN";
  const vouchers::VoucherSave s = vouchers::saveVoucher(session, in, vouchers::voucherMenuId(in.book));
  if (!s.saved()) return stop("the receipt: " + s.refusal);
  made.receiptKey = s.key;
  // A name already held is only a notice of the product save.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::registers
