// The production browser and entry screens on a company opened as the
// desktop opens it: the empty book, the deletes and where the browser
// stands after them, equal numbers, renumbering, the entry's proposal, its
// carry step at opening and its Exit of a header without lines, and the
// screens' size on the smaller desktop.
#include "forms/inv/invproductionshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "forms/inv/invproductionprdadd.h"
#include "forms/inv/invproductionprdaddrw.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/inv/productionsheet.h"
#include "lib/rows.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_fixture.h"
#include "programs/production/production.h"
#include "support/test_company.h"

namespace orv::forms::inv::testing {
namespace {

namespace pp = programs::production;
using programs::inv::testing::addRow;
using programs::inv::testing::tableOf;

// Receipts are stored through the production program and the screens are then called directly. The
// members are protected, not private, because BrowserDeletes derives from this class to run the
// same setup with parameters.
class ProductionScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", pp::kMenuId}, {"lv", 1}});
    addRow(session, "mpack", {{"code", "000001"}, {"name", "STANDARD"}});
    addRow(session, "ucmas", {{"code", "000002"}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}});
    // Both products get the pack 000001 and the unit 000002, the codes that receipt() puts into
    // its lines. A change of one has to follow in the other.
    for (const char* p : {"C00001", "B00001"}) {
      addRow(session, "mprdu",
             {{"code", p}, {"f_mpack", "000001"}, {"f_ucmas", "000002"}, {"baseunit", "000002"}, {"stkround", 0}});
      addRow(session, "mprdp", {{"code", p}, {"f_mpack", "000001"}, {"f_ucmas", "000002"}});
    }
    addRow(session, "prd", {{"code", "C00001"}, {"name", "CHARGER"}});
    addRow(session, "prd", {{"code", "B00001"}, {"name", "BATTERY"}});
    // The screens are built here without passing through the menu, so the menu id that the rights
    // row above names is set by hand.
    shell.menu.menuid1 = pp::kMenuId;
    ctx = programs::inv::routeProduction(session);
    // No screen opened from another runs a modal loop here: each is noted.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      // Without a script the hook returns at once and the dialog is neither shown nor answered. A
      // test that needs the screen worked sets script before the call that opens it.
      if (script) script(d);
    };
  }
  // Stores a header and, when withLine is true, one finished charger and one battery as its raw
  // material. saveHeader is given an empty key and fills it in; that key is returned so a test can
  // find the receipt again.
  std::string receipt(long slno, const char* date, bool withLine = true) {
    std::string unq;
    EXPECT_EQ(pp::saveHeader(session, ctx, unq, slno, date), pp::Outcome::Done);
    if (withLine) {
      pp::LineInput in;
      in.product = "C00001";
      in.pack = "000001";
      in.unit = "000002";
      in.pqty = Decimal::whole(1);
      const pp::LineSave line = pp::saveFinishedLine(session, ctx, unq, "", in);
      // Only the product changes, so the battery takes the pack, the unit and the quantity 1 of
      // the charger. line.key from the save above files it under that finished line.
      in.product = "B00001";
      pp::saveRawRow(session, ctx, unq, line.key, "", in);
    }
    return unq;
  }
  int messages(const char* text) { return ui.count(ScriptedUi::Kind::Message, text); }

  controls::ScriptedControlUi ui;
  Session session{ui};
  orv::testing::TestCompany company{"orv_production_screens"};
  // Made from session, so it has to stay declared after it.
  Shell shell = shellOf(session);
  programs::inv::DocumentContext ctx;
  std::vector<std::string> opened;
  std::function<void(QDialog&)> script;
};

TEST_F(ProductionScreens, AnEmptyBookOpensEmptyAndItsActionsDoNothing) {
  invproductionshow browser(shell);
  EXPECT_FALSE(browser.hasReceipt());
  EXPECT_EQ(browser.txtmemono->text(), "");
  browser.edit();
  EXPECT_TRUE(opened.empty()) << "Edit opens nothing";
  // Delete asks its question even when no receipt is shown, so an answer is queued. The answer is
  // yes, to show that consent on an empty book still does no harm.
  ui.questionAnswers.push_back(true);
  browser.del();
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Question, "Are Sure to Delete Entry"), 1);
  EXPECT_FALSE(browser.findDate());
  EXPECT_FALSE(browser.findNumber());
  EXPECT_EQ(messages("Date Not Found"), 1);
  EXPECT_EQ(messages("Invoice Not Found"), 1);
  EXPECT_LE(browser.minimumSizeHint().width(), 1024);
  EXPECT_LE(browser.minimumSizeHint().height(), 768);
}

TEST_F(ProductionScreens, OpensOnTheLastReceiptWithItsLinesAndRawMaterial) {
  receipt(1, "20240601");
  const std::string last = receipt(2, "20240602");
  invproductionshow browser(shell);
  EXPECT_EQ(browser.shownUnq(), last);
  // The browser right-aligns the number in five places, while the entry screen shows a plain "1".
  EXPECT_EQ(browser.txtmemono->text().toStdString(), "    2");
  EXPECT_EQ(browser.txtdate->text().toStdString(), "02/06/2024");
  ASSERT_EQ(browser.lstprod->list1->rowCount(), 1);
  EXPECT_EQ(browser.lstprod->list1->cellText(0, 0), "CHARGER");
  ASSERT_EQ(browser.lstraw->list1->rowCount(), 1);
  EXPECT_EQ(browser.lstraw->list1->cellText(0, 0), "BATTERY");
  EXPECT_EQ(browser.lstraw->list1->cellText(0, 1), "1.00");
}

// deleteAt and shownAfter are positions counted from 0 in the list as it stood before the delete.
// With 3 receipts, deleteAt 1 and shownAfter 2, the second is deleted and the third is then on the
// screen.
struct DeleteCase {
  const char* name;
  int receipts;
  int deleteAt;
  int shownAfter;  // -1: nothing shown
};
// GoogleTest picks this up to print a failing parameter by its name; otherwise it would print the
// raw bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
class BrowserDeletes : public ProductionScreens, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(BrowserDeletes, StandsWhereTheListLeavesIt) {
  const DeleteCase& c = GetParam();
  std::vector<std::string> keys;
  // The date is the same for all and the numbers rise, so the order of creation is also the order
  // in the browser. The test needs this because showReceipt takes a position in the list while
  // keys is filled by creation.
  for (int i = 0; i < c.receipts; ++i) keys.push_back(receipt(i + 1, "20240601"));
  invproductionshow browser(shell);
  browser.showReceipt(static_cast<std::size_t>(c.deleteAt));
  ui.questionAnswers.push_back(true);
  browser.del();
  EXPECT_EQ(browser.receipts().size(), static_cast<std::size_t>(c.receipts - 1));
  if (c.shownAfter < 0) {
    EXPECT_FALSE(browser.hasReceipt());
  } else {
    EXPECT_EQ(browser.shownUnq(), keys[static_cast<std::size_t>(c.shownAfter)]);
  }
  EXPECT_FALSE(pp::storedReceipt(session, keys[static_cast<std::size_t>(c.deleteAt)]));
}

INSTANTIATE_TEST_SUITE_P(Production, BrowserDeletes,
                         ::testing::Values(DeleteCase{"TheOneAfterIsShown", 3, 1, 2},
                                           DeleteCase{"TheLastGivesTheOneBefore", 3, 2, 1},
                                           DeleteCase{"TheOnlyLeavesTheScreenEmpty", 1, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductionScreens, DeleteAnsweredNoKeepsTheReceipt) {
  const std::string unq = receipt(1, "20240601");
  invproductionshow browser(shell);
  ui.questionAnswers.push_back(false);
  browser.del();
  EXPECT_TRUE(pp::storedReceipt(session, unq));
}

TEST_F(ProductionScreens, EqualNumbersFindTheFirstByDate) {
  // The later date is stored first. A search that took the first stored row would stop at 10 June,
  // so finding 3 June shows that the date decides between equal numbers.
  receipt(5, "20240610", false);
  const std::string earlier = receipt(5, "20240603", false);
  invproductionshow browser(shell);
  browser.txtfindno->setText("5");
  EXPECT_TRUE(browser.findNumber());
  EXPECT_EQ(browser.shownUnq(), earlier);
  browser.txtfindno->setText("five");  // text that is no number reads as 0
  EXPECT_FALSE(browser.findNumber());
}

TEST_F(ProductionScreens, RenumberingClosesTheBrowser) {
  // Stored as 9 before 4, but dated the other way round: after renumbering, the receipt of 1 June
  // is 1 and that of 20 June is 2.
  const std::string late = receipt(9, "20240620", false);
  const std::string early = receipt(4, "20240601", false);
  invproductionshow browser(shell);
  // A new QDialog already has the result Rejected. Setting Accepted first makes the check after
  // renumber() prove that the browser was really closed.
  browser.setResult(QDialog::Accepted);
  ui.questionAnswers.push_back(true);
  browser.renumber();
  EXPECT_EQ(browser.result(), QDialog::Rejected) << "closed as Exit closes it";
  EXPECT_EQ(pp::storedReceipt(session, early)->slno, 1);
  EXPECT_EQ(pp::storedReceipt(session, late)->slno, 2);
}

TEST_F(ProductionScreens, ANewReceiptProposesOneAndLeftWithoutLinesIsGone) {
  invproductionshowadd entry(shell, ctx, "", true);
  EXPECT_EQ(entry.txtslno->text().toStdString(), "1");
  // The box may still hold the separators of its date mask, so the test looks for digits and does
  // not expect an empty text.
  EXPECT_EQ(entry.txtdate->text().trimmed().toStdString().find_first_of("0123456789"), std::string::npos)
      << "no date proposed";
  EXPECT_FALSE(entry.cmdadd->isEnabled());
  EXPECT_FALSE(entry.save()) << "the date has to be entered first";
  entry.txtdate->setValue(engine::Value("20240615"));
  // Save opens the first finished line at once; it is left without a save.
  script = [](QDialog& d) { d.reject(); };
  EXPECT_TRUE(entry.save());
  EXPECT_EQ(opened, std::vector<std::string>{"invproductionprdadd"});
  // The key exists only after the save, so it is read here and kept for the check after Exit.
  const std::string unq = entry.unq();
  ASSERT_TRUE(pp::storedReceipt(session, unq));
  EXPECT_TRUE(entry.cmdadd->isEnabled());
  // The finished line was rejected by the script, so the header stands alone in the book and Exit
  // has to take it away.
  entry.exitScreen();
  EXPECT_FALSE(pp::storedReceipt(session, unq)) << "Exit removes a header without lines";
  EXPECT_LE(entry.minimumSizeHint().width(), 1024);
  EXPECT_LE(entry.minimumSizeHint().height(), 768);
}

TEST_F(ProductionScreens, OpeningAReceiptAndLeavingChangesNoRow) {
  const std::string unq = receipt(3, "20240605");
  // Whole tables are compared, not counts, so a row rewritten with another value is noticed as
  // well as one added or lost.
  const auto lines = programs::inv::testing::wholeTable(session, "tpurl");
  const auto raws = programs::inv::testing::wholeTable(session, "tsopl");
  {
    // The entry lives in its own block, so it has been both left and destroyed when the tables are
    // read again.
    invproductionshowadd entry(shell, ctx, unq, false);
    EXPECT_TRUE(entry.cmdadd->isEnabled());
    EXPECT_EQ(entry.prodList->list1->rowCount(), 1);
    EXPECT_EQ(entry.rawProdList->list1->rowCount(), 1);
    entry.exitScreen();
  }
  EXPECT_EQ(programs::inv::testing::wholeTable(session, "tpurl"), lines);
  EXPECT_EQ(programs::inv::testing::wholeTable(session, "tsopl"), raws);
  EXPECT_TRUE(pp::storedReceipt(session, unq));
}

// Raw material needs a finished line to belong to: the raw buttons wait
// for one.
TEST_F(ProductionScreens, RawMaterialWaitsForAFinishedLine) {
  const std::string unq = receipt(1, "20240605", false);
  invproductionshowadd entry(shell, ctx, unq, false);
  EXPECT_FALSE(entry.cmdrawadd->isEnabled());
  // Called directly, since a disabled button cannot be clicked: the method itself has to refuse
  // while there is no finished line.
  entry.addRaw();
  EXPECT_TRUE(opened.empty());
}

// The line screen's save stores the line, opens the raw screen for it, and
// the raw screen's saves (one material after another) store raw rows.
TEST_F(ProductionScreens, ALineAndItsMaterialsThroughTheirScreens) {
  const std::string unq = receipt(1, "20240605", false);
  invproductionshowadd entry(shell, ctx, unq, false);
  // Runs inside line.save(), when the line is stored and the raw screen has been opened for it.
  script = [](QDialog& d) {
    auto& raw = dynamic_cast<invproductionprdaddrw&>(d);
    raw.cmbproduct->setSeleval("B00001");
    raw.txtqty->setText("2");
    EXPECT_TRUE(raw.save());
    raw.cmbproduct->setSeleval("B00001");
    raw.txtqty->setText("3");
    EXPECT_TRUE(raw.save());
    // The hook does not show the dialog, so the check rests on the result: a save that accepted
    // the dialog, as if its work were done, would fail here.
    EXPECT_TRUE(raw.isVisible() || raw.result() != QDialog::Accepted) << "adding stays open";
    raw.reject();
  };
  invproductionprdadd line(shell, entry, "", true);
  line.cmbproduct->setSeleval("C00001");
  line.txtqty->setText("4");
  EXPECT_TRUE(line.save());
  EXPECT_EQ(opened, std::vector<std::string>{"invproductionprdaddrw"});
  const auto lines = pp::finishedLines(session, unq);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].qty, Decimal::whole(4));
  const auto raws = pp::rawRows(session, unq, lines[0].eunq);
  // The same battery saved twice stays two rows of 2 and 3; it is not added up to one row of 5.
  ASSERT_EQ(raws.size(), 2u);
  EXPECT_EQ(raws[0].qty, Decimal::whole(2));
  EXPECT_EQ(raws[1].qty, Decimal::whole(3));
  // The line screen was given entry, and its save brings the lists of entry up to date with no
  // call from the test.
  EXPECT_EQ(entry.prodList->list1->rowCount(), 1);
  EXPECT_EQ(entry.rawProdList->list1->rowCount(), 2);
}

// "Prod. Sheet" of the browser: the receipt's line and its material in the
// workbook the sheet writes for the receipt's date.
TEST_F(ProductionScreens, TheSheetListsTheReceipt) {
  receipt(1, "20240605");
  invproductionshow browser(shell);
  std::string written;
  script = [&](QDialog& d) {
    auto& sheet = dynamic_cast<productionsheet&>(d);
    // The range of 1 to 30 June takes in the receipt of 5 June.
    sheet.txtfrom->setValue(engine::Value::date("20240601"));
    sheet.txtto->setValue(engine::Value::date("20240630"));
    written = sheet.view();
  };
  browser.sheet();
  EXPECT_EQ(opened, std::vector<std::string>{"productionsheet"});
  ASSERT_FALSE(written.empty()) << ::testing::PrintToString(ui.callsOf(ScriptedUi::Kind::Message).size());
  // The workbook is opened through the scripted ui, which notes the request, so the test can count
  // it.
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

// Installation KR1106 offers finished products of kind 1 only; the raw
// material screen offers every product.
TEST_F(ProductionScreens, KR1106OffersFinishedProductsOfKindOne) {
  const std::string unq = receipt(1, "20240605", false);
  engine::Table& prd = tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", "C00001"}}));
  // The find above leaves the table on the charger, the record that this writes. The battery keeps
  // no kind 1, so the two screens must offer different counts.
  prd.replace("itype", engine::Value(1.0));
  // Set before the screens are built, because their product lists are counted as soon as they
  // exist.
  shell.company.instsrno1 = "KR1106";
  invproductionshowadd entry(shell, ctx, unq, false);
  invproductionprdadd line(shell, entry, "", true);
  ASSERT_NE(line.cmbproduct->cursor(), nullptr);
  EXPECT_EQ(line.cmbproduct->cursor()->count(), 1u);
  invproductionprdaddrw raw(shell, entry, "", "", true);
  // Both products again: the limit to kind 1 belongs to the finished line's screen and not to the
  // product table.
  EXPECT_EQ(raw.cmbproduct->cursor()->count(), 2u);
}

}  // namespace
}  // namespace orv::forms::inv::testing
