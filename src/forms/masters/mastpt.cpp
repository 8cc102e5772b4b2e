/*
 * Sets up the shared code list for transporters: two brace lists describe the screen and its
 * table, and the base class does the rest.
 */
#include "forms/masters/mastpt.h"

#include "forms/masters/mastptadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

// Headings, widths and field names run in the same column order, five of each, so a new column
// needs an entry in all three and a higher count.
mastpt::mastpt(Shell& shell)
    : CodeMasterList(shell,
                     {"mastpt", "MASTPT.SCX", "tptmas", "Transport Master", "TRANSPORT MASTER", "TRANSPORTER DETAILS", "Name,Contact person,phone 1, phone 2,gstin",
                      "200,200,100,100,100", 5},
                     {"tpt",
                      {"name", "con_prsn", "phone1", "phone2", "gstin"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        // The search goes by code alone; the name plays no part.
                        return pm::transporterSearches(code);
                      },
                      runEntry<mastptadd>,
                      false}) {
  refreshList();
}

void openmastpt(Shell& shell) {
  mastpt screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
