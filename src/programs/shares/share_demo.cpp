#include "programs/shares/share_demo.h"

#include "data/company_globals.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/masters/accounts.h"
#include "programs/shares/share_masters.h"

namespace orv::programs::shares {

namespace {

struct Refused {
  std::string what;
};

std::string newAccount(Session& session, const char* name, const char* schedule) {
  masters::AccountEntry entry;
  entry.fields = {{"name", engine::Value(name)}, {"f_msch", engine::Value(schedule)}, {"city", engine::Value("PUNE")}};
  const masters::AccountSave saved = masters::saveAccount(session, entry);
  if (!saved.ok()) throw Refused{std::string("the account ") + name};
  return saved.code;
}

}  // namespace

DemoShares postDemoShares(const std::string& dir) {
  DemoShares made;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // The masters are dated with the year's first day, as the demo's year is.
  const std::string day = g.dtbegfyr;
  try {
    auto must = [](const std::optional<std::string>& code, const char* what) {
      if (!code) throw Refused{what};
      return *code;
    };
    made.demat = must(saveDemat(session, "", kDemoDemat, "ZERODHA BROKING LTD", day), "the demat account");
    made.brokerAccount = newAccount(session, kDemoBroker, "A03");
    made.postingAccount = newAccount(session, kDemoInvestment, "B04");
    made.broker = must(saveBroker(session, "", made.brokerAccount, made.postingAccount), "the broker");
    struct Share {
      const char* name;
      const char* listed;
      bool adjsales;
    };
    for (const Share& s : {Share{"TATA STEEL LTD", "NSE", false}, Share{"INFOSYS LTD", "NSE", true},
                           Share{"HDFC BANK LTD", "BSE", false}})
      made.shares.push_back(must(saveShare(session, "", s.name, s.listed, s.adjsales, day), s.name));
  } catch (const Refused& r) {
    made.refusal = r.what;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::shares
