/*
 * Lists the godowns of table "mgdwn" by name. The constructor describes the list to
 * CodeMasterList, with masgdwnadd as its entry screen, and then fills it.
 */
#include "forms/masters/masgdwn.h"

#include "forms/masters/masgdwnadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masgdwn::masgdwn(Shell& shell)
    : CodeMasterList(shell,
                     {"masgdwn", "MASGDWN.SCX", "gdwnmas", "Godown Master", "Godown Master", "LOCATIONS", "",
                      "300", 1},
                     {"mgdwn",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Links to a godown are looked up by its code, not its name.
                        return pm::godownSearches(code);
                      },
                      runEntry<masgdwnadd>,
                      false}) {
  refreshList();
}

void openmasgdwn(Shell& shell) {
  masgdwn screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
