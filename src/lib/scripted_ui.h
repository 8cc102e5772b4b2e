#pragma once
// A Ui for tests of every layer: records every call in order and answers
// from queues the test fills beforehand. With a queue empty, a message box
// answers with its default button and a question with its preselected
// answer, unless `strict` is set, when the call throws std::logic_error
// naming the text (a test that did not expect the question fails loudly).
// The wait window sleeps `waitPause` (a few milliseconds, so lock retries
// do not spin) and then runs `onWait`, which a test can use to act while
// the code under test waits.
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/ui.h"

namespace orv {

class ScriptedUi : public Ui {
 public:
  enum class Kind { Message, Question, Wait, ChooseFile, OpenDocument, ReleasePopup, Pointer, WaitWhile };

  struct Call {
    Kind kind;
    std::string text;   // message, question or wait text; file path; popup name
    std::string title;  // message and question title; file-choice title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    double seconds = 0;  // wait
    std::string answer;  // what was answered, as text ("Yes", "6", a path ...)
    int busy = 0;        // the busy() calls open when it came (the working indicator)
  };

  MsgAnswer message(const std::string& text, const std::string& title,
                    MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                    int defaultButton = 1) override;
  bool question(const std::string& text, const std::string& title,
                bool preselectedYes = true) override;
  bool wait(const std::string& text, double seconds) override;
  // Recorded (answer "cancel" or "ended"); polls as the window does, and
  // presses Cancel after `cancelWaitAfter` polls when that is set.
  bool waitWhile(const std::string& text, const std::function<bool()>& running) override;
  std::optional<std::string> chooseFile(const FileChoice& choice) override;
  void openDocument(const std::string& path) override;
  void releasePopup(const std::string& name) override;
  ScreenPoint pointer() override;
  // The working indicator: kept apart from `calls` (it asks nothing).
  void busy(const std::string& text) override;
  void idle() override;

  // ---- script
  std::deque<MsgAnswer> messageAnswers;
  std::deque<bool> questionAnswers;
  std::deque<bool> waitKeyPresses;  // true: a key ended the wait
  std::deque<std::optional<std::string>> fileAnswers;
  ScreenPoint pointerAt{0, 0, 25, 80};
  bool strict = false;
  std::chrono::milliseconds waitPause{5};
  std::function<void(const std::string& text)> onWait;
  std::optional<int> cancelWaitAfter;  // waitWhile: Cancel after this many polls

  // ---- record
  std::vector<Call> calls;
  std::vector<std::string> busyTexts;  // the text of every busy(), in order
  int busyDepth = 0;                   // busy() calls not yet ended by idle() (below 0: an idle() too many)
  // The calls of one kind, in order.
  std::vector<Call> callsOf(Kind kind) const;
  // How many calls of `kind` had exactly this text.
  int count(Kind kind, const std::string& text) const;
};

}  // namespace orv
