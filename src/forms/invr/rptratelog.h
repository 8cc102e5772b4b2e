#pragma once
// `rptratelog` ("Invoice Edit Rate Log"): the rate changes made on invoice
// and challan lines during a period, in a read-only grid.
#include <vector>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/registers/registers.h"

namespace orv::forms::invr {

class rptratelog : public controls::ExitOnlyDialog {
 public:
  explicit rptratelog(Shell& shell);
  // "Show": the query again with the dates as they stand.
  void showLog();
  const std::vector<programs::registers::RateLogRow>& rows() const { return rows_; }

  controls::txt* txtfrom = nullptr;
  controls::txt* txtto = nullptr;
  controls::btn* cmdshow = nullptr;
  controls::mygrid* grid = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::registers::RateLogRow> rows_;
};

void openrptratelog(Shell& shell);

}  // namespace orv::forms::invr
