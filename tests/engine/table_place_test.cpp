/*
 * A TablePlace taken on a table puts back its order, current row and deleted-rows setting when its
 * scope ends, here after a look-up has moved all three.
 */
#include "engine/table_place.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

std::unique_ptr<Table> makeCodes(const std::string& path) {
  auto t = Table::create(path, {{"code", 'C', 5, 0}});
  for (const char* code : {"C", "A", "B"}) t->appendRecord({{"code", code}});
  t->defineTags({{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}});
  return t;
}

}  // namespace

TEST(TablePlace, ALookUpInAnotherOrderLeavesOrderRowAndDeletedRowsAsTheyWere) {
  orv::testing::TempDir tmp("orv_place");
  auto t = makeCodes(tmp / "codes.dbf");
  t->go(1);
  {
    TablePlace place(*t);
    t->setOrder("code");
    t->setShowDeleted(true);
    // In code order the top is A, which is record 2, so record 1 below shows the row was put back.
    t->goTop();
    EXPECT_EQ(t->trimmed("code"), "A");
  }
  EXPECT_EQ(t->order(), "");
  EXPECT_FALSE(t->showDeleted());
  EXPECT_EQ(t->recno(), 1u);
}

TEST(TablePlace, ATableAtItsEndIsPutBackAtItsEnd) {
  orv::testing::TempDir tmp("orv_place");
  auto t = makeCodes(tmp / "codes.dbf");
  t->setOrder("code");
  // The end is no record, so it needs restoring as a state of its own.
  t->goBottom();
  t->skip();
  ASSERT_TRUE(t->eof());
  {
    TablePlace place(*t);
    t->goTop();
  }
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->order(), "code");
}
