#pragma once
// The document entry screen `invshowadd`: one document of one book, for
// every kind the browser opens. The header band at the top (number, date,
// party, mode, agent, supplier bill, OUT OF STATE), the line list in the
// middle (items, or amount lines for books that keep amounts), the footer
// pages "Amt Calculations" and "LR Details" at the bottom, and the line
// buttons. Which boxes show is the layout table (programs/inv/entry_layout.h);
// the save and exit rules are programs/inv/document_save.h; the totals are
// cmdcalc. The lines are entered on the line-entry screens, opened through
// the session's DocumentScreens.
//
// Keys (seen before the controls, outside open drop-down lists): F2 add a
// line, F3 edit the selected one, F4 delete it, Esc to the footer and then
// out of the entry.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <map>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/inv/document_totals.h"
#include "programs/inv/entry_layout.h"

namespace orv::forms::inv {

class invshowadd : public QDialog {
  Q_OBJECT
 public:
  invshowadd(Shell& shell, const programs::inv::DocumentContext& context, const EntryHandOver& handOver,
             QWidget* parent = nullptr);
  ~invshowadd() override;

  // ---- the algorithm's steps
  void refreshEntry();          // layout, values, proposals, totals, focus
  void partyChosen(bool force = false);  // the party list changed (force: fill again)
  void modeChosen();            // the mode list was left
  bool cmdsave();               // "Save": true when the header was stored
  void cmdexit();               // "Exit"
  void cmdcalc(bool store = true);  // totals: shown, and stored when `store`
  void refreshLines();          // the line list in use, and the enabling
  void lineAdd();
  void lineEdit();
  void lineDel();
  void escape(QWidget* from = nullptr);  // the Esc key on `from` (else the focused control)
  void endOfEntry();            // Enter on the footer's last box
  void instalmentStep();        // the bill's instalment schedule, when it lacks one

  // ---- state
  const programs::inv::DocumentContext& context() const { return ctx_; }
  const programs::inv::EntryLayout& layout() const { return layout_; }
  const std::string& invunq() const { return invunq_; }
  const std::string& bksubtype() const { return bksubtype_; }
  bool addmode() const { return addmode_; }
  bool contadd() const { return contadd_; }
  std::string eunq;
  int lineCount() const;
  // A list of page 2 (transporter, financier, vehicle accounts) was left:
  // a changed choice is stored at once through the totals.
  void pageTwoListLeft();
  // "Cash Bal.": the cash books' balance of the branch up to the document date.
  void cmdCashBookBalCalc();

  // ---- controls
  controls::lbl *lblhead, *lblbook, *lblinv, *lblclbal, *cashBookBal;
  controls::txt *bn, *psno, *date, *pname, *padd, *padd2, *fname, *city, *crdays, *duedate, *tin, *ph, *dlno,
      *pbn, *bdate, *billamt, *pono, *podate, *igst, *cgst, *sgst, *totqty, *grossamt, *discp;
  controls::dropdownlst *pnmlst, *agtdisp, *invmas2, *tptdisp;
  // The vehicle finance box's lists: financier, exchange, RTO and insurance accounts.
  controls::dropdownlst *hypdisp, *invExchdisp, *invRTOdisp, *invINSdisp;
  QComboBox* cscr;
  QCheckBox* OUTOFST;
  controls::clist *ilns, *ilnsAmtWise, *taxdtl;
  QTabWidget* pages;  // "Amt Calculations", "LR Details"
  QWidget *saldtl, *purdtl, *cashdtl, *lrdtl, *jobDtl, *entkmt, *hpDtl;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdsavebtn, *cmdexitbtn;
  std::map<std::string, controls::txt*> salesBoxes, purchaseBoxes, lrBoxes, jobBoxes, entryTaxBoxes, hpBoxes;
  controls::txt* bndiff;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Esc of the dialog is the screen's own Esc

 private:
  void build();
  void applyLayout();
  void loadValues();
  void propose();
  void setBelowHeaderEnabled(bool on);
  // The due date: the document's date plus the party's credit days, set
  // whenever either changes (the user may type another where the box is open).
  void followDueDate();
  // "Cl. Bal.": the party's balance as on the document's date.
  void showClosingBalance();
  static std::string dueDateOf(std::string_view documentDate, int creditDays);
  programs::inv::HeaderEntry headerEntry() const;
  programs::inv::DocumentFooter footer() const;
  void showFooter(const programs::inv::DocumentFooter& f);
  void showFigures(const programs::inv::DocumentFigures& x);
  void showTaxList();
  void openLineScreen(bool add);
  // LOCKBPROD: the lines of an invoice made from challans are neither
  // added, edited nor deleted; shows why and answers true.
  bool linesLockedByChallans();
  // The totals' posting: a refusal is shown once per save (the header is
  // marked unposted by the posting itself).
  void tellRefusal(const std::string& refusal);  // a posting refusal, once per save
  bool inFooter(const QWidget* w) const;
  controls::clist* linesInUse() const;

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  programs::inv::EntryLayout layout_;
  EntryHandOver handOver_;
  std::string menuid_, bksubtype_, invunq_;
  bool addmode_ = true, contadd_ = true, showrun_ = true;
  std::vector<std::string> lineKeys_;
  bool closing_ = false;
  std::string chosenParty_;
  std::string followedDue_;  // the due date last set from the date and credit days  // the party whose particulars the boxes hold
  double frtpaid_ = 0;  // carried through unchanged (the freight-paid box is never shown)
  // The codes of page 2's lists as the header last held them: a list the
  // layout does not show keeps its stored code, and leaving a list whose
  // code changed runs the totals, which store it.
  programs::inv::DocumentFooter storedCodes_;
  std::string refusalShown_;  // the posting refusal told since the last save
};

// The browser's Add and Edit: runs the screen modally.
void openinvshowadd(Shell& shell, const programs::inv::DocumentContext& context, const EntryHandOver& handOver);

}  // namespace orv::forms::inv
