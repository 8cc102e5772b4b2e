#pragma once
// `util/batchtrnasfer`: the serial interchange or merge. A product kept by
// serial or batch, one of its packs, then the serial whose history moves
// (its purchase and sales rows listed) and the serial it moves to;
// Transfer Selected asks, moves the rows and counts both serials' figures
// again. Needs the full right of `spcact`.
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

class batchtrnasfer : public controls::ExitOnlyDialog {
 public:
  explicit batchtrnasfer(Shell& shell);

  // Fills the pack picker for the product chosen.
  void showProduct();
  // Refills both history lists for the From serial.
  void showHistory();
  // Asks and moves; false when nothing was written.
  bool transfer();

  controls::dropdownlst *cmbproduct, *cmbpack, *cmbfrom, *cmbto;
  controls::clist *lstpurchase, *lstsales;
  controls::btn *cmdshow, *cmdtransfer, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string product_ = "xx", pack_;
};

void openbatchtrnasfer(Shell& shell);

}  // namespace orv::forms::util
