#pragma once
// `old_data_import`: "Import Old Data", opened from the special activity
// screen. The old folder is proposed from DATAPATH.TXT; Load OLD Files opens
// the old tables to be read (nothing in that folder is written) and lifts
// the blank panel; Start Import counts what the run adds, asks (No
// preselected) and runs it as one unit, showing each step, the progress and
// the log; Esc during the run stops it with nothing written.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <memory>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/util/old_import.h"

namespace orv::forms::util {

class old_data_import : public controls::ExitOnlyDialog {
 public:
  explicit old_data_import(Shell& shell);

  // Opens the old tables; false after the message naming what is wrong.
  bool load();
  // Counts, asks and runs; true when the import was made ("Process Over"
  // shown, the screen closed).
  bool start();
  bool loaded() const { return old_ != nullptr; }

  controls::txt *txtpath, *txtfileprogress, *txtoverall;
  controls::btn *cmdload, *cmdstart, *cmdexit;
  QListWidget* lstprogress;
  QPlainTextEdit* edtlog;
  QStackedWidget* panel;  // a blank page until the old tables are loaded

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::unique_ptr<programs::util::OldData> old_;
  bool running_ = false;
  bool stop_ = false;
};

void openold_data_import(Shell& shell);

}  // namespace orv::forms::util
