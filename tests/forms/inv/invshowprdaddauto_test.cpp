// The vehicle line entry, its vehicle details window and the multiple
// chassis pick, worked as a user works them, on a company's tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "controls/masters.h"
#include "data/company_globals.h"
#include "forms/inv/invautosalebchadd.h"
#include "forms/inv/invshowprdaddauto.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kPack;
using pl::testing::kPcs;

// Product code of the one vehicle model. The stock, batch and price rows below all hang on it, and
// so does every line the screens enter.
constexpr const char* kBike = "M00001";
constexpr const char* kVehSale = "000021";
constexpr const char* kVehPurchase = "000022";

// Sends the press straight to the widget and returns once it has been handled, so the caller can
// check the result on the next line. No release follows. The text matters for keys that type
// something, such as a digit in the pick's search; Return and F2 are sent without any.
void key(QWidget* w, int k, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

// Each vehicle gets the same engine text, so the chassis alone tells the rows apart. A default
// NewVehicle, with neither filled in, stands for a row the user left blank.
pl::NewVehicle typedVehicle(const char* chassis) {
  pl::NewVehicle v;
  v.chassis = chassis;
  v.engine = "E";
  return v;
}

// Company with one vehicle model, three chassis in stock, one sale and one purchase header. The
// tests build a screen on one of the two contexts, fill it through choose() and call save().
// Windows that open on the way are answered by onOpen or by the screen's own detailsWindow hook,
// so no test waits for a real user.
class VehicleScreens : public pl::testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    // Stands in for running a dialog modally: it notes the object name, lets onOpen act as the
    // user, and returns. With onOpen empty the dialog is only recorded. The handler runs inside
    // whichever screen call opened the dialog, so its checks happen before that call returns.
    modal.run = [this](QDialog& dlg) {
      opened.push_back(dlg.objectName().toStdString());
      if (onOpen) onOpen(dlg);
    };
    add("bk", {{"code", "S04"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    add("bk", {{"code", "P04"}, {"name", "VEHICLE PURCHASE"}, {"bktype", 4}});
    // The quantity of 3 is repeated in mprdp, prd, tbrstk and tpkstk and equals the three BATCH
    // rows of 1 each. Change one and the others must follow, or the stock no longer agrees with
    // the chassis on hand.
    add("mprdu", {{"code", kBike}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}});
    add("mprdp", {{"code", kBike}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"qty", 3}});
    add("prd", {{"code", kBike}, {"name", "BIKE 100"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"lotwise", true},
                {"qty", 3}});
    add("tbrstk", {{"code", "000003"}, {"f_mprd", kBike}, {"f_mbrnch", "000001"}, {"qty", 3}});
    add("tpkstk", {{"f_mprd", kBike}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", 3}});
    const char* chassis[] = {"CH-A", "CH-B", "CH-C"};
    // Gives codes 000000101 to 000000103 with pdino 10, 9 and 8, so ordering by PDI number is the
    // reverse of ordering by code.
    for (int i = 0; i < 3; ++i)
      add("BATCH", {{"code", "00000010" + std::to_string(i + 1)}, {"batch", chassis[i]}, {"f_mprd", kBike},
                    {"f_mpack", kPack}, {"purunq", "000009"}, {"qty", 1}, {"pdino", 10 - i}});
    add("twslh", {{"unq", kVehSale}, {"f_mbook", "S04"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}});
    add("tpurh", {{"unq", kVehPurchase}, {"f_mbook", "P04"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}});
    // Routed last, once the books and headers they refer to are in the tables.
    vehSale = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S04", "salinv");
    vehPurchase = programs::inv::routeDocument(session, programs::inv::DocumentKind::PUR, "P04", "incombill");
    // Forgets what the set-up itself recorded, so a test comparing messages() sees only its own.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Hand-over for a new line on the document unq. The callback writes into this fixture's saved
  // list, so the screen holding it must not outlive the test body.
  LineHandOver call(const char* unq) {
    LineHandOver c;
    c.unq21 = unq;
    c.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return c;
  }
  // Follows the user's order. Setting the model only selects it; modelLeft() then does the work of
  // leaving the box. Quantity and rate are typed after that, and amountAgain() comes last because
  // it works from both.
  void choose(invshowprdaddauto& screen, const char* qty, const char* rate) {
    screen.cmbmodel->setSeleval(kBike);
    screen.modelLeft();
    screen.txtqty->setText(qty);
    screen.txtrate->setText(rate);
    screen.amountAgain();
  }
  // Counts a document's lines in the given line table, tpurl for the purchase and twsll for the
  // sale.
  std::size_t linesOf(const char* alias, const char* unq) {
    return programs::inv::testing::rowsWhere(session, alias, "unq", unq, {"eunq"}).size();
  }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  std::function<void(QDialog&)> onOpen;
  programs::inv::DocumentContext vehSale, vehPurchase;
};

TEST_F(VehicleScreens, TheDetailsWindowOpensAgainUntilItsRowsMatchTheQuantity) {
  invshowprdaddauto screen(shell, vehPurchase, call(kVehPurchase));
  choose(screen, "3", "500");
  EXPECT_FALSE(screen.cmbchassis->isEnabled()) << "new vehicles are typed, not chosen";
  std::vector<std::size_t> rowsShown;
  int round = 0;
  // Plays the user at the details window. The first time it hands back two vehicles and a blank
  // row, so 2 filled rows stand against a quantity of 3 and save() must ask again.
  screen.detailsWindow = [&](std::vector<pl::NewVehicle> rows, bool pdi) -> std::optional<std::vector<pl::NewVehicle>> {
    EXPECT_TRUE(pdi);
    rowsShown.push_back(rows.size());
    ++round;
    if (round == 1) return std::vector<pl::NewVehicle>{typedVehicle("N-1"), typedVehicle("N-2"), {}};
    // Only the third row is filled here, because the first two must come back as they were typed.
    // If save() handed over fresh rows, N-1 and N-2 would be lost and the count would fail again.
    rows[2] = typedVehicle("N-3");
    return rows;
  };
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  EXPECT_EQ(rowsShown, (std::vector<std::size_t>{3, 3})) << "two rows kept and one blank row again";
  EXPECT_EQ(messages(), std::vector<std::string>{pl::kChassisMismatch});
  // A quantity of 3 becomes three stored lines, one for each vehicle, not one line of 3.
  EXPECT_EQ(screen.savedLines().size(), 3u);
  EXPECT_EQ(linesOf("tpurl", kVehPurchase), 3u);
  EXPECT_EQ(saved.size(), 1u) << "the entry screen is told once, of the last line";
  EXPECT_EQ(saved.back(), screen.savedLines().back());
}

// An empty optional from detailsWindow means Esc. After No, the two untouched rows are checked
// against a quantity of 2 and fail, the window opens again, and the second Esc is answered Yes.
// That makes three messages, and so three answers in the second case.
TEST_F(VehicleScreens, EscInTheDetailsWindowAsksAndYesStoresNothing) {
  struct Case {
    const char* name;
    std::vector<MsgAnswer> answers;
    std::vector<std::string> messages;
  } cases[] = {
      {"Esc and Yes", {MsgAnswer::Yes}, {pl::kExitWithoutSave}},
      {"Esc and No validates the rows, then Esc and Yes", {MsgAnswer::No, MsgAnswer::Ok, MsgAnswer::Yes},
       {pl::kExitWithoutSave, pl::kChassisMismatch, pl::kExitWithoutSave}},
  };
  const auto before = stockState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    ui.messageAnswers.assign(c.answers.begin(), c.answers.end());
    invshowprdaddauto screen(shell, vehPurchase, call(kVehPurchase));
    choose(screen, "2", "500");
    screen.detailsWindow = [](std::vector<pl::NewVehicle>, bool) { return std::optional<std::vector<pl::NewVehicle>>(); };
    EXPECT_FALSE(screen.save());
    EXPECT_EQ(messages(), c.messages);
    // Compared with a snapshot taken before the first case, so neither case may leave a trace in
    // stock.
    EXPECT_EQ(stockState(), before);
    EXPECT_EQ(linesOf("tpurl", kVehPurchase), 0u);
  }
}

TEST_F(VehicleScreens, ThePickIsWorkedWithSpaceAndSavedWithItsButton) {
  data::companyGlobals(session).instsrno1 = "KQ1110";
  struct Case {
    const char* name;
    int spaces;  // Space on the first rows, moving down after each
    std::vector<MsgAnswer> answers;
    std::size_t lines;
    std::vector<std::string> messages;
  } cases[] = {
      {"two ticked", 2, {}, 2, {}},
      {"none ticked and No", 0, {MsgAnswer::No}, 0, {pl::kExitWithoutSave}},
  };
  // The cases share the tables and depend on their order: the first sells two of the three
  // chassis, so the second starts with 2 lines stored and finds one chassis on offer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    ui.messageAnswers.assign(c.answers.begin(), c.answers.end());
    const std::size_t before = linesOf("twsll", kVehSale);
    invshowprdaddauto screen(shell, vehSale, call(kVehSale));
    // The typed quantity is 1, yet the first case ends with two lines: the ticks in the pick
    // decide how many are made.
    choose(screen, "1", "500");
    // Stays -1 if the pick never opens, which no case expects.
    int total = -1;
    onOpen = [&](QDialog& dlg) {
      auto* pick = dynamic_cast<invautosalebchadd*>(&dlg);
      ASSERT_NE(pick, nullptr);
      EXPECT_EQ(pick->lstchassis->list1->rowCount(), static_cast<int>(3 - before));
      for (int i = 0; i < c.spaces; ++i) {
        pick->lstchassis->list1->setCurrentRowIndex(i);
        key(pick->lstchassis->list1, Qt::Key_Space, " ");
      }
      // Read before the click, while the pick is still being worked; each tick adds one to the
      // total.
      total = static_cast<int>(pick->txttotal->value().asNumber());
      pick->cmdsave->click();
    };
    EXPECT_EQ(screen.save(), c.lines > 0);
    // The handler holds references to this pass's locals, so it is dropped before they go out of
    // scope.
    onOpen = nullptr;
    EXPECT_EQ(total, c.spaces);
    EXPECT_EQ(linesOf("twsll", kVehSale) - before, c.lines);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(VehicleScreens, ThePickSearchesByPdiNumberAsTheUserTypes) {
  // Given as 12, 1, 30 and listed as 1, 12, 30. Typing 1 lands on row 0, and the following 2 makes
  // the search text 12 and moves to row 1. Ticking that row yields the code "1", which belongs to
  // CH-12.
  std::vector<pl::OfferedVehicle> offered = {{"1", "CH-12", "E", 12}, {"2", "CH-1", "E", 1}, {"3", "CH-30", "E", 30}};
  invautosalebchadd pick(shell, offered);
  EXPECT_EQ(pick.lstchassis->list1->cellText(0, 0), "1") << "ordered by PDI number";
  key(pick.lstchassis->list1, Qt::Key_1, "1");
  EXPECT_EQ(pick.highlighted(), 0);
  key(pick.lstchassis->list1, Qt::Key_2, "2");
  EXPECT_EQ(pick.highlighted(), 1);
  EXPECT_EQ(pick.txtsearch->text().toStdString(), "12");
  pick.txtsearch->setText("7");
  key(pick.txtsearch, Qt::Key_Return);
  EXPECT_EQ(pick.lblnotfound->text().toStdString(), "Entry Not Found");
  EXPECT_EQ(pick.highlighted(), 1) << "the highlight stays";
  key(pick.lstchassis->list1, Qt::Key_Space, " ");
  EXPECT_EQ(pick.lblnotfound->text().toStdString(), "") << "gone at the next key";
  EXPECT_EQ(pick.pick().chosen(), std::vector<std::string>{"1"});
  // The tick is still there at this point, so the empty result comes from cancelling and not from
  // an empty pick.
  pick.cancelEntry();
  EXPECT_TRUE(pick.chosen().empty()) << "Cancel Entry hands nothing back";
}

TEST_F(VehicleScreens, F2OnTheChassisListOpensTheSerialMasterExceptOnASale) {
  data::companyGlobals(session).PDIENABLE = true;
  struct Case {
    const char* name;
    bool sale;
    std::size_t screens;
  } cases[] = {{"a purchase", false, 1}, {"a sale", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    invshowprdaddauto screen(shell, c.sale ? vehSale : vehPurchase, call(c.sale ? kVehSale : kVehPurchase));
    choose(screen, "1", "500");
    ASSERT_TRUE(screen.cmbchassis->isEnabled());
    controls::MasterHandover& h = controls::masterHandover(session);
    // Cleared after choose(), so whatever is found in the hand-over afterwards was put there by F2
    // alone.
    h.invkalias.clear();
    h.prdcode21.clear();
    key(screen.cmbchassis->Text1, Qt::Key_F2);
    // The serial master is asked for through the dispatcher with the line's
    // model and pack, a new serial; a sale asks nothing.
    EXPECT_EQ(h.invkalias, c.screens ? "bch" : "");
    EXPECT_EQ(h.prdcode21, c.screens ? kBike : "");
    if (c.screens) {
      EXPECT_EQ(h.pkcode21, kPack);
      EXPECT_TRUE(h.addmode);
    }
  }
}

TEST_F(VehicleScreens, TheNewestPriceRowPricesANewLineAndAChosenRowRepricesIt) {
  // Both rows carry 12 % tax: 45,000 x 1.12 = 50,400 and 50,000 x 1.12 = 56,000. The older row is
  // added first, so taking the first stored row would give the wrong price.
  add("rate", {{"code", "000000081"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"pvatpaid", 50400}, {"pvr", 45000},
               {"effdate", "20240101"}});
  add("rate", {{"code", "000000082"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"pvatpaid", 56000}, {"pvr", 50000},
               {"effdate", "20240301"}});
  invshowprdaddauto screen(shell, vehPurchase, call(kVehPurchase));
  screen.cmbmodel->setSeleval(kBike);
  screen.modelLeft();
  ASSERT_EQ(screen.lstprices->list1->rowCount(), 2);
  pl::VehicleLineEntry e = screen.entry();
  EXPECT_EQ(e.priceRow, "000000082") << "the newest row";
  EXPECT_EQ(e.netrate, Decimal::whole(56000));
  EXPECT_EQ(e.rate, Decimal::whole(50000)) << "56,000 with 12 % in it";
  // Choosing the older row prices the line by it.
  screen.lstprices->list1->setCurrentRowIndex(1);
  // Moving the row index from code is followed by the change handler explicitly, which is what
  // reprices the line. Row 1 is the older price because the list runs newest first.
  screen.lstprices->InteractiveChange();
  EXPECT_EQ(screen.entry().priceRow, "000000081");
  EXPECT_EQ(screen.entry().rate, Decimal::whole(45000));
}

TEST_F(VehicleScreens, TheDetailsCellsRefuseWhatTheFieldsCannotHold) {
  VehicleDetailsWindow window({typedVehicle("N-1")}, false);
  EXPECT_EQ(window.grid->columnCount(), 8) << "under KQ1108 no PDI columns";
  EXPECT_TRUE(window.typeCell(0, pl::VehicleCell::Mfg, "05/2024"));
  EXPECT_FALSE(window.typeCell(0, pl::VehicleCell::Mfg, "13/2024"));
  EXPECT_EQ(window.rows()[0].mfg, "05/2024") << "a refused text leaves the cell as it was";
  // The accepted text is stored trimmed and in capitals, so " red " becomes RED.
  EXPECT_TRUE(window.typeCell(0, pl::VehicleCell::Colour, " red "));
  EXPECT_EQ(window.rows()[0].colour, "RED");
  EXPECT_FALSE(window.typeCell(0, pl::VehicleCell::PdiNo, "5")) << "no PDI column to type in";
}

}  // namespace
}  // namespace orv::forms::inv
