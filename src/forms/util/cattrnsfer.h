#pragma once
// `util/cattrnsfer`: "Tax Category Transfer In Purchase": a product (picked
// within its group) gives its tax category to its price rows and to its
// purchase lines of a date range; each bill touched is summarised and
// posted again, and the bills are listed in a workbook opened as any
// report. Needs the full right of `spcact`.
#include <QLineEdit>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

class cattrnsfer : public controls::ExitOnlyDialog {
 public:
  explicit cattrnsfer(Shell& shell);

  // Runs the transfer; false when refused (nothing written).
  bool transfer();
  // The workbook the last transfer wrote ("" before one).
  const std::string& workbook() const { return workbook_; }

  controls::dropdownlst *cmbgroup, *cmbproduct;
  controls::txt *txtfrom, *txtto;
  QLineEdit* txtselected;
  controls::btn *cmdtransfer, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string group_, product_;
  std::string workbook_;
};

void opencattrnsfer(Shell& shell);

}  // namespace orv::forms::util
