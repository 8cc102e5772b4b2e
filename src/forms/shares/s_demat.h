#pragma once
// The share portfolio's master screens: the demat accounts (`s_demat`,
// menu id "dematmas"), the brokers with their posting accounts
// (`s_taxmas`, "shrtax") and the shares (`s_sharemas`, "shrmas"), each a
// list by name with "Add (F2)", "Edit (F3)", "Del (F4)" and "Exit", and
// their add and edit screens. The saves and the delete guards are those of
// programs/shares/share_masters.
#include <string>

#include "controls/txt.h"
#include "forms/masters/code_master_entry.h"
#include "forms/masters/code_master_list.h"

namespace orv::forms::shares {

// `s_dematadd` "Demat A/c Master": the name and where the account is held;
// closes after every save.
class s_dematadd : public masters::CodeMasterEntry {
 public:
  explicit s_dematadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

// `s_sharemasadd` "Shares Master": name, where listed, purchase-wise sales.
// From its list it stays open for the next share after an add; from a
// drop-down list (F2/F3 on key `smas`) it closes after the save, with the
// share's code left in `code21`.
class s_sharemasadd : public masters::CodeMasterEntry {
 public:
  explicit s_sharemasadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

// `s_taxmasadd` "Shares Taxation Master": the broker's account and its
// posting account, both chosen from the accounts (F2/F3 add or edit one in
// place). An edit shows the broker's account, which can't change, in a
// read-only box instead of its list.
class s_taxmasadd : public masters::CodeMasterEntry {
 public:
  explicit s_taxmasadd(Shell& shell);
  controls::txt* txtaname = nullptr;  // the broker's account name, on an edit

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
  void nextEntry() override;
};

class s_demat : public masters::CodeMasterList {
 public:
  explicit s_demat(Shell& shell);
};

class s_sharemas : public masters::CodeMasterList {
 public:
  explicit s_sharemas(Shell& shell);
};

// The broker list: each broker by its account's name (a broker whose
// account is gone is not listed), with the account and the posting
// account's names shown beside the list for the current row.
class s_taxmas : public masters::CodeMasterList {
 public:
  explicit s_taxmas(Shell& shell);
  controls::txt* txtaccount = nullptr;
  controls::txt* txtposting = nullptr;

 protected:
  std::vector<masters::ListRow> query() override;
  bool deleteRow(const masters::ListRow& row) override;
  void rowChanged() override;
};

// Opens the entry screen `name` ("s_dematadd", "s_taxmasadd",
// "s_sharemasadd") as its list's Add (`code` blank) or Edit does.
void openShareEntry(Shell& shell, const std::string& name, const std::string& code);

// Opened from the main menu.
void opens_demat(Shell& shell);
void opens_taxmas(Shell& shell);
void opens_sharemas(Shell& shell);

}  // namespace orv::forms::shares
