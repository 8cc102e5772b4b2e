/*
 * Lists the rows of table "hyp" by name. The constructor describes the list to CodeMasterList,
 * with mashypadd as its entry screen, and then fills it.
 */
#include "forms/masters/mashyp.h"

#include "forms/masters/mashypadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mashyp::mashyp(Shell& shell)
    : CodeMasterList(shell,
                     {"mashyp", "MASHYP.SCX", "mashyp", "Hypothication Master", "Hypothication Master", "GROUP NAME", "",
                      "300", 1},
                     {"hyp",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Links are looked up by the row's code, through the financier searches.
                        return pm::financierSearches(code);
                      },
                      runEntry<mashypadd>,
                      false}) {
  refreshList();
}

void openmashyp(Shell& shell) {
  mashyp screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
