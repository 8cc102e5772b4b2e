// The screens of the VAT 08 Part I registers, the tax-type-wise registers,
// the VAT 07-A tax-wise summary and the C form request list, driven as a
// user drives them: the choices each offers, Party Wise, the refusals and
// where they leave the focus, and the ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/invr/vatregrpt.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;

// Each test gets a company of its own, emptied of the tables the screens read and filled with a
// handful of rows. The tests count and name those rows (three scheduled parties, two tax
// categories, one purchase), so a row added in SetUp can change what they expect.
class VatRegisterScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    company.open(session);
    // Whatever rows the opened company already has in these tables would upset the exact counts
    // below, so they go before the first row is added.
    for (const char* alias : {"twslh", "twslh2", "tpurh", "tpurh2", "tpurl", "stc", "mas", "bk"}) {
      engine::Table& t = table(alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    // Both sales carry T05 and the purchase line carries T14, so each category has something to
    // report.
    table("stc").appendRecord({{"code", Value("T05")}, {"name", Value("VAT 5")}, {"strate", Value("5.00")}});
    table("stc").appendRecord({{"code", Value("T14")}, {"name", Value("VAT 14")}, {"strate", Value("14.00")}});
    // Parties under the debtors' schedule the company's globals name.
    const std::string debtors = firstOf(shell.company.debsch);
    // The parties differ by what the registers filter on: A00001 has a TIN, A00002 has none, and
    // D00001 is marked out of state. X00001 has no schedule, which keeps it out of the party list,
    // yet the purchase below names it as its debit account.
    account("A00001", "ANAND TRADERS", "NASIK", "27110000001", debtors, false);
    account("A00002", "BHARAT STORES", "PUNE", "", debtors, false);
    account("D00001", "DELHI IMPEX", "DELHI", "07220000022", debtors, true);
    account("X00001", "FREIGHT INWARD A/C", "", "", "", false);
    table("bk").appendRecord({{"code", Value("S01")}, {"name", Value("SALES ONE")}, {"series", Value("SV")}});
    sale("000001", "A00001", "123.00");
    sale("000002", "A00002", "47.00");
    // Header and line belong together by the key 000010. The header's drcode serves the
    // account-wise list, the line's f_mstcat the tax-wise one, and the April date lets a May
    // period come out empty.
    table("tpurh").appendRecord({{"unq", Value("000010")}, {"f_mbook", Value("P01")}, {"date", Value("20240405")},
                                 {"f_mas", Value("D00001")}, {"bn", Value("DL/7")},
                                 {"bdate", Value::date("20240404")}, {"billamt", Value("1180.00")},
                                 {"drcode", Value("X00001")}});
    table("tpurl").appendRecord({{"unq", Value("000010")}, {"f_mas", Value("D00001")}, {"f_mstcat", Value("T14")}});
    // Anything recorded during the setup is dropped, so a test counts only the messages and
    // documents it caused itself.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return programs::accounts::companyTable(session, alias); }
  // Takes the first code of a comma-separated list, passing over leading commas: ",D1,D2," gives
  // "D1". An empty list, or one of commas alone, gives an empty string.
  static std::string firstOf(const std::string& list) {
    std::string s = list;
    while (!s.empty() && s.front() == ',') s.erase(0, 1);
    return s.substr(0, s.find(','));
  }
  void account(const char* code, const char* name, const char* city, const char* tin, const std::string& schedule,
               bool outOfState) {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"city", Value(city)},
                               {"rstno", Value(tin)}, {"f_msch", Value(schedule)}, {"atype", Value(1)},
                               {"outofstat", Value(outOfState)}});
  }
  // Writes the header and its one tax row under the same key, which also serves as the bill
  // number. The value goes in as amt, netamt and tsale alike, while lstamt is 1.00 whatever the
  // value, so these rows cannot be used to check tax arithmetic.
  void sale(const char* unq, const char* party, const char* value) {
    table("twslh").appendRecord({{"unq", Value(unq)}, {"f_mbook", Value("S01")}, {"date", Value("20240405")},
                                 {"bn", Value(unq)}, {"f_mas", Value(party)}, {"amt", Value(value)},
                                 {"netamt", Value(value)}});
    table("twslh2").appendRecord(
        {{"unq", Value(unq)}, {"f_mstcat", Value("T05")}, {"tsale", Value(value)}, {"lstamt", Value("1.00")}});
  }
  // The event goes straight to the given widget, whatever has the focus, and is handled before
  // sendEvent returns; that is why it may live on the stack.
  static void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // Reads the file whose name matches the last document opened, with .xls as its extension. With
  // no document, or a file that cannot be read, the result is empty, and a check that a text is
  // absent would then pass; pair such a check with one for a text that must be there.
  std::string lastWorkbook() {
    const auto documents = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    if (documents.empty()) return {};
    std::filesystem::path p(documents.back().text);
    p.replace_extension(".xls");
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // April 2024 holds both sales and the purchase, all dated the 5th.
  static void period(controls::date* d) {
    d->setFrom(Date::fromStored("20240401"));
    d->setTo(Date::fromStored("20240430"));
  }

  // The order of these members matters: the session is built on ui and the shell on the session,
  // and they are destroyed in reverse. TearDown closes the tables while all of them still exist.
  orv::testing::TestCompany company{"orv_vatregrpt"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(VatRegisterScreens, EachScreenOffersItsOwnChoices) {
  struct Case {
    VatRegister report;
    const char* name;
    const char* title;
    int dealerOptions;  // 0: no dealer choice
    bool branch, schedule, partyWise, oldPrint;
  } cases[] = {
      {VatRegister::Vat08New, "vat08new", "VAT 08 ( PART 1)", 2, true, true, false, true},
      {VatRegister::Vat08New1, "vat08new1", "VAT 08 ( PART 1) Eff. 08-07-2009", 3, true, true, true, true},
      {VatRegister::Vat08New2, "vat08new2", "VAT 08 TAX TYPE WISE DETAIL", 3, true, false, true, false},
      {VatRegister::Vat08Ii3, "vat08-ii3", "Purchase Register - II", 0, false, false, false, false},
      {VatRegister::Vat07aTaxWise, "vat07a_taxwise", "Vat 07 A Tax Wise", 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vatregrpt screen(shell, c.report);
    EXPECT_EQ(screen.objectName(), c.name);
    EXPECT_EQ(screen.lbltitle->text(), c.title);
    // A control that a register does not offer is a null pointer, counted here as 0 options.
    EXPECT_EQ(screen.vatdlr ? static_cast<int>(screen.vatdlr->buttons().size()) : 0, c.dealerOptions);
    if (screen.vatdlr) { EXPECT_EQ(screen.vatdlr->checkedId(), 1); }
    EXPECT_EQ(screen.branchselect != nullptr, c.branch);
    EXPECT_EQ(screen.printSchedule != nullptr, c.schedule);
    EXPECT_EQ(screen.isMasWise != nullptr && screen.MasLstVat != nullptr, c.partyWise);
    if (screen.MasLstVat) {
      EXPECT_FALSE(screen.isMasWise->isChecked());
      EXPECT_FALSE(screen.MasLstVat->isEnabled());
    }
    EXPECT_EQ(screen.cmdoldprint != nullptr, c.oldPrint);
    if (screen.cmdoldprint) {
      EXPECT_FALSE(screen.cmdoldprint->isEnabled());
      // The screen is never shown in this test, so isVisible would be false for every control;
      // isHidden tells that this button was itself hidden.
      EXPECT_TRUE(screen.cmdoldprint->isHidden());
    }
    EXPECT_EQ(screen.date->from().stored(), Date::today().stored());
    EXPECT_EQ(screen.date->to().stored(), Date::today().stored());
  }
}

TEST_F(VatRegisterScreens, PartyWiseListsTheChosenPartyUnderTheChosenHeading) {
  for (VatRegister r : {VatRegister::Vat08New1, VatRegister::Vat08New2}) {
    vatregrpt screen(shell, r);
    period(screen.date);
    // The seeded sales name no branch, so the register is asked for all of them.
    screen.branchselect->allBranches->setChecked(true);
    // The party list holds the parties of the debtors' and creditors'
    // schedules only, by name.
    const engine::Table* list = screen.MasLstVat->cursor();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->recordCount(), 3u);  // not the freight account, which has no party schedule
    screen.isMasWise->setChecked(true);
    EXPECT_TRUE(screen.MasLstVat->isEnabled());
    // A00002 has no TIN and would be left out by the dealer choice the screen starts with. Finding
    // it under the dealers' heading shows that the chosen party takes the place of that filter.
    screen.MasLstVat->setSeleval("A00002");
    ui.calls.clear();
    ASSERT_TRUE(screen.print());
    const std::string book = lastWorkbook();
    EXPECT_NE(book.find("BHARAT STORES"), std::string::npos);
    EXPECT_EQ(book.find("ANAND TRADERS"), std::string::npos);
    EXPECT_NE(book.find("SALES WITHIN STATE FOR VAT DEALERS"), std::string::npos);
    // The test leaves A00002 chosen in the list, so the next print shows that the tick box, not
    // the choice left behind, decides whether the party counts.
    screen.isMasWise->setChecked(false);
    EXPECT_FALSE(screen.MasLstVat->isEnabled());
    ASSERT_TRUE(screen.print());
    // Vat Dealers without the party: the dealer with a TIN only.
    EXPECT_NE(lastWorkbook().find("ANAND TRADERS"), std::string::npos);
    EXPECT_EQ(lastWorkbook().find("BHARAT STORES"), std::string::npos);
  }
}

TEST_F(VatRegisterScreens, TaxTypeRegisterPastTheColumnsOpensNoWorkbook) {
  // With the two categories of SetUp these make 126, coded T100 to T223 beside T05 and T14. The
  // column count expected in the message belongs to that total, so a change to the seeded
  // categories calls for a new figure.
  for (int i = 0; i < 124; ++i)
    table("stc").appendRecord({{"code", Value("T" + std::to_string(100 + i))}, {"strate", Value("5.00")}});
  vatregrpt screen(shell, VatRegister::Vat08Ii3);
  EXPECT_FALSE(screen.print());
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  // Asserted rather than expected, because the next line indexes the first message.
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_NE(ui.callsOf(ScriptedUi::Kind::Message)[0].text.find("261 columns"), std::string::npos);
}

// One screen is carried through all the steps, so each starts from the boxes, ticks and dates the
// step before left. Recorded calls are cleared between steps to keep each message count at exactly
// one.
TEST_F(VatRegisterScreens, CFormBoxesAreNeverBothTickedAndRefusalsLeaveTheFocusOnTheCategories) {
  vatcformrequestform screen(shell);
  screen.show();
  // Qt reports a focus widget only for an active window, so the pending show and activation events
  // are handled before the focus is checked further down.
  QApplication::processEvents();
  EXPECT_EQ(screen.windowTitle(), "Vat: C Form Request Purchase List");
  EXPECT_EQ(screen.date->from().stored(), shell.company.dtbegfyr);
  EXPECT_EQ(screen.date->to().stored(), shell.company.dtendfyr);
  EXPECT_TRUE(screen.chktax->isChecked());
  EXPECT_TRUE(screen.lsttax->isEnabled());
  EXPECT_FALSE(screen.chkacc->isChecked());
  EXPECT_FALSE(screen.lstacc->isEnabled());
  EXPECT_TRUE(screen.lsttax->tickedCodes().empty());
  // No category ticked.
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Tax Cat. Selected, Please Select One"), 1);
  QWidget* focus = QApplication::focusWidget();
  // The list is made of several widgets, and the focus may rest on the list itself or on one
  // inside it.
  EXPECT_TRUE(focus == screen.lsttax || screen.lsttax->isAncestorOf(focus));
  // Ticking the account box clears the category box.
  screen.chkacc->setChecked(true);
  EXPECT_FALSE(screen.chktax->isChecked());
  EXPECT_FALSE(screen.lsttax->isEnabled());
  EXPECT_TRUE(screen.lstacc->isEnabled());
  // Both clear.
  screen.chkacc->setChecked(false);
  // The boxes exclude each other but may both be clear, unlike radio buttons: unticking one does
  // not tick the other, and View then asks for a choice.
  EXPECT_FALSE(screen.lstacc->isEnabled());
  ui.calls.clear();
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Select any one of the Options : Tax Wise / A/c Wise"), 1);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  // By a category: F10 ticks every one; the out-of-state supplier's bill.
  screen.chktax->setChecked(true);
  screen.lsttax->multiseleevt(true);
  // The two are T05 and T14; the purchase bill is found through T14.
  EXPECT_EQ(screen.lsttax->tickedCodes().size(), 2u);
  ui.calls.clear();
  screen.date->setFrom(Date::fromStored("20240401"));
  screen.date->setTo(Date::fromStored("20240430"));
  ASSERT_TRUE(screen.view());
  EXPECT_NE(lastWorkbook().find("CST Form - C"), std::string::npos);
  EXPECT_NE(lastWorkbook().find("DL/7"), std::string::npos);
  // Nothing found in another period.
  screen.date->setFrom(Date::fromStored("20240501"));
  screen.date->setTo(Date::fromStored("20240531"));
  ui.calls.clear();
  // The categories are still ticked, so the period alone makes this view come out empty.
  EXPECT_FALSE(screen.view());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Transaction !! "), 1);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  // The ticks are the seat's: the category master is as it was.
  engine::Table& stc = table("stc");
  // The tik field is checked only if the table has one; a negative index means it does not.
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.fieldIndex("tik") >= 0) { EXPECT_EQ(stc.trimmed("tik"), ""); }
  // By the debit account.
  screen.chkacc->setChecked(true);
  // X00001 is the purchase's debit account, not its supplier D00001, and the heading shows its
  // name from the account master. Ticking the account box has also cleared the category box, so
  // the ticks no longer take part.
  screen.lstacc->setSeleval("X00001");
  screen.date->setFrom(Date::fromStored("20240401"));
  screen.date->setTo(Date::fromStored("20240430"));
  ui.calls.clear();
  ASSERT_TRUE(screen.view());
  EXPECT_NE(lastWorkbook().find("of Head : FREIGHT INWARD A/C"), std::string::npos);
}

// The same object is shown again after each close, so leaving may only hide the screen. One that
// deleted itself on closing would break here, since these live on the stack.
TEST_F(VatRegisterScreens, EscapeExitOrAWindowManagersCloseLeave) {
  for (int way = 0; way < 2; ++way) {
    vatregrpt screen(shell, VatRegister::Vat07aTaxWise);
    screen.show();
    screen.close();  // a window manager's close leaves as Exit does
    EXPECT_FALSE(screen.isVisible());
    screen.show();
    // The first pass leaves by Esc and the second by the Exit button, each after a plain close.
    if (way == 0) press(&screen, Qt::Key_Escape);
    else screen.cmdexit->click();
    EXPECT_FALSE(screen.isVisible());
  }
  vatcformrequestform form(shell);
  form.show();
  form.close();
  EXPECT_FALSE(form.isVisible());
  form.show();
  press(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace orv::forms::invr::testing
