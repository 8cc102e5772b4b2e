#pragma once
// An empty company made as the installation tool makes one and opened as
// the desktop program opens it, for the rules of the account-side masters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/gst.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/accounts.h"
#include "support/test_company.h"

namespace orv::programs::masters::testing {

namespace fs = std::filesystem;

// Opens the company-year in `dataFolder` into `session` as the program does.
inline void openCompany(Session& session, const fs::path& install, const fs::path& dataFolder) {
  orv::testing::TestCompany::openYear(session, install, dataFolder);
  data::companyGlobals(session).uname = "ADMINISTRATOR";
}

// A GSTIN of `state` (two digits) that passes the offline check.
inline std::string validGstin(const std::string& state, const std::string& pan = "AAPFU0939F") {
  return data::CheckErrorPoint(state + pan + "1Z");
}

class AccountCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = company_.dir;
    dataFolder = company_.dataFolder;
    openCompany(session, dir, dataFolder);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) { return openMaster(session, alias); }
  void add(const char* alias, const RowValues& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // Every visible row of `alias` whose `field` is `value` (trimmed).
  std::vector<engine::Record> rowsWith(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = table(alias);
    std::vector<engine::Record> out;
    const std::uint32_t saved = t.recno();
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) out.push_back(t.record());
    if (saved >= 1 && saved <= t.recordCount() + 1) t.go(saved);
    return out;
  }
  bool visible(const char* alias, const std::string& code) { return !rowsWith(alias, "code", code).empty(); }
  engine::Record row(const char* alias, const char* field, const std::string& value) {
    auto rows = rowsWith(alias, field, value);
    if (rows.empty()) {
      ADD_FAILURE() << "no row of " << alias << " with " << field << " = " << value;
      return table(alias).record();
    }
    return rows.front();
  }
  std::vector<std::pair<std::string, std::string>> messages() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.emplace_back(c.text, c.title);
    return out;
  }

  orv::testing::TestCompany company_{"orv_ma"};
  fs::path dir;
  fs::path dataFolder;
  ScriptedUi ui;
  Session session{ui};
};

using Messages = std::vector<std::pair<std::string, std::string>>;

}  // namespace orv::programs::masters::testing
