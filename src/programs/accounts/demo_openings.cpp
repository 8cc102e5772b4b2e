#include "programs/accounts/demo_openings.h"

#include "programs/accounts/demo_documents.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "programs/stock/stock_summary.h"

namespace orv::programs::accounts {

using engine::Value;

namespace {

struct NetOpeningRow {
  const char* code;
  std::int64_t paise;  // credit positive
};

// Debits: the bill-wise party's two bills (50,000.00), ANAND 25,000.00 and
// MEHTA 15,000.00; credits: KAPOOR 40,000.00 and the capital 50,000.00.
const NetOpeningRow kNetOpenings[] = {
    {"C00001", 5000000},
    {"K00001", 4000000},
    {"A00001", -2500000},
    {"M00001", -1500000},
};

// The value of the opening stock the demo's documents enter, as the stock
// statement gives it for the year's first day.
Amount openingStockValue(Session& session, const data::CompanyGlobals& g) {
  std::vector<stock::StockSummaryRow> rows = stock::everyProductPack(session);
  stock::StockScope scope;
  scope.from = g.dtbegfyr;
  scope.to = g.dtbegfyr;
  scope.rateChoice = 4;
  stock::smstkgen(session, rows, scope);
  Decimal sum;
  for (const stock::StockSummaryRow& r : rows) sum = sum + r.tobalval;
  return Amount::of(sum);
}

bool haveAccount(Session& session, const char* code) {
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip())
    if (accounts.trimmed("code") == code) return true;
  return false;
}

// An account's company opening, credit positive.
Amount openingOf(Session& session, const char* code) {
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip())
    if (accounts.trimmed("code") == code) return Amount::ofStored(accounts.text("opbal"));
  return Amount();
}

}  // namespace

DemoOpenings postDemoOpenings(const std::string& dir) {
  DemoOpenings made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = openDemoCompany(session, dir);
  const std::string branch = session.globals().branchcode;

  // The retailer's dues are followed bill by bill, set as the settings
  // screen sets it.
  if (saveAccountSetting(session, kDemoBillWiseParty, "", "", true) != SettingFault::None) {
    made.messages = 1;
    made.firstMessage = std::string("the account ") + kDemoBillWiseParty + " could not be made bill-wise";
    return made;
  }
  // Opening the screen: every account gets its row for the branch.
  (void)ensureBranchRows(session, branch);
  for (const NetOpeningRow& o : kNetOpenings) {
    const Amount amount = Amount::fromPaise(o.paise);
    if (saveNetOpening(session, o.code, branch, amount, amount) == OpeningFault::None) ++made.accounts;
  }
  // Two bills of the last weeks of the year before.
  const Date start = Date::fromStored(g.dtbegfyr);
  const struct {
    const char* bn;
    int daysBefore;
    const char* amount;
  } bills[] = {{"HE/101", 40, "30000.00"}, {"HE/117", 12, "20000.00"}};
  for (const auto& b : bills) {
    const BillEntry entry{b.bn, start.addDays(-b.daysBefore).stored(), b.amount, "D"};
    if (addOpeningBill(session, kDemoBillWiseParty, branch, entry) == BillFault::None) ++made.bills;
  }
  (void)closeOpeningBills(session, kDemoBillWiseParty, branch);

  const OpeningList list = openingList(session, branch);
  made.debit = list.debit;
  made.credit = list.credit;
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  made.messages = static_cast<int>(messages.size());
  if (!messages.empty()) made.firstMessage = messages.front().text;
  session.workspace().closeAll();
  return made;
}

DemoOpenings postDemoOpeningStockBalance(const std::string& dir) {
  DemoOpenings made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = openDemoCompany(session, dir);
  const std::string branch = session.globals().branchcode;
  if (haveAccount(session, kDemoOpeningStockAccount)) {
    made.openingStock = openingStockValue(session, g);
    // The capital takes what the opening stock's opening changes by (the
    // other steps' openings of it stay).
    const Amount capital = openingOf(session, kNetOpenings[0].code) + made.openingStock +
                           openingOf(session, kDemoOpeningStockAccount);
    if (saveNetOpening(session, kNetOpenings[0].code, branch, capital, capital) == OpeningFault::None) ++made.accounts;
    const Amount stock = -made.openingStock;
    if (saveNetOpening(session, kDemoOpeningStockAccount, branch, stock, stock) == OpeningFault::None) ++made.accounts;
  }
  const OpeningList list = openingList(session, branch);
  made.debit = list.debit;
  made.credit = list.credit;
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  made.messages = static_cast<int>(messages.size());
  if (!messages.empty()) made.firstMessage = messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::accounts
