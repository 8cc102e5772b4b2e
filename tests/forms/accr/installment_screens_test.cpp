// The instalment screens and the vehicle registers as a user works them:
// the refusals that leave everything as it was, the ticks of two seats'
// posting screens kept apart, the registers' branch selector changing
// nothing, and the registers on the vehicle dealer's demo.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "forms/accr/installmentchart.h"
#include "forms/accr/installmentpost.h"
#include "forms/accactcomp.h"
#include "forms/invr/cmana.h"
#include "forms/invr/vehicle_registers.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/posting/cover_note_demo.h"
#include "report/xlsx_package.h"
#include "support/dealer_demo.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
namespace pv = programs::vouchers;
using Values = std::vector<std::pair<std::string, Value>>;

constexpr const char* kAsha = "A20001";
constexpr const char* kBhima = "B20001";

// The counts of every instalment table and of the account master's ticks:
// what a refused action must leave as it was.
struct Tables {
  std::size_t heads = 0, rows = 0, allocations = 0, ticks = 0;
  bool operator==(const Tables&) const = default;
};

class InstalmentScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    if (session.workspace().byAlias("twslhr") == nullptr) GTEST_SKIP() << "no instalment tables";
    for (auto [code, name] : {std::pair{kAsha, "ASHA MOTORS"}, std::pair{kBhima, "BHIMA RAO"}})
      add("mas", {{"code", Value(code)}, {"name", Value(name)}, {"instac", Value(true)}, {"instig", Value(true)}});
    // Asha's instalment falls due on 10 February, after the first as-on date.
    add("twslh", {{"unq", Value("000001")}, {"f_mbook", Value("S01")}, {"date", Value("20240101")}});
    add("twslhi", {{"eunq", Value("000000001")}, {"unq", Value("S01000001")}, {"f_mbook", Value("S01")},
                   {"f_mas", Value(kAsha)}, {"bn", Value("7")}, {"bndt", Value("20240101")},
                   {"netamt", Value("1000.00")}, {"dueamt", Value("1000.00")}, {"netdue", Value("1000.00")}});
    add("twshil", {{"unq", Value("S01000001")}, {"f_mbook", Value("S01")}, {"eunq", Value("000000001")},
                   {"eiunq", Value("000000001")}, {"f_mas", Value(kAsha)}, {"bn", Value("7")},
                   {"bndt", Value("20240101")}, {"instamt", Value("1000.00")}, {"instdate", Value("20240210")}});
    for (const char* party : {kAsha, kBhima})
      add("lgr", {{"unq", Value("C01000009")}, {"f_mbook", Value("C01")}, {"f_mas", Value(party)},
                  {"date", Value("20240105")}, {"amt", Value("300.00")}, {"cd", Value("C")}, {"desa", Value("BY CASH")}});
  }
  void TearDown() override {
    session.workspace().closeAll();
    second.workspace().closeAll();
  }
  void add(const char* alias, const Values& row) { pa::companyTable(session, alias).appendRecord(row); }
  Tables tables(Session& s) {
    Tables t;
    auto count = [&](const char* alias, const std::function<void(engine::Table&)>& each = {}) {
      engine::Table& table = pa::companyTable(s, alias);
      std::size_t n = 0;
      for (table.goTop(); !table.eof(); table.skip()) {
        ++n;
        if (each) each(table);
      }
      return n;
    };
    t.heads = count("twslhi");
    t.rows = count("twshil");
    t.allocations = count("twslhr");
    count("mas", [&](engine::Table& m) { t.ticks += !m.trimmed("tik").empty(); });
    return t;
  }
  std::size_t messages(const char* text) { return ui.count(ScriptedUi::Kind::Message, text); }
  std::size_t workbooks() { return ui.callsOf(ScriptedUi::Kind::OpenDocument).size(); }
  static void tick(controls::dropdownlst* list, const char* code) {
    list->setSeleval(code);
    list->multiseleevt(false);
  }

  orv::testing::TestCompany company{"orv_instscreens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  controls::ScriptedControlUi secondUi;
  Session second{secondUi};
};

// Nothing ticked: the refusal, and the date, tables and ticks as they were,
// for the report and for the run.
TEST_F(InstalmentScreens, WithNothingTickedNeitherKindWritesAnything) {
  for (const char* type : {"DUE", "POST"}) {
    const Tables before = tables(session);
    installmentpost s(shell, type);
    s.action();
    EXPECT_EQ(messages(pv::kNoAccountTicked), 1u) << type;
    EXPECT_EQ(workbooks(), 0u) << type;
    EXPECT_EQ(tables(session), before) << type;
    ui.calls.clear();
  }
}

// Ticked, but nothing due as on the date: "No Outstanding" and nothing
// written; a later date lists the instalment.
TEST_F(InstalmentScreens, NothingDueAsOnTheDateSaysNoOutstanding) {
  installmentpost s(shell, "DUE");
  s.txtdate->setValue(Value::date("20240131"));
  tick(s.lstaccount, kAsha);
  const Tables before = tables(session);
  s.action();
  EXPECT_EQ(messages(pv::kNoOutstanding), 1u);
  EXPECT_EQ(workbooks(), 0u);
  EXPECT_EQ(tables(session), before);
  s.txtdate->setValue(Value::date("20240229"));
  s.action();
  EXPECT_EQ(workbooks(), 1u);
  ASSERT_EQ(s.lastReport().accounts.size(), 1u);
  EXPECT_EQ(s.lastReport().accounts[0].account.name, "ASHA MOTORS");
}

// An account without a plan: "No Transaction " and no workbook, whichever
// chart is asked for; the account with a plan is charted.
TEST_F(InstalmentScreens, AChartOfAnAccountWithoutPlansSaysNoTransaction) {
  installmentchart s(shell);
  for (int option : {1, 2}) {
    s.optchart->button(option)->click();
    s.lstaccount->setSeleval(kBhima);
    s.chooseAccount();
    EXPECT_FALSE(s.view()) << option;
  }
  EXPECT_EQ(messages(pv::kNoTransaction), 2u);
  EXPECT_EQ(workbooks(), 0u);
  s.lstaccount->setSeleval(kAsha);
  s.chooseAccount();
  EXPECT_TRUE(s.lstbills->isEnabled()) << "the single chart's bills";
  EXPECT_TRUE(s.view());
  s.optchart->button(1)->click();
  EXPECT_FALSE(s.lstbills->isEnabled());
  EXPECT_TRUE(s.view());
  EXPECT_EQ(workbooks(), 2u);
}

// Two seats open the posting screen: the second's opening clears nothing of
// the first's, each keeps its own ticks, the shared master holds none, and
// the first seat's run rebuilds only its own account.
TEST_F(InstalmentScreens, TwoSeatsPostingScreensKeepTheirOwnTicks) {
  installmentpost first(shell, "POST");
  tick(first.lstaccount, kAsha);
  company.open(second);
  Shell otherShell = shellOf(second);
  installmentpost other(otherShell, "POST");
  tick(other.lstaccount, kBhima);
  EXPECT_EQ(first.lstaccount->tickedCodes(), (std::vector<std::string>{kAsha}));
  EXPECT_EQ(other.lstaccount->tickedCodes(), (std::vector<std::string>{kBhima}));
  EXPECT_EQ(tables(session).ticks, 0u) << "the shared master keeps no ticks";
  first.txtdate->setValue(Value::date("20240131"));
  first.action();
  EXPECT_TRUE(first.lastRun().completed());
  EXPECT_EQ(first.lastRun().rebuilt, (std::vector<std::string>{kAsha}));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Wait).size(), 1u) << "\"Posting Completed\"";
  // Only Asha's receipt was applied.
  engine::Table& allocations = pa::companyTable(session, "twslhr");
  std::vector<std::string> paid;
  for (allocations.goTop(); !allocations.eof(); allocations.skip()) paid.push_back(allocations.trimmed("f_mas"));
  EXPECT_EQ(paid, (std::vector<std::string>{kAsha}));
}

// ---- the vehicle registers

// Reads the sheet of every workbook shown.
std::vector<std::string> sheets(const controls::ScriptedControlUi& ui) {
  std::vector<std::string> out;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) {
    const report::XlsxPackage book = report::XlsxPackage::read(std::filesystem::path(c.text));
    std::string text = book.has("xl/sharedStrings.xml") ? book.part("xl/sharedStrings.xml") : std::string();
    out.push_back(text + book.part("xl/worksheets/sheet1.xml"));
  }
  return out;
}

// The vehicle dealer's demo, made by the demo's own steps, once.
const std::filesystem::path& dealerDemo() {
  static orv::testing::TempDir made{"orv_vehicle_registers_demo"};
  static const bool built = [] {
    orv::testing::buildDealerDemo(made.str());
    return true;
  }();
  (void)built;
  return made.dir;
}

class DealerRegisters : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(dealerDemo(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Every text of `column` over the rows of `alias`.
  std::vector<std::string> texts(const char* alias, const char* column) {
    std::vector<std::string> out;
    engine::Table& t = pa::companyTable(session, alias);
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed(column));
    return out;
  }

  orv::testing::TempDir tmp{"orv_vehicle_registers"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// The account registers menu's two buttons open the registers; over the
// open year each lists every note or registration of the demo, and the
// branch chosen changes nothing in either workbook.
TEST_F(DealerRegisters, TheRegistersListTheDemosNotesWhateverTheBranch) {
  std::vector<std::string> seen;
  std::vector<std::size_t> listed;
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    const std::string name = d.objectName().toStdString();
    seen.push_back(name);
    if (auto* menu = dynamic_cast<invr::ReportMenu*>(&d)) {
      for (std::size_t i = 0; i < menu->entries().size(); ++i) {
        const std::string screen = menu->entries()[i].screen;
        if (screen == "vehinsreg" || screen == "rtoreg") menu->choose(i);
      }
    } else if (auto* reg = dynamic_cast<invr::VehicleDocRegister*>(&d)) {
      reg->date->setFrom(Date::fromStored(shell.company.dtbegfyr));
      reg->date->setTo(Date::fromStored(shell.company.dtendfyr));
      for (int branch : {1, 2}) {
        reg->branchselect->setBranchValue(branch);
        EXPECT_TRUE(reg->print()) << name;
        listed.push_back(reg->lines());
      }
    }
    d.reject();
  };
  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  std::vector<std::string> covers, regs;
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    covers = texts("vins", "coverno");
    regs = texts("vrto", "regno");
    invr::openacregister(shell);
    if (menu.isVisible()) menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  ASSERT_TRUE(reached);
  EXPECT_EQ(seen, (std::vector<std::string>{"acregister", "vehinsreg", "rtoreg"}));
  ASSERT_EQ(covers.size(), 2u);
  ASSERT_FALSE(regs.empty());
  EXPECT_EQ(listed, (std::vector<std::size_t>{covers.size(), covers.size(), regs.size(), regs.size()}));
  const std::vector<std::string> books = sheets(ui);
  ASSERT_EQ(books.size(), 4u);
  EXPECT_EQ(books[0], books[1]) << "the branch changes nothing in the insurance register";
  EXPECT_EQ(books[2], books[3]) << "the branch changes nothing in the registration register";
  for (const std::string& c : covers) EXPECT_NE(books[0].find(c), std::string::npos) << c;
  EXPECT_NE(books[0].find(programs::posting::kDemoInsurer), std::string::npos);
  for (const std::string& r : regs) EXPECT_NE(books[2].find(r), std::string::npos) << r;
  EXPECT_NE(books[2].find(programs::posting::kDemoTransportOffice), std::string::npos);
}

}  // namespace
}  // namespace orv::forms::accr::testing
