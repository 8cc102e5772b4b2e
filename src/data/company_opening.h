#pragma once
// Opening a company-year of the installation's list, as the company
// selection does it: the list's row checked (company code, data folder
// inside the installation unless it allows others), the company globals
// set from it (the data folder in its stored form "folder\" and as a path),
// the user identified (and logged in when a password is stored), then the
// company's tables opened by fileload. The screen, the tests' fixtures and
// the programs that open a company by themselves all come this way, so
// they hold the same globals the desktop does.
#include <functional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/session.h"

namespace orv::data {

// One row of the company-year list (controls/actyears.dbf); the dates in
// stored form yyyymmdd, the texts as stored.
struct CompanyYearRow {
  std::string compname, firmcd, datestrt, dateend, datapath, ucode, f_mbrnch;
};

// The rows of the company-year list of `installFolder`, in record order.
// Empty when the installation has no list.
std::vector<CompanyYearRow> companyYears(const std::string& installFolder);

struct OpeningHooks {
  // Runs once the row is taken and the globals are set, before the user is
  // identified (the screen shows the company's name in its caption).
  std::function<void()> chosen;
  // The login of a user with a stored password; true when the user logged
  // in. Without one such a user is refused.
  std::function<bool()> login;
  // Passed to fileload (the verification screen of a new company, the look
  // store's preparation).
  FileloadHooks fileload;
};

struct YearOpening {
  bool opened = false;
  // Why not, as it was shown to the user (empty when opened).
  std::string refusal;
  // The trimmed name of the working branch in `mbrnch`, blank when the
  // branch table has no row of its code.
  std::string branchName;
  FileloadResult fileload;
};

// Opens the company-year `year` into `session` and `globals`:
// 1. the company code and the data folder are checked as the installation
//    tool checks what it lists (a folder stored relative is taken from the
//    session's installation folder); a refusal is told "The company-year
//    CODE cannot be opened: why" (stop icon, "ORV:Error");
// 2. `compcode` and `firm1` take the code trimmed, `path` the folder + "\",
//    `folder` the folder, the year's days `dtbegfyr` and `dtendfyr`, `usercd`
//    the user's code trimmed, the session's branch the row's branch,
//    `compname` the name trimmed; `compadd1` and `compadd2` are blanked;
// 3. the user is the one of the company's users table whose code in
//    capitals equals `usercd` exactly; none is "User Not Found" (stop icon,
//    "ORV:Error"); `uname` and `usercd` take the user's name and code as
//    stored; a user with a stored password logs in through `hooks.login`;
// 4. fileload with `vrf` true and `idx` false; a failure is shown with its
//    text (stop icon, "ORV:Error").
// On a refusal work areas 2 to the last are closed, the user is blank and
// nothing is open but the company list.
YearOpening openCompanyYear(Session& session, CompanyGlobals& globals, const CompanyYearRow& year,
                        const OpeningHooks& hooks = {});

}  // namespace orv::data
