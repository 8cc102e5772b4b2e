#pragma once
// `util/yearend`: "Year End Process", the least form of the year-end
// screen: the open year's first day, the year-end date, the new data
// folder, and the year-end separation (programs/accounts/year_end.h).
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/year_end.h"

namespace orv::forms::util {

class yearend : public QDialog {
 public:
  explicit yearend(Shell& shell, QWidget* parent = nullptr);

  // "Proceed": the path check, the question to close the other seats, then
  // the year end; the screen closes after it. True when the year end ran
  // to its end (the company's tables are then closed).
  bool proceed();
  bool done() const { return result_.done; }
  const programs::accounts::YearEndResult& yearEndResult() const { return result_; }

  controls::txt* txtfrom = nullptr;
  controls::txt* txtto = nullptr;
  controls::txt* txtpath = nullptr;
  controls::btn* cmdok = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::accounts::YearEndResult result_;
};

// Opens the screen modally; true when the year end ran to its end.
bool openyearend(Shell& shell);

// The new year's path the screen proposes: the open year's parent folder,
// relative to the installation ("./data/"), to which the user adds the new
// folder's name; blank when the open year lies outside the installation.
std::string proposedNewPath(const Shell& shell);

// The closing note of a year end that ran.
std::string yearEndNote(const programs::accounts::YearEndResult& result);

}  // namespace orv::forms::util
