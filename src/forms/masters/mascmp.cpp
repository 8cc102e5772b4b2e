/*
 * Lists the makes of table "cmp" with their name and "ininv" columns. The constructor hands
 * CodeMasterList the captions, fields, link searches and entry screen, then fills the list; the
 * base class does the rest.
 */
#include "forms/masters/mascmp.h"

#include "forms/masters/mascmpadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mascmp::mascmp(Shell& shell)
    : CodeMasterList(shell,
                     {"mascmp", "MASCMP.SCX", "cmpmas", "Make Master", "Makes", "Makes", "",
                      "300,50", 2},
                     {"cmp",
                      {"name", "ininv"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Links to a make are looked up by its code.
                        return pm::makeSearches(code);
                      },
                      runEntry<mascmpadd>,
                      false}) {
  refreshList();
}

void openmascmp(Shell& shell) {
  mascmp screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
