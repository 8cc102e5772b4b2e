/*
 * Sets up the agent list by giving the shared list base four field names, the matching headings
 * and widths, and a search callback; runEntry opens masagtadd for its entries.
 */
#include "forms/masters/masagt.h"

#include "forms/masters/masagtadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masagt::masagt(Shell& shell)
    : CodeMasterList(shell,
                     {"masagt", "MASAGT.SCX", "agtmas", "Sales Man/Agent Master", "Sales Man/Agent Master", "AGENT NAME & CITY", "Name,City,Comm%,Shortname",
                      "250,200,60,60", 4},
                     {"agt",
                      {"name", "city", "comm", "shrtnm"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Field names, headings and widths pair up by position, so a new column
                        // needs all three and the count 4 changed.
                        return pm::agentSearches(code);
                      },
                      runEntry<masagtadd>,
                      false}) {
  refreshList();
}

void openmasagt(Shell& shell) {
  masagt screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
