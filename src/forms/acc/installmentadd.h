#pragma once
// `installmentadd` ("Installment Schedule"): the instalment plan of one
// credit sales invoice of an instalment account, opened by the sales entry.
// It shows the bill's due and products, takes the late-pay fee, the number
// of instalments and the starting date, and Save generates the monthly
// instalments; F3 on a row edits it (`installmentlnadd`). Only "Exit" closes
// it, and only on a plan whose instalments add up to the due under the
// bill's party: there is no close box and Esc does nothing.
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/vouchers/instalment_plan.h"

namespace orv::forms::acc {

// What the sales entry hands over: insAddMode21, the bill (bkCode21 +
// bunq21) and the aliases of its header and line tables.
struct ScheduleHandOver {
  bool addMode = true;
  std::string book, billKey;
  std::string headerAlias = "twslh", linesAlias = "twsll";
};

class installmentadd : public QDialog {
 public:
  installmentadd(Shell& shell, const ScheduleHandOver& handOver, QWidget* parent = nullptr);
  bool opened() const { return schedule_.has_value(); }
  const programs::vouchers::Schedule& schedule() const { return *schedule_; }
  bool addMode() const { return addMode_; }

  bool cmdsave();   // "Save": true when written
  bool cmdexit();   // "Exit": true when the screen closed
  void editRow();   // F3 on the list
  void refreshList();

  controls::txt *txtdue, *txtproduct, *txtinstamt, *txtlatefee, *txtnoinst, *txtstart;
  controls::clist* lstinst;
  controls::lbl* lbltotal;
  controls::btn *cmdsavebtn, *cmdexitbtn;

  void reject() override {}  // Esc does not close the screen

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::optional<programs::vouchers::Schedule> schedule_;
  bool addMode_ = true;
  bool closing_ = false;
};

// Opens the schedule of the bill; returns when it closes (at once when the
// company keeps no instalments or the bill is not there).
void openinstallmentadd(Shell& shell, const ScheduleHandOver& handOver);

}  // namespace orv::forms::acc
