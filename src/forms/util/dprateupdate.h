#pragma once
// `util/dprateupdate`: "DP Rate Update", the dealer price of every sales
// challan line and the purchase order number and date of every challan in
// one grid. A number or date typed on one row of a challan goes to its
// other rows at once; Save writes only the changed cells (a row another seat
// changed since loading is kept and named), says what it did and fills the
// grid again. Challans on or before the inventory lock date are read-only.
#include <vector>

#include "controls/btn.h"
#include "controls/editgrid.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/util/dp_rate_update.h"

namespace orv::forms::util {

class dprateupdate : public controls::ExitOnlyDialog {
 public:
  explicit dprateupdate(Shell& shell);

  // Fills the grid from the tables.
  void load();
  // Writes the changed cells; false when nothing was written (a cell being
  // edited, a refusal).
  bool save();

  const std::vector<programs::util::DealerPriceRow>& rows() const { return rows_; }

  controls::editgrid* grid;
  controls::btn *cmdsave, *cmdexit;

 private:
  void edited(int row, int column);

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::util::DealerPriceRow> rows_;
};

void opendprateupdate(Shell& shell);

}  // namespace orv::forms::util
