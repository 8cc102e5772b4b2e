#pragma once
// `jrnlshow`: the journal browser ("Journal", menu id `jrnbvc`). Lists the
// journal lines of the working branch by date, daily number and voucher
// key, shows the selected line's details, finds the first voucher of a
// date, opens the journal entry to add or edit a voucher, deletes a whole
// voucher with its ledger and outstanding rows, and shows an account's
// ledger in a side panel (worked out in memory; nothing is written).
#include <QDialog>
#include <QKeyEvent>
#include <QToolButton>
#include <functional>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/journal/journal_list.h"

namespace orv::forms::acc {

class jrnlshow : public QDialog {
 public:
  explicit jrnlshow(Shell& shell);

  void readList();
  void addVoucher();     // "Add (F2)"
  void editVoucher();    // "Edit (F3)"
  void deleteVoucher();  // "Del (F4)"
  void find();           // "Find"
  void toggleLedger();   // the arrow
  void viewLedger();     // "View"
  const std::vector<programs::journal::JournalListLine>& lines() const { return lines_; }
  // Opens the journal entry; tests replace it.
  std::function<void(const std::string& unq21, bool addmode21)> openEntry;

  controls::clist* lstjournal = nullptr;
  controls::lbl *lbladdress = nullptr, *lblnaration = nullptr, *lbldisc = nullptr, *lbldiscac = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr, *cmdexit = nullptr;
  controls::txt* txtfind = nullptr;
  controls::btn* cmdfind = nullptr;
  QToolButton* cmdarrow = nullptr;
  QWidget* ledgerpanel = nullptr;
  controls::lbl* lblclosed = nullptr;
  controls::dropdownlst* cmbledger = nullptr;
  controls::txt *txtfrom = nullptr, *txtto = nullptr, *txtopening = nullptr, *txtclosing = nullptr;
  controls::btn* cmdview = nullptr;
  controls::clist* lstledger = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rowChanged();
  int currentRow() const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::journal::JournalListLine> lines_;
};

void openjrnlshow(Shell& shell);

}  // namespace orv::forms::acc
