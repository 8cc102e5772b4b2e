/*
 * Adds or edits a narration, which has a single text box; write() passes the base class's code and
 * the values to the shared code master save.
 */
#include "forms/masters/masnaradd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masnaradd::masnaradd(Shell& shell)
    : CodeMasterEntry(shell, {"masnaradd", "MASNARADD.SCX", "Naration Master", "nar",
                              {
           {"name", "Narration", controls::txt::Kind::Text, 0, "", false}}}) {
  start();
}

std::optional<std::string> masnaradd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kNarrations, code, values);
}

}  // namespace orv::forms::masters
