/*
 * Keeps one map from invoke key to menu id and screen function, and uses it to turn hand-over
 * values into an opened screen. Registration comes first; masters then derives the key, finds its
 * entry, checks the user's right and runs the function. Keys are stored in lower case because the
 * alias is lowered before matching.
 */
#include "controls/masters.h"

#include <map>

#include "data/rights.h"
#include "engine/text.h"

namespace orv::controls {

namespace {

struct Registered {
  std::string menuid;
  MasterScreenRun run;
};

std::map<std::string, Registered>& registry() {
  // Built on first use, so a registration made during static initialisation finds it ready.
  static std::map<std::string, Registered> screens;
  return screens;
}

std::string lowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void registerMasterScreen(const std::string& key, const std::string& menuid, MasterScreenRun run) {
  registry()[lowerText(key)] = {menuid, std::move(run)};
}

void clearMasterScreens() { registry().clear(); }

std::vector<std::string> registeredMasterKeys() {
  std::vector<std::string> keys;
  for (const std::string& key : masterKeys())
    if (registry().count(key)) keys.push_back(key);
  return keys;
}

const std::vector<std::string>& masterKeys() {
  static const std::vector<std::string> keys = {"grp", "acc", "prd", "agm", "agt", "tax",
                                                "bch", "book", "nar", "tpt", "hyp", "sch",
                                                "lct", "cmp", "city", "unit", "smas"};
  return keys;
}

std::string masterKeyFor(const MasterHandover& h) {
  const std::string alias = lowerText(h.invkalias);
  for (const std::string& key : masterKeys()) {
    if (alias.find(key) == std::string::npos) continue;
    // A blank product or pack ends the search instead of trying later keys: "bchcity" then gives
    // no key, not city.
    if (key == "bch" && (engine::trim(h.prdcode21).empty() || engine::trim(h.pkcode21).empty()))
      return "";
    return key;
  }
  return "";
}

MastersResult masters(Session& session, data::CompanyGlobals& company, MasterHandover& handover) {
  const std::string key = masterKeyFor(handover);
  if (key.empty()) return MastersResult::NoScreen;
  auto it = registry().find(key);
  if (it == registry().end()) return MastersResult::NoScreen;
  if (!data::getrights(session, company.usercd, it->second.menuid, handover.addmode ? "136" : "146"))
    return MastersResult::NotAuthorized;
  MasterCall call{session, company, handover};
  // The call holds references, so what the screen leaves in code21 is already in the caller's
  // handover when run returns.
  it->second.run(call);
  return MastersResult::Opened;
}

}  // namespace orv::controls
