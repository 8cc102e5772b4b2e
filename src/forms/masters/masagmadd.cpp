/*
 * Describes a form with one text field to the shared entry base and saves the typed values through
 * saveCodeMasterRow.
 */
#include "forms/masters/masagmadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masagmadd::masagmadd(Shell& shell)
    : CodeMasterEntry(shell, {"masagmadd", "MASAGMADD.SCX", "A/c Group Master", "agm",
                              {
           {"name", "A/c Group Name", controls::txt::Kind::Text, 0, "", false}}}) {
  start();
}

std::optional<std::string> masagmadd::write(const pm::RowValues& values) {
  // The result goes back to the base unchanged, as its own write hook expects.
  return pm::saveCodeMasterRow(shell_.session, pm::kAccountGroups, code, values);
}

}  // namespace orv::forms::masters
