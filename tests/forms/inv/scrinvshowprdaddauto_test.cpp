// The vehicle dealer's return line screen worked as a user works it: the
// lists it offers, the tax figures on leaving the category, a save in add
// mode that keeps the screen open for the next line, an edit to another
// product refused, and Esc leaving without a write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "controls/masters.h"
#include "data/company_globals.h"
#include "engine/text.h"
#include "forms/inv/scrinvshowprdaddauto.h"
#include "forms/masters/master_list.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/note_entry.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using pl::testing::kPack;
using pl::testing::kPcs;

// The bike is set up lotwise and has chassis rows, the part is not and has none. Most tests here
// turn on that difference.
constexpr const char* kBike = "M00001";
constexpr const char* kPart = "M00003";
// The bill on which SetUp sells one chassis, and below it the return note that the screens work
// on.
constexpr const char* kBill = "000021";
constexpr const char* kNoteKey = "000030";
// Both chassis start with quantity 1; SetUp then sells the second, so just that one can come back.
constexpr const char* kInStock = "000000101";
constexpr const char* kSold = "000000102";

// Collects the codes a list offers, in list order. A list without a cursor gives an empty result,
// so callers can treat unfilled and empty alike. It moves the list's cursor to the end.
std::vector<std::string> codesOf(controls::dropdownlst* list) {
  std::vector<std::string> out;
  engine::Table* c = list->cursor();
  if (c == nullptr) return out;
  for (c->goTop(); !c->eof(); c->skip()) out.push_back(c->trimmed("code"));
  return out;
}

// A vehicle dealer's company in which one chassis has already been sold and a return note is open
// for the same customer. Screens are built on `party`, and the keys they save are gathered in
// `lines`.
class VehicleReturnScreen : public pl::testing::LinesCompany {
 protected:
  // Builds stock first, then makes a real sale, then routes the return. The sale needs the
  // products, chassis and bill in place, and the return tests need its result.
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    modal.run = [](QDialog&) {};
    data::CompanyGlobals& g = data::companyGlobals(session);
    // Four places explain the expected rates below: 1000 / 1.12 = 892.857142... is rounded to
    // 892.8571 and shown as 892.85710.
    g.VATRTROUND = 4;
    g.QTYDECIMAL = 9;
    add("bk", {{"code", "S05"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("mas", {{"code", "R10001"}, {"name", "RIDER"}});
    // The customer outside the state, used to show that the party and not just the category
    // decides between VAT and CST.
    add("mas", {{"code", "R20001"}, {"name", "FAR RIDER"}, {"outofstat", true}});
    add("stc", {{"code", "T14"}, {"name", "CST 2%"}, {"strate", 14}, {"cst", 2}, {"ftype", "G"}});
    // The same quantity of 2 is entered for pack, branch and pack stock, and again in the product
    // rows below, so the stock tables agree before the sale.
    for (const char* p : {kBike, kPart}) {
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"qty", 2}});
      add("tbrstk", {{"code", p == kBike ? "000003" : "000004"}, {"f_mprd", p}, {"f_mbrnch", "000001"}, {"qty", 2}});
      add("tpkstk", {{"f_mprd", p}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", 2}});
    }
    add("prd", {{"code", kBike}, {"name", "BIKE 100"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"lotwise", true},
                {"qty", 2}});
    add("prd", {{"code", kPart}, {"name", "MIRROR"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"qty", 2}});
    add("BATCH", {{"code", kInStock}, {"batch", "CH-A"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"purunq", "000009"},
                  {"qty", 1}});
    add("BATCH", {{"code", kSold}, {"batch", "CH-B"}, {"f_mprd", kBike}, {"f_mpack", kPack}, {"purunq", "000009"},
                  {"qty", 1}});
    add("twslh", {{"unq", kBill}, {"f_mbook", "S05"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "        31"}});
    add("twslh", {{"unq", kNoteKey}, {"f_mbook", "SCR"}, {"date", "20240615"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "CN1"}, {"crdtype", 1}});
    // Sells kSold through the program's own save rather than by writing rows, so that the stock
    // and the sales line are what a return would find in use.
    const auto sales = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S05", "salinv");
    pl::VehicleLineEntry e;
    e.product = kBike;
    e.pack = kPack;
    e.unit = kPcs;
    e.category = "T12";
    e.qty = Decimal::whole(1);
    e.rate = Decimal::whole(50000);
    e.vehicle = kSold;
    // A failure here is fatal: it ends SetUp, and the test framework then skips the test body.
    ASSERT_TRUE(pl::saveVehicleLines(session, sales, kBill, e, pl::LineMode::Add, "", {}, {}, handOffs).saved);
    party = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "SCR", "crdrdealer");
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Hands over the return note with its book filled in; \"..\" stands for no line key in add mode.
  // The callback records the key of each saved line in the fixture.
  LineHandOver call(bool add = true, const std::string& eunq = "..") {
    LineHandOver c;
    c.unq21 = kNoteKey;
    c.bkcode21 = "SCR";
    c.bksubtype = "SCR";
    c.addmode21 = add;
    c.eunq21 = eunq;
    c.lineSaved = [this](const std::string& saved) { lines.push_back(saved); };
    return c;
  }
  // Rewrites the customer on the stored note, so it has to be called before the screen that should
  // see the change is built. The ASSERT leaves this helper only, not the calling test.
  void setParty(const char* code) {
    engine::Table& h = programs::inv::testing::tableOf(session, "twslh");
    ASSERT_TRUE(rows::find(h, {{"unq", kNoteKey}}, "unq"));
    h.replace("f_mas", engine::Value(code));
    h.flush();
  }

  Shell shell{forms::shellOf(session)};
  programs::inv::DocumentContext party;
  std::vector<std::string> lines;
};

// Works the parts box both ways and then checks how the chosen product decides whether a chassis
// can be named.
TEST_F(VehicleReturnScreen, ListsOfferVehiclesAndTheirSoldChassisAndEveryProductForParts) {
  scrinvshowprdaddauto screen(shell, party, call());
  EXPECT_EQ(screen.windowTitle().toStdString(), "Item Modification Window");
  struct Case {
    const char* name;
    bool parts;
    std::vector<std::string> products;
  } cases[] = {{"vehicles only", false, {kBike}}, {"parts S/R: every product", true, {kBike, pl::testing::kCharger, kPart}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.chkparts->setChecked(c.parts);
    const std::vector<std::string> offered = codesOf(screen.cmbmodel);
    // A count of exactly 1 also catches a product that is offered twice.
    for (const std::string& p : c.products) EXPECT_EQ(std::count(offered.begin(), offered.end(), p), 1) << p;
    EXPECT_EQ(std::count(offered.begin(), offered.end(), kPart), c.parts ? 1 : 0);
  }
  // The loop ended with the parts box ticked, which is why kPart can be chosen further down
  // without setting it again.
  screen.cmbmodel->setSeleval(kBike);
  screen.productLeft();
  EXPECT_TRUE(screen.cmbchassis->isEnabled());
  EXPECT_EQ(codesOf(screen.cmbchassis), std::vector<std::string>{kSold}) << "the chassis in stock is not offered";
  screen.cmbmodel->setSeleval(kPart);
  screen.productLeft();
  EXPECT_FALSE(screen.cmbchassis->isEnabled()) << "a part names no chassis";
}

// Each case sets customer and category, leaves the category, and expects the net rate of 1000
// divided by one plus the percentage found: 1000 / 1.02 = 980.3922 for the CST case.
TEST_F(VehicleReturnScreen, LeavingTheCategoryFillsVatOrCstAndWorksTheRate) {
  struct Case {
    const char* name;
    const char* party;
    const char* category;
    const char* vat;
    const char* cst;
    const char* rate;
  } cases[] = {
      {"in the state", "R10001", "T12", "12.00", "0.00", "892.85710"},
      {"out of state, no CST rate: the rate is left", "R20001", "T12", "0.00", "0.00", "1.00000"},
      {"a CST rate", "R10001", "T14", "0.00", "2.00", "980.39220"},
      {"tax-free", "R10001", "F01", "0.00", "0.00", "1000.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Done before the constructor runs, so that the screen opens on a note already carrying this
    // case's customer.
    setParty(c.party);
    scrinvshowprdaddauto screen(shell, party, call());
    screen.cmbmodel->setSeleval(kBike);
    screen.productLeft();
    // A recognisable starting rate. In the out-of-state case it must still be there afterwards; in
    // the others it must have been replaced.
    screen.txtrate->setText("1.00000");
    screen.txtqty->setText("1");
    screen.txtnetrate->setText("1000.00000");
    screen.cmbtax->setSeleval(c.category);
    screen.taxLeft();
    EXPECT_EQ(screen.txtvat->text().toStdString(), c.vat);
    EXPECT_EQ(screen.txtcst->text().toStdString(), c.cst);
    EXPECT_EQ(screen.txtrate->text().toStdString(), c.rate);
  }
}

// Saves a complete return of the sold chassis, checks what is kept and what is cleared, and then
// reopens the stored line to try a forbidden change.
TEST_F(VehicleReturnScreen, ASaveInAddModeStaysOpenForTheNextLineAndKeepsTheBill) {
  scrinvshowprdaddauto screen(shell, party, call());
  screen.show();
  screen.cmbmodel->setSeleval(kBike);
  screen.productLeft();
  screen.cmbchassis->setSeleval(kSold);
  screen.txtqty->setText("1");
  screen.txtrate->setText("50000");
  screen.txtnetrate->setText("56000");
  screen.txtbillno->setText("31");
  screen.txtbilldate->setValue(engine::Value("20240610"));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front(), screen.savedLine());
  // The chassis went from 1 to 0 with the sale in SetUp and is back at 1 after the return.
  EXPECT_EQ(number("BATCH", {{"code", kSold}}, "qty"), 1);
  // The bill number is stored as typed, without the leading blanks it has in the bill's own
  // header.
  EXPECT_EQ(text("twsll", "eunq", lines.front().c_str(), "sr_bn"), "31");
  EXPECT_EQ(screen.txtqty->text().toDouble(), 0);
  EXPECT_EQ(screen.txtbillno->text().toStdString(), "31");
  EXPECT_EQ(screen.txtbilldate->value().asText(), "20240610");
  EXPECT_EQ(engine::trimmed(screen.cmbmodel->seleval()), kBike);
  EXPECT_TRUE(codesOf(screen.cmbchassis).empty()) << "the chassis back in stock is offered no more";
  // The dialog has not been accepted, so it can take the next line.
  EXPECT_FALSE(screen.result() == QDialog::Accepted);
  // On its edit, another product is refused.
  scrinvshowprdaddauto edit(shell, party, call(false, lines.front()));
  EXPECT_EQ(engine::trimmed(edit.cmbmodel->seleval()), kBike);
  EXPECT_EQ(engine::trimmed(edit.cmbchassis->seleval()), kSold);
  // Parts must be allowed first, since otherwise kPart is not in the list; the refusal then comes
  // from the product change itself.
  edit.chkparts->setChecked(true);
  edit.cmbmodel->setSeleval(kPart);
  // Clears what was recorded so far, leaving the refusal as the one message to compare.
  ui.calls.clear();
  EXPECT_FALSE(edit.save());
  EXPECT_EQ(messages(), std::vector<std::string>{pl::kProductChangeRefused});
}

// Product, chassis and quantity are filled before Esc, so there is input to lose. The stock is
// compared with its state after the sale in SetUp.
TEST_F(VehicleReturnScreen, EscLeavesWithoutWriting) {
  const auto before = stockState();
  scrinvshowprdaddauto screen(shell, party, call());
  screen.cmbmodel->setSeleval(kBike);
  screen.productLeft();
  screen.cmbchassis->setSeleval(kSold);
  screen.txtqty->setText("1");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&screen, &esc);
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(stockState(), before);
}

// The note entry of a vehicle dealer finds this screen by the name it
// chooses for a return, and that name opens it.
TEST_F(VehicleReturnScreen, TheVehicleDealersNoteEntryOpensItForAReturn) {
  registerEntryScreens(session);
  std::vector<std::string> opened;
  // Replaces the silent runner from SetUp with one that notes which dialog would have been run.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) { opened.push_back(d.objectName().toStdString()); };
  const std::string name = programs::notes::noteLineScreen(programs::inv::DocumentKind::SCR, 1, 4, 2);
  auto& screens = documentScreens(session).lineScreens;
  const auto it = screens.find(name);
  // Ends the test if the chosen name has no entry, because the iterator is called through below.
  ASSERT_NE(it, screens.end()) << name;
  // The opener builds the screen and passes it to the modal runner, so the recorded object name
  // proves which screen came up.
  it->second(shell, party, call());
  EXPECT_EQ(opened, std::vector<std::string>{pl::kVehicleReturnScreen});
}

}  // namespace
}  // namespace orv::forms::inv
