// The medical and weight line entries and the due challan list, driven on
// a company's tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "forms/inv/duechallan.h"
#include "forms/inv/invbchadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/masters/master_list.h"
#include "programs/lines/line_save.h"
#include "programs/lines/serial_capture.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kCharger;
using pl::testing::kPack;

// The medical invoice header. It names kAgent as its salesman, which links it to the challan rows
// that some tests add.
constexpr const char* kMedSale = "000011";
constexpr const char* kAgent = "A00001";

// For literals in this test only: the parse result is dereferenced unchecked, so the text must be
// a valid decimal.
Decimal d(const char* text) { return *Decimal::parse(text); }

// Company with a medical and a weight sales invoice, driving one screen class in its two trade
// variants. Most windows open from inside choose() or save(), where onOpen plays the user, so a
// test sets onOpen and ui.messageAnswers before it makes those calls.
class TradeScreens : public pl::testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    modal.run = [this](QDialog& dlg) {
      opened.push_back(dlg.objectName().toStdString());
      if (onOpen) onOpen(dlg);
    };
    // bktype is what sets the two books apart, 3 for medical and 2 for weight.
    add("bk", {{"code", "S08"}, {"name", "MEDICAL SALES"}, {"bktype", 3}});
    add("bk", {{"code", "S07"}, {"name", "WEIGHT SALES"}, {"bktype", 2}});
    // Batch B-11 (6 boxes) priced 300 MRP, 240 sale, 200 purchase; B-12 (4) unpriced.
    add("rate", {{"code", "000000071"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"mrp", 300}, {"sprice", 240},
                 {"pvr", 200}, {"effdate", "20240101"}});
    // The batch points at its price row through f_mrate. B-12 below has no such link, and that is
    // what makes it unpriced.
    add("BATCH", {{"code", "000000011"}, {"batch", "B-11"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"qty", 6},
                  {"expiry", "20251231"}, {"f_mrate", "000000071"}});
    add("BATCH", {{"code", "000000012"}, {"batch", "B-12"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"qty", 4}});
    add("twslh", {{"unq", kMedSale}, {"f_mbook", "S08"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"f_magt", kAgent}});
    add("twslh", {{"unq", "000021"}, {"f_mbook", "S07"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}});
    // A piece weighs 0.25 by the product's dozwght, and rateon 2 goes with a line charged by
    // weight. The quantity of 20 is repeated in the pack and branch stock rows below and should be
    // changed together with them.
    add("prd", {{"code", "W00001"}, {"name", "WIRE"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"rateon", 2},
                {"dozwght", 0.25}, {"qty", 20}});
    add("mprdu", {{"code", "W00001"}, {"f_mpack", kPack}, {"f_ucmas", pl::testing::kPcs},
                  {"baseunit", pl::testing::kPcs}});
    add("mprdp", {{"code", "W00001"}, {"f_mpack", kPack}, {"f_ucmas", pl::testing::kPcs}, {"qty", 20}});
    add("tbrstk", {{"code", "000003"}, {"f_mprd", "W00001"}, {"f_mbrnch", "000001"}, {"qty", 20}});
    add("tpkstk", {{"f_mprd", "W00001"}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", 20}});
    medSale = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S08", "salinv");
    wSale = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S07", "salinv");
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // By default this is a new line, with ".." where a line key would go. To open a stored line
  // again, pass false and its key.
  LineHandOver call(const char* unq, bool addMode = true, const std::string& eunq = "..") {
    LineHandOver c;
    c.unq21 = unq;
    c.addmode21 = addMode;
    c.eunq21 = eunq;
    c.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return c;
  }
  // Goes down the screen as a user does: make, model, pack, tax. Each selection is followed by the
  // method for leaving that box, since that is where the lists and rates are filled. If a due
  // challan is waiting, the question about it and its list come up in here, before choose()
  // returns.
  void choose(invshowprdadd& screen, const char* product) {
    screen.cmbmake->setSeleval("010");
    screen.makeLeft();
    screen.cmbmodel->setSeleval(product);
    screen.modelChanged();
    screen.modelLeft();
    screen.packLeft();
    screen.taxLeft();
  }
  double batchQty(const char* code) { return number("BATCH", {{"code", code}}, "qty"); }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  std::function<void(QDialog&)> onOpen;
  programs::inv::DocumentContext medSale, wSale;
};

// B-11 is taken because it holds 6 against B-12's 4. Two sold and one free come to 2 x 240 = 480,
// yet three leave the batch, so 6 becomes 3.
TEST_F(TradeScreens, AMedicalLineTakesTheFullestBatchWithItsRatesAndMovesFreeGoodsToo) {
  invshowprdadd screen(shell, medSale, call(kMedSale), nullptr, LineVariant::Medical);
  EXPECT_EQ(screen.objectName().toStdString(), "invshowprdaddmd");
  choose(screen, kCharger);
  EXPECT_EQ(screen.entry().batch, "000000011") << "the largest stock first";
  screen.batchLeft();
  EXPECT_DOUBLE_EQ(screen.entry().rate, 240) << "a sales book takes the batch's sale rate";
  EXPECT_EQ(screen.entry().mrp, d("300"));
  EXPECT_FALSE(screen.lblolddetails->isHidden());
  // Compares only the fixed start of the text, 21 characters with a blank date, so the rest of the
  // label can change without breaking the check.
  EXPECT_EQ(screen.lblolddetails->text().toStdString().substr(0, 21), "Date:   /  /   | Bn: ") << "no earlier deal";
  screen.txtqty->setValue(engine::Value(2.0));
  screen.txtqtyf->setValue(engine::Value(1.0));
  screen.amountAgain();
  EXPECT_DOUBLE_EQ(screen.entry().amt, 480) << "free goods are not charged";
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(batchQty("000000011"), 3);
  EXPECT_EQ(screen.entry().qtyf, Decimal()) << "cleared for the next line";
  EXPECT_TRUE(screen.lblolddetails->isHidden());
  // The next line of the same product and pack shows this one as the party's last deal.
  screen.packLeft();
  EXPECT_NE(screen.lblolddetails->text().toStdString().find("Rate:     240.00"), std::string::npos)
      << screen.lblolddetails->text().toStdString();
}

TEST_F(TradeScreens, TheBatchRateFollowsTheBookAndTheChosenUnit) {
  // The fixture has sales books only, so the purchase side of the comparison gets its own book and
  // header here.
  add("bk", {{"code", "P08"}, {"name", "MEDICAL PURCHASE"}, {"bktype", 3}});
  add("tpurh", {{"unq", "000012"}, {"f_mbook", "P08"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                {"f_mas", "V10001"}});
  const auto medPurchase = programs::inv::routeDocument(session, programs::inv::DocumentKind::PUR, "P08", "incombill");
  struct Case {
    const char* name;
    bool sales;
    const char* unit;
    double rate;
  } cases[] = {
      {"sales book, boxes: the sale rate", true, pl::testing::kBox, 240},
      {"sales book, pieces of 12: a twelfth", true, pl::testing::kPcs, 20},
      {"purchase book, boxes: the purchase rate", false, pl::testing::kBox, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    invshowprdadd screen(shell, c.sales ? medSale : medPurchase, call(c.sales ? kMedSale : "000012"), nullptr,
                         LineVariant::Medical);
    choose(screen, kCharger);
    screen.cmbunit->setSeleval(c.unit);
    // Called again after the unit changes, because the rate is worked out for the chosen unit when
    // the batch is left.
    screen.batchLeft();
    EXPECT_NEAR(screen.entry().rate, c.rate, 1e-9);
    EXPECT_EQ(screen.entry().mrp, d("300"));
  }
  // An unpriced batch: MRP 0 and rate 0.
  invshowprdadd screen(shell, medSale, call(kMedSale), nullptr, LineVariant::Medical);
  choose(screen, kCharger);
  // B-12 has to be chosen by hand, as the screen proposes B-11 with its larger stock.
  screen.cmbbatch->setSeleval("000000012");
  screen.batchLeft();
  EXPECT_DOUBLE_EQ(screen.entry().rate, 0);
  EXPECT_EQ(screen.entry().mrp, Decimal());
}

TEST_F(TradeScreens, TheTaxListOffersTheCategoriesOfTheDocumentsEra) {
  add("stc", {{"code", "G18"}, {"name", "GST 18"}, {"ftype", "G"}, {"strate", 18}});
  struct Case {
    const char* name;
    bool apply;
    const char* from;
    // The invoice is dated 10 June 2024. A start in 2017 lies before it, so G18 is offered; one in
    // 2025 lies after it, so it is not. GSTAPPLY is on in all three cases, leaving the date to
    // decide.
    bool gst;
  } cases[] = {
      {"GST from a date before the invoice", true, "20170701", true},
      {"GST from a date after the invoice", true, "20250101", false},
      {"a blank GSTDATE is before every date: no GST era", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written before the screen is built, so its tax list is made under them.
    data::companyGlobals(session).GSTAPPLY = c.apply;
    data::companyGlobals(session).GSTDATE = c.from;
    invshowprdadd screen(shell, medSale, call(kMedSale), nullptr, LineVariant::Medical);
    screen.cmbtax->setSourcetype(3);
    screen.cmbtax->setSeleval("G18");
    // Selecting a code that the list does not hold sets notFound(), which makes this a test of
    // what is offered.
    EXPECT_EQ(!screen.cmbtax->notFound(), c.gst);
  }
}

TEST_F(TradeScreens, TheSalesmansDueChallanBecomesTheLineAndMovesNoStockAgain) {
  // The challan is in the name of the salesman in the invoice header and names B-12, the batch the
  // screen would not propose by itself. That way the batch seen later must have come from the
  // challan.
  add("topenl", {{"unq", "000005"}, {"eunq", "000000051"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"f_mbatch", "000000012"}, {"qty", 3}, {"f_magt", kAgent}, {"date", "20240601"}, {"psno", "7"}});
  ui.messageAnswers = {MsgAnswer::Yes};
  // Runs inside choose(): ticks the only row with Space and takes it over to the invoice.
  onOpen = [](QDialog& dlg) {
    auto& list = static_cast<duechallan&>(dlg);
    ASSERT_EQ(list.lstchallans->list1->rowCount(), 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(list.lstchallans->list1, &space);
    list.addToInvoice();
  };
  invshowprdadd screen(shell, medSale, call(kMedSale), nullptr, LineVariant::Medical);
  choose(screen, kCharger);
  EXPECT_EQ(opened, std::vector<std::string>{"duechallan"});
  ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Message).empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text, "Challan Issued to Sales Man, Convert into Bill");
  EXPECT_EQ(screen.challanLine(), "000000051");
  EXPECT_DOUBLE_EQ(screen.entry().qty, 3) << "the challan's due quantity";
  EXPECT_EQ(screen.entry().batch, "000000012") << "the challan's batch";
  // Taken after the challan has filled the line and just before the save. The goods left stock
  // when the challan was made, so billing them must change nothing here.
  const auto before = stockState();
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(stockState(), before);
  // The save ties both sides together: the challan line is marked as billed, and the new invoice
  // line keeps the challan line's key in bnunq.
  EXPECT_EQ(text("topenl", "eunq", "000000051", "bill"), "T");
  EXPECT_EQ(text("twsll", "eunq", saved.at(0).c_str(), "bnunq"), "000000051");
  EXPECT_EQ(screen.challanLine(), "") << "the next line is not from the challan";
}

// Two phones out on the agent's challan (as its save left them): the serial
// rows ticked in the due list make one line that asks for no serial.
TEST_F(TradeScreens, TickedChallanSerialsMakeOneLineWithTheirSerials) {
  const char* phone = pl::testing::kPhone;
  add("topenl", {{"unq", "000005"}, {"eunq", "000000052"}, {"f_mprd", phone}, {"f_mpack", kPack}, {"qty", 2},
                 {"f_magt", kAgent}, {"date", "20240601"}, {"psno", "7"}});
  for (const char* serial : {"000000001", "000000002"}) {
    // The ninth character of the serial is its last digit, so serial 000000001 gives the key
    // 0000000510 and 000000002 gives 0000000520. These are the keys challanSerials() returns
    // below.
    add("topnld", {{"unq", "000005"}, {"eunq", "000000052"}, {"erunq", std::string("00000005") + serial[8] + "0"},
                   {"f_mprd", phone}, {"f_mbatch", serial}, {"qty", 1}, {"f_magt", kAgent}, {"date", "20240601"},
                   {"psno", "7"}});
    engine::Table& b = pl::testing::tableOf(session, "BATCH");
    ASSERT_TRUE(rows::find(b, {{"code", serial}}, "code"));
    // Puts the phone in the state of one already given out: nothing left in the batch, and the
    // challan's number as its sale.
    b.replace({{"qty", engine::Value(0.0)}, {"saleunq", engine::Value("000005")}});
    b.flush();
  }
  ui.messageAnswers = {MsgAnswer::Yes};
  onOpen = [](QDialog& dlg) {
    auto* list = qobject_cast<duechallan*>(&dlg);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lstchallans->list1->rowCount(), 2);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Each row is made current before Space is sent, because the key ticks the current row.
    for (int row : {0, 1}) {
      list->lstchallans->list1->setCurrentRowIndex(row);
      QApplication::sendEvent(list->lstchallans->list1, &space);
    }
    list->addToInvoice();
  };
  invshowprdadd screen(shell, medSale, call(kMedSale), nullptr, LineVariant::Medical);
  choose(screen, phone);
  EXPECT_EQ(screen.challanSerials(), (std::vector<std::string>{"0000000510", "0000000520"}));
  EXPECT_DOUBLE_EQ(screen.entry().qty, 2) << "a piece a ticked serial";
  EXPECT_EQ(screen.entry().batch, "000000001");
  const auto before = stockState();
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened, std::vector<std::string>{"duechallan"}) << "no serial capture";
  // prd is the first table in the stockState() snapshot, hence at(0). Only that table is compared
  // here.
  EXPECT_EQ(pl::testing::wholeTable(session, "prd"), before.at(0)) << "no stock moved";
  ASSERT_EQ(saved.size(), 1u);
  // One stored line carries both serials, so the quantity of 2 is spread over two serial rows.
  EXPECT_EQ(pl::serialRows(session, medSale, saved[0]).size(), 2u);
  EXPECT_EQ(text("topenl", "eunq", "000000052", "bill"), "T");
  EXPECT_TRUE(screen.challanSerials().empty()) << "the next line is not from the challan";
}

// A serial product on a weight invoice takes its serial through the pick.
TEST_F(TradeScreens, AWeightLineOfASerialProductOpensTheSerialPick) {
  ui.messageAnswers = {MsgAnswer::Yes};
  // Opens during save(), not during choose(). It takes the second phone, and the serial must then
  // carry this invoice's number in saleunq.
  onOpen = [](QDialog& dlg) {
    auto* pick = qobject_cast<invbchadd*>(&dlg);
    ASSERT_NE(pick, nullptr);
    pick->cmbserial->setSeleval("000000002");
    EXPECT_TRUE(pick->save());
  };
  invshowprdadd screen(shell, wSale, call("000021"), nullptr, LineVariant::Weight);
  choose(screen, pl::testing::kPhone);
  screen.txtqty->setValue(engine::Value(1.0));
  screen.txtrate->setValue(engine::Value(5000.0));
  screen.amountAgain();
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened, std::vector<std::string>{"invbchadd"});
  EXPECT_EQ(text("BATCH", "code", "000000002", "saleunq"), "000021");
  // One phone sold must lower the stock by one. If the line moved it as well as its serial row,
  // the figure would be 0.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", pl::testing::kPhone}}, "qty"), 1) << "moved once, by the serial row";
}

TEST_F(TradeScreens, AWeightLineTotalsItsGridAndReopensWithItsOwnUnitWeight) {
  invshowprdadd screen(shell, wSale, call("000021"), nullptr, LineVariant::Weight);
  EXPECT_EQ(screen.objectName().toStdString(), "invshowprdaddwt");
  choose(screen, "W00001");
  EXPECT_EQ(screen.entry().unitwt, d("0.25")) << "the product's weight of a piece";
  EXPECT_EQ(screen.lbllastcost->text().toStdString(), "Bn:, Rate:0.00");
  screen.txtqty->setValue(engine::Value(12.0));
  screen.weightAgain();
  EXPECT_EQ(screen.entry().weight, d("3")) << "12 at 0.250";
  // The grid replaces what the unit weight gave.
  screen.txtunitwt->setValue(engine::Value(0.0));
  screen.setPieces({{d("3"), d("2.5")}, {d("1"), d("1.25")}});
  screen.piecesAgain();
  screen.txtrate->setValue(engine::Value(40.0));
  screen.amountAgain();
  EXPECT_DOUBLE_EQ(screen.entry().qty, 4);
  EXPECT_EQ(screen.entry().weight, d("8.75"));
  EXPECT_DOUBLE_EQ(screen.entry().amt, 350) << "by weight";
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);

  // Opened again the line shows its own unit weight (0) and pieces; leaving
  // "Qty" changes neither weight nor amount.
  invshowprdadd edit(shell, wSale, call("000021", false, saved[0]), nullptr, LineVariant::Weight);
  EXPECT_EQ(edit.entry().unitwt, Decimal());
  EXPECT_EQ(edit.pieces()[0], (pl::PieceWeight{d("3"), d("2.5")}));
  EXPECT_EQ(edit.pieces()[1], (pl::PieceWeight{d("1"), d("1.25")}));
  EXPECT_EQ(edit.pieces().size(), 101u) << "the stored rows and blank ones up to 101";
  // Leaving the model box must not bring back the product's 0.25. If it did, 4 pieces would weigh
  // 1 instead of 8.75 and the amount would fall to 40.
  edit.modelLeft();
  edit.weightAgain();
  EXPECT_EQ(edit.entry().weight, d("8.75"));
  EXPECT_DOUBLE_EQ(edit.entry().amt, 350);
}

// The weight screen's lists: product and pack with the working branch's
// stock and stock weight (three places), and five price columns.
TEST_F(TradeScreens, TheWeightListsShowStockAndStockWeightAndFivePriceColumns) {
  engine::Table& branch = pl::testing::tableOf(session, "tbrstk");
  ASSERT_TRUE(rows::find(branch, {{"f_mprd", "W00001"}, {"f_mbrnch", "000001"}}, "prd"));
  // The branch row gets 5.125 and the pack row below gets 5, so the two lists show which table
  // each takes its stock weight from.
  branch.replace({{"weight", engine::Value(5.125)}});
  engine::Table& pack = pl::testing::tableOf(session, "tpkstk");
  ASSERT_TRUE(rows::find(pack, {{"f_mprd", "W00001"}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}}, "prd"));
  pack.replace({{"weight", engine::Value(5.0)}});
  // Five different figures, so a column showing the wrong field is noticed. The last, sv, is the
  // tax between svatpaid 12 and sprice 11.
  add("rate", {{"code", "000000081"}, {"f_mprd", "W00001"}, {"f_mpack", kPack}, {"pv", 10}, {"pvr", 9},
               {"svatpaid", 12}, {"sprice", 11}, {"sv", 1}, {"effdate", "20240101"}});
  invshowprdadd screen(shell, wSale, call("000021"), nullptr, LineVariant::Weight);
  choose(screen, "W00001");
  // The row is found through the selection choose() made, so the check does not depend on where
  // WIRE stands in the list.
  const int row = screen.cmbmodel->List1->currentRowIndex();
  ASSERT_GE(row, 0);
  EXPECT_EQ(engine::trimmed(screen.cmbmodel->List1->cellText(row, 0)), "WIRE");
  EXPECT_EQ(engine::trimmed(screen.cmbmodel->List1->cellText(row, 1)), "20.00");
  EXPECT_EQ(engine::trimmed(screen.cmbmodel->List1->cellText(row, 2)), "5.125");
  const int packRow = screen.cmbpack->List1->currentRowIndex();
  ASSERT_GE(packRow, 0);
  EXPECT_EQ(engine::trimmed(screen.cmbpack->List1->cellText(packRow, 1)), "20.00");
  EXPECT_EQ(engine::trimmed(screen.cmbpack->List1->cellText(packRow, 2)), "5.000");
  ASSERT_GE(screen.lstprices->list1->rowCount(), 1);
  EXPECT_EQ(screen.lstprices->list1->columnCount(), 5);
  EXPECT_EQ(engine::trimmed(screen.lstprices->list1->cellText(0, 4)), "1.00") << "the fifth column is the VAT amount";
}

TEST_F(TradeScreens, TheTradeScreensCloseOnEscAndCtrlWMovesBetweenGridAndQty) {
  for (LineVariant v : {LineVariant::Medical, LineVariant::Weight}) {
    invshowprdadd screen(shell, v == LineVariant::Medical ? medSale : wSale,
                         call(v == LineVariant::Medical ? kMedSale : "000021"), nullptr, v);
    // Focus moves only in a shown window, so this test shows the screen where the others work it
    // hidden.
    screen.show();
    if (v == LineVariant::Weight) {
      screen.txtqty->setFocus();
      QApplication::processEvents();
      QKeySequence seq(Qt::CTRL | Qt::Key_W);
      for (QShortcut* s : screen.findChildren<QShortcut*>())
        if (s->key() == seq) emit s->activated();
      // The grid may pass the focus on to a cell editor inside it, so a focused child counts too.
      EXPECT_TRUE(screen.wtdtl->hasFocus() || screen.wtdtl->isAncestorOf(QApplication::focusWidget()));
    }
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc goes to the dialog itself, so the result does not depend on which box holds the focus.
    QApplication::sendEvent(&screen, &esc);
    EXPECT_EQ(screen.result(), QDialog::Rejected);
  }
}

}  // namespace
}  // namespace orv::forms::inv
