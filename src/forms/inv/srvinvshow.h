#pragma once
// `srvinvshow`: the memo browser of one service book (WRR, WCI, WCR, WRI),
// opened from the service centre menu. One memo at a time, read-only: the
// header ("Invoice Header"), the line list with "Total" ("Item
// Information"), the remarks and the serial list of the highlighted line
// ("FOOTER"), the finds ("Find"), the list of vouchers ("Other
// Activities") and the ledger of any account ("A/c Ledger", all branches,
// nothing written). The memo list is a snapshot of the book's memos of all
// branches, taken at opening and after the browser's own Add, Edit and
// Delete. What differs between memo books is data
// (programs/service/memo_books.h MemoBrowserLayout).
//
// Keys (seen before the controls, the drop-down lists included): F2 add,
// F3 edit, F4 delete, PgUp/PgDn previous/next, Esc exit. Add, Edit and
// Delete check the rights "136", "146" and "1" of the menu id `srvmanage`.
#include <QDialog>
#include <QGroupBox>
#include <QTabWidget>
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
#include "lib/amount.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_context.h"
#include "programs/service/memo_books.h"
#include "programs/service/memo_list.h"

namespace orv::forms::inv {

// What the memo browser hands to the memo entry screen.
struct MemoHandOver {
  std::string unq21;       // the memo's key; Add: a key no memo has
  bool addmode21 = true;   // true Add, false Edit
  bool showrun = true;     // the entry screen calls refreshBrowser as it closes
  std::function<void()> refreshBrowser;
};
using MemoEntryOpener =
    std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const MemoHandOver& handOver)>;

// The memo entry screen the browser opens (`srvinvshowadd`); while it is
// empty Add and Edit say "This option is not available in this version".
struct MemoScreens {
  MemoEntryOpener srvinvshowadd;
};
inline MemoScreens& memoScreens(Session& session) { return session.part<MemoScreens>(); }

class srvinvshow : public QDialog {
  Q_OBJECT
 public:
  srvinvshow(Shell& shell, const programs::inv::DocumentContext& context, QWidget* parent = nullptr);
  ~srvinvshow() override;

  // The refresh: memo list, headings, the last memo shown.
  void refreshBrowser();
  // Shows the memo at the list position (blank values when none).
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
  const std::vector<programs::inv::ListedDocument>& memos() const { return list_; }
  std::size_t position() const { return pos_; }
  bool hasMemo() const { return pos_ < list_.size(); }
  const std::string& memoKey() const { return unq_; }
  const programs::service::MemoLineList& lineList() const { return lines_; }

  // ---- controls
  controls::lbl *lblfamily, *lblbook, *lblpsno, *lblpsdt;
  controls::txt *txtdate, *txtbn, *txtparty, *txtaddr, *txtagent, *txtpsno, *txtpsdt, *txtremark, *txtremarkb,
      *txttotal;
  QTabWidget *pages, *sidepages;
  QWidget *pgitems, *pgfind, *pgother, *pgledger, *ledgerbox;
  controls::clist *lstitems, *lstserial, *lstledger;
  controls::txt *txtfinddate, *txtfindno, *txtledfrom, *txtledto, *txtopening, *txtclosing;
  controls::dropdownlst *cmbvouchers, *cmbaccount;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdfirst, *cmdlast, *cmdprev, *cmdnext, *cmdprint, *cmdexit,
      *cmdfinddate, *cmdfindno, *cmdledger, *cmdledview;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void build();
  void reload(const std::string& show);  // blank: the last memo
  void moveTo(std::size_t index);
  void showSerials(bool focused);
  std::string highlightedLine() const;

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  programs::service::MemoBrowserLayout layout_;
  std::vector<programs::inv::ListedDocument> list_;
  std::size_t pos_ = 0;
  std::string unq_;
  programs::service::MemoLineList lines_;
  bool ledgerPeriodSet_ = false;
};

// Opens the browser of the context's service book modally.
void opensrvinvshow(Shell& shell, const programs::inv::DocumentContext& context);

}  // namespace orv::forms::inv
