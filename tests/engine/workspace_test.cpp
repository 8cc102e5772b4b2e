/*
 * Tests numbered work areas, which hold open tables and cursors under aliases, and the query
 * helpers that build new cursors from a table's rows. A Workspace keeps the current area and the
 * comparison mode as session state, so lookups and seeks depend on the calls made before them.
 * Steps within a test build on each other: moving one changes the numbers expected later. The
 * query helpers share one small set of lines with a deleted row, and the join needs the second
 * table's order set first.
 */
#include "engine/workspace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/query.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_ws") {}
};

// The row count equals n, so a test can tell which cursor an area holds; n of 0 gives an open
// cursor with no rows.
std::unique_ptr<Cursor> numbers(int n) {
  auto c = std::make_unique<Cursor>(std::vector<Field>{{"n", 'N', 4, 0}}, "nums");
  for (int i = 1; i <= n; ++i) c->appendRecord({{"n", i}});
  return c;
}

}  // namespace

TEST(Workspace, AreasAliasesAndLowestFree) {
  TempDir tmp;
  { Table::create(tmp / "TMPFLL.DBF", {{"code", 'C', 4, 0}}); }
  Workspace ws;
  EXPECT_EQ(ws.lowestFree(), 1);
  EXPECT_EQ(ws.place(numbers(1), "one"), 1);
  EXPECT_EQ(ws.place(numbers(2), "two"), 2);
  EXPECT_EQ(ws.place(numbers(3), "three"), 3);
  EXPECT_EQ(ws.lowestFree(), 4);
  EXPECT_EQ(ws.open(tmp / "tmpfll.dbf", "", 505), 505);
  EXPECT_EQ(ws.areaOf("TmpFll"), 505) << "alias from the file stem, compared ignoring case";
  EXPECT_EQ(ws.areaOf("TMP"), 0) << "a prefix of an alias is not the alias";
  EXPECT_EQ(ws.areaOfFile(tmp / "TMPFLL.DBF"), 505);
  // Area 7 is free, but the alias is already used by area 2 when case is ignored, so the placing
  // is refused.
  EXPECT_THROW(ws.place(numbers(1), "TWO", 7), UsageError);
  EXPECT_TRUE(ws.select("THREE"));
  EXPECT_EQ(ws.current(), 3);
  EXPECT_EQ(ws.currentTable().recordCount(), 3u);
  EXPECT_FALSE(ws.select("nothing"));
  EXPECT_EQ(ws.current(), 3);
  // Zero selects the lowest free area, here 4, which becomes current although it holds no table.
  ws.select(0);
  EXPECT_EQ(ws.current(), 4);
  EXPECT_EQ(ws.table(), nullptr);
  EXPECT_THROW(ws.currentTable(), UsageError);
  ws.closeRange(2, 3);
  EXPECT_EQ(ws.lowestFree(), 2);
  EXPECT_EQ(ws.alias(1), "one");
  ws.close("ONE");
  EXPECT_EQ(ws.at(1), nullptr);
  // Area 505 is still open and is skipped; once all are taken, lowestFree answers one past the
  // last area.
  for (int a = 1; a <= Workspace::kMaxArea; ++a)
    if (!ws.at(a)) ws.place(numbers(0), "a" + std::to_string(a), a);
  EXPECT_EQ(ws.lowestFree(), Workspace::kMaxArea + 1);
  ws.closeAll();
  EXPECT_EQ(ws.lowestFree(), 1);
}

TEST(Workspace, SessionComparisonModeDrivesSeekAndEquals) {
  Workspace ws;
  auto c = std::make_unique<Cursor>(std::vector<Field>{{"code", 'C', 6, 0}}, "c");
  for (const char* code : {"ABC", "ABCD"}) c->appendRecord({{"code", code}});
  c->addTemporaryTag({"code", [](const Record& r) { return r.text("code"); }, false, 0, ""});
  c->setOrder("code");
  ws.place(std::move(c), "c");
  EXPECT_EQ(ws.compareMode(), CompareMode::Prefix);
  EXPECT_TRUE(ws.textEquals("ABCD", "ABC"));
  EXPECT_TRUE(ws.seek("AB"));
  ws.setCompareMode(CompareMode::Exact);
  EXPECT_FALSE(ws.textEquals("ABCD", "ABC"));
  // "AB" begins both codes but equals neither, so the seek that succeeded under Prefix now fails.
  EXPECT_FALSE(ws.seek("AB"));
  EXPECT_TRUE(ws.seek("ABCD"));
  EXPECT_EQ(ws.currentTable().recno(), 2u);
}

TEST(Query, FilterOrderGroupDistinctCountAndJoin) {
  Cursor lines({{"f_mas", 'C', 4, 0}, {"amt", 'N', 8, 2}, {"qty", 'N', 4, 0}});
  struct Row {
    const char* mas;
    double amt;
    int qty;
  } rows[] = {{"M2", 10.125, 1}, {"M1", 5, 2}, {"M2", 0.01, 3}, {"M3", -4, 4}, {"M1", 1.5, 5}};
  for (const Row& r : rows) lines.appendRecord({{"f_mas", r.mas}, {"amt", r.amt}, {"qty", r.qty}});
  lines.go(4);
  lines.deleteRecord();
  // Parks the source on a known row, so a helper that moved it would be noticed.
  lines.go(2);

  auto big = query::filter(lines, [](const Record& r) { return r.number("qty") >= 2; }, {"qty"});
  EXPECT_EQ(big->fields().size(), 1u);
  EXPECT_EQ(big->recordCount(), 3u) << "deleted rows stay out";
  EXPECT_EQ(lines.recno(), 2u) << "the source keeps its position";

  // Amounts compare as right-aligned text, so 10.13 sorts above 5.00 in this descending order;
  // trimmed text would put 5.00 first.
  auto byAmt = query::orderBy(lines, [](const Record& r) { return r.text("amt"); }, true);
  std::string order;
  for (byAmt->goTop(); !byAmt->eof(); byAmt->skip()) order += std::to_string(static_cast<int>(byAmt->number("qty")));
  EXPECT_EQ(order, "1253");

  // Groups come out by key, M1 before M2, although M2 was appended first; M3 has only a deleted
  // row and forms no group.
  auto sums = query::groupSum(lines, {"f_mas"}, {"amt", "qty"});
  ASSERT_EQ(sums->recordCount(), 2u);
  sums->go(1);
  EXPECT_EQ(sums->trimmed("f_mas"), "M1");
  EXPECT_EQ(sums->number("amt"), 6.5);
  EXPECT_EQ(sums->number("qty"), 7);
  sums->go(2);
  EXPECT_EQ(sums->number("amt"), 10.14) << "stored 10.13 + 0.01";

  EXPECT_EQ(query::distinct(lines, {"f_mas"})->recordCount(), 2u);
  EXPECT_EQ(query::count(lines, [](const Record& r) { return r.trimmed("f_mas") == "M2"; }), 2u);

  Cursor masters({{"code", 'C', 4, 0}, {"name", 'C', 10, 0}});
  masters.appendRecord({{"code", "M1"}, {"name", "First"}});
  masters.appendRecord({{"code", "M2"}, {"name", "Second"}});
  masters.addTemporaryTag({"code", [](const Record& r) { return r.text("code"); }, false, 0, ""});
  masters.setOrder("code");
  // The four live lines each find a master and keep their source order, so row 2 is the first M1
  // line.
  auto joined = query::joinBySeek(lines, masters, [](const Record& r) { return r.text("f_mas"); }, {"name"});
  ASSERT_EQ(joined->recordCount(), 4u);
  joined->go(2);
  EXPECT_EQ(joined->trimmed("name"), "First");
  EXPECT_THROW(query::filter(lines, {}, {"nosuch"}), ValueError);
}
