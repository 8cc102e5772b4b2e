// Many rows appended in one write (Table::appendRecords): the same rows as
// one appendRecord each, with their memos and tags; a row that does not fit
// appends none; a unit undoes them; rows of an open batch before them.
// And the stored-date test a scan uses to compare date bytes undecoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include "engine/unit.h"
#include "support/table_contents.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

// Gives the directories of these tests their own name prefix, so a test can write just TempDir
// tmp.
struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_appendrecords") {}
};

using Row = std::vector<std::pair<std::string, Value>>;

// Two tags, one rising on code and one falling on grp followed by code, so an append has to keep
// keys right in both directions.
std::vector<TagDef> tags() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
          {"grp", [](const Record& r) { return r.text("grp") + r.text("code"); }, true, 0, "grp+code desc"}};
}

// The row A0 is appended before the tags are defined, so they have to pick up rows that are
// already there. It takes record 1, which puts row Bn of rows() at record n + 1.
std::unique_ptr<Table> makeTable(const std::string& path) {
  auto t = Table::create(path, {{"code", 'C', 5, 0},
                                {"grp", 'C', 2, 0},
                                {"amt", 'N', 8, 2},
                                {"day", 'D', 8, 0},
                                {"note", 'M', 10, 0}});
  t->appendRecord({{"code", Value(std::string("A0"))}, {"grp", Value(std::string("G1"))}});
  t->defineTags(tags());
  return t;
}

// 150 rows (more than a small batch), some without a memo or a date.
std::vector<Row> rows() {
  std::vector<Row> out;
  // Every third row has a day and every fifth a memo. The day number is 10 + i % 19, which stays
  // between 10 and 28 and so is a real day of March; row 150 gets 20240327.
  for (int i = 1; i <= 150; ++i) {
    Row r = {{"code", Value("B" + std::to_string(i))},
             {"grp", Value("G" + std::to_string(i % 4))},
             {"amt", Value(std::to_string(i) + ".25")}};
    if (i % 3 == 0) r.emplace_back("day", Value::date("202403" + std::to_string(10 + i % 19)));
    if (i % 5 == 0) r.emplace_back("note", Value("note " + std::to_string(i)));
    out.push_back(std::move(r));
  }
  return out;
}

// Every row in record order, every field as text, and each tag's order.
std::vector<std::string> contents(Table& t) {
  // The fields are joined into one line per row, so two tables can be compared as lists of text.
  return orv::testing::rowsAndTags(t, [](Table& r) {
    return r.text("code") + "|" + r.text("grp") + "|" + r.text("amt") + "|" + r.date("day") + "|" + r.memo("note");
  });
}

}  // namespace

TEST(AppendRecords, GivesTheRowsOneAppendEachGivesWithMemosAndTags) {
  TempDir tmp;
  auto one = makeTable(tmp / "one.dbf");
  auto many = makeTable(tmp / "many.dbf");
  for (const Row& r : rows()) one->appendRecord(r);
  many->appendRecords(rows());
  // 150 rows after the A0 that makeTable put in.
  EXPECT_EQ(many->recordCount(), 151u);
  EXPECT_EQ(many->recno(), 151u);  // the last one current
  EXPECT_EQ(many->trimmed("code"), "B150");
  EXPECT_EQ(contents(*many), contents(*one));
  many->setOrder("code");
  ASSERT_TRUE(many->seek("B75"));
  // B75 follows A0 and 74 other rows. As 75 divides by 5 it also has a memo, so the check covers
  // the link from row to memo.
  EXPECT_EQ(many->recno(), 76u);
  EXPECT_EQ(many->memo("note"), "note 75");
  // Saved and opened again, the same.
  many.reset();
  auto again = Table::open(tmp / "many.dbf");
  // The keys are computed by functions of the program, so the tags are defined again after
  // opening.
  again->defineTags(tags());
  EXPECT_EQ(contents(*again), contents(*one));
}

TEST(AppendRecords, ARowThatDoesNotFitAppendsNone) {
  TempDir tmp;
  auto t = makeTable(tmp / "t.dbf");
  std::vector<Row> batch = rows();
  // Index 100 is row B101. A hundred good rows come before it, so an append that wrote rows as it
  // went would leave B1 behind, which the seek below would find.
  batch[100].emplace_back("amt", Value(std::string("123456789.00")));  // over 8 characters
  EXPECT_THROW(t->appendRecords(batch), ValueError);
  EXPECT_EQ(t->recordCount(), 1u);
  t->setOrder("code");
  EXPECT_FALSE(t->seek("B1"));
  // The row from before the failed call must still be found through its tag.
  EXPECT_TRUE(t->seek("A0"));
}

// The same steps run once with a rollback and once with a commit, each in a new directory, so the
// two runs share no files.
TEST(AppendRecords, AUnitUndoesThemAllOrKeepsThemAll) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    TempDir tmp;
    auto t = makeTable(tmp / "t.dbf");
    {
      // The unit is opened on the directory that holds the table, and it is finished before the
      // rows are looked at.
      Unit unit(tmp.dir.string());
      t->appendRecords(rows());
      if (commit) unit.commit();
      else unit.rollback();
    }
    t->setOrder("code");
    // The seek has to succeed exactly when the unit was committed, so its result is compared with
    // the flag itself.
    EXPECT_EQ(t->seek("B150"), commit);
    EXPECT_EQ(t->seek("B1"), commit);
    std::size_t live = 0;
    // With no order set the loop goes by record, so rows left behind by a rollback would be
    // counted even if no tag held them.
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) ++live;
    EXPECT_EQ(live, commit ? 151u : 1u);
  }
}

TEST(AppendRecords, RowsOfAnOpenBatchStayBeforeThemAndAreKeyed) {
  TempDir tmp;
  auto t = makeTable(tmp / "t.dbf");
  {
    // The batch lasts until the end of this block; the seeks come after it, when the keys of its
    // rows must be in the tags.
    Table::BatchAppend batch(*t);
    t->appendRecord({{"code", Value(std::string("C1"))}, {"grp", Value(std::string("G9"))}});
    // appendRecords inside an open batch must not overtake C1, which was appended singly before
    // it. With A0 at record 1, C1 to C4 take records 2 to 5.
    t->appendRecords({{{"code", Value(std::string("C2"))}}, {{"code", Value(std::string("C3"))}}});
    t->appendRecord({{"code", Value(std::string("C4"))}});
  }
  t->setOrder("code");
  for (const auto& [code, recno] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"C1", 2}, {"C2", 3}, {"C3", 4}, {"C4", 5}}) {
    ASSERT_TRUE(t->seek(code)) << code;
    EXPECT_EQ(t->recno(), recno) << code;
  }
  t->setOrder("grp");
  t->goTop();
  EXPECT_EQ(t->trimmed("code"), "C1");  // G9 first in the descending tag
}

TEST(StoredCalendarDay, TellsTheBytesADateFieldReadsAsItsDay) {
  // A century year is a leap year only if it divides by 400, so 29 February counts in 2000 but not
  // in 1900.
  struct Case {
    const char* name;
    std::string bytes;
    bool day;
  } cases[] = {
      {"a day", "20240315", true},
      {"the leap day of a leap year", "20240229", true},
      {"the leap day of a year that is none", "20230229", false},
      {"the leap day of a century", "19000229", false},
      {"the leap day of a fourth century", "20000229", true},
      {"month 13", "20241301", false},
      {"day 0", "20240100", false},
      {"day 31 of a 30-day month", "20240431", false},
      {"year 0", "00000101", false},
      {"blank", "        ", false},
      {"letters", "2024ab01", false},
      {"too short", "2024031", false},
  };
  for (const Case& c : cases) EXPECT_EQ(storedCalendarDay(c.bytes), c.day) << c.name;
  // As a date field reads what it stores.
  TempDir tmp;
  auto t = Table::create(tmp / "d.dbf", {{"day", 'D', 8, 0}});
  // The empty date is stored as blanks and reads back as eight spaces, which the loop below uses
  // to tell it from a day.
  for (const char* d : {"20240315", "20000229", ""}) t->appendRecord({{"day", Value::date(d)}});
  for (t->goTop(); !t->eof(); t->skip()) {
    const std::string day = t->date("day");
    // The test on the raw bytes must agree with what the field reads as, since a scan may use the
    // bytes in place of the decoded date.
    EXPECT_EQ(storedCalendarDay(t->record().raw(0)), day != "        ") << day;
    if (day != "        ") {
      // For a real day the stored bytes and the decoded text are the same, so comparing bytes
      // gives the same order as comparing dates.
      EXPECT_EQ(t->record().raw(0), day);
    }
  }
}
