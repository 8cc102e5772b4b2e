// The spare-parts line entries driven on a company's tables: the service
// call kept from line to line, the automobile gross rate less discount, the
// Item No. list's rows, the remark of a service product and the price
// master's right.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../controls/events.h"
#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/date.h"
#include "forms/inv/invshowprdadd_parts.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kCharger;
using pl::testing::kInvoice;
using pl::testing::kPack;
using pl::testing::kService;
using Trade = invshowprdaddparts::Trade;

// A second pack for the charger. It gets no rate row, which makes it the unpriced choice in the
// tests below.
constexpr const char* kBulk = "000002";

// Character fields come back padded to their width, so they are trimmed before being compared with
// plain text.
std::string trimmedText(const engine::Table& t, const char* field) {
  return std::string(engine::trim(t.record().text(field)));
}

// Company for the spare-parts entry in both its trades, Service and Automobile. A test picks a
// product by item number, fills the boxes, calls the matching "again" method and saves; the saved
// list then gives the line keys to read back from twsll.
class PartsScreens : public pl::testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    // Dialogs are only noted by name and return at once. No test here needs to act inside one.
    modal.run = [this](QDialog& dlg) { opened.push_back(dlg.objectName().toStdString()); };
    // The two categories differ in ftype as well as rate. T18 carries "G" and T55 has none, and
    // the date test relies on that to tell which side of the GST date each belongs to.
    add("stc", {{"code", "T18"}, {"name", "GST 18%"}, {"strate", 18}, {"ftype", "G"}});
    add("stc", {{"code", "T55"}, {"name", "VAT 5.5%"}, {"strate", 5.5}});
    add("mpack", {{"code", kBulk}, {"name", "BULK"}});
    add("mprdp", {{"code", kCharger}, {"f_mpack", kBulk}, {"f_ucmas", pl::testing::kBox}});
    add("mprdu", {{"code", kCharger}, {"f_mpack", kBulk}, {"f_ucmas", pl::testing::kBox}, {"baseunit", pl::testing::kBox}});
    // Two prices for the same product and pack, both with 18 % on top: 100 gives 118 and 90 gives
    // 106.20. The row dated June is the newer one and is listed first.
    add("rate", {{"code", "000000001"}, {"effdate", "20240601"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"sprice", 100}, {"svatpaid", 118}, {"netprice", 100}});
    add("rate", {{"code", "000000002"}, {"effdate", "20240101"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"sprice", 90}, {"svatpaid", 106.2}, {"netprice", 90}});
    for (const auto& [code, icode, hsn] : {std::tuple{kCharger, "CH-100", "8504"}, std::tuple{kService, "SV-9", "998729"}}) {
      engine::Table& prd = pl::testing::tableOf(session, "prd");
      // The find also positions the table on the product, and the replaces below write to that
      // record. Without a match they would change some other row, hence the ASSERT.
      ASSERT_TRUE(rows::find(prd, {{"code", code}}, "code"));
      prd.replace("icode", engine::Value(std::string(icode)));
      prd.replace("hsncode", engine::Value(std::string(hsn)));
      // Both products are moved to T18, so the 18 % worked out in the tests comes from the product
      // and not from a category chosen on the screen.
      prd.replace("f_mstcat", engine::Value(std::string("T18")));
      prd.flush();
    }
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  LineHandOver call(const char* unq) {
    LineHandOver c;
    c.unq21 = unq;
    c.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return c;
  }
  // Selecting the number is not enough: itemNoLeft() carries the product over to the rest of the
  // entry, as leaving the box does.
  void chooseByNumber(invshowprdaddparts& screen, const char* product) {
    screen.cmbitemno->setSeleval(product);
    screen.itemNoLeft();
  }
  // Reads a field of a stored line by its key, not of the screen's entry, so it shows what save()
  // really wrote.
  std::string lineText(const std::string& eunq, const char* field) {
    engine::Table& lines = pl::testing::tableOf(session, "twsll");
    EXPECT_TRUE(rows::find(lines, {{"eunq", eunq}}, "eunq"));
    return trimmedText(lines, field);
  }

  Shell shell{forms::shellOf(session)};
  // Line keys in the order the lines were saved; saved[0] is the first line of the test.
  std::vector<std::string> opened, saved;
};

// The call number and date are typed once, before the loop, while product and quantity are entered
// again for each line. All three stored lines must carry the call, so save() may clear the line's
// own boxes but not these two.
TEST_F(PartsScreens, ThreeLinesInARowKeepTheServiceCall) {
  invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Service);
  EXPECT_EQ(screen.objectName().toStdString(), "invshowprdaddparts");
  EXPECT_FALSE(screen.txtcallno->isHidden());
  EXPECT_EQ(screen.txtcalldate->text().toStdString(), Date::today().display()) << "Call Date starts at today";
  screen.txtcallno->setText("C-501");
  screen.txtcalldate->setText("28/02/2023");  // an earlier year
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    chooseByNumber(screen, kCharger);
    screen.txtqty->setValue(engine::Value(1.0));
    screen.amountAgain();
    ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  }
  ASSERT_EQ(saved.size(), 3u);
  for (const std::string& eunq : saved) {
    EXPECT_EQ(lineText(eunq, "callno"), "C-501");
    // The box takes day/month/year and the table keeps year, month, day: 28/02/2023 is stored as
    // 20230228. The earlier year shows that the typed date is kept and not replaced by today.
    EXPECT_EQ(lineText(eunq, "calldate"), "20230228");
  }
}

TEST_F(PartsScreens, TheCallBoxesAreHiddenOutsideInvoicesChallansAndJobCards) {
  struct Case {
    programs::inv::DocumentKind kind;
    const char* book;
    bool shown;
  } cases[] = {{programs::inv::DocumentKind::SLI, "S01", true},
               {programs::inv::DocumentKind::SJC, "S01", true},
               {programs::inv::DocumentKind::PUR, "P02", false},
               {programs::inv::DocumentKind::STI, "STI", false},
               {programs::inv::DocumentKind::PTR, "PTR", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    const auto context = programs::inv::routeDocument(session, c.kind, c.book, "salinv");
    invshowprdaddparts screen(shell, context, call("000099"), Trade::Service);
    // The screen is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the box itself was hidden.
    EXPECT_EQ(!screen.txtcallno->isHidden(), c.shown);
    EXPECT_EQ(!screen.txtcalldate->isHidden(), c.shown);
    EXPECT_FALSE(screen.cmbtax->isEnabled()) << "the category is the product's";
  }
}

// The gross rate is the inclusive rate without tax, 118 / 1.18 = 100. The 10 % discount leaves 90,
// and three pieces come to 270.
TEST_F(PartsScreens, TheAutomobileLineWorksTheGrossRateLessDiscount) {
  invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Automobile);
  EXPECT_EQ(screen.objectName().toStdString(), "invshowprdaddautoparts");
  chooseByNumber(screen, kCharger);
  // The first pack by name, whichever row was chosen: BULK, unpriced.
  EXPECT_EQ(screen.entry().pack, kBulk);
  screen.cmbpack->setSeleval(kPack);
  // The pack is applied on leaving its box. Until then the entry still stands on BULK, which has
  // no price.
  screen.packLeft();
  EXPECT_EQ(screen.entry().category, "T18");
  screen.txtnetrate->setValue(engine::Value(118.0));
  screen.txtcdrate->setValue(engine::Value(10.0));
  screen.txtqty->setValue(engine::Value(3.0));
  screen.rateAgain();
  EXPECT_EQ(screen.txtlrate->text().toStdString(), "100.00");
  EXPECT_EQ(screen.txtrate->text().toStdString(), "90.00");
  EXPECT_EQ(screen.txtamt->text().toStdString(), "270.00");
  // A typed gross rate is undone while the inclusive rate stands, kept without it.
  screen.txtlrate->setValue(engine::Value(150.0));
  screen.rateAgain();
  EXPECT_EQ(screen.txtlrate->text().toStdString(), "100.00");
  // With the inclusive rate at zero nothing overrides the gross rate, so the typed 150 holds: 150
  // less 10 % is 135.
  screen.txtnetrate->setValue(engine::Value(0.0));
  screen.txtlrate->setValue(engine::Value(150.0));
  screen.rateAgain();
  EXPECT_EQ(screen.txtlrate->text().toStdString(), "150.00");
  EXPECT_EQ(screen.txtrate->text().toStdString(), "135.00");
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(lineText(saved[0], "lrate"), "150.00");
  EXPECT_EQ(lineText(saved[0], "cdrate"), "10.00");
  // The stored rate has five decimal places, while lrate and cdrate have two, so the expected
  // texts differ in length.
  EXPECT_EQ(lineText(saved[0], "rate"), "135.00000");
}

// The beginning of an item number is enough, in either case: "ch" and "CH-1" both lead to CH-100.
// A new screen for each text keeps one search from running on into the next.
TEST_F(PartsScreens, TypingAnItemNumberInAnyCaseFindsItsProduct) {
  struct Case {
    const char* typed;
    const char* product;
  } cases[] = {{"ch", kCharger}, {"CH-1", kCharger}, {"sv", kService}, {"Sv-9", kService}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Service);
    screen.cmbitemno->setFocus();
    // An unshown screen gets no focus event from setFocus() alone, so it is delivered by hand
    // before typing starts.
    controls::testing::focusIn(screen.cmbitemno->Text1);
    controls::testing::typeText(screen.cmbitemno->Text1, c.typed);
    EXPECT_EQ(screen.cmbitemno->seleval(), c.product);
    // Leaving the Item No. list puts the Item Name list on the same product.
    screen.itemNoLeft();
    EXPECT_EQ(screen.entry().product, c.product);
  }
}

TEST_F(PartsScreens, TheItemNoListHasARowPerPackAndPriceRow) {
  invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Automobile);
  engine::Table* rowsShown = screen.cmbitemno->cursor();
  ASSERT_NE(rowsShown, nullptr);
  std::vector<std::string> shown;
  // Walks the list's own cursor from top to end and keeps the charger's rows in list order. Two
  // price rows give STANDARD twice, newest first, and BULK appears once with an empty net price
  // since it has no rate row.
  for (rowsShown->goTop(); !rowsShown->eof(); rowsShown->skip())
    if (rowsShown->trimmed("code") == kCharger)
      shown.push_back(rowsShown->trimmed("pack") + "|" + rowsShown->trimmed("net"));
  EXPECT_EQ(shown, (std::vector<std::string>{"STANDARD|100.00", "STANDARD|90.00", "BULK|"}));
}

TEST_F(PartsScreens, AServiceProductTakesQuantityOneAndItsRemark) {
  invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Automobile);
  // The charger is chosen first so that the same screen is seen switching: the remark is closed
  // for goods and opens when the service is picked.
  chooseByNumber(screen, kCharger);
  EXPECT_FALSE(screen.txtremark->isEnabled());
  chooseByNumber(screen, kService);
  EXPECT_TRUE(screen.txtremark->isEnabled());
  // The part after the comma is the hsncode given to the service in SetUp.
  EXPECT_EQ(screen.txtremark->text().toStdString(), "REPAIR,998729");
  // Nobody typed a quantity; choosing the service set it to 1. The amount can then be worked from
  // the rate alone.
  EXPECT_EQ(screen.entry().qty, 1);
  screen.txtrate->setValue(engine::Value(250.0));
  screen.amountAgain();
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(lineText(saved[0], "desa"), "REPAIR,998729");
}

TEST_F(PartsScreens, KQ1108KeepsTheTradeDiscountForTheNextLine) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    // Set before the screen is built, so the whole entry is worked under this value.
    shell.company.instsrno1 = kept ? "KQ1108" : "KQ1105";
    invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Automobile);
    chooseByNumber(screen, kCharger);
    screen.cmbpack->setSeleval(kPack);
    screen.packLeft();
    screen.txtqty->setValue(engine::Value(1.0));
    screen.txtdisc->setValue(engine::Value(5.0));
    screen.amountAgain();
    ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
    // Read after save(), when the entry already stands ready for the next line. The quantity is
    // cleared in both passes; the 5 % stays only under KQ1108.
    EXPECT_EQ(screen.entry().tdisc, kept ? 5 : 0);
    EXPECT_EQ(screen.entry().qty, 0);
  }
}

// Level 3 on "pricemas" is refused and level 6 is let through. F2 and F3 are both pressed in each
// pass, which is why two messages or two openings are expected.
TEST_F(PartsScreens, ThePriceMasterOpensOnlyWithTheEditRight) {
  shell.company.usercd = "CLERK";
  for (const int level : {3, 6}) {
    SCOPED_TRACE(level);
    engine::Table& udata = pl::testing::tableOf(session, "udata");
    // Removes the clerk's rights left by the pass before, so the row added below is the only one
    // that can answer for this user.
    for (std::uint32_t r : rows::findAll(udata, {{"ucode", "CLERK"}})) {
      udata.go(r);
      udata.deleteRecord();
    }
    udata.flush();
    add("udata", {{"ucode", "CLERK"}, {"fcd", "pricemas"}, {"lv", level}});
    opened.clear();
    ui.calls.clear();
    // Built after the right is stored, so each pass judges the clerk by the level just written.
    invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Service);
    chooseByNumber(screen, kCharger);
    for (const int key : {Qt::Key_F2, Qt::Key_F3}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(screen.lstprices->list1, &press);
    }
    if (level == 3) {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(messages(), (std::vector<std::string>{"You are not authorized", "You are not authorized"}));
    } else {
      EXPECT_EQ(opened, (std::vector<std::string>{"masrateadd", "masrateadd"}));
    }
  }
}

// The two dates are neighbouring days, 30 June and 1 July 2017, so the test pins the changeover to
// the day. Each side must offer its own category and also leave out the other's.
TEST_F(PartsScreens, TheCategoriesFollowTheDocumentDateAroundGstDate) {
  struct Case {
    const char* date;
    const char* offered;
    const char* notOffered;
  } cases[] = {{"20170630", "T55", "T18"}, {"20170701", "T18", "T55"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    engine::Table& h = pl::testing::tableOf(session, "twslh");
    ASSERT_TRUE(rows::find(h, {{"unq", kInvoice}}, "unq"));
    // The date goes into the invoice header itself and is flushed before the screen is built,
    // since the category list follows the document's date.
    h.replace("date", engine::Value(std::string(c.date)));
    h.flush();
    invshowprdaddparts screen(shell, sale, call(kInvoice), Trade::Automobile);
    engine::Table* categories = screen.cmbtax->cursor();
    ASSERT_NE(categories, nullptr);
    bool offered = false, other = false;
    for (categories->goTop(); !categories->eof(); categories->skip()) {
      // Both flags gather over the whole list instead of stopping at the first hit, because the
      // absence of a category can only be told at the end.
      offered = offered || categories->trimmed("code") == c.offered;
      other = other || categories->trimmed("code") == c.notOffered;
    }
    EXPECT_TRUE(offered);
    EXPECT_FALSE(other);
  }
}

}  // namespace
}  // namespace orv::forms::inv
