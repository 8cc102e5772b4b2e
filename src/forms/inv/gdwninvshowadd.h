#pragma once
// `gdwninvshowadd`: the entry of one godown storage memo, an issue to the
// godown (GDI) or a receipt back from it (GDR), opened by the godown
// storage browser's Add and Edit. The header ("Invoice Header": date,
// serial no., party/godown, challan no., Save and Exit), the line list
// with the selected line's pack and remark and "Total Qty" / "Total
// Weight" ("Item Information"), the two remarks ("Remark") and the line
// buttons ("Controls "). The writes are programs/stock/godown_storage.h's:
// the header save, the recalculation (`cmdcalc`), the line delete and the
// leaving. Lines are entered on `gdwnprdaddissue` (GDI) or
// `gdwnprdaddreceive` (GDR), which call back after every saved line.
//
// Keys (seen before the controls, outside open drop-down lists): F2 add a
// line, F3 edit the selected one, F4 delete it, Esc to the remarks and
// then out of the entry; Enter on the second remark ends the entry.
#include <QDialog>
#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/stock/godown_storage.h"

namespace orv::forms::inv {

// What the godown storage browser hands to the entry.
struct GodownMemoHandOver {
  std::string unq21;      // the memo's key (Edit)
  bool addmode21 = true;  // true Add, false Edit
  bool showrun = true;    // the entry calls refreshBrowser as it closes
  std::function<void()> refreshBrowser;
};

// The line screen of a book, opened on a memo (tests put their own here).
using GodownLineOpener = std::function<void(Shell& shell, programs::stock::GodownBook book, const LineHandOver&)>;
struct GodownLineScreens {
  GodownLineOpener open;
};
inline GodownLineScreens& godownLineScreens(Session& session) { return session.part<GodownLineScreens>(); }

class gdwninvshowadd : public QDialog {
  Q_OBJECT
 public:
  gdwninvshowadd(Shell& shell, programs::stock::GodownBook book, const GodownMemoHandOver& handOver,
                 QWidget* parent = nullptr);
  ~gdwninvshowadd() override;

  bool cmdsave();       // "Save": true when the header was stored
  void cmdcalc();       // the recalculation, "Total Qty" and "Total Weight"
  void cmdexit();       // "Exit"
  void refreshLines();  // the line list, the pack and remark, the enabling
  void lineAdd();
  void lineEdit();
  void lineDel();
  void escape(QWidget* from = nullptr);
  void endOfEntry();

  programs::stock::GodownBook book() const { return book_; }
  const std::string& memoKey() const { return unq_; }
  bool adding() const { return adding_; }
  const std::vector<programs::stock::GodownStorageLine>& lines() const { return lines_; }
  std::string eunq;  // the selected line

  controls::lbl *lblbook = nullptr, *lblhead = nullptr;
  controls::txt *date = nullptr, *slno = nullptr, *psno = nullptr, *remark = nullptr, *remarkb = nullptr,
                *txtpack = nullptr, *txtlineremark = nullptr, *totqty = nullptr, *totweight = nullptr;
  controls::dropdownlst* partylst = nullptr;
  controls::clist* lstitems = nullptr;
  QGroupBox *headBox = nullptr, *itemBox = nullptr, *remarkBox = nullptr, *controlsBox = nullptr;
  controls::btn *cmdsavebtn = nullptr, *cmdexitbtn = nullptr, *cmdadd = nullptr, *cmdedit = nullptr,
                *cmddel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void build();
  void refreshEntry();
  void loadValues();
  void setBelowHeaderEnabled(bool on);
  void showSelected();
  void openLine(bool add);
  bool inRemarks(const QWidget* w) const;
  void startNewMemo();

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::stock::GodownBook book_;
  GodownMemoHandOver handOver_;
  std::string unq_;
  bool openedForAdding_ = true, adding_ = true;
  bool closing_ = false;
  std::vector<programs::stock::GodownStorageLine> lines_;
};

void opengdwninvshowadd(Shell& shell, programs::stock::GodownBook book, const GodownMemoHandOver& handOver);
// A new issue memo, as the browser's Add opens it.
void opengdwninvshowaddissue(Shell& shell);
// The line screens of both books opened to add to the newest memo of the
// book in the browse list, as the entry's Add opens them.
void opengdwnprdaddissuenewest(Shell& shell);
void opengdwnprdaddreceivenewest(Shell& shell);

}  // namespace orv::forms::inv
