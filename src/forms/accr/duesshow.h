#pragma once
// `duesshow`: the dues screen the options screen's Show opens. It computes
// the dues itself (again at each refresh, at "Reload Outstanding" and after
// a voucher opened from it closes) and walks from the summary by agent,
// group, area or financier to the parties of the chosen entry and the
// chosen party's bills, with every party's bills on a second page; the
// receipts adjusted against the chosen bill and its items are listed
// below, and a receipt opens its voucher. Print writes the chosen style.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/accr/dues_screen.h"
#include "forms/dispatch.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_views.h"

namespace orv::forms::accr {

class duesshow : public DuesScreen<QDialog> {
 public:
  duesshow(Shell& shell, const programs::accounts::DuesOptions& options);

  // Computes the dues and lists them again; the current choices stay.
  void refreshScreen() override;
  void print();  // "Print in Style N"
  // The choices, as a click in the lists makes them (and chooseParty,
  // chooseBill of the shared dues screen).
  void chooseSummary(int row);

  controls::btn *cmdprint = nullptr, *cmdreload = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void fillPartyBills() override;
  std::string billAmount(const programs::accounts::DueRow& row) const override;

 private:
  void fillSummary();
  void fillParties();
  void fillAllBills();
  void showAllBills();  // the All Parties list control, once per refresh

  controls::ScreenContext ctx_;
  programs::accounts::DuesSummary kind_;
  programs::accounts::SummaryList summary_;
  std::string summaryKey_ = "....";
  bool allShown_ = false;  // the All Parties list control holds allBills_
};

void openduesshow(Shell& shell, const programs::accounts::DuesOptions& options);

}  // namespace orv::forms::accr
