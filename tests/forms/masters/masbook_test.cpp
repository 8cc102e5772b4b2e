/*
 * Checks the book and schedule lists together with the entry dialogs they open. whenOpened()
 * registers what to do in a dialog of a given type, so it has to come before the add() or edit()
 * that opens it; the lambda fills the boxes and saves, and control then returns to the refreshed
 * list. Results are read from three places: the list itself, the handover or company globals, and
 * the stored rows. Deletions take their answer from the queue in ui.
 */
#include "forms/masters/masbook.h"

#include "forms/masters/masbookadd.h"
#include "forms/masters/massch.h"
#include "forms/masters/masschadd.h"
#include "masters_fixture.h"

namespace orv::forms::masters::testing {
namespace {

using BookScreens = MasterScreens;

TEST_F(BookScreens, CashBookAddedFromTheListShowsItsBalanceAndCanBeDeleted) {
  masbook screen(shell);
  whenOpened<masbookadd>([&](masbookadd& entry) {
    entry.showPage('C');
    // Typed in lower case; the list and the stored row carry it in capitals.
    entry.setText('C', "name", "main cash");
    entry.box('C', "opbal")->setValue(engine::Value(750.0));
    entry.side['C']->setCurrentIndex(1);  // Credit
    entry.schedule['C']->setSeleval("B03");
    EXPECT_TRUE(entry.save());
  });
  screen.add();
  EXPECT_EQ(handover().code21, "C01");
  ASSERT_EQ(screen.rowCount(), 1);
  EXPECT_EQ(screen.currentRow()->cells, (std::vector<std::string>{"MAIN CASH", "", "      750.00 CR"}));
  // The book C01 also gets an account in mas, whose code is the book's code followed by BBB.
  // Deleting the book must take this row away too.
  EXPECT_EQ(rowsWith("mas", "code", "C01BBB")[0].trimmed("f_msch"), "B03");
  EXPECT_EQ(rowsWith("tcbl", "f_mbook", "C01").size(), 1u);

  // Its own opening line does not hold the book.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete MAIN CASH", "Confirmation"}}));
  EXPECT_EQ(screen.rowCount(), 0);
  EXPECT_TRUE(rowsWith("mas", "code", "C01BBB").empty());
}

TEST_F(BookScreens, EditShowsOnlyTheBooksOwnPageAndReverseChargeIsAmountWise) {
  add("bk", {{"code", "P01"}, {"name", "PURCHASE"}, {"cmnl", 1}, {"bktype", 2}});
  masbook screen(shell);
  whenOpened<masbookadd>([&](masbookadd& entry) {
    // Each kind of book has its own page, and an edit opens on the page of the stored book, here
    // index 3 for P, with page 0 disabled.
    EXPECT_EQ(entry.pages->currentIndex(), 3);
    EXPECT_FALSE(entry.pages->widget(0)->isEnabled());
    EXPECT_EQ(entry.box('P', "name")->text(), "PURCHASE");
    EXPECT_EQ(entry.options('P', "bktype")->checkedId(), 2) << "FMCG";
    EXPECT_EQ(entry.options('P', "cmnl")->checkedId(), 1) << "Computer Generated";
    ASSERT_NE(entry.tick('P', "gstrev"), nullptr);
    entry.tick('P', "gstrev")->setChecked(true);
    EXPECT_TRUE(entry.save());
  });
  screen.edit();
  const engine::Record book = rowsWith("bk", "code", "P01")[0];
  // The book went in with cmnl 1. Saving it with gstrev ticked moves cmnl to 3 and sets retbus as
  // well, though neither was touched in the dialog.
  EXPECT_EQ(book.number("cmnl"), 3);
  EXPECT_TRUE(book.logical("retbus"));
  EXPECT_EQ(book.number("gstrev"), 1);
}

TEST_F(BookScreens, ScheduleAddedHereCountsAsDebtorAfterTheRefreshAndAlternatesSetAndClear) {
  massch screen(shell);
  whenOpened<masschadd>([&](masschadd& entry) {
    entry.txtname->setText("BRANCH DEBTORS");
    entry.cmbhead->setCurrentIndex(0);  // ASSETS
    entry.cmbtype->setCurrentIndex(0);  // Trade Debtors
    EXPECT_TRUE(entry.save());
  });
  handover().code21 = ",,,";
  screen.add();
  EXPECT_EQ(handover().code21, "") << "the list hands over a blank code; an add leaves it";
  // debsch lists the debtor schedules with a comma before each code. B06, saved as Trade Debtors,
  // is appended to the B02 already there.
  EXPECT_EQ(company.debsch, ",B02,B06");
  ASSERT_TRUE(screen.selectCode("B06"));
  EXPECT_EQ(screen.underText(), "Assets");

  // Choosing A03 stores its name in altname along with the code, so the panel can show both.
  screen.cmbalt->setSeleval("A03");
  screen.saveAlternate();
  EXPECT_EQ(rowsWith("sch", "code", "B06")[0].trimmed("altname"), "SUNDRY CREDITORS");
  // The list is still on the changed schedule after saving, which the panel checks below depend
  // on.
  EXPECT_EQ(screen.srchcode, "B06");
  EXPECT_EQ(screen.panelValue("Name"), "BRANCH DEBTORS");
  EXPECT_EQ(screen.panelValue("Under "), "Assets");
  EXPECT_EQ(screen.panelValue("Order In Print"), std::to_string(static_cast<int>(rowsWith("sch", "code", "B06")[0].number("ord"))));
  EXPECT_EQ(screen.panelValue("Alternate Schedule"), "A03");
  EXPECT_EQ(screen.panelValue("Alternate Name"), "SUNDRY CREDITORS");
  screen.clearAlternate();
  EXPECT_EQ(rowsWith("sch", "code", "B06")[0].trimmed("altsch"), "");

  // An edit keeps head and code.
  whenOpened<masschadd>([&](masschadd& entry) {
    EXPECT_FALSE(entry.cmbhead->isEnabled());
    // Another type than Trade Debtors, so B06 has to leave debsch again once the edit is saved.
    entry.cmbtype->setCurrentIndex(4);
    EXPECT_TRUE(entry.save());
  });
  screen.edit();
  EXPECT_EQ(company.debsch, ",B02");
  // Still a single row: the edit changed B06 in place instead of adding a second schedule.
  EXPECT_EQ(rowsWith("sch", "code", "B06").size(), 1u);
}

TEST_F(BookScreens, ScheduleWithAccountsIsNotDeleted) {
  // Twelve accounts under A02, to match the 12 in the refusal text.
  for (int n = 0; n < 12; ++n) add("mas", {{"code", "X1000" + std::to_string(n)}, {"f_msch", "A02"}});
  massch screen(shell);
  ASSERT_TRUE(screen.selectCode("A02"));
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();
  EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{"This Entry Link with 12 Accounts ", "Deletion Aborted"}));
}

TEST_F(BookScreens, SalesPageChoicesAndFileLoadAreStoredAsTheirCodes) {
  masbook screen(shell);
  whenOpened<masbookadd>([&](masbookadd& entry) {
    entry.showPage('S');
    EXPECT_EQ(entry.picklist('S', "invtype")->currentText(), "Style 1");
    EXPECT_EQ(entry.picklist('S', "rof")->currentText(), "Yes");
    EXPECT_EQ(entry.options('S', "cmnl")->checkedId(), 1);
    EXPECT_EQ(entry.options('S', "bktype")->checkedId(), 1);
    EXPECT_EQ(entry.picklist('S', "cscr")->currentIndex(), -1) << "Default Mode starts without a choice";
    entry.setText('S', "name", "retail sales");
    // Pick lists count from 0 but their stored codes from 1: index 2 is saved as 3, and index 1 of
    // cscr as 2. rof is stored as a logical instead, and the option buttons keep their own ids.
    entry.picklist('S', "invtype")->setCurrentIndex(2);
    entry.picklist('S', "rof")->setCurrentIndex(1);  // No
    entry.options('S', "cmnl")->button(2)->setChecked(true);
    entry.options('S', "bktype")->button(3)->setChecked(true);
    entry.picklist('S', "cscr")->setCurrentIndex(1);  // Cash
    entry.tick('S', "gstbook")->setChecked(true);
    // Queued before fileLoad(), which takes its path from this answer; the path is stored
    // unchanged, space included.
    ui.fileAnswers.push_back("/forms/gst invoice.xls");
    entry.fileLoad('S');
    EXPECT_TRUE(entry.save());
  });
  screen.add();
  const auto calls = ui.callsOf(ScriptedUi::Kind::ChooseFile);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Pre Designed Excel File");
  const engine::Record book = rowsWith("bk", "name", "RETAIL SALES").at(0);
  EXPECT_EQ(book.number("invtype"), 3);
  EXPECT_FALSE(book.logical("rof"));
  EXPECT_EQ(book.number("cmnl"), 2);
  EXPECT_EQ(book.number("bktype"), 3);
  EXPECT_EQ(book.number("cscr"), 2);
  EXPECT_EQ(book.number("gstbook"), 1);
  EXPECT_EQ(book.trimmed("filename"), "/forms/gst invoice.xls");
}

}  // namespace
}  // namespace orv::forms::masters::testing
