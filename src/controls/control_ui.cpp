/*
 * Finds the chooser interface behind a session, and plays the user from queues: each chooser call
 * is logged first, then takes the front answer of its own queue, whatever start value it was
 * given.
 */
#include "controls/control_ui.h"

#include "lib/session.h"

namespace orv::controls {

// ControlUi is not derived from Ui, so the cast goes by the object's run-time type; callers have
// to test for nullptr.
ControlUi* controlUi(Session& session) { return dynamic_cast<ControlUi*>(&session.ui()); }

namespace {
// A queued nullopt is used up like any answer: {5, nullopt} gives 5, then a cancel, and further
// calls cancel too.
template <class T>
std::optional<T> next(std::deque<std::optional<T>>& queue) {
  if (queue.empty()) return std::nullopt;
  std::optional<T> answer = queue.front();
  queue.pop_front();
  return answer;
}
}  // namespace

std::optional<FontChoice> ScriptedControlUi::chooseFont(const FontChoice&) {
  chooserCalls.push_back("font");
  return next(fontAnswers);
}

std::optional<int> ScriptedControlUi::chooseColor(int) {
  chooserCalls.push_back("color");
  return next(colorAnswers);
}

std::optional<std::string> ScriptedControlUi::askText(const std::string& prompt,
                                                      const std::string&, const std::string&) {
  chooserCalls.push_back("text:" + prompt);
  return next(textAnswers);
}

std::optional<std::string> ScriptedControlUi::choosePopupBar(const std::string& name,
                                                             const std::vector<PopupBar>& bars) {
  chooserCalls.push_back("popup:" + name);
  lastPopupBars = bars;
  return next(popupAnswers);
}

std::optional<double> ScriptedControlUi::calculator(double) {
  chooserCalls.push_back("calculator");
  return next(calculatorAnswers);
}

void ScriptedControlUi::notice(QWidget*, const std::string& text) { notices.push_back(text); }

}  // namespace orv::controls
