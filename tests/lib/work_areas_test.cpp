/*
 * Checks the routines that find, select, close and unlock numbered work areas. Each test fills
 * areas of a fresh workspace with in-memory cursors or with tables created in a temporary folder,
 * calls one routine on the session, then looks at which area is current and which are still
 * occupied. A failed search is expected to leave area 225 current.
 */
#include "lib/work_areas.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using engine::Cursor;
using engine::Field;
using engine::Table;
using engine::Value;

class WorkAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/orv_lib_areas_XXXXXX";
    root = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root); }

  void placeCursor(const std::string& alias, int area) {
    ws().place(std::make_unique<Cursor>(std::vector<Field>{{"code", 'C', 6, 0}}, alias), alias, area);
  }
  engine::Workspace& ws() { return session.workspace(); }

  fs::path root;
  // Declared before the session, which is built from it; members are constructed in declaration
  // order.
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(WorkAreas, BareaGivesTheLowestFreeAreaAndMakesItCurrent) {
  for (int a = 1; a <= 3; ++a) placeCursor("c" + std::to_string(a), a);
  placeCursor("c5", 5);
  EXPECT_EQ(barea(session), 4);
  EXPECT_EQ(ws().current(), 4);
  // The first call only selected area 4 and did not occupy it, so it is filled here along with the
  // rest up to 505. Area 5 already has its cursor.
  for (int a = 4; a <= 505; ++a)
    if (a != 5) placeCursor("c" + std::to_string(a), a);
  EXPECT_EQ(barea(session), 506);
}

TEST_F(WorkAreas, SelealiaMatchesWholeAliasesIgnoringCase) {
  placeCursor("TMPFLL", 7);
  placeCursor("prd", 2);
  struct Case { Value alias; bool found; int current; };
  // Blanks around the alias are ignored, but a mere prefix such as TMP must not match TMPFLL. The
  // miss follows a hit on area 2, so 225 shows that the miss itself moved the selection.
  const Case cases[] = {{Value("tmpfll"), true, 7}, {Value(" PRD "), true, 2},
                        {Value("TMP"), false, 225}, {Value(42), false, 225}};
  for (const auto& c : cases) {
    EXPECT_EQ(selealia(session, c.alias), c.found) << c.alias.asText();
    EXPECT_EQ(ws().current(), c.current) << c.alias.asText();
  }
}

TEST_F(WorkAreas, SeledbfFindsTheAreaOfATableFile) {
  std::string path = (root / "XYMAS.DBF").string();
  Table::create(path, {{"code", 'C', 6, 0}}).reset();
  ws().open(path, "mas", 18);
  // Moves away from area 18, so that finding it current afterwards is the work of the search.
  ws().select(1);
  EXPECT_TRUE(seledbf(session, Value(path)));
  EXPECT_EQ(ws().current(), 18);
  ws().select(1);
  std::string stored = root.string() + "/xymas.dbf";
  for (char& c : stored)
    if (c == '/') c = '\\';
  EXPECT_TRUE(seledbf(session, Value("C:" + stored)));  // drive and backslashes as stored
  EXPECT_FALSE(seledbf(session, Value((root / "OTHER.DBF").string())));
  EXPECT_EQ(ws().current(), 225);
  EXPECT_FALSE(seledbf(session, Value(true)));
}

TEST_F(WorkAreas, UnuseAllcloseAndFclsCloseOnlyTheirAreas) {
  placeCursor("keep", 3);
  placeCursor("drop", 4);
  unuse(session, Value("nothere"));
  EXPECT_NE(ws().at(3), nullptr);
  EXPECT_NE(ws().at(4), nullptr);
  unuse(session, Value("DROP"));
  EXPECT_EQ(ws().at(4), nullptr);
  EXPECT_NE(ws().at(3), nullptr);

  // These numbers sit at the edges of what fcls closes: 18, 20 and 50 go, while 17, 19 and 51
  // stay. allclose then takes those too but leaves 300.
  for (int a : {17, 18, 19, 20, 50, 51, 300}) placeCursor("a" + std::to_string(a), a);
  fcls(session);
  for (int a : {18, 20, 50}) EXPECT_EQ(ws().at(a), nullptr) << a;
  for (int a : {3, 17, 19, 51, 300}) EXPECT_NE(ws().at(a), nullptr) << a;
  allclose(session);
  for (int a : {3, 17, 19, 51}) EXPECT_EQ(ws().at(a), nullptr) << a;
  EXPECT_NE(ws().at(300), nullptr);
}

TEST_F(WorkAreas, BranchFillGivesBlankBranchesTheHeadOffice) {
  std::string path = (root / "TCBL.DBF").string();
  {
    auto t = Table::create(path, {{"unq", 'C', 6, 0}, {"f_mbrnch", 'C', 6, 0}});
    // An empty branch and a blank one must both be filled, while 000002 must survive.
    for (const char* branch : {"", "000002", " "}) {
      t->appendBlank();
      t->replace({{"unq", Value("U")}, {"f_mbrnch", Value(branch)}});
    }
  }
  ws().open(path, "tcbl");
  EXPECT_TRUE(BRNCHREPL(session));
  Table& t = ws().currentTable();
  std::vector<std::string> branches;
  for (t.goTop(); !t.eof(); t.skip()) branches.push_back(t.trimmed("f_mbrnch"));
  EXPECT_EQ(branches, (std::vector<std::string>{"000000", "000002", "000000"}));
  EXPECT_FALSE(t.holdsTableLock());  // the fill released what it took

  std::string plain = (root / "MNAR.DBF").string();
  {
    auto n = Table::create(plain, {{"code", 'C', 3, 0}});
    n->appendBlank();
  }
  ws().open(plain, "nar");
  EXPECT_TRUE(BRNCHREPL(session));  // no branch field: nothing changes, still true
  EXPECT_EQ(ws().currentTable().count(), 1u);
}

TEST_F(WorkAreas, FlushReleasesEveryLockOfTheSeat) {
  std::string path = (root / "MPRD.DBF").string();
  Table::create(path, {{"code", 'C', 6, 0}}).reset();
  ws().open(path, "prd");
  ASSERT_TRUE(ws().currentTable().tryLockTable());
  FLUSH(session);
  EXPECT_FALSE(ws().currentTable().holdsTableLock());
  // A second handle on the same file shows that the lock is gone for others too, not just in the
  // first handle's own record.
  auto other = Table::open(path);
  EXPECT_TRUE(other->tryLockTable());
}

}  // namespace
}  // namespace orv
