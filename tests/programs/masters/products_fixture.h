#pragma once
// An empty company made as the installation tool makes one and opened as
// the desktop program opens it, for the rules of the product-side masters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/packs.h"
#include "support/test_company.h"

namespace orv::programs::masters::testing {

namespace fs = std::filesystem;

class MastersCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = company_.dir;
    company_.open(session);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) { return requireTable(session, alias); }
  void add(const char* alias, const FieldValues& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // The row of `alias` whose `field` is `value` (trimmed); fails the test
  // when there is none.
  engine::Record row(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) return t.record();
    ADD_FAILURE() << "no row of " << alias << " with " << field << " = " << value;
    return t.record();
  }
  // The texts and titles of the messages shown, in order.
  std::vector<std::pair<std::string, std::string>> messages() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.emplace_back(c.text, c.title);
    return out;
  }

  orv::testing::TestCompany company_{"orv_mb"};
  fs::path dir;
  ScriptedUi ui;
  Session session{ui};
};

using Messages = std::vector<std::pair<std::string, std::string>>;

}  // namespace orv::programs::masters::testing
