// The challan-wise outstanding as a user works it: the selection refuses
// what it cannot compute and hands the ticked agents' rows to the dues
// screen, which lists the parties and their items with the sums of the list
// built last and writes its two reports; the pending challan report follows
// the report branch switch.
#include "forms/invr/stchlgr_os.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/invr/rptpendingchallan.h"
#include "forms/invr/stchlgr_os_dueshow.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "support/file_bytes.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::invr::testing {
namespace {

using programs::inv::testing::addRow;

// Runs the outstanding screens over two agents, each with an account of its own and one April
// challan, the two in different branches. The selection's view gives back a handover, or nothing
// on refusal; the dues test builds such a handover by hand and so does not depend on the
// selection. The pending challan tests work through the branch switch kept in the session and
// through the user's rights. Reports are checked by searching the text of the .xls file, so
// keepXml has to be set before one is written.
class ChallanOutstandingScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    programs::inv::testing::openDocumentCompany(session, company);
    addRow(session, "agt", {{"code", "A00002"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00001"}, {"name", "ANAND MOTORS"}, {"f_mas", "M00011"}});
    // RAVI AUTO has the lower code but the later name, so a list sorted by name can be told from
    // one sorted by code.
    addRow(session, "mas", {{"code", "M00010"}, {"name", "RAVI AUTO"}, {"city", "NAGPUR"}, {"intrate", "18"}});
    // A negative opening balance is money the party owes: the -300 adds 300 to the outstanding.
    addRow(session, "mas", {{"code", "M00011"}, {"name", "ANAND MOTORS"}, {"city", "WARDHA"}, {"opbal", "-300"}});
    addRow(session, "topenh", {{"unq", "000001"}, {"date", "20240405"}, {"psno", "11"}, {"f_magt", "A00002"},
                               {"f_mas", "M00010"}, {"netamt", "5000"}, {"f_mbrnch", "000001"}});
    addRow(session, "topenh", {{"unq", "000002"}, {"date", "20240406"}, {"psno", "12"}, {"f_magt", "A00001"},
                               {"f_mas", "M00011"}, {"netamt", "700"}, {"f_mbrnch", "000002"}});
    // Returns at once from a modal screen; a test that wants to work in one puts its own runner
    // here.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The reports name their .xlsx file; the readable copy has the same name with the other
  // extension.
  std::string workbook(const std::string& file) {
    std::filesystem::path p(file);
    p.replace_extension(".xls");
    return orv::testing::readFile(p.string());
  }
  void tick(stchlgr_os& s, const char* code) {
    // The row is selected first because the tick call names no code.
    s.agtlist->setSeleval(code);
    s.agtlist->multiseleevt(false);
  }

  orv::testing::TestCompany company{"orv_stchlgr_os"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(ChallanOutstandingScreens, SelectionRefusesBadInputAndHandsOverTheTickedAgents) {
  stchlgr_os s(shell);
  EXPECT_EQ(s.windowTitle(), "Challan Wise Outstanding");
  EXPECT_EQ(s.txtag1->text(), "30");
  EXPECT_EQ(s.txtag2->text(), "60");
  EXPECT_EQ(s.txtag3->text(), "90");
  EXPECT_FALSE(s.view(false));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Please select at least one agent"), 1);
  tick(s, "A00002");
  // 20 is below the first box's 30, so the run is refused even with an agent ticked. The box is
  // put back to 60 before the run that must succeed.
  s.txtag2->setText("20");
  EXPECT_FALSE(s.view(false));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "The second Ageing box must be above the first Ageing box"), 1);
  s.txtag2->setText("60");
  s.txtason->setText("30/04/2024");
  const auto h = s.view(false);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->asOn, "20240430");
  // A00002 leads to account M00010 and its one challan, number 11; the unticked agent's challan 12
  // stays out.
  EXPECT_EQ(h->accounts, (std::vector<std::string>{"M00010"}));
  EXPECT_EQ(h->rows.size(), 1u);
  // Nothing of the selection is written to the agent master.
  engine::Table& agt = programs::inv::testing::tableOf(session, "agt");
  // The ticks are held by the screen, so the tik column must still be empty after a run.
  for (agt.goTop(); !agt.eof(); agt.skip()) EXPECT_EQ(agt.trimmed("tik"), "");
}

TEST_F(ChallanOutstandingScreens, DuesScreenOpensOnTheAllPartiesSumsAndWritesBothReports) {
  programs::stock::ChallanDuesHandover h;
  h.asOn = "20240430";
  h.accounts = {"M00010", "M00011"};
  // Dues are handed over as negative amounts and shown as positive ones: -5000.00 and -700.00
  // count as 5,000 and 700.
  h.rows = {{"M00010", "20240405", "11", *Amount::parse("-5000.00")},
            {"M00011", "20240406", "12", *Amount::parse("-700.00")}};
  stchlgr_os_dueshow d(shell, h);
  EXPECT_EQ(d.windowTitle(), "Outstanding");
  EXPECT_EQ(d.cmdPrint->text(), "&Print in Style 2");
  // ANAND MOTORS: its opening 300 and challan 700; RAVI AUTO: 5,000.
  EXPECT_EQ(d.rows().size(), 3u);
  // With no party chosen the sum covers both accounts: 300 + 700 + 5,000 = 6,000.
  EXPECT_EQ(d.tot->text(), "6000.00");
  EXPECT_EQ(d.lstparty->list1->rowCount(), 0);
  EXPECT_EQ(d.AGLST->list1->rowCount(), 0);
  EXPECT_EQ(d.MASLST->list1->rowCount(), 2);
  d.chooseParty(1);  // RAVI AUTO, by name after ANAND MOTORS
  // Choosing a party narrows the sum from 6,000 to that party's own 5,000.
  EXPECT_EQ(d.tot->text(), "5000.00");
  // 25 days at 18 %: 61.64, 62 rupees.
  EXPECT_EQ(d.intr->text(), "62.00");
  d.chooseBill(false, 0);
  EXPECT_EQ(d.BAMT->text(), "5000.00");
  d.buildProducts();
  // The fixture adds challan headers without item lines, so the item list stays empty.
  EXPECT_EQ(d.itdtl->list1->rowCount(), 0);
  const std::string detailed = workbook(d.print());
  EXPECT_NE(detailed.find("Receivable Outstanding as on 30/04/2024"), std::string::npos);
  // The opening balance label tells the two reports apart: the detailed one has it, the summary
  // must not.
  EXPECT_NE(detailed.find("Op.Bal"), std::string::npos);
  const std::string summary = workbook(d.summaryOnly());
  EXPECT_NE(summary.find("Grand Total"), std::string::npos);
  EXPECT_EQ(summary.find("Op.Bal"), std::string::npos);
}

TEST_F(ChallanOutstandingScreens, PendingChallanReportFollowsTheBranchSwitch) {
  // The checks inside the runner would be skipped silently if the screen never opened; this flag
  // catches that.
  bool ran = false;
  {
    // Opened as the sales analysis centre opens it: every branch.
    session.part<masters::ModalScreens>().run = [&](QDialog& screen) {
      ran = true;
      // The cast to a reference throws if some other screen was opened.
      auto& r = dynamic_cast<rptpendingchallan&>(screen);
      EXPECT_EQ(r.windowTitle(), "Pending Challan Report");
      r.txtfrom->setText("01/04/2024");
      r.txtto->setText("30/04/2024");
      const std::string book = workbook(r.view());
      EXPECT_NE(book.find("RAVI AUTO"), std::string::npos);
      EXPECT_NE(book.find("ANAND MOTORS"), std::string::npos);
    };
    openrptpendingchallan(shell);
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(reportBranchSwitch(session).rpt_branchWise, 0);
  // One branch: branch 000002's challan alone.
  ReportBranchSwitch& s = reportBranchSwitch(session);
  // The switch is now set by hand, without the menu. Branch 000002 keeps challan 12 of ANAND
  // MOTORS and drops challan 11 of RAVI AUTO, which is in 000001.
  s.set = true;
  s.rpt_branchWise = 1;
  s.rpt_branchCode = "000002";
  rptpendingchallan r(shell);
  r.txtfrom->setText("01/04/2024");
  r.txtto->setText("30/04/2024");
  const std::string book = workbook(r.view());
  EXPECT_EQ(book.find("RAVI AUTO"), std::string::npos);
  EXPECT_NE(book.find("ANAND MOTORS"), std::string::npos);
  // Both challans are dated in April, so May has nothing: the result is an empty path and one
  // message.
  r.txtfrom->setText("01/05/2024");
  r.txtto->setText("30/05/2024");
  EXPECT_EQ(r.view(), "");
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Transaction Found"), 1);
}

TEST_F(ChallanOutstandingScreens, PendingChallanReportOpensOnTheSalesAnalysisRight) {
  // Dispatches afresh at each call, so a right added between two calls shows in the second
  // outcome.
  const auto outcome = [&] { return dispatch(shell, "rptpendingchallan").result; };
  EXPECT_EQ(outcome(), DispatchResult::Refused);
  addRow(session, "udata", {{"ucode", shell.company.usercd}, {"fcd", "rptpendingchallan"}, {"lv", 1}});
  EXPECT_EQ(outcome(), DispatchResult::Refused);  // its own id grants nothing
  // The right that opens the report is the one under salana; the earlier row stays in place and
  // made no difference.
  addRow(session, "udata", {{"ucode", shell.company.usercd}, {"fcd", "salana"}, {"lv", 1}});
  EXPECT_EQ(outcome(), DispatchResult::Opened);
}

}  // namespace
}  // namespace orv::forms::invr::testing
