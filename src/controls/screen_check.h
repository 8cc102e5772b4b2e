#pragma once
// The screen check: what a user at a desktop of 1366x768 would find wrong
// with a shown screen. It looks at the window's widget tree (geometry mapped
// to the window, minimum sizes, overlapping input controls), opens every
// drop-down list and counts the rows its open list shows on the screen,
// sends a key through the X server (xdotool) and waits for the window to
// receive it, saves the window's picture, and sends Esc and waits for the
// window to close.
//
//     ScreenProbe probe;                // one per run
//     probe.pictureDir = "/tmp/shots";
//     ScreenVerdict v = probe.run(dialog, "masacc");   // dialog is shown, modal
//     for (const std::string& f : v.faults) ...
//
// The layout and drop-down parts work on any platform (tests run them
// offscreen); the key and Esc parts need a real X server and xdotool, and
// fall back to posting the key events in-process elsewhere.
#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <string>
#include <vector>

namespace orv::controls {

// Faults of the layout of `window` as it is now shown: the window beyond
// the screen, a visible control outside its window or below its minimum
// size, two visible input controls overlapping.
std::vector<std::string> layoutFaults(QWidget& window);

// Opens every visible, enabled drop-down list of `window` (giving it the
// focus), and reports each whose open list shows fewer than
// dropdownlst::kMinRows rows on the screen or that does not keep its
// height while open; the focus goes back where it was.
std::vector<std::string> dropdownFaults(QWidget& window);

// Faults of the keyboard, from the control that has the focus as the
// screen opens, pressing Tab until the focus comes back: an enabled input
// control that neither Tab/Enter nor a key of its own reaches, a step of
// the focus up from the control before it and not to its right (against
// the layout), a check box or list that looks the same with and without the
// focus. The focus goes back to where it started.
std::vector<std::string> keyboardFaults(QWidget& window);

// A key of its own: a button's mnemonic or shortcut, a label's mnemonic
// with the control as its buddy, or a key given with giveOwnKey() (a
// shortcut of the screen that puts the focus on the control).
bool hasOwnKey(const QWidget* control);
void giveOwnKey(QWidget* control, const QKeySequence& key);

struct ScreenVerdict {
  std::string name;
  std::vector<std::string> faults;
  bool passed() const { return faults.empty(); }
};

class ScreenProbe {
 public:
  QString pictureDir;     // empty: no pictures
  bool escCloses = true;  // false: Esc must leave the screen open (the main menu)
  bool closeAfter = true; // close the screen when Esc did not

  // Checks the modal, shown `screen`; closes it at the end (Esc, or by code
  // when Esc did not).
  ScreenVerdict run(QDialog& screen, const std::string& name);

  // True when an X server and xdotool are there to send real keys.
  static bool realKeys();
};

// Waits (processing events) until `done` or `ms` milliseconds have passed.
bool waitUntil(const std::function<bool()>& done, int ms);

// How long the check waits for what is due (a window shown or active, the
// focus landing after a key, a screen closing) before it calls it a fault.
// Every wait ends as soon as the awaited event comes; the limit is one a
// loaded machine does not reach.
inline constexpr int kScreenPatienceMs = 15000;

}  // namespace orv::controls
