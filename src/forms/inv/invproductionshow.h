#pragma once
// The production browser `invproductionshow`: the production receipts of
// book PRP of every branch, one at a time, by date and number, with the
// shown receipt's finished lines and the raw material of the selected line.
// Through it receipts are added and edited (the entry screen
// `invproductionshowadd`), deleted with their stock effects reversed,
// found by date or number and renumbered (R.Gen, which then closes the
// browser). "Prod. Sheet" opens the production sheet. The list is a
// snapshot taken at opening and after every add, edit and delete; the
// deletes and the renumbering read the stored rows under their own locks
// (programs/production).
//
// Keys: F2 add, F3 edit, F4 delete, PgUp/PgDn previous/next, Esc exit.
#include <QDialog>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/production/production.h"

namespace orv::forms::inv {

class invproductionshow : public QDialog {
  Q_OBJECT
 public:
  invproductionshow(Shell& shell, QWidget* parent = nullptr);
  ~invproductionshow() override;

  // The list again; the receipt `unq` shown (the last when blank or gone).
  void rebuild(const std::string& unq = "");
  void showReceipt(std::size_t position);

  void first();
  void last();
  void prev();
  void next();
  bool findDate();
  bool findNumber();
  void add();
  void edit();
  void del();
  void renumber();
  void sheet();
  void exitScreen();

  const programs::inv::DocumentContext& context() const { return ctx_; }
  const std::vector<programs::production::Receipt>& receipts() const { return list_; }
  std::size_t position() const { return pos_; }
  bool hasReceipt() const { return pos_ < list_.size(); }
  const std::string& shownUnq() const { return unq_; }
  const std::string& selectedEunq() const { return eunq_; }

  controls::lbl *lblbook, *lblhead;
  QTabWidget* pages;
  controls::txt *txtmemono, *txtdate, *txtfinddate, *txtfindno;
  controls::clist *lstprod, *lstraw;
  controls::btn *cmdfinddate, *cmdfindno, *cmdsheet, *cmdadd, *cmdedit, *cmddel, *cmdfirst, *cmdlast, *cmdprev,
      *cmdnext, *cmdrgen, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fillLines();
  void fillRaw();
  Shell& shell_;
  controls::ScreenContext screen_;
  programs::inv::DocumentContext ctx_;
  std::vector<programs::production::Receipt> list_;
  std::vector<std::string> lineKeys_;
  std::size_t pos_ = 0;
  std::string unq_, eunq_;
};

// The main menu's recprod.
void openinvproductionshow(Shell& shell);

}  // namespace orv::forms::inv
