#pragma once
// Saving the rows of the small code masters (account groups, agents,
// product groups, locations, makes, narrations, transporters, branches,
// financiers, godowns, cities and schedules) as their entry forms do. A new
// row's code is drawn under the master's table lock and the row appended in
// one write before the lock is let go.
#include <optional>
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/masters/accounts.h"

namespace orv::programs::masters {

// What a same-named row does to a save.
enum class SameName { Ignore, Warn, Refuse };

struct CodeMaster {
  const char* alias;  // work area alias of the master
  int width;          // digits of a new code
  SameName onAdd;
  SameName onEdit;
};

inline constexpr CodeMaster kAccountGroups{"agm", 3, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kAgents{"agt", 6, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kProductGroups{"grp", 3, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kLocations{"lct", 3, SameName::Warn, SameName::Ignore};
inline constexpr CodeMaster kMakes{"cmp", 3, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kNarrations{"nar", 3, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kTransporters{"tpt", 3, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kBranches{"mbrnch", 6, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kFinanciers{"hyp", 6, SameName::Warn, SameName::Warn};
inline constexpr CodeMaster kGodowns{"mgdwn", 6, SameName::Refuse, SameName::Ignore};

// Saves a row of `master`: adds it when `code` is blank, else replaces the
// fields of the row with that code (the code never changes). `fields` hold
// the entered values by field name, `name` among them. The same-name rule
// of the master is applied (name + " Already Exists", "Duplicate Entry").
// Returns the row's code; nullopt when refused (same name, full code space).
std::optional<std::string> saveCodeMasterRow(Session& session, const CodeMaster& master,
                                             std::string_view code, const RowValues& fields);

// The transporter's own checks, in order: a GSTIN under 15 characters
// ("Invalid GSTIN"), a GSTIN that fails the offline check ("OFFLINE
// VALIDATION: Error in GSTIN"), a blank name ("Blank Not Allowed"); all
// with the stop icon and title "ORV:Error". True when the save may go on.
bool transporterAllowed(Session& session, std::string_view name, std::string_view gstin);

// The branch's blank-name check ("Name cant be left blank !! Please
// Check", title "ORV::Error", stop icon).
bool branchNameAllowed(Session& session, std::string_view name);

// Cities (`marea`). Adding (`oldName` blank): a blank name is refused
// ("Blank Not Allowed"), a same-named city refused; the new code is three
// digits. Editing: every city named `oldName` takes the fields, and every
// party account (schedule in `debsch` or `crdsch`) whose city, trimmed and
// in any case, is `oldName` takes the new name, district, pin, kms and
// state. `fields`: name, pin, disct, kms, f_mstate. Returns the new code on
// an add, the old name on an edit; nullopt when refused.
std::optional<std::string> saveCity(Session& session, std::string_view oldName, const RowValues& fields);

// Schedules (`msch`).
struct ScheduleEntry {
  std::string code;  // blank: add
  char head = 'B';   // A liabilities, B assets, C trading, D profit and loss; add only
  std::string name;
  std::string anex;
  int schtype = 5;
  int pschtype = 1;  // side: 1 debit, 2 credit
  int ord = 0;
};
// Adding warns about a same name and goes on; the new code is the head
// letter + the next two-digit number over all schedules. Editing changes
// everything but head and code. Returns the code; nullopt when refused.
std::optional<std::string> saveSchedule(Session& session, const ScheduleEntry& entry);

// `debsch` and `crdsch` from the schedules of type 1 and 2, in stored order,
// each code led by a comma.
void rebuildScheduleLists(Session& session);

// Sets (or, with a blank `alternate`, clears) the alternate schedule of
// `code`, with the alternate's name.
void setAlternateSchedule(Session& session, std::string_view code, std::string_view alternate);

}  // namespace orv::programs::masters
