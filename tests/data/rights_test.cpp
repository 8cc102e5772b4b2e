/*
 * These tests check whether a user may act on a menu item, given a rights table of user code, item
 * id and level. The fixture writes a small table to a temporary folder, closes it and opens it
 * again for the direct checks through hasRight. The getrights tests instead open the same file in
 * a Session's workspace, under the alias "udata", and use a scripted UI to count the refusal
 * messages. An action is expressed as a string of level digits, any one of which grants it.
 */
#include "data/rights.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;
using engine::CompareMode;
using engine::Value;

struct RightRow {
  const char* ucode;
  const char* fcd;
  int lv;
};

class RightsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.dir;
    fs::create_directories(dir_);
    const std::string file = (dir_ / "XYUDATA.DBF").string();
    auto t = engine::Table::create(
        file, {{"ucode", 'C', 10, 0}, {"fcd", 'C', 10, 0}, {"lv", 'N', 1, 0}, {"und", 'N', 1, 0}});
    // SPLIT has two rows for one item, to show that levels from separate rows add up. CAPS differs
    // from the others by an upper-case item id.
    const RightRow rows[] = {
        {"VIEWER", "salinv", 5}, {"CLERK", "salinv", 6}, {"NOBODY", "salinv", 2},
        {"SPLIT", "salinv", 3},  {"SPLIT", "salinv", 4}, {"CAPS", "SALINV", 1},
        {"ADMIN", "salinv", 1},
    };
    for (const auto& r : rows) {
      t->appendBlank();
      t->replace({{"ucode", Value(r.ucode)}, {"fcd", Value(r.fcd)}, {"lv", Value(r.lv)},
                  {"und", Value(1)}});
    }
    // The writing handle is closed before the file is opened again, so the checks read what was
    // stored on disk.
    t.reset();
    udata_ = engine::Table::open(file);
  }
  void TearDown() override {
    // Closes the table while the temporary folder still exists, since the fixture's members are
    // destroyed after TearDown.
    udata_.reset();
  }
  // Goes straight to hasRight without a session, so a refusal here involves no message.
  bool allowed(const char* user, const char* levels, const char* menuid = "salinv") {
    return hasRight(*udata_, user, menuid, levels);
  }

  orv::testing::TempDir tmp_{"orv_rights"};
  fs::path dir_;
  std::unique_ptr<engine::Table> udata_;
};

TEST_F(RightsCheck, LevelsAgainstActions) {
  const struct {
    const char* user;
    bool open, add, edit, del;
  } cases[] = {
      {"VIEWER", true, false, false, false},  // level 5 views only
      {"CLERK", true, true, true, false},     // level 6 adds and edits
      {"NOBODY", false, false, false, false}, // level 2 refuses everything
      {"SPLIT", true, true, true, false},     // rows of levels 3 and 4 together
      {"ADMIN", true, true, true, true},
      {"CAPS", false, false, false, false},   // fcd stored as SALINV
      {"STRANGER", false, false, false, false},
  };
  // CLERK's level 6 is in "136" and "146" but not in "1", so adding and editing pass and deleting
  // fails. SPLIT adds through its 3 and edits through its 4.
  for (const auto& c : cases) {
    EXPECT_EQ(allowed(c.user, "13456"), c.open) << c.user << " open";
    EXPECT_EQ(allowed(c.user, "136"), c.add) << c.user << " add";
    EXPECT_EQ(allowed(c.user, "146"), c.edit) << c.user << " edit";
    // The same digits as "146" in another order must give the same answer, because the string is a
    // set of levels and not a sequence.
    EXPECT_EQ(allowed(c.user, "641"), c.edit) << c.user << " edit written 641";
    EXPECT_EQ(allowed(c.user, "1"), c.del) << c.user << " delete";
  }
}

TEST_F(RightsCheck, MenuIdAndUserMustMatchInFull) {
  EXPECT_FALSE(allowed("ADMIN", "1", "salin"));
  EXPECT_FALSE(allowed("ADMIN", "1", "salinvx"));
  EXPECT_FALSE(allowed("ADMIN", "1", "SALINV"));
  EXPECT_FALSE(allowed("ADM", "1"));
  EXPECT_FALSE(allowed("admin", "1"));
  EXPECT_TRUE(allowed("ADMIN  ", "1")) << "trailing blanks are no difference";
}

// The session starts in prefix comparison; the rights check must not take
// it over: a blank user or a beginning of ADMIN's code gets nothing.
TEST_F(RightsCheck, GetrightsComparesExactlyInPrefixMode) {
  ScriptedUi ui;
  Session session(ui);
  session.workspace().open((dir_ / "XYUDATA.DBF").string(), "udata", 62);
  session.workspace().setCompareMode(CompareMode::Prefix);
  for (const char* user : {"", " ", "AD", "A", "ADMI"})
    EXPECT_FALSE(getrights(session, user, "salinv", "1")) << "'" << user << "'";
  EXPECT_TRUE(getrights(session, "ADMIN", "salinv", "1"));
  // Five refused users give five messages, so the granted ADMIN call added none.
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 5u);
}

TEST_F(RightsCheck, KeepsTheCurrentRecord) {
  // Record 3 is NOBODY's row and ADMIN's is the seventh, so the lookup has to leave record 3 to
  // find its match and then come back.
  udata_->go(3);
  allowed("ADMIN", "1");
  EXPECT_EQ(udata_->recno(), 3u);
}

TEST_F(RightsCheck, GetrightsRefusesWithTheMessageOnce) {
  const std::string file = (dir_ / "XYUDATA.DBF").string();
  ScriptedUi ui;
  Session session(ui);
  session.workspace().open(file, "udata", 62);
  session.workspace().setCompareMode(CompareMode::Exact);

  // Level 5: opens, but add, edit and delete are each refused with the message.
  EXPECT_TRUE(getrights(session, "VIEWER", "salinv", "13456"));
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_FALSE(getrights(session, "VIEWER", "salinv", "136"));
  EXPECT_FALSE(getrights(session, "VIEWER", "salinv", "146"));
  EXPECT_FALSE(getrights(session, "VIEWER", "salinv", "1"));
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // The count is fatal when wrong: one message for each of the three refusals, none for the
  // granted call before them.
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& m : messages) {
    EXPECT_EQ(m.text, "You are not authorized");
    EXPECT_EQ(m.title, "Authorization");
    EXPECT_EQ(m.icon, MsgIcon::Stop);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
  }
}

}  // namespace
}  // namespace orv::data
