/*
 * Adds or edits a row of "hyp": a name and a linked party account. write() passes the base class's
 * code and the values to the shared save, under the financier definition.
 */
#include "forms/masters/mashypadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mashypadd::mashypadd(Shell& shell)
    : CodeMasterEntry(shell, {"mashypadd", "MASHYPADD.SCX", "Hypothication Master", "hyp",
                              {
           {"name", "Name", controls::txt::Kind::Text, 60, "", false},
           {"f_mas", "Party/Account", controls::txt::Kind::Text, 0, "mas", false}}}) {
  start();
}

std::optional<std::string> mashypadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kFinanciers, code, values);
}

}  // namespace orv::forms::masters
