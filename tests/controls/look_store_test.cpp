/*
 * Exercises the store that keeps one row of look settings per control, found by object name,
 * screen file and object path. A control's usual path is load, which finds or makes its row, then
 * a change to the returned copy, then save under the same key. The upgrade tests first write an
 * older, shorter file in place of the store and let open rebuild it. Others cover the reset of a
 * row and the spreading of one look to other controls. The last test needs no store and checks the
 * text and number forms of fonts and colours.
 */
#include "controls/look_store.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "controls_fixture.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

class LookStoreTest : public ControlsTest {
 protected:
  // A new LookStore per call still works on the session's one table, so what one call saves the
  // next can read, and no state in the object can hide a failed write.
  LookStore store() { return LookStore(session); }
};

TEST_F(LookStoreTest, a_32_field_store_is_recreated_with_its_live_rows_and_an_old_backup) {
  // The session's tables are closed first, so that the file can be removed and an older one
  // written under the same name.
  session.workspace().closeAll();
  std::filesystem::remove(storeFile);
  std::vector<engine::Field> fields = data::engineFields(*data::findTable("csetup"));
  // Guards the pop_back below, which gives a 32-field store only while the schema has 33 fields
  // with border as the last.
  ASSERT_EQ(fields.size(), 33u);
  fields.pop_back();  // an older store without `border`
  {
    auto t = engine::Table::create(storeFile, fields);
    t->appendRecord({{"objnm", Value("TXTNAME")}, {"scxfile", Value("A.SCX")},
                     {"objhrcy", Value("A.TXTNAME")}, {"fontnm", Value("Arial,10,B")},
                     {"objenable", Value(true)}});
    t->appendRecord({{"objnm", Value("GONE")}, {"scxfile", Value("A.SCX")},
                     {"objhrcy", Value("A.GONE")}});
    // Deletes the row just appended, GONE, which is the current record at this point.
    t->deleteRecord();
    t->appendRecord({{"objnm", Value("LBL1")}, {"scxfile", Value("B.SCX")},
                     {"objhrcy", Value("B.LBL1")}, {"captiono", Value("Party")},
                     {"gforeclr", Value(255)}});
  }
  LookStore::open(session, storeFile);

  // Drops the last three characters of the store's name, its extension, and puts old in their
  // place.
  const std::string backup = storeFile.substr(0, storeFile.size() - 3) + "old";
  ASSERT_TRUE(std::filesystem::exists(backup));
  auto saved = engine::Table::open(backup);
  EXPECT_EQ(saved->count(), 2u);
  EXPECT_EQ(saved->fields().size(), 32u);

  engine::Table& t = store().table();
  EXPECT_EQ(t.fields().size(), 33u);
  // recordCount includes deleted rows, as the reset test shows, so 2 means that GONE was left
  // behind and not carried over as a deleted row.
  EXPECT_EQ(t.recordCount(), 2u);
  LookRow name = store().find({"txtname", "a.scx", "a.txtname", "txt"});
  ASSERT_TRUE(name.found);
  EXPECT_EQ(name.fontnm, "Arial,10,B");
  // The old file had no such field, so the upgraded row starts with border off.
  EXPECT_FALSE(name.border);
  LookRow label = store().find({"LBL1", "B.SCX", "B.LBL1", "lbl"});
  ASSERT_TRUE(label.found);
  EXPECT_EQ(label.captiono, "Party");
  EXPECT_EQ(label.gforeclr, 255);
  EXPECT_FALSE(store().find({"GONE", "A.SCX", "A.GONE", ""}).found);

  // A store that already has its 33 fields is used as it is.
  std::filesystem::remove(backup);
  // The earlier backup was removed just before, so a backup found after this call could only come
  // from a second upgrade.
  LookStore::open(session, storeFile);
  EXPECT_FALSE(std::filesystem::exists(backup));
  EXPECT_EQ(store().table().recordCount(), 2u);
}

// Another seat has the short store open: the upgrade is refused, saying
// who must leave, and the file that seat uses is left whole.
TEST_F(LookStoreTest, a_short_store_another_seat_has_open_is_not_replaced_under_it) {
  session.workspace().closeAll();
  std::filesystem::remove(storeFile);
  std::vector<engine::Field> fields = data::engineFields(*data::findTable("csetup"));
  fields.pop_back();
  {
    auto t = engine::Table::create(storeFile, fields);
    t->appendRecord({{"objnm", Value("TXTNAME")}, {"scxfile", Value("A.SCX")}, {"objhrcy", Value("A.TXTNAME")}});
  }
  // Two pipes fix the order of the two processes. Through ready the child says that it has the
  // store open; through done the parent lets it go on once the upgrade has been tried. In between
  // the child waits in read and keeps its table open.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto seat = engine::Table::open(storeFile);
    char c = 'R';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(done[0], &c, 1) != 1) _exit(2);
    // Still the file it opened, with its row: nothing replaced it.
    seat->goTop();
    // _exit ends the child without running the test framework's or the fixture's cleanup a second
    // time. Status 0 means the row and the file are still there, 1 that they are not, and 2 that a
    // pipe failed.
    _exit(seat->trimmed("objnm") == "TXTNAME" && std::filesystem::exists(storeFile) ? 0 : 1);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  try {
    LookStore::open(session, storeFile);
    // ADD_FAILURE lets the test run on, whereas FAIL would return from here and skip the steps
    // that release the child and wait for it.
    ADD_FAILURE() << "the store was upgraded while another seat had it open";
  } catch (const engine::InUseError& e) {
    EXPECT_NE(std::string(e.what()).find("Every other seat"), std::string::npos) << e.what();
  }
  // Checked while the child still waits: 32 fields mean that the refused upgrade did not add
  // border.
  EXPECT_EQ(engine::Table::open(storeFile)->fields().size(), 32u) << "the file is as it was";
  // This must come before waitpid, since the child sits in read until the byte arrives and the
  // parent would otherwise wait for it without end.
  ASSERT_EQ(write(done[1], "D", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

  // Once the other seat has left, the upgrade goes through.
  LookStore::open(session, storeFile);
  EXPECT_EQ(store().table().fields().size(), 33u);
  EXPECT_TRUE(store().find({"TXTNAME", "A.SCX", "A.TXTNAME", ""}).found);
}

TEST_F(LookStoreTest, a_control_built_first_gets_a_row_with_its_key_class_and_enabled) {
  // The key is given in mixed case and its three parts are stored in upper case, so txtName
  // becomes TXTNAME; the class name stays as given.
  LookRow row = store().load({"txtName", "masaccadd.scx", "masaccadd.txtName", "txt"});
  EXPECT_TRUE(row.found);
  EXPECT_EQ(row.objnm, "TXTNAME");
  EXPECT_EQ(row.scxfile, "MASACCADD.SCX");
  EXPECT_EQ(row.objhrcy, "MASACCADD.TXTNAME");
  EXPECT_EQ(row.classnm, "txt");
  EXPECT_TRUE(row.objenable);
  EXPECT_EQ(row.fontnm, "");
  EXPECT_FALSE(row.repatval || row.blankval || row.defavload || row.border || row.lastvall);
  EXPECT_EQ(row.gforeclr + row.gbackclr + row.lforeclr + row.lbackclr + row.owidth, 0);
  // An unset lastvald comes back as eight blanks, unlike fontnm, which comes back as an empty
  // string.
  EXPECT_EQ(row.lastvald, std::string(8, ' '));
  // The row is made once: a second load finds it.
  store().load({"TXTNAME", "MASACCADD.SCX", "MASACCADD.TXTNAME", "txt"});
  EXPECT_EQ(store().table().recordCount(), 1u);
}

TEST_F(LookStoreTest, keys_match_whole_values_ignoring_case_and_trailing_blanks) {
  LookRow named = store().load({"TXTNAME", "A.SCX", "A.TXTNAME", "txt"});
  named.fontnm = "Courier,12,N";
  store().save({"TXTNAME", "A.SCX", "A.TXTNAME", "txt"}, named);
  struct Case {
    LookKey key;
    bool found;
  } cases[] = {
      {{"TXT", "A.SCX", "A.TXT", "txt"}, false},             // a prefix of TXTNAME
      {{"TXTNAME", "A.SCX", "A.TXT", "txt"}, false},         // a prefix of the path
      {{"txtname  ", "a.scx", "a.txtname ", "txt"}, true},   // case and trailing blanks
      {{"TXTNAME", "A.SCX", "A.TXTNAME", "lbl"}, true},      // the class is not key
      {{"TXTNAME", "B.SCX", "A.TXTNAME", "txt"}, false},
  };
  for (const Case& c : cases) {
    LookRow r = store().find(c.key);
    EXPECT_EQ(r.found, c.found) << c.key.objnm << "|" << c.key.objhrcy << "|" << c.key.scxfile;
    if (c.found) {
      EXPECT_EQ(r.fontnm, "Courier,12,N");
    }
  }
  // TXT gets a row of its own, TXTNAME's row untouched.
  LookRow txt = store().load({"TXT", "A.SCX", "A.TXT", "txt"});
  EXPECT_EQ(txt.fontnm, "");
  EXPECT_EQ(store().table().recordCount(), 2u);
}

TEST_F(LookStoreTest, a_save_after_another_controls_load_keeps_both_rows_and_their_keys) {
  const LookKey a{"TXTA", "S.SCX", "S.TXTA", "txt"}, b{"TXTB", "S.SCX", "S.TXTB", "txt"};
  LookRow rowA = store().load(a);
  LookRow rowB = store().load(b);  // another control's row loaded in between
  rowB.fontnm = "Tahoma,8,N";
  store().save(b, rowB);
  rowA.repatval = true;
  // rowA was read before B's row was loaded and saved, so save has to look up A's row by its key
  // and not write wherever the table happens to stand.
  store().save(a, rowA);
  // A's row object carrying B's key fields must not move B's key onto A's row.
  LookRow stray = store().find(b);
  stray.blankval = true;
  // save takes the row from the key argument and leaves that row's key fields alone: A gets
  // stray's blankval but remains TXTA.
  store().save(a, stray);

  LookRow backA = store().find(a), backB = store().find(b);
  EXPECT_EQ(backA.objnm, "TXTA");
  EXPECT_EQ(backA.objhrcy, "S.TXTA");
  EXPECT_TRUE(backA.blankval);
  EXPECT_EQ(backB.objnm, "TXTB");
  EXPECT_EQ(backB.fontnm, "Tahoma,8,N");
  // Both flags were set only in saves made under A's key, so a true here would mean that one of
  // them had landed on B's row.
  EXPECT_FALSE(backB.repatval);
  EXPECT_FALSE(backB.blankval);
  EXPECT_EQ(store().table().recordCount(), 2u);
}

TEST_F(LookStoreTest, save_without_a_row_writes_nothing_and_values_are_kept_in_field_form) {
  // save does not make a row. For an unknown key it returns false and the table stays empty, so a
  // control has to call load first.
  EXPECT_FALSE(store().save({"NONE", "S.SCX", "S.NONE", "txt"}, LookRow{}));
  EXPECT_EQ(store().table().recordCount(), 0u);

  const LookKey k{"TXTAMT", "S.SCX", "S.TXTAMT", "txt"};
  LookRow row = store().load(k);
  row.lastvaln = 12.345;
  row.defavaln = -0.125;
  row.lastvalc = "ABC";
  row.captiono = std::string(45, 'x');
  row.owidth = 1500;  // wider than the field's three digits
  row.leftpos = -20000;
  store().save(k, row);
  LookRow back = store().find(k);
  // Numbers are kept to two decimals with halves rounded away from zero, as -0.125 becoming -0.13
  // shows.
  EXPECT_DOUBLE_EQ(back.lastvaln, 12.35);
  EXPECT_DOUBLE_EQ(back.defavaln, -0.13);
  // lastvalc keeps its full field width, 3 letters and 197 blanks making 200, so that callers
  // comparing it must allow for the padding. captiono is cut at 40 of its 45 characters.
  EXPECT_EQ(back.lastvalc, "ABC" + std::string(197, ' '));
  EXPECT_EQ(back.captiono, std::string(40, 'x'));
  // A number too wide for its field is held at the nearest value that fits, so 1500 becomes 999
  // and -20000 becomes -999.
  EXPECT_EQ(back.owidth, 999);
  EXPECT_EQ(back.leftpos, -999);
}

TEST_F(LookStoreTest, set_default_setting_makes_a_fresh_row_and_keeps_the_old_one_deleted) {
  const LookKey k{"LBLNAME", "S.SCX", "S.LBLNAME", "lbl"};
  LookRow row = store().load(k);
  row.captiono = "Name";
  row.objenable = false;
  store().save(k, row);
  // reset marks the old row as deleted and appends a new one with the starting values, which is
  // why recordCount is 2 below although one row is live.
  LookRow fresh = store().reset(k);
  EXPECT_EQ(fresh.captiono, "");
  EXPECT_TRUE(fresh.objenable);
  engine::Table& t = store().table();
  EXPECT_EQ(t.recordCount(), 2u);
  // Needed to look at the deleted record 1. It is switched off again at the end because the table
  // belongs to the session and not to this test.
  t.setShowDeleted(true);
  t.go(1);
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.trimmed("captiono"), "Name");
  t.setShowDeleted(false);
}

TEST_F(LookStoreTest, set_looking_for_all_reaches_existing_rows_of_the_class_only) {
  const LookKey src{"LBL1", "A.SCX", "A.LBL1", "lbl"};
  const LookKey sameScreen{"LBL2", "A.SCX", "A.LBL2", "lbl"};
  const LookKey otherScreen{"LBL1", "B.SCX", "B.LBL1", "lbl"};
  const LookKey otherClass{"TXT1", "A.SCX", "A.TXT1", "txt"};
  // Rows are made for all four keys first, because a look is spread to existing rows only. The
  // caption is there to show that it does not travel with the look.
  for (const LookKey& k : {src, sameScreen, otherScreen, otherClass}) {
    LookRow r = store().load(k);
    r.captiono = "keep";
    store().save(k, r);
  }
  LookRow r = store().load(src);
  r.fontnm = "Verdana,11,BI";
  r.gforeclr = rgbValue(0, 0, 255);
  r.dbackclr = rgbValue(1, 2, 3);
  store().save(src, r);

  // The count includes the source row: LBL1 and LBL2 of A.SCX make 2. The firm-wide call adds LBL1
  // of B.SCX for 3, and TXT1 stays out of both because its class is txt.
  EXPECT_EQ(store().applyToScreen(src), 2);
  EXPECT_EQ(store().find(sameScreen).fontnm, "Verdana,11,BI");
  EXPECT_EQ(store().find(sameScreen).dbackclr, rgbValue(1, 2, 3));
  EXPECT_EQ(store().find(sameScreen).captiono, "keep");
  EXPECT_EQ(store().find(otherScreen).fontnm, "");
  EXPECT_EQ(store().find(otherClass).fontnm, "");

  EXPECT_EQ(store().applyToFirm(src), 3);
  EXPECT_EQ(store().find(otherScreen).gforeclr, rgbValue(0, 0, 255));
  EXPECT_EQ(store().find(otherClass).fontnm, "");
  // A label whose screen is built only afterwards starts with the designed look.
  EXPECT_EQ(store().load({"LBL9", "C.SCX", "C.LBL9", "lbl"}).fontnm, "");
}

TEST(StoredForms, fonts_and_colours_read_and_write_as_the_store_keeps_them) {
  struct Case {
    std::string text;
    StoredFont font;
  } cases[] = {
      {"Arial,9,N", {"Arial", 9, false, false}},
      {"Times New Roman,12,BI", {"Times New Roman", 12, true, true}},
      {"Tahoma,8,I,extra", {"Tahoma", 8, false, true}},
      {"Courier", {"Courier", 0, false, false}},
  };
  for (const Case& c : cases) {
    // Parts after the third are ignored, and missing ones give size 0 with neither bold nor
    // italic, as for Courier alone.
    StoredFont f = parseFont(c.text);
    EXPECT_EQ(f.name, c.font.name) << c.text;
    EXPECT_EQ(f.size, c.font.size) << c.text;
    EXPECT_EQ(f.bold, c.font.bold) << c.text;
    EXPECT_EQ(f.italic, c.font.italic) << c.text;
  }
  EXPECT_EQ(formatFont({"Arial", 10, true, false}), "Arial,10,B");
  EXPECT_EQ(formatFont({"Arial", 10, false, false}), "Arial,10,N");
  EXPECT_EQ(rgbValue(252, 250, 167), 252 + 256 * 250 + 65536 * 167);
  // Red is the lowest part, green counts 256 and blue 65536: 236 + 60160 + 13762560 = 13822956.
  // The literal checks the result without repeating the formula.
  EXPECT_EQ(rgbValue(236, 235, 210), 13822956);
  EXPECT_EQ(greenOf(rgbValue(10, 20, 30)), 20);
  EXPECT_EQ(blueOf(rgbValue(10, 20, 30)), 30);
}

}  // namespace
}  // namespace orv::controls::testing
