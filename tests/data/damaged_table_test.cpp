// A company table whose header disagrees with its file: the installation
// tool refuses to write it, naming it, and the opening tells the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/installation.h"
#include "data/structure_catalogue.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/file_bytes.h"
#include "support/test_company.h"

namespace orv::data {
namespace {

using orv::testing::readFile;
using orv::testing::writeFile;

// The company's table `stem` with its record length one more than its rows
// have (as a wrong header leaves it): returns the file and its bytes.
std::pair<std::string, std::string> damage(const testing::TestCompany& company, const std::string& stem) {
  std::string file = *engine::resolvePath(tableFile(company.dataFolder.string(), testing::TestCompany::kCode, stem));
  std::string bytes = readFile(file);
  bytes[10] = static_cast<char>(bytes[10] + 1);
  writeFile(file, bytes);
  return {file, bytes};
}

}  // namespace

TEST(DamagedTable, SettingIsRefusedNamingTheTableAndNoDefaultRowIsAdded) {
  testing::TestCompany company("orv_damaged_set");
  const std::string data = company.dataFolder.string();
  setCompanySetting(data, testing::TestCompany::kCode, "CCITY", "PUNE");
  auto [file, bytes] = damage(company, "psetup");
  try {
    setCompanySetting(data, testing::TestCompany::kCode, "CCITY", "NASIK");
    ADD_FAILURE() << "a setting was written into a table read shifted";
  } catch (const engine::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("read-only: the header counts 66 records"), std::string::npos) << e.what();
  }
  EXPECT_EQ(readFile(file), bytes) << "rows were added or changed";
}

TEST(DamagedTable, TheOpeningTellsWhichTableIsDamagedAndWhy) {
  testing::TestCompany company("orv_damaged_open");
  {
    // Rows, so the damaged record length shows against the file's size.
    auto mas = engine::Table::open(tableFile(company.dataFolder.string(), testing::TestCompany::kCode, "mas"));
    for (const char* code : {"000001", "000002", "000003"}) mas->appendRecord({{"code", code}, {"name", "A"}});
  }
  auto [file, bytes] = damage(company, "mas");
  ScriptedUi ui;
  Session session(ui);
  testing::TestCompany::openYear(session, company.dir, company.dataFolder);
  bool told = false;
  for (const ScriptedUi::Call& m : ui.callsOf(ScriptedUi::Kind::Message))
    if (m.text.find(file) != std::string::npos && m.text.find("reading only") != std::string::npos) told = true;
  EXPECT_TRUE(told) << "no message named " << file;
  EXPECT_EQ(readFile(file), bytes);
}

}  // namespace orv::data
