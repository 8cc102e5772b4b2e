/*
 * Describes the agent's five fields to the shared entry base, adds a default short name and
 * commission for new agents, and saves through saveCodeMasterRow.
 */
#include "forms/masters/masagtadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masagtadd::masagtadd(Shell& shell)
    : CodeMasterEntry(shell, {"masagtadd", "MASAGTADD.SCX", "Agent/Sales Man Master", "agt",
                              {
           {"name", "Sales Man/Agent Name", controls::txt::Kind::Text, 0, "", false},
           {"shrtnm", "Short Name", controls::txt::Kind::Text, 0, "", false},
           {"city", "City", controls::txt::Kind::Text, 0, "", false},
           {"comm", "Commission %", controls::txt::Kind::Number, 0, "", false},
           {"f_mas", "Party/Account", controls::txt::Kind::Text, 0, "mas", false}}}) {
  // A new agent's short name starts as its name.
  box("name")->lostevent = [this] {
    // Leaving the name box again copies the name again, replacing a short name typed meanwhile; an
    // existing agent's short name is left alone.
    if (addmode) setText("shrtnm", box("name")->text().toStdString());
  };
  // The party list serves only companies that filter agents by party.
  choice("f_mas")->setVisible(shell.company.AGTMASFLTR == 1);
  start();
}

void masagtadd::load() {
  CodeMasterEntry::load();
  // Set after the base has loaded, so the zero is the last value put in; an edited agent keeps the
  // loaded commission.
  if (addmode) box("comm")->setValue(engine::Value(0));
}

std::optional<std::string> masagtadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kAgents, code, values);
}

}  // namespace orv::forms::masters
