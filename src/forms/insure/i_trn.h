#pragma once
// `i_trn` "Insurance Payment" (menu id `instrn`): the premium payments one
// at a time in date order, the last shown first, with "Add (F2)", "Edit
// (F3)", "Del (F4)", "Prev. (PgUp)", "Next (PgDwn)" and "Exit". Add, Edit
// and Del check the user's right first, as every write does.
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::forms::insure {

class i_trn : public QDialog {
  Q_OBJECT
 public:
  explicit i_trn(Shell& shell, QWidget* parent = nullptr);
  void add();
  void edit();
  void del();
  void prev();
  void next();
  // Reads the payments again and shows the one of key `unq`, else the last.
  void reload(const std::string& unq = {});
  // The key of the payment shown; blank when none is.
  std::string current() const;
  const std::vector<programs::insurance::PaymentRow>& rows() const { return rows_; }

  controls::txt *txtpolicy, *txtcompany, *txtdate, *txtpaymode, *txtamt, *txtprecno, *txtchqno, *txtchqdate,
      *txtbank, *txtdesa, *txtdesb;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdprev, *cmdnext, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void show(int at);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::insurance::PaymentRow> rows_;
  int at_ = -1;
};

void openi_trn(Shell& shell);

}  // namespace orv::forms::insure
