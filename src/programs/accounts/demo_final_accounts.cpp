/*
 * Fits the demo company with the schedules, accounts and links its stock figures need. Missing
 * rows are appended by code, the schedules then get their annexure letters and orders, and tax
 * categories without a closing-stock account are pointed at the demo's. Only after the unit is
 * committed are the company setting and the globals changed. Existence and blank checks keep a
 * second run from adding rows twice.
 */
#include "programs/accounts/demo_final_accounts.h"

#include "data/installation.h"
#include "engine/unit.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

// Reads the rows in file order up to the first match, so the answer does not depend on an index.
bool hasCode(engine::Table& t, const std::string& code) {
  KeepPlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return true;
  return false;
}

struct ScheduleLook {
  const char* code;
  const char* anex;
  int ord;
};
// Debtors and creditors print as annexures A and B; the others by order.
const ScheduleLook kLooks[] = {{"A01", "", 1}, {"A03", "B", 2}, {"A04", "", 3}, {"B06", "", 1},
                               {"B02", "A", 2}, {"B03", "", 3}, {"C01", "", 1}, {"C05", "", 2},
                               {"C06", "", 1}, {"C02", "", 1}, {"C03", "", 2}};

}  // namespace

void prepareDemoFinalAccounts(Session& session, data::CompanyGlobals& g) {
  engine::Table& schedules = companyTable(session, "sch");
  engine::Table& accounts = companyTable(session, "mas");
  engine::Table& categories = companyTable(session, "stc");
  engine::Unit unit(accounts);
  if (!hasCode(schedules, "B06"))
    schedules.appendRecord({{"code", Value("B06")}, {"name", Value("STOCK IN HAND")}, {"schtype", Value(5)}});
  // The opening stock stands on the trading account's debit side first.
  if (!hasCode(schedules, "C06"))
    schedules.appendRecord(
        {{"code", Value("C06")}, {"name", Value("OPENING STOCK")}, {"schtype", Value(5)}, {"pschtype", Value(1)}});
  if (!hasCode(schedules, "C05"))
    schedules.appendRecord(
        {{"code", Value("C05")}, {"name", Value("CLOSING STOCK")}, {"schtype", Value(5)}, {"pschtype", Value(2)}});
  {
    // Runs after the appends above, so that B06, C05 and C06 get their order too. An entry of
    // kLooks whose code has no schedule row has no effect.
    KeepPlace keep(schedules);
    schedules.setOrder("");
    for (schedules.goTop(); !schedules.eof(); schedules.skip())
      for (const ScheduleLook& l : kLooks)
        if (schedules.trimmed("code") == l.code)
          schedules.replace({{"anex", Value(l.anex)}, {"ord", Value(l.ord)}});
  }
  if (!hasCode(accounts, kDemoClosingStockAccount))
    accounts.appendRecord({{"code", Value(kDemoClosingStockAccount)}, {"name", Value("CLOSING STOCK A/C")},
                           {"f_msch", Value("C05")}, {"atype", Value(1)}});
  if (!hasCode(accounts, kDemoInventoryAccount))
    accounts.appendRecord({{"code", Value(kDemoInventoryAccount)}, {"name", Value("STOCK IN HAND")},
                           {"f_msch", Value("B06")}, {"atype", Value(10)}});
  {
    KeepPlace keep(categories);
    // Only a blank link is filled; a category that already names an account keeps it.
    for (categories.goTop(); !categories.eof(); categories.skip())
      if (categories.trimmed("f_masc").empty()) categories.replace("f_masc", Value(kDemoClosingStockAccount));
  }
  unit.commit();
  if (g.cdinve.empty()) g.cdinve = kDemoInventoryAccount;
  // The trial balance values the closing stock from the documents itself.
  data::setCompanySetting(g.folder.string(), g.compcode, "AUTOCLSTK", "Y");
  // The stored setting and the open company's copy are set together, so the current session agrees
  // with later ones.
  g.AUTOCLSTK = true;
}

}  // namespace orv::programs::accounts
