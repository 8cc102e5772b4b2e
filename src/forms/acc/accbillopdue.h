#pragma once
// `accbillopdue`: "Bill to Bill Opening Balance", the opening bills of one
// bill-wise account in the working branch. Add (F2), Edit (F3) and Del (F4)
// work while the list is browsed; an entry open takes Save or Cancel (Esc)
// first. In an edit the bill's number and date are its identity and cannot
// be changed. The caller totals the bills into the openings when it closes.
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/openings.h"

namespace orv::forms::acc {

class accbillopdue : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Browse, Add, Edit };

  // `mas21`: the account, kept for the screen's whole life.
  accbillopdue(Shell& shell, std::string mas21);

  void readList();  // the list anew, the first line selected
  void add();       // "Add (F2)"
  void edit();      // "Edit (F3)"
  void del();       // "Del (F4)"
  void save();      // "Save"
  void cancel();    // "Cancel"
  Mode mode() const { return mode_; }
  const std::vector<programs::accounts::OpeningBill>& bills() const { return bills_; }

  controls::clist* lstbills = nullptr;
  controls::txt* txtbn = nullptr;
  controls::txt* txtdate = nullptr;
  controls::txt* txtamt = nullptr;
  controls::txt* txtcd = nullptr;
  controls::txt* txttotal = nullptr;
  controls::btn* cmdadd = nullptr;
  controls::btn* cmdedit = nullptr;
  controls::btn* cmddel = nullptr;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdcancel = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showSelected();
  void setMode(Mode mode);
  programs::accounts::BillEntry typed() const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string mas21_;
  Mode mode_ = Mode::Browse;
  std::vector<programs::accounts::OpeningBill> bills_;
  programs::accounts::OpeningBill editing_;  // the bill an edit changes
};

}  // namespace orv::forms::acc
