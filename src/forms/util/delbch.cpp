/*
 * Shows the serials reported as unused in a tick grid and deletes the ticked ones. scan keeps the
 * found rows in rows_ and returns one line of cells for each, and remove receives the ticks by
 * that same index. A scan must therefore come first, and rows_ must keep its order until the
 * deletion.
 */
#include "forms/util/delbch.h"

#include "forms/masters/master_list.h"
#include "programs/lines/serial_capture.h"
#include "programs/masters/packs.h"

namespace orv::forms::util {

namespace pu = programs::util;

namespace {

UnusedListLook delbchLook(Session& session) {
  const std::string serial = programs::lines::serialWord(session);
  return {"delbch", "DELBCH.SCX", "Delete Unuse " + serial, "Unuse " + serial + " List", serial + ",Product,Sel",
          "250,350,50", "&Delete Selected", "Are You Sure to Delete Selected Items,\nThe process cant be Rolled Back"};
}

}  // namespace

delbch::delbch(Shell& shell) : UnusedList(shell, delbchLook(shell.session)) {}

std::vector<std::vector<std::string>> delbch::scan(const pu::UnusedScanHooks& hooks) {
  rows_ = pu::unusedSerials(shell_.session, hooks);
  std::vector<std::vector<std::string>> cells;
  for (const pu::UnusedSerial& s : rows_)
    cells.push_back({s.batch, programs::masters::masterName(shell_.session, "prd", s.product)});
  return cells;
}

pu::UnusedDeletion delbch::remove(const std::vector<bool>& ticks) {
  // The loop ends with the shorter of the two lists, so a row without a tick entry keeps the
  // ticked value it came with.
  for (std::size_t i = 0; i < rows_.size() && i < ticks.size(); ++i) rows_[i].ticked = ticks[i];
  return pu::deleteUnusedSerials(shell_.session, rows_);
}

void opendelbch(Shell& shell) {
  delbch screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
