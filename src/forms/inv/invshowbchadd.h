#pragma once
// The serial list `invshowbchadd` of one line: its serial rows (serial,
// reference, quantity) with the counters "QTY. ENTERED" and "OF TOTAL QTY".
// Add (F2) picks a serial (`invbchadd`) or, on purchase books and opening
// stock (and for products whose serials are ignored on purchase) unless
// SELEBCHPUR is on, types new ones into the serial master; Edit (F3) changes
// the chosen row through the pick under the edit right "146"; Del (F4)
// deletes it after asking, under the delete right "1" (rights of the
// document's menu id; a refusal says "You are not authorized"). Exit
// (Esc) leaves only when the rows match the line's count; F10 leaves at once.
// Every row moves its stock when it is written: leaving never undoes one.
// The count is of the rows' quantities against the line's (a row of 3
// counts 3); F10 leaves without it but warns when it differs.
#include <QDialog>
#include <QLabel>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "forms/inv/invbchadd.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

class invshowbchadd : public QDialog {
  Q_OBJECT
 public:
  // `call`: the line (unq21, eunq21, prd21) and its count nos21.
  invshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call,
                QWidget* parent = nullptr);

  void addRow();
  void editRow();
  void deleteRow();
  // Exit: the count check; true when the list closed.
  bool exitList();
  // F10: leaves without the count check, warning when the count differs.
  void leaveAtOnce();
  void reload();
  int rows() const;
  // The rows' quantity, signs aside: what the count checks (a row of 3
  // counts 3).
  int counted() const;

  controls::clist* lstserials;
  QLabel *lblentered, *lbltotal;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool typeNewSerials();
  bool askCompleted();

  Shell& shell_;
  programs::inv::DocumentContext context_;
  SerialPickCall call_;
  controls::ScreenContext ctx_;
  std::vector<std::string> keys_;   // erunq of the listed rows
  std::vector<std::string> serials_;
  bool ignoredOnPurchase_ = false;
  int counted_ = 0;
  std::string current_;  // the row last changed, highlighted again
};

// Opens the list; shown empty, it starts Add by itself first. On a note
// (SCR, PCR) it opens the note's list, which does not.
void openinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call);
// The return lines' lists `scrinvshowbchadd` (party, SCR: the pick
// `scrinvbchadd` offers the serials sold out) and `pcrinvshowbchadd`
// (supplier, PCR: `invbchadd`, the serials not sold); the same screen, the
// context's book choosing. Opened empty it waits for Add.
void openscrinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call);
inline void openpcrinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context,
                                 const SerialPickCall& call) {
  openscrinvshowbchadd(shell, context, call);
}

}  // namespace orv::forms::inv
