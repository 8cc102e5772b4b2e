#pragma once
// What the screen controls ask of the user beyond the session's Ui: the font
// and colour choosers, a one-line text prompt, the right-click popup of a
// control's setup and the calculator. The desktop implementation is QtUi;
// tests use ScriptedControlUi, which records every call and answers from
// queues.
//
// A control finds this interface through the session's Ui: when the object
// behind `session.ui()` also implements ControlUi (QtUi and ScriptedControlUi
// do), controlUi(session) returns it; otherwise the choosers answer
// "cancelled".
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "controls/look_store.h"
#include "lib/scripted_ui.h"
#include "lib/ui.h"

namespace orv {
class Session;
}

class QWidget;

namespace orv::controls {

// One bar of a right-click popup; a bar with an empty prompt is a separator.
struct PopupBar {
  std::string prompt;
  bool ticked = false;  // shown with the tick picture
};

// A font as the look store keeps it.
using FontChoice = StoredFont;

class ControlUi {
 public:
  virtual ~ControlUi() = default;
  // The font chooser opened on `current`; nullopt when cancelled.
  virtual std::optional<FontChoice> chooseFont(const FontChoice& current) = 0;
  // The colour chooser opened on `current` (red + 256*green + 65536*blue);
  // returns the chosen colour in the same form, nullopt when cancelled.
  virtual std::optional<int> chooseColor(int current) = 0;
  // A one-line prompt (a caption, a start value); nullopt when cancelled.
  virtual std::optional<std::string> askText(const std::string& prompt, const std::string& title,
                                             const std::string& current) = 0;
  // Shows the popup `name` with these bars at the pointer, kept inside the
  // screen; returns the prompt of the bar chosen, nullopt when the popup was
  // closed without a choice.
  virtual std::optional<std::string> choosePopupBar(const std::string& name,
                                                    const std::vector<PopupBar>& bars) = 0;
  // The calculator opened on `start`; returns the result, nullopt on Esc.
  virtual std::optional<double> calculator(double start) = 0;
  // A short word shown beside `near` for a moment, without stopping the
  // user (a refused keystroke says why).
  virtual void notice(QWidget* near, const std::string& text) = 0;
};

// The session's ControlUi, or nullptr when its Ui has none.
ControlUi* controlUi(Session& session);

// The test implementation: a ScriptedUi that also answers the choosers.
// An empty queue answers "cancelled".
class ScriptedControlUi : public ScriptedUi, public ControlUi {
 public:
  std::optional<FontChoice> chooseFont(const FontChoice& current) override;
  std::optional<int> chooseColor(int current) override;
  std::optional<std::string> askText(const std::string& prompt, const std::string& title,
                                     const std::string& current) override;
  std::optional<std::string> choosePopupBar(const std::string& name,
                                            const std::vector<PopupBar>& bars) override;
  std::optional<double> calculator(double start) override;
  void notice(QWidget* near, const std::string& text) override;

  std::vector<std::string> notices;  // every notice shown, in order
  std::deque<std::optional<FontChoice>> fontAnswers;
  std::deque<std::optional<int>> colorAnswers;
  std::deque<std::optional<std::string>> textAnswers;
  std::deque<std::optional<std::string>> popupAnswers;  // the prompt chosen
  std::vector<PopupBar> lastPopupBars;                   // the bars last shown
  std::deque<std::optional<double>> calculatorAnswers;

  // Every chooser call, in order: "font", "color", "text:<prompt>",
  // "popup:<name>", "calculator".
  std::vector<std::string> chooserCalls;
};

}  // namespace orv::controls
