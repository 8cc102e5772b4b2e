#pragma once
// The document browser `invshow`: the documents of one book and kind for
// the working branch, one at a time and read-only (header, party, lines,
// HSN summary, tax list, footer), with the moves, finds and actions on the
// displayed document. The list is a snapshot taken at opening and after
// every add, edit and delete; every action that changes data re-reads the
// stored rows under its locks (programs/inv/browser_actions.h,
// document_delete.h), never this snapshot.
//
// Keys: F2 add, F3 edit, F4 delete, PgUp/PgDn previous/next, F11 settle
// (challans and job cards), Ctrl+F11 the challan's invoice link, F12 party
// search, Esc exit.
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

class invshow : public QDialog {
  Q_OBJECT
 public:
  invshow(Shell& shell, const programs::inv::DocumentContext& context, QWidget* parent = nullptr);
  ~invshow() override;

  // ---- opening and display
  // Routing and list (re-routing an open browser goes through these too).
  void loadcall(const programs::inv::DocumentContext& context);
  void initcall();
  // Captions by book, positioning on `locateUnq21`, display.
  void refreshBrowser();
  // Shows the current row of the list (empty values after its end).
  void valfill();

  // ---- moves and finds
  void first();
  void last();
  void prev();
  void next();
  bool findDate();
  bool findNumber();

  // ---- actions
  void add();
  void edit();
  void del();
  void settle();
  void toggleLink();
  void convert();
  void logView();
  // "Unposted": names the book's documents whose posting is not through
  // (never posted, or refused at their last save) and shows the first.
  void listUnposted();
  // "Eway Bill Details": the consignee form of the displayed document.
  void ewayBillDetails();
  void contra();
  void multipleUpdate();
  void cashRecDue();
  void partySearch();
  void print();
  void ledgerToggle();
  void ledgerView();
  void totalTranView();
  void lineInfoToggle();
  void exitScreen();

  // ---- state
  const programs::inv::DocumentContext& context() const { return ctx_; }
  const std::vector<programs::inv::ListedDocument>& documents() const { return list_; }
  // The displayed row of the list; list size when it stands after the end.
  std::size_t position() const { return pos_; }
  const std::string& invunq() const { return invunq_; }
  const std::string& eunq() const { return eunq_; }
  bool hasDocument() const { return pos_ < list_.size(); }

  // ---- controls
  controls::lbl *lblhead, *lblbook, *lbloutst, *lblinst, *lblno, *lblchno, *lblbillno, *lblbdate, *lblbillamt,
      *lblgstin, *lblewaybn, *lblreg, *lbltaxsgst, *lbltaxcgst, *lbltaxigst,
      *lbllr, *lblgenew;
  QCheckBox* chkgenew;       // "Generate Eway BIll" (the header's `genewbn`)
  controls::btn* cmdewaybill;  // "Eway Bill Details": the consignee record
  controls::txt *txtbn, *txtdate, *txtcscr, *txtchno, *txtparty, *txtcrday, *txtduedate, *txtaddr, *txtphone,
      *txtgstin, *txtagent, *txtthrough, *txtbillno, *txtbdate, *txtbillamt, *txtlr, *txtewaybn,
      *txtrecno, *txtcashrec, *txtamt, *txtdamt, *txtsgst, *txtcgst, *txtigst, *txtitemtotal;
  QTabWidget* pages;      // Item Info., Amount-wise, HSN, Find, F2
  QTabWidget* sidepages;  // Other Activities, A/c Ledger, Total Tran
  controls::clist *lstitems, *lstamount, *lsthsn, *lsttax, *lstserial, *lstledger, *lsttran;
  QWidget *pgitems, *pgamount, *pghsn, *pgfind, *pgf2;
  QWidget *salesfooter, *purchasefooter, *cashbox, *financebox, *jobbox, *entrytaxbox, *lineinfo, *ledgerbox;
  controls::lbl *lblsch, *lbldisc, *lblcall, *lbldprate;
  controls::txt *txtfinddate, *txtfindno, *txtledfrom, *txtledto, *txtopening, *txtclosing, *txtclbal;
  controls::dropdownlst *cmbvouchers, *cmbaccount;
  controls::btn *cmdfirst, *cmdprev, *cmdnext, *cmdlast, *cmdadd, *cmdedit, *cmddel, *cmdprint, *cmdlog, *cmdconv,
      *cmdcontra, *cmdsalecerti, *cmdunposted, *cmdexit, *cmdfinddate, *cmdfindno, *cmdmultiple, *cmdcashrec, *cmdledger,
      *cmdledview, *cmdtranview, *cmdlineinfo;
  // Footer boxes by header field.
  std::map<std::string, controls::txt*> salesBoxes, purchaseBoxes, financeBoxes, jobBoxes, entryTaxBoxes;
  controls::txt* txtdiffbill;
  bool settleEnabled = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void showLines();
  void showAmountLines();
  void showHsn();
  void showTaxList();
  void showLineInfo();
  void showSerials();
  void setList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
               const std::vector<std::vector<std::string>>& rows);
  void reload(std::optional<std::string> show);
  void moveTo(std::size_t index);
  programs::inv::ShownDocument shownDocument() const;
  void switchTo(programs::inv::DocumentKind kind, const std::string& menuid, const std::string& locate);
  bool notAvailable(bool available);

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  std::vector<programs::inv::ListedDocument> list_;
  std::size_t pos_ = 0;
  std::string invunq_, eunq_;
  std::vector<std::string> lineKeys_;  // item list rows' line keys
  int bussType_ = 0;
  bool contraShown_ = false;
  bool ledgerPeriodSet_ = false;
};

// Opens the browser on `context` modally (the book selection and the main
// menu's stock kinds).
void openinvshow(Shell& shell, const programs::inv::DocumentContext& context);
// The main menu's stkin, stkout, rentissue and opstk: the fixed book of the
// menu globals, routed.
void openinvshowFromMenu(Shell& shell);

}  // namespace orv::forms::inv
