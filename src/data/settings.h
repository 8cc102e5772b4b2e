#pragma once
// The company's settings store: the table `psetup` (one row per key, with a
// caption, a description, a type and one value field per type), the keys the
// system knows with their defaults, and the typed globals they load into.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/value.h"
#include "engine/workspace.h"
#include "lib/session.h"

namespace orv::data {

// The `type` column of `psetup`.
enum class SettingType { YesNo = 1, Date = 2, Text = 3, Number = 4 };

// One key the system knows, as `checksetup` creates it when missing.
struct SettingDef {
  std::string_view key;         // `mvar`, in capitals
  SettingType type;
  double storedNumber;          // `lvalue` of a yes/no row (1 yes; 0 and 2 no), `nvalue` of a number row
  std::string_view storedText;  // `cvalue` of a text row
  std::string_view caption;     // `setup`
  std::string_view description; // `desc`
  // The caption and description end with the host name of the GST cloud
  // service (the user id kept for that service).
  bool endsWithCloudHost = false;
};

// The 65 keys in the order `checksetup` creates them.
std::span<const SettingDef> settingCatalogue();
const SettingDef* findSetting(std::string_view key);  // key ignoring case; nullptr when unknown
std::string settingCaption(const SettingDef& def, std::string_view cloudHost);
std::string settingDescription(const SettingDef& def, std::string_view cloudHost);

// Sets the global named `key` (letter case and surrounding blanks ignored).
// A known key converts the value to its member's kind; another key goes to
// `others`.
void setSetting(Settings& settings, std::string_view key, const engine::Value& value);
// The global named `key`, or nullopt when there is none.
std::optional<engine::Value> getSetting(const Settings& settings, std::string_view key);

// The typed value of one `psetup` row by its `type`: 1 true when `lvalue` is
// 1; 2 the date of `dvalue` (empty for blanks or an impossible date); 3 the
// trimmed `cvalue`; 4 `nvalue`. nullopt for any other type.
std::optional<engine::Value> settingRowValue(const engine::Record& row);

// Adds the missing keys to the table open under the alias `psetup` (a row
// matches a key when its `mvar` trimmed and in capitals equals it) and makes
// the fixed rewrites: the captions of CCITYPIN and CCITY, the key of CCITY,
// and "Serial No." for an empty LBL_SERIAL. The GST cloud host of new rows'
// captions is `globals.cloudHost`. Switches the session to exact text
// comparison, which the rest of the session works under. Values of existing
// rows are never reset. Looks and appends under the table lock. Throws
// engine::UsageError when `psetup` is not open.
void checksetup(Session& session, const CompanyGlobals& globals);
// The same for tools without a session (the installation tool): waits for
// the table lock without a message.
void checksetup(engine::Workspace& ws, std::string_view cloudHost);

// The settings load of a company opening: runs checksetup, then sets one
// global per row in table order (a later row of the same key wins) and copies
// CADDR, CADDR2 and CCITY into compadd1, compadd2 and compcity. Rows of an
// unknown type are skipped.
void loadsetup(Session& session, CompanyGlobals& globals);

// Reloads the one setting whose caption, trimmed and in lower case, equals
// `caption` (the first such row). Nothing changes when no row has it.
void readsetup(Session& session, CompanyGlobals& globals, std::string_view caption);

}  // namespace orv::data
