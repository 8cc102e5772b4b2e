// The menu of the VAT account registers and the line-level register
// screens, driven as a user drives them: the mode each button leaves, the
// caption the screen takes from it, the note choice, Print's refusals and
// the ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "forms/invr/vatmiscrpt.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;

// Checks the register menu and the line-level screens through the mode they share,
// shell.menu.mode21. A menu button writes the mode and opens a screen, and the screen takes its
// caption from that mode when it is built, so one screen serves both a register and its returns.
// SetUp replaces the running of dialogs with a function that notes the name and caption and
// returns at once. The rows it adds, an April return with a line and a May note without one, give
// the print test a month with and a month without a VAT 12 report.
class VatLineScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    for (const char* alias : {"twslh", "twslh2", "twsll"}) {
      engine::Table& t = programs::accounts::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    // One sales return of one line, and a discount note.
    programs::accounts::companyTable(session, "twslh")
        .appendRecord({{"unq", Value("000001")}, {"f_mbook", Value("SCR")}, {"date", Value("20240405")},
                       {"bn", Value("         1")}, {"crdtype", Value(1)}, {"amt", Value("100.00")},
                       {"netamt", Value("105.00")}});
    // This note falls on 5 May, has no row in twsll and carries no tax, its net being equal to its
    // amount. It is the sole entry in May, the month for which the VAT 12 case below expects the
    // message that there is no transaction.
    programs::accounts::companyTable(session, "twslh")
        .appendRecord({{"unq", Value("000002")}, {"f_mbook", Value("SCR")}, {"date", Value("20240505")},
                       {"bn", Value("         2")}, {"crdtype", Value(2)}, {"amt", Value("10.00")},
                       {"netamt", Value("10.00")}});
    // The line belongs to the April return through unq 000001, and its 100.00 plus 5.00 gives the
    // 105.00 of that header.
    programs::accounts::companyTable(session, "twsll")
        .appendRecord({{"unq", Value("000001")}, {"amt", Value("100.00")}, {"lstamt", Value("5.00")},
                       {"ttype", Value("R")}});
    // The caption is copied while the dialog is at hand, as the reference is good just for this
    // call. The cast gives null for a dialog of another type, such as the menu itself, which then
    // adds a name but no caption.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (auto* s = dynamic_cast<vatlinerpt*>(&d)) captions.push_back(s->lblcaption->text().toStdString());
    };
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  static void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  // Destruction runs from the bottom up, so the session is gone before the UI it refers to and the
  // company.
  orv::testing::TestCompany company{"orv_vatmisc"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> opened, captions;
};

TEST_F(VatLineScreens, MenuButtonsSetTheModeAndOpenTheirScreens) {
  struct Case {
    const char* caption;
    const char* mode;
    const char* screen;
    const char* screenCaption;
  } cases[] = {
      {"VAT - SALES RETURN REGISTER", "SCR", "vataccreg_s", "Sales Return Register"},
      {"VAT- SALES DETAILED REGISTER", "SAL", "vataccreg_s", "Sales Register"},
      {"VAT - PURCHASE DETAILED REGISTER", "PUR", "vataccreg_p", "Purchase Register"},
      {"VAT- PURCHASE RETURN REGISTER", "PCR", "vataccreg_p", "Purchase Return Register"},
      {"VAT - ALL CREDIT/DEBIT NOTE REGISTER", "SCR", "vataccreg_scr", "Credit/Debit Note Register"},
      {"VAT - ALL CREDIT/DEBIT NOTE REGISTER (2)", "SCR", "vataccreg_scr_2", "Credit/Debit Note Register"},
      {"VAT - ALL CREDIT/DEBIT NOTE FROM SUPPLIER", "SCR", "vataccreg_pcr_2", "Supplier Credit/Debit Note Register"},
  };
  VatCentre menu(shell, "vatmiscrpt", "VAT ENABLED ACCOUNT REGISTER", "VATMISCRPT.SCX", vatMiscButtons());
  // As many entries as cases, so a button added to the menu fails here until it gets a row above.
  ASSERT_EQ(menu.entries().size(), std::size(cases));
  for (const Case& c : cases) {
    // Four of the buttons leave SCR, three of them in a row. Starting from a mode that no button
    // sets shows that each click wrote its own.
    shell.menu.mode21 = "XXX";
    opened.clear();
    captions.clear();
    controls::btn* b = menu.button(c.caption);
    ASSERT_NE(b, nullptr) << c.caption;
    b->click();
    EXPECT_EQ(shell.menu.mode21, c.mode) << c.caption;
    EXPECT_EQ(opened, std::vector<std::string>{c.screen}) << c.caption;
    // The name cannot tell a register from its returns: vataccreg_s opens for both SCR and SAL,
    // and the caption alone shows which one the mode selected.
    EXPECT_EQ(captions, std::vector<std::string>{c.screenCaption}) << c.caption;
  }
  // Nothing has cleared the calls since SetUp, so this covers the clicks of the whole loop: none
  // of them gave a message.
  EXPECT_TRUE(ui.calls.empty());
  // The VAT centre opens the menu and VAT 12.
  VatCentre centre(shell, "vatcnt", "VAT CENTER", "VATCNT.SCX", vatCentreButtons());
  for (const char* caption : {"VAT ENABLED ACCOUNT REGISTERS", "VAT 12 (Sales Return)"}) {
    opened.clear();
    centre.button(caption)->click();
    // One screen per click is required before front() is read after the loop, where opened holds
    // what the last caption, VAT 12, has opened.
    ASSERT_EQ(opened.size(), 1u) << caption;
  }
  EXPECT_EQ(opened.front(), "vat12");
}

// A mode other than the screen's own is its return mode.
TEST_F(VatLineScreens, RegisterScreensReadTheModeOnceWhenTheyLoad) {
  struct Case {
    LineScreen screen;
    const char* mode;
    const char* caption;
  } cases[] = {
      {LineScreen::SalesRegister, "SAL", "Sales Register"},
      {LineScreen::SalesRegister, "PUR", "Sales Return Register"},
      {LineScreen::PurchaseRegister, "PUR", "Purchase Register"},
      {LineScreen::PurchaseRegister, "SAL", "Purchase Return Register"},
  };
  for (const Case& c : cases) {
    shell.menu.mode21 = c.mode;
    vatlinerpt s(shell, c.screen);
    // The mode is changed between building and showing. A screen that read it again on show would
    // fail in the two PUR rows: the sales screen would turn from "Sales Return Register" to "Sales
    // Register", and the purchase screen from "Purchase Register" to "Purchase Return Register".
    shell.menu.mode21 = "SAL";
    s.show();
    EXPECT_EQ(s.lblcaption->text().toStdString(), c.caption) << c.mode;
    // The registers have no note choice, so the group is null here, unlike on the note screen in
    // the next test.
    EXPECT_EQ(s.regtype, nullptr);
  }
}

TEST_F(VatLineScreens, NoteChoiceIsAnOptionGroupStartingOnAll) {
  vatlinerpt s(shell, LineScreen::NoteRegister2);
  ASSERT_NE(s.regtype, nullptr);
  EXPECT_EQ(s.choice(), programs::vat::NoteChoice::All);
  // The choice is set once from code and once by a click, and choice() must follow both.
  s.optdebit->setChecked(true);
  EXPECT_EQ(s.choice(), programs::vat::NoteChoice::Debit);
  s.optcredit->click();
  EXPECT_EQ(s.choice(), programs::vat::NoteChoice::Credit);
  // The buttons exclude one another, so a new choice leaves All unchecked.
  EXPECT_FALSE(s.optall->isChecked());
}

TEST_F(VatLineScreens, PrintRefusesBadDatesAndVat12SaysWhenThereIsNothing) {
  // A range with From after To is treated in two ways: the note register opens a workbook without
  // rows, while VAT 12 refuses it with a message of its own. The two VAT 12 messages come from the
  // program's constants, so a change of their wording needs none here.
  struct Case {
    LineScreen screen;
    const char* from;
    const char* to;
    const char* message;  // "" when a workbook opens
  } cases[] = {
      {LineScreen::SalesRegister, "", "30/04/2024", "Invalid From Date"},
      {LineScreen::NoteRegister, "01/04/2024", "31/04/2024", "Invalid To Date"},
      {LineScreen::NoteRegister, "30/04/2024", "01/04/2024", ""},  // the empty register
      {LineScreen::SupplierNotes, "01/04/2024", "30/04/2024", ""},
      {LineScreen::Vat12, "30/04/2024", "01/04/2024", programs::vat::kVat12BadRange},
      {LineScreen::Vat12, "01/05/2024", "31/05/2024", programs::vat::kNoTransaction},
      {LineScreen::Vat12, "01/04/2024", "30/04/2024", ""},
  };
  for (const Case& c : cases) {
    vatlinerpt s(shell, c.screen);
    // The calls are shared by the rows, so they are cleared before each print to keep the counts
    // at one message or one document.
    ui.calls.clear();
    s.date->Date1->setText(c.from);
    s.date->date2->setText(c.to);
    const bool printed = s.print();
    // print() also returns false when the dates are good but VAT 12 finds nothing, as for May.
    EXPECT_EQ(printed, *c.message == 0) << s.objectName().toStdString() << " " << c.from;
    const auto documents = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    if (*c.message) {
      EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, c.message), 1) << c.message;
      EXPECT_TRUE(documents.empty());
    } else {
      ASSERT_EQ(documents.size(), 1u) << s.objectName().toStdString();
      // The recorded call proves just that opening was asked for; this checks that the file was
      // written.
      EXPECT_TRUE(std::filesystem::exists(documents.front().text));
    }
  }
}

TEST_F(VatLineScreens, ScreensAreLeftByExitOrEscape) {
  // The screens come from the program's own list, so one added there is tried here without a
  // change to the test.
  for (const LineScreenInfo& info : lineScreens())
    for (bool escape : {false, true}) {
      vatlinerpt s(shell, info.screen);
      EXPECT_EQ(s.objectName().toStdString(), info.name);
      s.show();
      s.close();  // a window manager's close leaves as Exit does
      EXPECT_FALSE(s.isVisible());
      // Shown again after the close, so Escape or Exit has a visible screen to leave.
      s.show();
      if (escape)
        press(&s, Qt::Key_Escape);
      else
        s.cmdexit->click();
      EXPECT_FALSE(s.isVisible()) << info.name;
    }
}

}  // namespace
}  // namespace orv::forms::invr::testing
