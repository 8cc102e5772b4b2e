/*
 * Lists the locations of table "lct" by name. The constructor describes the list to
 * CodeMasterList, with maslctadd as its entry screen, and then fills it.
 */
#include "forms/masters/maslct.h"

#include "forms/masters/maslctadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

maslct::maslct(Shell& shell)
    : CodeMasterList(shell,
                     {"maslct", "MASLCT.SCX", "lctmas", "Location Master", "Location Master", "LOCATIONS", "",
                      "300", 1},
                     {"lct",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Links to a location are looked up by its code, not its name.
                        return pm::locationSearches(code);
                      },
                      runEntry<maslctadd>,
                      false}) {
  refreshList();
}

void openmaslct(Shell& shell) {
  maslct screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
