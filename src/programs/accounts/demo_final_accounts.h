#pragma once
// What the demo company's final accounts need beyond its postings: the
// annexure letters and print orders of some schedules, a closing-stock
// account that every tax category credits its closing stock to, and the
// inventory account (type 10) that carries the stock as an asset.
#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::programs::accounts {

// The codes the demo uses.
inline constexpr const char* kDemoClosingStockAccount = "X00001";  // "CLOSING STOCK A/C", schedule C05
inline constexpr const char* kDemoInventoryAccount = "S00002";     // "STOCK IN HAND", schedule B06

// Adds them to the open demo company (tables open in `session`) and sets
// `g.cdinve`; a second run changes nothing.
void prepareDemoFinalAccounts(Session& session, data::CompanyGlobals& g);

}  // namespace orv::programs::accounts
