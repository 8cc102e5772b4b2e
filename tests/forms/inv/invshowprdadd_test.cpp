// The general line entry and the serial pick, driven on a company's tables.
#include "forms/inv/invshowprdadd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "data/installation.h"
#include "forms/inv/invbchadd.h"
#include "forms/inv/invshowbchadd.h"
#include "forms/masters/masbatchadd.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kCharger;
using pl::testing::kInvoice;
using pl::testing::kPhone;

// A fixture that adds screen handling to the lines company: a modal hook that records dialogs and
// lets a test act as the user, a ready hand-over for a new sales line, and choose(), which walks
// the fields from make to tax. Tests save through a screen or addLine() and then compare lines,
// stock and serials in the tables.
class LineScreens : public pl::testing::LinesCompany {
 protected:
  // The base setup runs first, because the look store's path is taken from the company data held
  // in the session.
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    // Stands in for running the dialog: it notes the name, then hands the live dialog to onOpen if
    // a test has set it. It returns without an event loop, so onOpen must do everything the user
    // would.
    modal.run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (onOpen) onOpen(d);
    };
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Hands over a new line for the sales invoice. Edit tests switch addmode21 off and add the
  // line's key; the purchase test replaces unq21.
  LineHandOver addCall() {
    LineHandOver call;
    call.unq21 = kInvoice;
    call.addmode21 = true;
    call.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return call;
  }
  // Follows the order of the fields on the screen, since later choices depend on earlier ones: the
  // product yields the pack, and the pack its unit. The handlers are called by hand because
  // setting a combo's value does not leave the field.
  void choose(invshowprdadd& screen, const char* product) {
    screen.cmbmake->setSeleval("010");
    screen.makeLeft();
    screen.cmbmodel->setSeleval(product);
    screen.modelChanged();
    screen.modelLeft();
    screen.packLeft();
    screen.taxLeft();
  }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  std::function<void(QDialog&)> onOpen;
};

TEST_F(LineScreens, AddModeSavesALineAndStaysReadyForTheNext) {
  invshowprdadd screen(shell, sale, addCall());
  EXPECT_EQ(screen.windowTitle().toStdString(), kLineEntryCaption);
  choose(screen, kCharger);
  EXPECT_EQ(screen.entry().pack, pl::testing::kPack);
  EXPECT_EQ(screen.entry().unit, pl::testing::kBox);  // the pack's base unit
  EXPECT_EQ(screen.entry().category, "T12");          // the product's category
  EXPECT_EQ(screen.entry().tdisctype, 1);             // both types start at "%"
  EXPECT_EQ(screen.entry().schtype, 1);
  screen.txtqty->setValue(engine::Value(2.0));
  // The typed rate includes tax: at 12 % it becomes 112 / 1.12 = 100, and two pieces give an
  // amount of 200.
  screen.txtnetrate->setValue(engine::Value(112.0));
  screen.rateFromInclusive();
  EXPECT_DOUBLE_EQ(screen.entry().rate, 100);
  EXPECT_DOUBLE_EQ(screen.entry().amt, 200);
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(saved, std::vector<std::string>{"000000001"});
  // The stock started at 10, and the saved line took 2.
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 8);
  // The figures are cleared, the choices kept.
  EXPECT_DOUBLE_EQ(screen.entry().qty, 0);
  EXPECT_EQ(screen.entry().product, kCharger);
  // The price row made for the unpriced line is the next line's first price.
  screen.packLeft();
  EXPECT_EQ(screen.lstprices->list1->rowCount(), 1);
  EXPECT_DOUBLE_EQ(screen.entry().netrate, 112);
}

TEST_F(LineScreens, F2InThePricesOpensThePriceMasterWithItsRight) {
  invshowprdadd screen(shell, sale, addCall());
  choose(screen, kCharger);
  // The key event goes straight to the price list's widget and is handled before sendEvent
  // returns, so the results can be checked on the next line.
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(screen.lstprices->list1, &f2);
  EXPECT_TRUE(opened.empty());  // ADMIN has no right on the price master yet
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  // The right is added while the screen is open, and the same key then works, so the check must
  // read the rights at each press rather than keep the first answer.
  add("udata", {{"ucode", "ADMIN"}, {"fcd", "pricemas"}, {"lv", 4}});
  QApplication::sendEvent(screen.lstprices->list1, &f2);
  EXPECT_EQ(opened, std::vector<std::string>{"masrateadd"});
}

TEST_F(LineScreens, ARefusedSaveNamesItsFieldAndEscWritesNothing) {
  invshowprdadd screen(shell, sale, addCall());
  choose(screen, kCharger);
  EXPECT_FALSE(screen.save());  // quantity 0
  EXPECT_EQ(messages(), std::vector<std::string>{"Zero Quantity not acceptable"});
  // A quantity of 1 removes the reason for the refusal, so the missing row below is due to Esc and
  // not to a line that could not be saved.
  screen.txtqty->setValue(engine::Value(1.0));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&screen, &esc);
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_TRUE(programs::inv::testing::rowsWhere(session, "twsll", "unq", kInvoice, {"eunq"}).empty());
}

TEST_F(LineScreens, EditModeShowsTheLineAndClosesAfterOneSave) {
  // The stored line takes 3 pieces at 100, leaving 7 in stock. Changing it to 1 must give back 3
  // and take 1, which ends at 9.
  const pl::LineSaveResult first = addLine(sale, kInvoice, entry(kCharger, 3, 100));
  LineHandOver call = addCall();
  call.addmode21 = false;
  call.eunq21 = first.eunq;
  invshowprdadd screen(shell, sale, call);
  EXPECT_DOUBLE_EQ(screen.entry().qty, 3);
  EXPECT_EQ(screen.entry().product, kCharger);
  screen.txtqty->setValue(engine::Value(1.0));
  // Setting the quantity does not recompute the amount; this call does, from 300 down to 100.
  screen.amountAgain();
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kCharger}}, "qty"), 9);
  EXPECT_DOUBLE_EQ(number("twsll", {{"eunq", first.eunq}}, "amt"), 100);
}

TEST_F(LineScreens, EditModeKeepsTheStoredPackWhenTheModelIsPassedThrough) {
  // Gives the charger a second pack with its own units, price and stock of 5. The line below uses
  // it, so falling back to the first pack would be noticed.
  const char* kXl = "000002";
  add("mpack", {{"code", kXl}, {"name", "XL PACK"}});
  for (const char* u : {pl::testing::kBox, pl::testing::kPcs})
    add("mprdu", {{"code", kCharger}, {"f_mpack", kXl}, {"f_ucmas", u}, {"baseunit", pl::testing::kBox},
                  {"stkround", 2}});
  add("mprdp", {{"code", kCharger}, {"f_mpack", kXl}, {"f_ucmas", pl::testing::kBox}, {"qty", 5}});
  add("tpkstk", {{"f_mprd", kCharger}, {"f_mpack", kXl}, {"f_mbrnch", "000001"}, {"qty", 5}, {"weight", 0}});
  pl::LineEntry e = entry(kCharger, 2, 100);
  e.pack = kXl;
  const pl::LineSaveResult first = addLine(sale, kInvoice, e);
  ASSERT_TRUE(first.saved) << ::testing::PrintToString(messages());
  // Taken after the line is stored, so it already includes the 2 pieces sold from the XL pack.
  // Saving the unchanged line must end at the same state.
  const auto stockBefore = stockState();
  LineHandOver call = addCall();
  call.addmode21 = false;
  call.eunq21 = first.eunq;
  invshowprdadd screen(shell, sale, call);
  ASSERT_EQ(screen.entry().pack, kXl);
  // Tab through "Model" without changing it.
  screen.modelChanged();
  screen.modelLeft();
  screen.packLeft();
  EXPECT_EQ(screen.entry().pack, kXl) << "not the product's first pack";
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(stockState(), stockBefore) << "no stock moved between packs";
  EXPECT_EQ(text("twsll", "eunq", first.eunq.c_str(), "f_mpack"), kXl);
}

TEST_F(LineScreens, ASerialLineOpensThePickWhichAsksWhenTheCountIsReached) {
  // Answers the question that follows once the required number of serials is entered.
  ui.messageAnswers = {MsgAnswer::Yes};
  // Plays the user inside the pick. A failed ASSERT leaves only this lambda, so the checks after
  // the save are still needed to catch a pick that did nothing.
  onOpen = [this](QDialog& d) {
    auto* pick = qobject_cast<invbchadd*>(&d);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->cmbserial->cursor()->count(), 3u);  // A1, A2, B1 not sold
    pick->cmbserial->setSeleval("000000002");
    // The line has a quantity of 1, so this one serial completes it and brings up the question.
    EXPECT_TRUE(pick->save());
  };
  invshowprdadd screen(shell, sale, addCall());
  choose(screen, kPhone);
  screen.txtqty->setValue(engine::Value(1.0));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened, std::vector<std::string>{"invbchadd"});
  EXPECT_EQ(messages(), std::vector<std::string>{"Entry Completed Exit "});
  // The sold serial carries the invoice's key in saleunq, and the product's stock falls from 2 to
  // 1.
  EXPECT_EQ(text("BATCH", "code", "000000002", "saleunq"), kInvoice);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 1);
}

TEST_F(LineScreens, HalfASerialOpensNoPickAndAsksAtOnce) {
  const pl::LineSaveResult line = addLine(purchase, pl::testing::kPurchase, entry(kPhone, 0.5, 100));
  SerialPickCall call;
  call.unq21 = pl::testing::kPurchase;
  call.eunq21 = line.eunq;
  call.prd21 = kPhone;
  // The count is derived from the quantity by the same function the lines use. For 0.5 there is no
  // serial to wait for, so the closing question comes without a dialog.
  call.nos21 = pl::expectedSerialRows(0.5);
  openinvbchadd(shell, purchase, call);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"Entry Completed Exit "});
}

TEST_F(LineScreens, TheSerialListChecksItsCountOnExitAndDeletesAfterAsking) {
  const pl::LineSaveResult line = addLine(sale, kInvoice, entry(kPhone, 2, 100));
  // Enters one of the two serials the line needs, so the list opens incomplete with 1 of 2.
  ASSERT_TRUE(pl::addSerialRow(session, sale, kInvoice, line.eunq, "000000001", 1));
  SerialPickCall call;
  call.unq21 = kInvoice;
  call.eunq21 = line.eunq;
  call.prd21 = kPhone;
  call.nos21 = 2;
  invshowbchadd list(shell, sale, call);
  EXPECT_EQ(list.windowTitle().toStdString(), "Serial No. Of:PHONE X");
  EXPECT_EQ(list.rows(), 1);
  EXPECT_EQ(list.lblentered->text().toStdString(), "1");
  EXPECT_EQ(list.lbltotal->text().toStdString(), "2");
  EXPECT_FALSE(list.exitList());
  EXPECT_EQ(messages().back(), "TOTAL SERIAL NOS NOT ENTERD, ENTRY INCOMPLETE");
  // Del asks first; No keeps the row, Yes deletes it and gives the serial back.
  ui.messageAnswers = {MsgAnswer::No, MsgAnswer::Yes};
  list.deleteRow();
  EXPECT_EQ(list.rows(), 1);
  list.deleteRow();
  EXPECT_EQ(list.rows(), 0);
  EXPECT_FALSE(list.cmddel->isEnabled());
  // Deleting the row must undo both effects of the sale: the invoice key is cleared and the
  // serial's quantity returns to 1.
  EXPECT_EQ(text("BATCH", "code", "000000001", "saleunq"), "");
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", "000000001"}}, "qty"), 1);
  // F10 leaves at once, without the count check.
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(&list, &f10);
  EXPECT_EQ(list.result(), QDialog::Rejected);
}

TEST_F(LineScreens, APurchaseTypesItsNewSerialsIntoTheSerialMaster) {
  // The serial master is registered before the purchase line is saved, because the save opens it
  // for each new serial. The user also needs the batchmas right added below.
  masters::registerMasbatchadd();
  add("udata", {{"ucode", "ADMIN"}, {"fcd", "batchmas"}, {"lv", 1}});
  int typed = 0;
  // Types a different serial on each opening, N1 and then N2. It captures the local counter by
  // reference, so it must not be called after this test's body ends.
  onOpen = [&](QDialog& d) {
    auto* entry = dynamic_cast<masters::masbatchadd*>(&d);
    ASSERT_NE(entry, nullptr) << d.objectName().toStdString();
    entry->txtbatch->setValue(engine::Value(std::string("N") + std::to_string(++typed)));
    EXPECT_TRUE(entry->save());
  };
  ui.messageAnswers = {MsgAnswer::Yes};
  LineHandOver call = addCall();
  call.unq21 = pl::testing::kPurchase;
  invshowprdadd screen(shell, purchase, call);
  choose(screen, kPhone);
  screen.txtqty->setValue(engine::Value(2.0));
  screen.txtamt->setValue(engine::Value(8000.0));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(typed, 2);
  EXPECT_EQ(messages(), std::vector<std::string>{"Entry Completed Exit "});
  const auto serials = programs::inv::testing::rowsWhere(session, "BATCH", "purunq", pl::testing::kPurchase, {"batch"});
  ASSERT_EQ(serials.size(), 2u);
  EXPECT_EQ(serials[0][0].asText(), "N1");
  // The stock of 2 grows by the 2 pieces bought.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), 4);
  // Now on sale: the pick of a sales invoice offers them.
  EXPECT_EQ(pl::offeredSerials(session, "S01", kPhone).size(), 5u);
}

TEST_F(LineScreens, ThePickRefusesToSaveWithoutASerial) {
  const pl::LineSaveResult line = addLine(sale, kInvoice, entry(pl::testing::kCharger, 1, 100));
  SerialPickCall call;
  call.unq21 = kInvoice;
  call.eunq21 = line.eunq;
  // No serial exists under this product code, so the pick has nothing to select and must refuse
  // the save even though one serial is expected.
  call.prd21 = "NOPROD";
  call.nos21 = 1;
  invbchadd pick(shell, sale, call);
  EXPECT_FALSE(pick.save());
  EXPECT_EQ(messages().back(), "Nothing to Save");
}

}  // namespace
}  // namespace orv::forms::inv
