#pragma once
// The note browser: `scrinvshow` for credit and debit notes to parties
// (book SCR, sales family) and, given a PCR context, the same screen as
// `pcrinvshow` for notes received from suppliers (book PCR, purchase
// family); what differs between the two is programs/notes/note_browser.h
// NoteBrowserLayout.
//
// One note at a time, read-only: the header band ("Invoice Header"), the
// item panel of the note's kind with its serial list and "Total"
// ("Item Information"), the footer ("FOOTER": tax detail, L.R. details and
// the sales-side or purchase-side amounts), the finds ("Find"), the header
// list ("Other Activities") and the running ledger of any account
// ("A/c Ledger"). The note list is a snapshot of the book's notes for the
// working branch, taken at opening and after the browser's own Add, Edit
// and Delete; every action that writes re-reads the stored rows.
//
// Keys (seen before the controls, except F2/F3 inside a drop-down list):
// F2 add, F3 edit, F4 delete, PgUp/PgDn previous/next, Esc exit.
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <array>
#include <functional>
#include <map>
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
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_context.h"
#include "programs/notes/note_browser.h"

namespace orv::forms::inv {

// The screens the note browser opens besides the entry screen: the note
// print screen of party notes (`scrprint`), handed the note's key. While
// it is empty Print says "This option is not available in this version".
struct NoteBrowserScreens {
  DocumentAction scrprint;
};
inline NoteBrowserScreens& noteBrowserScreens(Session& session) { return session.part<NoteBrowserScreens>(); }

class scrinvshow : public QDialog {
  Q_OBJECT
 public:
  scrinvshow(Shell& shell, const programs::inv::DocumentContext& context, QWidget* parent = nullptr);
  ~scrinvshow() override;

  // The screen's refresh: the header list, the captions and footers by
  // book, the last note shown.
  void refreshBrowser();
  // Shows the note at the list position (blank values after its end).
  void valfill();

  void first();
  void last();
  void prev();
  void next();
  bool findDate();
  bool findNumber();
  void add();
  void edit();
  void del();
  void print();
  void ledgerToggle();
  void ledgerView();
  void voucherChosen();
  void exitScreen();

  // ---- state
  const programs::inv::DocumentContext& context() const { return ctx_; }
  const std::vector<programs::inv::ListedDocument>& notes() const { return list_; }
  std::size_t position() const { return pos_; }
  bool hasNote() const { return pos_ < list_.size(); }
  const std::string& noteKey() const { return unq_; }
  const std::string& lineKey() const { return eunq_; }
  int kindShown() const { return kind_; }
  const programs::notes::NoteBrowserLayout& noteLayout() const { return layout_; }

  // ---- controls
  controls::lbl *lblhead, *lblbook, *lblno, *lbltaxlabel, *lblmode, *lbladdr, *lblgstin, *lblrefno, *lblrefdate,
      *lblrefamt;
  controls::txt *txtbn, *txtdate, *txtparty, *txtagent, *txtacpost, *txtmode, *txtaddr, *txtgstin, *txtrefno,
      *txtrefdate, *txtrefamt, *txtamt, *txtdiscp, *txttotal;
  QButtonGroup* kindopt;
  std::array<QRadioButton*, 5> kindButtons{};
  QTabWidget *pages, *sidepages;
  QWidget *pgitems, *pgfind, *pgother, *pgledger, *ledgerbox, *salesfooter, *purchasefooter, *tdsbox, *freightbox;
  QStackedWidget* panels;
  std::array<controls::clist*, 4> panelLists{};  // returns, discounts, rate differences, other
  controls::clist *lstserial, *lsttax, *lstledger;
  std::map<std::string, controls::txt*> salesBoxes, purchaseBoxes, lrBoxes;
  controls::txt *txttds, *txttdsac, *txtdiffbill, *txtfrtrec, *txtfrtamt;
  controls::txt *txtfinddate, *txtfindno, *txtledfrom, *txtledto, *txtopening, *txtclosing;
  controls::dropdownlst *cmbvouchers, *cmbaccount;
  controls::btn *cmdexit, *cmdadd, *cmdedit, *cmddel, *cmdfirst, *cmdlast, *cmdprev, *cmdnext, *cmdprint, *cmdsettle,
      *cmdfinddate, *cmdfindno, *cmdledger, *cmdledview;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void build();
  void reload(const std::string& show);  // blank: the last note
  void moveTo(std::size_t index);
  void showPanel();
  void panelRowChanged();
  void showSerials(bool focused);
  void widenLedger();
  std::string partyOfNote();

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  programs::notes::NoteBrowserLayout layout_;
  std::vector<programs::inv::ListedDocument> list_;
  std::size_t pos_ = 0;
  std::string unq_, eunq_;
  int kind_ = 1;
  int bussType_ = 0;
  programs::notes::NotePanelView panel_;
  bool ledgerPeriodSet_ = false;
  bool closing_ = false;
};

// Opens the browser on the context's book (SCR or PCR) modally.
void openscrinvshow(Shell& shell, const programs::inv::DocumentContext& context);
// The main menu's crdrdealer and partycrdr: the note book of the menu
// globals, routed with the menu id.
void openscrinvshowFromMenu(Shell& shell);

}  // namespace orv::forms::inv
