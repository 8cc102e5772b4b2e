#pragma once
// The list screen of a code master: its rows by name with the columns of
// the master, the delete searches of the master before the row is marked
// deleted, and its entry screen for Add and Edit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/masters/master_list.h"
#include "programs/masters/delete_guard.h"

namespace orv::forms::masters {

class CodeMasterList : public MasterListScreen {
 public:
  struct Master {
    std::string alias;                 // the master's work area
    std::vector<std::string> fields;   // the columns, in order
    // The delete searches of a row (code, name).
    std::function<std::vector<programs::masters::LinkSearch>(const std::string& code, const std::string& name)>
        searches;
    // Runs the entry screen (the hand-over values are set).
    std::function<void(Shell&)> entry;
    bool editByName = false;  // `code21` of an edit is the row's name (cities)
  };
  CodeMasterList(Shell& shell, const Layout& layout, Master master);

 protected:
  std::vector<ListRow> query() override;
  void openEntry(bool adding, const std::string& key) override;
  bool deleteRow(const ListRow& row) override;
  // The text shown for one field of a row.
  virtual std::string cell(const engine::Record& row, const std::string& field);

  Master master_;
};

// Runs an entry screen of type Screen through runModal.
template <class Screen>
void runEntry(Shell& shell) {
  Screen screen(shell);
  runModal(shell.session, screen);
}

}  // namespace orv::forms::masters
