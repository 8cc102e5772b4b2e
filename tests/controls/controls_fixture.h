#pragma once
// A session with an open look store in a fresh temporary folder, for the
// tests of the screen controls.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "controls/screen.h"
#include "data/company_globals.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "lib/session.h"

namespace orv::controls::testing {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("orv_controls_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    storeFile = (folder / "01CSETUP.DBF").string();
    LookStore::open(session, storeFile);
    company.dtbegfyr = "20240401";
    company.dtendfyr = "20250331";
    company.usercd = "ADMIN";
    // The rights table; ADMIN may change every user's looks.
    const std::string udataFile = (folder / "01UDATA.DBF").string();
    engine::Table::create(udataFile, data::engineFields(*data::findTable("udata")));
    session.workspace().open(udataFile, "udata", 62);
    rights().appendRecord({{"ucode", engine::Value("ADMIN")}, {"fcd", engine::Value("lookset")},
                           {"lv", engine::Value(1)}});
  }
  engine::Table& rights() { return *session.workspace().byAlias("udata"); }
  void TearDown() override {
    session.workspace().closeAll();
    std::filesystem::remove_all(folder);
  }

  // A screen widget with its context, named `object` and kept by the test.
  QWidget* makeScreen(const std::string& object = "masaccadd",
                      const std::string& file = "MASACCADD.SCX") {
    screens.push_back(std::make_unique<QWidget>());
    QWidget* w = screens.back().get();
    w->setObjectName(QString::fromStdString(object));
    contexts.push_back(std::make_unique<ScreenContext>(session, company, file));
    contexts.back()->attach(w);
    return w;
  }

  ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals company;
  std::filesystem::path folder;
  std::string storeFile;
  std::vector<std::unique_ptr<ScreenContext>> contexts;
  std::vector<std::unique_ptr<QWidget>> screens;  // destroyed before the contexts
};

}  // namespace orv::controls::testing
