// A scan in parts of records whose least part the caller chooses: every
// visible row once, each part's rows consecutive and in record order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/table.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

using query::scanRecordsSplit;

// Collects the record numbers a split scan hands out, one list for each part, and checks how many
// parts got rows, that the parts follow each other, and that a filter leaves a single part. Each
// test fills a table, deletes rows or sets a filter, then scans. The eight lists exist before the
// scan starts, so bodies of different parts append to different vectors; a part number of 8 or
// more makes at() throw.
struct Seen {
  std::vector<std::vector<std::uint32_t>> byPart = std::vector<std::vector<std::uint32_t>>(8);
};

Seen scan(Table& t, unsigned parts, std::uint32_t rowsPerPart) {
  Seen s;
  scanRecordsSplit(t, parts, rowsPerPart, [&](unsigned part, const Record& r) { s.byPart.at(part).push_back(r.recno()); });
  return s;
}

TEST(ScanRecordsSplit, PartsTakeConsecutiveRowsInRecordOrderAndPassDeletedOnes) {
  orv::testing::TempDir tmp("orv_split");
  auto t = Table::create(tmp / "rows.dbf", {{"n", 'C', 6, 0}});
  constexpr std::uint32_t kRows = 1000;
  {
    Table::BatchAppend batch(*t);
    for (std::uint32_t i = 1; i <= kRows; ++i) t->appendRecord({{"n", Value(std::to_string(i))}});
  }
  // The first and last records, and the two on either side of the border between 1-250 and 251-500
  // when 1000 rows make four equal parts.
  for (std::uint32_t gone : {1u, 250u, 251u, 1000u}) {
    t->go(gone);
    t->deleteRecord();
  }
  // The least is measured against all 1000 records, deleted ones included: 4 parts of 250 are
  // wanted though only 996 rows are visible. 1000 / 400 gives 2, and 1000 / 5000 still gives one
  // part.
  const struct {
    const char* name;
    unsigned parts;
    std::uint32_t rowsPerPart;
    unsigned wantParts;
  } cases[] = {
      {"as many parts as asked when each gets its least", 4, 250, 4},
      {"fewer parts when the rows are too few", 4, 400, 2},
      {"one part below the least", 4, 5000, 1},
      {"a least of 0 read as 1", 3, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen s = scan(*t, c.parts, c.rowsPerPart);
    std::vector<std::uint32_t> all;
    unsigned used = 0;
    for (const auto& rows : s.byPart) {
      if (rows.empty()) continue;
      ++used;
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
      if (!all.empty()) {
        EXPECT_LT(all.back(), rows.front()) << "a later part starts after the earlier ones end";
      }
      all.insert(all.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(used, c.wantParts);
    std::vector<std::uint32_t> want;
    for (std::uint32_t i = 1; i <= kRows; ++i)
      if (i != 1 && i != 250 && i != 251 && i != 1000) want.push_back(i);
    // Sortedness alone would let a repeated or missing row through; comparing the joined lists
    // with the 996 expected numbers does not.
    EXPECT_EQ(all, want);
  }
}

TEST(ScanRecordsSplit, AFilterKeepsTheScanInOnePart) {
  orv::testing::TempDir tmp("orv_split");
  auto t = Table::create(tmp / "rows.dbf", {{"n", 'N', 6, 0}});
  {
    Table::BatchAppend batch(*t);
    for (int i = 1; i <= 600; ++i) t->appendRecord({{"n", Value(static_cast<double>(i))}});
  }
  t->setFilter([](const Record& r) { return static_cast<int>(r.number(0)) % 3 == 0; });
  // 600 rows with a least of 100 are enough for the 4 parts asked, so only the filter can account
  // for the single part. It passes multiples of 3: 600 / 3 = 200 rows, from 3 to 600.
  const Seen s = scan(*t, 4, 100);
  EXPECT_EQ(s.byPart[0].size(), 200u);
  for (unsigned p = 1; p < s.byPart.size(); ++p) EXPECT_TRUE(s.byPart[p].empty()) << p;
  EXPECT_EQ(s.byPart[0].front(), 3u);
  EXPECT_EQ(s.byPart[0].back(), 600u);
}

}  // namespace
