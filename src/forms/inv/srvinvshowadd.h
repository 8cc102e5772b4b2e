#pragma once
// `srvinvshowadd`: the entry of one service memo (WRR, WCI, WCR, WRI),
// opened by the memo browser's Add and Edit. The header ("Invoice
// Header": date, memo number, party, salesman, on WCR the service
// centre's challan number and date, Save and Exit), the line list with
// "Total Pcs" ("Item Information"), the remarks and the serial rows of the
// selected line ("Remark"), and the line buttons ("Controls "). The writes
// are the service programs' (programs/service/memo_save.h): the header
// save, the recalculation (`cmdcalc`), the line delete and the leaving.
// Lines are entered on `srvinvshowprdadd` (`srvinvshowprdaddparts` on
// business type 5), opened through DocumentScreens::lineScreens by name;
// they call back through the hand-over after every saved line.
//
// Keys (seen before the controls, outside open drop-down lists): F2 add a
// line, F3 edit the selected one, F4 delete it, Esc to the remarks and
// then out of the entry; Enter on the second remark ends the entry.
#include <QDialog>
#include <QGroupBox>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/srvinvshow.h"
#include "programs/inv/document_context.h"
#include "programs/service/memo_list.h"
#include "programs/service/memo_save.h"

namespace orv::forms::inv {

class srvinvshowadd : public QDialog {
  Q_OBJECT
 public:
  srvinvshowadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoHandOver& handOver,
                QWidget* parent = nullptr);
  ~srvinvshowadd() override;

  bool cmdsave();      // "Save": true when the header was stored
  void cmdcalc();      // the recalculation, and "Total Pcs"
  void cmdexit();      // "Exit"
  void refreshLines(); // the line list, its caption and the enabling
  void lineAdd();
  void lineEdit();
  void lineDel();
  void escape(QWidget* from = nullptr);  // Esc on `from` (else the focused control)
  void endOfEntry();                     // Enter on the second remark
  void partyChosen();

  // ---- state
  const programs::inv::DocumentContext& context() const { return ctx_; }
  const std::string& memoKey() const { return unq_; }
  bool adding() const { return adding_; }
  bool openedForAdding() const { return openedForAdding_; }
  const programs::service::MemoLineList& lineList() const { return lines_; }
  std::string eunq;  // the selected line

  // ---- controls
  controls::lbl *lblbook, *lblhead;
  controls::txt *date, *bn, *psno, *psdt, *remark, *remarkb, *totpcs;
  controls::dropdownlst *partylst, *agentlst;
  controls::clist *lstitems, *lstserial;
  QGroupBox *headBox, *itemBox, *remarkBox, *controlsBox;
  controls::btn *cmdsavebtn, *cmdexitbtn, *cmdadd, *cmdedit, *cmddel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Esc of the dialog is the screen's own Esc

 private:
  void build();
  void refreshEntry();
  void loadValues();
  void setBelowHeaderEnabled(bool on);
  void showSerials(bool focused);
  void openLine(bool add);
  void startNewMemo();
  bool inRemarks(const QWidget* w) const;
  programs::service::MemoHeaderEntry headerEntry() const;

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  MemoHandOver handOver_;
  std::string unq_;
  bool openedForAdding_ = true, adding_ = true;
  bool closing_ = false;
  std::string chosenParty_;
  programs::service::MemoLineList lines_;
};

void opensrvinvshowadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoHandOver& handOver);

// Registers the memo entry and its line screens in the session's openers.
void registerMemoScreens(Session& session);

}  // namespace orv::forms::inv
