/*
 * Describes the two fields of a branch, its name and its super branch, to the shared entry screen
 * and puts a name check before the shared save.
 */
#include "forms/masters/masbranchadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masbranchadd::masbranchadd(Shell& shell)
    : CodeMasterEntry(shell, {"masbranchadd", "MASBRANCHADD.SCX", "Branch Master", "mbrnch",
                              {
           {"name", "Branch", controls::txt::Kind::Text, 30, "", false},
           {"under", "Super Branch", controls::txt::Kind::Text, 0, "mbrnch", false}}}) {
  start();
}

std::optional<std::string> masbranchadd::write(const pm::RowValues& values) {
  // front() is taken as the name, so `name` must stay first in the constructor's field list.
  if (!pm::branchNameAllowed(shell_.session, values.front().second.asText())) return std::nullopt;
  return pm::saveCodeMasterRow(shell_.session, pm::kBranches, code, values);
}

}  // namespace orv::forms::masters
