#pragma once
// `inventoryexcelimport` ("Import Items From Excel"): chooses a count sheet,
// takes its rows and marks them "OK" (programs/stock/inventory_import), then
// closes.
#include <string>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/inventory_import.h"

namespace orv::forms::invr {

class inventoryexcelimport : public controls::ExitOnlyDialog {
 public:
  explicit inventoryexcelimport(Shell& shell);
  // "...": the file dialog; a cancelled one disables Import.
  void choose();
  // "Import": the import and its message; closes unless the file failed
  // the access test or could not be read.
  programs::stock::CountImport runImport();

  controls::txt* txtpath = nullptr;
  controls::btn* cmdselect = nullptr;
  controls::btn* cmdimport = nullptr;
  controls::lbl* lblprogress = nullptr;
  controls::btn* cmdexit = nullptr;
  std::string xlsFile1;  // the chosen file's full path

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openinventoryexcelimport(Shell& shell);

}  // namespace orv::forms::invr
