/*
 * Gives each test a folder of its own and a session, shell, company and menu that work on it.
 * SetUp points the session at the empty folder, addYear() writes company-years with their users
 * and rights into it, and startUp() then runs faset() over the session, company and menu. TearDown
 * removes the folder.
 */
#pragma once
// A small installation for the start-up screens: two company-years, their
// users and rights, built with the installation tool's functions in a
// temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "lib/session.h"

namespace orv::forms::testing {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("orv_shell_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    session.globals().installFolder = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Company-year rows as the installation tool adds them.
  std::string addYear(const std::string& name, const std::string& code, const std::string& from,
                      const std::string& to, const std::string& user = "ADMIN") {
    if (!fs::exists(dir / "controls" / "actyears.dbf")) data::initInstallation(dir.string());
    data::CompanyYear y;
    y.compname = name;
    y.firmcd = code;
    y.datestrt = from;
    y.dateend = to;
    // Code AL with from 20180401 gives data/AL2018, so two years of one firm get separate folders;
    // from has to begin with its four-digit year.
    y.datapath = "data/" + code + from.substr(0, 4);
    y.ucode = user;
    data::addCompanyYear(dir.string(), y);
    const std::string data = (dir / y.datapath).string();
    data::setUser(data, code, "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(data, code, "ADMIN", "all", 1);
    return data;
  }

  void startUp() { faset(session, company, menu); }

  fs::path dir;
  // The order of these members matters: session is built on ui and shell on session, and company
  // and menu refer into shell.
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  data::CompanyGlobals& company = shell.company;
  MenuGlobals& menu = shell.menu;
};

}  // namespace orv::forms::testing
