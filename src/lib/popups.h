#pragma once
// Support of the controls' right-click popups, and short pauses.
#include <string>

#include "lib/ui.h"

namespace orv {

class Session;

// The selection handler of the popup `revent`: keeps the chosen bar's
// prompt in the global `eventcmd`, closes and releases the popup, and
// returns the prompt.
std::string choice(Session& session, const std::string& prompt);

struct PopupCell {
  int cr = 0, cc = 0;  // row and column
};
// Where to open a popup for the pointer at `at`: kept clear of the right
// edge (columns - 25 when col + 10 exceeds the columns) and of the bottom
// (rows - 30 when row + 30 exceeds the rows).
PopupCell rclickmenu(const ScreenPoint& at);
PopupCell rclickmenu(Session& session);

// A pause of at most one tick of the millisecond clock; none at all when
// the clock's milliseconds are already 90 or more. A sleep, not a busy wait.
void halfsec();
// A pause until the clock's seconds have moved on by more than one: between
// one and two seconds. A sleep.
void HaltSec();

}  // namespace orv
