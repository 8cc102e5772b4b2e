// A new company gets the system's print templates under its code, and an
// installation's own template of the same name is kept.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/installation.h"
#include "support/temp_dir.h"

namespace orv::programs::print {
namespace {

namespace fs = std::filesystem;

TEST(TemplatesInstall, NewCompanyGetsTheTemplatesAndAnOwnTemplateIsKept) {
  orv::testing::TempDir tmp("orv_templates");
  data::initInstallation(tmp.str());
  { std::ofstream(tmp.dir / "formats" / "ABINVG.xlsx") << "our own layout"; }
  data::CompanyYear year;
  year.compname = "AB TRADERS";
  year.firmcd = "AB";
  year.datestrt = "20240401";
  year.dateend = "20250331";
  year.datapath = "data/AB2024";
  year.ucode = "ADMIN";
  data::addCompanyYear(tmp.str(), year);
  for (const char* name : {"ABINV.xlsx", "ABINV2G.xlsx", "ABCHALLAN.xlsx", "inv.xlsx", "inv2.xlsx"}) {
    EXPECT_TRUE(fs::is_regular_file(tmp.dir / "formats" / name)) << name;
  }
  std::ifstream own(tmp.dir / "formats" / "ABINVG.xlsx");
  std::stringstream text;
  text << own.rdbuf();
  EXPECT_EQ(text.str(), "our own layout");
  // A source folder that does not exist copies nothing and is no error.
  EXPECT_NO_THROW(data::installTemplates(tmp.str(), "CD", (tmp.dir / "nowhere").string()));
  EXPECT_FALSE(fs::exists(tmp.dir / "formats" / "CDINV.xlsx"));
}

}  // namespace
}  // namespace orv::programs::print
