/*
 * Lists the cities of table "ara" and opens the city entry screen for them. The listing itself is
 * CodeMasterList's work: this class hands it the captions, fields, link searches and entry screen,
 * and overrides cell() so that a state code is shown as the state's name.
 */
#include "forms/masters/mascity.h"

#include "forms/masters/mascityadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mascity::mascity(Shell& shell)
    : CodeMasterList(shell,
                     {"mascity", "MASCITY.SCX", "citymas", "City/Area Master", "CITY/AREA FOR PARTIES", "CITI/AREA LIST", "CITY/AREA,PINCODE,DISTRIC,KMS,STATE",
                      "200,100,200,200,200", 5},
                     {"ara",
                      {"name", "pin", "disct", "kms", "f_mstate"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // City links are looked up by name, so the code is not used here.
                        return pm::citySearches(name);
                      },
                      runEntry<mascityadd>,
                      true}) {
  // In this constructor's body a virtual call to cell() reaches the override; during the base
  // constructor it would reach CodeMasterList's version.
  refreshList();
}

std::string mascity::cell(const engine::Record& row, const std::string& field) {
  if (field != "f_mstate") return CodeMasterList::cell(row, field);
  // The state's name; blank when the city has none.
  const std::string code = row.trimmed("f_mstate");
  std::string name;
  if (engine::Table* states = shell_.session.workspace().byAlias("mstate"); states && !code.empty())
    pm::withRow(*states, [&](const engine::Record& r) { return r.trimmed("code") == code; },
                [&](const engine::Record& r) { name = r.trimmed("name"); });
  return name;
}

void openmascity(Shell& shell) {
  mascity screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
