#pragma once
// `accshow`: the browser of one cash or bank book. Lists the book's rows of
// a period with their running balances (worked out in memory: viewing
// writes nothing), shows the chosen voucher in full, and adds, edits,
// deletes and prints vouchers, sets a bank voucher's clearing date, finds a
// date or a number, shows any account's ledger beside the list and opens
// the list of the rows at which a cash book runs below zero.
//
// Keys: F2 add, F3 edit, F4 delete (while the button is enabled), F10 the
// clearing date (bank books), Esc exit.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/acc/accshowadd.h"
#include "forms/dispatch.h"
#include "programs/vouchers/book_view.h"

namespace orv::forms::acc {

class accshow : public QDialog {
 public:
  // `book`: bk21, the book's code.
  accshow(Shell& shell, const std::string& book, QWidget* parent = nullptr);

  // The listing (at opening, "Re-Load", after every change), positioned on
  // the current voucher key, else on the last row.
  void list();
  // The chosen row into the voucher panel.
  void rowChosen();
  void add();
  void edit();
  void del();
  void setClearing();
  void print();
  void negative();
  bool findDate();
  bool findNumber();
  void ledgerToggle();
  void ledgerView();

  const programs::vouchers::BookListing& listing() const { return listing_; }
  // The chosen row, std::nullopt when the list is empty.
  std::optional<programs::vouchers::BookRow> chosen() const;
  const std::string& currentKey() const { return currentKey_; }
  bool openBook() const { return openBook_; }
  bool clearingOrder() const;
  bool contraBlinking() const { return blink_.isActive(); }

  // What the browser opens; tests replace them.
  std::function<void(const VoucherCall&)> openEntry;      // accshowadd
  std::function<void(const VoucherCall&)> openEntryMode;  // accemode
  std::function<void(const std::string& book)> openNegative;  // accbalnegative

  controls::lbl *lblhead, *lblcontra, *lblopening, *lblclosing, *lblclrdate;
  controls::txt *txtfrom, *txtto, *txtclrdate, *txtfinddate, *txtfindno, *txtledfrom, *txtledto;
  QCheckBox* chkfilter;
  controls::dropdownlst *cmbfilter, *cmbledacc;
  QButtonGroup* optorder = nullptr;  // 1 accounts date, 2 bank clearing date
  QWidget* orderbox;
  controls::clist *lstbook, *lstledger;
  QTabWidget* pages;  // the voucher, Find, A/c Ledger
  QWidget *pgvoucher, *pgfind, *pgledger, *ledgerbox;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdprint, *cmdnegative, *cmdreload, *cmdset, *cmdexit, *cmdfinddate,
      *cmdfindno, *cmdarrow, *cmdledview;
  // The voucher panel's values, by caption.
  std::map<std::string, controls::lbl*> panel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string menuId() const;  // cashbk or bankbk
  VoucherCall call(bool adding, const std::string& key, bool receipt);
  bool refused(programs::vouchers::BookAction action, const programs::vouchers::BookRow& row);
  void moveTo(int index);

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string book_;
  bool bank_ = false;
  bool openBook_ = false;
  std::string currentKey_;
  programs::vouchers::BookListing listing_;
  QTimer blink_;
  bool blinkOn_ = false;
};

void openaccshow(Shell& shell, const std::string& book);

}  // namespace orv::forms::acc
