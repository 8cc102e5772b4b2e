// The challan-wise ledger screen as a user works it: the agent's terms
// fill the boxes on leaving the list, the boxes refuse what their fields
// cannot hold, and each button runs its report over the ticked agents.
#include "forms/invr/stchlgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/masters/master_list.h"
#include "support/file_bytes.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::invr::testing {
namespace {

using programs::inv::testing::addRow;

// Drives the challan ledger screen over two agents of whom one has an account row, a challan and a
// bill, while the other has none of these. That difference gives the filled and the empty outcome
// of the terms, the reports and the difference list. Three of the reports return a list of
// workbook paths for the ticked agents, and the difference list returns a single path for the
// selected one. Terms are taken when the focus leaves the agent list, so the test that checks them
// needs a shown, active window and processed events.
class ChallanLedgerScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    programs::inv::testing::openDocumentCompany(session, company);
    addRow(session, "agt", {{"code", "A00002"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00001"}, {"name", "ANAND MOTORS"}, {"f_mas", "M00011"}});
    // The terms belong to the account, not the agent. A00001 points at M00011, which gets no row
    // here, so its terms come out as zero.
    addRow(session, "mas", {{"code", "M00010"}, {"name", "RAVI AUTO"}, {"intrate", "18.5"}, {"crday", 5}});
    // The bunq value ties this challan to the bill added next. Their amounts, 50,000 and 51,000,
    // differ by 1,000, which gives the difference list something to print.
    addRow(session, "topenh", {{"unq", "000001"}, {"date", "20240405"}, {"psno", "11"}, {"f_magt", "A00002"},
                               {"netamt", "50000"}, {"bunq", "000101"}});
    addRow(session, "twslh", {{"unq", "000101"}, {"bn", "501"}, {"date", "20240408"}, {"netamt", "51000"}});
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::string workbook(const std::string& file) {
    std::filesystem::path p(file);
    p.replace_extension(".xls");
    return orv::testing::readFile(p.string());
  }
  // Types `text` into `w` key by key, as the user does.
  static void type(QWidget* w, const QString& text) {
    // The characters go in as key events, so the box can refuse them one at a time; setText would
    // not test the typing.
    for (QChar c : text) {
      QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &down);
    }
  }
  void tick(stchlgr& s, const char* code) {
    s.agtlist->setSeleval(code);
    s.agtlist->multiseleevt(false);
  }

  orv::testing::TestCompany company{"orv_stchlgr"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(ChallanLedgerScreen, StartsEmptyAndRefusesARunWithoutTickedAgents) {
  stchlgr s(shell);
  EXPECT_EQ(s.windowTitle(), "Challan Wise Ledger");
  EXPECT_EQ(s.txtfrom->value().asText(), shell.company.dtbegfyr);
  EXPECT_EQ(s.txtrate->text(), "0.00");
  EXPECT_EQ(s.txtcrday->text(), "0");
  EXPECT_TRUE(s.chkinterest->isChecked());
  EXPECT_TRUE(s.chkdp->isChecked());
  EXPECT_TRUE(s.agtlist->tickedCodes().empty());
  EXPECT_TRUE(s.view().empty());
  EXPECT_TRUE(s.poSummary().empty());
  EXPECT_TRUE(s.interestSheet().empty());
  // One message for each of the three runs above, and no workbook opened by them.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Please select at least one agent"), 3);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
}

TEST_F(ChallanLedgerScreen, BoxesRefuseNegativeAndOversizedFigures) {
  stchlgr s(shell);
  struct Case {
    const char* name;
    bool rate;  // else the credit days box
    const char* typed;
    bool taken;
  };
  // The figures sit on both sides of the limits: 365 days fit in three digits, 1000 do not.
  const Case cases[] = {
      {"a rate of ##.##", true, "12.75", true},       {"a negative rate", true, "-5", false},
      {"three whole digits of rate", true, "123", false}, {"a third decimal of rate", true, "1.234", false},
      {"three digits of credit days", false, "365", true}, {"four digits of credit days", false, "1000", false},
      {"negative credit days", false, "-1", false},        {"a fraction of a day", false, "1.5", false},
  };
  for (const Case& c : cases) {
    controls::txt* box = c.rate ? s.txtrate : s.txtcrday;
    // The box is emptied first, or the typed text would mix with the starting figure or with what
    // the last case left.
    box->setFocus();
    box->selectAll();
    box->del();
    type(box, c.typed);
    // A refused key need not empty the box. If "-5" ends as "5" it still counts as refused,
    // because the text differs from what was typed.
    EXPECT_EQ(box->text() == c.typed, c.taken) << c.name << ": " << box->text().toStdString();
  }
}

TEST_F(ChallanLedgerScreen, LeavingTheAgentListTakesItsAccountsTermsAndButtonsRunTheTickedAgents) {
  stchlgr s(shell);
  // Focus changes are delivered reliably only to an active window, and the terms depend on them.
  s.show();
  s.activateWindow();
  QApplication::processEvents();
  s.txtfrom->setText("01/04/2024");
  s.txtto->setText("30/04/2024");
  s.agtlist->setFocus();
  QApplication::processEvents();
  s.agtlist->setSeleval("A00002");
  tick(s, "A00002");
  // Taking the focus out of the list brings in the terms of A00002: 18.5 shows as 18.50, with 5
  // days.
  s.txtrate->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(s.txtrate->text(), "18.50");
  EXPECT_EQ(s.txtcrday->text(), "5");
  // An agent without an account: 0 and 0.
  s.agtlist->setFocus();
  QApplication::processEvents();
  // Selected but not ticked, so A00002 remains the one ticked agent and the run below gives one
  // workbook.
  s.agtlist->setSeleval("A00001");
  s.txtcrday->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(s.txtrate->text(), "0.00");
  EXPECT_EQ(s.txtcrday->text(), "0");

  // Leaving the list on A00001 set the rate to 0.00; a rate is put back so that the ledger has
  // interest to show.
  s.txtrate->setText("36.50");
  const auto books = s.view();
  ASSERT_EQ(books.size(), 1u);
  const std::string book = workbook(books[0]);
  EXPECT_NE(book.find("Challan Wise Ledger : 01/04/2024 To 30/04/2024 For Party/Agent RAVI AUTO"), std::string::npos);
  EXPECT_NE(book.find("Interest Receivable :"), std::string::npos);
  s.chkinterest->setChecked(false);
  // With the interest box off the line must be gone. The at call throws if the run returned no
  // workbook, so an empty result cannot pass.
  EXPECT_EQ(workbook(s.poSummary().at(0)).find("Interest Receivable :"), std::string::npos);
  EXPECT_NE(workbook(s.interestSheet().at(0)).find("Cr.Amt"), std::string::npos);
  // The difference list is the highlighted agent's, ticked or not.
  s.agtlist->setSeleval("A00001");
  // A00001 has no challan, so this gives an empty path and a message, though A00002 is still
  // ticked.
  EXPECT_TRUE(s.differenceList().empty());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Transaction Found"), 1);
  s.agtlist->setSeleval("A00002");
  EXPECT_NE(workbook(s.differenceList()).find("Challan And Bill Amount Diff. List"), std::string::npos);
  s.cmdexit->click();
}

}  // namespace
}  // namespace orv::forms::invr::testing
