/*
 * Plays the user for code under test. Calls that want an answer take it from the front of their
 * queue or fall back to a default, and the calls other than `busy` and `idle` append a Call to the
 * one shared record, stamped with the busy depth of that moment. A strict refusal throws before
 * anything is appended, so the refused call is absent from `calls`.
 */
#include "lib/scripted_ui.h"

#include <stdexcept>
#include <thread>

namespace orv {

namespace {

// The answer Enter gives for each button set's 1-based button.
MsgAnswer buttonAnswer(MsgButtons buttons, int button) {
  // Indexed by the numeric value of MsgButtons, so the rows must stay in the order of that enum.
  static const std::vector<std::vector<MsgAnswer>> sets = {
      {MsgAnswer::Ok},
      {MsgAnswer::Ok, MsgAnswer::Cancel},
      {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore},
      {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel},
      {MsgAnswer::Yes, MsgAnswer::No},
      {MsgAnswer::Retry, MsgAnswer::Cancel},
  };
  const auto& set = sets[static_cast<size_t>(buttons)];
  // A default button outside the set falls back to the first: button 3 of a Yes/No box answers
  // Yes.
  if (button < 1 || button > static_cast<int>(set.size())) button = 1;
  return set[static_cast<size_t>(button - 1)];
}

}  // namespace

MsgAnswer ScriptedUi::message(const std::string& text, const std::string& title, MsgIcon icon,
                              MsgButtons buttons, int defaultButton) {
  MsgAnswer answer;
  if (!messageAnswers.empty()) {
    answer = messageAnswers.front();
    messageAnswers.pop_front();
  } else if (strict) {
    throw std::logic_error("unexpected message box: " + title + ": " + text);
  } else {
    answer = buttonAnswer(buttons, defaultButton);
  }
  // The answer is kept as the number of its enum value, not as a name.
  calls.push_back({Kind::Message, text, title, icon, buttons, 0,
                   std::to_string(static_cast<int>(answer))});
  calls.back().busy = busyDepth;
  return answer;
}

bool ScriptedUi::question(const std::string& text, const std::string& title, bool preselectedYes) {
  bool answer;
  if (!questionAnswers.empty()) {
    answer = questionAnswers.front();
    questionAnswers.pop_front();
  } else if (strict) {
    throw std::logic_error("unexpected question: " + title + ": " + text);
  } else {
    answer = preselectedYes;
  }
  calls.push_back({Kind::Question, text, title, MsgIcon::Question, MsgButtons::YesNo, 0,
                   answer ? "Yes" : "No"});
  calls.back().busy = busyDepth;
  return answer;
}

// `seconds` is only recorded; the real pause is `waitPause`, whatever length the caller asked for.
bool ScriptedUi::wait(const std::string& text, double seconds) {
  bool key = false;
  if (!waitKeyPresses.empty()) {
    key = waitKeyPresses.front();
    waitKeyPresses.pop_front();
  }
  // Recorded before the pause and the hook, so `onWait` already finds this wait in `calls`. The
  // key was taken earlier still: one queued by the hook answers a later wait.
  calls.push_back({Kind::Wait, text, {}, MsgIcon::None, MsgButtons::Ok, seconds, key ? "key" : ""});
  calls.back().busy = busyDepth;
  if (waitPause.count() > 0) std::this_thread::sleep_for(waitPause);
  if (onWait) onWait(text);
  return key;
}

void ScriptedUi::busy(const std::string& text) {
  busyTexts.push_back(text);
  ++busyDepth;
}

// An idle() without its busy() shows as a depth below zero.
void ScriptedUi::idle() { --busyDepth; }

bool ScriptedUi::waitWhile(const std::string& text, const std::function<bool()>& running) {
  int polls = 0;
  bool ended = true;
  while (running()) {
    // Checked after `running()`, so work that has ended wins over Cancel. With `cancelWaitAfter`
    // 2, `running()` is asked three times with two sleeps between, and the third yes cancels; with
    // 0 the first yes does.
    if (cancelWaitAfter && polls >= *cancelWaitAfter) {
      ended = false;
      break;
    }
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Recorded only once the wait is over, so calls made from inside `running()` stand before it.
  calls.push_back({Kind::WaitWhile, text, {}, MsgIcon::None, MsgButtons::Ok, 0, ended ? "ended" : "cancel"});
  calls.back().busy = busyDepth;
  return ended;
}

std::optional<std::string> ScriptedUi::chooseFile(const FileChoice& choice) {
  std::optional<std::string> answer;
  if (!fileAnswers.empty()) {
    answer = fileAnswers.front();
    fileAnswers.pop_front();
  } else if (strict) {
    throw std::logic_error("unexpected file choice: " + choice.title);
  }
  // The folder goes into `text`. No choice and an empty path both leave an empty answer here; only
  // the returned optional tells them apart.
  calls.push_back({Kind::ChooseFile, choice.folder, choice.title, MsgIcon::None, MsgButtons::Ok, 0,
                   answer.value_or("")});
  calls.back().busy = busyDepth;
  return answer;
}

void ScriptedUi::openDocument(const std::string& path) {
  calls.push_back({Kind::OpenDocument, path, {}, MsgIcon::None, MsgButtons::Ok, 0, {}});
  calls.back().busy = busyDepth;
}

void ScriptedUi::releasePopup(const std::string& name) {
  calls.push_back({Kind::ReleasePopup, name, {}, MsgIcon::None, MsgButtons::Ok, 0, {}});
  calls.back().busy = busyDepth;
}

ScreenPoint ScriptedUi::pointer() {
  calls.push_back({Kind::Pointer, {}, {}, MsgIcon::None, MsgButtons::Ok, 0, {}});
  calls.back().busy = busyDepth;
  return pointerAt;
}

std::vector<ScriptedUi::Call> ScriptedUi::callsOf(Kind kind) const {
  std::vector<Call> out;
  for (const auto& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

int ScriptedUi::count(Kind kind, const std::string& text) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.kind == kind && c.text == text) ++n;
  return n;
}

}  // namespace orv
