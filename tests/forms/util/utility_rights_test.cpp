// The utilities of the main menu change data: a user who may only view them
// cannot run them.
#include <filesystem>

#include "data/installation.h"
#include "forms/mainmenu.h"
#include "forms/shell_fixture.h"

namespace orv::forms::testing {
namespace {

class UtilityRightsTest : public ShellTest {
 protected:
  // A company-year whose user CLERK holds `level` on reindex and vfiles.
  std::string yearFor(int level) {
    const std::string data = addYear("ALPHA TRADERS", "AL", "20180401", "20190331", "CLERK");
    data::setUser(data, "AL", "CLERK", "CLERK", std::nullopt);
    for (const char* id : {"reindex", "vfiles"}) data::grantRights(data, "AL", "CLERK", id, level);
    return data;
  }
  // Opens the year and chooses `id`; returns whether the utility ran.
  bool runs(const std::string& id) {
    bool verified = false, exited = false;
    startUp();
    accactcomp screen(shell);
    screen.menuPages = false;
    screen.runMenu = [&](mainmenu& m) {
      m.runVerification = [&](Session&) { verified = true; };
      m.choose(id);
      exited = m.exited();
    };
    EXPECT_TRUE(screen.openYear(0));
    return exited || verified;
  }
};

TEST_F(UtilityRightsTest, ViewOnlyUserCannotReindexOrVerify) {
  yearFor(5);
  for (const char* id : {"reindex", "vfiles"}) {
    ui.calls.clear();
    EXPECT_FALSE(runs(id)) << id << " ran for a view-only user";
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1) << id;
  }
}

TEST_F(UtilityRightsTest, UserWhoMayEditRunsThem) {
  yearFor(4);
  for (const char* id : {"reindex", "vfiles"}) {
    ui.calls.clear();
    EXPECT_TRUE(runs(id)) << id;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 0) << id;
  }
}

}  // namespace
}  // namespace orv::forms::testing
