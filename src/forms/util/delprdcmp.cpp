/*
 * Shows unused products with their makes and deletes the ticked ones. scan stores the products in
 * rows_ in the same order as the cells it returns, and remove matches ticks to products by index
 * alone, so it needs a scan before it.
 */
#include "forms/util/delprdcmp.h"

#include "forms/masters/master_list.h"

namespace orv::forms::util {

namespace pu = programs::util;

delprdcmp::delprdcmp(Shell& shell)
    : UnusedList(shell, {"delprdcmp", "DELPRDCMP.SCX", "Delete Unuse Products & Its Company", "Unuse Product  List",
                         "Product,Company,Sel", "300,300,50", "&Delete Selected",
                         "Are You Sure to Delete Selected Items,\nThe process cant be Rolled Back"}) {}

std::vector<std::vector<std::string>> delprdcmp::scan(const pu::UnusedScanHooks& hooks) {
  rows_ = pu::unusedProducts(shell_.session, hooks);
  std::vector<std::vector<std::string>> cells;
  for (const pu::UnusedProduct& p : rows_) cells.push_back({p.name, p.makeName});
  return cells;
}

pu::UnusedDeletion delprdcmp::remove(const std::vector<bool>& ticks) {
  // Stops where either list ends; neither is read past its end if the lengths differ.
  for (std::size_t i = 0; i < rows_.size() && i < ticks.size(); ++i) rows_[i].ticked = ticks[i];
  return pu::deleteUnusedProducts(shell_.session, rows_);
}

void opendelprdcmp(Shell& shell) {
  delprdcmp screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
