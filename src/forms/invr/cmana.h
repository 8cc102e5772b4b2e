#pragma once
// The four menus of the registers and analyses, each a column of buttons
// built from one table (caption, what the button hands over, what it
// opens): the sales analysis menu `cmana` (main menu `salana`), the
// purchase analysis menu `cmpurana` (`purana`), the inventory check list
// menu `rptinvcheck` (`invchklst`) and the account registers menu
// `acregister` (`aregs`). A button whose screen is not in this version says
// so. Each menu is left by Exit (or Esc) only.
//
// The three branch-aware menus own the report branch switch (stkrpts.h)
// while they are open: a button copies the selector into it just before
// its screen opens. The analysis menus also hand `callfrm21`; the account
// registers menu hands `runType` for the call of the screen it opens.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/flc.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::invr {

// What the menus hand the report screens besides the branch switch.
struct AnalysisHandOver {
  std::string callfrm21;  // "sales" or "purchase"
  std::string runType;    // "SALE" or "PURCHASE" while a register screen of the account registers menu runs
};
inline AnalysisHandOver& analysisHandOver(Session& session) { return session.part<AnalysisHandOver>(); }

// What a button sets before its screen opens.
enum class HandOver {
  Nothing,
  Branch,              // the branch switch
  BranchSales,         // and callfrm21 = "sales"
  BranchPurchase,      // and callfrm21 = "purchase"
  RunTypeSale,         // runType = "SALE"
  RunTypePurchase,     // runType = "PURCHASE"
};

struct ReportMenuButton {
  QString caption;  // with the access key marked by &
  HandOver sets = HandOver::Branch;
  const char* screen = "";  // the screen it opens ("" for one chosen at the press)
  // Opens it modally; nullptr while it is not in this version (or, for a
  // button that opens nothing under some condition, returns without opening).
  std::function<void(Shell&)> open;
};

enum class BranchSelector { Shown, Hidden, None };

class ReportMenu : public controls::ExitOnlyDialog {
 public:
  ReportMenu(Shell& shell, const char* name, const char* caption, const char* title, BranchSelector selector,
             std::vector<ReportMenuButton> buttons);
  ~ReportMenu() override;

  // The button of a caption (access-key marks ignored), Exit included.
  controls::btn* button(const QString& caption) const;
  const std::vector<ReportMenuButton>& entries() const { return entries_; }
  // Presses the button of entry `i` as a click does.
  void choose(std::size_t i);

  controls::flc* flcmenu = nullptr;
  controls::branchselect* branchselect = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void copySwitch();

  Shell& shell_;
  controls::ScreenContext ctx_;
  BranchSelector selector_;
  std::vector<ReportMenuButton> entries_;
  std::vector<controls::btn*> buttons_;
};

// The tables of the four menus, in their order (Exit not included).
std::vector<ReportMenuButton> salesAnalysisButtons(const data::CompanyGlobals& company);
std::vector<ReportMenuButton> purchaseAnalysisButtons(const data::CompanyGlobals& company);
std::vector<ReportMenuButton> checkListButtons();
std::vector<ReportMenuButton> accountRegisterButtons();

void opencmana(Shell& shell);
void opencmpurana(Shell& shell);
void openrptinvcheck(Shell& shell);
void openacregister(Shell& shell);

}  // namespace orv::forms::invr
