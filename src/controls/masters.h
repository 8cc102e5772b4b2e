#pragma once
// `masters`: opens the add-and-edit screen of the master behind a list, so a
// user choosing a master record can add a missing one or correct the chosen
// one without leaving the screen. The caller fills the hand-over values
// (MasterHandover: `invkalias`, `addmode`, `code21`, `frmmaster`,
// `prdcode21`, `pkcode21`) and reads `code21` back afterwards.
//
// The master screens are registered by the issues that build them, each
// under its invoke key with its menu id and a function that runs the screen
// modally:
//
//     registerMasterScreen("city", "mcity", [](MasterCall& call) {
//       mascityadd screen(call);   // reads call.handover, leaves code21
//       openScreen(screen);
//     });
//
// The key chosen is the first of the fixed order grp, acc, prd, agm, agt,
// tax, bch, book, nar, tpt, hyp, sch, lct, cmp, city, unit, smas contained in
// the lower-cased `invkalias` ("prdgrp" opens the product group screen).
// `bch` opens only with both `prdcode21` and `pkcode21` non-blank. Before a
// screen opens, the user's right on its menu id is checked ("136" to add,
// "146" to edit); a refusal shows "You are not authorized" and opens nothing.
#include <functional>
#include <string>
#include <vector>

#include "controls/screen.h"
#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::controls {

struct MasterCall {
  Session& session;
  data::CompanyGlobals& company;
  MasterHandover& handover;
};

using MasterScreenRun = std::function<void(MasterCall& call)>;

// Registers (or replaces) the screen of invoke key `key`, guarded by `menuid`.
void registerMasterScreen(const std::string& key, const std::string& menuid, MasterScreenRun run);
// The registered invoke keys, in the fixed order (the screen check walks them).
std::vector<std::string> registeredMasterKeys();
// Removes every registration (tests).
void clearMasterScreens();

// The invoke keys in the order that decides which one a value names.
const std::vector<std::string>& masterKeys();
// The key `invkalias` names, "" when none (or `bch` without product or pack).
std::string masterKeyFor(const MasterHandover& handover);

enum class MastersResult { Opened, NoScreen, NotAuthorized };

// Runs the master screen named by the hand-over values. Changes none of the
// hand-over values itself; whatever the screen left in `code21` is the result.
MastersResult masters(Session& session, data::CompanyGlobals& company, MasterHandover& handover);

}  // namespace orv::controls
