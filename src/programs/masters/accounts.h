#pragma once
// The account master `mas` as its add and edit screen saves it: the checks
// of a save, the new code, the fields kept by schedule type, the state and
// "Out Of State" drawn from a party's GSTIN, the change log `maslog`, and
// the refusals for the account of a cash or bank book ("BBB").
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"
#include "programs/masters/kinds.h"

namespace orv::programs::masters {

// Field values by field name, written as one record write.
using RowValues = std::vector<std::pair<std::string, engine::Value>>;

// The company's open master under `alias`; throws engine::UsageError naming
// the alias when it is not open.
engine::Table& openMaster(Session& session, std::string_view alias);

// Whether a visible row of `table` other than the one whose `codeField` is
// `exceptCode` has exactly this trimmed name.
bool sameNameExists(engine::Table& table, std::string_view name, std::string_view exceptCode,
                    std::string_view codeField = "code");
// The same, showing name + " Already Exists" (title "Duplicate Entry", no
// icon) when it does; returns whether it did. Whether the save then goes on
// is the caller's rule.
bool warnSameName(Session& session, engine::Table& table, std::string_view name,
                  std::string_view exceptCode, std::string_view codeField = "code");

// The type of schedule `code` (`msch.schtype`: 1 debtors, 2 creditors,
// 3 capital, 4 fixed assets, 5 others); 0 when there is no such schedule.
int scheduleType(Session& session, std::string_view code);

// Whether `code` is one of the comma-led codes of `debsch` or `crdsch`.
bool isPartySchedule(Session& session, std::string_view code);

// What a party's GSTIN says about its place: filled only when the GSTIN is
// valid and the company GSTIN setting `CGSTIN` is set, since the state code
// of a bad GSTIN, or a comparison with no company GSTIN, means nothing.
struct GstinPlace {
  bool outOfState = false;
  std::string stateCode;  // `mstate.code` whose `tincode` is the GSTIN's first two; blank when none
};
std::optional<GstinPlace> gstinPlace(Session& session, std::string_view gstin);

// True when `code` is the account of a book that exists (book code + "BBB").
bool isBookAccount(Session& session, std::string_view code);

enum class AccountFault { None, BlankName, InvalidGstin, BookAccount, CodesFull, OutOfRange };

// `atype`: 0 (none chosen) or the position 1..24 of an account-type caption.
constexpr bool accountTypeInRange(double t) { return t >= 0 && t <= 24 && static_cast<int>(t) == t; }
// `gstaxac`: 1 "Other" .. 5 "CESS on GST Tax A/c".
constexpr bool gstTaxKindInRange(double k) { return k >= 1 && k <= 5 && static_cast<int>(k) == k; }

struct AccountEntry {
  std::string code;  // blank: a new account
  // The screen's values by `mas` field (name, f_msch, gstin, outofstat,
  // f_mstate, kms, f_magt, ... every field but `code`).
  RowValues fields;
};

struct AccountSave {
  std::string code;  // the saved account's code; blank when refused
  AccountFault fault = AccountFault::None;
  bool ok() const { return fault == AccountFault::None; }
};

// Saves an account. Refuses, with the system's message (stop icon, title
// "ORV:Error") and nothing written: a blank name ("Blank Name Not
// Allowed"); for a debtor or creditor schedule a GSTIN that fails the check
// ("OFFLINE VALIDATION: Error in GSTIN"); the edit of a book's own account
// ("ACCOUNT BOOKS CAN'T EDIT"); a full code space. Otherwise: the name is
// stored trimmed; a valid party GSTIN sets "Out Of State" and the state
// (see gstinPlace); agent, group, transporter and financier are kept by
// schedule type (financier only for business types 1 and 4); `instig`
// follows `instac`; `f_mstate` and `kms` are written only for a party
// schedule. An add warns about a same-named account and goes on, draws the
// code under the table's lock and appends the row in one write; an edit
// replaces the row in one write and appends the "After Edit:" log row.
AccountSave saveAccount(Session& session, const AccountEntry& entry);

// The change-log row of an account as it is stored now: `code`, the time
// stamp yyyymmddhhmmss, `mas` "amas", `task` "Edit" and `dtl` "(" + user +
// ")Before Edit:" (or ")After Edit:") + the particulars. No row is written
// for a code with no account.
void logAccount(Session& session, std::string_view code, bool after);
// The `dtl` text of one account row.
std::string accountLogText(std::string_view user, const engine::Record& account, bool after);

// The change-log rows of one master row: `dtl` of the rows of `maslog`
// whose trimmed `mas` is `menuid` and `code` is `code`, oldest first.
std::vector<std::string> masterLogEntries(Session& session, std::string_view menuid,
                                          std::string_view code);

// The log as the master log viewer shows it, oldest first: per row the date
// dd/mm/yyyy, ", ", the time hh:mm:ss, a line end, "Task:" + the task, a
// line end, the `dtl` text and two line ends.
std::string masterLogText(Session& session, std::string_view menuid, std::string_view code);

// An account shown with `atype` 0 is stored with 1 (the first account
// type). Returns the type it has afterwards; 0 when there is no account.
int settleAccountType(Session& session, std::string_view code);

}  // namespace orv::programs::masters
