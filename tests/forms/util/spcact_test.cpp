// The special activity screen, the error lists and the challan dealer price
// grid driven as a user drives them: the writing buttons ask first and need
// the full right, the screens not in this version say so, and the grid
// carries an order number to a challan's other rows and saves only what
// was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <ostream>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/util/dprateupdate.h"
#include "forms/util/purchklst.h"
#include "forms/util/spcact.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::util {
namespace {

using engine::Value;

// Keep ui above session and session above shell: each is built from the one before it.
class SpecialActivity : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    add("stc", {{"code", Value("T05")}, {"name", Value("VAT 5%")}});
    add("tpurh", {{"unq", Value("000001")}, {"f_mbook", Value("P99")}, {"date", Value("20240610")}});
    // The line carries a cess of 4 while the tpurh2 row of the same document and tax category
    // holds 1. This planted difference gives the cess update exactly one row to correct.
    add("tpurl", {{"unq", Value("000001")}, {"eunq", Value("000000001")}, {"f_mstcat", Value("T05")},
                  {"scstamt", Value(4.0)}});
    add("tpurh2", {{"unq", Value("000001")}, {"f_mstcat", Value("T05")}, {"cessamt", Value(1.0)}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    table(alias).appendRecord(row);
  }
  // Reads the first tpurh2 row only, which is the one SetUp added, and moves the table's record
  // pointer there.
  Amount storedCess() {
    table("tpurh2").goTop();
    return Amount::ofStored(table("tpurh2").text("cessamt"));
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  orv::testing::TestCompany company{"orv_special_activity"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// A button that writes, and what it runs.
struct CessUpdateButton {
  const char* name;
  // A pointer to a member function, so that one test body can run any of the buttons on its own
  // screen object.
  bool (spcact::*run)();
};
void PrintTo(const CessUpdateButton& b, std::ostream* os) { *os << b.name; }

// Each entry runs through both tests below, the one for No and the one for the missing right. A
// new button that writes is covered by adding a row, provided its method takes nothing and returns
// bool.
const CessUpdateButton kWritingButtons[] = {
    {"UpdateCess", &spcact::updateCess},
    {"RenumberVouchers", &spcact::renumberVouchers},
    {"RepairOutstanding", &spcact::repairOutstanding},
    {"DeletePdi", &spcact::deletePdi},
};

class CessUpdateButtons : public SpecialActivity, public ::testing::WithParamInterface<CessUpdateButton> {};

TEST_P(CessUpdateButtons, NoRunsNothingAndSaysNothingFurther) {
  spcact s(shell);
  // Taken before the button runs, so the check at the end compares with the stored value and not
  // with a fixed number.
  const auto cess = storedCess();
  // The outer parentheses are needed: a call binds tighter than .*, so without them the code would
  // not compile.
  EXPECT_FALSE((s.*GetParam().run)()) << "the preselected answer is No";
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question)[0].title, "ORV:Alert");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  EXPECT_EQ(storedCess(), cess);
}

TEST_P(CessUpdateButtons, WithoutTheFullRightNothingIsAsked) {
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "spcact", 6);  // add and edit, not all
  // The user is switched before the screen is built, so the screen never sees the administrator.
  data::companyGlobals(session).usercd = "CLERK";
  spcact s(shell);
  // The queued Yes would let the action through if it were asked for, so an unchanged cess of 1
  // shows that the right was checked before the question.
  ui.questionAnswers = {true};
  EXPECT_FALSE((s.*GetParam().run)());
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(storedCess(), Amount::rupees(1));
}

INSTANTIATE_TEST_SUITE_P(CessUpdate, CessUpdateButtons, ::testing::ValuesIn(kWritingButtons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpecialActivity, CessUpdateOnYesUpdatesAndSaysWhatChanged) {
  spcact s(shell);
  // One Yes for each of the two updateCess() calls; with a single answer the second call would
  // have no Yes of its own.
  ui.questionAnswers = {true, true};
  EXPECT_TRUE(s.updateCess());
  // The stored 1 is replaced by the line's 4, not added to it, which would give 5.
  EXPECT_EQ(storedCess(), Amount::rupees(4));
  EXPECT_EQ(messages(), std::vector<std::string>{"Process Over\nCess updated in 1 row(s) of 1 document(s)."});
  // A second run finds nothing to correct and still returns true: the result tells that the update
  // ran, not that it changed something.
  EXPECT_TRUE(s.updateCess());
  // The message list keeps growing over both calls, so only its last entry belongs to the second
  // run.
  EXPECT_EQ(messages().back(), "Process Over\nNo cess changed.");
}

TEST_F(SpecialActivity, AButtonOpensItsRegisteredOpenerAndAScreenWithoutARowIsNotAvailable) {
  spcact s(shell);
  orv::testing::showAndActivate(s);
  // Every button has a screen now; a screen name without a dispatch row
  // says so.
  s.openScreen("nosuchscreen");
  EXPECT_EQ(messages(), std::vector<std::string>{"not available in this version"});
  // An opener registered for a button takes the place of its dispatch row.
  int opened = 0;
  // The opener is registered by name without a screen or session, and the lambda holds a reference
  // to the local counter.
  setSpcactOpener("delacs", [&](Shell&) { ++opened; });
  s.cmddelacs->click();
  EXPECT_EQ(opened, 1);
  // Still the one message from the unknown screen name, so the click went to the opener and did
  // not report a missing screen.
  EXPECT_EQ(messages().size(), 1u);
  // Takes the opener out again before the counter goes out of scope; left in place, a later click
  // on this button would call a lambda with a dangling reference.
  setSpcactOpener("delacs", nullptr);
  EXPECT_EQ(s.cmddelbch->text().toStdString(), "Delete Unused Serial No.");
}

class DealerPriceGridScreen : public SpecialActivity {
 protected:
  // The base SetUp opens the company first. One challan head with order number 12 gets two lines,
  // one for each product, so the order number is stored once in topenh while each price sits on
  // its own topenl row.
  void SetUp() override {
    SpecialActivity::SetUp();
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAM MOTORS")}});
    add("prd", {{"code", Value("000001")}, {"name", Value("SCOOTER")}});
    add("prd", {{"code", Value("000002")}, {"name", Value("HELMET")}});
    add("topenh", {{"unq", Value("000001")}, {"psno", Value("11")}, {"date", Value("20240610")},
                   {"f_mas", Value("R00001")}, {"pono", Value(12)}});
    for (const char* p : {"000001", "000002"})
      add("topenl", {{"unq", Value("000001")}, {"eunq", Value(std::string("00000") + p)}, {"f_mas", Value("R00001")},
                     {"f_mprd", Value(p)}, {"sprice", Value(100.0)}});
  }
  // Joins all fields of a row with "|", so comparing two snapshots finds a change in any field,
  // and also an added, removed or moved row.
  std::vector<std::string> wholeTable(const char* alias) {
    std::vector<std::string> out;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) {
      std::string row;
      for (const auto& f : t.fields()) row += t.text(f.name) + "|";
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(DealerPriceGridScreen, AnUneditedSaveWritesNothing) {
  dprateupdate s(shell);
  ASSERT_EQ(s.grid->rows(), 2);
  const auto lines = wholeTable("topenl"), heads = wholeTable("topenh");
  // Equal contents would not reveal a rewrite with the same values; the unchanged file time covers
  // that.
  const auto stamp = std::filesystem::last_write_time(table("topenl").path());
  // False here means that there was nothing to save; the message says the same.
  EXPECT_FALSE(s.save());
  EXPECT_EQ(wholeTable("topenl"), lines);
  EXPECT_EQ(wholeTable("topenh"), heads);
  EXPECT_EQ(std::filesystem::last_write_time(table("topenl").path()), stamp);
  EXPECT_EQ(messages(), std::vector<std::string>{"Process Over\nNothing was changed."});
}

TEST_F(DealerPriceGridScreen, AnOrderNumberTypedOnTheFirstRowReachesTheOtherAtOnceAndIsSaved) {
  dprateupdate s(shell);
  orv::testing::showAndActivate(s);
  // The column is looked up by name, so the test does not depend on the order of the grid's
  // columns.
  const int pono = s.grid->column("pono");
  s.grid->setCurrentIndex(s.grid->model()->index(0, pono));
  orv::testing::type("345");
  orv::testing::press(Qt::Key_Return);
  // Checked before save(), so the number reached the second row through the edit itself and not
  // through a refill from the tables.
  EXPECT_EQ(s.grid->value(1, pono).toStdString(), "345") << "the challan's other row";
  // A price too wide or below zero is refused in its cell.
  const int price = s.grid->column("sprice");
  s.grid->setCurrentIndex(s.grid->model()->index(1, price));
  orv::testing::type("-5");
  orv::testing::press(Qt::Key_Return);
  // The refused "-5" leaves the old price in the cell, shown with two decimals.
  EXPECT_EQ(s.grid->value(1, price).toStdString(), "100.00");
  // Escape abandons the refused text, so that save() has only the order number to write.
  orv::testing::press(Qt::Key_Escape);
  EXPECT_TRUE(s.save());
  table("topenh").goTop();
  // The number is read from the challan's head, where it replaces the 12 from SetUp.
  EXPECT_EQ(table("topenh").number("pono"), 345);
  EXPECT_EQ(s.grid->value(0, pono).toStdString(), "345") << "filled again from the tables";
  EXPECT_EQ(Decimal::ofStored(table("topenl").text("sprice")), Decimal::whole(100));
}

}  // namespace
}  // namespace orv::forms::util
