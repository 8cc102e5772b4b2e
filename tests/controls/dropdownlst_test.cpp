#include "controls/dropdownlst.h"

#include <gtest/gtest.h>

#include "controls/masters.h"
#include "controls_fixture.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/query.h"
#include "events.h"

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
    const std::string udataFile = (folder / "01UDATA.DBF").string();
    engine::Table::create(udataFile, data::engineFields(*data::findTable("udata")));
    session.workspace().open(udataFile, "udata", 62);
    rights().appendRecord({{"ucode", Value("ADMIN")}, {"fcd", Value("mcmp")}, {"lv", Value(1)}});
  }
  void TearDown() override {
    clearMasterScreens();
    ControlsTest::TearDown();
  }
  engine::Table& makes() { return *session.workspace().byAlias("mcmpny"); }
  engine::Table& rights() { return *session.workspace().byAlias("udata"); }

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
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Not Found"), 1);
  EXPECT_DOUBLE_EQ(ui.callsOf(ScriptedUi::Kind::Wait).at(0).seconds, 1.0);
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

TEST_F(DropdownTest, f10_ticks_all_then_unticks_all_and_space_toggles_one) {
  QWidget* screen = makeScreen();
  dropdownlst* list = makeList(screen);
  list->multisele = true;
  list->tikfile = "MCMPNY";
  list->setSelevalNew("002");
  auto ticked = [&] {
    int n = 0;
    engine::Table& t = makes();
    for (t.goTop(); !t.eof(); t.skip()) n += engine::trim(t.text("tik")) == "#";
    return n;
  };
  key(list->List1, Qt::Key_F10);
  EXPECT_EQ(ticked(), 4);
  EXPECT_TRUE(list->tikall);
  key(list->List1, Qt::Key_F10);
  EXPECT_EQ(ticked(), 0);
  EXPECT_FALSE(list->tikall);

  list->List1->setCurrentRowIndex(1);
  key(list->List1, Qt::Key_Space);
  EXPECT_EQ(ticked(), 1);
  // The reloaded list shows the mark in its `tik` column.
  EXPECT_EQ(std::string(engine::trim(session.workspace().byAlias("cmake")->text("tik"))), "#");
  list->List1->setCurrentRowIndex(1);
  key(list->List1, Qt::Key_Space);
  EXPECT_EQ(ticked(), 0);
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
  rights().goTop();
  rights().replace("lv", Value(5));  // view only
  list->setSelevalNew("002");
  key(list->Text1, Qt::Key_F2);
  key(list->Text1, Qt::Key_F3);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 2);
  rights().replace("lv", Value(4));  // edit only
  key(list->Text1, Qt::Key_F2);
  key(list->Text1, Qt::Key_F3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::string(engine::trim(list->seleval())), "002");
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
