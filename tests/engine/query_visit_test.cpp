// Reading rows by record number in parts: each record the list names is
// handed to the body once, beside its place in the list.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/table.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

using query::visitRecords;

// Reads listed records in parts, stores each row's text at its place in the list, and compares the
// places with the numbers asked for. Text fields come back padded with blanks, which this helper
// cuts; for an all-blank string npos + 1 wraps to 0 and the result is empty. The second test
// covers an empty list and a body that throws.
std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

TEST(VisitRecords, EachListedRecordReachesItsPlaceOnceAcrossTheParts) {
  orv::testing::TempDir tmp("orv_visit");
  auto t = Table::create(tmp / "rows.dbf", {{"n", 'C', 6, 0}});
  constexpr std::uint32_t kRows = 70000;  // enough for several parts
  {
    Table::BatchAppend batch(*t);
    for (std::uint32_t i = 1; i <= kRows; ++i) t->appendRecord({{"n", Value(std::to_string(i))}});
  }
  // Backwards, one number twice, one past the end and record 0.
  std::vector<std::uint32_t> recnos;
  for (std::uint32_t i = kRows; i >= 1; --i) recnos.push_back(i);
  recnos.push_back(5);
  recnos.push_back(kRows + 1);
  recnos.push_back(0);
  // Sized before the visit, so each call writes a string of its own. Record 5 is listed twice and
  // fills two places, 69995 and 70000.
  std::vector<std::string> seen(recnos.size());
  std::atomic<unsigned> highestPart{0};
  visitRecords(*t, recnos, 4, [&](unsigned part, std::size_t i, const Record& r) {
    seen[i] = std::string(r.raw(0));
    // Only numbers above 0 are ever stored, so once set the value stays above 0 in whatever order
    // the parts run, which is all the check needs.
    if (part > highestPart) highestPart = part;
  });
  EXPECT_GT(highestPart.load(), 0u) << "the list was read in more than one part";
  // Place i holds record kRows - i: place 0 has 70000 and place 69999 has 1.
  for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(trimmed(seen[i]), std::to_string(kRows - i)) << i;
  EXPECT_EQ(trimmed(seen[kRows]), "5");
  // Compared untrimmed, because a blank row that was read would give six spaces, not an empty
  // string.
  EXPECT_EQ(seen[kRows + 1], "") << "past the end: passed over";
  EXPECT_EQ(seen[kRows + 2], "") << "record 0: passed over";
}

TEST(VisitRecords, AnEmptyListVisitsNothingAndAnErrorComesBack) {
  orv::testing::TempDir tmp("orv_visit");
  auto t = Table::create(tmp / "rows.dbf", {{"n", 'C', 6, 0}});
  t->appendRecord({{"n", Value("1")}});
  int calls = 0;
  visitRecords(*t, {}, 4, [&](unsigned, std::size_t, const Record&) { ++calls; });
  EXPECT_EQ(calls, 0);
  // The exception thrown inside the body must reach the caller of visitRecords with its type kept.
  EXPECT_THROW(visitRecords(*t, {1}, 4, [&](unsigned, std::size_t, const Record&) { throw std::runtime_error("x"); }),
               std::runtime_error);
}

}  // namespace
