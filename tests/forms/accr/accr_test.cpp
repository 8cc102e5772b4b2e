// The trial balance form and view and the account ledger screen, driven as
// a user drives them, over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <fstream>
#include <iterator>

#include "../../controls/events.h"

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "controls/screen.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/accr/bpt_trial.h"
#include "forms/accr/bpt_trialview.h"
#include "forms/accr/fbclstkf.h"
#include "forms/accr/ledger.h"
#include "forms/accr/lgr_anex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "support/test_company.h"

namespace orv::forms::accr::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;

// Sets up one small company for every test: RAM (R00001) with an opening of 100, SHYAM (S00001)
// with ledger rows of -40 and -60, and C01BBB, the account of cash book C01, which has one row of
// 40. Amounts are signed, credit above zero and debit below, so SHYAM closes at 100 Dr. Dialogs do
// not wait for a user but are handed to modal, which a test sets as it needs.
class AccrScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    // Any rows the new year came with are deleted, so the counts and totals in the tests are those
    // of the rows added below.
    for (const char* alias : {"mas", "sch", "stc", "lgr", "bk", "tcbl"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    add("sch", {{"code", Value("A01")}, {"name", Value("CREDITORS")}});
    add("sch", {{"code", Value("B01")}, {"name", Value("DEBTORS")}});
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAM")}, {"f_msch", Value("A01")}, {"opbal", Value(100.0)}});
    add("mas", {{"code", Value("S00001")}, {"name", Value("SHYAM")}, {"f_msch", Value("B01")}});
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}, {"f_msch", Value("B01")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}});
    add("stc", {{"code", Value("T01")}, {"name", Value("GOODS")}, {"f_masc", Value("R00001")}, {"clstock", Value(10.0)}});
    ledger("S00001", "20240501", -40, "C01000001", "CASH SALE");
    ledger("S00001", "20240502", -60, "C01   001", "AUTO");
    add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"date", Value("20240501")},
                 {"amt", Value(40.0)}, {"f_mas", Value("S00001")}});
    // The runner looks at modal only when a dialog comes up, so a test can change it between two
    // clicks; with none set the dialog is passed over.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  void ledger(const std::string& account, const std::string& date, double amt, const std::string& unq,
              const std::string& desa) {
    add("lgr", {{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value(account)}, {"amt", Value(amt)},
                {"f_mbrnch", Value("000000")}, {"desa", Value(desa)}});
  }
  // Scans the stored column, so it shows the last build whichever seat made it. A missing code
  // gives -1, a balance no test here expects.
  double clbal(const std::string& code) {
    engine::Table& t = pa::companyTable(session, "mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.number("clbal");
    return -1;
  }
  // Holds every message so far, in order, so a comparison with the whole list also shows that
  // nothing else was said.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  // The order of these members matters: they are destroyed from last to first, so the session goes
  // before the ui it refers to and before the company whose files it has open.
  orv::testing::TestCompany company{"orv_accr"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
};

// The desktop opens the .xlsx; the XML workbook beside it holds the same
// cells as text.
std::string sheetText(const std::string& opened) {
  // replace_extension() changes xml itself, so the .xlsx check has to come first. A file that
  // cannot be read gives an empty text.
  std::filesystem::path xml(opened);
  EXPECT_EQ(xml.extension(), ".xlsx");
  std::ifstream in(xml.replace_extension(".xls"));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(AccrScreens, BuildStoresTheDateTakesTheTypedStockAndPrintsTheStoredFigures) {
  bpt_trial form(shell);
  form.txtdate->setValue(Value::date("20240531"));
  modal = [](QDialog& d) {
    // A failed ASSERT leaves only this lambda; the test body goes on after the click.
    auto* window = qobject_cast<fbclstkf*>(&d);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "<CLOSING STOCK IN RUPEES>");
    // 10.00 is the clstock of T01. setText() regroups the typed figure at once, and after the
    // window closes the build adds it to RAM, the account named in T01's f_masc.
    EXPECT_EQ(window->grid->item(0, 1)->text(), "10.00");
    EXPECT_FALSE(window->grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    window->grid->item(0, 1)->setText("1234567.5");
    EXPECT_EQ(window->grid->item(0, 1)->text(), "12,34,567.50");
  };
  form.cmdbuild->click();
  EXPECT_EQ(pa::trialBalanceDate(session), "20240531");
  EXPECT_DOUBLE_EQ(clbal("R00001"), 1234667.5);  // stock + opening
  EXPECT_DOUBLE_EQ(clbal("C01BBB"), -40);         // minus its cash-book rows
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Build Completed ...."), 1);

  // A new date without building: the title carries it, the figures are the build's.
  form.txtdate->setValue(Value::date("20240630"));
  form.setStyle(pa::TrialPrintStyle::NameWise);
  form.cmdprint->click();
  auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  // The desktop opens the .xlsx; the XML file beside it holds the same cells as text.
  std::filesystem::path opened0(opened[0].text);
  EXPECT_EQ(opened0.extension(), ".xlsx");
  std::ifstream in(opened0.replace_extension(".xls"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("TRIAL BALANCE AS ON 30/06/2024"), std::string::npos);
  EXPECT_NE(text.find("1234667.5"), std::string::npos);
}

// Two seats: the other seat builds between this seat's Build and Print; the
// print shows this seat's build, not the figures the other build stored.
TEST_F(AccrScreens, PrintAfterBuildShowsThisSeatsBuildWhateverAnotherSeatBuiltSince) {
  bpt_trial form(shell);
  form.txtdate->setValue(Value::date("20240531"));
  modal = [](QDialog&) {};
  form.cmdbuild->click();
  ASSERT_DOUBLE_EQ(clbal("R00001"), 110);  // opening 100 + stock 10
  {
    // The second seat has a ui of its own, so its calls stay out of the list checked below, but it
    // opens the same folder and writes to the same tables.
    controls::ScriptedControlUi otherUi;
    Session other{otherUi};
    orv::testing::TestCompany::openYear(other, company.dir, company.dataFolder);
    pa::companyTable(other, "lgr").appendRecord({{"unq", Value("J01000077")}, {"date", Value("20240503")},
                                                  {"f_mas", Value("R00001")}, {"amt", Value(777.0)},
                                                  {"f_mbrnch", Value("000000")}});
    // Now that RAM has a ledger row, the stock of 10 is not in his stored figure: it comes to 877,
    // not 887.
    pa::trialbld(other, false, "20240531");
    other.workspace().closeAll();
  }
  ASSERT_DOUBLE_EQ(clbal("R00001"), 877);  // the stored column holds the other seat's build (777 + 100)
  form.setStyle(pa::TrialPrintStyle::NameWise);
  form.cmdprint->click();
  auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  const std::string text = sheetText(opened[0].text);
  EXPECT_EQ(text.find("877"), std::string::npos);
  // The angle brackets tie the match to a whole cell, so 1110.0000 would not pass for 110.0000.
  EXPECT_NE(text.find(">110.0000<"), std::string::npos) << text;
}

// The date lies before the year, so neither the ledger rows nor the stock of 10 count and RAM
// stays at his opening of 100. The stock window must not come up at all, which is why its handler
// fails the test.
TEST_F(AccrScreens, BuildBeforeTheYearWarnsAndUsesOpeningsOnly) {
  bpt_trial form(shell);
  form.txtdate->setValue(Value::date("20240101"));
  modal = [](QDialog&) { ADD_FAILURE() << "no stock window before the year"; };
  form.build();
  EXPECT_EQ(messages(), std::vector<std::string>{"TB Date Less then Starting Financial Yr Date! Only OP Bal. will be consider "});
  EXPECT_DOUBLE_EQ(clbal("R00001"), 100);
}

// By schedule the view has two rows, A01 with RAM and B01 with SHYAM and CASH. By name it has
// three, in the order CASH, RAM, SHYAM.
TEST_F(AccrScreens, ViewListsBySchedulesAndAccountsAndRefusesTheBookAccount) {
  pa::trialbld(session, false, "20250331");
  bpt_trialview view(shell);
  EXPECT_EQ(view.viewStyle(), bpt_trialview::ViewStyle::ScheduleWise);
  ASSERT_EQ(view.rowCount(), 2);
  EXPECT_EQ(view.codeAt(0), "A01");
  // Column 2 holds the debits and column 3 the credits; B01 has 100 + 40 on the debit side, so its
  // cell is not blank.
  EXPECT_EQ(view.lstannex->list1->cellText(1, 2).find_first_not_of(' ') != std::string::npos, true);
  view.setViewStyle(bpt_trialview::ViewStyle::NameWise);
  std::vector<std::string> codes;
  for (int i = 0; i < view.rowCount(); ++i) codes.push_back(view.codeAt(i));
  EXPECT_EQ(codes, (std::vector<std::string>{"C01BBB", "R00001", "S00001"}));
  // Debits 140, credits 110: the difference shows under Cr, without sign.
  EXPECT_FALSE(view.lbldiff->isHidden());
  EXPECT_EQ(view.txtdiffcr->text().trimmed().toStdString(), "30.00");
  EXPECT_EQ(view.txtdiffdr->text().toStdString(), "");
  // Row 0 is C01BBB, the account of the cash book, and F3 must refuse it with a message.
  view.lstannex->list1->setCurrentRowIndex(0);
  controls::testing::key(view.lstannex->list1, Qt::Key_F3);
  EXPECT_EQ(messages(), std::vector<std::string>{"Account Books Selected"});
  // F3 on an account opens its ledger up to the date of the figures shown;
  // closing it builds again as on that date, not the form's Build date.
  pa::trialbld(session, false, "20240501");
  pa::setTrialBalanceDate(session, "20250331");
  // Checks inside a handler that never runs would pass unseen, so the call itself is noted.
  bool ledgerShown = false;
  modal = [&](QDialog& d) {
    auto* screen = qobject_cast<accr::lgr_anex*>(&d);
    ASSERT_NE(screen, nullptr);
    ledgerShown = true;
    EXPECT_EQ(screen->shown().lines.size(), 1u);  // up to the figures' date
    EXPECT_EQ(screen->txtto->value().asText(), "20240501");
  };
  view.setViewStyle(bpt_trialview::ViewStyle::NameWise);
  view.lstannex->list1->setCurrentRowIndex(2);
  controls::testing::key(view.lstannex->list1, Qt::Key_F3);
  EXPECT_TRUE(ledgerShown);
  EXPECT_DOUBLE_EQ(clbal("S00001"), -40);
  EXPECT_EQ(view.viewStyle(), bpt_trialview::ViewStyle::NameWise);
}

// A later session starts with today's report date; the view still labels
// the stored figures with the date they were built for.
TEST_F(AccrScreens, ViewLabelsTheFiguresWithTheDateTheyWereBuiltFor) {
  pa::trialbld(session, false, "20240501");
  shell.company.date2 = "20250210";
  bpt_trialview view(shell);
  EXPECT_EQ(view.txtdate->value().asText(), "20240501");
  // A rebuild from the view takes the date typed and labels with it.
  view.txtdate->setValue(Value::date("20240930"));
  view.cmdrebuild->click();
  EXPECT_EQ(pa::figuresDate(session), "20240930");
  bpt_trialview again(shell);
  EXPECT_EQ(again.txtdate->value().asText(), "20240930");
}

// Three credits of 900000000.05 and the opening of 100 make 2700000100.15, which is 13 characters,
// one more than each single amount has.
TEST_F(AccrScreens, TrialViewShowsBalancesOfMoreThanTwelveCharactersWhole) {
  for (const char* unq : {"SL0000091", "SL0000092", "SL0000093"})
    ledger("R00001", "20240410", 900000000.05, unq, "BILL");
  pa::trialbld(session, false, "20250331");
  bpt_trialview view(shell);
  view.setViewStyle(bpt_trialview::ViewStyle::NameWise);
  // Without this flag a list that lacks R00001 would pass, as the loop would have nothing to
  // check.
  bool found = false;
  for (int i = 0; i < view.rowCount(); ++i)
    if (view.codeAt(i) == "R00001") {
      found = true;
      // Its opening of 100.00 Cr and 2,70,00,00,000.15 of credits.
      EXPECT_EQ(engine::trim(view.lstannex->list1->cellText(i, 3)), "2700000100.15");
    }
  EXPECT_TRUE(found);
}

// Lays out the same window at three widths. At the two larger ones the columns must fit and nearly
// fill the list; at 560 they do not fit, so the list scrolls and the headings, which are separate
// widgets, have to follow.
TEST_F(AccrScreens, ViewColumnsFillTheListAndTheirHeadingsScrollWithThem) {
  pa::trialbld(session, false, "20250331");
  bpt_trialview view(shell);
  EXPECT_TRUE(view.windowState().testFlag(Qt::WindowMaximized)) << "opened as large as the screen";
  controls::prepareScreenWindow(view, controls::ScreenSize::Maximized);
  view.show();
  QApplication::processEvents();
  controls::lst* list = view.lstannex->list1;
  const auto& headings = view.lstannex->headings();
  ASSERT_EQ(headings.size(), 4u);
  struct Size {
    const char* name;
    int width;
    bool scrolls;
  } sizes[] = {{"wide", 1300, false}, {"1024", 1000, false}, {"narrow", 560, true}};
  for (const Size& size : sizes) {
    // A maximised window would not keep the size given to it, so that state is taken off before
    // resize(). The events are then run so that the layout has settled before anything is
    // measured.
    view.setWindowState(Qt::WindowNoState);
    view.resize(size.width, 600);
    QApplication::processEvents();
    int right = 0;
    for (int c = 0; c < 4; ++c) right += list->columnWidth(c);
    const int inside = list->viewport()->width();
    if (size.scrolls) {
      EXPECT_GT(right, inside) << size.name;
      list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
      QApplication::processEvents();
      const int shift = list->horizontalScrollBar()->value();
      ASSERT_GT(shift, 0) << size.name;
      // The Cr heading stands over its column wherever the list is scrolled.
      const int crColumn = list->columnViewportPosition(3);
      // The heading's x is counted in the parent it shares with the list. Taking off the list's x
      // and then the viewport's x gives a position within the viewport, which is what
      // columnViewportPosition() returns.
      const int crHeading = headings[3]->x() - list->x() - list->viewport()->x();
      EXPECT_NEAR(crHeading, crColumn, 16) << size.name;
      EXPECT_TRUE(headings[0]->isHidden() || !headings[0]->mask().isEmpty()) << "scrolled away, cut at the frame";
      list->horizontalScrollBar()->setValue(0);
    } else {
      // Every column shows, the credit one whole, and the list has no room to spare.
      EXPECT_LE(right, inside) << size.name;
      EXPECT_GE(right, inside - 40) << size.name;
      EXPECT_GE(list->columnWidth(3), QFontMetrics(list->font()).horizontalAdvance("99,99,99,999.99")) << size.name;
    }
  }
}

// Twenty lines are more than the sixteen the grid must at least have room for, and the window
// still has to fit a screen of 1024 by 768 with a margin, so the list may not simply grow with its
// rows.
TEST_F(AccrScreens, ClosingStockWindowShowsWholeNamesAndFitsTheSmallScreen) {
  std::vector<pa::ClosingStockLine> lines;
  for (int i = 0; i < 20; ++i)
    lines.push_back({"T" + std::to_string(i), "GST " + std::to_string(i) + "% GOODS OF THE LONGER KIND", Amount::rupees(1000) * i});
  fbclstkf window(shell, lines);
  window.adjustSize();
  const QFontMetrics fm(window.grid->font());
  EXPECT_GE(window.grid->columnWidth(0), fm.horizontalAdvance(QString::fromStdString(lines.back().name)));
  EXPECT_GE(window.grid->columnWidth(1), fm.horizontalAdvance("99,99,99,999.99"));
  EXPECT_GE(window.width(), window.grid->columnWidth(0) + window.grid->columnWidth(1));
  EXPECT_GE(window.grid->minimumHeight(), 16 * window.grid->verticalHeader()->defaultSectionSize());
  EXPECT_LE(window.width(), 1024 - 8);
  EXPECT_LE(window.height(), 768 - 32);
}

TEST_F(AccrScreens, LedgerViewShowsBalancesAndRefusesAutomaticEntries) {
  accr::ledger screen(shell);
  screen.viewLedger();
  EXPECT_EQ(screen.lstledger->list1->rowCount(), 0);  // nothing until an account is chosen
  screen.cmbaccount->setSeleval("S00001");
  screen.chooseAccount("S00001");
  screen.cmdview->click();
  ASSERT_EQ(screen.lstledger->list1->rowCount(), 2);
  // Column 4 is the running balance, without sign and padded to 12 characters, and column 5 its
  // side: -40 and -60 make 100.00 D.
  EXPECT_EQ(screen.lstledger->list1->cellText(1, 4), "      100.00");
  EXPECT_EQ(screen.lstledger->list1->cellText(1, 5), "D");
  EXPECT_EQ(screen.txtclosing->text().toStdString(), "      100.00 Dr");
  screen.lstledger->list1->setCurrentRowIndex(0);
  EXPECT_EQ(screen.txtbook->text(), "CASH BOOK");
  EXPECT_EQ(screen.txtnar[0]->text(), "CASH SALE");
  // This is the row posted as C01   001, with blanks where the first row's number has digits;
  // drillDown() must answer with the message.
  screen.lstledger->list1->setCurrentRowIndex(1);
  screen.drillDown();
  EXPECT_EQ(messages(), std::vector<std::string>{"Autoposted Entry found, Cann't Edit"});
}

TEST_F(AccrScreens, LedgerViewShowsBalancesOfMoreThanTwelveCharactersWhole) {
  // A row holds at most 12 characters; crores of sales add up to more.
  for (const char* unq : {"SL0000091", "SL0000092", "SL0000093"})
    ledger("R00001", "20240410", 900000000.05, unq, "BILL");
  accr::ledger screen(shell);
  screen.cmbaccount->setSeleval("R00001");
  screen.chooseAccount("R00001");
  screen.cmdview->click();
  // The balance grows row by row: 900000000.05, 1800000000.10, 2700000000.15. The last two need 13
  // characters, so a text cut at 12 would lose a digit.
  ASSERT_EQ(screen.lstledger->list1->rowCount(), 3);
  EXPECT_EQ(screen.lstledger->list1->cellText(0, 3), "900000000.05");
  EXPECT_EQ(screen.lstledger->list1->cellText(1, 4), "1800000000.10");
  EXPECT_EQ(screen.lstledger->list1->cellText(2, 4), "2700000000.15");
  EXPECT_EQ(screen.txtcredits->text().toStdString(), "2700000000.15");
  // RAM's company opening of 100 is not in this closing figure, while the trial view does add it.
  EXPECT_EQ(screen.txtclosing->text().toStdString(), "2700000000.15 Cr");
}

// The first print finds nothing and yet moves the list on, so the second click prints SHYAM
// without a new choice.
TEST_F(AccrScreens, PrintPageWritesTheSelectedAccountAndMovesToTheNext) {
  accr::ledger screen(shell);
  screen.pageframe->setCurrentIndex(1);
  ASSERT_TRUE(screen.cmdprint->isEnabled());
  // RAM has only a company opening; Branch Wise reads the branch's opening
  // (none), so it has nothing to print and the list moves on.
  screen.cmbprintacc->setSeleval("R00001");
  screen.cmdprint->click();
  EXPECT_EQ(messages(), std::vector<std::string>{"No Transaction Found"});
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  EXPECT_EQ(screen.cmbprintacc->seleval(), "S00001");
  screen.cmdprint->click();
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(screen.txtlastrow->text().toStdString(), "13");  // the block and its two blank rows
}

// Binary mode keeps the bytes as they are on disk, so two readings of a file can be compared for
// the smallest change.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(AccrScreens, MultiAccountPrintTakesTheListsTicksAndWritesNothingToTheAccountMaster) {
  // A tick left in the shared master (by an old version or another program)
  // is not this seat's choice.
  add("mas", {{"code", Value("T00001")}, {"name", Value("TICKED ELSEWHERE")}, {"f_msch", Value("B01")},
              {"tik", Value("#")}});
  ledger("T00001", "20240503", -70, "J01000002", "JOURNAL");
  engine::Table& accounts = pa::companyTable(session, "mas");
  // The rows added above may still wait in memory; flushing first makes the bytes read here the
  // full state before the screen opens.
  accounts.flush();
  const std::string before = fileBytes(accounts.path());
  accr::ledger screen(shell);
  screen.pageframe->setCurrentIndex(1);
  screen.optmethod->button(2)->click();
  screen.optmulti->button(2)->click();
  screen.branchprint->setBranchValue(2);
  screen.cmbprintacc->setSeleval("S00001");
  // Ticks the account chosen on the line above. The tick is asked back from the list itself and
  // must not reach the tik field of the account master.
  screen.cmbprintacc->multiseleevt(false);
  ASSERT_TRUE(screen.cmbprintacc->ticked("S00001"));
  screen.cmdprint->click();
  auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  const std::string text = sheetText(opened[0].text);
  EXPECT_NE(text.find("SHYAM"), std::string::npos);
  EXPECT_EQ(text.find("TICKED ELSEWHERE"), std::string::npos);
  // The page is left before the second comparison, so a write made on exit would show too.
  screen.cmdpexit->click();
  accounts.flush();
  EXPECT_EQ(fileBytes(accounts.path()), before);
}

// Posting the cash memo makes two lines that the screen holds in temporaryLines(). They join
// SHYAM's two stored rows in the view, four in all, and go into the print, while lgr stays at two
// rows throughout.
TEST_F(AccrScreens, TemporaryLinesShowInTheScreensViewAndPrintButNeverInTheSharedLedger) {
  add("twslh", {{"unq", Value("000010")}, {"date", Value("20240501")}, {"bn", Value("10")},
                {"f_mas", Value("S00001")}, {"cscr", Value(2)}, {"netamt", Value(500.0)}});
  engine::Table& lgr = pa::companyTable(session, "lgr");
  {
    accr::ledger screen(shell);
    screen.cmdpostcash->click();
    EXPECT_EQ(lgr.count(), 2u);
    EXPECT_EQ(screen.temporaryLines().size(), 2u);
    screen.cmbaccount->setSeleval("S00001");
    screen.chooseAccount("S00001");
    screen.cmdview->click();
    ASSERT_EQ(screen.lstledger->list1->rowCount(), 4);
    EXPECT_EQ(screen.txtclosing->text().toStdString(), "      100.00 Dr");  // the pair nets to nothing
    screen.pageframe->setCurrentIndex(1);
    screen.branchprint->setBranchValue(2);
    screen.cmbprintacc->setSeleval("S00001");
    screen.cmdprint->click();
    auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(sheetText(opened[0].text).find("CASH MEMO NO. :10"), std::string::npos);
    screen.cmdexit->click();
  }
  // Counted again once the screen is destroyed, as leaving it could have written the lines after
  // all. The loop then makes sure that neither of the two rows is a CSH one.
  EXPECT_EQ(lgr.count(), 2u);
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_NE(lgr.text("unq").substr(0, 3), "CSH");
  EXPECT_EQ(messages(), std::vector<std::string>{"Posting Over"});
}

// Counted from the right, the first comma comes after three digits and the next ones after every
// two: 1234567.5 becomes 12,34,567.50. The double nearest to 1.005 lies just below it, so plain
// rounding would give 1.00 instead of 1.01. An amount that rounds to zero gives an empty text, so
// -0.004 does not leave a lone sign.
TEST(ClosingStockText, IndianGroupingOfTheAmountAtThePaisa) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234567.5, "12,34,567.50"}, {100000, "1,00,000.00"}, {999.99, "999.99"},  {1.005, "1.01"},
      {-1.005, "-1.01"},           {0.004, ""},             {-0.004, ""},        {-1234.5, "-1,234.50"},
      {0.1 + 0.2, "0.30"},         {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(indianAmount(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace orv::forms::accr::testing
