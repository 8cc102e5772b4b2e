/*
 * Lists the model groups of table "grp" with short name, schedule name and HSN code. The
 * constructor describes the list to CodeMasterList and then fills it; masfomadd is the entry
 * screen it opens.
 */
#include "forms/masters/masfom.h"

#include "forms/masters/masfomadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masfom::masfom(Shell& shell)
    : CodeMasterList(shell,
                     {"masfom", "MASFOM.SCX", "pgrpmas", "Model Group", "Model Groups", "PRODUCT GROUP", "",
                      "250,80,150,100", 4},
                     {"grp",
                      {"name", "shrtnm", "schname", "schno"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // Links to a group are looked up by its code, not its name.
                        return pm::productGroupSearches(code);
                      },
                      runEntry<masfomadd>,
                      false}) {
  refreshList();
}

void openmasfom(Shell& shell) {
  masfom screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
