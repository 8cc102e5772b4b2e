// The return line screens of notes, driven on a company's tables: the sales
// return works its rate from the tax-paid rate less the price row's less
// amounts, stores the quantity negative with its discount and brings stock
// in; the purchase return takes its percentages from the category and
// takes stock out; Exit writes nothing; Save and Exit are reached from the
// keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <map>

#include "../../controls/events.h"
#include "../../programs/lines/lines_fixture.h"
#include "controls/look_store.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/masters/master_list.h"
#include "programs/lines/return_lines.h"

namespace orv::forms::inv {
namespace {

namespace pl = programs::lines;
using programs::inv::testing::wholeTable;
using pl::testing::kCharger;
using pl::testing::kNote;
using pl::testing::kPack;

// Key of the sales-side note that SetUp adds to twslh. The purchase-side tests use kNote instead,
// whose header SetUp looks up in tpurh.
constexpr const char* kPartyNote = "000021";
constexpr const char* kCable = "C00002";

// Dereferences the parse result without a check, so it must be given a well-formed number. Tests
// use it to compare stored figures as exact decimals rather than doubles.
Decimal d(const char* text) { return *Decimal::parse(text); }

// Types `text` into `w` key by key, as the user does.
void typeInto(QWidget* w, const QString& text) {
  // The box receives the focus before the first key, as it would when a user enters it, so the
  // typing tests go through the box's own key handling instead of setValue.
  controls::testing::focusIn(w);
  controls::testing::typeText(w, text);
}

// A company with one note on each side, a cable with a known price row, and a recorder for saved
// line keys. Tests build a screen from `party` or `supplier`, fill it through its public controls,
// and then read the tables back to see what was stored.
class ReturnScreens : public pl::testing::LinesCompany {
 protected:
  // Rows go in before the two document contexts are routed, because routing names the book and the
  // user function that are added here. Tests that need other prices or another category change the
  // tables before they construct a screen.
  void SetUp() override {
    LinesCompany::SetUp();
    controls::LookStore::open(session, data::companyTableFile(data::companyGlobals(session), "csetup"));
    masters::ModalScreens& modal = session.part<masters::ModalScreens>();
    // Replacing the runner keeps a test from waiting on a modal dialog: the dialog's object name
    // is recorded and control returns at once.
    modal.run = [this](QDialog& dlg) { opened.push_back(dlg.objectName().toStdString()); };
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    // The function codes in these two rows are the ones handed to routeDocument below, one for the
    // party's note and one for the supplier's.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    add("twslh", {{"unq", kPartyNote}, {"f_mbook", "SCR"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
    // The purchase note's header comes from the base fixture, so it is changed in place rather
    // than added. It gets the same crdtype 1 as the party's note above, and the flush writes it
    // before a screen reads it.
    engine::Table& h = programs::inv::testing::tableOf(session, "tpurh");
    if (rows::find(h, {{"unq", kNote}}, "unq")) h.replace("crdtype", engine::Value(1));
    h.flush();
    // The cable: VAT 5 %, priced at 105 paid with SCH Less 2 and RCV Less 1.
    add("prd", {{"code", kCable}, {"name", "CABLE"}, {"f_mcmpny", "010"}, {"f_mgrp", "002"}, {"f_mstcat", "T01"}});
    add("mprdu", {{"code", kCable}, {"f_mpack", kPack}, {"f_ucmas", pl::testing::kBox},
                  {"baseunit", pl::testing::kBox}, {"stkround", 2}});
    add("mprdp", {{"code", kCable}, {"f_mpack", kPack}, {"f_ucmas", pl::testing::kBox}});
    // This row names no pack, which matters in the purchase test: there a second row with a pack
    // is added and is expected to win. The netprice equals the paid rate, so the expected 97 can
    // come only from taking off tax and both less amounts.
    add("rate", {{"code", "000000051"}, {"f_mprd", kCable}, {"svatpaid", 105}, {"netprice", 105}, {"schless", 2},
                 {"rcvless", 1}, {"pvatpaid", 84}, {"effdate", "20240101"}});
    // Holds both a 5 % strate and a 2 % cst, so a test can tell which of the two a screen shows
    // and which it divides the paid rate by.
    add("stc", {{"code", "T03"}, {"name", "CST 2%"}, {"strate", 5}, {"cst", 2}});
    party = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = programs::inv::routeDocument(session, programs::inv::DocumentKind::PCR, "PCR", "partycrdr");
    // Drops whatever the setup itself recorded, so that messages() in a test lists just what that
    // test caused.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Builds what a note screen hands to its line screen. The defaults describe a new line, with
  // \"..\" in place of a line key; an edit passes addMode false and the key of a stored line.
  LineHandOver call(const char* unq, bool addMode = true, const std::string& eunq = "..") {
    LineHandOver c;
    c.unq21 = unq;
    c.addmode21 = addMode;
    c.eunq21 = eunq;
    // The callback captures the fixture, which outlives the screens built in a test body. Each
    // successful save appends one key, so the size of `saved` also counts the saves.
    c.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return c;
  }
  // Walks the lists in the order a user leaves them, calling each leave handler by hand because
  // setSeleval only sets the value. The order matters: the model is picked after the make has been
  // left, and pack and tax are worked from the chosen model.
  void choose(invshowprdadd& screen, const char* product) {
    screen.cmbmake->setSeleval("010");
    screen.makeLeft();
    screen.cmbmodel->setSeleval(product);
    screen.modelChanged();
    screen.modelLeft();
    screen.packLeft();
    screen.taxLeft();
  }
  // Reads the field as text and converts it to a Decimal, so a stored -2.5 compares exactly. A
  // missing line is reported with EXPECT, since a function that returns a value cannot use ASSERT.
  Decimal stored(const char* table, const std::string& eunq, const char* field) {
    engine::Table& t = programs::inv::testing::tableOf(session, table);
    EXPECT_TRUE(rows::find(t, {{"eunq", eunq}}, "eunq")) << eunq;
    return Decimal::ofStored(t.record().text(field));
  }

  // Made from the session of the base fixture and passed by each test to the screens it opens.
  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  // The routed sales return and purchase return. Each screen must be given the context that
  // belongs to its note: `party` with kPartyNote, `supplier` with kNote.
  programs::inv::DocumentContext party, supplier;
};

// Follows one line through its life: added, cleared for the next, edited, and used as the starting
// point of another new line.
TEST_F(ReturnScreens, ASalesReturnTakesThePriceRowLessAmountsAndStoresTheLineNegative) {
  invshowprdadd screen(shell, party, call(kPartyNote), nullptr, LineVariant::Return);
  EXPECT_EQ(screen.objectName().toStdString(), "scrinvshowprdadd");
  EXPECT_EQ(screen.windowTitle().toStdString(), "Item Modification Window (SALES RETURN)");
  choose(screen, kCable);
  EXPECT_EQ(screen.txttaxrate->text().toStdString(), "VAT: 5.00%");
  // 105 paid at 5 % is 100, less 2 and 1: 97.
  EXPECT_DOUBLE_EQ(screen.entry().rate, 97);
  EXPECT_EQ(screen.schLess(), d("2"));
  EXPECT_EQ(screen.rcvLess(), d("1"));
  screen.txtqty->setValue(engine::Value(3.0));
  screen.txtdisc->setValue(engine::Value(2.0));
  // Setting values from code is followed by an explicit recalculation. The amount is 3 x 97 = 291,
  // so the discount of 2 is not taken off in this box.
  screen.amountAgain();
  EXPECT_DOUBLE_EQ(screen.txtamt->value().asNumber(), 291);
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);
  // The sign is turned on the quantity alone: 3 typed is stored as -3, while the discount is
  // stored as a positive total, 3 x 2 = 6.
  EXPECT_EQ(stored("twsll", saved[0], "qty"), d("-3"));
  EXPECT_EQ(stored("twsll", saved[0], "damt"), d("6"));
  EXPECT_EQ(stored("twsll", saved[0], "schless"), d("2"));
  EXPECT_EQ(text("twsll", "eunq", saved[0].c_str(), "f_mrate"), "000000051");
  // The cable was added without a quantity, so the 3 pieces returned are its whole stock.
  EXPECT_EQ(number("prd", {{"code", kCable}}, "qty"), 3);
  // Cleared for the next line, make and model kept.
  EXPECT_EQ(screen.txtqty->value().asNumber(), 0);
  EXPECT_EQ(screen.schLess(), Decimal());
  EXPECT_EQ(screen.entry().product, kCable);

  // Edited, it shows 3 and 2 again, and closes after Save.
  invshowprdadd edit(shell, party, call(kPartyNote, false, saved[0]), nullptr, LineVariant::Return);
  // The row holds -3, yet the box shows 3: the sign belongs to the table and not to what the user
  // sees or types.
  EXPECT_EQ(edit.txtqty->value().asNumber(), 3);
  EXPECT_EQ(edit.txtdisc->value().asNumber(), 2);
  EXPECT_EQ(edit.schLess(), d("2"));
  edit.txtqty->setValue(engine::Value(5.0));
  ASSERT_TRUE(edit.save());
  // The edit replaces the line's earlier effect instead of adding to it: 3 - 3 + 5 = 5, where a
  // second posting on top would give 8.
  EXPECT_EQ(number("prd", {{"code", kCable}}, "qty"), 5);
  EXPECT_EQ(edit.result(), QDialog::Accepted);

  // A new line starts on the make and model of the note's last line.
  invshowprdadd next(shell, party, call(kPartyNote), nullptr, LineVariant::Return);
  EXPECT_EQ(next.entry().product, kCable);
}

// Covers the supplier's side, where the percentages are shown in their own boxes and can be typed
// over, and where the VAT left in the box at Save is what the line stores.
TEST_F(ReturnScreens, APurchaseReturnTakesItsPercentagesFromTheCategoryAndStockOut) {
  engine::Table& prd = programs::inv::testing::tableOf(session, "prd");
  ASSERT_TRUE(rows::find(prd, {{"code", kCable}}, "code"));
  // The category is moved from T01 to T03 before the screen opens, since T03 is the one with a CST
  // rate to show.
  prd.replace("f_mstcat", engine::Value("T03"));
  prd.flush();
  add("rate", {{"code", "000000052"}, {"f_mprd", kCable}, {"f_mpack", kPack}, {"pvatpaid", 100}, {"netprice", 90},
               {"effdate", "20240301"}});
  invshowprdadd screen(shell, supplier, call(kNote), nullptr, LineVariant::Return);
  EXPECT_EQ(screen.objectName().toStdString(), "pcrinvshowprdadd");
  choose(screen, kCable);
  EXPECT_EQ(screen.txttaxrate->text().toStdString(), "CST: 2.00%");
  EXPECT_EQ(screen.txtcst->value().asNumber(), 2);
  // Only the pack's row is listed: paid 100 at 5 % gives 95.24.
  EXPECT_NEAR(screen.entry().rate, 95.24, 0.005);
  // Typing VAT clears CST on leaving it.
  screen.txtvat->setValue(engine::Value(5.0));
  // A value set from code does not count as leaving the box, so the leave handler is called
  // directly; it is the step that sets CST to 0.
  screen.txtvat->lostevent();
  EXPECT_EQ(screen.txtcst->value().asNumber(), 0);
  screen.txtqty->setValue(engine::Value(2.5));
  screen.txtdisc->setValue(engine::Value(3.0));
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(stored("tpurl", saved[0], "qty"), d("-2.5"));
  // The 5 typed into the VAT box reaches the line, and the discount is again a total: 2.5 x 3 =
  // 7.5.
  EXPECT_EQ(stored("tpurl", saved[0], "plst"), d("5"));
  EXPECT_EQ(stored("tpurl", saved[0], "damt"), d("7.5"));
  // Out: 2 boxes and 6 of the box's 12 pieces, in the stock notation.
  EXPECT_EQ(number("prd", {{"code", kCable}}, "qty"), -2.06);
  EXPECT_EQ(screen.txtvat->value().asNumber(), 5) << "the percentages stay for the next line";
}

// The captions the return layout moves or adds, by the control they name:
// the supplier's return shows its category list under "Tax Category" and
// the tax texts under "Tax"; the party's return shows neither percentage.
TEST_F(ReturnScreens, TheReturnLayoutsCaptionTheirControls) {
  // The shown captions naming `control` (a control may keep a hidden or
  // renamed caption besides).
  const auto captions = [](QWidget& screen, QWidget* control) {
    std::vector<std::string> texts;
    for (QLabel* l : screen.findChildren<QLabel*>())
      if (l->buddy() == control && !l->isHidden()) texts.push_back(l->text().toStdString());
    return texts;
  };
  const auto has = [](const std::vector<std::string>& texts, const char* caption) {
    return std::find(texts.begin(), texts.end(), caption) != texts.end();
  };
  {
    // The inner scope destroys the supplier's screen before the party's is built.
    invshowprdadd screen(shell, supplier, call(kNote), nullptr, LineVariant::Return);
    const struct {
      QWidget* control;
      const char* caption;
    } shown[] = {{screen.cmbtax, "Tax Category"}, {screen.txtvat, "VAT %"}, {screen.txtcst, "CST %"},
                 {screen.txtqty, "Qty"}, {screen.txtdisc, "Disc."}};
    for (const auto& c : shown) {
      SCOPED_TRACE(c.caption);
      EXPECT_TRUE(has(captions(screen, c.control), c.caption)) << ::testing::PrintToString(captions(screen, c.control));
    }
  }
  invshowprdadd screen(shell, party, call(kPartyNote), nullptr, LineVariant::Return);
  // An empty list means that no caption is left standing beside a percentage box which this layout
  // hides.
  EXPECT_TRUE(captions(screen, screen.txtvat).empty());
  EXPECT_TRUE(captions(screen, screen.txtcst).empty());
  EXPECT_TRUE(has(captions(screen, screen.txtqty), "Qty"));
}

TEST_F(ReturnScreens, RefusalsPutTheFocusAtFaultAndExitWritesNothing) {
  // Both tables are copied whole before a screen exists, so a changed, added or removed row would
  // show in the comparison at the end.
  const auto lines = wholeTable(session, "twsll");
  const auto prices = wholeTable(session, "rate");
  {
    invshowprdadd screen(shell, party, call(kPartyNote), nullptr, LineVariant::Return);
    choose(screen, kCable);
    screen.show();
    // The quantity is still 0 here, so Save must fail with exactly one message and leave the focus
    // on the box to be corrected.
    EXPECT_FALSE(screen.save());
    EXPECT_EQ(messages(), std::vector<std::string>{"Zero Quantity not acceptable"});
    EXPECT_EQ(screen.focusWidget(), screen.txtqty);
    // With a valid quantity the earlier refusal no longer applies, so the unchanged tables below
    // are owed to Esc and not to a line that could not be saved anyway.
    screen.txtqty->setValue(engine::Value(4.0));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&screen, &esc);
    EXPECT_EQ(screen.result(), QDialog::Rejected);
  }
  // Compared after the screen has been destroyed, so a write made while closing would be caught
  // too.
  EXPECT_EQ(wholeTable(session, "twsll"), lines);
  EXPECT_EQ(wholeTable(session, "rate"), prices);
  EXPECT_TRUE(saved.empty());
}

// Checks the limits of the number boxes on both sides. The percentage and sign checks run for the
// supplier alone, since the party's screen hides its VAT box.
TEST_F(ReturnScreens, TheBoxesTakeOnlyWhatTheFieldsHold) {
  struct Case {
    const char* name;
    bool partyNote;
    int qtyDecimals;
  } cases[] = {{"party: whole pieces", true, 0}, {"supplier: three places", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    invshowprdadd screen(shell, c.partyNote ? party : supplier, call(c.partyNote ? kPartyNote : kNote), nullptr,
                         LineVariant::Return);
    EXPECT_EQ(screen.txtqty->decimals(), c.qtyDecimals);
    EXPECT_EQ(screen.txtqty->integerDigits(), 5);
    for (controls::txt* box : {screen.txtrate, screen.txtnetrate, screen.txtdisc}) {
      EXPECT_EQ(box->decimals(), 2) << box->objectName().toStdString();
      EXPECT_EQ(box->integerDigits(), 7) << box->objectName().toStdString();
    }
    EXPECT_TRUE(screen.txtamt->isReadOnly());
    // The screen is not shown, so visibility is asked relative to it: this tells whether the box
    // would appear once the screen does.
    EXPECT_EQ(screen.txtvat->isVisibleTo(&screen), !c.partyNote);
    if (!c.partyNote) {
      // A percentage above 100 is undone as typed; a minus never stays.
      screen.txtvat->clear();
      typeInto(screen.txtvat, "120");
      EXPECT_EQ(screen.txtvat->value().asNumber(), 12) << "the 0 that makes 120 is refused";
      screen.txtvat->clear();
      typeInto(screen.txtvat, "100");
      // The limit is inclusive: exactly 100 may be typed.
      EXPECT_EQ(screen.txtvat->value().asNumber(), 100);
      screen.txtqty->clear();
      typeInto(screen.txtqty, "-4");
      EXPECT_EQ(screen.txtqty->value().asNumber(), 4);
    }
  }
}

// Checks where a new line takes its first product from: the line selected in the list if it
// belongs to this note, otherwise the note's last line.
TEST_F(ReturnScreens, ANewLineStartsOnTheLineSelectedInTheNotesList) {
  // Two lines on the note: the cable, then the charger.
  std::vector<std::string> keys;
  for (const char* product : {kCable, kCharger}) {
    pl::LineEntry e;
    e.product = product;
    e.pack = kPack;
    e.unit = pl::testing::kBox;
    e.qty = 1;
    e.rate = 10;
    // The lines are stored through the program layer, without a screen, and in a fixed order: the
    // charger is saved second and is therefore the last line.
    const pl::LineSaveResult r = pl::saveLine(session, party, kPartyNote, e, pl::LineMode::Add, "",
                                              pl::returnLineRules(party.kind), {});
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    keys.push_back(r.eunq);
  }
  LineHandOver listed = call(kPartyNote);
  // Points at the first line on purpose. If the selection were ignored, the screen would start on
  // the charger instead.
  listed.listLine = keys[0];
  invshowprdadd fromList(shell, party, listed, nullptr, LineVariant::Return);
  EXPECT_EQ(fromList.entry().product, kCable);
  invshowprdadd fromLast(shell, party, call(kPartyNote), nullptr, LineVariant::Return);
  EXPECT_EQ(fromLast.entry().product, kCharger);
  // A line of another note is not a start.
  LineHandOver other = call(kPartyNote);
  other.listLine = "999999999";
  invshowprdadd fromOther(shell, party, other, nullptr, LineVariant::Return);
  EXPECT_EQ(fromOther.entry().product, kCharger);
}

// The same stock of 10 is shown with five decimals on the party's note and three on the
// supplier's, so the text is compared and not the number.
TEST_F(ReturnScreens, TheModelListShowsTheBranchStockToTheBooksPlaces) {
  struct Case {
    bool partyNote;
    const char* want;
  } cases[] = {{true, "10.00000"}, {false, "10.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    invshowprdadd screen(shell, c.partyNote ? party : supplier, call(c.partyNote ? kPartyNote : kNote), nullptr,
                         LineVariant::Return);
    screen.cmbmake->setSeleval("010");
    screen.makeLeft();
    engine::Table* models = screen.cmbmodel->cursor();
    // The list has to be filled before it can be walked, so a null cursor ends the test here.
    ASSERT_NE(models, nullptr);
    std::map<std::string, std::string> stock;
    for (models->goTop(); !models->eof(); models->skip()) stock[models->trimmed("code")] = models->trimmed("stock");
    EXPECT_EQ(stock[kCharger], c.want);
    EXPECT_EQ(stock[kCable], "") << "no stock row: blank";
  }
}

TEST_F(ReturnScreens, BothScreensAreRegisteredUnderTheirNames) {
  DocumentScreens screens;
  registerReturnLineScreens(screens);
  for (auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR}) {
    const std::string name = pl::returnLineScreen(kind);
    // Stops before the lookup below, because at() throws on a name that is not registered.
    ASSERT_TRUE(screens.lineScreens.count(name)) << name;
    // A registered name could still hold an empty function; the cast shows that there is something
    // to call.
    EXPECT_TRUE(static_cast<bool>(screens.lineScreens.at(name)));
  }
}

}  // namespace
}  // namespace orv::forms::inv
