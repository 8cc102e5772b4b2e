// The chassis transfer screens: the entry's vehicle list follows From, the
// date and the model; a saved transfer refreshes the entry with the next
// serial number; the register checks the user's rights.
#include "forms/inv/invshowgdwntr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/dispatch.h"
#include "forms/inv/invshowgdwntr_add.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

// A fixture for the transfer entry and its register: two godowns, one model and one chassis in
// each godown. Tests set a combo or date and then call its handler by hand, because no focus moves
// here; vehicles() shows which chassis the entry then offers.
class TransferScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    add("mgdwn", {{"code", "A"}, {"name", "GODOWN A"}});
    add("mgdwn", {{"code", "B"}, {"name", "GODOWN B"}});
    add("cmp", {{"code", "010"}, {"name", "HERO"}});
    add("prd", {{"code", "V00001"}, {"name", "SPLENDOR"}, {"f_mcmpny", "010"}});
    // The two chassis share model and date and differ in godown, so From alone decides which one
    // is offered. Their pdino values, 5 and 3, tell them apart in the detail label.
    for (const auto& [code, chassis, pdino, godown] :
         std::vector<std::tuple<const char*, const char*, int, const char*>>{
             {"000000001", "CH-X", 5, "A"}, {"000000002", "CH-Y", 3, "B"}})
      add("BATCH", {{"code", code}, {"batch", chassis}, {"rsn", "EN"}, {"make", "RED"}, {"f_mprd", "V00001"},
                    {"pdino", pdino}, {"pdidate", "20240601"}, {"f_mgdwn", godown}});
    // Records the name of a dialog and rejects it instead of running it, so a test can check what
    // was opened without being blocked.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      d.reject();
    };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void add(const char* alias, const std::vector<std::pair<std::string, engine::Value>>& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Lists the chassis behind the vehicle combo. A missing cursor counts as an empty list, so a
  // comparison fails cleanly instead of crashing.
  std::vector<std::string> vehicles(invshowgdwntr_add& e) {
    std::vector<std::string> out;
    engine::Table* c = e.cmbpdi->cursor();
    if (c == nullptr) return out;
    for (c->goTop(); !c->eof(); c->skip()) out.push_back(c->trimmed("chassis"));
    return out;
  }

  // Keep this order: session needs ui, the two references come from session, and shell is built
  // from them.
  orv::testing::TestCompany company_{"orv_transfer_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> opened;
};

TEST_F(TransferScreens, TheVehicleListFollowsFromAndTheSaveRefreshesTheEntry) {
  invshowgdwntr_add entry(shell, {true, "..."});
  EXPECT_EQ(entry.txtslno->value().asNumber(), 1) << "an empty table proposes 1";
  // 5 June lies after the pdidate of both vehicles, 1 June, so the date excludes neither of them.
  entry.txtdate->setValue(engine::Value("20240605"));
  entry.txtdate->lostevent();
  entry.cmbfrom->setSeleval("A");
  entry.cmbfrom->interchange();
  entry.cmbto->setSeleval("B");
  entry.cmbmodel->setSeleval("V00001");
  entry.cmbmodel->interchange();
  EXPECT_EQ(vehicles(entry), std::vector<std::string>{"CH-X"});
  // Changing From alone must rebuild the list; the model is not chosen again. The labels then
  // describe CH-Y, with its pdino 3, although the test selects no vehicle itself.
  entry.cmbfrom->setSeleval("B");
  entry.cmbfrom->interchange();
  EXPECT_EQ(vehicles(entry), std::vector<std::string>{"CH-Y"});
  EXPECT_EQ(entry.lbldetail1->text().toStdString(), "3,  DATE:01/06/2024");
  EXPECT_EQ(entry.lbldetail2->text().toStdString(), "Chessis:CH-Y,   Engine:EN,   Colour:RED");
  // From now stands at B, where To was set before, so To moves to A to keep the two godowns
  // different.
  entry.cmbto->setSeleval("A");
  ASSERT_TRUE(entry.save()) << ::testing::PrintToString(ui.callsOf(ScriptedUi::Kind::Message).size());
  EXPECT_EQ(entry.lastSaved(), "000001");
  EXPECT_EQ(entry.txtslno->value().asNumber(), 2) << "refreshed for the next transfer";

  // The register is built after the save and reads the stored transfer. It shows the godown by
  // name, while the entry was given the code B.
  invshowgdwntr browser(shell);
  ASSERT_EQ(browser.rows().size(), 1u);
  EXPECT_EQ(browser.rows()[0].from, "GODOWN B");
  EXPECT_EQ(browser.currentUnq(), "000001");
}

TEST_F(TransferScreens, TheRegisterChecksTheRightsOfGodownInward) {
  // SetUp granted level 1 on "all"; this separate entry for gdwnin must win over it. The company
  // is opened again after the grant, before the register is built.
  data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "gdwnin", 5);
  company_.open(session);
  invshowgdwntr browser(shell);
  browser.add();
  // The refusal must come before the entry is opened, so the recorded list stays empty and one
  // message appears.
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
}

}  // namespace
}  // namespace orv::forms::inv
