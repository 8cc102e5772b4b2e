// The VAT centres and the bill-wise report screen, driven as a user drives
// them: which screen each button opens, the C form mode, the date checks of
// Print and the ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/invr/vatcnt.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;

// Runs the VAT centres and the bill report screens on a company with one 5 % bill, without a
// dialog waiting for a user. SetUp puts its own function in the session's ModalScreens part, so a
// screen opened by a button is noted by name in opened and control returns at once. Tests click a
// button and compare opened, shell.menu.option1 and the calls recorded by the UI; these outlive a
// click, so loops reset them before the next one. The print test instead calls print() directly
// and reads the messages and documents it leaves.
class VatScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    for (const char* alias : {"twslh", "twslh2", "stc", "mas", "bk"}) {
      engine::Table& t = programs::accounts::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    programs::accounts::companyTable(session, "stc")
        .appendRecord({{"code", Value("T04")}, {"strate", Value("4.00")}});
    programs::accounts::companyTable(session, "stc")
        .appendRecord({{"code", Value("T05")}, {"strate", Value("5.00")}});
    // The bill's amounts agree with each other: 100.00 plus 5.00 VAT is 105.00. Its tax line below
    // has the same unq and names category T05, whose rate is 5.00; the print test later expects
    // these figures as "5% 5.00" in a message.
    programs::accounts::companyTable(session, "twslh")
        .appendRecord({{"unq", Value("000001")}, {"f_mbook", Value("S01")}, {"date", Value("20240405")},
                       {"bn", Value("         1")}, {"amt", Value("100.00")}, {"lstamt", Value("5.00")},
                       {"netamt", Value("105.00")}});
    programs::accounts::companyTable(session, "twslh2")
        .appendRecord({{"unq", Value("000001")}, {"f_mstcat", Value("T05")}, {"tsale", Value("100.00")},
                       {"lstamt", Value("5.00")}});
    // The function captures this, which holds because the session that keeps it is a member of the
    // same fixture. It does not run the dialog, so click() comes back without anyone closing a
    // screen.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (modal) modal(d);
    };
    // Drops whatever opening the company and filling the tables may have recorded.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  static void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  // The order matters at destruction, which runs backwards: the session ends while the UI it
  // refers to and the company are still there.
  orv::testing::TestCompany company{"orv_vatcnt"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> opened;
  std::function<void(QDialog&)> modal;
};

// The centres' buttons as the system gives them, written out here rather
// than taken from the table under test: captions (blanks included), the
// screen each opens, and only the C form setting option1.
TEST_F(VatScreens, CentreButtonsAreTheSystemsCaptionsAndScreens) {
  struct Expected {
    const char* caption;
    const char* screen;
    bool setsOption1;
  };
  const std::vector<Expected> vatCentre = {
      {"VAT 07 A", "vat07a", false},
      {"VAT 08 A", "vat08a", false},
      {"VAT 12 (Sales Return)", "vat12", false},
      {"VAT - OLD FORMATS", "vatcnt-old", false},
      {"VAT ENABLED ACCOUNT REGISTERS", "vatmiscrpt", false},
      {"VAT 07 Summary", "vat07summ", false},
      {"VAT 08 Summary", "vat08summ", false},
      {"VAT 07 A PARTY TAX WISE SUMMARY", "vat07a_taxwise", false},
      {"C Form Request Form", "vatcformrequestform", true},
      {"VAT 07 A EFF 14-7-2014", "vat07a_140714", false},
      {"VAT 08 TAX TYPE WISE DETAIL REGISTER", "vat08new2", false},
      {"VAT 07 TAX TYPE DETAIL REGISTER", "vat08-ii3", false},
  };
  const std::vector<Expected> oldFormats = {
      {"VAT 07", "vat07", false},
      {"VAT 09", "vat09", false},
      {"VAT 08 PART I (Sales Register)  - I", "vat08", false},
      {"Purchase Register - I", "vat08-ii", false},
      {"SALES RETURN - I", "salretreg", false},
      {"PURCHASE RETURN - I", "purretreg", false},
      {"VAT 07 (New Format)", "vat07new", false},
      {"VAT 08 PART I (Sales Register)  - II", "vat08new", false},
      {"VAT 08 PART I (Sales Register)  - III", "vat08new1", false},
      {"SALES RETURN - II", "salretreg2", false},
      {"PURCHASE RETURN - II", "purretreg2", false},
      {"Purchase Register - II", "vat08-ii2", false},
  };
  struct Centre {
    const char* name;
    std::vector<VatCentreButton> buttons;
    // Points at one of the two lists above, which live until the test ends, so the captions are
    // not copied.
    const std::vector<Expected>* expected;
  } centres[] = {{"vatcnt", vatCentreButtons(), &vatCentre}, {"vatcnt-old", oldFormatButtons(), &oldFormats}};
  for (const Centre& c : centres) {
    SCOPED_TRACE(c.name);
    // Equal sizes, together with finding each expected caption below, mean that the centre has no
    // button beyond the list, since the expected captions differ from one another.
    ASSERT_EQ(c.buttons.size(), c.expected->size());
    for (const Expected& e : *c.expected) {
      // The caption is made a std::string so that characters are compared, blanks included, and
      // not two pointers.
      const auto b = std::find_if(c.buttons.begin(), c.buttons.end(),
                                  [&](const VatCentreButton& x) { return std::string(x.caption) == e.caption; });
      // This has to stop the test, as the next lines read through b and end() may not be
      // dereferenced.
      ASSERT_NE(b, c.buttons.end()) << e.caption;
      EXPECT_EQ(std::string(b->screen), e.screen) << e.caption;
      EXPECT_EQ(b->setsOption1, e.setsOption1) << e.caption;
    }
    // The table may be right while the screen leaves a button out, so the captions are looked up
    // once more in a centre built from it.
    VatCentre centre(shell, c.name, "VAT", "VATCNT.SCX", c.buttons);
    for (const Expected& e : *c.expected) EXPECT_NE(centre.button(e.caption), nullptr) << e.caption;
    // Exit is in neither expected list: the centre adds it by itself.
    ASSERT_NE(centre.button("Exit"), nullptr);
  }
}

// Each button of both centres: the screen it opens, or the one message for
// a screen not in this version; only the C form button sets option1.
TEST_F(VatScreens, CentreButtonsOpenTheirScreensThroughOneTable) {
  struct Centre {
    const char* name;
    std::vector<VatCentreButton> buttons;
  } centres[] = {{"vatcnt", vatCentreButtons()}, {"vatcnt-old", oldFormatButtons()}};
  EXPECT_EQ(centres[0].buttons.size(), 12u);
  EXPECT_EQ(centres[1].buttons.size(), 12u);
  for (Centre& c : centres) {
    VatCentre centre(shell, c.name, "VAT", "VATCNT.SCX", c.buttons);
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      const VatCentreButton& b = c.buttons[i];
      // SAL is put back before each click. Otherwise the PUR left by the C form button would still
      // be there for the buttons after it, and they would seem to set it too.
      shell.menu.option1 = "SAL";
      opened.clear();
      ui.calls.clear();
      controls::btn* button = centre.button(b.caption);
      ASSERT_NE(button, nullptr) << b.caption;
      button->click();
      EXPECT_EQ(shell.menu.option1, b.setsOption1 ? "PUR" : "SAL") << b.caption;
      // An entry with something in open must show its screen and give no message; one without must
      // show no screen and give the message once. A new screen therefore moves from one branch to
      // the other when its open is filled in.
      if (b.open) {
        EXPECT_EQ(opened, std::vector<std::string>{b.screen}) << b.caption;
        EXPECT_TRUE(ui.calls.empty()) << b.caption;
      } else {
        EXPECT_TRUE(opened.empty()) << b.caption;
        EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNotAvailable), 1) << b.caption;
      }
    }
  }
  // The bill-wise reports are all reachable from the old formats.
  for (const VatBillScreen& s : vatBillScreens()) {
    const auto buttons = oldFormatButtons();
    // The name alone is not enough: a button with the right screen but an empty open would just
    // show the message.
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                            [&](const VatCentreButton& b) { return b.screen == std::string(s.name) && b.open; }))
        << s.name;
  }
}

TEST_F(VatScreens, CentresAreLeftByExitEscapeOrAWindowManagersClose) {
  // Way 0 is the window manager's close, 1 is Escape and 2 is the Exit button; each gets a new
  // centre, so no way starts from the state another left.
  for (int way = 0; way < 3; ++way) {
    VatCentre centre(shell, "vatcnt", "VAT CENTER", "VATCNT.SCX", vatCentreButtons());
    // The title bar shows no close box.
    EXPECT_FALSE(centre.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    centre.show();
    ASSERT_TRUE(centre.isVisible());
    // Shown: the caption blinks.
    EXPECT_TRUE(centre.flccentre->Timer1->isActive());
    if (way == 0) {
      // A close the window manager sends all the same (Alt+F4) leaves as Exit does.
      centre.close();
      // A plain QDialog answers a close with reject(), so Accepted shows that the centre handles
      // the close itself.
      EXPECT_EQ(centre.result(), QDialog::Accepted);
    } else if (way == 1) {
      press(&centre, Qt::Key_Escape);
    } else {
      centre.button("Exit")->click();
    }
    EXPECT_FALSE(centre.isVisible()) << way;
  }
}

TEST_F(VatScreens, PrintNamesAMissingOrImpossibleDateAndWritesNoWorkbook) {
  vatbillrpt screen(shell, programs::vat::BillReport::Vat08);
  EXPECT_EQ(screen.objectName(), "vat08");
  // This report has a subtitle label; the purchase return report in the last test has none, and
  // there the pointer is null.
  ASSERT_NE(screen.lblsubtitle, nullptr);
  // The first four rows fail on one date each, either blank or a day the month does not have, such
  // as 31 April. The last row must remain last, since the checks after the loop read what its
  // print left behind.
  struct Case {
    const char* from;
    const char* to;
    const char* message;  // "" when the print goes through
  } cases[] = {
      {"", "30/04/2024", "Invalid From Date"},
      {"31/02/2024", "30/04/2024", "Invalid From Date"},
      {"01/04/2024", "  /  /    ", "Invalid To Date"},
      {"01/04/2024", "31/04/2024", "Invalid To Date"},
      {"30/04/2024", "01/04/2024", ""},  // From after To: the empty workbook
      {"01/04/2024", "30/04/2024", ""},
  };
  for (const Case& c : cases) {
    ui.calls.clear();
    screen.date->Date1->setText(c.from);
    screen.date->date2->setText(c.to);
    const bool printed = screen.print();
    // A row that names no message expects print() to return true, even when From is after To.
    EXPECT_EQ(printed, *c.message == 0) << c.from << " " << c.to;
    const auto documents = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    if (*c.message) {
      EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, c.message), 1) << c.from << " " << c.to;
      EXPECT_TRUE(documents.empty());
    } else {
      // Stops here if nothing was opened, because front() on an empty list is undefined.
      ASSERT_EQ(documents.size(), 1u) << c.from << " " << c.to;
      EXPECT_TRUE(std::filesystem::exists(documents.front().text));
    }
  }
  // The last print listed the 5 % bill, whose VAT no column of VAT 08 shows.
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // The calls were cleared at the start of the last row, so this one message belongs to the April
  // print and not to the earlier refusals.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.front().text,
            "VAT of the listed bills in no column of this report (not in TOTAL TAX): 5% 5.00");
  EXPECT_EQ(messages.front().title, "ORV:Info");
  // The print also leaves its range in the company globals, in the form in which the dates were
  // typed.
  EXPECT_EQ(data::companyGlobals(session).frmto, "FROM :01/04/2024 To 30/04/2024");
}

TEST_F(VatScreens, ReportScreenIsLeftByExitOrEscape) {
  for (bool escape : {false, true}) {
    vatbillrpt screen(shell, programs::vat::BillReport::PurchaseReturn2);
    EXPECT_EQ(screen.lblsubtitle, nullptr);
    screen.show();
    screen.close();  // a window manager's close leaves as Exit does
    EXPECT_FALSE(screen.isVisible());
    // Shown a second time, so that Escape or Exit is tried on a screen that was closed once
    // already.
    screen.show();
    if (escape)
      press(&screen, Qt::Key_Escape);
    else
      screen.cmdexit->click();
    EXPECT_FALSE(screen.isVisible());
  }
}

}  // namespace
}  // namespace orv::forms::invr::testing
