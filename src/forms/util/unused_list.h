#pragma once
// The screens that delete unused masters share one design: "Process" finds
// the unused rows (Esc during it asks whether to stop), a tick list shows
// them all ticked (Space flips a row), the delete button is enabled exactly
// while a row is ticked, and the delete asks first (No preselected), then
// says what was done and closes. Process and the delete need the full right
// ("1") of `spcact`.
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/exit_only_dialog.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/util/unused_masters.h"

namespace orv::forms::util {

struct UnusedListLook {
  const char* name;       // the screen's object name
  const char* file;       // its screen file, for the look store
  std::string caption;    // window title
  std::string listTitle;  // the tick list's title
  std::string headings;   // comma-joined, the tick column last
  std::string widths;
  std::string deleteCaption;
  std::string question;   // asked before the delete
};

class UnusedList : public controls::ExitOnlyDialog {
 public:
  UnusedList(Shell& shell, const UnusedListLook& look);

  // "Process": false when refused by the rights.
  bool process();
  // Space on the current row.
  void toggleCurrent();
  // The delete button: false when refused or answered No.
  bool removeTicked();
  int rowCount() const { return static_cast<int>(ticks_.size()); }
  bool ticked(int row) const { return ticks_.at(static_cast<std::size_t>(row)); }
  // The row's first column (name, product or serial).
  const std::string& firstCell(int row) const { return cells_.at(static_cast<std::size_t>(row)).at(0); }
  const programs::util::UnusedDeletion& lastDeletion() const { return deletion_; }

  controls::btn* cmdprocess = nullptr;
  controls::lbl* lblprogress = nullptr;
  controls::clist* lstunused = nullptr;
  controls::btn* cmddelete = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  // The scan and the delete of one master; the cells of a row, the tick
  // column not included.
  virtual std::vector<std::vector<std::string>> scan(const programs::util::UnusedScanHooks& hooks) = 0;
  virtual programs::util::UnusedDeletion remove(const std::vector<bool>& ticks) = 0;

  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  Shell& shell_;

 private:
  bool allowed();
  void fill(int current);
  UnusedListLook look_;
  controls::ScreenContext ctx_;
  std::vector<std::vector<std::string>> cells_;
  std::vector<bool> ticks_;
  programs::util::UnusedDeletion deletion_;
  bool processing_ = false;
  bool stopAsked_ = false;
};

}  // namespace orv::forms::util
