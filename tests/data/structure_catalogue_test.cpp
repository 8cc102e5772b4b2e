/*
 * Checks the structure catalogue, which lists the fields a table should have, and the rebuilding
 * of tables to match it. The tests write catalogues and read them back, compare field lists, store
 * the resulting marks, and rebuild small tables in a temporary directory. A rebuild has two steps:
 * prepareRebuild makes the new copy and reports values that do not fit, and commit puts it in
 * place and keeps the old table as a backup. A prepared rebuild that is dropped leaves the live
 * table as it was. Where several seats matter, runTogether or a forked child plays the other seat.
 */
#include "data/structure_catalogue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "data/installation.h"
#include "data/schema.h"
#include "engine/path.h"
#include "engine/table.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;
using engine::Field;
using engine::Table;

class StructureCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.dir;
    fs::create_directories(dir_);
  }

  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // A catalogue of one table "mtest" with code C6, name C20, qty N10.2.
  StructureCatalogue catalogue() const {
    // The numbers after the type letter are the width and the decimals.
    return StructureCatalogue({{"mtest", {{"code", 'C', 6, 0}, {"name", 'C', 20, 0}, {"qty", 'N', 10, 2}}}});
  }

  // The company table XYMTEST.DBF with the given fields and two rows.
  std::string makeTable(const std::vector<Field>& fields) {
    // The path is built from the company code and the stem, and must be the same one the rebuild
    // is given.
    std::string path = tableFile(dir_.string(), "XY", "mtest");
    auto t = Table::create(path, fields);
    for (int i = 1; i <= 2; ++i) {
      t->appendBlank();
      // Row 1 gets qty 12.5 and code "code1", row 2 gets 25 and "code2". Fields that are not
      // numeric get their name and the row number as text, so a character field must be one wider
      // than its name: "old1" just fills C4.
      for (const auto& f : fields) {
        if (f.type == 'N') t->replace(f.name, 12.5 * i);
        else t->replace(f.name, f.name + std::to_string(i));
      }
    }
    t->flush();
    return path;
  }

  orv::testing::TempDir tmp_{"orv_cat"};
  fs::path dir_;
};

TEST_F(StructureCatalogueTest, RegistryCatalogueIsReadBackGroupedInCatalogueOrder) {
  std::string path = file("smdata.str");
  registryCatalogue().write(path);

  auto raw = Table::open(path);
  ASSERT_EQ(raw->fields().size(), 7u);
  // seq runs from 1 within each table, and the tables follow the catalogue.
  std::string stem;
  int expectedSeq = 0;
  std::vector<std::string> order;
  for (raw->goTop(); !raw->eof(); raw->skip()) {
    std::string fl = raw->trimmed("fl");
    // A new stem starts a new group. If the rows of one table were split up, its stem would enter
    // the order twice and the size check below would fail.
    if (fl != stem) {
      stem = fl;
      expectedSeq = 0;
      order.push_back(fl);
    }
    EXPECT_EQ(raw->number("seq"), ++expectedSeq) << fl;
  }
  ASSERT_EQ(order.size(), companyTables().size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], companyTables()[i].stem);

  auto read = StructureCatalogue::read(path);
  // Tables are found whatever the case of the letters, and field names come back in capitals.
  const TableStructure* mas = read.find("MAS");
  ASSERT_NE(mas, nullptr);
  EXPECT_EQ(mas->fields.front().name, "CODE");
  EXPECT_EQ(mas->fields.size(), findTable("mas")->fields.size());
}

// A field that differs in width or decimals is marked on both sides: name C20 against C30 gives
// NAME as mismatched for the catalogue and as extra for the table. The names in the lists are in
// capitals, and the case of the letters alone makes no difference.
TEST_F(StructureCatalogueTest, ComparisonMarksEachSide) {
  const std::vector<Field> cat = {{"code", 'C', 6, 0}, {"name", 'C', 20, 0}, {"qty", 'N', 10, 2}};
  struct Case {
    const char* what;
    std::vector<Field> table;
    std::vector<std::string> missing, mismatched, extra;
  };
  const Case cases[] = {
      {"same", cat, {}, {}, {}},
      {"lacks a field", {{"code", 'C', 6, 0}, {"qty", 'N', 10, 2}}, {"NAME"}, {}, {}},
      {"wider field", {{"code", 'C', 6, 0}, {"name", 'C', 30, 0}, {"qty", 'N', 10, 2}}, {}, {"NAME"}, {"NAME"}},
      {"other decimals", {{"code", 'C', 6, 0}, {"name", 'C', 20, 0}, {"qty", 'N', 10, 3}}, {}, {"QTY"}, {"QTY"}},
      {"extra field", {{"code", 'C', 6, 0}, {"name", 'C', 20, 0}, {"qty", 'N', 10, 2}, {"zz", 'L', 1, 0}},
       {}, {}, {"ZZ"}},
      {"small letters", {{"CODE", 'C', 6, 0}, {"Name", 'C', 20, 0}, {"qty", 'N', 10, 2}}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    auto diff = compareStructure(cat, c.table);
    EXPECT_EQ(diff.missing(), c.missing) << c.what;
    EXPECT_EQ(diff.mismatched(), c.mismatched) << c.what;
    EXPECT_EQ(diff.extra(), c.extra) << c.what;
    // same() must hold exactly when all three lists are empty.
    EXPECT_EQ(diff.same(), c.missing.empty() && c.mismatched.empty() && c.extra.empty()) << c.what;
  }
}

TEST_F(StructureCatalogueTest, RebuildAddsMissingFieldBlankAndKeepsValuesAndBackup) {
  std::string path = makeTable({{"code", 'C', 6, 0}, {"qty", 'N', 10, 2}, {"old", 'C', 4, 0}});
  // Dropping the field "old" is not reported as an issue, although it held values; they remain in
  // the backup.
  auto issues = crtdbf(catalogue(), "mtest", path, true);
  EXPECT_TRUE(issues.empty());

  auto t = Table::open(path);
  EXPECT_EQ(t->fields().size(), 3u);
  EXPECT_FALSE(t->hasField("old"));
  t->goTop();
  EXPECT_EQ(t->trimmed("code"), "code1");
  EXPECT_EQ(t->trimmed("name"), "");
  EXPECT_DOUBLE_EQ(t->number("qty"), 12.5);
  t->skip();
  EXPECT_DOUBLE_EQ(t->number("qty"), 25.0);
  EXPECT_EQ(t->count(), 2u);

  auto backup = Table::open(engine::companionPath(path, ".OLD"));
  EXPECT_TRUE(backup->hasField("old"));
  EXPECT_EQ(backup->count(), 2u);
}

TEST_F(StructureCatalogueTest, RebuildReportsCutValuesBeforeItIsCommitted) {
  // name C30 holding 29 characters must go into the catalogue's C20.
  std::string path = tableFile(dir_.string(), "XY", "mtest");
  {
    auto t = Table::create(path, {{"code", 'C', 6, 0}, {"name", 'C', 30, 0}, {"qty", 'N', 14, 2}});
    t->appendBlank();
    // The name has 26 + 3 = 29 characters for a width of 20. The number 123456789.25 takes 12
    // characters where N10.2 has room for 10.
    t->replace({{"code", "A1"}, {"name", "ABCDEFGHIJKLMNOPQRSTUVWXYZABC"}, {"qty", 123456789.25}});
    t->flush();
  }
  {
    // The inner block ends the life of the pending rebuild, so the checks below see the directory
    // after it was dropped.
    PendingRebuild pending = prepareRebuild(catalogue(), "mtest", path, true);
    std::vector<std::string> fields;
    for (const auto& issue : pending.issues()) fields.push_back(issue.field);
    // Sorted because the test does not depend on the order in which the issues are reported.
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, (std::vector<std::string>{"NAME", "QTY"})) << "each cut or refused value is reported";
    // Not committed: dropped here.
  }
  // The live table is as it was and no work file is left beside it.
  auto t = Table::open(path);
  EXPECT_EQ(t->fields()[1].width, 30);
  t->goTop();
  EXPECT_EQ(t->trimmed("name"), "ABCDEFGHIJKLMNOPQRSTUVWXYZABC");
  // Work files carry a ~ in their names, so none may be found in the directory.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST_F(StructureCatalogueTest, MissingTableIsCreatedEmptyAndUnknownStemDoesNothing) {
  std::string path = tableFile(dir_.string(), "XY", "mtest");
  crtdbf(catalogue(), "mtest", path, false);
  auto t = Table::open(path);
  EXPECT_EQ(t->fields().size(), 3u);
  EXPECT_EQ(t->count(), 0u);

  std::string other = tableFile(dir_.string(), "XY", "nothere");
  // A stem the catalogue does not hold creates no file, and the call does not throw.
  crtdbf(catalogue(), "nothere", other, false);
  EXPECT_FALSE(engine::resolvePath(other).has_value());
}

TEST_F(StructureCatalogueTest, MarksAreStoredForOneTableOnly) {
  std::string path = file("smdata.str");
  StructureCatalogue({{"mone", {{"a", 'C', 1, 0}, {"b", 'C', 1, 0}}}, {"mtwo", {{"a", 'C', 1, 0}}}}).write(path);
  // The table lacks b, so a is marked OK and b NF. The row of mtwo keeps an empty mark, because
  // marks are stored only for the stem that is named.
  auto diff = compareStructure({{"a", 'C', 1, 0}, {"b", 'C', 1, 0}}, {{"a", 'C', 1, 0}});
  storeMarks(path, "mone", diff);
  auto t = Table::open(path);
  std::vector<std::string> marks;
  for (t->goTop(); !t->eof(); t->skip()) marks.push_back(t->trimmed("fl") + ":" + t->trimmed("okstat"));
  EXPECT_EQ(marks, (std::vector<std::string>{"mone:OK", "mone:NF", "mtwo:"}));
}

// Two seats verifying at once store their marks in the one catalogue: each
// waits its turn instead of failing, and neither's marks are lost.
TEST_F(StructureCatalogueTest, TwoSeatsStoreTheirMarksAtOnce) {
  std::string path = file("smdata.str");
  StructureCatalogue({{"mone", {{"a", 'C', 1, 0}, {"b", 'C', 1, 0}}}, {"mtwo", {{"a", 'C', 1, 0}}}}).write(path);
  auto codes = orv::testing::runTogether(2, [&](int seat) {
    const char* stem = seat == 0 ? "mone" : "mtwo";
    auto diff = compareStructure({{"a", 'C', 1, 0}}, {{"a", 'C', 1, 0}});
    // Forty rounds of storing and reading make it likely that the two seats meet in the file.
    for (int i = 0; i < 40; ++i) {
      storeMarks(path, stem, diff);
      StructureCatalogue::read(path);
    }
    return 0;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  auto t = Table::open(path);
  std::vector<std::string> marks;
  for (t->goTop(); !t->eof(); t->skip()) marks.push_back(t->trimmed("fl") + ":" + t->trimmed("okstat"));
  // The comparison covered only field a, so the row for b of mone has no mark. Both OK marks must
  // be there, or one seat has overwritten the other's.
  EXPECT_EQ(marks, (std::vector<std::string>{"mone:OK", "mone:", "mtwo:OK"}));
}

// A table with a memo: each rebuild keeps the old table and its memo under
// one backup number, and the live table reads its memos afterwards.
TEST_F(StructureCatalogueTest, MemoTablesKeepNumberedBackupsInPairs) {
  StructureCatalogue cat({{"mnote", {{"code", 'C', 6, 0}, {"note", 'M', 10, 0}}}});
  std::string path = tableFile(dir_.string(), "XY", "mnote");
  {
    auto t = Table::create(path, {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}});
    // 300 characters do not fit in the field's width of 10, so the text has to come from the memo
    // file.
    t->appendRecord({{"code", "A1"}, {"note", std::string(300, 'n')}});
    t->flush();
  }
  crtdbf(cat, "mnote", path, true);
  // The structure matches by now, yet with true as the last argument the table is rebuilt again
  // and a second backup pair is made.
  crtdbf(cat, "mnote", path, true);
  // The first rebuild leaves .OLD with the memo .OLM, the second .OL1 with .OM1.
  for (const char* ext : {".OLD", ".OLM", ".OL1", ".OM1"})
    EXPECT_TRUE(engine::resolvePath(engine::companionPath(path, ext)).has_value()) << ext;
  auto t = Table::open(path);
  t->goTop();
  EXPECT_EQ(t->trimmed("code"), "A1");
  EXPECT_EQ(t->memo("note"), std::string(300, 'n'));
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

// Another seat while a rebuild waits for the user's answer: it can neither
// open the table nor write into it, so nothing it saves can end up in the
// backup only; once the rebuild is in place its rows go into the new table.
TEST_F(StructureCatalogueTest, PendingRebuildKeepsOtherSeatsOutUntilCommitted) {
  std::string path = makeTable({{"code", 'C', 6, 0}, {"qty", 'N', 10, 2}});
  PendingRebuild pending = prepareRebuild(catalogue(), "mtest", path, true);

  // Returns a code instead of throwing, because the result has to come back from the other seat: 0
  // for a written row, 3 for a refusal.
  auto tryAppend = [&](int) {
    try {
      auto t = Table::open(path);
      t->appendRecord({{"code", "SEAT2"}});
      return 0;  // written
    } catch (const engine::InUseError&) {
      return 3;  // refused
    }
  };
  EXPECT_EQ(orv::testing::runTogether(1, tryAppend), std::vector<int>{3})
      << "another seat opened the table between the copy and the answer";
  pending.commit();
  EXPECT_EQ(orv::testing::runTogether(1, tryAppend), std::vector<int>{0});

  auto live = Table::open(path);
  // Two copied rows and the one from the other seat, which was written after the commit.
  EXPECT_EQ(live->count(), 3u);
  EXPECT_TRUE(live->hasField("name"));
  auto backup = Table::open(engine::companionPath(path, ".OLD"));
  EXPECT_EQ(backup->count(), 2u) << "the backup holds the rows of before the rebuild only";
}

TEST_F(StructureCatalogueTest, RebuildIsRefusedNamingTheTableWhileAnotherSeatHasItOpen) {
  std::string path = makeTable({{"code", 'C', 6, 0}, {"qty", 'N', 10, 2}});
  // Two pipes set the order: the child says on ready that it has the table open, and the parent
  // says on done that it may leave.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child ends with _exit, so it runs neither the fixture's destructors nor the rest of the
  // tests in its copy of the process.
  if (pid == 0) {
    auto t = Table::open(path);
    char c = 'R';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(done[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c;
  // Blocks until the child has the table open; without this the rebuild could be prepared first
  // and the test would fail by chance.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  try {
    PendingRebuild pending = prepareRebuild(catalogue(), "mtest", path, true);
    ADD_FAILURE() << "the rebuild was prepared while another seat had the table open";
  } catch (const engine::InUseError& e) {
    EXPECT_NE(std::string(e.what()).find("XYMTEST.DBF"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("another seat"), std::string::npos) << e.what();
  }
  ASSERT_EQ(write(done[1], "D", 1), 1);
  int status = 0;
  // Waiting for the child makes sure its hold on the table has ended before the table is opened
  // again below.
  waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  // Nothing was touched: no backup, no work file.
  EXPECT_FALSE(engine::resolvePath(engine::companionPath(path, ".OLD")).has_value());
  EXPECT_EQ(Table::open(path)->fields().size(), 2u);
}

// Each rebuild keeps its own backup, and two seats rebuilding one table at
// once take turns and keep both.
TEST_F(StructureCatalogueTest, EveryRebuildKeepsItsOwnBackupAlsoWhenTwoSeatsRebuildAtOnce) {
  std::string path = makeTable({{"code", 'C', 6, 0}, {"qty", 'N', 10, 2}, {"old", 'C', 4, 0}});
  crtdbf(catalogue(), "mtest", path, true);
  EXPECT_TRUE(Table::open(engine::companionPath(path, ".OLD"))->hasField("old"));

  auto codes = orv::testing::runTogether(2, [&](int) {
    // A seat that finds the table in use tries again after 5 ms, up to 2000 times, which is about
    // 10 seconds of waiting. Code 4 means it never got its turn.
    for (int attempt = 0; attempt < 2000; ++attempt) {
      try {
        crtdbf(catalogue(), "mtest", path, true);
        return 0;
      } catch (const engine::InUseError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return 4;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  // The first backup is still the table as it was before any rebuild.
  EXPECT_TRUE(Table::open(engine::companionPath(path, ".OLD"))->hasField("old"));
  // One rebuild by each of the two seats gives two more backups. Both were taken after the first
  // rebuild, so they already have the field name.
  for (const char* ext : {".OL1", ".OL2"}) {
    auto backup = engine::resolvePath(engine::companionPath(path, ext));
    ASSERT_TRUE(backup.has_value()) << ext << " lost";
    auto t = Table::open(*backup);
    EXPECT_EQ(t->count(), 2u) << ext;
    EXPECT_TRUE(t->hasField("name")) << ext;
  }
  EXPECT_EQ(Table::open(path)->count(), 2u);
}

}  // namespace
}  // namespace orv::data
