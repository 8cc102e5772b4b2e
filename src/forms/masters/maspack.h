/*
 * Declares the pack list as a dialog that draws its own widgets and a CodeList that drives add,
 * edit and delete through the overrides below.
 */
#pragma once
// The pack list `maspack` ("Pack / Size Master", menu id `packmas`).
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/masters.h"
#include "controls/screen.h"

#include "controls/clist.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class maspack : public QDialog, public CodeList {
 public:
  explicit maspack(Shell& shell);
  void rebuild() override;
  void setCurrent(int row);
  // Codes in the order of the visible rows: entry i belongs to row i.
  const std::vector<std::string>& packs() const { return codes_; }

  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void runEntry(controls::MasterCall& call) override;
  void deleteRow(const std::string& code) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Held by reference, so the shell must outlive the screen.
  Shell& shell_;
  controls::ScreenContext ctx_;
};

// The main menu's `packmas`.
void openmaspack(Shell& shell);

}  // namespace orv::forms::masters
