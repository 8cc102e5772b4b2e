#pragma once
// `util/spcact`: "Special Activity", the maintenance routines of the open
// company, one button each: the screens of the merges, deletions and
// imports, and the repairs run here (voucher renumbering, outstanding
// repair, cess update, unwanted PDI rows). Every button that writes needs
// the full right ("1") of `spcact` and asks first (No preselected), then
// says what was done. A button's screen is the dispatch row of its name
// (or an opener registered by setSpcactOpener); without one it says it is
// not available in this version.
#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

// The screens the special activity buttons open, by the system's name
// ("prdtrnsfer", "delacs", ...): each area registers its opener here.
void setSpcactOpener(const std::string& screen, std::function<void(Shell&)> open);

class spcact : public controls::ExitOnlyDialog {
 public:
  explicit spcact(Shell& shell);

  // The repairs; false when refused (the right, the answer No, or another
  // seat holding the tables).
  bool renumberVouchers();
  bool repairOutstanding();
  bool updateCess();
  bool deletePdi();
  // Opens the screen of a button, or says it is not available.
  void openScreen(const std::string& screen);

  controls::btn* cmdprdtrnsfer = nullptr;
  controls::btn* cmddelacs = nullptr;
  controls::btn* cmddelbch = nullptr;
  controls::btn* cmddelprdcmp = nullptr;
  controls::btn* cmdcattrnsfer = nullptr;
  controls::btn* cmdbatchtrnasfer = nullptr;
  controls::btn* cmdcbunq = nullptr;
  controls::btn* cmdcess = nullptr;
  controls::btn* cmddelbchtran = nullptr;
  controls::btn* cmdpdi = nullptr;
  controls::btn* cmdcat_change = nullptr;
  controls::btn* cmdold_data_import = nullptr;
  controls::btn* cmdolgr = nullptr;
  controls::btn* cmdcbkerror = nullptr;
  controls::btn* cmdhsnimport = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  bool allowed();
  bool confirmed(const std::string& question);

  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openspcact(Shell& shell);

}  // namespace orv::forms::util
