/*
 * Lists the narrations of table "nar" by name. The constructor describes the list to
 * CodeMasterList, with masnaradd as its entry screen, and then fills it.
 */
#include "forms/masters/masnar.h"

#include "forms/masters/masnaradd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masnar::masnar(Shell& shell)
    : CodeMasterList(shell,
                     {"masnar", "MASNAR.SCX", "narmas", "Naration Master", "NARRATIONS", "NARATIONS", "",
                      "300", 1},
                     {"nar",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Narrations have no link searches, so the list is empty whatever the code
                        // or name.
                        return std::vector<pm::LinkSearch>{};
                      },
                      runEntry<masnaradd>,
                      false}) {
  refreshList();
}

void openmasnar(Shell& shell) {
  masnar screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
