/*
 * Records the bar chosen in a popup, works out where a popup opens near the pointer, and pauses by
 * the system clock.
 */
#include "lib/popups.h"

#include <chrono>
#include <thread>

#include "lib/session.h"

namespace orv {

namespace chr = std::chrono;

std::string choice(Session& session, const std::string& prompt) {
  session.globals().eventcmd = prompt;
  session.ui().releasePopup("revent");
  return prompt;
}

PopupCell rclickmenu(const ScreenPoint& at) {
  PopupCell cell{at.row, at.col};
  // On 80 columns a pointer at column 70 stays, while one at 71 moves to 55.
  if (cell.cc + 10 > at.cols) cell.cc = at.cols - 25;
  if (cell.cr + 30 > at.rows) cell.cr = at.rows - 30;
  return cell;
}

PopupCell rclickmenu(Session& session) { return rclickmenu(session.ui().pointer()); }

void halfsec() {
  auto now = chr::system_clock::now();
  auto millis = chr::duration_cast<chr::milliseconds>(now.time_since_epoch()).count() % 1000;
  if (millis >= 90) return;
  // Until the clock's milliseconds move past their value at entry.
  auto nextTick = chr::time_point_cast<chr::milliseconds>(now) + chr::milliseconds(1);
  std::this_thread::sleep_until(nextTick);
}

void HaltSec() {
  auto now = chr::system_clock::now();
  auto second = chr::time_point_cast<chr::seconds>(now);
  if (second > now) second -= chr::seconds(1);  // floor
  // Entered at 10.3 seconds it wakes at 12.0, a pause of 1.7; entered exactly on a second it takes
  // the full two.
  std::this_thread::sleep_until(second + chr::seconds(2));
}

}  // namespace orv
