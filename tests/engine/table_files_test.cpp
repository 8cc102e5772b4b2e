// Cutting a table to the rows a test keeps by writing them to a new file
// (engine::keepRows): the rows kept and their order, rows marked deleted,
// memo fields, the tags after the swap and after a new opening, the
// refusals, and a seat killed while the new file is written. And the index
// of a table copied file by file bound to the copy (adoptCopiedIndex), only
// when it describes the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/table.h"
#include "engine/table_files.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_keeprows") {}
};

std::vector<TagDef> tags() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
          {"datedesc", [](const Record& r) { return r.text("date") + r.text("code"); }, true, 0, "date+code desc"}};
}

// Eight rows: code K1..K8, date 2024-01-0N, a memo "note N" on the odd
// ones; K3 and K6 marked deleted.
std::string makeTable(const TempDir& tmp) {
  const std::string path = tmp / "rows.dbf";
  auto t = Table::create(path, {{"code", 'C', 4, 0}, {"date", 'C', 8, 0}, {"note", 'M', 10, 0}});
  for (int i = 1; i <= 8; ++i) {
    std::vector<std::pair<std::string, Value>> row = {{"code", Value("K" + std::to_string(i))},
                                                      {"date", Value("2024010" + std::to_string(i))}};
    if (i % 2 == 1) row.emplace_back("note", Value("note " + std::to_string(i)));
    t->appendRecord(row);
  }
  for (std::uint32_t n : {3u, 6u}) {
    t->go(n);
    t->deleteRecord();
  }
  t->defineTags(tags());
  return path;
}

// code -> memo, in record order, deleted rows shown.
std::vector<std::pair<std::string, std::string>> rowsOf(Table& t) {
  std::vector<std::pair<std::string, std::string>> out;
  t.setOrder("");
  t.setShowDeleted(true);
  for (t.goTop(); !t.eof(); t.skip()) out.emplace_back(t.trimmed("code"), t.memo("note"));
  t.setShowDeleted(false);
  return out;
}

std::vector<std::string> codesInOrder(Table& t, const char* tag) {
  std::vector<std::string> out;
  t.setOrder(tag);
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed("code"));
  return out;
}

using Rows = std::vector<std::pair<std::string, std::string>>;
const Rows kAllLive = {{"K1", "note 1"}, {"K2", ""}, {"K4", ""}, {"K5", "note 5"}, {"K7", "note 7"}, {"K8", ""}};

}  // namespace

TEST(KeepRows, KeepsWhatTheTestChoosesInRecordOrderWithMemosAndTagsThatAnswer) {
  struct Case {
    const char* name;
    std::function<bool(const Record&)> keep;
    Rows rows;                       // kept, in record order (code, memo)
    std::vector<std::string> byCode; // the code tag's order afterwards
    std::vector<std::string> byDateDesc;
    std::uint32_t gone;
  } cases[] = {
      {"every live row, as a pack", [](const Record&) { return true; }, kAllLive,
       {"K1", "K2", "K4", "K5", "K7", "K8"}, {"K8", "K7", "K5", "K4", "K2", "K1"}, 0},
      {"the dates after the 4th", [](const Record& r) { return r.text("date") > "20240104"; },
       {{"K5", "note 5"}, {"K7", "note 7"}, {"K8", ""}}, {"K5", "K7", "K8"}, {"K8", "K7", "K5"}, 3},
      {"the rows with a memo", [](const Record& r) { return !r.memo("note").empty(); },
       {{"K1", "note 1"}, {"K5", "note 5"}, {"K7", "note 7"}}, {"K1", "K5", "K7"}, {"K7", "K5", "K1"}, 3},
      {"none", [](const Record&) { return false; }, {}, {}, {}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = makeTable(tmp);
    std::vector<std::string> offered;
    {
      auto t = Table::open(path, OpenMode::Exclusive);
      t->defineTags(tags());
      const std::uint32_t gone = keepRows(*t, [&](const Record& r) {
        offered.push_back(r.trimmed("code"));
        return c.keep(r);
      });
      EXPECT_EQ(gone, c.gone);
      // Rows marked deleted are never offered, and go.
      EXPECT_EQ(offered, (std::vector<std::string>{"K1", "K2", "K4", "K5", "K7", "K8"}));
      EXPECT_EQ(t->recordCount(), c.rows.size());
      EXPECT_EQ(rowsOf(*t), c.rows);
      // The tags answer on the swapped-in file at once.
      EXPECT_EQ(codesInOrder(*t, "code"), c.byCode);
      EXPECT_EQ(codesInOrder(*t, "datedesc"), c.byDateDesc);
      t->setOrder("code");
      for (const auto& [code, memo] : c.rows) {
        EXPECT_TRUE(t->seek(code)) << code;
        EXPECT_EQ(t->memo("note"), memo) << code;
      }
      EXPECT_FALSE(t->seek("K3"));
      EXPECT_FALSE(t->seek("K6"));
    }
    // A new opening takes the saved tags and reads the same rows.
    ASSERT_TRUE(fs::exists(tmp / "rows.cdx"));
    auto again = Table::open(path);
    ASSERT_TRUE(again->warnings().empty()) << again->warnings()[0];
    again->defineTags(tags());
    EXPECT_EQ(rowsOf(*again), c.rows);
    EXPECT_EQ(codesInOrder(*again, "code"), c.byCode);
    EXPECT_EQ(codesInOrder(*again, "datedesc"), c.byDateDesc);
    // And writes on as on any table.
    again->appendRecord({{"code", Value(std::string("K9"))}, {"note", Value(std::string("note 9"))}});
    again->setOrder("code");
    ASSERT_TRUE(again->seek("K9"));
    EXPECT_EQ(again->recno(), c.rows.size() + 1);
    EXPECT_EQ(again->memo("note"), "note 9");
  }
}

TEST(KeepRows, RefusedWithoutExclusiveUseOrInsideAUnitChangingNothing) {
  TempDir tmp;
  const std::string path = makeTable(tmp);
  const auto keepNone = [](const Record&) { return false; };
  {
    auto shared = Table::open(path);
    EXPECT_THROW(keepRows(*shared, keepNone), InUseError);
    EXPECT_EQ(shared->recordCount(), 8u);
  }
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    Unit unit(tmp.dir.string());
    EXPECT_THROW(keepRows(*t, keepNone), UsageError);
    unit.commit();
    EXPECT_EQ(rowsOf(*t).size(), 8u);
  }
  auto t = Table::open(path);
  EXPECT_EQ(rowsOf(*t), (Rows{{"K1", "note 1"}, {"K2", ""}, {"K3", "note 3"}, {"K4", ""}, {"K5", "note 5"},
                              {"K6", ""}, {"K7", "note 7"}, {"K8", ""}}));
}

TEST(KeepRows, AKillWhileTheNewFileIsWrittenLeavesTheOldTableOrTheNewOneWhole) {
  struct Case {
    const char* step;
    Rows rows;  // what the next opening reads
  } cases[] = {
      {"pack:written", {{"K1", "note 1"}, {"K2", ""}, {"K4", ""}, {"K5", "note 5"}, {"K7", "note 7"}, {"K8", ""}}},
      {"pack:renamed", {{"K5", "note 5"}, {"K7", "note 7"}, {"K8", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempDir tmp;
    const std::string path = makeTable(tmp);
    const int status = orv::testing::runChild([&] {
      auto t = Table::open(path, OpenMode::Exclusive);
      t->defineTags(tags());
      setCrashStep(c.step);
      (void)keepRows(*t, [](const Record& r) { return r.text("date") > "20240104"; });
    });
    ASSERT_TRUE(orv::testing::killedBySigkill(status));
    auto t = Table::open(path, OpenMode::Exclusive);
    ASSERT_TRUE(t->warnings().empty()) << t->warnings()[0];
    t->defineTags(tags());
    Rows live;
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) live.emplace_back(t->trimmed("code"), t->memo("note"));
    EXPECT_EQ(live, c.rows);
    // The tags agree with the file found, whichever it is.
    std::vector<std::string> expected;
    for (const auto& [code, memo] : c.rows) expected.push_back(code);
    EXPECT_EQ(codesInOrder(*t, "code"), expected);
    // The staging copy of a kill before the rename is swept by the sole opener.
    t->flush();
    t.reset();
    for (const fs::directory_entry& e : fs::directory_iterator(tmp.dir))
      EXPECT_EQ(e.path().filename().string().find(".pack."), std::string::npos) << e.path();
  }
}

namespace {

// Copies the table's three files as a folder copy would.
void copyFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const char* name : {"rows.dbf", "rows.fpt", "rows.cdx"}) fs::copy_file(from / name, to / name);
}

// Tags whose key function counts its calls: 0 after defineTags and a walk
// means the tags came from the .cdx.
std::vector<TagDef> countedTags(int& calls) {
  std::vector<TagDef> out = tags();
  out[0].keyWidth = 4;   // given, so no key is made to learn the width
  out[1].keyWidth = 12;
  for (TagDef& t : out) {
    auto inner = t.key;
    t.key = [&calls, inner](const Record& r) {
      ++calls;
      return inner(r);
    };
  }
  return out;
}

}  // namespace

TEST(AdoptCopiedIndex, ACopyLoadsItsTagsAndAnswersLikeTheOriginal) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& copy)> after;  // done to the copy before adopting
    bool adopted;
  } cases[] = {
      {"a plain copy", [](const fs::path&) {}, true},
      {"a copy written after it was made",
       [](const fs::path& copy) {
         auto t = Table::open((copy / "rows.dbf").string());
         t->go(1);
         t->replace("code", Value(std::string("K0")));
       },
       false},
      {"a copy whose index is another program's",
       [](const fs::path& copy) {
         fs::remove(copy / "rows.cdx");
         std::ofstream(copy / "rows.cdx") << "not our index";
       },
       false},
      {"a copy without its index", [](const fs::path& copy) { fs::remove(copy / "rows.cdx"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path original = tmp.dir / "a";
    fs::create_directories(original);
    {
      const std::string path = (original / "rows.dbf").string();
      auto t = Table::create(path, {{"code", 'C', 4, 0}, {"date", 'C', 8, 0}, {"note", 'M', 10, 0}});
      for (int i = 1; i <= 6; ++i)
        t->appendRecord({{"code", Value("K" + std::to_string(i))}, {"date", Value("2024010" + std::to_string(7 - i))},
                         {"note", Value("note " + std::to_string(i))}});
      t->defineTags(tags());
    }
    const fs::path copy = tmp.dir / "b";
    copyFiles(original, copy);
    c.after(copy);
    EXPECT_EQ(adoptCopiedIndex((original / "rows.dbf").string(), (copy / "rows.dbf").string()), c.adopted);
    int calls = 0;
    auto t = Table::open((copy / "rows.dbf").string());
    t->defineTags(countedTags(calls));
    const std::vector<std::string> byCode = codesInOrder(*t, "code");
    const std::vector<std::string> byDate = codesInOrder(*t, "datedesc");
    if (c.adopted)
      EXPECT_EQ(calls, 0) << "the copy's tags were built from the rows";
    else
      EXPECT_GT(calls, 0) << "a .cdx that does not describe the copy was used";
    const std::string first = c.adopted ? "K1" : byCode.front();
    EXPECT_EQ(byCode.size(), 6u);
    EXPECT_EQ(byDate, (std::vector<std::string>{first, "K2", "K3", "K4", "K5", "K6"}));
    // Writes to the copy reach its tags and leave the original's alone.
    t->setOrder("code");
    t->appendRecord({{"code", Value(std::string("K7"))}, {"date", Value(std::string("20231231"))}});
    ASSERT_TRUE(t->seek("K7"));
    t.reset();
    auto o = Table::open((original / "rows.dbf").string());
    int originalCalls = 0;
    o->defineTags(countedTags(originalCalls));
    EXPECT_EQ(codesInOrder(*o, "code"), (std::vector<std::string>{"K1", "K2", "K3", "K4", "K5", "K6"}));
    EXPECT_EQ(originalCalls, 0) << "the original's own index was no longer its own";
  }
}

TEST(AdoptCopiedIndex, TheTableItselfIsNoCopy) {
  TempDir tmp;
  const std::string path = makeTable(tmp);
  EXPECT_FALSE(adoptCopiedIndex(path, path));
  int calls = 0;
  auto t = Table::open(path);
  t->defineTags(countedTags(calls));
  EXPECT_EQ(codesInOrder(*t, "code"), (std::vector<std::string>{"K1", "K2", "K4", "K5", "K7", "K8"}));
  EXPECT_EQ(calls, 0);
}

namespace {

// Three tags over 120 rows: a unique code, a group of twelve rows each
// (duplicates, kept in record order), and a descending one.
std::vector<TagDef> groupTags(int& calls) {
  std::vector<TagDef> defs = {
      {"code", [](const Record& r) { return r.text("code"); }, false, 5, "code"},
      {"grp", [](const Record& r) { return r.text("grp"); }, false, 2, "grp"},
      {"datedesc", [](const Record& r) { return r.text("date") + r.text("code"); }, true, 13, "date+code desc"}};
  for (TagDef& t : defs) {
    auto inner = t.key;
    t.key = [&calls, inner](const Record& r) {
      ++calls;
      return inner(r);
    };
  }
  return defs;
}

// Each tag's walk: the codes in its order.
std::map<std::string, std::vector<std::string>> walks(Table& t) {
  std::map<std::string, std::vector<std::string>> out;
  for (const char* tag : {"code", "grp", "datedesc"}) out[tag] = codesInOrder(t, tag);
  t.setOrder("");
  return out;
}

}  // namespace

TEST(KeepRows, TheTagsCarriedOverAreTheTagsOfTheKeptRows) {
  struct Case {
    const char* name;
    // Done on the opened table (its tags from the .cdx, not read yet)
    // before the cut.
    std::function<void(Table&)> before;
  } cases[] = {
      {"tags as loaded", [](Table&) {}},
      {"rows changed, deleted and added since the tags were saved",
       [](Table& t) {
         for (std::uint32_t n : {5u, 17u, 40u, 41u}) {
           t.go(n);
           t.replace({{"grp", Value(std::string("G0"))}, {"date", Value(std::string("20231201"))}});
         }
         for (std::uint32_t n : {2u, 30u, 77u}) {
           t.go(n);
           t.deleteRecord();
         }
         for (int i = 0; i < 70; ++i)  // enough to be keyed as one batch
           t.appendRecord({{"code", Value("N" + std::to_string(100 + i))},
                           {"grp", Value("G" + std::to_string(i % 3))},
                           {"date", Value("202402" + std::to_string(10 + i % 18))}});
       }},
      {"deleted rows shown and read in a tag's order",
       [](Table& t) {
         for (std::uint32_t n : {9u, 10u, 11u}) {
           t.go(n);
           t.deleteRecord();
         }
         t.setShowDeleted(true);
         (void)codesInOrder(t, "grp");
         t.setShowDeleted(false);
         t.setShowDeleted(true);  // and still shown at the cut
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "rows.dbf";
    int calls = 0;
    {
      auto t = Table::create(path, {{"code", 'C', 5, 0}, {"grp", 'C', 2, 0}, {"date", 'C', 8, 0}});
      for (int i = 1; i <= 120; ++i)
        t->appendRecord({{"code", Value("K" + std::to_string(1000 + i))},
                         {"grp", Value("G" + std::to_string(i % 10))},
                         {"date", Value("202401" + std::to_string(10 + (i * 7) % 19))}});
      t->defineTags(groupTags(calls));
    }
    auto t = Table::open(path, OpenMode::Exclusive);
    t->defineTags(groupTags(calls));
    c.before(*t);
    const auto keep = [](const Record& r) {
      const std::string code = r.trimmed("code");
      return r.text("date") > "20240115" || code.back() == '3' || code[0] == 'N';
    };
    const std::uint32_t gone = keepRows(*t, keep);
    EXPECT_GT(gone, 20u);
    t->setShowDeleted(false);
    const auto carried = walks(*t);
    EXPECT_EQ(carried.at("code").size(), t->recordCount());
    // The same tags built from the kept rows.
    t->reindex();
    EXPECT_EQ(walks(*t), carried);
    // Every kept code found by a seek on its own row.
    t->setOrder("code");
    for (std::uint32_t n = 1; n <= t->recordCount(); ++n) {
      t->go(n);
      const std::string code = t->trimmed("code");
      ASSERT_TRUE(t->seek(code)) << code;
      EXPECT_EQ(t->recno(), n) << code;
    }
    t.reset();
    // The saved tags are taken by the next opening and answer the same.
    calls = 0;
    auto again = Table::open(path);
    again->defineTags(groupTags(calls));
    EXPECT_EQ(walks(*again), carried);
    EXPECT_EQ(calls, 0) << "the tags were not saved with the new file";
  }
}

TEST(KeepRows, NoKeyIsComputedAgainForTheRowsKept) {
  TempDir tmp;
  const std::string path = tmp / "rows.dbf";
  int calls = 0;
  {
    auto t = Table::create(path, {{"code", 'C', 5, 0}, {"grp", 'C', 2, 0}, {"date", 'C', 8, 0}});
    for (int i = 1; i <= 200; ++i)
      t->appendRecord({{"code", Value("K" + std::to_string(1000 + i))},
                       {"grp", Value("G" + std::to_string(i % 10))},
                       {"date", Value("202401" + std::to_string(10 + i % 19))}});
    t->defineTags(groupTags(calls));
  }
  auto t = Table::open(path, OpenMode::Exclusive);
  t->defineTags(groupTags(calls));
  calls = 0;
  EXPECT_EQ(keepRows(*t, [](const Record& r) { return r.text("grp") != "G4"; }), 20u);
  EXPECT_EQ(calls, 0);
  std::vector<std::string> g5 = {};
  t->setOrder("grp");
  ASSERT_TRUE(t->seek("G5"));
  for (; !t->eof() && t->trimmed("grp") == "G5"; t->skip()) g5.push_back(t->trimmed("code"));
  EXPECT_EQ(g5, (std::vector<std::string>{"K1005", "K1015", "K1025", "K1035", "K1045", "K1055", "K1065", "K1075",
                                          "K1085", "K1095", "K1105", "K1115", "K1125", "K1135", "K1145", "K1155",
                                          "K1165", "K1175", "K1185", "K1195"}));
  t->setOrder("grp");
  EXPECT_FALSE(t->seek("G4"));
}
