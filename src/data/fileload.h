#pragma once
// Opening a company-year: `fileload` sets the table-file globals, creates
// the tables of a new company, packs and reindexes when asked, opens the
// tables shared in their fixed work areas under their fixed aliases, makes
// the fixed repairs, loads the settings and the installation code, checks
// the journal and fills the schedule lists and the special accounts.
//
// Runs on the session's one thread. Other seats may have the company open:
// the opening and the fix-ups share the tables with them; packing and
// reindexing need every table to itself and are refused, before any table
// is touched, while another seat holds one open.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "lib/session.h"

namespace orv::data {

struct FileloadHooks {
  // The verification screen, opened modally for a company without its
  // sentinel table; it creates the missing tables. When empty, every
  // missing table is created empty from the structure catalogue.
  std::function<void(Session&)> verifyTables;
  // Prepares the control look store once its table is open in area 300 as
  // `csetup` (the controls' own set-up and upgrade of an older layout).
  std::function<void(Session&)> prepareLookStore;
};

// What an opening did beyond the ordinary.
struct FileloadResult {
  bool created = false;    // a new company's tables were created
  bool reindexed = false;  // tables packed and their tags rebuilt
  // Reindex was due but another seat had a table open; nothing was packed or
  // reindexed, and the user was told. `busyTable` names the file.
  bool reindexRefused = false;
  std::string busyTable;
  // Where the journal check found unbalanced vouchers: the first one's
  // `unq`, and every one's in `unq` order.
  std::string unbalancedVoucher;
  std::vector<std::string> unbalancedVouchers;
};

// Opens the company named by `globals` (`path` ending in a backslash,
// `compcode`, `dbf`, `usercd`; the installation folder is the session's).
// Sets `folder` from `path` first.
// `vrf` sets the table-file globals and creates a new company's tables (every
// caller passes true); `idx` packs and reindexes. Messages go through the
// session's ui. Throws engine::FileError naming the file when a table that
// every opening needs is missing.
FileloadResult fileload(Session& session, CompanyGlobals& globals, bool vrf, bool idx,
                        const FileloadHooks& hooks = {});

// The data folder that a stored folder text names (`path` of the globals,
// "folder\\" or "folder/"): backslashes read as separators, the closing one
// dropped, matched ignoring case when it exists.
std::filesystem::path dataFolderOf(std::string_view stored);

// The one road to a company's file: the file of table `stem` in the data
// folder `globals.folder` (or, before an opening has set it, the folder
// `globals.path` names): trimmed company code + the stem in capitals + `dbf`,
// matched ignoring case when such a file exists, else the name to create.
// The result is what std::filesystem and the engine take as it is.
std::filesystem::path companyFile(const CompanyGlobals& globals, std::string_view stem);

// companyFile as text, as the table-file globals hold it.
std::string companyTableFile(const CompanyGlobals& globals, std::string_view stem);

// The engine's tags of a registry table, to define on `table` (an opened
// file of that stem). Throws engine::ValueError naming the table and field
// when a key names a field the file lacks.
std::vector<engine::TagDef> tagDefs(const TableSpec& entry, const engine::Table& table);

}  // namespace orv::data
