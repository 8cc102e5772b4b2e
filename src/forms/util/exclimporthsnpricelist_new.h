#pragma once
// `exclimporthsnpricelist_new` ("Import Items From Excel"): loads a workbook,
// lets the user choose the columns of the item code, HSN code, GST rate and
// MRP among the headings of its row 1, and runs HSN Import or Only Price
// List (programs/util/hsn_import). The import buttons wait for a loaded
// workbook; the marked copy opens after a run; Exit closes this screen only.
#include <string>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/util/hsn_import.h"

class QComboBox;

namespace orv::forms::util {

class exclimporthsnpricelist_new : public controls::ExitOnlyDialog {
 public:
  explicit exclimporthsnpricelist_new(Shell& shell);

  // "Load Excel File": the file dialog, the access test and the headings;
  // false when no workbook was loaded (each case says why).
  bool loadWorkbook();
  // The two imports; the run's result (refused when nothing was run).
  programs::util::HsnRun runImport(programs::util::HsnRunKind kind);
  programs::util::HsnColumns chosenColumns() const;

  controls::txt* txtpath = nullptr;
  controls::btn* cmdload = nullptr;
  QComboBox* cmbpartno = nullptr;
  QComboBox* cmbhsn = nullptr;
  QComboBox* cmbgst = nullptr;
  QComboBox* cmbmrp = nullptr;
  controls::btn* cmdhsnimport = nullptr;
  controls::btn* cmdpricelist = nullptr;
  controls::txt* txtprogress = nullptr;
  controls::btn* cmdexit = nullptr;
  std::string xlsFile1;  // the chosen file's full path

 private:
  void setLoaded(bool loaded);

  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::util::HsnWorkbook book_;
};

void openexclimporthsnpricelist_new(Shell& shell);

}  // namespace orv::forms::util
