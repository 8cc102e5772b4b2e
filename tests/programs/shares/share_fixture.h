#pragma once
// An empty company made as the installation tool makes one and opened as
// the desktop program opens it, with a user holding every right, for the
// share portfolio's masters, postings and holdings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/accounts.h"
#include "support/test_company.h"

namespace orv::programs::shares::testing {

using Messages = std::vector<std::pair<std::string, std::string>>;

class ShareCompany : public ::testing::Test {
 public:
  void SetUp() override {
    company_.openAsAdministrator(session);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) { return masters::openMaster(session, alias); }
  void add(const char* alias, const masters::RowValues& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  std::vector<engine::Record> rowsWith(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = table(alias);
    std::vector<engine::Record> out;
    const std::uint32_t saved = t.recno();
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) out.push_back(t.record());
    if (saved >= 1 && saved <= t.recordCount() + 1) t.go(saved);
    return out;
  }
  Messages messages() const {
    Messages out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.emplace_back(c.text, c.title);
    return out;
  }
  data::CompanyGlobals& globals() { return data::companyGlobals(session); }

  orv::testing::TestCompany company_{"orv_shares"};
  ScriptedUi ui;
  Session session{ui};
};

}  // namespace orv::programs::shares::testing
