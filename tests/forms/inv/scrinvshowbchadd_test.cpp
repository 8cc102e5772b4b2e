// The serial lists and pick of return lines and the link of a party return
// to its bill, driven on a company's tables: the return line screen opens
// the list and then the link; the list counts, asks and warns; the pick
// offers the sold serials; the link copies the chosen sale, stores its
// values and is refused beyond what the bill sold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "forms/inv/invbchadd.h"
#include "forms/inv/invshowbchadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/scrinvshowretadd.h"
#include "forms/masters/master_list.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kCharger;
using pl::testing::kInvoice;
using pl::testing::kNote;
using pl::testing::kPhone;

constexpr const char* kPartyNote = "000021";
constexpr const char* kA1 = "000000001";

class ReturnSerialScreens : public pl::testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    modal.run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (auto it = onOpen.find(d.objectName().toStdString()); it != onOpen.end()) it->second(d);
    };
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
    engine::Table& h = programs::inv::testing::tableOf(session, "tpurh");
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    party = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = programs::inv::routeDocument(session, programs::inv::DocumentKind::PCR, "PCR", "partycrdr");
    // A1 sold on the invoice (bill 12 of 10/06/2024) with two chargers,
    // the invoice totalled; the notes' lines totalled as their screens do.
    const pl::LineSaveResult phone = addLine(sale, kInvoice, entry(kPhone, 1, 5000));
    EXPECT_TRUE(pl::addSerialRow(session, sale, kInvoice, phone.eunq, kA1, 1));
    soldCharger = addLine(sale, kInvoice, entry(kCharger, 2, 100)).eunq;
    handOffs.totals = programs::notes::storedFooterTotals;
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::string returnLine(const programs::inv::DocumentContext& c, const char* product, double qty) {
    pl::LineEntry e = entry(product, qty, 100);
    e.make = "";
    e.category = "";
    const char* unq = c.kind == programs::inv::DocumentKind::SCR ? kPartyNote : kNote;
    const pl::LineSaveResult r =
        pl::saveLine(session, c, unq, e, pl::LineMode::Add, "", pl::returnLineRules(c.kind), handOffs);
    EXPECT_TRUE(r.saved) << ::testing::PrintToString(messages());
    return r.eunq;
  }
  SerialPickCall listCall(const std::string& eunq, int nos, const char* unq = kPartyNote) {
    SerialPickCall call;
    call.unq21 = unq;
    call.eunq21 = eunq;
    call.prd21 = kPhone;
    call.nos21 = nos;
    return call;
  }
  void press(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened;
  std::map<std::string, std::function<void(QDialog&)>> onOpen;
  programs::inv::DocumentContext party, supplier;
  std::string soldCharger;
};

// The bill first, before the line is written (its quantity checked against
// the bill there), then the serial list and the pick of the saved line.
TEST_F(ReturnSerialScreens, TheReturnLineOpensTheLinkThenTheListAndThePick) {
  ui.messageAnswers = {MsgAnswer::Yes};  // "Entry Completed Exit "
  onOpen["scrinvshowbchadd"] = [this](QDialog& d) {
    auto* list = qobject_cast<invshowbchadd*>(&d);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows(), 0);  // opened empty, it waits for Add
    EXPECT_FALSE(list->cmdedit->isEnabled());
    EXPECT_FALSE(list->cmddel->isEnabled());
    list->addRow();
  };
  onOpen["scrinvbchadd"] = [](QDialog& d) {
    auto* pick = qobject_cast<invbchadd*>(&d);
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(pick->cmbserial->cursor()->count(), 1u);  // only A1, the one sold
    pick->cmbserial->setSeleval(kA1);
    EXPECT_TRUE(pick->save());
  };
  onOpen["scrinvshowretadd"] = [this](QDialog& d) {
    auto* link = qobject_cast<scrinvshowretadd*>(&d);
    ASSERT_NE(link, nullptr);
    engine::Table& lines = programs::inv::testing::tableOf(session, "twsll");
    EXPECT_FALSE(rows::find(lines, {{"f_mbook", "SCR"}, {"f_mprd", kPhone}})) << "no line before its bill";
    ASSERT_EQ(link->bills().size(), 1u);
    link->listLeft();
    EXPECT_EQ(link->txtbn->text().toStdString(), "12");
    link->txtdesa->setText("  SCREEN CRACKED");
    EXPECT_TRUE(link->save());
  };
  LineHandOver h;
  h.unq21 = kPartyNote;
  h.addmode21 = true;
  invshowprdadd screen(shell, party, h, nullptr, LineVariant::Return);
  screen.cmbmake->setSeleval("010");
  screen.makeLeft();
  screen.cmbmodel->setSeleval(kPhone);
  screen.modelChanged();
  screen.modelLeft();
  screen.packLeft();
  screen.txtqty->setValue(engine::Value(1.0));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened, (std::vector<std::string>{"scrinvshowretadd", "scrinvshowbchadd", "scrinvbchadd"}));
  EXPECT_EQ(number("BATCH", {{"code", kA1}}, "qty"), 1);
  EXPECT_EQ(text("BATCH", "code", kA1, "purunq"), kPartyNote);
  engine::Table& lines = programs::inv::testing::tableOf(session, "twsll");
  ASSERT_TRUE(rows::find(lines, {{"f_mbook", "SCR"}, {"f_mprd", kPhone}}));
  EXPECT_EQ(lines.trimmed("sr_bn"), "12");
  EXPECT_EQ(lines.trimmed("sr_bndt"), "20240610");
  EXPECT_EQ(lines.trimmed("desa"), "SCREEN CRACKED");
}

TEST_F(ReturnSerialScreens, TheListCountsQuantitiesAsksWhenCompleteAndF10LeavesNoLineShort) {
  const std::string line = returnLine(party, kPhone, 2);
  struct Case {
    const char* name;
    int extraRows;  // rows of 1 stored beside A1's
    const char* exitMessage;
    bool f10Leaves;
  } cases[] = {
      {"one row of a line of 2", 0, "TOTAL SERIAL NOS NOT ENTERD, ENTRY INCOMPLETE", false},
      {"three rows of a line of 2", 2, "EXTRA SERIAL ENTERD, ENTRY INCOMPLETE", true},
  };
  ASSERT_TRUE(pl::addSerialRow(session, party, kPartyNote, line, kA1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.extraRows; ++i)
      add("twsld", {{"unq", kPartyNote}, {"eunq", line}, {"erunq", "000000009" + std::to_string(i)},
                    {"f_mbatch", "000000002"}, {"qty", -1}, {"f_mbook", "SCR"}});
    ui.calls.clear();
    invshowbchadd list(shell, party, listCall(line, 2));
    EXPECT_EQ(list.objectName().toStdString(), "scrinvshowbchadd");
    EXPECT_EQ(list.lblentered->text().toStdString(), std::to_string(1 + c.extraRows));
    EXPECT_FALSE(list.exitList());
    EXPECT_EQ(messages(), std::vector<std::string>{c.exitMessage});
    // F10 leaves with extra rows, saying so; short of the line it stays:
    // the credited line would otherwise bring back fewer serials than it credits.
    press(list, Qt::Key_F10);
    EXPECT_EQ(list.result(), c.f10Leaves ? QDialog::Rejected : 0);
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).back().title, c.f10Leaves ? "ORV:Warning" : "ORV:Error");
    EXPECT_EQ(messages().back(), c.exitMessage);
  }
  // A row of 2 on a line of 2 completes it: Add asks, No stays, Yes leaves.
  engine::Table& d = programs::inv::testing::tableOf(session, "twsld");
  for (d.goTop(); !d.eof(); d.skip())
    if (d.trimmed("eunq") == line && d.trimmed("f_mbatch") == "000000002") d.deleteRecord();
  ASSERT_TRUE(rows::find(d, {{"eunq", line}, {"f_mbatch", kA1}}));
  d.replace("qty", engine::Value(-2.0));
  d.flush();
  ui.calls.clear();
  ui.messageAnswers = {MsgAnswer::No, MsgAnswer::Yes};
  invshowbchadd list(shell, party, listCall(line, 2));
  EXPECT_EQ(list.rows(), 1);
  EXPECT_EQ(list.counted(), 2);
  list.addRow();
  EXPECT_NE(list.result(), QDialog::Accepted);
  list.addRow();
  EXPECT_EQ(list.result(), QDialog::Accepted);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Entry Completed Exit ", "Entry Completed Exit "}));
  EXPECT_TRUE(opened.empty());  // no pick opened
  ui.calls.clear();
  invshowbchadd again(shell, party, listCall(line, 2));
  press(again, Qt::Key_F10);
  EXPECT_TRUE(messages().empty());  // the count is right: no warning
}

TEST_F(ReturnSerialScreens, TheSupplierListPicksUnsoldSerials) {
  const std::string line = returnLine(supplier, kPhone, 1);
  onOpen["invbchadd"] = [](QDialog& d) {
    auto* pick = qobject_cast<invbchadd*>(&d);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->cmbserial->cursor()->count(), 2u);  // A2 and B1: not sold
    pick->cmbserial->setSeleval("000000002");
    EXPECT_TRUE(pick->save());
  };
  ui.messageAnswers = {MsgAnswer::Yes};
  invshowbchadd list(shell, supplier, listCall(line, 1, kNote));
  EXPECT_EQ(list.objectName().toStdString(), "pcrinvshowbchadd");
  list.addRow();
  EXPECT_EQ(opened, std::vector<std::string>{"invbchadd"});
  EXPECT_EQ(list.result(), QDialog::Accepted);
  EXPECT_EQ(text("BATCH", "code", "000000002", "saleunq"), kNote);
}

TEST_F(ReturnSerialScreens, ThePartyPickShowsStockKeepsQtyAndItsOwnSerialOnEdit) {
  // A second phone sold, so that two are offered.
  const pl::LineSaveResult second =
      pl::saveLine(session, sale, kInvoice, entry(kPhone, 1, 5000), pl::LineMode::Add, "", pl::generalLineRules(), {});
  ASSERT_TRUE(pl::addSerialRow(session, sale, kInvoice, second.eunq, "000000002", 1));
  const std::string line = returnLine(party, kPhone, 2);
  SerialPickCall call = listCall(line, 2);
  call.addmode21 = true;
  invbchadd pick(shell, party, call);
  EXPECT_EQ(pick.objectName().toStdString(), "scrinvbchadd");
  ASSERT_EQ(pick.cmbserial->cursor()->count(), 2u);
  pick.cmbserial->setSeleval(kA1);
  pick.txtqty->setValue(engine::Value(0.0));  // 0 counts as 1, stored -1
  ASSERT_TRUE(pick.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(pick.cmbserial->cursor()->count(), 1u);  // A1 no longer offered
  EXPECT_EQ(pick.txtqty->value().asNumber(), 0);     // "Qty" kept
  const std::vector<pl::SerialRow> rowsNow = pl::serialRows(session, party, line);
  ASSERT_EQ(rowsNow.size(), 1u);
  EXPECT_EQ(rowsNow[0].qty, -1);
  // Edit: A1 offered with its stock before this return (0).
  SerialPickCall edit = call;
  edit.addmode21 = false;
  edit.erunq21 = rowsNow[0].erunq;
  edit.batch21 = kA1;
  invbchadd editor(shell, party, edit);
  engine::Table* c = editor.cmbserial->cursor();
  ASSERT_NE(c, nullptr);
  std::map<std::string, std::string> stock;
  for (c->goTop(); !c->eof(); c->skip()) stock[c->trimmed("name")] = c->trimmed("stock");
  EXPECT_EQ(stock, (std::map<std::string, std::string>{{"A1", "0"}, {"A2", "0"}}));
}

TEST_F(ReturnSerialScreens, TheLinkCopiesTheChosenSaleAndExitWritesNothing) {
  const std::string line = returnLine(party, kCharger, 1);
  const auto before = programs::inv::testing::wholeTable(session, "twsll");
  struct Case {
    const char* name;
    const char* party;
    std::size_t bills;
    const char *bn, *date;
  } cases[] = {
      {"a party that never bought it: the boxes cleared", "R19999", 0, "", ""},
      {"the party's bill", "R10001", 1, "12", "20240610"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scrinvshowretadd link(shell, party, {kPartyNote, line, kCharger, c.party});
    EXPECT_EQ(link.windowTitle().toStdString(), "Sold Bills (Sales Retrun)");
    ASSERT_EQ(link.bills().size(), c.bills);
    link.txtbn->setText("OLD");
    link.txtamt->setValue(engine::Value(5.0));
    link.txtdesa->setText("KEPT");
    link.listLeft();
    EXPECT_EQ(link.typed().bn, c.bn);
    EXPECT_EQ(link.typed().date, c.date);
    EXPECT_EQ(link.typed().desa, "KEPT");
    if (c.bills == 0) { EXPECT_TRUE(link.typed().amt.isZero()); }
    // Esc is Exit: nothing written.
    press(link, Qt::Key_Escape);
    EXPECT_EQ(link.result(), QDialog::Rejected);
    EXPECT_EQ(programs::inv::testing::wholeTable(session, "twsll"), before);
  }
}

TEST_F(ReturnSerialScreens, TheLinkRefusesMoreThanTheBillSoldAndStays) {
  // The note's line of 3 chargers against the bill's 2.
  const std::string line = returnLine(party, kCharger, 3);
  scrinvshowretadd link(shell, party, {kPartyNote, line, kCharger, "R10001"});
  // The boxes take what their fields hold.
  EXPECT_EQ(link.txtbn->maxLength(), 10);
  EXPECT_EQ(link.txtdesa->maxLength(), 50);
  link.listLeft();
  EXPECT_FALSE(link.save());
  EXPECT_EQ(messages(), std::vector<std::string>{std::string(pl::kBeyondBill) + "12, left to return : 2.00"});
  EXPECT_NE(link.result(), QDialog::Accepted);
  EXPECT_EQ(pl::storedBillLink(session, party, line)->bn, "");
  // A date that is none is refused too; an earlier year's bill is taken.
  link.txtbndt->setValue(engine::Value::date(""));
  link.txtbndt->setText("31/02/20");
  EXPECT_FALSE(link.save());
  EXPECT_EQ(messages().back(), "Bill Date is not a date");
  link.txtbndt->setValue(engine::Value::date("20230610"));
  EXPECT_TRUE(link.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(pl::storedBillLink(session, party, line)->date, "20230610");
}

TEST_F(ReturnSerialScreens, AnEditOfALinkedLineTakesBackNoMoreThanTheBillHasLeft) {
  // Two lines of 1 against the bill's 2 chargers.
  const std::string first = returnLine(party, kCharger, 1);
  const std::string second = returnLine(party, kCharger, 1);
  for (const std::string& line : {first, second})
    ASSERT_TRUE(pl::saveBillLink(session, party, line, {"12", "20240610", Amount(), Amount(), ""}));
  const auto stored = programs::inv::testing::wholeTable(session, "twsll");
  LineHandOver h;
  h.unq21 = kPartyNote;
  h.addmode21 = false;
  h.eunq21 = first;
  invshowprdadd screen(shell, party, h, nullptr, LineVariant::Return);
  screen.txtqty->setValue(engine::Value(2.0));
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(messages(), std::vector<std::string>{std::string(pl::kBeyondBill) + "12, left to return : 1.00"});
  EXPECT_EQ(programs::inv::testing::wholeTable(session, "twsll"), stored);
  EXPECT_TRUE(opened.empty());
  // Back to 1 it is saved, and the link is offered again.
  ui.calls.clear();
  screen.txtqty->setValue(engine::Value(1.0));
  EXPECT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened, std::vector<std::string>{"scrinvshowretadd"});
}

}  // namespace
}  // namespace orv::forms::inv
