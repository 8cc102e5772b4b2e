#pragma once
// `gdwninvshow`: the browser of one godown storage book, issues to the
// godown (GDI) or receipts from it (GDR), opened from the godown
// management menu. One memo at a time, read-only: the header ("Invoice
// Header": date, serial no., party/godown with its address, challan no.),
// the line list with "Total" ("Item Information"), the finds ("Find"), the
// list of vouchers ("Other Activities") and the remarks ("FOOTER"). The
// browse list is the book's memos of the working branch, by date; it is
// read again after Add, Edit and Delete. The lists and the writes are
// programs/stock/godown_storage.h's.
//
// Keys (seen before the controls, the drop-down lists included): F2 add,
// F3 edit, F4 delete, PgUp/PgDn previous/next, Esc exit. Add, Edit and
// Delete need the rights "136", "146" and "1" of the menu id `gwdnstk`.
#include <QDialog>
#include <QGroupBox>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_storage.h"

namespace orv::forms::inv {

class gdwninvshow : public QDialog {
  Q_OBJECT
 public:
  gdwninvshow(Shell& shell, programs::stock::GodownBook book, QWidget* parent = nullptr);
  ~gdwninvshow() override;

  // The refresh the entry calls as it closes: memo list, headings, and the
  // memo at the present place of the browse list.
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
  void voucherChosen();

  // ---- state
  programs::stock::GodownBook book() const { return book_; }
  const std::vector<programs::stock::GodownStorageMemo>& memos() const { return list_; }
  std::size_t position() const { return pos_; }
  bool hasMemo() const { return pos_ < list_.size(); }
  const std::string& memoKey() const { return unq_; }
  const std::vector<programs::stock::GodownStorageLine>& lines() const { return lines_; }

  // ---- controls
  controls::lbl *lblfamily = nullptr, *lblbook = nullptr;
  controls::txt *txtdate = nullptr, *txtslno = nullptr, *txtparty = nullptr, *txtaddr = nullptr,
                *txtpsno = nullptr, *txtremark = nullptr, *txtremarkb = nullptr, *txttotal = nullptr,
                *txtfinddate = nullptr, *txtfindno = nullptr;
  QTabWidget *pages = nullptr, *sidepages = nullptr;
  controls::clist* lstitems = nullptr;
  controls::dropdownlst* cmbvouchers = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr, *cmdfirst = nullptr, *cmdlast = nullptr,
                *cmdprev = nullptr, *cmdnext = nullptr, *cmdprint = nullptr, *cmdexit = nullptr,
                *cmdfinddate = nullptr, *cmdfindno = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void build();
  void reload(const std::string& show);  // blank: the last memo
  void moveTo(std::size_t index);

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::stock::GodownBook book_;
  std::vector<programs::stock::GodownStorageMemo> list_;
  std::size_t pos_ = 0;
  std::string unq_;
  std::vector<programs::stock::GodownStorageLine> lines_;
};

// Opens the browser of a book modally.
void opengdwninvshow(Shell& shell, programs::stock::GodownBook book);
// The browser of the issues, as the menu's first button opens it.
void opengdwninvshowissues(Shell& shell);

}  // namespace orv::forms::inv
