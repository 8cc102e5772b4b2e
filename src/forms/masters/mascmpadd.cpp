/*
 * Adds or edits a make. The base class builds the boxes from the field list and holds the code,
 * while write() passes that code and the values to the shared code master save.
 */
#include "forms/masters/mascmpadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mascmpadd::mascmpadd(Shell& shell)
    : CodeMasterEntry(shell, {"mascmpadd", "MASCMPADD.SCX", "Make Master", "cmp",
                              {
           {"name", "Make Name", controls::txt::Kind::Text, 0, "", false},
           {"ininv", "Print name in invoice", controls::txt::Kind::Text, 1, "", true}}}) {
  start();
}

void mascmpadd::load() {
  CodeMasterEntry::load();
  // A new make starts with "Y"; an edit keeps what the base load() set.
  if (addmode) setText("ininv", "Y");
}

std::optional<std::string> mascmpadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kMakes, code, values);
}

}  // namespace orv::forms::masters
