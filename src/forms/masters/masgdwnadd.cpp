/*
 * Adds or edits a godown, which has a single name box; write() passes the base class's code and
 * the values to the shared code master save.
 */
#include "forms/masters/masgdwnadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masgdwnadd::masgdwnadd(Shell& shell)
    : CodeMasterEntry(shell, {"masgdwnadd", "MASGDWNADD.SCX", "Godown Master", "mgdwn",
                              {
           {"name", "Name", controls::txt::Kind::Text, 30, "", false}}}) {
  start();
}

std::optional<std::string> masgdwnadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kGodowns, code, values);
}

}  // namespace orv::forms::masters
