/*
 * Gives the UnusedList screen its account parts: the texts and columns, the scan and the deletion.
 * scan() keeps the accounts in rows_ and returns their cells in the same order, so remove() can
 * match ticks to accounts by position.
 */
#include "forms/util/delacs.h"

#include "forms/masters/master_list.h"

namespace orv::forms::util {

namespace pu = programs::util;

delacs::delacs(Shell& shell)
    : UnusedList(shell, {"delacs", "DELACS.SCX", "Delete Unuse Accounts", "Unuse A/c List", "Name,Add1,Add2,City,Sel",
                         "220,200,200,100,50", "&Delete Selected A/cs",
                         "Are You Sure to Delete Selected A/cs,\nThe process cant be Rolled Back"}) {}

std::vector<std::vector<std::string>> delacs::scan(const pu::UnusedScanHooks& hooks) {
  rows_ = pu::unusedAccounts(shell_.session, hooks);
  // Four cells for five headings; Sel is not filled here.
  std::vector<std::vector<std::string>> cells;
  for (const pu::UnusedAccount& a : rows_) cells.push_back({a.name, a.add1, a.add2, a.city});
  return cells;
}

pu::UnusedDeletion delacs::remove(const std::vector<bool>& ticks) {
  // Stops at the shorter of the two, so an account without a tick entry keeps the mark it had.
  for (std::size_t i = 0; i < rows_.size() && i < ticks.size(); ++i) rows_[i].ticked = ticks[i];
  return pu::deleteUnusedAccounts(shell_.session, rows_);
}

void opendelacs(Shell& shell) {
  delacs screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
