#include "forms/masters/masacc.h"

#include <fstream>
#include <sstream>

#include "engine/text.h"
#include "forms/masters/masacc_list.h"
#include "forms/masters/masaccadd.h"
#include "forms/masters/master_log.h"
#include "masters_fixture.h"

namespace orv::forms::masters::testing {
namespace {

using AccountScreens = MasterScreens;

TEST_F(AccountScreens, DuplicateNameWarnsAndTheListLoopSavesEachAccount) {
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "B02"}});
  masacc screen(shell);
  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.choice("f_msch")->seleval(), "B02") << "the last account's schedule";
    entry.setText("name", "RAM TRADERS");
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.box("name")->text(), "") << "ready for the next account";
    entry.setText("name", "SHYAM & SONS");
    EXPECT_TRUE(entry.save());
  });
  screen.add();
  EXPECT_EQ(messages(), (Messages{{"RAM TRADERS Already Exists", "Duplicate Entry"}}));
  EXPECT_EQ(rowsWith("mas", "name", "RAM TRADERS").size(), 2u);
  EXPECT_EQ(rowsWith("mas", "code", "R10002").size(), 1u);
  EXPECT_EQ(rowsWith("mas", "code", "S10003")[0].trimmed("f_msch"), "B02");
  EXPECT_EQ(handover().code21, "S10003");
  EXPECT_EQ(screen.srchcode, "S10003") << "on the account saved last";
}

TEST_F(AccountScreens, EditLogsBeforeOnOpeningAndAfterOnSave) {
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "A02"}, {"city", "DELHI"}});
  masacc screen(shell);
  whenOpened<masaccadd>([&](masaccadd& entry) { entry.reject(); });  // Esc
  screen.edit();
  EXPECT_EQ(rowsWith("maslog", "code", "R10001").size(), 1u);

  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.box("city")->text(), "DELHI");
    entry.setText("add1", "MAIN ROAD");
    EXPECT_TRUE(entry.save());
  });
  screen.edit();
  EXPECT_EQ(rowsWith("maslog", "code", "R10001").size(), 3u) << "a second before row and the after row";
  EXPECT_EQ(rowsWith("mas", "code", "R10001")[0].trimmed("add1"), "MAIN ROAD");

  whenOpened<master_log>([&](master_log& log) {
    const std::string text = log.txtlog->toPlainText().toStdString();
    EXPECT_NE(text.find("Task:Edit\n(ADMINISTRATOR)Before Edit:RAM TRADERS,\n,,DELHI"), std::string::npos) << text;
    EXPECT_NE(text.find("(ADMINISTRATOR)After Edit:RAM TRADERS,\nMAIN ROAD,,DELHI"), std::string::npos) << text;
    EXPECT_LT(text.find("Before Edit"), text.find("After Edit")) << "oldest first";
  });
  screen.showLog();
  EXPECT_EQ(opened, 3);
}

TEST_F(AccountScreens, BookAccountsCannotBeEditedAndTransactedAccountsNotDeleted) {
  add("mas", {{"code", "C01BBB"}, {"name", "CASH"}});
  add("mas", {{"code", "R10001"}, {"name", "RAM"}});
  add("lgr", {{"unq", "000000001"}, {"f_mas", "R10001"}});
  masacc screen(shell);
  screen.selectCode("C01BBB");
  screen.edit();
  EXPECT_EQ(messages(), (Messages{{"ACCOUNT BOOKS CAN'T EDIT", "ORV:Error"}}));
  EXPECT_EQ(opened, 0);

  ui.calls.clear();
  screen.selectCode("R10001");
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete RAM", "Confirmation"}, {"Account Transacted ", "Accounts"}}));
  EXPECT_EQ(rowsWith("mas", "code", "R10001").size(), 1u);
}

TEST_F(AccountScreens, SearchAndPanel) {
  add("agt", {{"code", "000001"}, {"name", "RAJU"}});
  add("mas", {{"code", "S10001"}, {"name", "SHYAM"}, {"f_msch", "B02"}, {"f_magt", "000001"}});
  add("mas", {{"code", "R10002"}, {"name", "RAM"}, {"f_msch", "A03"}, {"f_magt", "000009"}});
  masacc screen(shell);
  screen.search("SH");
  EXPECT_EQ(screen.srchcode, "S10001");
  EXPECT_EQ(screen.panelValue("Schedule"), "SUNDRY DEBTORS");
  EXPECT_EQ(screen.panelValue("Agent"), "RAJU");
  EXPECT_EQ(screen.panelValue("Treat Account As"), "01 Other A/cs");
  EXPECT_EQ(rowsWith("mas", "code", "S10001")[0].number("atype"), 0) << "shown as the first type, not written";
  screen.search("ra");
  EXPECT_EQ(screen.panelValue("Agent"), "") << "an agent the master lacks shows no name";
  screen.search("'; DROP");
  EXPECT_EQ(screen.srchcode, "R10002") << "a text matching nothing moves nowhere";
}

TEST_F(AccountScreens, AccountListWorkbookOfOneSchedule) {
  add("mas", {{"code", "S10001"}, {"name", "SHYAM"}, {"f_msch", "B02"}, {"add1", "MAIN ROAD"}, {"add2", "SECTOR 5"},
              {"phone1", "12345"}});
  add("mas", {{"code", "A10002"}, {"name", "AMAR"}, {"f_msch", "B02"}});
  add("mas", {{"code", "R10003"}, {"name", "RAM"}, {"f_msch", "A03"}});
  const std::string file = printAccountList(session, company, "B02");
  std::ifstream in(file);
  ASSERT_TRUE(in.good()) << file;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string xml = ss.str();
  EXPECT_NE(xml.find("ACCOUNT LIST"), std::string::npos);
  EXPECT_NE(xml.find("MAIN ROAD&#10;SECTOR 5"), std::string::npos);
  EXPECT_NE(xml.find("12345&#10;"), std::string::npos);
  EXPECT_LT(xml.find("AMAR"), xml.find("SHYAM")) << "name order";
  EXPECT_EQ(xml.find(">RAM<"), std::string::npos) << "another schedule's account";
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(table("mas").order(), "code");
}

}  // namespace
}  // namespace orv::forms::masters::testing

namespace orv::forms::masters::testing {
namespace {

TEST_F(AccountScreens, ScheduleTypeEnablesThePartyBoxesAndSalaryFollowsItsBox) {
  add("ara", {{"code", "001"}, {"name", "DELHI"}, {"pin", "110001"}, {"kms", 12}});
  whenOpened<masaccadd>([&](masaccadd& entry) {
    struct Case {
      const char* schedule;
      bool address, creditLimit, agent, city;
    };
    const Case cases[] = {{"B02", true, true, true, false},    // debtors: the city list instead
                          {"A03", true, false, false, true},   // creditors
                          {"A01", true, false, false, true},   // capital
                          {"A02", false, false, false, false}};  // others
    for (const Case& c : cases) {
      entry.choice("f_msch")->setSeleval(c.schedule);
      entry.applyScheduleType();
      EXPECT_EQ(entry.box("add1")->isEnabled(), c.address) << c.schedule;
      EXPECT_EQ(entry.box("crlimit")->isEnabled(), c.creditLimit) << c.schedule;
      EXPECT_EQ(entry.choice("f_magt")->isEnabled(), c.agent) << c.schedule;
      EXPECT_EQ(entry.box("city")->isEnabled(), c.city) << c.schedule;
      EXPECT_EQ(entry.cmbcity->isEnabled(), !c.city && c.agent) << c.schedule;
    }
    // A debtor's city comes from the city list with its particulars.
    entry.choice("f_msch")->setSeleval("B02");
    entry.applyScheduleType();
    entry.cmbcity->setSeleval("DELHI");
    entry.cityChosen();
    EXPECT_EQ(entry.box("city")->text(), "DELHI");
    EXPECT_EQ(entry.box("pin")->text(), "110001");
    EXPECT_EQ(entry.box("kms")->value().asNumber(), 12);
    EXPECT_FALSE(entry.box("salary")->isEnabled());
    entry.setText("salaryac", "Y");
    EXPECT_TRUE(entry.box("salary")->isEnabled());
    // A disabled box keeps its value and Save stores it.
    entry.setText("name", "STAFF SALARY");
    entry.setText("add1", "KEPT");
    entry.choice("f_msch")->setSeleval("A02");
    entry.applyScheduleType();
    EXPECT_TRUE(entry.save());
  });
  masacc screen(shell);
  screen.add();
  const auto rows = rowsWith("mas", "name", "STAFF SALARY");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].trimmed("add1"), "KEPT");
  EXPECT_TRUE(rows[0].logical("salaryac"));
}

}  // namespace
}  // namespace orv::forms::masters::testing

namespace orv::forms::masters::testing {
namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(AccountScreens, ANewAccountStartsFromTheAccountStoredLastWhateverTheOrder) {
  add("ara", {{"code", "001"}, {"name", "PUNE"}, {"disct", "PUNE"}, {"pin", "411001"}});
  add("mas", {{"code", "Z10001"}, {"name", "ZED"}, {"f_msch", "A02"}, {"city", ""}});
  add("mas", {{"code", "A10002"}, {"name", "ABC"}, {"f_msch", "B02"}, {"city", "PUNE"}});
  table("mas").setOrder("name");
  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.choice("f_msch")->seleval(), "B02") << "ABC was stored last, ZED sorts last";
    EXPECT_EQ(std::string(engine::trim(entry.cmbcity->seleval())), "PUNE") << "the city list starts on that account's city";
    EXPECT_TRUE(entry.cmbcity->isVisibleTo(&entry)) << "a debtor chooses the city from the list";
    EXPECT_FALSE(entry.box("city")->isEnabled());
    entry.reject();
  });
  masacc screen(shell);
  screen.add();
  EXPECT_EQ(opened, 1);
}

TEST_F(AccountScreens, MovingThroughTheListWritesNothing) {
  add("mas", {{"code", "A10001"}, {"name", "AMIT"}, {"f_msch", "B02"}, {"atype", 0}});
  add("mas", {{"code", "B10002"}, {"name", "BALU"}, {"f_msch", "B02"}, {"atype", 0}, {"gstaxac", 0}});
  add("mas", {{"code", "C10003"}, {"name", "CHAND"}, {"f_msch", "A02"}, {"atype", 5}});
  const std::string path = table("mas").path();
  const std::string before = fileBytes(path);
  ASSERT_FALSE(before.empty());
  masacc screen(shell);
  for (int i = 0; i < screen.rowCount(); ++i) screen.selectRow(i);
  screen.search("B");
  EXPECT_EQ(screen.panelValue("Treat Account As"), "01 Other A/cs");
  EXPECT_EQ(screen.panelValue("GST Tax A/c"), "Other") << "a stored 0 shows as Other";
  screen.search("C");
  EXPECT_EQ(screen.panelValue("Treat Account As"), "05 Vat A/c");
  EXPECT_EQ(fileBytes(path), before) << "a view changes no byte of the account file";
}

}  // namespace
}  // namespace orv::forms::masters::testing
