/*
 * Sets up the account group list by giving the shared list base a caption, one column of width
 * 300, the key agm and a search callback; runEntry opens masagmadd for its entries.
 */
#include "forms/masters/masagm.h"

#include "forms/masters/masagmadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masagm::masagm(Shell& shell)
    : CodeMasterList(shell,
                     {"masagm", "MASAGM.SCX", "partygrp", "A/c Group Master", "A/c Group Master", "GROUP NAME", "",
                      "300", 1},
                     {"agm",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        return pm::accountGroupSearches(code);
                      },
                      runEntry<masagmadd>,
                      false}) {
  // Comes after the base has its description, because the refresh depends on it.
  refreshList();
}

void openmasagm(Shell& shell) {
  masagm screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
