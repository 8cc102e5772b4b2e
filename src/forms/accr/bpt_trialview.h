#pragma once
// `bpt_trialview`: the trial balance view "TRIAL BALANCE". The stored
// balances by schedule or by account with their totals and difference; a
// row opens the schedule's annexure or the account's ledger (F3 or a
// double click), and the trial balance is built again when that closes;
// "Rebuild Trial Balance" builds as on the view's date box. It opens as
// large as the screen and may be made smaller; the columns fill the list's
// width, and scroll sideways under their headings when it is too narrow.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/tbal_print.h"

namespace orv::forms::accr {

class bpt_trialview : public QDialog {
  Q_OBJECT
 public:
  enum class ViewStyle { ScheduleWise = 1, NameWise = 2, CityNameWise = 3 };

  explicit bpt_trialview(Shell& shell);

  void refreshView();            // style back to "Schedule Wise", list read again
  void readList();               // the list in the chosen style
  void openRow();                // double click / F3 on the current row
  void rebuild();                // "Rebuild Trial Balance"
  ViewStyle viewStyle() const;
  void setViewStyle(ViewStyle style);
  int rowCount() const { return static_cast<int>(codes_.size()); }
  const std::string& codeAt(int row) const { return codes_[static_cast<std::size_t>(row)]; }

  QButtonGroup* optview = nullptr;
  controls::clist* lstannex = nullptr;
  controls::txt* txtdr = nullptr;
  controls::txt* txtcr = nullptr;
  controls::lbl* lbldiff = nullptr;
  controls::txt* txtdiffdr = nullptr;
  controls::txt* txtdiffcr = nullptr;
  controls::dropdownlst* cmbsearch = nullptr;
  controls::txt* txtdate = nullptr;
  controls::btn* cmdrebuild = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rowChanged();
  void fitColumns();  // the columns fill the list's width
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<std::string> codes_;  // schedule or account code of each row
};

}  // namespace orv::forms::accr
