#pragma once
// `inv/rto`: "VEHICLE REGISTRATION", the browser of the registrations (menu
// id `vrtoreg`): the list (page "Reg.No List") and the selected one's details
// (page "Registration Details"), "Add (F2)", "Edit (F3)", "Del (F4)",
// "Exit"; in the list Space flips the posting of the selected registration
// and F10, after its question, of every registration.
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/posting/registration_posting.h"

namespace orv::forms::inv {

class rto : public QDialog {
  Q_OBJECT
 public:
  explicit rto(Shell& shell, QWidget* parent = nullptr);

  void add();
  void edit();
  void del();
  void togglePosting();
  void toggleAll();
  void reload();
  void selectRow(int row);
  std::string current() const { return unq21_; }
  const std::vector<programs::posting::RegistrationRow>& rows() const { return rows_; }
  std::map<std::string, controls::txt*> details;

  controls::lbl* lblheading;
  QTabWidget* pages;
  controls::clist* lstregs;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDetails();
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::posting::RegistrationRow> rows_;
  std::string remembered_;
  std::string unq21_;
};

void openrto(Shell& shell);

}  // namespace orv::forms::inv
