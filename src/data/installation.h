#pragma once
// Installations and their company-years, as the installation tool makes
// them: the folders, the structure catalogue, the company-year list, a
// company's tables, its users, rights and settings, and a demo company.
//
// These rows are made outside the desktop program, which only reads them.
// Every function checks its arguments before it writes anything; a failure
// throws InstallError (a bad argument) or engine::EngineError (a file
// problem) and leaves what was there before as it was, except for tables a
// company-year had created before the failure, which stay created and empty.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/structure_catalogue.h"

namespace orv::data {

// A request the installation tool refuses: the message says why.
class InstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folders of an installation, created by initInstallation.
const std::vector<std::string>& installationFolders();

// The structure catalogue as the schema registry gives it.
StructureCatalogue registryCatalogue();

// Creates (or completes) an installation folder: its folders, smdata.str
// from the registry when there is none, the company-year list and the
// other installation tables when missing, the default chart of schedules
// `SCH.DDD` and the states list. An existing file is never overwritten.
// The installation is made group-shared (shareInstallationFolder) for
// `group`, or when it is empty the installing user's own group.
void initInstallation(const std::string& dir, const std::string& group = {});

// The modes of a shared installation: every folder 2770 (set-group-id, so
// what is created in it takes its group), every file 0660, everything of
// the group `gid`; nobody outside the group may read or write. Applied to
// `root` and everything under it that the running user owns (links are
// not followed). Throws InstallError when a mode or group cannot be set on
// a file of the user's own.
void shareInstallationFolder(const std::string& root, unsigned gid);

// The group id of `name`; an empty name gives the running user's group.
// Throws InstallError for a group that does not exist.
unsigned installationGroup(const std::string& name);

struct CompanyYear {
  std::string compname;
  std::string firmcd;    // company code: the prefix of every table file
  std::string datestrt;  // yyyymmdd, first day of the financial year
  std::string dateend;   // yyyymmdd, last day
  std::string datapath;  // the year's data folder (absolute, or relative to the installation)
  std::string ucode;     // the user who works in it, stored in capitals
  std::string f_mbrnch = "000000";
  // The data folder may lie outside the installation folder (an absolute
  // path elsewhere); the installation's orv.ini then allows it for the
  // program too ("allowoutside=1").
  bool allowOutside = false;
  // The group the year's folder and files are shared with; empty: the
  // group of the installation folder.
  std::string group;
};

// Whether the installation's orv.ini allows data folders outside it (a line
// "allowoutside=1").
bool outsideDataAllowed(const std::string& dir);
// Whether it allows print templates outside its formats folder (a line
// "outsidetemplates=1"): a book's own template may then name any workbook.
bool outsideTemplatesAllowed(const std::string& dir);

// Checks a company code as the company-year list holds it: letters and
// digits, not blank, not longer than its field. Throws InstallError.
void checkCompanyCode(std::string_view firmcd);

// Checks a data folder as the company-year list holds it and returns it as
// a path: relative ones are taken from the installation folder `dir`. A
// folder with a ".." step is refused, and so is an absolute one outside the
// installation unless `allowOutside`. Throws InstallError saying why. The
// company opening runs the same check on what it reads from the list, so a
// changed list cannot point the program at another folder.
std::string checkDataFolder(const std::string& dir, std::string_view datapath, bool allowOutside);

// Adds a row to controls\actyears.dbf and creates the year's data folder with
// every table of the catalogue and its index tags, and copies the print
// templates into formats under the company code (installTemplates).
// Refuses a company code that is blank, longer than its field or not
// letters and digits, a period that does not run forward, a company code
// and data folder already listed, and a data folder that checkDataFolder
// refuses.
void addCompanyYear(const std::string& dir, const CompanyYear& year);

// Creates every table of the catalogue that the company lacks, empty, with
// its index file. Returns the stems created.
std::vector<std::string> createCompanyTables(const StructureCatalogue& catalogue,
                                             const std::string& dataFolder,
                                             const std::string& compcode);

// Adds or changes a user of a company (table `unames`). The code is stored
// in capitals. A password is stored only as a salted hash (libsodium's
// crypto_pwhash_str); none keeps the stored one, an empty one removes it.
void setUser(const std::string& dataFolder, const std::string& compcode,
             const std::string& code, const std::string& name,
             const std::optional<std::string>& password);

// True when `password` matches the user's stored hash; a user without a
// stored hash matches only the empty password.
bool checkPassword(const std::string& dataFolder, const std::string& compcode,
                   const std::string& code, const std::string& password);

// Sets a user's rights (`udata`) for a menu id of the built-in menu, with its
// menu group taken from the menu; "all" sets every menu id. The user's
// earlier rows for that menu id are removed (marked deleted), so a later
// grant replaces an earlier one: "none" (2) takes a right back.
// Levels: 1 all, 2 none, 3 add, 4 edit, 5 view, 6 add and edit.
void grantRights(const std::string& dataFolder, const std::string& compcode,
                 const std::string& ucode, const std::string& menuid, int level);

// A user's effective rights on one menu id: every level its rows give
// (several rows of one id add up, as the rights check reads them).
struct UserRight {
  std::string menuid;
  std::string caption;      // the menu item's caption ("" for an unknown id)
  std::vector<int> levels;  // ascending, without repeats
};
// The rights the user holds, in the built-in menu's order; ids the menu
// does not know follow in the order of their rows. The user code is
// compared exactly (trimmed), in capitals.
std::vector<UserRight> userRights(const std::string& dataFolder, const std::string& compcode,
                                  const std::string& ucode);
// "5 view", "3 add, 4 edit": the levels as the installation tool lists them.
std::string levelsText(const std::vector<int>& levels);

// Sets a setting of the company (table `psetup`) from its text: yes/no as
// Y/N, YES/NO, T/F or 1/0; a date as dd/mm/yyyy or yyyymmdd (blank: no
// date); a number as digits. Missing setting rows are added first with their
// defaults.
void setCompanySetting(const std::string& dataFolder, const std::string& compcode,
                       const std::string& key, const std::string& value);

// Builds a demo installation in `dir`: one company-year of the current
// financial year, a user "ADMIN" with every right and no password, the
// default chart of schedules, cash and bank books with their accounts, a
// few parties, tax categories, a unit, packs and products; its start-up
// setting file `orv.ini` selects the Masters menu (softrun=3).
void buildDemo(const std::string& dir);
// The demo's folder made absolute (from the current folder) and checked
// before anything is written: not a file, not an installation that holds
// company-years already, and in a folder that can be written. Throws
// InstallError saying why. buildDemo runs it first.
std::string demoFolder(const std::string& dir);

// Copies the print templates of this system (`from`: the source tree's
// formats folder unless given) into the installation's formats folder: those
// of `from`/company under the company code (company/INVG.xlsx becomes
// DTINVG.xlsx for company DT), those of `from`/common under their own names.
// A template the installation already has is kept. Throws InstallError when
// a copy fails; a missing `from` copies nothing.
void installTemplates(const std::string& dir, const std::string& compcode,
                      const std::string& from = {});

// The legacy code page of the installation `dir`: the page the tables of
// other programs are read and written in when they name none (no code-page
// mark, no .cpg file), from the line "legacycodepage=NNN" of its orv.ini;
// 437 (the DOS page such data comes from) without one. Throws InstallError
// for a page the line names that is not known.
std::string legacyCodePageSetting(const std::string& dir);

// Sets that line (replacing an earlier one) after checking the page is
// known ("437", "850", "1252", "866"...); returns the page's name as stored.
std::string setLegacyCodePageSetting(const std::string& dir, const std::string& page);

// Makes the engine read such tables in the installation's legacy page when
// its orv.ini names one; without a line the engine guesses each table's
// page from its bytes (DOS 437 or 850, Windows 1252 or 1250).
void applyLegacyCodePage(const std::string& dir);

}  // namespace orv::data
