// The dues screen driven as a user drives it: from an agent to its parties
// and a party's bills, the totals and the bill amount, the ageing headings,
// the receipts of a bill, the setting FIFO emptying the receipts and the
// partly-settled mark of the party's list, and the print button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/duelist.h"
#include "forms/accr/duesshow.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

class DuesScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    for (const char* alias : {"mas", "lgr", "olgr", "topenh", "agt"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    shell.company.FIFO = false;
    shell.company.dtbegfyr = "20240401";
    add("agt", {{"code", Value("000001")}, {"name", Value("SURESH")}});
    // SHYAM settles bill by bill: bill 11 of 1000 has 600 received; bill 12
    // of 400 is open. RAM is first in, first out: 700 less 200.
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}, {"f_msch", Value("B01")},
                {"f_magt", Value("000001")}, {"outvw", Value(true)}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAM")}, {"f_msch", Value("B01")},
                {"f_magt", Value("000001")}, {"city", Value("NASIK")}});
    olgr("S00001", "S01000001", "11", "20240401", "20240401", -1000, "");
    olgr("S00001", "C01000005", "11", "20240401", "20240410", 600, "1");
    olgr("S00001", "S01000002", "12", "20240420", "20240420", -400, "");
    ledger("S00001", "20240401", -1000, "S01000001");
    ledger("S00001", "20240410", 600, "C01000005");
    ledger("S00001", "20240420", -400, "S01000002");
    ledger("R00001", "20240405", -700, "S01000003");
    ledger("R00001", "20240415", 200, "C01000006");
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      ++modals;
      names.push_back(d.objectName().toStdString());
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  void olgr(const std::string& party, const std::string& unq, const std::string& bn, const std::string& bndt,
            const std::string& date, double amt, const std::string& idxkey) {
    add("olgr", {{"unq", Value(unq)}, {"f_mas", Value(party)}, {"bn", Value(bn)}, {"bndt", Value(bndt)},
                 {"date", Value(date)}, {"amt", Value(amt)}, {"idxkey", Value(idxkey)}});
  }
  void ledger(const std::string& party, const std::string& date, double amt, const std::string& unq) {
    add("lgr", {{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value(party)}, {"amt", Value(amt)},
                {"f_mbrnch", Value("000000")}});
  }
  pa::DuesOptions byAgent() {
    pa::DuesOptions o;
    o.agtwise = true;
    o.agents = {"000001"};
    o.date = "20240531";
    o.odp = false;
    return o;
  }
  static std::vector<std::string> column(const controls::clist* l, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < l->list1->rowCount(); ++r) out.push_back(l->list1->cellText(r, c));
    return out;
  }

  orv::testing::TestCompany company{"orv_duesshow"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  int modals = 0;
  std::vector<std::string> names;
};

TEST_F(DuesScreen, FromTheAgentToItsPartiesAndAPartysBills) {
  pa::DuesOptions o = byAgent();
  o.ag1 = 15, o.ag2 = 45, o.ag3 = 75;
  duesshow screen(shell, o);
  // Nothing chosen yet: only the summary and the All Parties page are full.
  EXPECT_EQ(column(screen.AGLST, 0), std::vector<std::string>{"SURESH"});
  EXPECT_EQ(screen.AGLST->Label1->text().toStdString(), "AGENT");
  EXPECT_EQ(screen.totaldue->text().toStdString(), "1300.00");
  EXPECT_EQ(screen.MASLST->list1->rowCount(), 0);
  EXPECT_EQ(screen.lstparty->list1->rowCount(), 0);
  // The All Parties list is filled when its page is shown.
  EXPECT_EQ(screen.lstall->list1->rowCount(), 0);
  // The totals are those of the list built last, the empty Party Wise one.
  EXPECT_EQ(screen.tot->text().toStdString(), "0.00");
  screen.pgf->setCurrentWidget(screen.lstall);
  EXPECT_EQ(column(screen.lstall, 0), (std::vector<std::string>{"RAM", "SHYAM", "SHYAM"}));
  EXPECT_EQ(column(screen.lstall, 5), (std::vector<std::string>{"*", "*", ""}));

  screen.pgf->setCurrentWidget(screen.lstparty);
  screen.AGLST->list1->setCurrentRowIndex(0);
  screen.chooseSummary(0);
  EXPECT_EQ(column(screen.MASLST, 0), (std::vector<std::string>{"RAM", "SHYAM"}));
  EXPECT_EQ(screen.ptotdue->text().toStdString(), "1300.00");
  screen.chooseParty(1);
  EXPECT_EQ(column(screen.lstparty, 0), (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(column(screen.lstparty, 4), (std::vector<std::string>{"*", ""}));
  EXPECT_EQ(screen.tot->text().toStdString(), "800.00");
  // 11 is 60 days old (above 45, up to 75: the third slab), 12 is 41 (the second).
  EXPECT_EQ(screen.tag3->text().toStdString(), "400.00");
  EXPECT_EQ(screen.tag2->text().toStdString(), "400.00");
  std::vector<std::string> headings;
  for (QLabel* h : screen.lstparty->headings()) headings.push_back(h->text().toStdString());
  ASSERT_EQ(headings.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(headings.begin() + 7, headings.end()),
            (std::vector<std::string>{"15 Days", "45 Days", "75 Days", "Above 75 Days"}));

  screen.chooseBill(false, 0);
  EXPECT_EQ(screen.BAMT->text().toStdString(), "1000.00");
  screen.buildReceipts();
  EXPECT_EQ(column(screen.recdtl, 0), std::vector<std::string>{"10/04/2024"});
  EXPECT_EQ(column(screen.recdtl, 1)[0], "      600.00");
  // A refresh keeps the choices.
  screen.reload();
  EXPECT_EQ(screen.lstparty->list1->rowCount(), 2);
  EXPECT_EQ(screen.MASLST->list1->rowCount(), 2);
}

// Party wise there is no summary: "Total Dues" is the total of the
// parties listed (SHYAM's 800 and RAM's 500).
TEST_F(DuesScreen, PartyWiseTotalDuesIsTheTotalOfTheListedParties) {
  pa::DuesOptions o;
  o.maswise = true;
  o.parties = {"S00001", "R00001"};
  o.date = "20240531";
  o.odp = false;
  duesshow screen(shell, o);
  EXPECT_EQ(column(screen.MASLST, 0), (std::vector<std::string>{"RAM", "SHYAM"}));
  EXPECT_EQ(screen.totaldue->text().toStdString(), "1300.00");
  o.parties = {"S00001"};
  duesshow one(shell, o);
  EXPECT_EQ(one.totaldue->text().toStdString(), "800.00");
}

// FIFO on: no "*" in the party's list, one in All Parties (RAM's bill is
// partly paid), the receipts list empty after each refresh and a
// double-click in it inert.
TEST_F(DuesScreen, FifoSettingEmptiesTheReceiptsAndTheMark) {
  shell.company.FIFO = true;
  // A settlement row left from bill-by-bill days, of SHYAM's first bill as
  // first in, first out gives it (no bill number, dated 1 April).
  olgr("S00001", "C01000005", "", "20240401", "20240410", 600, "1");
  duesshow screen(shell, byAgent());
  screen.chooseSummary(0);
  screen.chooseParty(0);  // RAM: 700 less 200
  EXPECT_EQ(column(screen.lstparty, 4), std::vector<std::string>{""});
  // SHYAM first in, first out too: 1000 and 400 less 600.
  screen.pgf->setCurrentWidget(screen.lstall);
  EXPECT_EQ(column(screen.lstall, 5), (std::vector<std::string>{"*", "*", ""}));
  screen.chooseParty(1);
  EXPECT_EQ(column(screen.lstparty, 4), (std::vector<std::string>{"", ""}));
  screen.chooseBill(false, 0);
  screen.buildReceipts();
  ASSERT_EQ(screen.recdtl->list1->rowCount(), 1);
  screen.openReceipt(0);  // inert: nothing opens, nothing is said, nothing recomputed
  EXPECT_EQ(modals, 0);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
  EXPECT_EQ(screen.recdtl->list1->rowCount(), 1);
  screen.reload();
  EXPECT_EQ(screen.recdtl->list1->rowCount(), 0);
  EXPECT_TRUE(screen.receiptLines().empty());
}

// Print: the button's caption names the style; Style 3 refuses, Style 2
// writes and opens the workbook.
TEST_F(DuesScreen, PrintButtonFollowsTheStyle) {
  pa::DuesOptions o = byAgent();
  o.style = 3;
  {
    duesshow screen(shell, o);
    EXPECT_EQ(screen.cmdprint->text().toStdString(), "&Print in Style 3");
    screen.cmdprint->click();
  }
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "This option is not available in this version"), 1);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  o.style = 2;
  duesshow screen(shell, o);
  screen.cmdprint->click();
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

// The options screen's Show opens the dues screen with its boxes.
TEST_F(DuesScreen, ShowOfTheOptionsScreenOpensIt) {
  shell.menu.rcvbl21 = true;
  duelist options(shell);
  options.agtduelist->setSeleval("000001");
  options.agtduelist->multiseleevt(false);
  options.date->setValue(Value::date("20240531"));
  options.Btn1->click();
  EXPECT_EQ(names, std::vector<std::string>{"duesshow"});
  EXPECT_EQ(options.shown().size(), 3u);
}

}  // namespace
}  // namespace orv::forms::accr::testing
