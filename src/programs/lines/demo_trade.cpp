/*
 * Two independent helpers for demo companies: one stores the business type in the company's
 * settings, the other scans the sales headers for the next number and day of a note in book SCR.
 */
#include "programs/lines/demo_trade.h"

#include <algorithm>
#include <cstdlib>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"

namespace orv::programs::lines {

void setDemoTrade(const std::string& dir, int busstype, int bussdiv) {
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // Copied before the tables close, so the settings calls need nothing from the session.
  const std::string data = g.folder.string();
  session.workspace().closeAll();
  data::setCompanySetting(data, "DT", "BUSSTYPE", std::to_string(busstype));
  if (bussdiv >= 0) data::setCompanySetting(data, "DT", "BUSSDIV", std::to_string(bussdiv));
}

void nextDemoNote(Session& session, const std::string& saleDate, long& number, std::string& date) {
  engine::Table& headers = accounts::companyTable(session, "twslh");
  accounts::KeepPlace keep(headers);
  headers.setOrder("");
  number = 0;
  // Stored dates compare as text. A sale on 20240607 and a last note numbered 14 on 20240610 give
  // number 15 on 20240611; an empty book gives number 1 on the day after the sale.
  std::string last = saleDate;
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    if (headers.trimmed("f_mbook") != "SCR") continue;
    number = std::max(number, std::atol(engine::trimmed(headers.text("bn")).c_str()));
    last = std::max(last, headers.trimmed("date"));
  }
  ++number;
  date = Date::fromStored(last).addDays(1).stored();
}

}  // namespace orv::programs::lines
