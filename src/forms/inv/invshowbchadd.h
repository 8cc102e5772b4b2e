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
  void reload();
  int rows() const;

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
};

// Opens the list; shown empty, it starts Add by itself first.
void openinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call);

}  // namespace orv::forms::inv
