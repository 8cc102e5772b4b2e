// The report screens of the VAT annexures and summaries, driven as a user
// drives them: the choices each screen offers and their starting values,
// Print with the choices made, the Book Wise list and the ways out.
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
#include "engine/text.h"
#include "forms/invr/vatannex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;

// Fills a company with two sales, 123.00 in book S01 and 47.00 in book SX1, and checks the VAT
// report screens against them. SetUp empties the tables before adding its own rows and ends by
// clearing the calls the scripted UI has recorded, so a test starts from its own messages and
// documents. A test builds a screen on the shared shell, sets its controls and calls print(), then
// reads the recorded calls or, through lastWorkbook(), the XML text of the report. The two amounts
// differ so that finding one tells which book was read.
class VatAnnexScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    company.open(session);
    for (const char* alias : {"twslh", "twslh2", "tpurh", "tpurh2", "stc", "mas", "bk"}) {
      engine::Table& t = table(alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    table("stc").appendRecord({{"code", Value("T05")}, {"name", Value("VAT 5")}, {"strate", Value("5.00")}});
    table("mas").appendRecord({{"code", Value("A00001")}, {"name", Value("ANAND TRADERS")},
                               {"rstno", Value("27110000001")}});
    table("bk").appendRecord({{"code", Value("S01")}, {"name", Value("SALES ONE")}});
    table("bk").appendRecord({{"code", Value("SX1")}, {"name", Value("EXPORT SALES")}});
    table("bk").appendRecord({{"code", Value("P01")}, {"name", Value("PURCHASE")}});
    sale("000001", "S01", "123.00");
    sale("000002", "SX1", "47.00");
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return programs::accounts::companyTable(session, alias); }
  // Writes one bill as a header in twslh and one tax line in twslh2, tied by the same unq. The
  // header carries the book and the date, 5 April 2024, which lies inside the April range the Book
  // Wise test prints; the line carries the value that test looks for.
  void sale(const char* unq, const char* book, const char* value) {
    table("twslh").appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(book)}, {"date", Value("20240405")},
                                 {"bn", Value(unq)}, {"f_mas", Value("A00001")}});
    table("twslh2").appendRecord(
        {{"unq", Value(unq)}, {"f_mstcat", Value("T05")}, {"tsale", Value(value)}, {"lstamt", Value("1.00")}});
  }
  // sendEvent delivers the key before it returns, so a caller can check the screen's visibility on
  // the next line.
  static void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // The text of the workbook the last print opened (its XML beside it).
  std::string lastWorkbook() {
    const auto documents = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    // With no document opened there is no path to take, and back() on an empty list is undefined;
    // the empty text then makes a search for an amount fail.
    if (documents.empty()) return {};
    std::filesystem::path p(documents.back().text);
    p.replace_extension(".xls");
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Members are destroyed in reverse order: the session goes before the UI it refers to, and the
  // company goes last.
  orv::testing::TestCompany company{"orv_vatannex"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// Which choices each screen has, and how they start.
TEST_F(VatAnnexScreens, EachScreenOffersItsOwnChoices) {
  struct Case {
    VatAnnexure report;
    const char* name;
    int capgoods, purchaseType, inputCredit, vatdlr;  // the checked option; 0 no such group
    int exempted;                                     // -1 no box, else ticked at start
    bool branch, schedule, bookWise;
  } cases[] = {
      {VatAnnexure::Vat07a, "vat07a", 1, 1, 0, 0, 1, true, false, false},
      {VatAnnexure::Vat07New, "vat07new", 1, 1, 0, 0, -1, true, true, false},
      {VatAnnexure::Vat07a140714, "vat07a_140714", 3, 1, 1, 0, 1, true, false, false},
      {VatAnnexure::Vat08a, "vat08a", 0, 0, 0, 1, 1, true, false, false},
      {VatAnnexure::Vat07Summary, "vat07summ", 1, 0, 0, 0, -1, false, false, false},
      {VatAnnexure::Vat08Summary, "vat08summ", 0, 0, 0, 1, -1, true, false, true},
  };
  // A missing group gives 0, while Qt gives -1 for a group with nothing checked, so the two cases
  // stay apart.
  auto checked = [](QButtonGroup* g) { return g ? g->checkedId() : 0; };
  for (const Case& c : cases) {
    vatannexrpt screen(shell, c.report);
    EXPECT_EQ(screen.objectName(), c.name);
    EXPECT_EQ(checked(screen.capgoods), c.capgoods) << c.name;
    EXPECT_EQ(checked(screen.purchaseType), c.purchaseType) << c.name;
    EXPECT_EQ(checked(screen.inputCredit), c.inputCredit) << c.name;
    EXPECT_EQ(checked(screen.vatdlr), c.vatdlr) << c.name;
    // The cast puts three states in one number: -1 without the box, 0 unticked, 1 ticked.
    EXPECT_EQ(screen.inclExempted ? int(screen.inclExempted->isChecked()) : -1, c.exempted) << c.name;
    EXPECT_EQ(screen.branchselect != nullptr, c.branch) << c.name;
    EXPECT_EQ(screen.printSchedule != nullptr, c.schedule) << c.name;
    if (screen.printSchedule) { EXPECT_FALSE(screen.printSchedule->isChecked()); }
    EXPECT_EQ(screen.isbookwise != nullptr && screen.bkgrpitlst != nullptr, c.bookWise) << c.name;
  }
}

TEST_F(VatAnnexScreens, BookWiseReadsTheBookChosenInTheList) {
  vatannexrpt screen(shell, VatAnnexure::Vat08Summary);
  screen.date->Date1->setText("01/04/2024");
  screen.date->date2->setText("30/04/2024");
  // Option 3 takes the place of option 1, on which this screen's group starts.
  screen.vatdlr->button(3)->setChecked(true);
  screen.branchselect->setBranchValue(2);
  ASSERT_TRUE(screen.print());
  std::string w = lastWorkbook();
  // Without Book Wise only the books SL, S0 to S4: not SX1.
  EXPECT_NE(w.find(">123"), std::string::npos);
  // The leading > ties the digits to the start of an XML element's text, so a 47 in the middle of
  // another number does not match.
  EXPECT_EQ(w.find(">47"), std::string::npos);
  // The list holds the sales books by name; the first is EXPORT SALES.
  screen.isbookwise->setChecked(true);
  // Nothing is picked in the list here: ticking the box is enough for its first book to count. The
  // code is trimmed before the comparison, so padding does not matter.
  EXPECT_EQ(engine::trimmed(screen.bkgrpitlst->seleval()), "SX1");
  ASSERT_TRUE(screen.print());
  w = lastWorkbook();
  EXPECT_NE(w.find(">47"), std::string::npos);
  // The chosen book replaces the usual set of books and is not added to it, so the S01 sale that
  // the first print showed is now gone.
  EXPECT_EQ(w.find(">123"), std::string::npos);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 2u);
}

TEST_F(VatAnnexScreens, PrintRefusesABadDateAndEveryScreenIsLeftByExitOrEscape) {
  for (const VatAnnexureScreen& s : vatAnnexureScreens()) {
    for (bool escape : {false, true}) {
      vatannexrpt screen(shell, s.report);
      // The UI is shared by all the passes, so without this the message count of 1 would fail from
      // the second pass on.
      ui.calls.clear();
      screen.date->Date1->setText("31/02/2024");
      EXPECT_FALSE(screen.print()) << s.name;
      EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Invalid From Date"), 1) << s.name;
      EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty()) << s.name;
      screen.show();
      screen.close();  // a window manager's close leaves as Exit does
      EXPECT_FALSE(screen.isVisible()) << s.name;
      // The same screen object is shown again after the close, so the second way out also proves
      // that a closed screen can be reopened.
      screen.show();
      if (escape)
        press(&screen, Qt::Key_Escape);
      else
        screen.cmdexit->click();
      EXPECT_FALSE(screen.isVisible()) << s.name;
    }
  }
}

}  // namespace
}  // namespace orv::forms::invr::testing
