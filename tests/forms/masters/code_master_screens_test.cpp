/*
 * Drives the code master list screens and their entry dialogs through a scripted user interface,
 * then checks the messages shown, the rows stored and the row the list ends on. A test stores its
 * rows before it builds a screen, and queues the answers to message boxes before the call that
 * asks for them. Dialogs open inside add() and edit(), so the script that plays the user is
 * installed beforehand and runs in the middle of that call. List and entry exchange codes through
 * the shared handover record.
 */
#include "masters_fixture.h"

#include "forms/masters/masbranch.h"
#include "forms/masters/mascity.h"
#include "forms/masters/mascityadd.h"
#include "forms/masters/mascmp.h"
#include "forms/masters/mascmpadd.h"
#include "forms/masters/masgdwn.h"
#include "forms/masters/masnar.h"
#include "forms/masters/mastpt.h"
#include "forms/masters/mashypadd.h"
#include "forms/masters/mastptadd.h"
#include "engine/text.h"

namespace orv::forms::masters::testing {
namespace {

TEST_F(MasterScreens, TransporterOnTwoPurchaseHeadersCannotBeDeleted) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  add("tpurh", {{"unq", "000001"}, {"f_mtpt", "001"}});
  add("tpurh", {{"unq", "000002"}, {"f_mtpt", "001"}});
  mastpt screen(shell);
  ASSERT_EQ(screen.rowCount(), 1);
  // The answer must be waiting before del() is called, because the confirmation box reads it
  // inside that call.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();
  // Both purchase headers carry f_mtpt 001, hence the count of 2. The whole list is compared, so
  // an extra or missing message fails as well.
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete FAST ROADWAYS", "Confirmation"},
                                  {"This Entry Link with 2 INCOMING INVOICES", "Deletion Aborted"}}));
  const auto confirm = ui.callsOf(ScriptedUi::Kind::Message)[0];
  EXPECT_EQ(confirm.icon, MsgIcon::Question);
  EXPECT_EQ(confirm.buttons, MsgButtons::YesNo);
  EXPECT_EQ(screen.rowCount(), 1);
  EXPECT_EQ(rowsWith("tpt", "code", "001").size(), 1u);
}

TEST_F(MasterScreens, AddingSeveralRowsShowsEachSavedAndReturnsToTheLastSaved) {
  add("cmp", {{"code", "001"}, {"name", "LG"}});
  add("cmp", {{"code", "002"}, {"name", "SONY"}});
  mascmp screen(shell);
  screen.selectCode("002");
  // Only installs the script; it runs when screen.add() opens the dialog below. An ASSERT inside
  // it leaves the lambda alone, and the test body goes on.
  whenOpened<mascmpadd>([&](mascmpadd& entry) {
    EXPECT_TRUE(entry.addmode);
    EXPECT_TRUE(entry.frmmaster);
    ASSERT_NE(entry.tick("ininv"), nullptr) << "a tick, not a Y/N box";
    EXPECT_TRUE(entry.tick("ininv")->isChecked()) << "a new make prints its name";
    entry.setText("name", "akai");
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.box("name")->text(), "") << "stays open for the next one";
    EXPECT_EQ(entry.lblsaved->text(), "AKAI Saved");
    entry.setText("name", "BPL");
    entry.tick("ininv")->setChecked(false);
    EXPECT_TRUE(entry.save());
    // Codes 001 and 002 are taken, so AKAI gets 003 and BPL 004. The handover keeps just the later
    // one, and the list uses it to find its row.
    EXPECT_EQ(handover().code21, "004");
  });
  screen.add();
  EXPECT_EQ(opened, 1);
  // Two stored rows and two saved in one opening of the dialog make 4.
  EXPECT_EQ(screen.rowCount(), 4);
  EXPECT_EQ(screen.srchcode, "004") << "the list shows the row saved last";
  EXPECT_EQ(screen.currentRow()->name, "BPL");
  ASSERT_EQ(rowsWith("cmp", "name", "AKAI").size(), 1u) << "typed letters are stored in capitals";
  EXPECT_FALSE(rowsWith("cmp", "code", "004")[0].logical("ininv"));
}

TEST_F(MasterScreens, EditKeepsTheRowAndDeleteGoesToTheFirst) {
  add("nar", {{"code", "001"}, {"name", "BEING CASH PAID"}});
  add("nar", {{"code", "002"}, {"name", "BEING CASH RECEIVED"}});
  masnar screen(shell);
  screen.selectCode("002");
  // The script is set on the modal hook itself and reaches the dialog through its base class
  // CodeMasterEntry. The cast is to a reference, so a dialog of another kind throws instead of
  // yielding null.
  session.part<ModalScreens>().run = [&](QDialog& d) {
    auto& entry = dynamic_cast<CodeMasterEntry&>(d);
    EXPECT_FALSE(entry.addmode);
    EXPECT_EQ(entry.box("name")->text(), "BEING CASH RECEIVED");
    entry.setText("name", "BEING CHEQUE RECEIVED");
    EXPECT_TRUE(entry.save());
  };
  screen.edit();
  EXPECT_EQ(handover().code21, "002");
  EXPECT_EQ(screen.currentRow()->name, "BEING CHEQUE RECEIVED");

  // Row 002 is still current after the edit, so the delete removes it and the list falls back to
  // 001.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();  // narrations have no searches
  EXPECT_EQ(screen.rowCount(), 1);
  EXPECT_EQ(screen.srchcode, "001");
}

TEST_F(MasterScreens, RightsAreCheckedOnEveryButton) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  struct Case {
    int level;
    bool add, edit, del;
  };
  // Level 5 is refused everything, level 6 may add and edit but not delete, and level 1 may do all
  // three.
  const Case cases[] = {{5, false, false, false}, {6, true, true, false}, {1, true, true, true}};
  for (const Case& c : cases) {
    workAsClerk("tptmas", c.level);
    opened = 0;
    // This hook replaces the one whenOpened would install, so it has to count the openings itself.
    // It returns without touching the dialog, so nothing is saved.
    session.part<ModalScreens>().run = [&](QDialog&) { ++opened; };
    mastpt screen(shell);
    // Answering No keeps FAST ROADWAYS stored, so the next level finds the same row to edit and
    // delete.
    ui.messageAnswers.push_back(MsgAnswer::No);  // the delete's confirmation, if it comes
    screen.add();
    screen.edit();
    screen.del();
    // The flags are added as 0 or 1: level 6 gives 1 + 1 = 2 openings and 0 + 0 + 1 = 1 refusal,
    // level 5 gives 0 and 3.
    EXPECT_EQ(opened, int(c.add) + int(c.edit)) << "level " << c.level;
    const int refusals = ui.count(ScriptedUi::Kind::Message, "You are not authorized");
    EXPECT_EQ(refusals, int(!c.add) + int(!c.edit) + int(!c.del)) << "level " << c.level;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Are You Sure to Delete FAST ROADWAYS"), int(c.del));
  }
}

TEST_F(MasterScreens, CityIsEditedByNameAndItsNameCarriesIntoParties) {
  add("ara", {{"code", "001"}, {"name", "DELHI"}, {"pin", "110001"}});
  // The party spells the city "Delhi" while the master has "DELHI"; the rename must reach it all
  // the same, so the match ignores case.
  add("mas", {{"code", "R10001"}, {"name", "RAM"}, {"f_msch", "B02"}, {"city", "Delhi"}});
  mascity screen(shell);
  whenOpened<mascityadd>([&](mascityadd& entry) {
    EXPECT_EQ(handover().code21, "DELHI");
    EXPECT_EQ(entry.box("pin")->text(), "110001");
    entry.setText("name", "NEW DELHI");
    EXPECT_TRUE(entry.save());
  });
  screen.edit();
  EXPECT_EQ(handover().code21, "DELHI") << "an edit leaves the old name";
  EXPECT_EQ(rowsWith("mas", "code", "R10001")[0].trimmed("city"), "NEW DELHI");
  EXPECT_EQ(screen.currentRow()->name, "NEW DELHI");

  // Deleting a city named by a party is refused.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  // The renamed city is still the current row. The party now holds NEW DELHI too, which is why the
  // search finds one link.
  screen.del();
  // The parentheses around the pair keep its commas from being read as separators of the macro's
  // arguments.
  EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{"This Entry Link with 1 Parties ", "Deletion Aborted"}));
}

TEST_F(MasterScreens, HeadOfficeCannotBeEditedOrDeletedAndEmptyGodownsAskNothing) {
  masbranch branches(shell);
  // No branch was added, so the single row is the head office itself.
  ASSERT_EQ(branches.rowCount(), 1);
  branches.edit();
  branches.del();
  // One refusal for each call and no confirmation: the head office is recognised before the delete
  // asks anything.
  EXPECT_EQ(messages(), (Messages{{"This is H.O.", "ORV:Error"}, {"This is H.O.", "ORV:Error"}}));
  EXPECT_EQ(branches.lblsuper->text(), "This is Head Office");

  ui.calls.clear();
  // In the transporter test level 5 is refused every button. Silence here therefore means the
  // empty list is noticed before the rights are looked at.
  workAsClerk("brnchmas", 5);
  masgdwn godowns(shell);
  godowns.edit();
  godowns.del();
  EXPECT_TRUE(messages().empty()) << "no rights asked on an empty godown list";
}

}  // namespace
}  // namespace orv::forms::masters::testing

#include "controls/masters.h"
#include "forms/masters/account_side_masters.h"
#include "forms/masters/masagmadd.h"

namespace orv::forms::masters::testing {
namespace {

TEST_F(MasterScreens, DropDownAddSavesOnceAndHandsTheNewCodeBack) {
  // The registry of master screens is reached without a session, so it outlives a single test. It
  // is emptied before registering and again at the end to keep other tests unaffected.
  controls::clearMasterScreens();
  registerAccountSideMasters();
  add("agm", {{"code", "001"}, {"name", "RETAIL"}});
  whenOpened<masagmadd>([&](masagmadd& entry) {
    EXPECT_FALSE(entry.frmmaster);
    entry.setText("name", "WHOLESALE");
    EXPECT_TRUE(entry.save());
    // With frmmaster false the dialog accepts after its first save. Opened from a list it stays
    // open for further rows.
    EXPECT_EQ(entry.result(), QDialog::Accepted) << "closes after one save";
  });
  controls::MasterHandover call;
  call.invkalias = "agm";
  call.addmode = true;
  call.code21 = ",,,";
  // This takes the path of a drop-down, not of a list screen. The caller's own handover record is
  // updated, so code21 comes back as 002, the code after the stored 001.
  call.frmmaster = false;
  EXPECT_EQ(controls::masters(session, company, call), controls::MastersResult::Opened);
  EXPECT_EQ(call.code21, "002");
  EXPECT_EQ(opened, 1);
  controls::clearMasterScreens();
}

}  // namespace
}  // namespace orv::forms::masters::testing

#include "forms/masters/mashyp.h"

namespace orv::forms::masters::testing {
namespace {

TEST_F(MasterScreens, FinanciersAndGodownsRunTheirSearchesInOrder) {
  add("hyp", {{"code", "000001"}, {"name", "BAJAJ FINANCE"}});
  add("mas", {{"code", "R10001"}, {"f_mhyp", "000001"}});
  add("mas", {{"code", "R10002"}, {"f_mhyp", "000001"}});
  add("twslh", {{"unq", "000001"}, {"f_mhyp", "000001"}});
  mashyp financiers(shell);
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  financiers.del();
  // Two accounts and one twslh row refer to this financier, yet the message names the accounts
  // alone. The account search runs first and the first search that finds something ends the check.
  EXPECT_EQ(messages().back().first, "This Entry Link with 2 Account Masters ");

  add("mgdwn", {{"code", "000001"}, {"name", "MAIN"}});
  add("tgdout", {{"unq", "000000001"}, {"f_mgdwn", "000001"}});
  masgdwn godowns(shell);
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  godowns.del();
  EXPECT_EQ(messages().back().first, "This Entry Link with 1 Entries ");
}

TEST_F(MasterScreens, TransporterWithABadGstinIsNotSaved) {
  mastpt screen(shell);
  whenOpened<mastptadd>([&](mastptadd& entry) {
    entry.setText("name", "FAST ROADWAYS");
    // The last character of a GSTIN is a check character. This number differs from a valid one
    // there only, ZX for ZV.
    entry.setText("gstin", "27AAPFU0939F1ZX");
    EXPECT_FALSE(entry.save());
    // The refused save leaves the dialog open with the name still typed, so emptying the GSTIN is
    // enough for the second save. An empty number is accepted.
    entry.setText("gstin", "");
    EXPECT_TRUE(entry.save());
  });
  screen.add();
  EXPECT_EQ(messages(), (Messages{{"OFFLINE VALIDATION: Error in GSTIN", "ORV:Error"}}));
  EXPECT_EQ(screen.rowCount(), 1);
}

TEST_F(MasterScreens, LeavingTheTransporterGstinWarnsOfABadOneOnly) {
  const std::string good = "27AAPFU0939F1ZV";
  // An empty box and a valid number pass; a wrong check character and a number cut short both
  // warn.
  struct Case {
    std::string gstin;
    bool warns;
  } cases[] = {{"", false}, {good, false}, {"27AAPFU0939F1ZX", true}, {"27AAPFU", true}};
  mastptadd entry(shell);
  for (const Case& c : cases) {
    ui.calls.clear();
    entry.setText("gstin", c.gstin);
    // gstinLeft() returns true when the box may be left, the reverse of the warns flag.
    EXPECT_EQ(entry.gstinLeft(), !c.warns) << c.gstin;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "OFFLINE VALIDATION: Error in GSTIN"), c.warns ? 1 : 0) << c.gstin;
  }
}

TEST_F(MasterScreens, PartyListsOfAgentsAndFinanciersShowTickAddressAndCity) {
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"add1", "MG ROAD"}, {"city", "PUNE"}});
  mashypadd financier(shell);
  controls::dropdownlst* parties = financier.choice("f_mas");
  ASSERT_NE(parties, nullptr);
  EXPECT_EQ(parties->cols, 4);
  ASSERT_GE(parties->List1->rowCount(), 1);
  int row = -1;
  // A prefix match is enough, so padding after the name does not matter. If the name is absent,
  // row stays -1 and the assertion below stops the test before a cell is read with it.
  for (int i = 0; i < parties->List1->rowCount(); ++i)
    if (parties->List1->cellText(i, 0).find("RAM TRADERS") == 0) row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ(engine::trim(parties->List1->cellText(row, 2)), "MG ROAD");
  EXPECT_EQ(engine::trim(parties->List1->cellText(row, 3)), "PUNE");
}

}  // namespace
}  // namespace orv::forms::masters::testing

namespace orv::forms::masters::testing {
namespace {

TEST_F(MasterScreens, FinancierListStartsAtItsFirstRowAfterARefreshTheBranchListDoesNot) {
  add("hyp", {{"code", "000001"}, {"name", "AXIS"}});
  add("hyp", {{"code", "000002"}, {"name", "BAJAJ"}});
  mashyp financiers(shell);
  // The second row is chosen first, so that a refresh which kept the position would show 000002
  // and fail.
  financiers.selectCode("000002");
  financiers.refreshList();
  EXPECT_EQ(financiers.srchcode, "000001");

  // The parent code 000000 stands for the head office, whose name the label shows for this branch.
  add("mbrnch", {{"code", "000001"}, {"name", "NORTH"}, {"under", "000000"}});
  masbranch branches(shell);
  branches.selectCode("000001");
  EXPECT_EQ(branches.lblsuper->text(), "HEAD OFFICE");
  branches.refreshList();
  EXPECT_EQ(branches.srchcode, "000001");
}

}  // namespace
}  // namespace orv::forms::masters::testing
