#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cdx_file.h"
#include "engine/key.h"
#include "engine/table.h"
#include "engine/text.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_tags") {}
};

std::vector<TagDef> stockTags() {
  return {
      {"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
      {"masdate", [](const Record& r) { return r.text("f_mas") + r.text("date"); }, true, 0, "f_mas+date desc"},
      {"amt", [](const Record& r) { return numberKey(r.number("amt")); }, false, 0, "amt number"},
  };
}

// code, f_mas, date, amt
const char* kRows[][4] = {
    {"B20", "M1", "20240105", "10.5"}, {"A10", "M2", "20240101", "-3"}, {"A11", "M1", "20240301", "250"},
    {"C30", "M1", "20240201", "0"},    {"A10", "M3", "20231231", "-40.25"},
};

std::unique_ptr<Table> makeStock(const std::string& path) {
  auto t = Table::create(path, {{"code", 'C', 5, 0}, {"f_mas", 'C', 4, 0}, {"date", 'C', 8, 0}, {"amt", 'N', 10, 2}});
  for (auto& row : kRows)
    t->appendRecord({{"code", row[0]}, {"f_mas", row[1]}, {"date", row[2]}, {"amt", std::stod(row[3])}});
  t->defineTags(stockTags());
  return t;
}

std::vector<std::uint32_t> order(Table& t) {
  std::vector<std::uint32_t> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recno());
  return out;
}

std::vector<std::uint32_t> backwards(Table& t) {
  std::vector<std::uint32_t> out;
  for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recno());
  return out;
}

}  // namespace

TEST(Tags, OrderAscendingDescendingAndByNumber) {
  TempDir tmp;
  auto t = makeStock(tmp / "stk.dbf");
  t->setOrder("CODE");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{2, 5, 3, 1, 4}));
  EXPECT_EQ(backwards(*t), (std::vector<std::uint32_t>{4, 1, 3, 5, 2}));
  t->setOrder("masdate");  // f_mas + date, latest first
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{5, 2, 3, 4, 1}));
  t->setOrder("amt");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{5, 2, 4, 1, 3}));
  t->setOrder("");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_THROW(t->setOrder("nosuch"), UsageError);
}

TEST(Tags, SeekInBothModesSoftAndNumber) {
  TempDir tmp;
  auto t = makeStock(tmp / "stk.dbf");
  t->setOrder("code");
  struct Case {
    const char* key;
    CompareMode mode;
    bool soft;
    bool found;
    std::uint32_t recno;  // 0 = eof
  } cases[] = {
      {"A10", CompareMode::Exact, false, true, 2},   {"A10  ", CompareMode::Exact, false, true, 2},
      {"A1", CompareMode::Exact, false, false, 0},   {"A1", CompareMode::Prefix, false, true, 2},
      {"A11", CompareMode::Prefix, false, true, 3},  {"B", CompareMode::Prefix, false, true, 1},
      {"A2", CompareMode::Prefix, false, false, 0},  {"A2", CompareMode::Prefix, true, false, 1},
      {"Z", CompareMode::Exact, true, false, 0},     {"", CompareMode::Prefix, false, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t->seek(c.key, c.mode, c.soft), c.found) << c.key;
    if (c.recno == 0) EXPECT_TRUE(t->eof()) << c.key;
    else EXPECT_EQ(t->recno(), c.recno) << c.key;
  }
  t->setOrder("masdate");
  EXPECT_TRUE(t->seek("M1", CompareMode::Prefix));
  EXPECT_EQ(t->recno(), 3u) << "descending: latest date of M1 first";
  EXPECT_TRUE(t->seek("M1  20240105", CompareMode::Exact));
  EXPECT_EQ(t->recno(), 1u);
  EXPECT_FALSE(t->seek("M1  20240110", CompareMode::Exact, true));
  EXPECT_EQ(t->recno(), 1u) << "soft seek on a descending tag stops at the next key in tag order";
  t->setOrder("amt");
  EXPECT_TRUE(t->seekNumber(-3));
  EXPECT_EQ(t->recno(), 2u);
  EXPECT_FALSE(t->seekNumber(5, true));
  EXPECT_EQ(t->recno(), 1u);
  EXPECT_THROW({ t->setOrder(""); t->seek("A"); }, UsageError);
}

TEST(Tags, ScanWhileFiltersAndDeletedRows) {
  TempDir tmp;
  auto t = makeStock(tmp / "stk.dbf");
  t->setOrder("code");
  t->go(5);
  t->deleteRecord();  // the second A10
  ASSERT_TRUE(t->seek("A1", CompareMode::Prefix));
  std::vector<std::string> codes;
  t->scanWhile([](const Record& r) { return r.text("code").rfind("A1", 0) == 0; },
               [&](const Record& r) { codes.push_back(r.trimmed("code") + "/" + r.trimmed("f_mas")); });
  EXPECT_EQ(codes, (std::vector<std::string>{"A10/M2", "A11/M1"}));
  EXPECT_EQ(t->trimmed("code"), "B20") << "left on the first row that fails";
  t->setFilter([](const Record& r) { return r.trimmed("f_mas") == "M1"; });
  EXPECT_TRUE(t->seek("A", CompareMode::Prefix));
  EXPECT_EQ(t->recno(), 3u) << "a seek skips rows the filter refuses";
  t->setFilter({});
  t->go(2);
  t->deleteRecord();
  EXPECT_FALSE(t->seek("A10"));
  t->setShowDeleted(true);
  EXPECT_TRUE(t->seek("A10"));
  EXPECT_EQ(t->recno(), 2u);
}

TEST(Tags, KeptCurrentUnderWritesPackAndReindex) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  {
    auto t = makeStock(path);
    t->setOrder("code");
    t->go(4);
    t->replace("code", "A00");
    t->appendRecord({{"code", "A05"}, {"amt", 7}});
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{4, 6, 2, 5, 3, 1}));
    t->appendBlank();  // keyed at the next read even without a replace
    EXPECT_TRUE(t->seek("", CompareMode::Prefix));
    EXPECT_EQ(t->recno(), 7u);
    t->deleteRecord();
    t->appendBlank();
    t->replace("code", "ZZ");  // keyed once, with its written key
    EXPECT_FALSE(t->seek("   "));
    EXPECT_TRUE(t->seek("ZZ"));
    EXPECT_EQ(t->recno(), 8u);
    t->deleteRecord();
    t->go(2);
    t->deleteRecord();
    t->pack();  // exclusive: create opens exclusively
    EXPECT_EQ(t->recordCount(), 5u);
    EXPECT_TRUE(t->seek("A05"));
    EXPECT_EQ(t->recno(), 5u);
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 5, 4, 2, 1}));
  }
  ASSERT_TRUE(fs::exists(tmp / "stk.cdx"));
  {
    auto t = Table::open(path);
    t->defineTags(stockTags());  // from the .cdx
    t->setOrder("code");
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 5, 4, 2, 1}));
    t->go(1);
    t->replace("code", "A01");
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 1, 5, 4, 2}));
  }
  {
    auto t = Table::open(path);
    int keyCalls = 0;
    auto tags = stockTags();
    auto inner = tags[0].key;
    tags[0].key = [&](const Record& r) { ++keyCalls; return inner(r); };
    t->defineTags(tags);  // the shared writer's change reached the .cdx
    EXPECT_LE(keyCalls, 1) << "a current .cdx is loaded, not rebuilt from the rows";
    t->setOrder("code");
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 1, 5, 4, 2}));
  }
  // A .cdx of another program counts as missing: tags come from the rows.
  fs::resize_file(tmp / "stk.cdx", 0);
  std::FILE* f = std::fopen((tmp / "stk.cdx").c_str(), "wb");
  std::fputs("\x00\x04 not ours, not ours, not ours", f);
  std::fclose(f);
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    t->defineTags(stockTags());
    t->setOrder("code");
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 1, 5, 4, 2}));
    t->reindex();
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 1, 5, 4, 2}));
  }
  // A changed key definition is rebuilt rather than trusted.
  auto t = Table::open(path);
  auto tags = stockTags();
  tags[0].key = [](const Record& r) { return r.text("f_mas") + r.text("code"); };
  tags[0].definition = "f_mas+code";
  t->defineTags(tags);
  t->setOrder("code");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{5, 3, 1, 2, 4}));
}

TEST(Tags, TemporaryTagOnTableAndCursor) {
  TempDir tmp;
  auto t = makeStock(tmp / "stk.dbf");
  t->addTemporaryTag({"byamt", [](const Record& r) { return numberKey(r.number("amt")); }, true, 0, ""});
  t->setOrder("byamt");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{3, 1, 4, 2, 5}));
  Cursor c({{"k", 'C', 3, 0}, {"v", 'N', 4, 0}});
  for (auto [k, v] : {std::pair{"b", 2}, {"a", 1}, {"c", 3}}) c.appendRecord({{"k", k}, {"v", v}});
  c.addTemporaryTag({"k", [](const Record& r) { return r.text("k"); }, false, 0, ""});
  c.setOrder("k");
  EXPECT_EQ(order(c), (std::vector<std::uint32_t>{2, 1, 3}));
  EXPECT_TRUE(c.seek("c"));
  c.replace("k", "0");
  EXPECT_EQ(order(c), (std::vector<std::uint32_t>{3, 2, 1}));
  c.writeTo(tmp / "cur.dbf");  // rows go out in the cursor's current order
  auto back = Table::open(tmp / "cur.dbf");
  std::string written;
  for (back->goTop(); !back->eof(); back->skip()) written += back->trimmed("k");
  EXPECT_EQ(written, "0ab");
}

// Deleted rows leave the tags (so seeks and walks never pass over them),
// come back in their places while the table shows deleted rows, and every
// seat keeps to that as others delete and recall.
TEST(Tags, DeletedRowsLeaveTheOrderAndComeBackWhileShown) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  using Rows = std::vector<std::uint32_t>;
  {
    auto t = makeStock(path);
    t->setOrder("code");  // A10 2, A10 5, A11 3, B20 1, C30 4
    for (std::uint32_t n : {5u, 3u}) {
      t->go(n);
      t->deleteRecord();
    }
    struct Case {
      const char* name;
      bool shown;
      Rows forwards, back;
    } cases[] = {
        {"hidden", false, {2, 1, 4}, {4, 1, 2}},
        {"shown", true, {2, 5, 3, 1, 4}, {4, 1, 3, 5, 2}},
        {"hidden again", false, {2, 1, 4}, {4, 1, 2}},
    };
    for (const Case& c : cases) {
      t->setShowDeleted(c.shown);
      EXPECT_EQ(order(*t), c.forwards) << c.name;
      EXPECT_EQ(backwards(*t), c.back) << c.name;
      EXPECT_EQ(t->seek("A11"), c.shown) << c.name;
    }
    t->setOrder("masdate");  // descending: M3 5, M2 2, M1 3, M1 4, M1 1
    EXPECT_EQ(order(*t), (Rows{2, 4, 1}));
    t->go(3);
    t->recall();
    EXPECT_EQ(order(*t), (Rows{2, 3, 4, 1}));
    t->setOrder("code");
    EXPECT_TRUE(t->seek("A11"));
    EXPECT_EQ(t->recno(), 3u);
  }
  // From the saved index: the deleted row is still there to show.
  {
    auto t = Table::open(path, OpenMode::Shared);
    t->defineTags(stockTags());
    t->setOrder("code");
    EXPECT_EQ(order(*t), (Rows{2, 3, 1, 4}));
    t->setShowDeleted(true);
    EXPECT_EQ(order(*t), (Rows{2, 5, 3, 1, 4}));
  }
  // Two seats: one deletes and recalls, the other's seeks follow.
  auto a = Table::open(path, OpenMode::Shared);
  auto b = Table::open(path, OpenMode::Shared);
  a->defineTags(stockTags());
  b->defineTags(stockTags());
  a->setOrder("code");
  b->setOrder("code");
  ASSERT_TRUE(a->seek("B20"));  // this seat's tag read before the other's writes
  ASSERT_TRUE(b->seek("B20"));
  b->deleteRecord();
  EXPECT_FALSE(a->seek("B20")) << "another seat's delete not taken in";
  EXPECT_EQ(a->keyCount("B20"), 0u) << "another seat's deleted row stayed in this seat's tag";
  EXPECT_EQ(a->keyCount("A1"), 2u);  // A10 2 and A11 3; A10 5 is deleted
  b->recall();
  EXPECT_TRUE(a->seek("B20")) << "another seat's recall not taken in";
  EXPECT_EQ(a->recno(), 1u);
  EXPECT_EQ(order(*a), (Rows{2, 3, 1, 4}));
}

// The common loop: walk a tag and delete as you go. The walk goes on from
// the deleted row's place, in both directions and on a descending tag.
TEST(Tags, DeletingWhileWalkingInOrderVisitsEveryRow) {
  using Rows = std::vector<std::uint32_t>;
  struct Case {
    const char* name;
    const char* tag;
    bool backwards;
    Rows visited;
  } cases[] = {
      {"code forwards", "code", false, {2, 5, 3, 1, 4}},
      {"code backwards", "code", true, {4, 1, 3, 5, 2}},
      {"descending forwards", "masdate", false, {5, 2, 3, 4, 1}},
      {"descending backwards", "masdate", true, {1, 4, 3, 2, 5}},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    auto t = makeStock(tmp / "stk.dbf");
    t->setOrder(c.tag);
    Rows visited;
    if (c.backwards) {
      for (t->goBottom(); !t->bof() && !t->eof(); t->skip(-1)) {
        visited.push_back(t->recno());
        t->deleteRecord();
      }
    } else {
      for (t->goTop(); !t->eof(); t->skip()) {
        visited.push_back(t->recno());
        t->deleteRecord();
      }
    }
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(order(*t), Rows{}) << c.name;
    t->setShowDeleted(true);
    EXPECT_EQ(order(*t).size(), 5u) << c.name;
  }
}

// Tags come from the .cdx when first used; what changed in between, by this
// seat or another, is in them all the same.
TEST(Tags, ATagReadOnFirstUseHoldsEveryChangeMadeBeforeIt) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  makeStock(path).reset();
  using Rows = std::vector<std::uint32_t>;
  auto a = Table::open(path, OpenMode::Shared);
  a->defineTags(stockTags());
  {
    auto b = Table::open(path, OpenMode::Shared);
    b->defineTags(stockTags());
    b->go(1);
    b->replace("code", "A00");  // B20 -> A00, logged
    b->go(4);
    b->deleteRecord();          // C30 goes
    b->appendRecord({{"code", "A05"}, {"f_mas", "M9"}, {"date", "20240701"}, {"amt", 1.0}});
  }
  a->go(2);
  a->replace("code", "Z99");  // this seat's own change, before any read of the tag
  a->appendRecord({{"code", "A07"}, {"f_mas", "M1"}, {"date", "20240801"}, {"amt", -2.0}});
  a->setOrder("code");  // A00 1, A05 6, A07 7, A10 5, A11 3, Z99 2
  EXPECT_EQ(order(*a), (Rows{1, 6, 7, 5, 3, 2}));
  a->setOrder("amt");  // -40.25 5, -2 7, 0 4 (deleted), 1 6, 10.5 1, 250 3; 2 is -3
  EXPECT_EQ(order(*a), (Rows{5, 2, 7, 6, 1, 3}));
  a->setOrder("masdate");
  EXPECT_EQ(order(*a), (Rows{6, 5, 2, 7, 3, 1}));
}

// A tag whose bytes in the .cdx are damaged is found out when it is first
// used and built from the rows; the other tags still come from the file.
TEST(Tags, DamagedTagBytesFoundOnFirstUseAreRebuiltFromTheRows) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  makeStock(path).reset();
  std::string cdx = tmp / "stk.cdx";
  std::string image;
  {
    std::ifstream in(cdx, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The first tag's data offset (descriptor at 64, offset at +32): scramble
  // its first keys without resealing.
  std::uint64_t dataAt;
  std::memcpy(&dataAt, image.data() + 64 + 32, 8);
  ASSERT_LT(dataAt + 10, image.size());
  for (int i = 0; i < 10; ++i) image[dataAt + i] = 'z';
  {
    std::ofstream out(cdx, std::ios::binary | std::ios::trunc);
    out << image;
  }
  auto t = Table::open(path, OpenMode::Shared);
  t->defineTags(stockTags());
  t->setOrder("code");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{2, 5, 3, 1, 4}));
  EXPECT_TRUE(t->seek("A11"));
  EXPECT_EQ(t->recno(), 3u);
  t->setOrder("amt");
  EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{5, 2, 4, 1, 3}));
  CdxFile file(cdx);
  EXPECT_FALSE(file.load(5).has_value()) << "a full load checks every tag's bytes";
  EXPECT_NE(file.problem().find("checksum"), std::string::npos) << file.problem();
}

// Closing after a few changes keeps the snapshot and its log (rewriting it
// would read every tag and write the whole file); the next opener still
// sees every change. A long backlog is written into a new snapshot.
TEST(Tags, AShortBacklogStaysInTheLogAndALongOneIsSnapshotted) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  makeStock(path).reset();
  const std::string cdx = tmp / "stk.cdx";
  auto inode = [&]() -> std::uint64_t {
    struct stat st {};
    return ::stat(cdx.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
  };
  const std::uint64_t first = inode();
  ASSERT_NE(first, 0u);
  {
    auto t = Table::open(path, OpenMode::Shared);
    t->defineTags(stockTags());
    t->go(1);
    t->replace("code", "A00");
    t->appendRecord({{"code", "A05"}, {"f_mas", "M9"}, {"date", "20240701"}, {"amt", 1.0}});
  }
  EXPECT_EQ(inode(), first) << "a short backlog rewrote the snapshot";
  {
    auto t = Table::open(path, OpenMode::Shared);
    t->defineTags(stockTags());
    t->setOrder("code");
    EXPECT_EQ(order(*t), (std::vector<std::uint32_t>{1, 6, 2, 5, 3, 4}));
    Table::BatchAppend batch(*t);
    for (int i = 0; i < 40000; ++i) t->appendRecord({{"code", "Z" + std::to_string(i % 1000)}});
  }
  EXPECT_NE(inode(), first) << "a long backlog was left to every opener";
  auto t = Table::open(path, OpenMode::Shared);
  t->defineTags(stockTags());
  t->setOrder("code");
  EXPECT_TRUE(t->seek("A05"));
  EXPECT_EQ(t->recno(), 6u);
  EXPECT_EQ(t->keyCount("Z"), 40000u);
}

// A backlog too long to key row by row (rows changed, deleted and appended
// by another seat since the snapshot) is merged into the tag when it is
// first read: every tag then walks as the rows say, for a seat that was
// open before the changes (showing deleted rows or not) and one that opens
// after them.
TEST(Tags, ALongBacklogReadOnFirstUseWalksAsTheRowsSay) {
  TempDir tmp;
  std::string path = tmp / "stk.dbf";
  {
    auto t = Table::create(path, {{"code", 'C', 5, 0}, {"f_mas", 'C', 4, 0}, {"date", 'C', 8, 0}, {"amt", 'N', 10, 2}});
    Table::BatchAppend batch(*t);
    for (int i = 0; i < 3000; ++i)
      t->appendRecord({{"code", "C" + std::to_string(i % 700)},
                       {"f_mas", "M" + std::to_string(i % 37)},
                       {"date", "2024" + std::string(i % 2 ? "01" : "11") + std::to_string(10 + i % 19)},
                       {"amt", (i % 101) * 1.5 - 60}});
  }
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    t->defineTags(stockTags());
    t->reindex();
  }
  auto before = Table::open(path, OpenMode::Shared);
  before->defineTags(stockTags());
  auto beforeShowing = Table::open(path, OpenMode::Shared);
  beforeShowing->defineTags(stockTags());
  {
    auto b = Table::open(path, OpenMode::Shared);
    b->defineTags(stockTags());
    for (std::uint32_t n = 5; n <= 3000; n += 7) {
      b->go(n);
      b->replace("code", "X" + std::to_string(n % 50));
      b->replace("date", "2023" + std::to_string(1000 + n % 300));
    }
    for (std::uint32_t n = 3; n <= 3000; n += 41) {
      b->go(n);
      b->deleteRecord();
    }
    for (int i = 0; i < 600; ++i)
      b->appendRecord({{"code", "N" + std::to_string(i % 90)}, {"f_mas", "M" + std::to_string(i % 5)},
                       {"date", "20250" + std::to_string(100 + i % 800)}, {"amt", i * 0.25}});
    b->go(3002);
    b->deleteRecord();
  }
  auto after = Table::open(path, OpenMode::Shared);
  after->defineTags(stockTags());

  // What each tag's walk must be, from the rows themselves.
  struct Row {
    std::uint32_t recno;
    std::string code, masdate;
    double amt;
    bool dead;
  };
  std::vector<Row> rows;
  for (std::uint32_t n = 1; n <= after->recordCount(); ++n) {
    after->go(n);
    rows.push_back({n, after->text("code"), after->text("f_mas") + after->text("date"), after->number("amt"),
                    after->deleted()});
  }
  ASSERT_EQ(rows.size(), 3600u);
  auto want = [&](const std::string& tag, bool withDead) {
    std::vector<Row> live;
    for (const Row& r : rows)
      if (withDead || !r.dead) live.push_back(r);
    std::stable_sort(live.begin(), live.end(), [&](const Row& a, const Row& b) {
      if (tag == "code") return a.code < b.code;
      if (tag == "masdate") return a.masdate > b.masdate;
      return a.amt < b.amt;
    });
    std::vector<std::uint32_t> out;
    for (const Row& r : live) out.push_back(r.recno);
    return out;
  };
  beforeShowing->setShowDeleted(true);
  struct Seat {
    const char* name;
    Table& table;
    bool showsDeleted;
  } seats[] = {{"open before the changes", *before, false},
               {"open before, showing deleted rows", *beforeShowing, true},
               {"opened after the changes", *after, false}};
  for (const Seat& s : seats)
    for (const char* tag : {"masdate", "code", "amt"}) {
      SCOPED_TRACE(std::string(s.name) + ", tag " + tag);
      s.table.setOrder(tag);
      EXPECT_EQ(order(s.table), want(tag, s.showsDeleted));
    }
  // The tags hold exactly the rows they walk (a count reads the entries,
  // not the rows).
  for (const Seat& s : seats) {
    s.table.setOrder("code");
    for (const char* prefix : {"C", "X", "N"}) {
      std::size_t rowsWith = 0;
      for (const Row& r : rows) rowsWith += (s.showsDeleted || !r.dead) && r.code.rfind(prefix, 0) == 0;
      EXPECT_EQ(s.table.keyCount(prefix), rowsWith) << s.name << ", codes " << prefix;
    }
  }
  // A seek lands on the first row of the key as the rows have it.
  std::uint32_t firstX12 = 0;
  for (std::uint32_t n : want("code", false))
    if (orv::engine::trimRight(rows[n - 1].code) == "X12") {
      firstX12 = n;
      break;
    }
  ASSERT_NE(firstX12, 0u);
  before->setOrder("code");
  ASSERT_TRUE(before->seek("X12"));
  EXPECT_EQ(before->recno(), firstX12);
}
