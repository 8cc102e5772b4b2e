#pragma once
// `duechallantoinv`: "Due Challan List ", the party-wise conversion opened
// by the menu item `chtoinv` through book selection. The user picks a party
// with pending challans of the book in the working branch, ticks some of
// its challans (Space or F10), gives the invoice number and date and turns
// the ticked challans into one sales invoice.
//
// The ticks are this seat's own, held by the screen: they are cleared when
// the party changes and never reach the shared challan table, so another
// seat's list neither shows nor clears them.
#include <QDialog>
#include <QLabel>
#include <set>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/smchallan2inv.h"

namespace orv::forms::inv {

class duechallantoinv : public QDialog {
 public:
  duechallantoinv(Shell& shell, const programs::inv::DocumentContext& context);

  // The party lists, the proposal.
  void refreshScreen();
  // The party at the party list's current row: its challans, no ticks.
  void chooseParty();
  // Space / F10 on the challan list.
  void toggleTick();
  void addToInvoice();
  // The invoice made ("" none).
  const std::string& made() const { return made_; }
  std::vector<std::string> ticked() const;

  controls::clist *lstparty, *lstchallan;
  QLabel* lblparty;
  controls::txt *txtbn, *txtdate;
  controls::btn *cmdadd, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillChallans();

  Shell& shell_;
  programs::inv::DocumentContext context_;
  controls::ScreenContext ctx_;
  std::vector<programs::inv::PendingParty> parties_;
  std::vector<programs::inv::PendingChallan> challans_;
  std::string party_;
  std::set<std::string> ticks_;
  std::string made_;
};

void openduechallantoinv(Shell& shell, const programs::inv::DocumentContext& context);

}  // namespace orv::forms::inv
