#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <random>
#include <set>

#include "engine/error.h"
#include "engine/key.h"
#include "engine/ordered_index.h"

namespace orv::engine {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;  // key, recno

// The index's content walking forward, and walking backward (reversed back).
Entries forward(const OrderedIndex& ix) {
  Entries out;
  for (auto p = ix.begin(); p != OrderedIndex::end(); p = ix.next(p))
    out.emplace_back(ix.keyAt(p), ix.recnoAt(p));
  return out;
}
Entries backward(const OrderedIndex& ix) {
  Entries out;
  for (auto p = ix.last(); p != OrderedIndex::end(); p = ix.prev(p))
    out.emplace_back(ix.keyAt(p), ix.recnoAt(p));
  std::reverse(out.begin(), out.end());
  return out;
}

// What the content must be: keys padded, ordered by key (reversed when
// descending), duplicates by ascending recno.
Entries expected(const std::map<std::uint32_t, std::string>& model, int width, bool descending) {
  Entries out;
  for (const auto& [r, k] : model) out.emplace_back(padKey(k, width), r);
  std::sort(out.begin(), out.end(), [descending](const auto& a, const auto& b) {
    if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
    return a.second < b.second;
  });
  return out;
}

// Random set / replace / erase against a plain map, both directions, with
// enough entries to split and merge many leaves.
TEST(OrderedIndex, RandomUpdatesMatchAModelBothWaysAndBothDirections) {
  for (bool descending : {false, true}) {
    for (int width : {3, 12}) {
      OrderedIndex ix("t", width, descending);
      std::map<std::uint32_t, std::string> model;
      std::mt19937 rng(width * 2 + descending);
      auto randomKey = [&] {
        std::string k;
        int len = static_cast<int>(rng() % (width + 1));
        for (int i = 0; i < len; ++i) k += static_cast<char>('A' + rng() % 4);  // many duplicates
        return k;
      };
      for (int step = 0; step < 20000; ++step) {
        std::uint32_t r = 1 + rng() % 3000;
        if (rng() % 4 == 0) {
          EXPECT_EQ(ix.erase(r), model.erase(r) == 1);
        } else {
          std::string k = randomKey();
          ix.set(r, k);
          model[r] = k;
        }
      }
      // Erase most, so leaves thin out and merge.
      for (std::uint32_t r = 1; r <= 3000; r += 1 + (r % 3 != 0)) {
        ix.erase(r);
        model.erase(r);
      }
      Entries want = expected(model, width, descending);
      ASSERT_EQ(ix.size(), model.size());
      EXPECT_EQ(forward(ix), want) << "width " << width << " descending " << descending;
      EXPECT_EQ(backward(ix), want);
      for (const auto& [r, k] : model) {
        ASSERT_TRUE(ix.contains(r));
        EXPECT_EQ(ix.keyOf(r), padKey(k, width));
        EXPECT_EQ(ix.recnoAt(ix.locate(r)), r);
      }
      EXPECT_EQ(ix.locate(99999), OrderedIndex::end());

      // A bulk build of the same pairs gives the same content.
      std::vector<std::pair<std::uint32_t, std::string>> pairs(model.begin(), model.end());
      std::shuffle(pairs.begin(), pairs.end(), rng);
      OrderedIndex built("t", width, descending);
      built.build(pairs);
      EXPECT_EQ(forward(built), want);
      EXPECT_EQ(backward(built), want);
      built.set(4000, "A");  // still updatable after a build
      EXPECT_EQ(built.size(), model.size() + 1);
    }
  }
}

TEST(OrderedIndex, AscendingInsertsAndEmptyEdges) {
  OrderedIndex ix("num", kNumberKeyWidth);
  EXPECT_EQ(ix.begin(), OrderedIndex::end());
  EXPECT_EQ(ix.last(), OrderedIndex::end());
  EXPECT_FALSE(ix.seek("", CompareMode::Prefix, true).found);
  for (std::uint32_t r = 1; r <= 5000; ++r) ix.set(r, numberKey(r * 0.5 - 1000));
  EXPECT_EQ(ix.recnoAt(ix.begin()), 1u);
  EXPECT_EQ(ix.recnoAt(ix.last()), 5000u);
  EXPECT_EQ(ix.prev(ix.begin()), OrderedIndex::end());
  EXPECT_EQ(ix.next(ix.last()), OrderedIndex::end());
  auto hit = ix.seek(numberKey(-999), CompareMode::Exact);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(ix.recnoAt(hit.position), 2u);
  ix.set(2, numberKey(-999));  // same key: nothing moves
  EXPECT_EQ(ix.size(), 5000u);
  for (std::uint32_t r = 1; r <= 5000; ++r) ASSERT_TRUE(ix.erase(r));
  EXPECT_TRUE(ix.empty());
  EXPECT_EQ(ix.begin(), OrderedIndex::end());
}

struct SeekCase {
  const char* sought;
  CompareMode mode;
  bool soft;
  bool found;
  std::uint32_t recno;  // 0: end()
};

// Tag of width 5 over: 1 "AB", 2 "ABC", 3 "ABC", 4 "ABD", 5 "B", 6 "AB D".
OrderedIndex seekFixture(bool descending) {
  OrderedIndex ix("seek", 5, descending);
  const char* keys[] = {"AB", "ABC", "ABC", "ABD", "B", "AB D"};
  for (std::uint32_t r = 1; r <= 6; ++r) ix.set(r, keys[r - 1]);
  ix.set(7, "ZZZ");
  ix.erase(7);
  return ix;
}

void runSeeks(const OrderedIndex& ix, const std::vector<SeekCase>& cases) {
  for (const auto& c : cases) {
    auto r = ix.seek(c.sought, c.mode, c.soft);
    std::string what = std::string("'") + c.sought + "' " +
                       (c.mode == CompareMode::Exact ? "exact" : "prefix") + (c.soft ? " soft" : "");
    EXPECT_EQ(r.found, c.found) << what;
    if (c.recno == 0) {
      EXPECT_EQ(r.position, OrderedIndex::end()) << what;
    } else {
      ASSERT_NE(r.position, OrderedIndex::end()) << what;
      EXPECT_EQ(ix.recnoAt(r.position), c.recno) << what;
    }
    if (r.found) {
      EXPECT_TRUE(ix.matches(r.position, c.sought, c.mode)) << what;
    }
  }
}

constexpr auto E = CompareMode::Exact;
constexpr auto P = CompareMode::Prefix;

TEST(OrderedIndexSeek, ExactPrefixAndSoftOnAnAscendingTag) {
  runSeeks(seekFixture(false), {
      {"ABC", E, false, true, 2},        // first of the duplicates
      {"ABC  ", E, false, true, 2},      // trailing blanks ignored
      {"ABC       ", E, false, true, 2}, // longer than the width, only blanks
      {"AB", E, false, true, 1},         // exact: not "ABC"
      {"AB ", P, false, true, 1},        // prefix keeps its blank: "AB   " and "AB D"
      {"AB D", E, false, true, 6},
      {"ABCX", E, false, false, 0},
      {"ABCX", E, true, false, 4},       // soft: the nearest following key
      {"AB", P, false, true, 1},
      {"ABD", P, false, true, 4},
      {"", P, false, true, 1},           // empty prefix: the first entry
      {"", E, false, false, 0},          // exact empty: a blank key, none here
      {"", E, true, false, 1},
      {"ABCDEFG", P, false, false, 0},   // longer than the width, not blanks
      {"ABC  X", E, true, false, 4},     // ... follows every "ABC"
      {"ABC  \x01", E, true, false, 2},  // ... precedes them
      {"AA", P, true, false, 1},
      {"C", E, true, false, 0},          // nothing follows
      {"C", P, false, false, 0},
  });
}

TEST(OrderedIndexSeek, ExactPrefixAndSoftOnADescendingTag) {
  // Order: 5 "B", 4 "ABD", 2 "ABC", 3 "ABC", 6 "AB D", 1 "AB".
  auto ix = seekFixture(true);
  std::vector<std::uint32_t> order;
  for (auto p = ix.begin(); p != OrderedIndex::end(); p = ix.next(p)) order.push_back(ix.recnoAt(p));
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 4, 2, 3, 6, 1}));
  runSeeks(ix, {
      {"ABC", E, false, true, 2},
      {"ABC   ", E, false, true, 2},
      {"AB", E, false, true, 1},
      {"AB", P, false, true, 4},       // first key beginning with "AB" in this order
      {"ABC", P, false, true, 2},
      {"", P, false, true, 5},
      {"ABCX", E, true, false, 2},     // following in descending order: "ABC"
      {"AC", E, true, false, 4},
      {"A", E, true, false, 0},        // below every key: nothing follows
      {"C", P, true, false, 5},        // above every key: the first
      {"ABC  X", E, true, false, 2},   // precedes the "ABC"s in this order
      {"ABC  \x01", E, true, false, 6},
  });
}

TEST(OrderedIndex, RefusesBadKeysAndRecordNumbersNamingTheTag) {
  OrderedIndex ix("code", 4);
  try {
    ix.set(1, "ABCDE");
    FAIL() << "a key longer than the width was taken";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("code"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ix.set(0, "A"), UsageError);
  EXPECT_THROW(ix.build({{1, "A"}, {1, "B"}}), UsageError);
  EXPECT_TRUE(ix.empty());
  EXPECT_THROW(ix.keyOf(3), UsageError);
  EXPECT_FALSE(ix.erase(3));
}

TEST(OrderedIndex, LoadSortedRefusesDamagedContent) {
  OrderedIndex ix("t", 2);
  const std::uint32_t ok[] = {1, 2, 3};
  ix.loadSorted("AABBBB", ok, 3);
  EXPECT_EQ(forward(ix), (Entries{{"AA", 1}, {"BB", 2}, {"BB", 3}}));
  const std::uint32_t dupRecno[] = {1, 2, 2};
  EXPECT_THROW(ix.loadSorted("AABBCC", dupRecno, 3), FileError);
  const std::uint32_t sameKeyOutOfOrder[] = {1, 3, 2};
  EXPECT_THROW(ix.loadSorted("AABBBB", sameKeyOutOfOrder, 3), FileError);
  EXPECT_THROW(ix.loadSorted("BBAA", ok, 2), FileError);
  EXPECT_TRUE(ix.empty());
}

}  // namespace

TEST(OrderedIndex, InsertManyMatchesAModelForSmallAndLargeBatchesBothDirections) {
  struct Case {
    std::uint32_t existing, batch;  // a batch smaller than half the tag is inserted, a larger one merged
    bool descending;
  } cases[] = {{3000, 200, false}, {3000, 200, true}, {20, 5000, false}, {20, 5000, true}, {0, 300, false}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.existing << " + " << c.batch << (c.descending ? " desc" : ""));
    const int width = 6;
    OrderedIndex ix("many", width, c.descending);
    std::map<std::uint32_t, std::string> model;
    for (std::uint32_t r = 1; r <= c.existing; ++r) {
      std::string k = std::to_string(rng() % 500);  // many duplicates
      ix.set(r, k);
      model[r] = k;
    }
    std::vector<std::uint32_t> recnos;
    std::string keys;
    for (std::uint32_t r = c.existing + 1; r <= c.existing + c.batch; ++r) {
      std::string k = padKey(std::to_string(rng() % 500), width);
      recnos.push_back(r);
      keys += k;
      model[r] = k;
    }
    ix.insertMany(recnos.data(), keys.data(), recnos.size());
    EXPECT_EQ(ix.size(), model.size());
    EXPECT_EQ(forward(ix), expected(model, width, c.descending));
    EXPECT_EQ(backward(ix), expected(model, width, c.descending));
    // Still updatable by record number afterwards.
    ix.set(1, "zzz");
    model[1] = "zzz";
    EXPECT_EQ(forward(ix), expected(model, width, c.descending));
  }
}


TEST(OrderedIndex, ABuildLargeEnoughToSortInPiecesOrdersEveryEntry) {
  // Over 2^18 entries the build sorts on threads; keys of 40 bytes share a
  // long prefix, so the order is decided past the 32 bytes kept in the items.
  const std::uint32_t count = 300000;
  const int width = 40;
  std::mt19937 rng(5);
  std::string keys;
  std::vector<std::uint32_t> recnos;
  for (std::uint32_t r = 1; r <= count; ++r) {
    std::string k = std::string(33, 'P') + std::to_string(rng() % 100000);
    keys += padKey(k, width);
    recnos.push_back(r);
  }
  for (bool descending : {false, true}) {
    OrderedIndex ix("big", width, descending);
    ix.build(recnos.data(), keys.data(), count);
    ASSERT_EQ(ix.size(), count);
    std::vector<bool> seen(count + 1, false);
    std::string previous;
    std::uint32_t previousRecno = 0;
    bool ordered = true;
    for (auto p = ix.begin(); p != OrderedIndex::end(); p = ix.next(p)) {
      std::string k = ix.keyAt(p);
      std::uint32_t r = ix.recnoAt(p);
      if (!previous.empty()) {
        bool keyOk = descending ? k <= previous : k >= previous;
        if (!keyOk || (k == previous && r < previousRecno)) ordered = false;
      }
      EXPECT_EQ(k, keys.substr((r - 1) * width, width));
      seen[r] = true;
      previous = k;
      previousRecno = r;
    }
    EXPECT_TRUE(ordered) << (descending ? "descending" : "ascending");
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), static_cast<long>(count));
  }
}


// Counting the entries under a prefix walks leaves, not entries: checked
// against a plain count over tags of many leaves in both directions, and
// for a record placed by its key when it is not in the tag.
TEST(OrderedIndexCount, PrefixCountsAndPlacesMatchAPlainWalk) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    OrderedIndex ix("count", 6, descending);
    std::mt19937 random(31);
    std::vector<std::string> keys;
    for (std::uint32_t n = 1; n <= 20000; ++n) {
      std::string key = "A" + std::to_string(random() % 3000);  // duplicates and shared prefixes
      if (n % 7 == 0) key = "B" + std::to_string(n % 50);
      ix.set(n, key);
      keys.push_back(key);
    }
    auto plainCount = [&](const std::string& prefix) {
      std::size_t n = 0;
      for (const std::string& k : keys)
        if (k.compare(0, prefix.size(), prefix) == 0) ++n;
      return n;
    };
    for (const std::string prefix : {"", "A", "A1", "A12", "A123", "A2999", "B", "B4", "B49", "C", "0", "A99999"})
      EXPECT_EQ(ix.countPrefix(prefix), plainCount(prefix)) << "'" << prefix << "'";
    // A record taken out has its place still: the entry after it.
    const std::string key = ix.keyOf(777);
    auto after = ix.next(ix.locate(777));
    ASSERT_NE(after, OrderedIndex::end());
    const std::uint32_t following = ix.recnoAt(after);
    ix.erase(777);
    auto place = ix.placeFor(key, 777);
    ASSERT_NE(place, OrderedIndex::end());
    EXPECT_EQ(ix.recnoAt(place), following);
  }
}


// The index's sorted content put into a block and adopted, as a tag read
// from the index file is.
OrderedIndex adopted(const OrderedIndex& from) {
  std::string keys;
  std::vector<std::uint32_t> recnos;
  from.exportSorted(keys, recnos);
  const std::size_t keyBytes = (keys.size() + 7) & ~std::size_t{7};
  auto block = std::make_unique<EntryBlock>(keyBytes + recnos.size() * 4);
  std::memcpy(block->data(), keys.data(), keys.size());
  if (!recnos.empty()) std::memcpy(block->data() + keyBytes, recnos.data(), recnos.size() * 4);
  const char* k = block->data();
  const auto* r = reinterpret_cast<const std::uint32_t*>(block->data() + keyBytes);
  OrderedIndex out(from.name(), from.keyWidth(), from.descending());
  out.adoptSorted(std::move(block), k, r, recnos.size());
  return out;
}

// Adopted entries are read where they lie; seeks, walks and counts give
// what a copied load gives, and later changes (leaves copied out of the
// block, split and folded; the record map built late) keep matching a
// model. Moved before any change, the index keeps its block.
TEST(OrderedIndex, AdoptedEntriesSeekWalkAndChangeAsLoadedOnes) {
  struct Case {
    const char* name;
    int width;
    bool descending;
    std::uint32_t rows;
  } cases[] = {{"empty", 6, false, 0},          {"one entry", 6, true, 1},
               {"short keys, many leaves", 3, false, 6000}, {"long keys, descending", 12, true, 6000},
               {"one leaf", 12, false, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.rows + c.width);
    auto randomKey = [&] {
      std::string k;
      const int len = static_cast<int>(rng() % (c.width + 1));
      for (int i = 0; i < len; ++i) k += static_cast<char>('A' + rng() % 4);
      return k;
    };
    std::map<std::uint32_t, std::string> model;
    std::vector<std::pair<std::uint32_t, std::string>> pairs;
    for (std::uint32_t r = 1; r <= c.rows; ++r) {
      model[r] = randomKey();
      pairs.emplace_back(r, model[r]);
    }
    OrderedIndex built("t", c.width, c.descending);
    built.build(pairs);
    OrderedIndex ix = adopted(built);
    OrderedIndex moved(std::move(ix));
    const Entries want = expected(model, c.width, c.descending);
    EXPECT_EQ(forward(moved), want);
    EXPECT_EQ(backward(moved), want);
    for (const std::string prefix : {"", "A", "AB", "DDD", "B"}) {
      const auto a = moved.seek(prefix, CompareMode::Prefix, true), b = built.seek(prefix, CompareMode::Prefix, true);
      EXPECT_EQ(a.found, b.found) << prefix;
      EXPECT_EQ(a.position == OrderedIndex::end(), b.position == OrderedIndex::end()) << prefix;
      if (a.position != OrderedIndex::end() && b.position != OrderedIndex::end()) {
        EXPECT_EQ(moved.recnoAt(a.position), built.recnoAt(b.position)) << prefix;
      }
      EXPECT_EQ(moved.countPrefix(prefix), built.countPrefix(prefix)) << prefix;
    }
    // By record number, then changed at random (most leaves copied out).
    for (std::uint32_t r = 1; r <= c.rows; r += 97) {
      ASSERT_TRUE(moved.contains(r));
      EXPECT_EQ(moved.keyOf(r), padKey(model[r], c.width));
    }
    EXPECT_FALSE(moved.contains(c.rows + 1));
    for (int step = 0; step < 8000; ++step) {
      const std::uint32_t r = 1 + rng() % (c.rows + 200);
      if (rng() % 3 == 0) {
        EXPECT_EQ(moved.erase(r), model.erase(r) == 1);
      } else {
        const std::string k = randomKey();
        moved.set(r, k);
        model[r] = k;
      }
    }
    ASSERT_EQ(moved.size(), model.size());
    EXPECT_EQ(forward(moved), expected(model, c.width, c.descending));
    EXPECT_EQ(backward(moved), expected(model, c.width, c.descending));
    for (const auto& [r, k] : model) EXPECT_EQ(moved.recnoAt(moved.locate(r)), r);
  }
}

// Many changes merged in one pass leave exactly what erase and set one
// record at a time leave: changed keys, rows gone (some never in the tag),
// appended rows, a record both removed and keyed, on an adopted index or a
// built one, in both directions.
TEST(OrderedIndex, MergedChangesLeaveWhatOneByOneChangesLeave) {
  struct Case {
    const char* name;
    std::uint32_t existing, changed, removed, appended;
    int width;
    bool descending, adopt;
  } cases[] = {
      {"changes and appends on an adopted tag", 5000, 700, 100, 900, 10, false, true},
      {"descending, built", 5000, 700, 100, 900, 10, true, false},
      {"short keys", 3000, 3000, 0, 10, 4, false, true},
      {"only appended rows", 2000, 0, 0, 3000, 8, true, true},
      {"only removals", 2000, 0, 1500, 0, 8, false, true},
      {"an empty tag gets rows", 0, 0, 0, 500, 6, false, false},
      {"every row goes", 800, 0, 800, 0, 6, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.existing + c.changed + c.width);
    auto randomKey = [&] { return std::to_string(rng() % 300); };  // many duplicates
    OrderedIndex base("m", c.width, c.descending), oneByOne("m", c.width, c.descending);
    std::map<std::uint32_t, std::string> model;
    std::vector<std::pair<std::uint32_t, std::string>> pairs;
    for (std::uint32_t r = 1; r <= c.existing; ++r) {
      model[r] = randomKey();
      pairs.emplace_back(r, model[r]);
    }
    base.build(pairs);
    oneByOne.build(pairs);
    OrderedIndex merged = c.adopt ? adopted(base) : std::move(base);
    // Rows to re-key (removed, then keyed again), rows removed only, rows
    // that were never in the tag, rows appended.
    std::vector<std::uint32_t> removed, recnos;
    std::string keys;
    std::set<std::uint32_t> picked;
    while (picked.size() < c.changed + c.removed) picked.insert(1 + rng() % c.existing);
    std::uint32_t at = 0;
    for (std::uint32_t r : picked) {
      removed.push_back(r);
      if (at++ < c.changed) {
        const std::string k = randomKey();
        recnos.push_back(r);
        keys += padKey(k, c.width);
        model[r] = k;
        oneByOne.set(r, k);
      } else {
        model.erase(r);
        oneByOne.erase(r);
      }
    }
    removed.push_back(c.existing + c.appended + 50);  // a row the tag never held
    for (std::uint32_t r = c.existing + 1; r <= c.existing + c.appended; ++r) {
      const std::string k = randomKey();
      recnos.push_back(r);
      keys += padKey(k, c.width);
      model[r] = k;
      oneByOne.set(r, k);
    }
    std::shuffle(removed.begin(), removed.end(), rng);
    merged.mergeChanges(removed, recnos.data(), keys.data(), recnos.size());
    const Entries want = expected(model, c.width, c.descending);
    ASSERT_EQ(merged.size(), model.size());
    EXPECT_EQ(forward(merged), want);
    EXPECT_EQ(backward(merged), want);
    EXPECT_EQ(forward(oneByOne), want);
    for (const auto& [r, k] : model) ASSERT_EQ(merged.keyOf(r), padKey(k, c.width));
    EXPECT_FALSE(merged.contains(c.existing + c.appended + 50));
    // Still changes one by one afterwards.
    merged.set(c.existing + c.appended + 1, "1");
    model[c.existing + c.appended + 1] = "1";
    if (!model.empty() && model.begin()->first <= c.existing) {
      merged.erase(model.begin()->first);
      model.erase(model.begin());
    }
    EXPECT_EQ(forward(merged), expected(model, c.width, c.descending));
  }
}

TEST(OrderedIndex, MergedChangesRefuseARecordTwiceOrRecordZero) {
  OrderedIndex ix("m", 4);
  ix.set(1, "A");
  const std::uint32_t twice[] = {2, 2}, zero[] = {0};
  EXPECT_THROW(ix.mergeChanges({}, twice, "B   C   ", 2), UsageError);
  EXPECT_THROW(ix.mergeChanges({}, zero, "B   ", 1), UsageError);
  EXPECT_EQ(forward(ix), (Entries{{"A   ", 1}})) << "a refused merge changes nothing";
}

}  // namespace orv::engine
