// The medical trade's return line screens, driven on a company's tables:
// the batch list and its price row give MRP and the rate in the chosen
// unit, free goods alone make a line, the next line keeps its discount,
// scheme and choices, the purchase return has no discount boxes, an edited
// line shows its figures again; Tab reaches every enabled control, Esc
// writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/masters/master_list.h"
#include "programs/lines/medical_returns.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kBox;
using pl::testing::kNote;
using pl::testing::kPack;
using pl::testing::kPcs;

// The party's note is added by SetUp; the purchase return tests use kNote from the base fixture.
constexpr const char* kPartyNote = "000021";
constexpr const char* kTablet = "M00001";
// Batch A has a price row and stock of 20, batch B has no price row and stock of 3. The differing
// figures show which batch a value or movement came from.
constexpr const char* kBatchA = "000000031";
constexpr const char* kBatchB = "000000032";

// For well-formed literals only: the parse result is dereferenced without a check.
Decimal d(const char* text) { return *Decimal::parse(text); }

// A company selling one tablet in boxes and pieces from two batches, with a return note on each
// side. The screens are the same class as for plain returns, opened with the MedicalReturn
// variant.
class MedicalReturnScreens : public pl::testing::LinesCompany {
 protected:
  // Sets the company's globals and rows first and routes the two documents last, so that screens
  // built by the tests find all of it in place.
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    // Records which dialog would have opened and returns at once. One test reads this list to see
    // whether the bill link was asked for.
    modal.run = [this](QDialog& dlg) { opened.push_back(dlg.objectName().toStdString()); };
    data::companyGlobals(session).BUSSTYPE = 3;
    data::companyGlobals(session).QTYDECIMAL = 2;
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
    engine::Table& h = programs::inv::testing::tableOf(session, "tpurh");
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    add("stc", {{"code", "T05"}, {"name", "VAT 5"}, {"strate", 5}, {"cst", 0}});
    add("prd", {{"code", kTablet}, {"name", "TABLET"}, {"f_mcmpny", "010"}, {"f_mgrp", "003"}, {"f_mstcat", "T05"}});
    // Both units are based on the box, so a price per box can be turned into one per piece: 12 a
    // box of 12 is 1 a piece.
    for (const char* u : {kBox, kPcs})
      add("mprdu", {{"code", kTablet}, {"f_mpack", kPack}, {"f_ucmas", u}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdp", {{"code", kTablet}, {"f_mpack", kPack}, {"f_ucmas", kBox}});
    // Batch A priced 12 a box (MRP 15), batch B without a price row.
    add("rate", {{"code", "000000061"}, {"f_mprd", kTablet}, {"f_mpack", kPack}, {"svatpaid", 105}, {"netprice", 100},
                 {"schless", 2}, {"rcvless", 1}, {"pvatpaid", 84}, {"sprice", 12}, {"pvr", 9}, {"mrp", 15},
                 {"effdate", "20240101"}});
    add("BATCH", {{"code", kBatchA}, {"batch", "T-A"}, {"f_mprd", kTablet}, {"f_mpack", kPack}, {"qty", 20},
                  {"f_mrate", "000000061"}, {"expiry", "20261231"}});
    // Without f_mrate there is no price to look up, which is the case where MRP has to fall back
    // to 0.
    add("BATCH", {{"code", kBatchB}, {"batch", "T-B"}, {"f_mprd", kTablet}, {"f_mpack", kPack}, {"qty", 3}});
    party = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = programs::inv::routeDocument(session, programs::inv::DocumentKind::PCR, "PCR", "partycrdr");
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Describes a new line by default; pass addMode false and a stored key to edit. Saved keys are
  // appended to the fixture's list.
  LineHandOver call(const char* unq, bool addMode = true, const std::string& eunq = "..") {
    LineHandOver c;
    c.unq21 = unq;
    c.addmode21 = addMode;
    c.eunq21 = eunq;
    c.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return c;
  }
  // The chain as the user leaves each list: make, model, pack, unit, batch.
  void choose(invshowprdadd& screen, const char* unit, const char* batch) {
    screen.cmbmake->setSeleval("010");
    screen.makeLeft();
    screen.cmbmodel->setSeleval(kTablet);
    screen.modelChanged();
    screen.modelLeft();
    screen.packLeft();
    screen.cmbunit->setSeleval(unit);
    screen.taxLeft();
    screen.cmbbatch->setSeleval(batch);
    screen.batchLeft();
  }
  // Converts the stored text to a Decimal for an exact comparison. A line that cannot be found is
  // reported by its key.
  Decimal stored(const char* table, const std::string& eunq, const char* field) {
    engine::Table& t = programs::inv::testing::tableOf(session, table);
    EXPECT_TRUE(rows::find(t, {{"eunq", eunq}}, "eunq")) << eunq;
    return Decimal::ofStored(t.record().text(field));
  }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  programs::inv::DocumentContext party, supplier;
};

// Runs the same batch through both notes and both units. The sales side starts from the sale price
// of 12, the purchase side from the purchase rate of 9.
TEST_F(MedicalReturnScreens, TheBatchGivesMrpAndTheRateInTheChosenUnit) {
  struct Case {
    const char* name;
    bool partyNote;
    const char* unit;
    double rate;
  } cases[] = {
      {"sales return, a box: the batch's sale price", true, kBox, 12},
      {"sales return, a piece of the box of 12", true, kPcs, 1},
      {"purchase return, a box: the batch's purchase rate", false, kBox, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    invshowprdadd screen(shell, c.partyNote ? party : supplier, call(c.partyNote ? kPartyNote : kNote), nullptr,
                         LineVariant::MedicalReturn);
    // The expected name, caption and discount setting are looked up by document kind, so this test
    // checks that the screen follows that description.
    const pl::MedicalReturnSide side = pl::medicalReturnSide(c.partyNote ? party.kind : supplier.kind);
    EXPECT_EQ(screen.objectName().toStdString(), side.screen);
    EXPECT_EQ(screen.windowTitle().toStdString(), side.caption);
    choose(screen, c.unit, kBatchA);
    EXPECT_EQ(screen.txtmrp->value().asNumber(), 15);
    EXPECT_DOUBLE_EQ(screen.txtrate->value().asNumber(), c.rate);
    EXPECT_EQ(screen.txttaxrate->text().toStdString(), "VAT: 5.00%");
    EXPECT_EQ(screen.txtdisc->isVisibleTo(&screen), side.discounts);
    EXPECT_EQ(screen.txtsch->isVisibleTo(&screen), side.discounts);
    // A batch without a price row: MRP 0.
    screen.cmbbatch->setSeleval(kBatchB);
    screen.batchLeft();
    EXPECT_EQ(screen.txtmrp->value().asNumber(), 0);
  }
}

// Follows a line with free goods and no charged quantity through save, the prepared next line, and
// an edit that moves it to another batch.
TEST_F(MedicalReturnScreens, FreeGoodsAloneMakeALineAndTheNextKeepsDiscountSchemeAndChoices) {
  invshowprdadd screen(shell, party, call(kPartyNote), nullptr, LineVariant::MedicalReturn);
  choose(screen, kBox, kBatchA);
  // The quantity is left at 0; the 5 free boxes alone must be enough for Save to accept the line.
  screen.txtqtyf->setValue(engine::Value(5.0));
  screen.txtdisc->setValue(engine::Value(5.0));
  screen.cmbdisctype->setSeleval("2");
  screen.txtsch->setValue(engine::Value(3.0));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(stored("twsll", saved[0], "qty"), Decimal());
  // Free goods are stored negative like a charged quantity, and they move stock as well: batch A
  // goes from 20 to 25.
  EXPECT_EQ(stored("twsll", saved[0], "qtyf"), d("-5"));
  EXPECT_EQ(stored("twsll", saved[0], "mrp"), d("15"));
  EXPECT_EQ(number("BATCH", {{"code", kBatchA}}, "qty"), 25);
  EXPECT_EQ(opened, std::vector<std::string>{"scrinvshowretadd"}) << "the bill link, chosen before the save";
  // The next line: figures 0, discount, scheme, types and choices kept.
  for (controls::txt* box : {screen.txtqty, screen.txtqtyf, screen.txtmrp, screen.txtrate, screen.txtamt})
    EXPECT_EQ(box->value().asNumber(), 0) << box->objectName().toStdString();
  EXPECT_EQ(screen.txtdisc->value().asNumber(), 5);
  EXPECT_EQ(engine::trimmed(screen.cmbdisctype->seleval()), "2");
  EXPECT_EQ(screen.txtsch->value().asNumber(), 3);
  // Asks the screen for the line it would save next, which shows that the choices are still in
  // effect and not just displayed.
  const pl::LineEntry next = screen.entry();
  EXPECT_EQ(next.product, kTablet);
  EXPECT_EQ(next.batch, kBatchA);
  EXPECT_EQ(next.unit, kBox);

  // Edited, the line shows its figures and batch again and closes after Save.
  invshowprdadd edit(shell, party, call(kPartyNote, false, saved[0]), nullptr, LineVariant::MedicalReturn);
  EXPECT_EQ(edit.txtqtyf->value().asNumber(), 5);
  EXPECT_EQ(edit.txtmrp->value().asNumber(), 15);
  EXPECT_EQ(edit.entry().batch, kBatchA);
  // Changes batch and quantity together, so the edit has to undo the old movement in one batch and
  // post the new one in the other.
  edit.cmbbatch->setSeleval(kBatchB);
  edit.txtqty->setValue(engine::Value(2.0));
  ASSERT_TRUE(edit.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(edit.result(), QDialog::Accepted);
  // Batch A gives back the 5 free boxes, 25 - 5 = 20. Batch B receives 2 charged and the same 5
  // free, 3 + 2 + 5 = 10.
  EXPECT_EQ(number("BATCH", {{"code", kBatchA}}, "qty"), 20);
  EXPECT_EQ(number("BATCH", {{"code", kBatchB}}, "qty"), 10);
}

// On the supplier's side 2 boxes at the purchase rate of 9 make 18, and the batch falls from 20 to
// 18.
TEST_F(MedicalReturnScreens, APurchaseReturnStoresNoDiscountAndTakesStockOut) {
  invshowprdadd screen(shell, supplier, call(kNote), nullptr, LineVariant::MedicalReturn);
  choose(screen, kBox, kBatchA);
  screen.txtqty->setValue(engine::Value(2.0));
  screen.amountAgain();
  EXPECT_EQ(screen.txtamt->value().asNumber(), 18);
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(stored("tpurl", saved[0], "qty"), d("-2"));
  EXPECT_EQ(stored("tpurl", saved[0], "tdiscamt"), Decimal());
  // The tax percentage is still stored, here the 5 of category T05, although the discount is zero.
  EXPECT_EQ(stored("tpurl", saved[0], "plst"), d("5"));
  EXPECT_EQ(number("BATCH", {{"code", kBatchA}}, "qty"), 18);
  EXPECT_TRUE(opened.empty()) << "no bill link on a purchase return";
}

// Walks the focus with real Tab events on both layouts, then leaves by Esc with a quantity
// entered, and finally checks that both screens are registered.
TEST_F(MedicalReturnScreens, TabReachesEveryEnabledControlAndEscWritesNothing) {
  for (bool partyNote : {true, false}) {
    SCOPED_TRACE(partyNote ? "sales return" : "purchase return");
    const auto lines = programs::inv::testing::wholeTable(session, partyNote ? "twsll" : "tpurl");
    invshowprdadd screen(shell, partyNote ? party : supplier, call(partyNote ? kPartyNote : kNote), nullptr,
                         LineVariant::MedicalReturn);
    // The application has a focus widget only when a window is shown and active, so the events
    // must be processed before the walk begins.
    screen.show();
    screen.activateWindow();
    QApplication::processEvents();
    // Listed in the order in which Tab has to reach them. The discount and scheme controls are put
    // in between the rate and Save on the sales side, where they are visible.
    std::vector<QWidget*> want = {screen.cmbmake, screen.cmbmodel, screen.cmbpack, screen.cmbunit, screen.cmbbatch,
                                  screen.txtqty,  screen.txtqtyf,  screen.txtrate};
    if (partyNote) want.insert(want.end(), {screen.txtdisc, screen.cmbdisctype, screen.txtsch, screen.cmbschtype});
    want.insert(want.end(), {screen.cmdsave, screen.cmdexit});
    // The focus may sit on a child inside a control, such as the edit field of a list, so a
    // descendant counts as the control itself.
    const auto holds = [](QWidget* control, QWidget* w) { return w && (w == control || control->isAncestorOf(w)); };
    screen.cmbmake->setFocus();
    QApplication::processEvents();
    std::size_t reached = 0;
    // Other stops between the wanted ones are allowed, but the order is not negotiable, since the
    // index moves on only at the next wanted control. The limit of 60 steps ends the walk if one
    // is not reached.
    for (int i = 0; i < 60 && reached < want.size(); ++i) {
      QWidget* now = QApplication::focusWidget();
      if (holds(want[reached], now)) ++reached;
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      // When nothing has the focus the key goes to the screen, so the walk can go on.
      QApplication::sendEvent(now ? now : &screen, &tab);
      QApplication::processEvents();
    }
    // The name is looked up only if the walk fell short; with all controls reached, the index
    // would be past the end of the list.
    EXPECT_EQ(reached, want.size()) << "stopped before " << (reached < want.size() ? want[reached]->objectName().toStdString() : "");
    screen.txtqty->setValue(engine::Value(4.0));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&screen, &esc);
    EXPECT_EQ(screen.result(), QDialog::Rejected);
    EXPECT_EQ(programs::inv::testing::wholeTable(session, partyNote ? "twsll" : "tpurl"), lines);
  }
  // Indexing a missing name inserts an empty function, which the cast turns into false, so an
  // unregistered screen fails the check without an exception.
  DocumentScreens screens;
  registerMedicalReturnLineScreens(screens);
  for (auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR})
    EXPECT_TRUE(static_cast<bool>(screens.lineScreens[pl::medicalReturnSide(kind).screen]));
}

}  // namespace
}  // namespace orv::forms::inv
