#pragma once
// A company-year made the way the installation tool makes one, in a folder of
// the test's own: installation "TEST TRADERS", company code TT, the year
// 2024-25, user ADMIN (in the company's users), every table created.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/company_globals.h"
#include "data/company_opening.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "lib/session.h"
#include "support/temp_dir.h"

namespace orv::testing {

struct TestCompany {
  static constexpr const char* kCode = "TT";
  static constexpr const char* kYearStart = "20240401";
  static constexpr const char* kYearEnd = "20250331";

  explicit TestCompany(const std::string& tag = "orv_company") : tmp(tag), dir(tmp.dir) {
    data::initInstallation(dir.string());
    data::CompanyYear year;
    year.compname = "TEST TRADERS";
    year.firmcd = kCode;
    year.datestrt = kYearStart;
    year.dateend = kYearEnd;
    year.datapath = "data/TT2024";
    year.ucode = "ADMIN";
    data::addCompanyYear(dir.string(), year);
    dataFolder = dir / year.datapath;
    data::setUser(dataFolder.string(), kCode, "ADMIN", "ADMINISTRATOR", std::nullopt);
  }

  // Opens the company into `session` through the company selection's own
  // opening (data::openCompanyYear), so the globals hold what the desktop
  // holds: `path` "folder\", the company's name, the year's dates.
  data::CompanyGlobals& open(Session& session, const std::string& user = "ADMIN") const {
    return openYear(session, dir, dataFolder, user);
  }
  // The same for any installation and data folder of company TT, as a row
  // of the company list naming that folder. Throws when the opening refuses.
  static data::CompanyGlobals& openYear(Session& session, const std::filesystem::path& install,
                                        const std::filesystem::path& data, const std::string& user = "ADMIN") {
    session.globals().installFolder = install.string();
    data::CompanyGlobals& g = data::companyGlobals(session);
    const data::CompanyYearRow year{"TEST TRADERS", kCode, kYearStart, kYearEnd, data.string(), user, "000000"};
    const data::YearOpening opening = data::openCompanyYear(session, g, year);
    if (!opening.opened) throw std::runtime_error("company TT in " + data.string() + " not opened: " + opening.refusal);
    return g;
  }

  // Opens the company as open() does, for user ADMIN holding every right.
  data::CompanyGlobals& openAsAdministrator(Session& session) const {
    data::CompanyGlobals& g = openYear(session, dir, dataFolder);
    data::grantRights(dataFolder.string(), kCode, "ADMIN", "all", 1);
    return g;
  }

  TempDir tmp;
  std::filesystem::path dir;
  std::filesystem::path dataFolder;
};

}  // namespace orv::testing
