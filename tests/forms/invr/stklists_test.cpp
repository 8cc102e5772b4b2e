// The stock list, product list and stock statement screens, driven as a
// user drives them over a small company with two branches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/invr/stklists.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using programs::inv::testing::Row;

// Sets up two products of one make and one group, with stock for the first in branch B alone, and
// runs three report screens over them. The screens take their branch from the switch in the
// session, which the tests fill through branch() instead of opening the menu. What a screen did is
// read from the scripted interface: messages() and opened() count from marks that forget() moves
// forward. A test that does not call forget() therefore sees totals from its start.
constexpr const char* kBranchA = "000001";
constexpr const char* kBranchB = "000002";
constexpr const char* kPack = "000001";
constexpr const char* kPcs = "000002";

class StockListScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    add("mbrnch", {{"code", kBranchA}, {"name", "BRANCH A"}});
    add("mbrnch", {{"code", kBranchB}, {"name", "BRANCH B"}});
    add("mpack", {{"code", kPack}, {"name", "STANDARD"}});
    add("ucmas", {{"code", kPcs}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}});
    add("cmp", {{"code", "001"}, {"name", "NOKIA"}});
    add("grp", {{"code", "001"}, {"name", "PHONES"}});
    // A product needs its prd row together with its unit and pack rows; both products get the same
    // set, so they differ in stock alone.
    for (const char* p : {"N00001", "N00002"}) {
      add("prd", {{"code", p}, {"name", std::string("NOKIA ") + p}, {"f_mcmpny", "001"}, {"f_mgrp", "001"}});
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    }
    // N00001 is held in branch B only.
    add("tbrstk", {{"f_mprd", "N00001"}, {"f_mbrnch", kBranchB}, {"qty", 3}});
    // The same 3 pieces again, now by pack and branch, so the two stock tables agree.
    add("tpkstk", {{"f_mprd", "N00001"}, {"f_mpack", kPack}, {"f_mbrnch", kBranchB}, {"qty", 3}});
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const std::string& alias, const Row& row) { programs::inv::testing::addRow(session, alias, row); }
  // The messages and the workbooks opened since the last forget().
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    const auto all = ui.callsOf(ScriptedUi::Kind::Message);
    // Starts at the mark, so messages from before the last forget() are left out. The title and
    // text are joined, as in "ORV:Info: No Group Selected".
    for (std::size_t i = seenMessages_; i < all.size(); ++i) out.push_back(all[i].title + ": " + all[i].text);
    return out;
  }
  std::size_t opened() const { return ui.callsOf(ScriptedUi::Kind::OpenDocument).size() - seenOpened_; }
  void forget() {
    seenMessages_ = ui.callsOf(ScriptedUi::Kind::Message).size();
    seenOpened_ = ui.callsOf(ScriptedUi::Kind::OpenDocument).size();
  }
  std::size_t seenMessages_ = 0, seenOpened_ = 0;
  void branch(int wise, const char* code) {
    // Marks the switch as open and set, the state the reports menu leaves after a branch-aware
    // button.
    ReportBranchSwitch& s = reportBranchSwitch(session);
    s.open = s.set = true;
    s.rpt_branchWise = wise;
    s.rpt_branchCode = code;
  }
  static void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    // The focus checks need the window to be active, and activation arrives as an event.
    QApplication::processEvents();
  }

  orv::testing::TestCompany company{"orv_stklists"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(StockListScreens, StockListTakesTheMenusBranchAndSaysWhenNothingIsHeld) {
  stklst screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Stock List");
  EXPECT_TRUE(screen.chkpack->isChecked());
  EXPECT_FALSE(screen.lstmake->isEnabled());
  // The make list can be used only while its box is checked; it is switched on and off again so
  // that the runs below are not limited to a make.
  screen.chkmake->setChecked(true);
  EXPECT_TRUE(screen.lstmake->isEnabled());
  screen.chkmake->setChecked(false);
  screen.txtdate->setValue(engine::Value::date("20240630"));
  // Branch A holds nothing, so the same date and settings that work for branch B below end in a
  // message.
  branch(1, kBranchA);
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(messages(), (std::vector<std::string>{"ORV:Report: No Transaction Found"}));
  EXPECT_EQ(opened(), 0u);
  branch(1, kBranchB);
  EXPECT_TRUE(screen.view());
  EXPECT_EQ(opened(), 1u);
  // A date outside the year is the box's refusal: nothing is built.
  screen.txtdate->setValue(engine::Value::date("20300101"));
  EXPECT_FALSE(screen.view());
  // Still 1, the workbook of branch B: nothing was forgotten in between, so the count covers the
  // whole test.
  EXPECT_EQ(opened(), 1u);
}

TEST_F(StockListScreens, StatementWithNothingTickedSaysSoAndPutsTheFocusOnTheList) {
  stkstmt screen(shell);
  showActive(screen);
  EXPECT_EQ(screen.windowTitle(), "Stock Statement");
  EXPECT_TRUE(screen.optrate[0]->isChecked());
  EXPECT_TRUE(screen.optvat[0]->isChecked());
  struct Case {
    bool make, group;
    const char* message;
    controls::dropdownlst* focus;
  };
  // One filter is on in each case with nothing ticked in its list; the case also names the list
  // that should receive the focus.
  const Case cases[] = {{true, false, "ORV:Info: No Company Selected", screen.lstmake},
                        {false, true, "ORV:Info: No Group Selected", screen.lstgroup}};
  for (const Case& c : cases) {
    forget();
    // Both boxes are set on each turn, so the make filter of the first case does not remain on in
    // the second.
    screen.chkmake->setChecked(c.make);
    screen.chkgroup->setChecked(c.group);
    EXPECT_FALSE(screen.showStatement());
    EXPECT_EQ(messages(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(screen.grid->rowCount(), 0);
    EXPECT_EQ(opened(), 0u);
    QWidget* focus = QApplication::focusWidget();
    // The focus may land on a widget inside the list rather than on the list itself, so a
    // descendant counts too.
    EXPECT_TRUE(focus == c.focus || c.focus->isAncestorOf(focus)) << c.message;
  }
  // Ticking a make lets it run: the list holds the make's two products.
  screen.chkgroup->setChecked(false);
  screen.lstmake->multiseleevt(true);
  // Moves the marks past the refusals above, so the count below is this run's alone.
  forget();
  EXPECT_TRUE(screen.showStatement()) << ::testing::PrintToString(messages());
  // N00002 has no stock row and is listed all the same, which makes two rows.
  EXPECT_EQ(screen.grid->rowCount(), 2);
  EXPECT_EQ(opened(), 1u);
}

TEST_F(StockListScreens, ProductListOpensItsWorkbookAndEscCloses) {
  prdlst screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Product List");
  screen.txtdate->setValue(engine::Value::date("20240630"));
  EXPECT_TRUE(screen.view());
  EXPECT_EQ(opened(), 1u);
  showActive(screen);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes straight to the dialog and not through the focused child, so this checks the
  // dialog's own handling of Esc.
  QApplication::sendEvent(&screen, &esc);
  EXPECT_FALSE(screen.isVisible());
}

}  // namespace
}  // namespace orv::forms::invr::testing
