/*
 * Checks deliverGuarded, which runs an event handler and turns an exception leaving it into one
 * message on the given ui. A cancelled lock wait gets a fixed text under an information title,
 * while an engine error's own text is shown after a prefix. Without an exception the handler's
 * result passes through unchanged.
 */
#include "controls/guarded_application.h"

#include <gtest/gtest.h>

#include "engine/error.h"
#include "lib/locks.h"
#include "lib/scripted_ui.h"

namespace orv::controls {
namespace {

TEST(GuardedApplication, AnExceptionLeavingAHandlerIsShownAndTheEventCountsAsHandled) {
  struct Case {
    std::function<void()> thrower;
    std::string title;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[] { throw LockCancelled("the wait for the lock of mas.dbf was cancelled"); }, "ORV:Info",
       "The action was cancelled while waiting for a lock; nothing was saved."},
      {[] { throw engine::FileError("mas.dbf is damaged: opened read-only"); }, "ORV:Error",
       "The action was stopped: mas.dbf is damaged: opened read-only"},
  };
  for (const Case& c : cases) {
    ScriptedUi ui;
    // The thrower leaves before return false is reached, so the true expected below comes from
    // deliverGuarded itself.
    const bool handled = deliverGuarded(&ui, [&]() -> bool { c.thrower(); return false; });
    EXPECT_TRUE(handled);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    // This has to be an ASSERT, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u) << c.text;
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].title, c.title);
  }
}

TEST(GuardedApplication, AnEventWithoutExceptionKeepsItsOwnResultAndShowsNothing) {
  ScriptedUi ui;
  EXPECT_FALSE(deliverGuarded(&ui, [] { return false; }));
  EXPECT_TRUE(deliverGuarded(&ui, [] { return true; }));
  EXPECT_TRUE(ui.calls.empty());
}

}  // namespace
}  // namespace orv::controls
