// The four register and analysis menus and the register screens, driven as
// a user drives them, over a small company with two branches: what each
// button hands over, what it opens, and the screens' own checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <string>
#include <vector>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/invr/cmana.h"
#include "forms/invr/register.h"
#include "forms/invr/rptmissingbills.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using programs::inv::testing::Row;

// Chooses menu entries and records what each opened screen could see of two objects held in the
// session: the branch switch and the analysis hand-over. SetUp puts a recorder in place of the
// function that runs a modal screen, so choosing an entry returns at once and leaves a Seen
// record. An entry with no screen to open is recognised by the "not available" message instead.
// Both session objects outlast a single choice, so tests reset them or clear the records between
// choices. The last tests build a screen directly and check its options and range checks.
constexpr const char* kBranchA = "000001";
// The branch picked in the selector. It differs from the working branch A, so a code handed over
// from the selector cannot be confused with the session's own.
constexpr const char* kBranchB = "000002";

// What a screen saw of the hand-over when it opened.
struct Seen {
  // The dialog's object name, which is what tells the screens apart in the expected lists.
  std::string screen;
  // 1 stands for a single branch, named in branchCode; 2 stands for all branches, with branchCode
  // empty.
  int branchWise = 0;
  std::string branchCode, callfrm21, runType;
  // Lets whole vectors of records be compared, so one check covers how many screens opened, in
  // which order and with which values.
  bool operator==(const Seen&) const = default;
};
// Used by GoogleTest when a comparison fails. The branch code is bracketed so that an empty one
// stays visible.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.screen << " " << s.branchWise << " [" << s.branchCode << "] " << s.callfrm21 << " " << s.runType;
}

class RegisterMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    programs::inv::testing::addDocumentMasters(session);
    add("mbrnch", {{"code", kBranchA}, {"name", "BRANCH A"}});
    add("mbrnch", {{"code", kBranchB}, {"name", "BRANCH B"}});
    // Makes A the working branch, which the check list menu is expected to hand over whatever its
    // selector holds.
    session.globals().branchcode = kBranchA;
    // Takes the place of running the dialog, so no test waits for a user to close it. The values
    // are copied at the moment the screen would run, because the hand-over may change as soon as
    // the choice returns.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      const ReportBranchSwitch& sw = reportBranchSwitch(session);
      const AnalysisHandOver& h = analysisHandOver(session);
      seen.push_back({d.objectName().toStdString(), sw.rpt_branchWise, sw.rpt_branchCode, h.callfrm21, h.runType});
      // Only register_ screens add an entry here, so positions in registerSales do not match those
      // in seen.
      if (auto* r = dynamic_cast<register_*>(&d)) registerSales.push_back(r->sales());
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const std::string& alias, const Row& row) { programs::inv::testing::addRow(session, alias, row); }
  // Picks branch B as a user would: single-branch mode first, then the list entry. The ASSERT
  // leaves only this helper, so the calling test goes on after a failure.
  void chooseBranchB(ReportMenu& menu) {
    menu.branchselect->setBranchValue(1);
    const int b = menu.branchselect->branchlist->findText("BRANCH B");
    ASSERT_GE(b, 0);
    menu.branchselect->branchlist->setCurrentIndex(b);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to make the selector take the branch.
    emit menu.branchselect->branchlist->activated(b);
  }
  // A running total for the whole test; callers note it before a choice and compare afterwards.
  long notAvailable() const { return ui.count(ScriptedUi::Kind::Message, kNotAvailable); }

  orv::testing::TestCompany company{"orv_cmana"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<Seen> seen;
  std::vector<bool> registerSales;
};

// Each button of the sales analysis menu, with branch B and then "All
// Branches" chosen: the switch and callfrm21 it leaves for its screen.
TEST_F(RegisterMenus, SalesAnalysisButtonsHandTheBranchAndTheMode) {
  ReportMenu menu(shell, "cmana", "SALES ANALYSIS", "Sales Analysis", BranchSelector::Shown,
                  salesAnalysisButtons(shell.company));
  EXPECT_EQ(menu.windowTitle(), "SALES ANALYSIS");
  // Building the menu opens the switch, but it does not count as set until a button hands a branch
  // over.
  EXPECT_TRUE(reportBranchSwitch(session).open);
  EXPECT_FALSE(reportBranchSwitch(session).set);
  // Fatal, since entries are addressed by position further down and a shorter list would be read
  // past its end.
  ASSERT_EQ(menu.entries().size(), 24u);
  ASSERT_NE(menu.button("Party/Company Wise Sales (Serial No. Wise)"), nullptr);
  ASSERT_NE(menu.button("Product/Serial No. Wise Analysis"), nullptr);
  for (std::size_t i = 0; i < menu.entries().size(); ++i) {
    const ReportMenuButton& e = menu.entries()[i];
    SCOPED_TRACE(e.caption.toStdString());
    for (const bool all : {false, true}) {
      if (all)
        menu.branchselect->setBranchValue(2);
      else
        chooseBranchB(menu);
      // What the last button left: a button that hands nothing keeps it.
      reportBranchSwitch(session).rpt_branchWise = 7;
      reportBranchSwitch(session).rpt_branchCode = "KEPT";
      analysisHandOver(session).callfrm21 = "kept";
      // Noted after the branch was chosen and just before the entry is, so the difference belongs
      // to this entry alone.
      const long before = notAvailable();
      seen.clear();
      menu.choose(i);
      const bool hands = e.sets != HandOver::Nothing;
      // No button hands over 7 or "KEPT", so finding them again shows that nothing was written. A
      // button that does hand over gives 1 and "000002" for branch B, or 2 and an empty code for
      // all branches.
      EXPECT_EQ(reportBranchSwitch(session).rpt_branchWise, hands ? (all ? 2 : 1) : 7);
      EXPECT_EQ(reportBranchSwitch(session).rpt_branchCode, hands ? (all ? "" : kBranchB) : "KEPT");
      // Only BranchSales also writes callfrm21; the other kinds must leave "kept" in place.
      const std::string mode = e.sets == HandOver::BranchSales ? "sales" : "kept";
      EXPECT_EQ(analysisHandOver(session).callfrm21, mode);
      const std::string caption = e.caption.toStdString();
      // The sales analyses open their screens with the branch handed over.
      static const std::map<std::string, std::string> analyses = {
          {"Group Wise Sales", "anagrpsal"},
          {"A/c Group Wise Sales", "anaagmsal"},
          {"Company/Party Wise Sales", "anacmpmassal"},
          {"Party/Company Wise Sales", "anamascmpsal"},
          {"Party/Company Wise Sales (Serial No. Wise)", "anamascmpesn"},
          {"Area / Company / Party Wise Sales", "rptareacmpsales"},
          {"Sales Man/Company/Product Sales", "anaagtsal"},
          {"Sales Man Wise Collection", "anaagtcoll"}};
      // The branches are tried in order, first by caption and then by screen name. An entry that
      // matches none falls to the last one, which expects no screen, so a newly opened screen has
      // to be added to one of the cases above it.
      if (auto a = analyses.find(caption); a != analyses.end()) {
        EXPECT_EQ(seen, (std::vector<Seen>{{a->second, all ? 2 : 1, all ? "" : kBranchB, "kept", ""}}));
        EXPECT_EQ(notAvailable(), before);
      } else if (e.screen == std::string("anaprdesn") || e.screen == std::string("anamulti") ||
                 e.screen == std::string("cmpagmmassal")) {
        // analyses: serial, multiple, cross-table
        EXPECT_EQ(seen, (std::vector<Seen>{{e.screen, all ? 2 : 1, all ? "" : kBranchB, mode, ""}}));
        EXPECT_EQ(notAvailable(), before);
      } else if (e.screen == std::string("anaagmcmpsal")) {
        // It hands nothing: the switch of the last button stays.
        EXPECT_EQ(seen, (std::vector<Seen>{{"anaagmcmpsal", 7, "KEPT", "kept", ""}}));
        EXPECT_EQ(notAvailable(), before);
      } else if (caption == "Party Wise Pending Challan ") {
        // The caption is compared with its trailing space. Without it the entry would fall through
        // to the last branch and fail there for having opened a screen.
        EXPECT_EQ(seen, (std::vector<Seen>{{"rptpendingchallan", all ? 2 : 1, all ? "" : kBranchB, "kept", ""}}));
      } else if (caption == "Scheme Distributed in Sales" || caption == "Party Bill Wise Sales" ||
                 caption == "Party Bill/Product Wise Sales") {
        // Opened with the branch handed over (which they do not apply).
        EXPECT_EQ(seen, (std::vector<Seen>{{e.screen, all ? 2 : 1, all ? "" : kBranchB, "kept", ""}}));
        EXPECT_EQ(notAvailable(), before);
      } else if (caption == "Product - B.N./Date wise Sales" || caption == "Scheme Distributed in Sales Summary" ||
                 caption == "Tax Type Wise Product Sales" || caption == "Product Group Wise Product Sales" ||
                 caption == "Party Wise Pending Job-Cards" || caption == "Party Wise Job-Cards Total" ||
                 caption == "Warrenty Items Report") {
        // The product, tax category and scheme analyses and the job-card
        // reports: opened with the branch handed over.
        EXPECT_EQ(seen, (std::vector<Seen>{{e.screen, all ? 2 : 1, all ? "" : kBranchB, "kept", ""}}));
        EXPECT_EQ(notAvailable(), before);
      } else if (caption == "Inventroy Compare") {
        // Outside a service centre: nothing opens and nothing is said.
        EXPECT_TRUE(seen.empty());
        // Differs from the last branch in its silence: no screen opens, and no message is added
        // either.
        EXPECT_EQ(notAvailable(), before);
      } else {
        // Every other entry must open nothing and give exactly one message for each choice.
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(notAvailable(), before + 1);
      }
    }
  }
  // The usual installation gets anaprdsal at this position; the next test expects anaprdsal2 there
  // after changing the company's settings.
  EXPECT_EQ(std::string(menu.entries()[8].screen), "anaprdsal");
}

TEST_F(RegisterMenus, InstallationAndBusinessTypeChooseTheirScreens) {
  // The settings are changed before the button lists are built, because those functions read them
  // from the company passed in.
  shell.company.instsrno1 = "KQ1124";
  shell.company.BUSSTYPE = 5;
  // This label is worked into the captions: "(Serial No. Wise)" becomes "(IMEI No. Wise)" in both
  // the sales and the purchase lists.
  shell.company.LBL_SERIAL = "IMEI No.";
  const std::vector<ReportMenuButton> b = salesAnalysisButtons(shell.company);
  EXPECT_EQ(std::string(b[8].screen), "anaprdsal2");
  EXPECT_EQ(std::string(b[16].screen), "inventoryexcelimport");
  // Only the presence of the opener is checked; it is not called here.
  EXPECT_TRUE(b[16].open) << "a service centre's compare screen opens the count sheet import";
  EXPECT_EQ(b[5].caption.toStdString(), "Party/Company Wise Sales (IMEI No. Wise)");
  EXPECT_EQ(purchaseAnalysisButtons(shell.company)[0].caption.toStdString(), "Product/IMEI No. Wise Analysis");
}

TEST_F(RegisterMenus, PurchaseAnalysisHandsPurchaseAndCheckListAlwaysTheWorkingBranch) {
  {
    // The block ends this menu's life, so the check after it can see that the switch was released.
    ReportMenu menu(shell, "cmpurana", "Pruchase Analysis", "Pruchase Analysis", BranchSelector::Shown,
                    purchaseAnalysisButtons(shell.company));
    for (std::size_t i = 0; i < menu.entries().size(); ++i) {
      menu.branchselect->setBranchValue(2);
      menu.choose(i);
      EXPECT_EQ(analysisHandOver(session).callfrm21, "purchase");
      EXPECT_EQ(reportBranchSwitch(session).rpt_branchWise, 2);
    }
    // Both open their screens in purchase mode.
    EXPECT_EQ(seen, (std::vector<Seen>{{"anaprdesn", 2, "", "purchase", ""}, {"anamulti", 2, "", "purchase", ""}}));
    EXPECT_EQ(notAvailable(), 0);
    // Cleared so that the check list's records start from an empty vector.
    seen.clear();
  }
  EXPECT_FALSE(reportBranchSwitch(session).open) << "closing the menu releases the switch";
  ReportMenu menu(shell, "rptinvcheck", "Inventory Check List", "Inventory Check List", BranchSelector::Hidden,
                  checkListButtons());
  ASSERT_NE(menu.branchselect, nullptr);
  EXPECT_TRUE(menu.branchselect->isHidden());
  menu.branchselect->setBranchValue(2);  // whatever the hidden selector holds
  // Clicked rather than chosen by index, so the button's own connection is tested too.
  menu.button("Missing Bills List")->click();
  menu.button("Invoice Edit Rate Log")->click();
  // The hidden selector holds 2, yet both screens see 1 and branch A. "purchase" is still there
  // from the earlier menu, as the check list does not touch callfrm21.
  EXPECT_EQ(seen, (std::vector<Seen>{{"rptmissingbills", 1, kBranchA, "purchase", ""}, {"rptratelog", 1, kBranchA, "purchase", ""}}));
}

TEST_F(RegisterMenus, AccountRegistersHandTheRunTypeForTheCallOnly) {
  ReportMenu menu(shell, "acregister", "Account Registers", "Registers", BranchSelector::None,
                  accountRegisterButtons());
  // With None there is no selector at all and the pointer is null, whereas Hidden creates one and
  // hides it. Code using branchselect has to allow for both.
  EXPECT_EQ(menu.branchselect, nullptr);
  EXPECT_FALSE(reportBranchSwitch(session).open);
  // One expected entry, in menu order; an empty screen name means the "not available" message is
  // expected instead.
  struct Case {
    const char* caption;
    const char* screen;  // "" not in this version
    const char* runType;
  } cases[] = {{"Sales Register", "register", "SALE"},
               {"Purchase Register", "register", "PURCHASE"},
               {"Sales Register Style 2", "salregstyle2", "SALE"},
               {"Sales Register Style 3", "salregstyle3", "SALE"},
               {"Purchase Register 2", "salregstyle3", "PURCHASE"},
               {"Vehicle Insurance Register", "vehinsreg", "PURCHASE"},
               {"Rto Tax Register", "rtoreg", "PURCHASE"},
               {"Stock Out Register", "vat_sti_reg", "SALE"},
               {"Purchase Register 3", "purreg3", "PURCHASE"},
               {"Sales Register Style 4", "salregstyle4", "SALE"},
               {"GST Sales Register", "gstsalreg", "SALE"}};
  // Fatal, because the loop pairs entries and cases by index.
  ASSERT_EQ(menu.entries().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.caption);
    // Drops one leading '&', Qt's shortcut mark, so "&Sales Register" is compared as "Sales
    // Register". Any other caption has zero characters erased and is compared whole.
    EXPECT_EQ(menu.entries()[i].caption.toStdString().erase(0, menu.entries()[i].caption.startsWith('&') ? 1 : 0),
              c.caption);
    seen.clear();
    const long before = notAvailable();
    menu.choose(i);
    if (*c.screen) {
      // Fatal, as the next lines read seen[0].
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].screen, c.screen);
      EXPECT_EQ(seen[0].runType, c.runType);
    } else {
      EXPECT_EQ(notAvailable(), before + 1);
    }
    EXPECT_EQ(analysisHandOver(session).runType, "") << "runType lives only during the call";
  }
  // Only the first two entries open a register_: the sales one gives true, the purchase one false.
  // The other screens are of different classes and leave no entry.
  EXPECT_EQ(registerSales, (std::vector<bool>{true, false}));
}

TEST_F(RegisterMenus, ARegisterScreenKeepsItsKindAndItsBookList) {
  // Set before construction, because the screen takes its kind from the hand-over as it is built.
  analysisHandOver(session).runType = "PURCHASE";
  register_ screen(shell);
  analysisHandOver(session).runType = "SALE";  // later changes do not reach an open screen
  EXPECT_FALSE(screen.sales());
  EXPECT_EQ(screen.lblheading->text(), "PURCHASE REGISTER");
  EXPECT_FALSE(screen.cmbbook->isEnabled());
  screen.chkbookwise->setChecked(true);
  EXPECT_TRUE(screen.cmbbook->isEnabled());
  screen.chkbookwise->setChecked(false);
  EXPECT_FALSE(screen.cmbbook->isEnabled());
  EXPECT_TRUE(screen.chkdetails->isChecked());
  EXPECT_TRUE(screen.chkdaytotal->isChecked());
  EXPECT_FALSE(screen.chkrepeat->isChecked());
  EXPECT_EQ(screen.date->from().stored(), shell.company.dtbegfyr);
  // Only the purchase books are offered.
  engine::Table* books = screen.cmbbook->cursor();
  ASSERT_NE(books, nullptr);
  // front() needs a non-empty string, so this check relies on every offered book having a code.
  for (books->goTop(); !books->eof(); books->skip()) EXPECT_EQ(books->trimmed("code").front(), 'P');
  const programs::registers::RegisterOptions o = screen.options();
  EXPECT_FALSE(o.sales);
  EXPECT_FALSE(o.bookWise);
  // "Book Wise" before a book was taken: the book the list shows, in the
  // title and in the rows alike.
  screen.show();
  // Handles the events queued by show(), so the list has settled on a book before the box is
  // ticked.
  QApplication::processEvents();
  screen.chkbookwise->setChecked(true);
  const programs::registers::RegisterOptions shown = screen.options();
  EXPECT_TRUE(shown.bookWise);
  // Options must agree with the list itself, though no book was ever picked by hand.
  EXPECT_EQ(shown.book, screen.cmbbook->seleval());
  EXPECT_FALSE(shown.book.empty());
  EXPECT_EQ(shown.bookName, "PURCHASE");
}

TEST_F(RegisterMenus, MissingBillsScreenChecksTheRangeAndFillsUptoFromTheBook) {
  // The bill number is stored right-aligned in ten characters; the screen is expected to show it
  // as plain "41".
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", shell.company.dtbegfyr}, {"bn", "        41"}});
  rptmissingbills screen(shell);
  screen.cmbbook->setSeleval("S01");
  // Called directly after the list is set in code; this is the step that fills "Inv. Upto" from
  // the book's bills.
  screen.bookChosen();
  EXPECT_EQ(screen.txtupto->text(), "41");
  // 50 is above the 41 in "Inv. Upto", so the range runs backwards and is refused.
  screen.txtfrom->setText("50");
  EXPECT_EQ(screen.view().outcome, programs::registers::MissingOutcome::BadRange);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, programs::registers::kProperRange), 1);
  // From 41 to 41 leaves a single number, and that bill exists, so nothing is missing.
  screen.txtfrom->setText("41");
  EXPECT_EQ(screen.view().outcome, programs::registers::MissingOutcome::NoneMissing);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, programs::registers::kNoMissingBills), 1);
  screen.txtfrom->setText("0");
  const programs::registers::MissingRun run = screen.view();
  // With 0 to 41 and only bill 41 present, the missing ones are 1 to 40. Zero is not counted as a
  // bill number, or there would be 41.
  EXPECT_EQ(run.missing.size(), 40u);
  // Counted over all three views, so this also shows that the refused range and the one with
  // nothing missing opened no document.
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  // A book without bills: "Inv. Upto" 1.
  screen.cmbbook->setSeleval("S02");
  screen.bookChosen();
  EXPECT_EQ(screen.txtupto->text(), "1");
}

}  // namespace
}  // namespace orv::forms::invr::testing
