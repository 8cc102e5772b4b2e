#pragma once
// `lgr_anex`: the "Ledger" of one account opened from the annexure or the
// trial balance view: every branch's rows from the year's first day up to
// the date of the stored figures, with running balances worked out in
// memory. A line opens its cash, bank or journal voucher after the lock
// date, rights and automatic-entry checks; other lines open nothing.
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/accr/ledger_panel.h"
#include "forms/dispatch.h"
#include "programs/accounts/ledger.h"

namespace orv::forms::accr {

class lgr_anex : public QDialog, public LedgerPanel {
  Q_OBJECT
 public:
  lgr_anex(Shell& shell, const std::string& account);

  void compute();     // the period, account line, balances and list
  void lineChanged();
  void drillDown();   // a double click, F3 or Enter on a line
  const programs::accounts::AccountLedger& shown() const { return shown_; }

  controls::txt* txtaccount = nullptr;
  controls::txt* txtfrom = nullptr;
  controls::txt* txtto = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string account_;
  programs::accounts::AccountLedger shown_;
};

}  // namespace orv::forms::accr
