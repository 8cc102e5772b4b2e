// Many rows changed in one write (Table::replaceRecords): the same rows as
// one replace each, seen by another seat through its tags; a value that does
// not fit or a number outside the table changes none; a unit undoes them
// whatever wrote the same rows before or after in it; a seat killed at any
// step of the write leaves every row as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "support/processes.h"
#include "support/table_contents.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_replacerecords") {}
};

using Changes = std::vector<Table::RowValues>;
constexpr int kRows = 60;

std::vector<TagDef> tags() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
          {"grp", [](const Record& r) { return r.text("grp") + r.text("code"); }, true, 0, "grp+code desc"}};
}

std::unique_ptr<Table> openTable(const std::string& path);

// The table made (its maker has it to itself) and opened as a seat opens it.
std::unique_ptr<Table> makeTable(const std::string& path) {
  {
    auto t = Table::create(path, {{"code", 'C', 5, 0},
                                  {"grp", 'C', 2, 0},
                                  {"amt", 'N', 8, 2},
                                  {"pad", 'C', 20, 0},
                                  {"qty", 'N', 6, 0},
                                  {"note", 'M', 10, 0}});
    std::vector<std::vector<std::pair<std::string, Value>>> rows;
    for (int i = 1; i <= kRows; ++i)
      rows.push_back({{"code", Value("A" + std::to_string(i))},
                      {"grp", Value("G" + std::to_string(i % 3))},
                      {"amt", Value(std::to_string(i) + ".50")},
                      {"pad", Value(std::string("unchanged"))},
                      {"qty", Value(i)}});
    t->appendRecords(rows);
    t->defineTags(tags());
  }
  return openTable(path);
}

std::unique_ptr<Table> openTable(const std::string& path) {
  auto t = Table::open(path);
  t->defineTags(tags());
  return t;
}

// Every row in record order, every field as text, and each tag's order.
std::vector<std::string> contents(Table& t) {
  return orv::testing::rowsAndTags(t, [](Table& r) {
    return r.text("code") + "|" + r.text("grp") + "|" + r.text("amt") + "|" + r.text("pad") + "|" + r.text("qty") +
           "|" + r.memo("note");
  });
}

// The amounts of every row (a part of each row near its start), the group
// of every third (a tag's field), one row's code, a memo, and row 7 named
// twice (its second change on top of its first).
Changes amounts(const std::string& tagText) {
  Changes out;
  for (std::uint32_t n = kRows; n >= 1; --n) {
    Table::RowValues c{n, {{"amt", Value(std::to_string(n * 3) + ".25")}}};
    if (n % 3 == 0) c.values.emplace_back("grp", Value(std::string("H") + tagText));
    out.push_back(std::move(c));
  }
  out.push_back({12, {{"code", Value(std::string("Z12"))}, {"note", Value(std::string("renamed"))}}});
  out.push_back({7, {{"amt", Value(std::string("777.77"))}}});
  return out;
}

// The counts of every other row: a part of the row far from the amounts.
Changes counts() {
  Changes out;
  for (std::uint32_t n = 2; n <= kRows; n += 2) out.push_back({n, {{"qty", Value(static_cast<int>(n) * 10)}}});
  return out;
}

// The same changes one replace() each.
void oneByOne(Table& t, const Changes& changes) {
  for (const Table::RowValues& c : changes) {
    t.go(c.recno);
    t.replace(c.values);
  }
}

}  // namespace

TEST(ReplaceRecords, GivesTheRowsWhatOneReplaceEachGivesAndAnotherSeatSeesThem) {
  TempDir tmp;
  auto one = makeTable(tmp / "one.dbf");
  auto many = makeTable(tmp / "many.dbf");
  auto other = openTable(tmp / "many.dbf");  // another seat, its tags read before the change
  EXPECT_EQ(contents(*other), contents(*many));
  oneByOne(*one, amounts("1"));
  many->go(30);
  many->replaceRecords(amounts("1"));
  EXPECT_EQ(many->recno(), 30u) << "the current record stays";
  const std::vector<std::string> want = contents(*one);
  EXPECT_EQ(contents(*many), want);
  EXPECT_EQ(contents(*other), want);
  other->setOrder("code");
  ASSERT_TRUE(other->seek("Z12"));
  EXPECT_EQ(other->recno(), 12u);
  EXPECT_EQ(other->memo("note"), "renamed");
  EXPECT_FALSE(other->seek("A12"));
  many.reset();
  other.reset();
  EXPECT_EQ(contents(*openTable(tmp / "many.dbf")), want);
}

TEST(ReplaceRecords, AValueThatDoesNotFitOrANumberOutsideTheTableChangesNoRow) {
  struct Case {
    const char* name;
    Table::RowValues bad;
    bool usage;  // UsageError, else ValueError
  } cases[] = {
      {"an amount over its width", {40, {{"amt", Value(std::string("123456789.00"))}}}, false},
      {"a field the table lacks", {41, {{"nosuch", Value(1)}}}, false},
      {"record 0", {0, {{"amt", Value(1)}}}, true},
      {"a record past the last", {kRows + 1, {{"amt", Value(1)}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    auto t = makeTable(tmp / "t.dbf");
    const std::vector<std::string> before = contents(*t);
    Changes changes = amounts("1");
    changes.insert(changes.begin() + 20, c.bad);
    if (c.usage) EXPECT_THROW(t->replaceRecords(changes), UsageError);
    else EXPECT_THROW(t->replaceRecords(changes), ValueError);
    EXPECT_EQ(contents(*t), before);
    EXPECT_EQ(contents(*openTable(tmp / "t.dbf")), before);
  }
}

// The writes of one unit over the same rows, by one replace or many, in
// either order; rolled back, every row is as before the unit (for this seat,
// another and a fresh opening); committed, as the same writes without a unit.
TEST(ReplaceRecords, AUnitUndoesEveryRowWhateverElseWroteItInTheUnit) {
  using Writes = std::function<void(Table&)>;
  struct Case {
    const char* name;
    Writes writes;
  } cases[] = {
      {"many alone", [](Table& t) { t.replaceRecords(amounts("1")); }},
      {"many, then one replace each of another part of the rows",
       [](Table& t) {
         t.replaceRecords(amounts("1"));
         oneByOne(t, counts());
       }},
      {"one replace each, then many",
       [](Table& t) {
         oneByOne(t, counts());
         t.replaceRecords(amounts("1"));
       }},
      {"many, then many over another part, then many over the first again",
       [](Table& t) {
         t.replaceRecords(amounts("1"));
         t.replaceRecords(counts());
         t.replaceRecords(amounts("2"));
       }},
      {"rows appended in the unit, then many over them and the old rows",
       [](Table& t) {
         t.appendRecords({{{"code", Value(std::string("N1"))}}, {{"code", Value(std::string("N2"))}}});
         Changes c = amounts("1");
         c.push_back({kRows + 1, {{"amt", Value(5)}}});
         c.push_back({kRows + 2, {{"grp", Value(std::string("NN"))}}});
         t.replaceRecords(c);
       }},
      {"a joined part rolled back, then many again",
       [](Table& t) {
         t.replaceRecords(counts());
         {
           Unit part(t);
           t.replaceRecords(amounts("1"));
           part.rollback();
         }
         t.replaceRecords(amounts("2"));
       }},
  };
  for (const Case& c : cases) {
    for (const bool commit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (commit ? ", committed" : ", rolled back"));
      TempDir tmp;
      auto plain = makeTable(tmp / "plain.dbf");
      c.writes(*plain);  // no unit: what a commit keeps
      const std::vector<std::string> after = contents(*plain);
      auto t = makeTable(tmp / "t.dbf");
      auto other = openTable(tmp / "t.dbf");
      const std::vector<std::string> before = contents(*t);
      EXPECT_EQ(contents(*other), before);
      {
        Unit unit(*t);
        c.writes(*t);
        if (commit) unit.commit();
        else unit.rollback();
      }
      const std::vector<std::string> want = commit ? after : before;
      EXPECT_NE(before, after);
      EXPECT_EQ(contents(*t), want);
      EXPECT_EQ(contents(*other), want);
      EXPECT_EQ(contents(*openTable(tmp / "t.dbf")), want);
    }
  }
}

// A seat killed at each step of a unit whose writes are many rows at once,
// over rows an earlier replace of the unit changed in another part: the next
// opening finds every row as before or, once the journal is marked done, as
// after; never some rows changed and others not.
TEST(ReplaceRecords, ASeatKilledAtAnyStepLeavesEveryRowAsBeforeOrAsAfter) {
  struct Case {
    const char* step;
    int nth;
    bool after;
  } cases[] = {
      {"unit:journalled", 1, false}, {"unit:journalled", 31, false}, {"replace:logged", 31, false},
      {"replace:written", 31, false}, {"replace:written", 60, false}, {"replace:written", 85, false},
      {"unit:commit", 1, false},     {"unit:synced", 1, false},      {"unit:marked", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
    TempDir tmp;
    auto plain = makeTable(tmp / "plain.dbf");
    oneByOne(*plain, counts());
    plain->replaceRecords(amounts("1"));
    const std::vector<std::string> after = contents(*plain);
    auto t = makeTable(tmp / "t.dbf");
    const std::vector<std::string> before = contents(*t);
    auto other = openTable(tmp / "t.dbf");  // a seat open over the kill
    int status = orv::testing::runChild([&] {
      auto mine = openTable(tmp / "t.dbf");
      // 30 single replaces (30 journal entries, 30 logged and written rows)
      // before the many rows' one entry, log and 61 row writes.
      setCrashStep(c.step, c.nth);
      Unit unit(*mine);
      oneByOne(*mine, counts());
      mine->replaceRecords(amounts("1"));
      unit.commit();
    });
    ASSERT_TRUE(orv::testing::killedBySigkill(status)) << "the step was not reached";
    recoverUnits(tmp.str());
    const std::vector<std::string> want = c.after ? after : before;
    EXPECT_EQ(contents(*openTable(tmp / "t.dbf")), want);
    EXPECT_EQ(contents(*other), want);
  }
}

// Thousands of rows are written in runs, each run's journal entry and
// change-log entries before its rows: a kill in a later run, after earlier
// runs' rows are written, still leaves every row as before.
TEST(ReplaceRecords, ASeatKilledInALaterRunOfManyRowsLeavesEveryRowAsBefore) {
  constexpr std::uint32_t kMany = 9000;
  struct Case {
    const char* step;
    int nth;
  } cases[] = {{"unit:journalled", 2}, {"replace:logged", 2}, {"replace:written", 8500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
    TempDir tmp;
    {
      auto t = Table::create(tmp / "t.dbf", {{"code", 'C', 5, 0}, {"qty", 'N', 6, 0}});
      std::vector<std::vector<std::pair<std::string, Value>>> rows;
      for (std::uint32_t i = 1; i <= kMany; ++i) rows.push_back({{"code", Value("C" + std::to_string(i))}, {"qty", Value(1)}});
      t->appendRecords(rows);
    }
    int status = orv::testing::runChild([&] {
      auto t = Table::open(tmp / "t.dbf");
      setCrashStep(c.step, c.nth);
      Unit unit(*t);
      Changes changes;
      for (std::uint32_t n = 1; n <= kMany; ++n) changes.push_back({n, {{"qty", Value(static_cast<int>(n % 997) + 2)}}});
      t->replaceRecords(changes);
      unit.commit();
    });
    ASSERT_TRUE(orv::testing::killedBySigkill(status)) << "the step was not reached";
    recoverUnits(tmp.str());
    auto t = Table::open(tmp / "t.dbf");
    std::uint32_t changed = 0;
    for (t->goTop(); !t->eof(); t->skip()) changed += t->number("qty") != 1;
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(t->recordCount(), kMany);
  }
}
