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
void initInstallation(const std::string& dir);

struct CompanyYear {
  std::string compname;
  std::string firmcd;    // company code: the prefix of every table file
  std::string datestrt;  // yyyymmdd, first day of the financial year
  std::string dateend;   // yyyymmdd, last day
  std::string datapath;  // the year's data folder (absolute, or relative to the installation)
  std::string ucode;     // the user who works in it, stored in capitals
  std::string f_mbrnch = "000000";
};

// Adds a row to controls\actyears.dbf and creates the year's data folder with
// every table of the catalogue and its index tags, and copies the print
// templates into formats under the company code (installTemplates).
// Refuses a company code that is blank, longer than its field or not
// letters and digits, a period that does not run forward, and a company
// code and data folder already listed.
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

// Adds a rights row (`udata`) for a user and a menu id of the built-in menu,
// with its menu group taken from the menu; "all" grants every menu id.
// Levels: 1 all, 2 none, 3 add, 4 edit, 5 view, 6 add and edit.
void grantRights(const std::string& dataFolder, const std::string& compcode,
                 const std::string& ucode, const std::string& menuid, int level);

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

// Copies the print templates of this system (`from`: the source tree's
// formats folder unless given) into the installation's formats folder: those
// of `from`/company under the company code (company/INVG.xlsx becomes
// DTINVG.xlsx for company DT), those of `from`/common under their own names.
// A template the installation already has is kept. Throws InstallError when
// a copy fails; a missing `from` copies nothing.
void installTemplates(const std::string& dir, const std::string& compcode,
                      const std::string& from = {});

}  // namespace orv::data
