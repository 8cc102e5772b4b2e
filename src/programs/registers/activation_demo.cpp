/*
 * Opens the demo company in a directory and adds level 1 on the activation menu for its user,
 * unless that right is already there, then closes its tables.
 */
#include "programs/registers/activation_demo.h"

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/registers/activation.h"

namespace orv::programs::registers {

using engine::Value;

ActivationDemo postDemoActivations(const std::string& dir) {
  ActivationDemo made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  engine::Table* rights = session.workspace().byAlias("udata");
  if (rights == nullptr) {
    made.refusal = "the rights table is not open";
  } else if (!data::hasRight(*rights, g.usercd, kActivationMenu, "1")) {
    rights->appendRecord({{"ucode", Value(g.usercd)}, {"fcd", Value(kActivationMenu)}, {"lv", Value(1)}});
    rights->flush();
    made.granted = true;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::registers
