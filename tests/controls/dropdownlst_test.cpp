#include "controls/dropdownlst.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "controls/masters.h"
#include "controls_fixture.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/query.h"
#include "events.h"
#include "lib/work_areas.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

class DropdownTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    clearMasterScreens();
    makeFile = (folder / "01MCMPNY.DBF").string();
    company.tables["mcmpny"] = makeFile;
    engine::Table::create(makeFile, data::engineFields(*data::findTable("mcmpny")));
    session.workspace().open(makeFile, "mcmpny", 20);
    for (auto [code, name] : {std::pair{"001", "APPLE"}, {"002", "BAJAJ"}, {"003", "BOSCH"},
                              {"004", "CANON"}})
      makes().appendRecord({{"code", Value(code)}, {"name", Value(name)}});
    rights().appendRecord({{"ucode", Value("ADMIN")}, {"fcd", Value("mcmp")}, {"lv", Value(1)}});
  }
  void TearDown() override {
    clearMasterScreens();
    ControlsTest::TearDown();
  }
  engine::Table& makes() { return *session.workspace().byAlias("mcmpny"); }
  // The level of ADMIN's rights row for `fcd`.
  void setLevel(const std::string& fcd, int level) {
    for (rights().goTop(); !rights().eof(); rights().skip())
      if (engine::trim(rights().text("fcd")) == fcd) rights().replace("lv", Value(level));
  }

  dropdownlst* makeList(QWidget* screen) {
    auto* list = new dropdownlst(screen, "cmbmake");
    list->source = [this](Session&) {
      return engine::query::orderBy(
          makes(), [](const engine::Record& r) { return r.text("name"); }, false, {},
          {"name", "code", "tik"});
    };
    list->ialias = "cmake";
    list->cols = 2;
    list->setSourcetype(3);
    return list;
  }
  void storeLastChoice(dropdownlst* list, const std::string& code) {
    LookStore looks(session);
    LookRow r = looks.load(list->key());
    r.lastvalc = code;
    looks.save(list->key(), r);
  }
  std::string lastChoice(dropdownlst* list) {
    return std::string(engine::trim(LookStore(session).find(list->key()).lastvalc));
  }

  std::string makeFile;
};

TEST_F(DropdownTest, a_new_entry_falls_back_to_the_last_choice_then_the_first_row) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  struct Case {
    std::string assigned, lastChoice, expected, shown;
  } cases[] = {
      {"003", "", "003", "BOSCH"},
      {"003  ", "", "003", "BOSCH"},       // trailing blanks ignored
      {"", "002", "002", "BAJAJ"},         // blank: the last choice
      {"999", "004", "004", "CANON"},      // a code gone: the last choice
      {"", "777", "001", "APPLE"},         // last choice gone too: the first row
  };
  for (const Case& c : cases) {
    storeLastChoice(list, c.lastChoice);
    list->setSelevalNew(c.assigned);
    EXPECT_EQ(std::string(engine::trim(list->seleval())), c.expected) << c.assigned;
    EXPECT_EQ(list->Text1->text().toStdString(), c.shown) << c.assigned;
    EXPECT_EQ(std::string(engine::trim(session.workspace().byAlias("cmake")->text("name"))),
              c.shown);
  }
  // The screen's own prepareNewEntry gives the same fallback.
  storeLastChoice(list, "004");
  list->setSeleval("");
  prepareNewEntry(screen);
  EXPECT_EQ(std::string(engine::trim(list->seleval())), "004");
}

TEST_F(DropdownTest, editing_a_row_whose_code_is_gone_shows_not_found_and_keeps_the_code) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  storeLastChoice(list, "002");
  list->setSeleval("009");
  EXPECT_TRUE(list->notFound());
  EXPECT_EQ(list->seleval(), "009");
  EXPECT_EQ(list->Text1->text().toStdString(), "009 (Not Found)");
  list->gotevent();
  list->lostevent();
  EXPECT_EQ(list->seleval(), "009");
  EXPECT_EQ(lastChoice(list), "002");  // an edit does not change the last choice

  list->setSeleval("");
  EXPECT_EQ(list->seleval(), "");
  EXPECT_EQ(list->Text1->text().toStdString(), "");

  // A code held is shown and, after the user moves, follows the current row.
  list->setSeleval("001");
  EXPECT_FALSE(list->notFound());
  list->gotevent();
  key(list->Text1, Qt::Key_Up);  // on the first row: stays there
  EXPECT_EQ(list->List1->currentRowIndex(), 0);
  list->List1->setCurrentRowIndex(2);  // the user picks BOSCH
  EXPECT_EQ(std::string(engine::trim(list->seleval())), "003");
}

TEST_F(DropdownTest, an_empty_cursor_reads_blank_for_a_new_entry) {
  makes().goTop();
  while (!makes().eof()) {
    makes().deleteRecord();
    makes().skip();
  }
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->setSelevalNew("001");
  EXPECT_EQ(list->seleval(), "");
  ASSERT_NE(session.workspace().byAlias("cmake"), nullptr);
  delete list;  // the list's cursor goes with it
  EXPECT_EQ(session.workspace().byAlias("cmake"), nullptr);
}

TEST_F(DropdownTest, a_prefix_not_found_shows_not_found_and_keeps_the_previous_row) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  int changes = 0;
  list->interchange = [&] { ++changes; };
  list->setSelevalNew("001");
  list->gotevent();
  list->Text1->clear();
  typeText(list->Text1, "bo");
  EXPECT_EQ(list->List1->currentRowIndex(), 2);  // BOSCH, found ignoring case
  EXPECT_GT(changes, 0);
  typeText(list->Text1, "x");
  // Said beside the box for a second, without a window that takes the keys.
  EXPECT_EQ(ui.notices, std::vector<std::string>{"Not Found"});
  EXPECT_DOUBLE_EQ(ui.noticeSeconds.at(0), 1.0);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Not Found"), 0);
  EXPECT_EQ(list->List1->currentRowIndex(), 2);
  EXPECT_EQ(list->Text1->text().toStdString(), "box");  // typed as typed
  key(list->Text1, Qt::Key_Return);  // leaving shows the row and stores it
  EXPECT_EQ(list->Text1->text().toStdString(), "BOSCH");
  EXPECT_EQ(std::string(engine::trim(list->seleval())), "003");
  EXPECT_EQ(lastChoice(list), "003");
}

TEST_F(DropdownTest, an_interchange_hook_reading_seleval_runs_once_per_change) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  std::vector<std::string> seen;
  list->interchange = [&] { seen.push_back(std::string(engine::trim(list->seleval()))); };
  list->setSelevalNew("001");
  seen.clear();
  list->List1->setCurrentRowIndex(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"003"}));
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ticks are one seat's own: a second session over the same table sees none
// of them, and the table's file stays as it was.
TEST_F(DropdownTest, ticks_stay_with_their_seat_and_never_reach_the_table) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->multisele = true;
  list->tikfile = "MCMPNY";
  list->cols = 3;  // name, code and the mark
  list->setSelevalNew("002");
  FLUSH(session);
  const std::string before = fileBytes(makeFile);

  // The second seat: its own session, workspace and screen over the same files.
  ScriptedControlUi ui2;
  Session seat2{ui2};
  LookStore::open(seat2, storeFile);
  seat2.workspace().open(makeFile, "mcmpny", 20);
  ScreenContext ctx2(seat2, company, "MASACCADD.SCX");
  QWidget screen2;
  screen2.setObjectName("masaccadd");
  ctx2.attach(&screen2);
  auto* other = new dropdownlst(&screen2, "cmbmake");
  other->source = [&seat2](Session&) {
    return engine::query::orderBy(
        *seat2.workspace().byAlias("mcmpny"), [](const engine::Record& r) { return r.text("name"); },
        false, {}, {"name", "code", "tik"});
  };
  other->ialias = "cmake";
  other->cols = 2;
  other->multisele = true;
  other->tikfile = "MCMPNY";
  other->setSourcetype(3);

  auto marks = [](Session& s) {  // the "#" marks of a seat's own cursor, by code
    std::string out;
    engine::Table& c = *s.workspace().byAlias("cmake");
    for (c.goTop(); !c.eof(); c.skip())
      if (engine::trim(c.text("tik")) == "#") out += std::string(engine::trim(c.text("code"))) + " ";
    return out;
  };

  key(list->List1, Qt::Key_F10);  // seat 1 ticks all
  EXPECT_TRUE(list->tikall);
  EXPECT_EQ(marks(session), "001 002 003 004 ");
  EXPECT_EQ(marks(seat2), "");
  EXPECT_TRUE(other->tickedCodes().empty());

  other->List1->setCurrentRowIndex(2);  // seat 2 ticks BOSCH only
  key(other->List1, Qt::Key_Space);
  EXPECT_EQ(other->tickedCodes(), (std::vector<std::string>{"003"}));
  EXPECT_EQ(marks(seat2), "003 ");
  EXPECT_EQ(list->tickedCodes().size(), 4u);

  key(list->List1, Qt::Key_F10);  // seat 1 unticks all; seat 2 keeps its own
  EXPECT_FALSE(list->tikall);
  EXPECT_EQ(marks(session), "");
  EXPECT_EQ(marks(seat2), "003 ");
  list->List1->setCurrentRowIndex(1);
  key(list->List1, Qt::Key_Space);  // Space toggles one row, again unticks it
  EXPECT_EQ(list->tickedCodes(), (std::vector<std::string>{"002"}));
  // The reloaded list shows the mark in its `tik` column.
  EXPECT_EQ(list->List1->cellText(1, 2), "#");
  list->List1->setCurrentRowIndex(1);
  key(list->List1, Qt::Key_Space);
  EXPECT_TRUE(list->tickedCodes().empty());

  FLUSH(session);
  FLUSH(seat2);
  EXPECT_EQ(fileBytes(makeFile), before);
  for (makes().goTop(); !makes().eof(); makes().skip()) EXPECT_EQ(engine::trim(makes().text("tik")), "");
  delete other;
  seat2.workspace().closeAll();
}

// In the box of a ticking list, Space ticks the row under the cursor (the
// blank is not typed into the search) and F10 ticks every row; a list that
// does not tick takes the blank as typed.
TEST_F(DropdownTest, space_in_the_box_of_a_ticking_list_ticks_the_current_row) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->multisele = true;
  list->tikfile = "MCMPNY";
  list->cols = 3;
  list->setSelevalNew("002");
  const std::string shown = list->Text1->text().toStdString();
  key(list->Text1, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_EQ(list->tickedCodes(), (std::vector<std::string>{"002"}));
  EXPECT_EQ(list->Text1->text().toStdString(), shown) << "nothing typed into the search";
  key(list->Text1, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_TRUE(list->tickedCodes().empty()) << "again unticks it";
  key(list->Text1, Qt::Key_F10);
  EXPECT_EQ(list->tickedCodes().size(), 4u);
  key(list->Text1, Qt::Key_F10);
  EXPECT_TRUE(list->tickedCodes().empty());
}

TEST_F(DropdownTest, f2_adds_through_the_master_screen_and_selects_the_new_code) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->invokemaster = true;
  list->invokealias = "cmp";
  bool save = true;
  std::vector<MasterHandover> seen;
  registerMasterScreen("cmp", "mcmp", [&](MasterCall& call) {
    seen.push_back(call.handover);
    if (!save) return;  // Exit without saving
    makes().appendRecord({{"code", Value("005")}, {"name", Value("AAKASH")}});
    call.handover.code21 = "005";
  });
  list->setSelevalNew("004");
  list->gotevent();
  key(list->Text1, Qt::Key_F2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].addmode);
  EXPECT_EQ(seen[0].code21, ",,,");
  EXPECT_FALSE(seen[0].frmmaster);
  EXPECT_EQ(seen[0].invkalias, "cmp");
  EXPECT_EQ(list->seleval(), "005");
  EXPECT_EQ(list->Text1->text().toStdString(), "AAKASH");
  EXPECT_EQ(list->List1->rowCount(), 5);

  save = false;
  key(list->Text1, Qt::Key_F3);  // edit, then Exit: the same code again
  EXPECT_FALSE(seen[1].addmode);
  EXPECT_EQ(seen[1].code21, "005");
  EXPECT_EQ(list->seleval(), "005");
  key(list->Text1, Qt::Key_F2);  // add, then Exit: the choice unchanged
  EXPECT_EQ(list->seleval(), "005");
  EXPECT_FALSE(list->keyprs);
}

TEST_F(DropdownTest, f2_and_f3_are_refused_without_the_right) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->invokemaster = true;
  list->invokealias = "cmp";
  int opened = 0;
  registerMasterScreen("cmp", "mcmp", [&](MasterCall&) { ++opened; });
  setLevel("mcmp", 5);  // view only
  list->setSelevalNew("002");
  key(list->Text1, Qt::Key_F2);
  key(list->Text1, Qt::Key_F3);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 2);
  setLevel("mcmp", 4);  // edit only
  key(list->Text1, Qt::Key_F2);
  key(list->Text1, Qt::Key_F3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::string(engine::trim(list->seleval())), "002");
}

// F3 on a blank choice is an add: with the edit right only it is refused,
// and with the add right the screen opens in add mode.
TEST_F(DropdownTest, f3_on_a_blank_choice_needs_the_add_right) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->invokemaster = true;
  list->invokealias = "cmp";
  std::vector<MasterHandover> seen;
  registerMasterScreen("cmp", "mcmp", [&](MasterCall& call) { seen.push_back(call.handover); });
  makes().setFilter([](const engine::Record&) { return false; });  // an empty list: blank choice
  list->setSourcetype(3);
  list->setSelevalNew("");
  ASSERT_EQ(list->seleval(), "");
  setLevel("mcmp", 4);  // edit only
  key(list->Text1, Qt::Key_F3);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
  setLevel("mcmp", 3);  // add only
  key(list->Text1, Qt::Key_F3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].addmode);
  EXPECT_EQ(seen[0].code21, ",,,");
}

TEST(Masters, the_invoke_key_is_the_first_of_the_fixed_order_it_contains) {
  struct Case {
    std::string invkalias, prd, pack, key;
  } cases[] = {
      {"prdgrp", "", "", "grp"}, {"prd", "", "", "prd"},   {"SMAS", "", "", "smas"},
      {"mas", "", "", ""},       {"bch", "A10001", "", ""}, {"bch", "A10001", "000001", "bch"},
      {"Acc", "", "", "acc"},    {"city", "", "", "city"},
  };
  for (const Case& c : cases) {
    MasterHandover h;
    h.invkalias = c.invkalias;
    h.prdcode21 = c.prd;
    h.pkcode21 = c.pack;
    EXPECT_EQ(masterKeyFor(h), c.key) << c.invkalias;
  }
}

}  // namespace
}  // namespace orv::controls::testing
