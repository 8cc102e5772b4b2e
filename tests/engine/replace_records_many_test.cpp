// Many rows at once over thousands of rows (Table::replaceRecords): rows
// next to each other written as one stretch, rows far apart one by one, rows
// given what they hold left alone, values that repeat or not, of several
// kinds, on one field; a unit over rows on several pages of its row marks;
// and journals recovered whole, cut short or damaged, of the entry layout
// of this build and of the earlier one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "support/file_bytes.h"
#include "support/processes.h"
#include "support/table_contents.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_replacemany") {}
};

using Changes = std::vector<Table::RowValues>;
using Rows = std::vector<std::vector<std::pair<std::string, Value>>>;

std::vector<Field> fields() {
  return {{"code", 'C', 6, 0}, {"grp", 'C', 2, 0}, {"qty", 'N', 10, 3}, {"name", 'C', 12, 0}, {"pad", 'C', 8, 0}};
}

std::vector<TagDef> tags() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
          {"grp", [](const Record& r) { return r.text("grp") + r.text("code"); }, true, 0, "grp+code desc"}};
}

std::string code(std::uint32_t n) {
  std::string s = std::to_string(n);
  return "C" + std::string(5 - s.size(), '0') + s;
}

std::unique_ptr<Table> openTable(const std::string& path) {
  auto t = Table::open(path);
  t->defineTags(tags());
  return t;
}

// `rows` rows made (by their maker alone), then opened as a seat opens them.
std::unique_ptr<Table> makeTable(const std::string& path, std::uint32_t rows) {
  {
    auto t = Table::create(path, fields());
    Rows add;
    for (std::uint32_t i = 1; i <= rows; ++i)
      add.push_back({{"code", Value(code(i))},
                     {"grp", Value("G" + std::to_string(i % 4))},
                     {"qty", Value(static_cast<int>(i % 5))},
                     {"name", Value("N" + std::to_string(i))},
                     {"pad", Value(std::string("keep"))}});
    t->appendRecords(add);
    t->defineTags(tags());
  }
  return openTable(path);
}

// Every row not deleted in record order, and each tag's order.
std::vector<std::string> contents(Table& t) {
  return orv::testing::rowsAndTags(t, [](Table& r) {
    return r.text("code") + "|" + r.text("grp") + "|" + r.text("qty") + "|" + r.text("name") + "|" + r.text("pad");
  });
}

// The rows' bytes as stored (the header, with its stamp and date, left out).
std::string rowBytes(const std::string& path) {
  const std::string file = orv::testing::readFile(path);
  std::uint32_t count = 0;
  std::uint16_t header = 0, length = 0;
  std::memcpy(&count, file.data() + 4, 4);
  std::memcpy(&header, file.data() + 8, 2);
  std::memcpy(&length, file.data() + 10, 2);
  return file.substr(header, std::size_t{count} * length);
}

void oneByOne(Table& t, const Changes& changes) {
  for (const Table::RowValues& c : changes) {
    t.go(c.recno);
    t.replace(c.values);
  }
}

constexpr std::uint32_t kMany = 10000;

}  // namespace

// Each set of changes written at once gives every row, every byte of it and
// every tag what one replace a change gives, for this seat, another seat
// open over the write and a fresh opening.
TEST(ReplaceRecords, ThousandsOfRowsAtOnceGiveWhatOneReplaceEachGives) {
  struct Case {
    const char* name;
    std::function<Changes()> changes;
  } cases[] = {
      {"every row, last to first, quantities that repeat and names that do not",
       [] {
         Changes c;
         for (std::uint32_t n = kMany; n >= 1; --n)
           c.push_back({n, {{"qty", Value(static_cast<int>(n % 2))}, {"name", Value("M" + std::to_string(n))}}});
         return c;
       }},
      {"every other row, a fifth of them given what they hold",
       [] {
         Changes c;
         for (std::uint32_t n = 1; n <= kMany; n += 2)
           c.push_back({n, {{"qty", Value(n % 5 == 0 ? 0 : 7)}}});
         return c;
       }},
      {"every 700th row, each far from the next, into a tag's field",
       [] {
         Changes c;
         for (std::uint32_t n = 700; n <= kMany; n += 700) c.push_back({n, {{"grp", Value(std::string("H"))}}});
         return c;
       }},
      {"one field given a number as numbers and texts of several forms",
       [] {
         const Value forms[] = {Value(1), Value(std::string("1")), Value(1.0), Value(-0.0), Value(std::string("1.000")),
                                Value(0.5), Value(std::string("0.5")), Value(-2.25), Value(std::string("-2.250"))};
         Changes c;
         for (std::uint32_t n = 1; n <= kMany; ++n) c.push_back({n, {{"qty", forms[n % 9]}}});
         return c;
       }},
      {"rows named twice, and stretches broken by rows not named",
       [] {
         Changes c;
         for (std::uint32_t n = 1; n <= kMany / 2; ++n)
           if (n % 97 != 0) c.push_back({n, {{"name", Value(std::string("ONCE"))}, {"qty", Value(3)}}});
         c.push_back({2500, {{"name", Value(std::string("TWICE"))}}});
         c.push_back({1, {{"qty", Value(4)}, {"code", Value(std::string("FIRST"))}}});
         c.push_back({2500, {{"qty", Value(9)}}});
         return c;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const Changes changes = c.changes();
    auto one = makeTable(tmp / "one.dbf", kMany);
    auto many = makeTable(tmp / "many.dbf", kMany);
    auto other = openTable(tmp / "many.dbf");
    const std::vector<std::string> before = contents(*other);
    oneByOne(*one, changes);
    many->replaceRecords(changes);
    const std::vector<std::string> want = contents(*one);
    EXPECT_NE(want, before);
    EXPECT_EQ(contents(*many), want);
    EXPECT_EQ(contents(*other), want);
    one.reset();
    many.reset();
    other.reset();
    EXPECT_EQ(contents(*openTable(tmp / "many.dbf")), want);
    EXPECT_EQ(rowBytes(tmp / "many.dbf"), rowBytes(tmp / "one.dbf"));
  }
}

// A unit's writes over rows on several pages of its row marks (1,024 rows
// a page), by one replace and many, over rows it appended, over a tag's
// field, in a part rolled back: rolled back, every row and tag as before, for
// this seat and another that read the rows meanwhile; committed, as the same
// writes without a unit.
TEST(ReplaceRecords, AUnitOverThousandsOfRowsUndoesEveryRow) {
  constexpr std::uint32_t kRows = 5000;
  auto names = [](const std::vector<std::uint32_t>& rows, const std::string& name) {
    Changes c;
    for (std::uint32_t n : rows) c.push_back({n, {{"name", Value(name + std::to_string(n))}}});
    return c;
  };
  auto quantities = [](std::uint32_t from, std::uint32_t to, int step, double qty) {
    Changes c;
    for (std::uint32_t n = from; n <= to; n += step) c.push_back({n, {{"qty", Value(qty)}, {"pad", Value(std::string("moved"))}}});
    return c;
  };
  const std::vector<std::uint32_t> edges = {1, 1023, 1024, 1025, 2047, 2048, 4095, 4096, 4999, 5000};
  using Writes = std::function<void(Table&)>;
  struct Case {
    const char* name;
    Writes writes;
  } cases[] = {
      {"one replace each on both sides of the pages' ends, then many over every row in another part",
       [&](Table& t) {
         oneByOne(t, names(edges, "E"));
         t.replaceRecords(quantities(1, kRows, 1, 8));
       }},
      {"many over every row, then many over the names across pages, then one replace each again",
       [&](Table& t) {
         t.replaceRecords(quantities(1, kRows, 1, 8));
         t.replaceRecords(names(edges, "M"));
         oneByOne(t, quantities(1000, 1100, 3, 9));
       }},
      {"rows appended past a page's end, then many over them and the rows before",
       [&](Table& t) {
         Rows add;
         for (std::uint32_t i = 1; i <= 200; ++i) add.push_back({{"code", Value("A" + std::to_string(i))}});
         t.appendRecords(add);
         t.replaceRecords(quantities(4900, kRows + 200, 1, 6));
         t.replaceRecords(names({4950, 5100, 5200}, "L"));
       }},
      {"many over a tag's field of every other row, then one replace each over some of them",
       [&](Table& t) {
         Changes c;
         for (std::uint32_t n = 1; n <= kRows; n += 2) c.push_back({n, {{"grp", Value(std::string("Z"))}}});
         t.replaceRecords(c);
         Changes codes;
         for (std::uint32_t n : edges) codes.push_back({n, {{"code", Value("Y" + std::to_string(n))}}});
         oneByOne(t, codes);
       }},
      {"a joined part over many rolled back, then many again",
       [&](Table& t) {
         t.replaceRecords(names(edges, "P"));
         {
           Unit part(t);
           t.replaceRecords(quantities(1, kRows, 2, 5));
           part.rollback();
         }
         t.replaceRecords(quantities(2, kRows, 2, 4));
       }},
  };
  for (const Case& c : cases) {
    for (const bool commit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (commit ? ", committed" : ", rolled back"));
      TempDir tmp;
      auto plain = makeTable(tmp / "plain.dbf", kRows);
      c.writes(*plain);
      const std::vector<std::string> after = contents(*plain);
      auto t = makeTable(tmp / "t.dbf", kRows);
      auto other = openTable(tmp / "t.dbf");
      const std::vector<std::string> before = contents(*t);
      {
        Unit unit(*t);
        c.writes(*t);
        // The other seat reads meanwhile (it may see the writes before
        // they are committed), so it has to take in a rollback as well.
        (void)contents(*other);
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

namespace {

// The journals a seat left in `folder` (one expected).
std::vector<std::string> journals(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder + "/journal", ec))
    if (e.path().extension() == ".jnl") out.push_back(e.path().string());
  return out;
}

// Where each entry of a journal's bytes starts, and its kind.
std::vector<std::pair<std::size_t, char>> entriesOf(const std::string& journal) {
  std::vector<std::pair<std::size_t, char>> out;
  for (std::size_t at = 16; at + 5 <= journal.size();) {
    std::uint32_t total = 0;
    std::memcpy(&total, journal.data() + at, 4);
    if (total == 0 || at + total > journal.size()) break;
    out.emplace_back(at, journal[at + 4]);
    at += total;
  }
  return out;
}

}  // namespace

// A seat killed once its many-row entry is in the journal, before its rows:
// the journal as it left it, with that entry cut short (as a kill in its
// write leaves it) or with a byte of it damaged. The entry cut or damaged
// ends the journal, and the entries before it are undone: every row as
// before, none given a byte of the damaged entry.
TEST(ReplaceRecords, AManyRowEntryCutShortOrDamagedEndsTheJournal) {
  struct Case {
    const char* name;
    std::function<void(std::string& journal, std::size_t entry)> harm;
  } cases[] = {
      {"as left", [](std::string&, std::size_t) {}},
      {"the entry cut short", [](std::string& j, std::size_t entry) { j.resize(entry + (j.size() - entry) / 2); }},
      {"the entry's last byte cut", [](std::string& j, std::size_t) { j.pop_back(); }},
      {"a byte of the first row's kept bytes damaged",
       [](std::string& j, std::size_t entry) {
         std::uint16_t path = 0;
         std::memcpy(&path, j.data() + entry + 5, 2);
         const std::size_t data = entry + 7 + path + 8;  // then the row's number, offset, length, bytes
         j[data + 8] ^= 0x20;
       }},
      {"the entry's check damaged", [](std::string& j, std::size_t) { j[j.size() - 3] ^= 0x01; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    constexpr std::uint32_t kRows = 3000;
    auto t = makeTable(tmp / "t.dbf", kRows);
    const std::vector<std::string> before = contents(*t);
    int status = orv::testing::runChild([&] {
      auto mine = openTable(tmp / "t.dbf");
      setCrashStep("replace:logged", 11);
      Unit unit(*mine);
      Changes edits;
      for (std::uint32_t n = 1; n <= 10; ++n) edits.push_back({n * 7, {{"name", Value(std::string("EDITED"))}}});
      oneByOne(*mine, edits);
      Changes all;
      for (std::uint32_t n = 1; n <= kRows; ++n) all.push_back({n, {{"qty", Value(static_cast<int>(n % 3) + 10)}}});
      mine->replaceRecords(all);
      unit.commit();
    });
    ASSERT_TRUE(orv::testing::killedBySigkill(status)) << "the step was not reached";
    const std::vector<std::string> left = journals(tmp.str());
    ASSERT_EQ(left.size(), 1u);
    std::string journal = orv::testing::readFile(left[0]);
    const auto entries = entriesOf(journal);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(entries.back().second, 'P') << "the many rows' entry is the last";
    c.harm(journal, entries.back().first);
    orv::testing::writeFile(left[0], journal);
    EXPECT_EQ(recoverUnits(tmp.str()), 1);
    EXPECT_EQ(contents(*t), before);
    EXPECT_EQ(contents(*openTable(tmp / "t.dbf")), before);
    EXPECT_TRUE(journals(tmp.str()).empty());
  }
}

namespace {

std::uint64_t fnv1a(const char* p, std::size_t n) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001B3ull;
  return h;
}

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// One journal entry as the earlier build wrote every kind (FNV-1a check).
std::string entry(char kind, const std::string& path, std::uint32_t recno, const std::string& data) {
  std::string e;
  put<std::uint32_t>(e, static_cast<std::uint32_t>(4 + 1 + 2 + path.size() + 4 + 4 + data.size() + 8));
  e += kind;
  put<std::uint16_t>(e, static_cast<std::uint16_t>(path.size()));
  e += path;
  put<std::uint32_t>(e, recno);
  put<std::uint32_t>(e, static_cast<std::uint32_t>(data.size()));
  e += data;
  put<std::uint64_t>(e, fnv1a(e.data(), e.size()));
  return e;
}

}  // namespace

// A journal a seat of the earlier build left (its many-row entry of kind
// 'B', every entry checked by FNV-1a): this build undoes it, up to an entry
// cut short or damaged.
TEST(ReplaceRecords, AJournalOfTheEarlierBuildIsUndone) {
  struct Case {
    const char* name;
    int harmed;  // the entry cut (-1: none)
    bool cut;    // cut short, else its check damaged
    // Which writes are undone: the whole row, the many rows' parts, how
    // many of the two appends.
    bool row, parts;
    int appends;
  } cases[] = {
      {"as left", -1, false, true, true, 2},
      {"its last append's entry cut short", 3, true, true, true, 1},
      {"the many rows' entry's check damaged", 1, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    constexpr std::uint32_t kRows = 40;
    const std::string path = std::filesystem::canonical(tmp.dir).string() + "/t.dbf";
    makeTable(path, kRows).reset();
    const std::string was = rowBytes(path);
    const std::size_t length = was.size() / kRows;
    auto rowWas = [&](std::uint32_t n) { return was.substr((n - 1) * length, length); };
    // What the dead seat wrote after each entry: row 15 whole, the
    // quantities (bytes 9 to 18 of each row) of rows 3 to 30, two rows appended.
    {
      auto t = openTable(path);
      t->go(15);
      t->replace({{"name", Value(std::string("WHOLE"))}, {"pad", Value(std::string("gone"))}});
      Changes qty;
      for (std::uint32_t n = 3; n <= 30; ++n) qty.push_back({n, {{"qty", Value(100 + static_cast<int>(n))}}});
      t->replaceRecords(qty);
      t->appendRecords({{{"code", Value(std::string("NEW1"))}}, {{"code", Value(std::string("NEW2"))}}});
    }
    const std::string now = rowBytes(path);
    std::string parts;
    for (std::uint32_t n = 3; n <= 30; ++n) {
      put<std::uint32_t>(parts, n);
      put<std::uint16_t>(parts, 9);
      put<std::uint16_t>(parts, 10);
      parts += rowWas(n).substr(9, 10);
    }
    std::vector<std::string> entries = {
        entry('R', path, 15, rowWas(15)),
        entry('B', path, 0, parts),
        entry('A', path, kRows + 1, [&] {
          std::string h;
          put<std::uint64_t>(h, fnv1a(now.data() + kRows * length, length));
          return h;
        }()),
        entry('A', path, kRows + 2, [&] {
          std::string h;
          put<std::uint64_t>(h, fnv1a(now.data() + (kRows + 1) * length, length));
          return h;
        }()),
    };
    if (c.harmed >= 0) {
      std::string& e = entries[static_cast<std::size_t>(c.harmed)];
      if (c.cut) e.resize(e.size() - 3);
      else e.back() ^= 0x01;
    }
    std::string journal("ORVUNIT1L\0\0\0\0\0\0\0", 16);
    for (const std::string& e : entries) journal += e;
    std::filesystem::create_directories(tmp.dir / "journal");
    orv::testing::writeFile(tmp / "journal/seat-1-0-0.jnl", journal);
    EXPECT_EQ(recoverUnits(tmp.str()), 1);
    const std::string after = rowBytes(path);
    ASSERT_EQ(after.size(), (kRows + 2) * length);
    EXPECT_EQ(after.substr(14 * length, length), c.row ? rowWas(15) : now.substr(14 * length, length));
    for (std::uint32_t n = 3; n <= 30; ++n) {
      if (n == 15) continue;
      SCOPED_TRACE("row " + std::to_string(n));
      EXPECT_EQ(after.substr((n - 1) * length, length), c.parts ? rowWas(n) : now.substr((n - 1) * length, length));
    }
    EXPECT_EQ(after[kRows * length] == '*', c.appends >= 1);
    EXPECT_EQ(after[(kRows + 1) * length] == '*', c.appends >= 2);
    EXPECT_EQ(after.substr(0, kRows * length) == was, c.row && c.parts);
    EXPECT_TRUE(journals(tmp.str()).empty());
  }
}
