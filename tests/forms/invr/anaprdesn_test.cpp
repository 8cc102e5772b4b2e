// The serial, multiple and cross-table analyses' screens over a small
// company: their modes, the tick boxes that enable their lists, the
// refusals' texts and titles, and nothing written to the masters' marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "engine/table.h"
#include "forms/invr/anaprdesn.h"
#include "forms/invr/cmana.h"
#include "forms/invr/cmpagmmassal.h"
#include "programs/accounts/money.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using namespace orv::testing;

// Checks the analysis screens' titles, options, refusals and focus, mostly by setting their
// widgets and calling view() directly; the last test works them by Tab. SetUp puts a mark in the
// first record of five master tables, and tests compare marks() from before and after a screen to
// show that its ticks never reach those shared tables. Refusals are read back from the messages
// recorded by ui. A parameterised class reuses the same fixture to check the mode taken from the
// menu's hand-over.
class SerialAnalysisScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    programs::inv::testing::addDocumentMasters(session);
    // The group list needs at least one row: the cross-table test ticks every group and must get
    // past the refusal for none ticked.
    programs::inv::testing::addRow(session, "agm", {{"code", "R01"}, {"name", "RETAILERS"}});
    programs::inv::testing::addRow(session, "cmp", {{"code", "010"}, {"name", "NOKIA"}});
    // A mark another seat's screen left in the masters.
    for (const char* alias : {"prd", "cmp", "mas", "agt", "agm"}) {
      engine::Table& t = programs::accounts::companyTable(session, alias);
      // Only the first record gets the mark, and an empty table is passed over because there is no
      // record to replace.
      t.goTop();
      if (!t.eof()) t.replace("tik", engine::Value("#"));
    }
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Joins alias, code and mark for every record of the five masters, so a marked cmp record with
  // code 010 reads "cmp010#" and an unmarked one "cmp010". Added or removed records show up as
  // well as changed marks. Each table is left at its end, so a caller cannot rely on its position.
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    for (const char* alias : {"prd", "cmp", "mas", "agt", "agm"}) {
      engine::Table& t = programs::accounts::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) out.push_back(std::string(alias) + t.trimmed("code") + t.trimmed("tik"));
    }
    return out;
  }
  // Counts messages since the test began whose text and title both match exactly. A result of 1
  // therefore also shows that the refusal was not given earlier or twice.
  long said(const std::string& text, const std::string& title) {
    long n = 0;
    for (const auto& c : ui.calls)
      if (c.kind == ScriptedUi::Kind::Message && c.text == text && c.title == title) ++n;
    return n;
  }

  // Declared in order of use: session takes ui, and shell takes session.
  orv::testing::TestCompany company{"orv_anaprdesn"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// One value of callfrm21 with the titles expected from it: serialTitle for anaprdesn, multiTitle
// for anamulti.
struct SerialScreenMode {
  const char* name;
  const char* callfrm21;
  const char* serialTitle;
  const char* multiTitle;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const SerialScreenMode& c, std::ostream* os) { *os << c.name; }
// Adds only the parameter interface, because the fixture is already a Test and TestWithParam would
// bring in a second Test base.
class SerialAnalysisScreenModes : public SerialAnalysisScreens,
                                  public ::testing::WithParamInterface<SerialScreenMode> {};

TEST_P(SerialAnalysisScreenModes, TitleAndSideFromTheMenu) {
  const SerialScreenMode& c = GetParam();
  // Set before either screen is built, since the titles are checked straight after construction.
  analysisHandOver(session).callfrm21 = c.callfrm21;
  anaprdesn one(shell);
  EXPECT_EQ(one.windowTitle().toStdString(), c.serialTitle);
  anamulti multi(shell);
  EXPECT_EQ(multi.windowTitle().toStdString(), c.multiTitle);
  // Only "sales" is expected to give the sales side; "purch" and "purchase" both give purchases.
  const auto side = std::string(c.callfrm21) == "sales" ? programs::registers::Side::Sales
                                                        : programs::registers::Side::Purchases;
  EXPECT_EQ(one.options().side, side);
  EXPECT_EQ(multi.options().side, side);
}

// Both purchase spellings are covered and must give the same titles. The names returned by the
// lambda become part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    SerialAnalysis, SerialAnalysisScreenModes,
    ::testing::Values(SerialScreenMode{"sales", "sales", "Product/Serial No. Wise Sales Analysis",
                                       "Multiple Analysis For Sales"},
                      SerialScreenMode{"purch", "purch", "Product/Serial No. Wise Purchase Analysis",
                                       "Multiple Analysis For Purchase"},
                      SerialScreenMode{"purchase", "purchase", "Product/Serial No. Wise Purchase Analysis",
                                       "Multiple Analysis For Purchase"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SerialAnalysisScreens, MakeWiseStandsInForTheModel) {
  anaprdesn screen(shell);
  EXPECT_FALSE(screen.anaprddisp->isEnabled());
  EXPECT_FALSE(screen.anacmpdisp->isEnabled());
  screen.prdwise->setChecked(true);
  EXPECT_TRUE(screen.anaprddisp->isEnabled());
  // No model was picked by hand, so the list must already stand on one when its box is ticked.
  EXPECT_FALSE(screen.options().model.empty());
  // Make and model exclude each other: this tick must clear and lock prdwise, and the model given
  // before must vanish from the options.
  screen.makewise->setChecked(true);
  EXPECT_FALSE(screen.prdwise->isChecked());
  EXPECT_FALSE(screen.prdwise->isEnabled());
  EXPECT_FALSE(screen.anaprddisp->isEnabled());
  EXPECT_TRUE(screen.anacmpdisp->isEnabled());
  EXPECT_TRUE(screen.options().model.empty());
  EXPECT_FALSE(screen.options().make.empty());
  screen.makewise->setChecked(false);
  EXPECT_TRUE(screen.prdwise->isEnabled());
  EXPECT_FALSE(screen.anacmpdisp->isEnabled());
  EXPECT_TRUE(screen.options().make.empty());
}

// Opening the multiple analysis clears no mark, and its ticks are its own:
// an unticked box does not restrict, a ticked one takes the list's ticks.
TEST_F(SerialAnalysisScreens, MultiAnalysisTicksAreTheScreensOwn) {
  // Taken before the screen is built, so that a write made by its constructor would be caught too.
  const auto before = marks();
  anamulti screen(shell);
  for (QWidget* l : std::initializer_list<QWidget*>{screen.anaprddisp, screen.anacmpdisp, screen.anamasdisp,
                                                    screen.anaagtdisp})
    EXPECT_FALSE(l->isEnabled()) << l->objectName().toStdString();
  // Two states are kept apart here: no value means models are not restricted, while an empty set
  // means the box is ticked but no model is.
  EXPECT_FALSE(screen.options().models.has_value());
  screen.prdwise->setChecked(true);
  EXPECT_TRUE(screen.anaprddisp->isEnabled());
  ASSERT_TRUE(screen.options().models.has_value());
  EXPECT_TRUE(screen.options().models->empty()) << "the master's mark is not the screen's tick";
  screen.anaprddisp->multiseleevt(true);
  EXPECT_FALSE(screen.options().models->empty()) << "F10 ticks every model";
  // Even with every model ticked there is nothing to list, so view() returns false and gives its
  // one message.
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(said("No Transaction Found", "ORV:Error"), 1);
  EXPECT_EQ(marks(), before);
}

TEST_F(SerialAnalysisScreens, LedgerCrossTableRefusalsKeepTheirTexts) {
  const auto before = marks();
  cmpagmmassal screen(shell);
  EXPECT_EQ(screen.windowTitle().toStdString(), "Company Party Product Wise Sales");
  EXPECT_TRUE(screen.grpitlst->tickedCodes().empty()) << "the master's mark is not the screen's tick";
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(said("Please Select atleast one Group", "ORV::Error"), 1);
  // Ticking every group passes the first check, so the next view() reaches the second one, for
  // groups without a party.
  screen.grpitlst->multiseleevt(true);
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(said("No Party exist for the selected Group(s)", "ORV::Error"), 1);
  EXPECT_EQ(marks(), before);
}

TEST_F(SerialAnalysisScreens, AccountGroupSalesIsUnderConstruction) {
  const auto before = marks();
  anaagmcmpsal screen(shell);
  EXPECT_EQ(screen.windowTitle().toStdString(), "A/c Group Wise Sales");
  screen.view();
  EXPECT_EQ(said("Report Under Construction....", "ORV:Error"), 1);
  EXPECT_EQ(marks(), before);
}

// Every control by Tab, View and Exit included.
TEST_F(SerialAnalysisScreens, ScreensAreWorkedByTab) {
  {
    // Each screen has its own block, so it is destroyed before the next one is shown and asks for
    // the focus.
    anaprdesn screen(shell);
    showAndActivate(screen);
    ASSERT_TRUE(holds(screen.date->Date1, focused())) << focusName();
    for (QWidget* w : std::initializer_list<QWidget*>{screen.date->date2, screen.prdwise, screen.makewise,
                                                      screen.cmdview, screen.cmdexit})
      EXPECT_TRUE(tabTo(w)) << w->objectName().toStdString();
  }
  {
    anamulti screen(shell);
    showAndActivate(screen);
    for (QWidget* w : std::initializer_list<QWidget*>{screen.prdwise, screen.makewise, screen.maswise,
                                                      screen.agtwise, screen.Esnwise, screen.datewise,
                                                      screen.cmdview, screen.cmdexit})
      EXPECT_TRUE(tabTo(w)) << w->objectName().toStdString();
    // A disabled list is skipped by Tab, so its box is ticked first. Focus stands on Exit by now,
    // and the walk has to wrap round to reach the list.
    screen.maswise->setChecked(true);
    EXPECT_TRUE(tabTo(screen.anamasdisp->Text1));
  }
  {
    cmpagmmassal screen(shell);
    showAndActivate(screen);
    // This screen opens with the focus in the book list, not in the dates as anaprdesn does.
    ASSERT_TRUE(holds(screen.bkgrpitlst, focused())) << focusName();
    for (QWidget* w : std::initializer_list<QWidget*>{screen.date->Date1, screen.grpitlst->Text1, screen.cmdview,
                                                      screen.cmdexit})
      EXPECT_TRUE(tabTo(w)) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace orv::forms::invr::testing
