// The stock reports menu and the stock update screen, driven as a user
// drives them, over a small company with two branches.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/invr/stklgr.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/stock/stock_rebuild.h"
#include "support/file_bytes.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;
using programs::inv::testing::Row;

// Exercises the stock reports menu, the screens it opens and the branch switch that carries the
// menu's choice to them. The fixture writes the user and the rights first, then opens the company
// and adds one product with its pack and unit. Modal screens run through the modal callback, which
// a test fills to look inside a screen while the menu's click is still in progress. Purchases are
// added as bare document rows, so the product's stock stays at 0 until an update counts them.
// Workbooks are found through the last recorded OpenDocument call.
constexpr const char* kBranchA = "000001";
constexpr const char* kBranchB = "000002";
constexpr const char* kProduct = "M00001";
constexpr const char* kPack = "000001";
constexpr const char* kPcs = "000002";

class StockMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    // The level comes from a virtual method, which works here because SetUp runs after
    // construction; a derived fixture changes the right by overriding it.
    open(level());
  }
  virtual int level() const { return 1; }
  void TearDown() override { session.workspace().closeAll(); }

  // Opens the company with the user's level on the menu's identifier.
  void open(int level) {
    // The user and the right are written to the data folder before the company is opened, so the
    // session starts with them in place.
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "stkrpt", level);
    programs::inv::testing::openDocumentCompany(session, company);
    add("mbrnch", {{"code", kBranchA}, {"name", "BRANCH A"}});
    add("mbrnch", {{"code", kBranchB}, {"name", "BRANCH B"}});
    add("mpack", {{"code", kPack}, {"name", "STANDARD"}});
    add("ucmas", {{"code", kPcs}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}});
    add("mprdu", {{"code", kProduct}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
    add("mprdp", {{"code", kProduct}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    add("prd", {{"code", kProduct}, {"name", "SYRUP"}});
    // The callback is looked up when a dialog opens, so a test can assign it after SetUp. While it
    // is empty, a dialog returns at once.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (modal) modal(d);
    };
  }
  void add(const std::string& alias, const Row& row) { programs::inv::testing::addRow(session, alias, row); }
  void purchase(const char* date, double qty) {
    // The document numbers are fixed, so two purchases differ by date and quantity alone. The row
    // goes into tpurl directly and leaves the product's own qty untouched.
    add("tpurl", {{"eunq", "000000001"}, {"unq", "000001"}, {"f_mbook", "P02"}, {"date", date},
                  {"f_mbrnch", kBranchA}, {"f_mprd", kProduct}, {"f_mpack", kPack}, {"f_ucmas", kPcs},
                  {"qty", qty}});
  }
  double productStock() {
    engine::Table& prd = programs::inv::testing::tableOf(session, "prd");
    // The find also places the table on the product, and the figure is then read from that row.
    EXPECT_TRUE(rows::find(prd, {{"code", kProduct}}));
    return prd.number("qty");
  }

  orv::testing::TestCompany company{"orv_stkrpts"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
};

TEST_F(StockMenu, BranchAwareButtonsCopyTheSelectorAndTheOthersLeaveTheSwitch) {
  // Without this table the godown button stops at its message and opens no screen, which is why
  // none appears in the list of opened screens below.
  data::companyGlobals(session).tables.erase("mgdwn");  // the godown reports' guard answers
  stkrpts menu(shell);
  EXPECT_EQ(menu.windowTitle(), "Stock Reports");
  EXPECT_TRUE(reportBranchSwitch(session).open);
  // Building the menu opens the switch but does not set it; that takes a branch-aware button.
  EXPECT_FALSE(reportBranchSwitch(session).set);
  ASSERT_NE(menu.button("Serial No.  Check List"), nullptr);
  // What the update screen saw of the switch when it opened.
  ReportBranchSwitch seenByUpdate;
  std::vector<std::string> opened;
  modal = [&](QDialog& d) {
    opened.push_back(d.objectName().toStdString());
    // A copy of the switch, taken while the update screen is running. The second click overwrites
    // the first, so the value checked later is that of "All Branches".
    if (d.objectName() == "stkupd") seenByUpdate = reportBranchSwitch(session);
  };
  struct Case {
    const char* caption;
    bool sets;
  };
  // The order matters: the buttons are clicked in this order, and the list of opened screens below
  // follows it.
  const Case cases[] = {{"Stock Update", true},
                        {"Stock List", true},
                        {"Stock Ledger", true},
                        {"Serial No.  Check List", false},
                        {"Stock Statement", true},
                        {"Product List", false},
                        {"PDI Register 1", false},
                        {"PO REGISTER", false},
                        {"PO WISE LEDGER", false},
                        {"CHALLAN WISE LEDGER", false},
                        {"GODOWN REPORTS", false},
                        {"PDI Register 2", false},
                        {"CHALLAN WISE Out Standing", false},
                        {"STOCK BY LAST RATE", false}};
  // The menu has one button more than the cases. A button added without a case makes this fail.
  ASSERT_EQ(menu.buttons().size(), std::size(cases) + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    controls::btn* b = menu.button(c.caption);
    ASSERT_NE(b, nullptr);
    // Branch B chosen: a branch-aware button takes it ...
    menu.branchselect->setBranchValue(1);
    const int b2 = menu.branchselect->branchlist->findText("BRANCH B");
    ASSERT_GE(b2, 0);
    menu.branchselect->branchlist->setCurrentIndex(b2);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    emit menu.branchselect->branchlist->activated(b2);  // as the user picks it
    // The switch first gets the opposite of the menu's choice. A button that copies gives 1 and
    // 000002; one that leaves it alone keeps 2 and the empty code.
    reportBranchSwitch(session).rpt_branchWise = 2;
    reportBranchSwitch(session).rpt_branchCode = "";
    b->click();
    EXPECT_EQ(reportBranchSwitch(session).rpt_branchWise, c.sets ? 1 : 2);
    EXPECT_EQ(reportBranchSwitch(session).rpt_branchCode, c.sets ? kBranchB : "");
    // ... and "All Branches" chosen, an empty code.
    menu.branchselect->setBranchValue(2);
    // The opposite start again, now 1 and branch A, so that a copy of "All Branches" shows as 2
    // with an empty code.
    reportBranchSwitch(session).rpt_branchWise = 1;
    reportBranchSwitch(session).rpt_branchCode = kBranchA;
    b->click();
    EXPECT_EQ(reportBranchSwitch(session).rpt_branchWise, c.sets ? 2 : 1);
    EXPECT_EQ(reportBranchSwitch(session).rpt_branchCode, c.sets ? "" : kBranchA);
  }
  // The switch held 1 just before that click. Seeing 2 inside the screen shows that the copy was
  // made before the screen ran.
  EXPECT_EQ(seenByUpdate.rpt_branchWise, 2);  // set before the screen opened
  EXPECT_TRUE(seenByUpdate.set);
  // Every button opens its screen; the godown reports first want their
  // master file.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNotAvailable), 0);
  // Two clicks a button, so thirteen screens appear twice; the godown button is the fourteenth
  // case and opens none.
  EXPECT_EQ(opened, (std::vector<std::string>{"stkupd", "stkupd", "stklst", "stklst", "stklgr", "stklgr",
                                              "serialchklst", "serialchklst", "stkstmt", "stkstmt", "prdlst", "prdlst",
                                              "stpdireg", "stpdireg", "stporeg", "stporeg", "stpolgr", "stpolgr",
                                              "stchlgr", "stchlgr", "stpdireg_hyprto", "stpdireg_hyprto",
                                              "stchlgr_os", "stchlgr_os", "stklastrate", "stklastrate"}));
  // One refusal for each of the two clicks on the godown button.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Run Verify File from Utility, then Run this Option"), 2);
  menu.cmdexit->click();
}

TEST_F(StockMenu, GodownReportsWithoutTheirMasterFileAreRefused) {
  data::companyGlobals(session).tables.erase("mgdwn");
  stkrpts menu(shell);
  menu.button("GODOWN REPORTS")->click();
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Run Verify File from Utility, then Run this Option"), 1);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNotAvailable), 0);
}

TEST_F(StockMenu, TheSwitchGoesWithTheMenu) {
  {
    // The menu lives in an inner block, so its destructor has run by the time the switch is
    // checked below.
    stkrpts menu(shell);
    menu.button("Stock List")->click();
    EXPECT_TRUE(reportBranchSwitch(session).set);
  }
  EXPECT_FALSE(reportBranchSwitch(session).open);
  EXPECT_FALSE(reportBranchSwitch(session).set);
}

// The update as on a past date counts the documents up to it; each refusal
// rebuilds nothing.
TEST_F(StockMenu, UpdateRebuildsAsOnTheDateAfterItsChecks) {
  // 5 pieces before the first update date and 7 after it, so the resulting stock tells which
  // purchases were counted.
  purchase("20240601", 5);
  purchase("20240801", 7);
  stkupd screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Update Stock");

  struct Case {
    const char* name;
    const char* date;   // dd/mm/yyyy as typed, "" emptied
    bool confirm;
    const char* message;  // the message it shows, "" none
    double stock;         // the product's running stock afterwards
  };
  // The cases build on one another. The refused ones come first and must leave the stock at 0;
  // then 30/06/2024 counts 5, and 31/03/2025 counts 5 + 7 = 12. An update that added to the old
  // figure would give 17.
  const Case cases[] = {
      {"an emptied date", "", true, "Blank Date Not Allowed", 0},
      {"a date outside the year", "01/04/2026", true, "Date is out of Financial year 01/04/2024 To 31/03/2025", 0},
      {"the confirmation refused", "30/06/2024", false, "", 0},
      {"a past date", "30/06/2024", true, "", 5},
      {"a later date", "31/03/2025", true, "", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded calls, so the messages and questions checked below belong to this case.
    ui.calls.clear();
    screen.txtdate->setText(c.date);
    ui.questionAnswers = {c.confirm};
    const bool done = screen.update();
    // The update is done exactly when the case expects no message and the question is answered
    // yes.
    EXPECT_EQ(done, c.message[0] == 0 && c.confirm);
    std::vector<std::string> shown;
    for (const auto& m : ui.callsOf(ScriptedUi::Kind::Message)) shown.push_back(m.text);
    EXPECT_EQ(shown, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    const auto asked = ui.callsOf(ScriptedUi::Kind::Question);
    // The date is checked before the user is asked, so a case with a message must show no
    // question.
    EXPECT_EQ(asked.size(), c.message[0] ? 0u : 1u);
    if (!asked.empty()) {
      // Every date of the year is past today: the warning comes with it.
      EXPECT_NE(asked[0].text.find("This date is past"), std::string::npos) << asked[0].text;
      EXPECT_NE(asked[0].text.find(c.date), std::string::npos) << asked[0].text;
    }
    EXPECT_EQ(productStock(), c.stock);
    if (done) {
      EXPECT_EQ(screen.lblstatus->text(), " Stock Updated ..... ");
      // A second check beside the running figure: comparing the stock as on the same date must
      // find no differences. The typed date is converted to its stored form first.
      EXPECT_TRUE(programs::stock::stockDifferences(session, Date::fromDisplay(c.date).stored()).empty());
    }
  }
}

// Same company and user, but with level 3 on the menu, which lets the user look and not update.
class ViewOnlyStockMenu : public StockMenu {
  int level() const override { return 3; }
};

TEST_F(ViewOnlyStockMenu, UpdateNeedsAnEditRight) {
  purchase("20240601", 5);
  stkupd screen(shell);
  screen.txtdate->setText("30/06/2024");
  // A yes is ready although no question should come, so the refusal can only be due to the missing
  // right.
  ui.questionAnswers = {true};
  EXPECT_FALSE(screen.update());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  // The purchase of 5 is still not counted, which shows that the refusal came before any rebuild.
  EXPECT_EQ(productStock(), 0);
}

// The workbook the screen's View opened last (the .xls beside the .xlsx).
std::string lastWorkbook(controls::ScriptedControlUi& ui) {
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  // Gives an empty text when no workbook was opened, so a search for wanted text then fails
  // instead of reading a missing entry.
  if (opened.empty()) return {};
  std::filesystem::path p(opened.back().text);
  p.replace_extension(".xls");
  return orv::testing::readFile(p.string());
}

// The stock ledger screen as a user works it: the product's packs follow
// the product, the party list follows Party Wise, View prints the ledger of
// the menu's branch.
TEST_F(StockMenu, LedgerScreenPrintsTheChosenProductPackAndBranch) {
  // BIG has the higher code but comes before STANDARD by name, so the default pack shows which
  // order the list uses.
  add("mpack", {{"code", "000003"}, {"name", "BIG"}});
  add("mprdp", {{"code", kProduct}, {"f_mpack", "000003"}, {"f_ucmas", kPcs}});
  add("mprdu", {{"code", kProduct}, {"f_mpack", "000003"}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
  // BALM gets no pack rows, so choosing it must leave the pack list without a selection.
  add("prd", {{"code", "M00002"}, {"name", "BALM"}});
  add("mas", {{"code", "000101"}, {"name", "RAM TRADERS"}, {"city", "NAGPUR"}});
  purchase("20240601", 5);
  // The branch B purchase is a day later than the one in branch A, so the dates printed in the
  // ledger tell the branches apart.
  add("tpurl", {{"eunq", "000000002"}, {"unq", "000002"}, {"f_mbook", "P02"}, {"date", "20240602"},
                {"f_mbrnch", kBranchB}, {"f_mprd", kProduct}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"qty", 7}});
  stkrpts menu(shell);
  menu.branchselect->setBranchValue(1);
  const int b2 = menu.branchselect->branchlist->findText("BRANCH B");
  menu.branchselect->branchlist->setCurrentIndex(b2);
  // As with a pick by the user; setting the index alone would not send this signal.
  emit menu.branchselect->branchlist->activated(b2);
  bool viewed = false;
  modal = [&](QDialog& d) {
    // Leaves other dialogs alone, since the cast below is unchecked and holds for the ledger
    // screen alone.
    if (d.objectName() != "stklgr") return;
    auto& screen = static_cast<stklgr&>(d);
    EXPECT_EQ(screen.windowTitle(), "Stock Ledger");
    EXPECT_EQ(screen.txtfrom->value().asText(), data::companyGlobals(session).dtbegfyr);
    screen.prdlist->setSeleval("M00002");
    screen.refreshPacks();  // as leaving the product list does
    EXPECT_EQ(screen.packlist->seleval(), "") << "a product without packs";
    screen.prdlist->setSeleval(kProduct);
    screen.refreshPacks();  // as leaving the product list does
    EXPECT_EQ(screen.packlist->seleval(), "000003") << "the first pack by name";
    // Both purchases are in the STANDARD pack, so the ledger has to be moved off the default BIG
    // to show them.
    screen.packlist->setSeleval(kPack);
    EXPECT_FALSE(screen.partylist->isEnabled());
    screen.chkparty->setChecked(true);
    EXPECT_TRUE(screen.partylist->isEnabled());
    screen.chkparty->setChecked(false);
    EXPECT_FALSE(screen.partylist->isEnabled());
    // The start stays at the beginning of the year, so the period covers both purchases and only
    // the branch can keep one out.
    screen.txtto->setText("31/03/2025");
    viewed = screen.view();
    screen.cmdexit->click();
  };
  menu.button("Stock Ledger")->click();
  // The screen ran inside the click. Without this check, a ledger that never opened or refused to
  // print would surface only as missing text.
  ASSERT_TRUE(viewed);
  const std::string book = lastWorkbook(ui);
  EXPECT_NE(book.find("Stock Ledger (BRANCH B)"), std::string::npos);
  EXPECT_NE(book.find("Product : SYRUP  (STANDARD)"), std::string::npos);
  EXPECT_NE(book.find("Opening..."), std::string::npos);
  EXPECT_NE(book.find("02/06/2024"), std::string::npos) << "branch B's purchase";
  EXPECT_EQ(book.find("01/06/2024"), std::string::npos) << "branch A's purchase is left out";
  menu.cmdexit->click();
}

TEST_F(StockMenu, LastRateScreenValuesTheMakeChosen) {
  add("cmp", {{"code", "M01"}, {"name", "ACME"}});
  engine::Table& prd = programs::inv::testing::tableOf(session, "prd");
  // The replace below writes to the current row, so the product must be found first; a failed find
  // ends the test here.
  ASSERT_TRUE(rows::find(prd, {{"code", kProduct}}));
  prd.replace("f_mcmpny", Value("M01"));
  // 480 for 4 pieces makes a last rate of 120. The bill number is padded with spaces on the left.
  add("tpurl", {{"eunq", "000000003"}, {"unq", "000003"}, {"f_mbook", "P02"}, {"date", "20240601"},
                {"f_mbrnch", kBranchA}, {"f_mprd", kProduct}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"qty", 4},
                {"amt", 480}, {"bn", "       321"}});
  stklastrate screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Stock Report Last Rate Wise");
  EXPECT_FALSE(screen.makelist->isEnabled());
  screen.chkmake->setChecked(true);
  EXPECT_TRUE(screen.makelist->isEnabled());
  // The product was given this make above, so the make filter keeps it in the report.
  screen.makelist->setSeleval("M01");
  screen.txtdate->setText("31/03/2025");
  ASSERT_TRUE(screen.view());
  const std::string book = lastWorkbook(ui);
  EXPECT_NE(book.find("As On 31/03/2025"), std::string::npos);
  EXPECT_NE(book.find("SYRUP"), std::string::npos);
  // The angle brackets make the match a whole cell, so the padded bill number must be printed
  // without its spaces.
  EXPECT_NE(book.find(">321<"), std::string::npos);
  EXPECT_NE(book.find(">480.0000<"), std::string::npos) << "4 left at 120";
}

}  // namespace
}  // namespace orv::forms::invr::testing
