#pragma once
// The main menu's dispatch: one table from menu id to what the id opens
// (a master list, a screen with the globals it reads, a utility job or
// nothing), and `dispatch`, which rights-checks a choice, sets the globals,
// opens the screen modally and afterwards releases every lock and writes
// every buffered change.
//
// A screen that a later part of the system builds is not in this version:
// its entry has no `open`, and choosing it shows "This option is not
// available in this version". Wiring a screen in means giving its entry an
// `open` function.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::forms {

// The values the main menu hands to the screen it opens, under the
// system's names (set just before the screen opens, read by it).
struct MenuGlobals {
  std::string bk1;          // first letter of the book codes offered: S P C B
  std::string bksub;        // document kind: SLI, SIP, PUR, CBK ...
  std::string bkcode21;     // the fixed book whose documents the screen shows
  std::string menuid1;      // the chosen menu id
  std::string locateunq21 = "..";  // document a browser positions on; ".." none
  bool rcvbl21 = false;     // receivable (true) or payable dues
  std::string asch21, grp21;  // annexure filters; empty: none
  std::string lsch1, rsch1;   // final-accounts heads: C/C trading, D/D P&L, A/B balance sheet
  std::string bktyp;          // share documents: T trade, I inward, O outward
  int stockfactor21 = 0;      // share stock effect: 1 inward, -1 outward
  std::string option1;        // the C form request screen's mode: "PUR" purchases
  std::string mode21;         // the VAT account registers' mode: SAL, SCR, PUR, PCR
};

// The main menu's hand-over values of a session (one object per seat).
inline MenuGlobals& menuGlobals(Session& session) { return session.part<MenuGlobals>(); }

// Everything a screen of the shell works with: the session (work areas,
// ui), the company's globals and the main menu's hand-over values. The
// objects live as long as the session; screens hold the references.
struct Shell {
  Session& session;
  data::CompanyGlobals& company;
  MenuGlobals& menu;
};

// The shell over the session's own company and menu globals.
inline Shell shellOf(Session& session) {
  return {session, data::companyGlobals(session), menuGlobals(session)};
}

enum class MenuAction {
  Master,   // a master list; no global set before it
  Screen,   // a screen, with its globals set first
  Utility,  // a job of the main menu itself, which ends by leaving the menu
  None,     // opens nothing
};

// Which rows of an id apply: `gdwnin` opens another screen with PDIENABLE on.
enum class PdiCondition { Any, Enabled, Disabled };

struct DispatchEntry {
  const char* menuid;
  MenuAction action;
  const char* screen;  // "masters/masacc"; "" when the id opens nothing
  // Sets the globals of the screen in their order; nullptr when none.
  void (*setGlobals)(MenuGlobals& menu, std::string_view menuid) = nullptr;
  bool godownCheck = false;  // refuse while the godown master file is missing
  PdiCondition pdi = PdiCondition::Any;
  // Opens the screen modally; nullptr while it is not in this version.
  void (*open)(Shell& shell) = nullptr;
  // The menu id whose right opens it, for a screen that another screen opens
  // in the full menu and that has no menu item of its own; nullptr: its own.
  const char* rightsOf = nullptr;
};

// Every menu id of the dispatch, masters first, then the other screens, the
// utility ids and the ids that open nothing.
const std::vector<DispatchEntry>& dispatchTable();
// The row of a menu id (compared whole, as given) for the company's
// PDIENABLE; nullptr when the id is not in the table.
const DispatchEntry* findDispatch(std::string_view menuid, const data::CompanyGlobals& company);

inline constexpr const char* kNotAvailable = "This option is not available in this version";

enum class DispatchResult {
  Refused,        // the rights check said no
  Opened,         // the screen opened and has closed
  NotAvailable,   // the screen is not in this version; the user was told
  GodownMissing,  // the godown master file is missing; the user was told
  NoAction,       // an id that opens nothing (or is not in the table)
  Utility,        // a utility id: the caller runs its job
};

struct DispatchOutcome {
  DispatchResult result;
  const DispatchEntry* entry = nullptr;
};

// Opens a dispatch row's screen; returns false when there is none to open.
// The default uses the row's `open`; tests put their own in its place.
using ScreenOpener = std::function<bool(const DispatchEntry& entry, Shell& shell)>;

// Dispatches `menuid` (lower case) for the user `usercd`: rights check with
// the levels "13456", then the row's screen or nothing; every choice that
// gets past the rights check (save a missing godown master and the utility
// ids) ends by releasing every lock of the seat and flushing every table.
DispatchOutcome dispatch(Shell& shell, std::string_view menuid, const ScreenOpener& opener = {});

}  // namespace orv::forms
