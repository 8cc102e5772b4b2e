/*
 * Adds or edits a location, which has a single name box; write() passes the base class's code and
 * the values to the shared code master save.
 */
#include "forms/masters/maslctadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

maslctadd::maslctadd(Shell& shell)
    : CodeMasterEntry(shell, {"maslctadd", "MASLCTADD.SCX", "Location Master", "lct",
                              {
           {"name", "Location ", controls::txt::Kind::Text, 0, "", false}}}) {
  start();
}

std::optional<std::string> maslctadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kLocations, code, values);
}

}  // namespace orv::forms::masters
