#include "forms/mainmenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <set>

#include "data/company_opening.h"
#include "data/rights.h"
#include "engine/table.h"
#include "forms/masters/master_list.h"
#include "forms/shell_fixture.h"
#include "forms/util/yearend.h"

namespace orv::forms::testing {
namespace {

// What a screen found in the globals when the dispatch opened it.
struct Opened {
  std::string screen;
  MenuGlobals globals;
};

class MainMenuTest : public ShellTest {
 protected:
  // Opens the one company-year and runs `body` on its main menu, whose
  // screens are recorded instead of shown.
  void withMenu(const std::function<void(mainmenu&)>& body) {
    startUp();
    accactcomp screen(shell);
    screen.menuPages = false;
    screen.runMenu = [&](mainmenu& m) {
      m.opener = [&](const DispatchEntry& e, Shell& s) {
        opened.push_back({e.screen, s.menu});
        return true;
      };
      body(m);
    };
    ASSERT_TRUE(screen.openYear(0));
  }
  std::vector<Opened> opened;
};

TEST_F(MainMenuTest, DispatchSetsTheGlobalsTheScreenReads) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  withMenu([&](mainmenu& m) {
    for (const char* id : {"rdue", "pdue", "trd", "pl", "bs", "salinv", "stkout", "shrstkout"})
      m.choose(id);
  });
  ASSERT_EQ(opened.size(), 8u);
  EXPECT_EQ(opened[0].screen, "accr/duelist");
  EXPECT_TRUE(opened[0].globals.rcvbl21);
  EXPECT_FALSE(opened[1].globals.rcvbl21);
  struct Heads {
    size_t at;
    const char *left, *right;
  };
  for (const Heads& h : {Heads{2, "C", "C"}, Heads{3, "D", "D"}, Heads{4, "A", "B"}}) {
    EXPECT_EQ(opened[h.at].screen, "accr/bpt");
    EXPECT_EQ(opened[h.at].globals.lsch1, h.left);
    EXPECT_EQ(opened[h.at].globals.rsch1, h.right);
  }
  EXPECT_EQ(opened[5].globals.bk1, "S");
  EXPECT_EQ(opened[5].globals.bksub, "SLI");
  EXPECT_EQ(opened[5].globals.menuid1, "salinv");
  EXPECT_EQ(opened[6].globals.bkcode21, "STI");
  EXPECT_EQ(opened[6].globals.locateunq21, "..");
  EXPECT_EQ(opened[7].globals.bktyp, "O");
  EXPECT_EQ(opened[7].globals.stockfactor21, -1);
}

TEST_F(MainMenuTest, AChoiceIsFoundInAnyCaseAndOpensAgainWhenChosenTwice) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  withMenu([&](mainmenu& m) {
    m.choose(" RDUE ");
    m.choose("rdue");
    // The list follows the choice.
    ASSERT_NE(m.mnulist()->currentItem(), nullptr);
    EXPECT_EQ(m.mnulist()->currentItem()->text(1).toStdString(), "rdue");
    EXPECT_EQ(session.workspace().compareMode(), engine::CompareMode::Exact);
    // The list is alphabetical by caption in capitals.
    const int n = m.mnulist()->topLevelItemCount();
    ASSERT_GT(n, 1);
    for (int i = 1; i < n; ++i)
      EXPECT_LE(m.mnulist()->topLevelItem(i - 1)->text(0).toStdString(),
                m.mnulist()->topLevelItem(i)->text(0).toStdString());
    EXPECT_EQ(m.mnulist()->topLevelItem(0)->text(0).toStdString(), "A/C LEDGER");
  });
  EXPECT_EQ(opened.size(), 2u);
}

// Enter in the "Option Choosed" box or on the list opens the option the
// list shows (never Exit); Esc, reject (what Esc and the window's close
// end in) and the close event leave the menu open.
TEST_F(MainMenuTest, EnterChoosesTheListedOptionAndOnlyExitLeaves) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  withMenu([&](mainmenu& m) {
    auto press = [](QWidget* w, int code) {
      QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &e);
    };
    m.show();
    m.searchBox()->setText("A/C");
    emit m.searchBox()->textEdited("A/C");  // typing moves the list
    ASSERT_NE(m.mnulist()->currentItem(), nullptr);
    ASSERT_TRUE(m.mnulist()->currentItem()->text(0).startsWith("A/C"));
    const std::string shown = m.mnulist()->currentItem()->text(1).toStdString();
    const DispatchEntry* entry = findDispatch(shown, shell.company);
    ASSERT_NE(entry, nullptr);
    press(m.searchBox(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, entry->screen);
    // The list's row chosen with Enter on the list itself.
    m.mnulist()->setCurrentItem(m.mnulist()->topLevelItem(0));
    press(m.mnulist(), Qt::Key_Enter);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(m.exited());

    press(&m, Qt::Key_Escape);
    m.reject();
    QCloseEvent close;
    QCoreApplication::sendEvent(&m, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.exited());
    m.exitMenu();
    EXPECT_TRUE(m.exited());
    EXPECT_FALSE(m.isVisible());
  });
}

TEST_F(MainMenuTest, RightsLevelsDecideWhatOpens) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331", "VIEWER");
  data::setUser(data, "AL", "VIEWER", "VIEW ONLY", std::nullopt);
  data::grantRights(data, "AL", "VIEWER", "rdue", 5);
  data::grantRights(data, "AL", "VIEWER", "reminder", 5);
  data::grantRights(data, "AL", "VIEWER", "pdue", 2);
  {
    // Levels the installation tool does not write, as an older system left them.
    auto udata = engine::Table::open(data + "/ALUDATA.DBF");
    udata->appendRecord({{"ucode", engine::Value("VIEWER")}, {"fcd", engine::Value("trd")},
                         {"lv", engine::Value(0)}, {"und", engine::Value(5)}});
    udata->appendRecord({{"ucode", engine::Value("VIEWER")}, {"fcd", engine::Value("pl")},
                         {"lv", engine::Value(7)}, {"und", engine::Value(5)}});
    udata->flush();
  }
  struct Case {
    const char* id;
    DispatchResult result;
  };
  const std::vector<Case> cases{{"rdue", DispatchResult::Opened},   {"reminder", DispatchResult::NoAction},
                                {"pdue", DispatchResult::Refused},  {"trd", DispatchResult::Refused},
                                {"pl", DispatchResult::Refused},    {"bs", DispatchResult::Refused}};
  withMenu([&](mainmenu& m) {
    // Level 0 and 7 put their items in the menu; level 2 hides its item.
    std::vector<std::string> ids;
    for (int i = 0; i < m.mnulist()->topLevelItemCount(); ++i)
      ids.push_back(m.mnulist()->topLevelItem(i)->text(1).toStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"reminder", "pl", "rdue", "trd"}));
    for (const Case& c : cases) {
      ui.calls.clear();
      m.choose(c.id);
      EXPECT_EQ(m.lastOutcome().result, c.result) << c.id;
      const int refusals = ui.count(ScriptedUi::Kind::Message, "You are not authorized");
      EXPECT_EQ(refusals, c.result == DispatchResult::Refused ? 1 : 0) << c.id;
      if (c.result != DispatchResult::Refused) {
        EXPECT_TRUE(ui.calls.empty()) << c.id;
      }
    }
    // A view-only right opens the screen but no more than that.
    ui.calls.clear();
    EXPECT_FALSE(data::getrights(session, company.usercd, "rdue", "136"));
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
  });
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].screen, "accr/duelist");
}

TEST_F(MainMenuTest, ScreensNotInThisVersionAndTheGodownCheckSaySo) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  fs::remove(data + "/ALMGDWN.DBF");
  fs::remove(data + "/ALMGDWN.cdx");
  startUp();
  accactcomp screen(shell);
  screen.menuPages = false;
  std::vector<DispatchResult> results;
  screen.runMenu = [&](mainmenu& m) {
    for (const char* id : {"gstcnt", "gdwnout"}) {
      m.choose(id);
      results.push_back(m.lastOutcome().result);
    }
    company.PDIENABLE = true;
    m.choose("gdwnin");
    results.push_back(m.lastOutcome().result);
    EXPECT_STREQ(m.lastOutcome().entry->screen, "inv/invshowgdwntr");
  };
  ASSERT_TRUE(screen.openYear(0));
  EXPECT_EQ(results, (std::vector<DispatchResult>{DispatchResult::NotAvailable,
                                                  DispatchResult::GodownMissing,
                                                  DispatchResult::GodownMissing}));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNotAvailable), 1);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Run Verify File from Utility, then Run this Option"), 2);
}

TEST_F(MainMenuTest, ExitClosesEverythingButTheCompanyList) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  addYear("BETA TRADERS", "BT", "20190401", "20200331");
  withMenu([&](mainmenu& m) {
    EXPECT_NE(session.workspace().byAlias("mas"), nullptr);
    m.exitMenu();
    EXPECT_TRUE(m.exited());
    EXPECT_EQ(m.mnulist()->topLevelItemCount(), 0);
  });
  EXPECT_EQ(session.workspace().areaOf("act_years"), 1);
  for (int area = 2; area <= engine::Workspace::kMaxArea; ++area)
    ASSERT_EQ(session.workspace().at(area), nullptr) << area;
}

TEST_F(MainMenuTest, ReindexAndVerifyFilesReopenTheCompanyAndLeaveTheMenu) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  fs::remove(data + "/ALMAS.CDX");
  withMenu([&](mainmenu& m) {
    m.choose("reindex");
    EXPECT_TRUE(m.exited());
  });
  EXPECT_TRUE(fs::exists(data + "/ALMAS.CDX"));
  EXPECT_EQ(session.workspace().byAlias("mas"), nullptr);

  int verifications = 0;
  bool tablesClosedForIt = false;
  withMenu([&](mainmenu& m) {
    m.runVerification = [&](Session& s) {
      ++verifications;
      tablesClosedForIt = s.workspace().byAlias("mas") == nullptr;
    };
    m.choose("vfiles");
    EXPECT_TRUE(m.exited());
  });
  EXPECT_EQ(verifications, 1);
  EXPECT_TRUE(tablesClosedForIt);
  EXPECT_TRUE(opened.empty());
}

TEST_F(MainMenuTest, RecreateLedgerRunsOnlyWithTheFullRight) {
  const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331", "VIEWER");
  data::setUser(data, "AL", "VIEWER", "VIEW ONLY", std::nullopt);
  // View, add, edit, add and edit: each opens other items but not this one.
  for (int level : {5, 3, 4, 6}) {
    SCOPED_TRACE(level);
    data::grantRights(data, "AL", "VIEWER", "reclgr", level);
    ui.calls.clear();
    withMenu([&](mainmenu& m) {
      m.choose("reclgr");
      EXPECT_EQ(m.lastOutcome().result, DispatchResult::Refused);
      EXPECT_FALSE(m.exited());
      m.exitMenu();
    });
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
  }
  data::grantRights(data, "AL", "VIEWER", "reclgr", 1);
  ui.calls.clear();
  withMenu([&](mainmenu& m) {
    m.choose("reclgr");
    EXPECT_EQ(m.lastOutcome().result, DispatchResult::Utility);
    EXPECT_TRUE(m.exited());
  });
  const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind("Ledger recreated: ", 0), 0u) << shown[0].text;
}

// A utility refused or left inside its screen leaves the menu as it was:
// every option listed, found by typing and chosen by Enter.
struct RefusedUtility {
  const char* name;
  const char* menuid;
  // Sets up the refusal: the year-end screen's own road, or another seat.
  void (*arrange)(Session& seat, const std::string& installation, Session& other);
};
void PrintTo(const RefusedUtility& c, std::ostream* os) { *os << c.name; }

class MenuAfterARefusal : public MainMenuTest, public ::testing::WithParamInterface<RefusedUtility> {};

TEST_P(MenuAfterARefusal, KeepsItsList) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  controls::ScriptedControlUi otherUi;
  Session other(otherUi);
  other.globals().installFolder = dir.string();
  withMenu([&](mainmenu& m) {
    m.show();
    const int listed = m.mnulist()->topLevelItemCount();
    ASSERT_GT(listed, 0);
    GetParam().arrange(session, dir.string(), other);
    m.choose(GetParam().menuid);
    EXPECT_EQ(m.lastOutcome().result, DispatchResult::Utility);
    EXPECT_FALSE(m.exited()) << "the refusal keeps the menu";
    EXPECT_EQ(m.mnulist()->topLevelItemCount(), listed);
    m.searchBox()->setText("A/C");
    emit m.searchBox()->textEdited("A/C");
    EXPECT_TRUE(m.notFound()->text().isEmpty()) << m.notFound()->text().toStdString();
    ASSERT_NE(m.mnulist()->currentItem(), nullptr);
    EXPECT_TRUE(m.mnulist()->currentItem()->text(0).startsWith("A/C"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m.searchBox(), &enter);
    EXPECT_EQ(opened.size(), 1u) << "the listed option opens";
    m.exitMenu();
  });
  other.workspace().closeAll();
}

INSTANTIATE_TEST_SUITE_P(
    Utilities, MenuAfterARefusal,
    ::testing::Values(
        RefusedUtility{"YearEndLeftAtItsScreen", "yend",
                       [](Session& seat, const std::string&, Session&) {
                         seat.part<masters::ModalScreens>().run = [](QDialog& d) { d.reject(); };
                       }},
        RefusedUtility{"YearEndWithNoNewFolder", "yend",
                       [](Session& seat, const std::string&, Session&) {
                         seat.part<masters::ModalScreens>().run = [](QDialog& d) {
                           auto& screen = dynamic_cast<util::yearend&>(d);
                           screen.txtpath->setText("");
                           EXPECT_FALSE(screen.proceed());
                           d.reject();
                         };
                       }},
        RefusedUtility{"RecreateLedgerWhileAnotherSeatWorks", "reclgr",
                       [](Session&, const std::string& installation, Session& other) {
                         const data::YearOpening o = data::openCompanyYear(
                             other, data::companyGlobals(other), data::companyYears(installation).at(0));
                         ASSERT_TRUE(o.opened) << o.refusal;
                       }}),
    [](const ::testing::TestParamInfo<RefusedUtility>& i) { return std::string(i.param.name); });

TEST(DispatchTable, EveryMenuItemHasARowAndNoRowIsListedTwice) {
  data::CompanyGlobals off, on;
  on.PDIENABLE = true;
  for (const auto& item : data::menuItems())
    EXPECT_NE(findDispatch(item.menuid, off), nullptr) << item.menuid;
  std::set<std::pair<std::string, int>> seen;
  for (const auto& e : dispatchTable())
    EXPECT_TRUE(seen.insert({e.menuid, static_cast<int>(e.pdi)}).second) << e.menuid;
  EXPECT_STREQ(findDispatch("gdwnin", on)->screen, "inv/invshowgdwntr");
  EXPECT_STREQ(findDispatch("gdwnin", off)->screen, "inv/invgdwnslc");
  EXPECT_NE(findDispatch("actilog", off), nullptr);
  EXPECT_EQ(findDispatch("RDUE", off), nullptr);
}

}  // namespace
}  // namespace orv::forms::testing
