#pragma once
// A company made as the installation tool makes one, with a user "ADMIN"
// holding every right and a user "CLERK" holding the rights a test gives,
// opened as the desktop program opens it, for the master screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"
#include "programs/masters/accounts.h"
#include "support/test_company.h"

namespace orv::forms::masters::testing {

namespace fs = std::filesystem;
using Messages = std::vector<std::pair<std::string, std::string>>;

class MasterScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = company_.dir;
    dataFolder = company_.dataFolder.string();
    data::grantRights(dataFolder, "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.uname = "ADMINISTRATOR";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Gives CLERK `level` on `menuid` and works as CLERK from now on.
  void workAsClerk(const std::string& menuid, int level) {
    session.workspace().closeAll();
    data::grantRights(dataFolder, "TT", "CLERK", menuid, level);
    company.usercd = "CLERK";
    data::fileload(session, company, true, false);
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    ui.calls.clear();
  }

  // The add and edit screens opened from now on run `script` instead of a
  // modal loop; the script gets the screen as its own class.
  template <class Screen>
  void whenOpened(std::function<void(Screen&)> script) {
    session.part<ModalScreens>().run = [this, script](QDialog& dialog) {
      auto* screen = dynamic_cast<Screen*>(&dialog);
      ASSERT_NE(screen, nullptr) << "another screen opened: " << dialog.objectName().toStdString();
      ++opened;
      script(*screen);
    };
  }

  engine::Table& table(const char* alias) { return programs::masters::openMaster(session, alias); }
  void add(const char* alias, const programs::masters::RowValues& row) {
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
  controls::MasterHandover& handover() { return controls::masterHandover(session); }

  orv::testing::TestCompany company_{"orv_mas"};
  fs::path dir;
  std::string dataFolder;
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  int opened = 0;
};

}  // namespace orv::forms::masters::testing
