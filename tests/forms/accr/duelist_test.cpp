// The outstanding options screen driven as a user drives it: the filter
// boxes clearing each other, the pending challans kept as the screen's own
// lines, bad boxes named, and Show computing the dues.
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/duelist.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Each test starts with one party, SHYAM, who has a ledger bill of 1000 and a pending challan of
// 250. Rows the company came with are deleted first, so the tests can count records and totals
// exactly.
class DuelistScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    for (const char* alias : {"mas", "lgr", "olgr", "topenh"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    shell.company.debsch = ",B01";
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}, {"f_msch", Value("B01")}});
    // A bill is stored negative in the ledger but comes out positive in the dues: this -1000 is
    // the 1000 in the expected total of 1250.
    add("lgr", {{"unq", Value("S01000001")}, {"date", Value("20240501")}, {"f_mas", Value("S00001")},
                {"amt", Value(-1000.0)}, {"f_mbrnch", Value("000000")}});
    add("topenh", {{"unq", Value("000007")}, {"f_mas", Value("S00001")}, {"date", Value("20240510")},
                   {"netamt", Value(250.0)}, {"psno", Value("7")}});
    // Takes the place of running a dialog, so a click on Show returns at once and the test can
    // count what would have opened.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      ++modals;
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  orv::testing::TestCompany company{"orv_duelist"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
  int modals = 0;
};

// "AGT MAS AGM ARA HYP" as ticked ('x') or not ('.').
std::string ticks(const duelist& s) {
  // One character per box, in the order the expected strings use; reordering the list below would
  // change the meaning of every expectation.
  std::string out;
  for (const QCheckBox* b : {s.agtck, s.masck, s.agmck, s.arack, s.hypwise}) out += b->isChecked() ? 'x' : '.';
  return out;
}

// Each case replays clicks on a new screen and compares all five boxes. For "group after hyp
// leaves hyp", the start x.... becomes ....x when hyp clears agent, then ..x.x when group is
// ticked. In "unticking clears too", the second click clears group, but agent, cleared by the
// first, does not come back.
TEST_F(DuelistScreen, FilterBoxesClearEachOtherAsTheInstallationCodeSays) {
  struct Case {
    const char* name;
    const char* instsrno;
    // Pointers to members, because the screen they apply to is built only inside the loop.
    std::vector<QCheckBox* duelist::*> clicks;  // after the first display (Agent Wise ticked)
    const char* ticked;                        // agent, party, group, area, hyp
  } cases[] = {
      {"start: agent", "", {}, "x...."},
      {"group clears agent", "", {&duelist::agmck}, "..x.."},
      {"area after group clears group", "", {&duelist::agmck, &duelist::arack}, "...x."},
      {"group after hyp leaves hyp", "", {&duelist::hypwise, &duelist::agmck}, "..x.x"},
      {"hyp clears agent, not area's absence", "", {&duelist::hypwise}, "....x"},
      {"party clears agent group area, not hyp", "", {&duelist::hypwise, &duelist::masck}, ".x..x"},
      {"agent clears party", "", {&duelist::masck, &duelist::agtck}, "x...."},
      {"KQ1110 agent group area together", "KQ1110", {&duelist::agmck, &duelist::arack}, "x.xx."},
      {"KQ1110 party clears all three", "KQ1110", {&duelist::agmck, &duelist::arack, &duelist::masck}, ".x..."},
      {"KQ1114 hyp keeps agent", "KQ1114", {&duelist::hypwise}, "x...x"},
      {"KQ1114 agent clears party", "KQ1114", {&duelist::masck, &duelist::agtck}, "x...."},
      {"unticking clears too", "", {&duelist::agmck, &duelist::agmck}, "....."},
  };
  for (const Case& c : cases) {
    // Set before the screen is built, so the installation code is in place for the constructor as
    // well as for the clicks.
    shell.company.instsrno1 = c.instsrno;
    shell.menu.rcvbl21 = true;
    duelist screen(shell);
    for (QCheckBox* duelist::*box : c.clicks) (screen.*box)->click();
    EXPECT_EQ(ticks(screen), c.ticked) << c.name;
  }
}

TEST_F(DuelistScreen, ListsFollowTheirBoxAndClearedBoxesKeepTheirs) {
  shell.menu.rcvbl21 = true;
  duelist screen(shell);
  EXPECT_TRUE(screen.agtduelist->isEnabled());
  EXPECT_FALSE(screen.agmduelist->isEnabled());
  // A list is enabled or disabled by a click on its own box. Clearing a box through another one
  // does not touch the cleared box's list, so the two can disagree.
  screen.agmck->click();
  EXPECT_TRUE(screen.agmduelist->isEnabled());
  // "Agent Wise" was cleared by the group box: its list stays as it was.
  EXPECT_FALSE(screen.agtck->isChecked());
  EXPECT_TRUE(screen.agtduelist->isEnabled());
  screen.agmck->click();
  EXPECT_FALSE(screen.agmduelist->isEnabled());
}

TEST_F(DuelistScreen, PayablesStartPartyWiseWithoutAgentAndArea) {
  shell.menu.rcvbl21 = false;
  duelist screen(shell);
  EXPECT_EQ(ticks(screen), ".x...");
  EXPECT_FALSE(screen.agtck->isEnabled());
  EXPECT_FALSE(screen.arack->isEnabled());
  EXPECT_TRUE(screen.agmck->isEnabled());
  EXPECT_TRUE(screen.masduelist->isEnabled());
  EXPECT_FALSE(screen.agtduelist->isEnabled());
  EXPECT_TRUE(screen.odp->isChecked());
  // The three ageing boxes are joined without a separator: 30, 60 and 90 read as "306090".
  EXPECT_EQ(screen.ag1->value().asText() + screen.ag2->value().asText() + screen.ag3->value().asText(), "306090");
}

// Challans are posted to lines the screen holds itself, and Show adds them to the ledger's bills.
// The ledger is counted while the screen is in use and again after it is gone, so a late write
// would be caught too.
TEST_F(DuelistScreen, PendingChallansPostedTwiceCountOnceAndNeverReachTheLedger) {
  shell.menu.rcvbl21 = true;
  engine::Table& lgr = pa::companyTable(session, "lgr");
  {
    duelist screen(shell);
    screen.agtck->click();  // untick: agent wise off
    screen.masck->click();
    screen.masduelist->setSeleval("S00001");
    // The party is selected first and then ticked by this call; the assertion below stops the test
    // if the tick did not take, since the later counts depend on it.
    screen.masduelist->multiseleevt(false);
    ASSERT_TRUE(screen.masduelist->ticked("S00001"));
    screen.date->setValue(Value::date("20240531"));
    screen.cmdPostChallan->click();
    screen.cmdPostChallan->click();
    // The second posting must not add the challan again. Two copies would make the total 1500
    // instead of 1250.
    EXPECT_EQ(screen.pendingLines().size(), 1u);
    screen.Btn1->click();
    EXPECT_EQ(modals, 1);
    // The bill of 1000 and the pending challan of 250.
    Amount total;
    for (const pa::DueRow& r : screen.shown()) total += r.amt;
    EXPECT_EQ(screen.shown().size(), 2u);
    EXPECT_EQ(total, Amount::fromPaise(125000));
    EXPECT_EQ(lgr.count(), 1u);
    screen.cmdexit->click();
  }
  EXPECT_EQ(lgr.count(), 1u);
  // Looks at the keys as well as the count, so a pending line that had replaced the real bill
  // would also fail.
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_NE(lgr.text("unq").substr(0, 3), "SIP");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Posting Over", "Posting Over"}));
}

TEST_F(DuelistScreen, BadBoxesAreNamedAndNothingIsShown) {
  struct Case {
    const char* name;
    std::function<void(duelist&)> change;
    const char* message;
  } cases[] = {
      {"ageing falls", [](duelist& s) { s.ag2->setValue(Value(20)); },
       "Ageing days must rise from one slab to the next"},
      {"credit days below zero", [](duelist& s) { s.crdays->setValue(Value(-3)); }, "Cr. Days cannot be below zero"},
  };
  for (const Case& c : cases) {
    // ui and modals belong to the fixture and last through the loop, so they are reset to keep one
    // case's message out of the next.
    ui.calls.clear();
    modals = 0;
    duelist screen(shell);
    c.change(screen);
    screen.Btn1->click();
    // A bad box stops Show before anything is computed or opened, and exactly one message is
    // given. A middle slab of 20 breaks the rising order; credit days of -3 fall below zero.
    EXPECT_EQ(modals, 0) << c.name;
    EXPECT_TRUE(screen.shown().empty()) << c.name;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
  }
}

// Having no box ticked is not an error, unlike a bad value: Show still opens its window once, with
// no rows. The agent box is ticked at opening, so one click is enough to leave all five clear.
TEST_F(DuelistScreen, NothingTickedShowsAnEmptyList) {
  shell.menu.rcvbl21 = true;
  duelist screen(shell);
  screen.agtck->click();
  ASSERT_EQ(ticks(screen), ".....");
  screen.Btn1->click();
  EXPECT_EQ(modals, 1);
  EXPECT_TRUE(screen.shown().empty());
}

}  // namespace
}  // namespace orv::forms::accr::testing
