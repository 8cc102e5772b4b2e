#pragma once
// Everything the system shows the user or asks of the user passes through
// this interface of the session: message boxes and questions, the wait
// window, file choices, documents opened in the desktop's application,
// and the right-click popups of the controls. Tests use ScriptedUi; the
// desktop program a Qt implementation.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {

enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
// The answer of a message box, numbered as the run time numbers them.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileChoice {
  std::string title;
  std::string folder;                   // where the chooser opens
  std::vector<std::string> extensions;  // without the dot: "xls", "dbf"
  bool save = false;                    // choose a name to write
};

// A window position in text rows and columns, and the screen's size.
struct ScreenPoint {
  int row = 0, col = 0;
  int rows = 0, cols = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A message box; returns the button the user pressed. `defaultButton` is
  // the 1-based button that Enter presses.
  virtual MsgAnswer message(const std::string& text, const std::string& title,
                            MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                            int defaultButton = 1) = 0;
  // A yes/no question with `preselectedYes` as the answer Enter gives;
  // returns true for yes.
  virtual bool question(const std::string& text, const std::string& title,
                        bool preselectedYes = true) = 0;
  // The wait window: shows `text` for `seconds`, ended early by a key press.
  // Returns true when a key ended it.
  virtual bool wait(const std::string& text, double seconds) = 0;
  // The wait window of a long piece of work (an outside program): shows
  // `text` and a Cancel button while `running()` is true, polling it about
  // every 20 ms. Returns false when the user pressed Cancel (or Esc) first,
  // true when the work ended. Without a window: waits until it ends.
  virtual bool waitWhile(const std::string& text, const std::function<bool()>& running) {
    (void)text;
    while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  }
  // Work the user waits on with nothing to answer (filling and saving a
  // print copy): the busy pointer and a small window saying `text` from
  // busy() to the matching idle(); calls nest, the outermost text shows.
  // Use BusyScope rather than the pair. A message box or other window shown
  // meanwhile shows over it with the ordinary pointer.
  virtual void busy(const std::string& text) { (void)text; }
  virtual void idle() {}
  // A file chooser; std::nullopt when the user cancels.
  virtual std::optional<std::string> chooseFile(const FileChoice& choice) = 0;
  // Opens a written file (a workbook, a page) in the desktop's application.
  virtual void openDocument(const std::string& path) = 0;
  // Closes and releases the named popup of the screen controls.
  virtual void releasePopup(const std::string& name) = 0;
  // The pointer's position, for placing a popup.
  virtual ScreenPoint pointer() = 0;
};

// The working indicator for the life of a scope:
//
//     BusyScope busy(session.ui(), "Printing ...");
class BusyScope {
 public:
  BusyScope(Ui& ui, const std::string& text) : ui_(ui) { ui_.busy(text); }
  ~BusyScope() { ui_.idle(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Ui& ui_;
};

}  // namespace orv
