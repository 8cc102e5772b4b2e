#pragma once
// `masacc`: the account master list "Account Master" of menu id "amas": all
// accounts by name with a search box (typing moves to the first name that
// begins with the typed text), a read-only panel of the highlighted
// account, Add / Edit / Del, the printed account list and the change log.
#include "controls/txt.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class masacc : public MasterListScreen {
 public:
  explicit masacc(Shell& shell);

  // The panel's read-only values by label ("Account", "Schedule", ...).
  std::string panelValue(const std::string& label) const;
  // Moves to the first account whose name begins with `text`.
  void search(const std::string& text);
  void masterList();  // "Master List"
  void showLog();     // "Log"

  controls::txt* txtsearch = nullptr;
  controls::btn* cmdlist = nullptr;
  controls::btn* cmdlog = nullptr;

 protected:
  std::vector<ListRow> query() override;
  void openEntry(bool adding, const std::string& key) override;
  bool deleteRow(const ListRow& row) override;
  bool allowEditOrDelete(const ListRow& row, bool deleting) override;
  void rowChanged() override;

 private:
  std::vector<std::pair<std::string, controls::lbl*>> panel_;
};

void openmasacc(Shell& shell);

}  // namespace orv::forms::masters
