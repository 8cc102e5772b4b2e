/*
 * Checks the popup and amount-in-words helpers through their return values, the session's globals
 * and the calls the scripted ui recorded.
 */
#include "lib/popups.h"

#include <gtest/gtest.h>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/words.h"

namespace orv {
namespace {

TEST(Popups, ChoiceKeepsThePromptAndReleasesThePopup) {
  ScriptedUi ui;
  Session session(ui);
  EXPECT_EQ(choice(session, "Set Default Value"), "Set Default Value");
  EXPECT_EQ(session.globals().eventcmd, "Set Default Value");
  EXPECT_EQ(ui.count(ScriptedUi::Kind::ReleasePopup, "revent"), 1);
}

TEST(Popups, PopupKeptClearOfTheRightEdgeAndTheBottom) {
  struct Case { ScreenPoint at; int cr, cc; };
  // In a 60 by 100 area, column 95 is pulled back to 75 and row 40 to 30, each independently,
  // while row 30 and column 90 still stay put.
  const Case cases[] = {
      {{5, 10, 60, 100}, 5, 10},   {{5, 95, 60, 100}, 5, 75},   {{40, 10, 60, 100}, 30, 10},
      {{40, 95, 60, 100}, 30, 75}, {{30, 90, 60, 100}, 30, 90},
  };
  for (const auto& c : cases) {
    PopupCell cell = rclickmenu(c.at);
    EXPECT_EQ(cell.cr, c.cr);
    EXPECT_EQ(cell.cc, c.cc);
  }
  ScriptedUi ui;
  ui.pointerAt = {40, 95, 60, 100};
  Session session(ui);
  EXPECT_EQ(rclickmenu(session).cc, 75);
}

TEST(AmountInWordsGlobals, NtwFillsW1W2W3) {
  ScriptedUi ui;
  Session session(ui);
  // Stale text that the next call has to clear, since the amount fills just two lines.
  session.globals().w3 = "left over";
  ntw(session, 1234567.89, 80);
  EXPECT_EQ(session.globals().w1,
            "TWELVE LAC THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN AND PAISE EIGHTY NINE");
  // The first line is 78 characters long, so adding ONLY would pass the limit of 80 and the word
  // moves down whole.
  EXPECT_EQ(session.globals().w2, "ONLY");
  EXPECT_EQ(session.globals().w3, "");
  brkwrd(session, "ONE HUNDRED FIVE ONLY", 80);
  EXPECT_EQ(session.globals().w1, "ONE HUNDRED FIVE ONLY");
  EXPECT_EQ(session.globals().w2, "");
}

}  // namespace
}  // namespace orv
