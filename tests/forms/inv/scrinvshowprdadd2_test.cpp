// The note money line screens on a test company: the opening of a new and
// an edited product line (proposals, the stored mode), the price proposal,
// the amount that follows every change while Save stores the recomputed
// one, the supplier's read-only category, "Zero Not Allowed", and the other
// line's narration, category, cursor and what the next line keeps.
#include "forms/inv/scrinvshowprdadd2.h"
#include "forms/inv/scrinvshowadd.h"
#include "programs/notes/note_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>

#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/text.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
namespace pn = programs::notes;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Fixture of the note line tests. SetUp fills one small company whose names sort differently from
// their codes, so a list that opens on the right entry must have sorted by name. A test then
// builds a screen from note() and handOver(), drives its boxes, and compares the table row found
// by the key the screen reported into `saved`.
class NoteLines : public ::testing::Test {
 protected:
  void SetUp() override {
    // The right goes into the data folder before the session opens the company from it.
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = "ADMIN";
    company.GSTAPPLY = true;
    // The notes below lie on both sides of this date: 10/06/2024 after it and 30/06/2017 one day
    // before it.
    company.GSTDATE = "20170701";
    session.globals().branchcode = "000000";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // A dialog opened modally returns at once here; a real modal loop would wait for input that no
    // test gives.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    // By name the order is T04, T12, T18, while the rows are added as T04, T18, T12. The `ftype`
    // of "G" tells the two GST categories from the VAT one, on which the expected first category
    // of a note depends.
    add("stc", {{"code", "T04"}, {"name", "A VAT 4"}, {"strate", 4}});
    add("stc", {{"code", "T18"}, {"name", "C GST 18"}, {"strate", 18}, {"ftype", "G"}});
    add("stc", {{"code", "T12"}, {"name", "B GST 12"}, {"strate", 12}, {"ftype", "G"}});
    add("cmp", {{"code", "002"}, {"name", "SAMSUNG"}});
    add("cmp", {{"code", "001"}, {"name", "NOKIA"}});
    add("mpack", {{"code", "000001"}, {"name", "PCS"}});
    add("mpack", {{"code", "000002"}, {"name", "BOX"}});
    add("ucmas", {{"code", "000001"}, {"name", "NOS"}});
    // CHARGER has the lower code but BATTERY sorts first by name, and their categories differ, so
    // a wrong model proposal also shows up as a wrong category.
    add("prd", {{"code", "000001"}, {"name", "CHARGER"}, {"f_mcmpny", "001"}, {"f_mstcat", "T18"}});
    add("prd", {{"code", "000002"}, {"name", "BATTERY"}, {"f_mcmpny", "001"}, {"f_mstcat", "T12"}});
    // The charger comes in PCS and BOX, the battery in PCS only. BOX sorts before PCS, so the
    // charger opens on the pack without a price.
    add("mprdp", {{"code", "000001"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}});
    add("mprdp", {{"code", "000001"}, {"f_mpack", "000002"}, {"f_ucmas", "000001"}});
    add("mprdp", {{"code", "000002"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}});
    // The only price row: charger in PCS at 480. Leaving the pack list on BOX must therefore give
    // 0.00.
    add("rate", {{"code", "000000001"}, {"f_mprd", "000001"}, {"f_mpack", "000001"}, {"netprice", 480},
                 {"effdate", "20240101"}});
    // The blanks around this name are deliberate: the narration test expects them gone from the
    // particular.
    add("nar", {{"code", "002"}, {"name", " TRANSPORT REBATE "}});
    add("nar", {{"code", "001"}, {"name", "QUALITY CLAIM"}});
    // The party's and the supplier's note share the number 000001 but live in different tables, so
    // handOver()'s default number fits both books.
    add("twslh", {{"unq", "000001"}, {"f_mbook", "SCR"}, {"f_mbrnch", "000000"}, {"date", "20240610"},
                  {"crdtype", 2}});
    add("tpurh", {{"unq", "000001"}, {"f_mbook", "PCR"}, {"f_mbrnch", "000000"}, {"date", "20240610"},
                  {"crdtype", 3}});
    // Dated the day before GSTDATE, so its lines are offered the VAT category T04 instead of T12.
    add("twslh", {{"unq", "000002"}, {"f_mbook", "SCR"}, {"f_mbrnch", "000000"}, {"date", "20170630"},
                  {"crdtype", 4}});
    // Drops whatever was recorded during the set-up, so message counts start from nothing.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // The default ".." stands where a new line has no key yet; an edit passes the key of its stored
  // row. The callback appends the key of a saved line to `saved`, so its size also shows whether a
  // refused Save reported anything.
  LineHandOver handOver(bool add, const char* unq = "000001", const char* eunq = "..") {
    LineHandOver h;
    h.unq21 = unq;
    h.eunq21 = eunq;
    h.addmode21 = add;
    h.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return h;
  }
  pinv::DocumentContext note(pinv::DocumentKind book) { return pinv::routeDocument(session, book, ""); }
  // Returns the trimmed text of the first record with this key, or an empty vector when there is
  // none, so a missing line fails the comparison. Numbers come back with the field's stored
  // decimals, such as "3.00000".
  std::vector<std::string> row(const char* alias, const std::string& eunq, const std::vector<const char*>& fields) {
    engine::Table& t = *session.workspace().byAlias(alias);
    for (t.goTop(); !t.eof(); t.skip()) {
      if (t.trimmed("eunq") != eunq) continue;
      std::vector<std::string> out;
      for (const char* f : fields) out.emplace_back(engine::trim(t.text(f)));
      return out;
    }
    return {};
  }
  // Sets the text and then runs the box's leave handler, as moving on would. Tests that call
  // setText alone check what happens before the box is left.
  void type(controls::txt* t, const char* value) {
    t->setText(value);
    if (t->lostevent) t->lostevent();
  }
  std::string text(const controls::txt* t) { return t->text().toStdString(); }
  std::string code(controls::dropdownlst* list) { return engine::trimmed(list->seleval()); }

  // The order of these members matters: the session takes `ui`, `company` and `menu` are
  // references obtained from the session, and `shell` is built from all three. Members are
  // initialised in this order and destroyed in reverse.
  orv::testing::TestCompany company_{"orv_notelines"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> saved;
};

// The proposals form a chain: make, then model, then pack and category, then price. The test
// follows it for a new line, then checks the amount in both discount modes and what two saves in a
// row store.
TEST_F(NoteLines, ADiscountLineOpensOnTheProposalsAndStoresTheRecomputedAmount) {
  scrinvshowprdadd2 screen(shell, note(pinv::DocumentKind::SCR), handOver(true), pn::MoneyLineKind::Discount);
  EXPECT_EQ(screen.windowTitle().toStdString(), "Item Modification Window (DISCOUNT)");
  EXPECT_EQ(screen.objectName().toStdString(), "scrinvshowprdadd2");
  EXPECT_EQ(code(screen.cmpdesp), "001") << "the first make by name";
  EXPECT_EQ(code(screen.prditdesp), "000002") << "the make's first model by name";
  EXPECT_EQ(code(screen.stcList), "T12") << "the model's own category";
  EXPECT_TRUE(screen.perpcs->isChecked());
  // The charger: its first pack by name is BOX, which has no price row.
  screen.prditdesp->setSeleval("000001");
  screen.modelChanged();
  screen.modelLeft();
  EXPECT_EQ(code(screen.packlist), "000002");
  EXPECT_EQ(code(screen.stcList), "T18");
  screen.packLeft();
  EXPECT_EQ(text(screen.rate), "0.00") << "no price row: no price";
  screen.packlist->setSeleval("000001");
  screen.packLeft();
  EXPECT_EQ(screen.pricePack(), "000001");
  EXPECT_EQ(text(screen.rate), "480.00") << "the first price row's net price";
  // The amount follows every change.
  type(screen.qty, "3");
  type(screen.oldrate, "2.50");
  // 3 x 2.50 is 7.50, shown rounded to 8.00. The supplier's rate difference further down keeps its
  // 16.50, so the rounding is not common to all the money lines.
  EXPECT_EQ(text(screen.amt), "8.00");
  screen.percentage->setChecked(true);
  EXPECT_EQ(text(screen.amt), "36.00") << "2.5 % of 3 x 480";
  // Set without running the leave handler: the amount must follow the text itself. 2.5 % of 3 x
  // 500 is 37.50, shown as 38.00.
  screen.rate->setText("500");
  EXPECT_EQ(text(screen.amt), "38.00");
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), 0) << "adding stays open";
  // Only the shown amount is reset; quantity and rates stay. The second save below still stores
  // 38.00, which proves that Save computes the amount from those boxes and does not take it from
  // this one.
  EXPECT_EQ(text(screen.amt), "0.00");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(row("twsll", saved[0], {"f_mprd", "f_mpack", "qty", "rate", "oldrate", "discon", "amt", "f_mstcat"}),
            (std::vector<std::string>{"000001", "000001", "3.00000", "500.00000", "2.50000", "%", "38.00", "T18"}));
  EXPECT_EQ(row("twsll", saved[0], {"sr_bn", "sr_bndt"}), (std::vector<std::string>{"", ""}))
      << "no sales bill typed: no bill date stored";
  // Saved again unchanged: a second line of its own.
  ASSERT_TRUE(screen.save());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0], saved[1]);
  EXPECT_EQ(row("twsll", saved[1], {"amt"}), std::vector<std::string>{"38.00"});
}

TEST_F(NoteLines, AnEditedLineOpensOnItsOwnValuesAndAnyModeButPercentIsPerPiece) {
  // The row disagrees with what a new line would propose: BOX at a rate of 10, category T12
  // although the charger's own is T18, and a mode that is neither "%" nor "P". A screen that ran
  // its proposals on opening an edit would overwrite these.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000004"}, {"f_mcmpny", "001"}, {"f_mprd", "000001"},
                {"f_mpack", "000002"}, {"f_mstcat", "T12"}, {"qty", 2}, {"rate", 10}, {"oldrate", 1.5},
                {"discon", "X"}, {"amt", 3}, {"sr_bn", "B-1"}, {"sr_bndt", "20240105"}});
  scrinvshowprdadd2 screen(shell, note(pinv::DocumentKind::SCR), handOver(false, "000001", "000000004"),
                           pn::MoneyLineKind::Discount);
  EXPECT_EQ(code(screen.prditdesp), "000001");
  EXPECT_EQ(code(screen.packlist), "000002");
  EXPECT_EQ(code(screen.stcList), "T12");
  EXPECT_TRUE(screen.perpcs->isChecked());
  EXPECT_EQ(text(screen.qty), "2.00");
  EXPECT_EQ(text(screen.amt), "3.00");
  EXPECT_EQ(text(screen.sr_bn), "B-1");
  EXPECT_EQ(screen.sr_bndt->value().asText(), "20240105");
  // A price row picked in edit mode changes nothing.
  screen.packlist->setSeleval("000001");
  // On a new line this pack would bring in 480. Here the rate must stay 10.00, although the pack
  // itself is changed and stored as 000001.
  screen.packLeft();
  screen.priceChosen();
  EXPECT_EQ(text(screen.rate), "10.00");
  type(screen.qty, "4");
  // 4 x 1.50 gives the 6.00 stored, and the unknown mode "X" is written back as "P".
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), QDialog::Accepted) << "an edit closes";
  EXPECT_EQ(saved, std::vector<std::string>{"000000004"});
  EXPECT_EQ(row("twsll", "000000004", {"qty", "amt", "discon", "f_mpack", "sr_bn"}),
            (std::vector<std::string>{"4.00000", "6.00", "P", "000001", "B-1"}));
}

// The supplier's screen hides the category list and the sales bill and shows the category's name
// read-only, yet the product's category must still be stored.
TEST_F(NoteLines, TheSuppliersRateDifferenceShowsTheProductsCategoryAndRefusesAZeroQty) {
  scrinvshowprdadd2 screen(shell, note(pinv::DocumentKind::PCR), handOver(true), pn::MoneyLineKind::RateDifference);
  EXPECT_EQ(screen.objectName().toStdString(), "pcrinvshowprdadd3");
  EXPECT_FALSE(screen.stcList->isVisibleTo(&screen));
  EXPECT_FALSE(screen.sr_bn->isVisibleTo(&screen));
  EXPECT_TRUE(screen.stcName->isReadOnly());
  EXPECT_EQ(text(screen.stcName), "B GST 12") << "the battery's own category";
  EXPECT_TRUE(screen.amt->isReadOnly());
  screen.show();
  screen.qtyLeft();
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Zero Not Allowed"), 0) << "passing over the untouched box";
  screen.qty->setText("0");
  // In Qt setText does not emit textEdited, so the signal is sent by hand to pass for typing. The
  // warning depends on it: the same qtyLeft() on the untouched box said nothing.
  emit screen.qty->textEdited("0");
  screen.qtyLeft();
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Zero Not Allowed"), 1) << "a 0 typed";
  type(screen.qty, "3");
  type(screen.oldrate, "105.50");
  screen.rate->setText("100");
  // The old rate less the new one, times the quantity: (105.50 - 100) x 3 = 16.50.
  EXPECT_EQ(text(screen.amt), "16.50") << "shown without leaving New Rate";
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(row("tpurl", saved.at(0), {"amt", "f_mstcat", "oldrate", "rate", "sr_bn", "ttype"}),
            (std::vector<std::string>{"16.50", "T12", "105.50000", "100.00000", "", "O"}));
  // Equal rates: refused with its own message, nothing written.
  screen.oldrate->setText("100");
  // With both rates at 100 the difference is 0. Nothing may be reported as saved, so `saved` still
  // holds one key.
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Amount is Zero, Please Check"), 1);
  EXPECT_EQ(saved.size(), 1u);
  screen.hide();
}

TEST_F(NoteLines, TheOtherLineTakesNarrationsInAddModeAndKeepsWhatTheNextLineNeeds) {
  // With this installation code a text box puts the cursor at its end on entry; the next test
  // leaves it unset and expects the whole text selected.
  company.instsrno1 = "KQ1110";
  // A note dated before GST: the categories that are not GST ones.
  scrinvshowprdadd4new screen(shell, note(pinv::DocumentKind::SCR), handOver(true, "000002"));
  EXPECT_EQ(screen.windowTitle().toStdString(), "Item Modification Window (OTHER)");
  EXPECT_EQ(code(screen.stcList), "T04") << "the list starts on what a Save stores";
  screen.desa->setText("TYPED");
  screen.narList->setSeleval("002");
  // The narration is copied when its list is left, not when it is chosen, and on a new line it
  // replaces what was typed.
  screen.narrationLeft();
  EXPECT_EQ(text(screen.desa), "TRANSPORT REBATE") << "the name, without its blanks, over the typed text";
  screen.hsn->setText("9965");
  // Entering the box: the cursor at the end, nothing selected.
  screen.desa->setCursorPosition(0);
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  // The focus event is sent straight to the box, so the test needs no visible or active window.
  // The cursor was first moved to 0, or its place at the end would prove nothing.
  QApplication::sendEvent(screen.desa, &in);
  EXPECT_FALSE(screen.desa->hasSelectedText()) << "KQ1110 appends to the text";
  EXPECT_EQ(screen.desa->cursorPosition(), static_cast<int>(screen.desa->text().size()));
  // An amount of 0 is accepted on this line, where the rate difference refuses it.
  screen.amt->setText("0");
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(row("twsll", saved.at(0), {"desa", "shsncode", "f_mstcat", "amt", "ttype"}),
            (std::vector<std::string>{"TRANSPORT REBATE", "9965", "T04", "0.00", "O"}));
  EXPECT_EQ(screen.narCode(), "002");
  // The next line: particular and sales bill blank; HSN, category and
  // narration as they were.
  EXPECT_EQ(text(screen.desa), "");
  EXPECT_EQ(text(screen.hsn), "9965");
  EXPECT_EQ(code(screen.stcList), "T04");
  EXPECT_EQ(code(screen.narList), "002");
  // The narration list still stands on 002, but narrationLeft() is not called again, so the
  // particular stays blank.
  ASSERT_TRUE(screen.save()) << "a blank particular is saved too";
  EXPECT_EQ(row("twsll", saved.at(1), {"desa", "shsncode"}), (std::vector<std::string>{"", "9965"}));
}

// The counterpart for an edit: leaving the narration list must not replace the stored particular,
// whatever was chosen.
TEST_F(NoteLines, AnEditedOtherLineKeepsItsParticularWhenTheNarrationIsLeft) {
  add("twsll", {{"unq", "000002"}, {"eunq", "000000009"}, {"desa", "OLD TEXT"}, {"shsncode", "1234"},
                {"f_mstcat", "T04"}, {"amt", 5}});
  scrinvshowprdadd4new screen(shell, note(pinv::DocumentKind::SCR), handOver(false, "000002", "000000009"));
  screen.narList->setSeleval("001");
  screen.narrationLeft();
  EXPECT_EQ(text(screen.desa), "OLD TEXT");
  EXPECT_EQ(text(screen.hsn), "1234");
  // The supplier's twin: no narration list, HSN/SAC of 15.
  scrinvshowprdadd4new supplier(shell, note(pinv::DocumentKind::PCR), handOver(true));
  EXPECT_EQ(supplier.objectName().toStdString(), "pcrinvshowprdadd4");
  EXPECT_FALSE(supplier.narList->isVisibleTo(&supplier));
  EXPECT_EQ(supplier.hsn->maxLength(), 15);
  EXPECT_EQ(code(supplier.stcList), "T12") << "a GST-era note: the first GST category by name";
  // Without the installation code a box selects its text on entry.
  screen.desa->setCursorPosition(0);
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(screen.desa, &in);
  EXPECT_EQ(screen.desa->selectedText().toStdString(), "OLD TEXT");
}

// The note entry finds the screen of each money kind of both books by the
// name it chooses, and the screen opened is the one of that name.
TEST_F(NoteLines, EveryMoneyKindOfBothBooksOpensItsOwnScreen) {
  // Fills the map of line screens looked up below; without it the find would have nothing to
  // return.
  registerNoteEntryScreens(session);
  std::vector<std::string> opened;
  // Replaces the fixture's silent runner with one that notes the dialog's object name, still
  // without running the dialog.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) { opened.push_back(d.objectName().toStdString()); };
  for (auto book : {pinv::DocumentKind::SCR, pinv::DocumentKind::PCR}) {
    // Four kinds in two books, eight names in all. The same name must serve as the key in the map
    // and as the object name of the dialog it opens, or the two would drift apart unnoticed.
    for (int kind = 2; kind <= 5; ++kind) {
      const std::string name = programs::notes::noteLineScreen(book, kind, 1, 0);
      SCOPED_TRACE(name);
      auto& screens = documentScreens(session).lineScreens;
      const auto it = screens.find(name);
      ASSERT_NE(it, screens.end());
      // Cleared per kind, so the comparison also catches an opener that shows more than one
      // dialog.
      opened.clear();
      it->second(shell, note(book), handOver(true, "000001"));
      EXPECT_EQ(opened, std::vector<std::string>{name});
    }
  }
}

}  // namespace
}  // namespace orv::forms::inv
