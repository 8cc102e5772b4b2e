#pragma once
// `i_mas` "Insurance Master": the firm's policies by name (menu id
// `insmas`), the chosen one's details beside the list, and "Add (F2)",
// "Edit (F3)", "Del (F4)", "Exit". Each button checks the user's right
// first; a policy with premium payments is not deleted.
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::forms::insure {

class i_mas : public QDialog {
  Q_OBJECT
 public:
  explicit i_mas(Shell& shell, QWidget* parent = nullptr);
  void add();
  void edit();
  void del();
  // Reads the policies again and stands on the first by name.
  void rebuild();
  void selectRow(int row);
  // The chosen policy's code; blank when the master is empty.
  std::string current() const;
  const std::vector<programs::insurance::Policy>& rows() const { return rows_; }
  // The detail box of a field ("name", "policytype", "remark2" ...).
  controls::txt* shown(const std::string& field) const;

  controls::lbl* lblheading;
  controls::clist* lstpolicy;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openEntry(bool adding);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::insurance::Policy> rows_;
  std::vector<std::pair<std::string, controls::txt*>> shown_;
  int at_ = -1;
};

// The captions of the stored letters, as the browser shows them.
std::string policyTypeCaption(char policytype);
std::string installmentCaption(char insttype);

void openi_mas(Shell& shell);

}  // namespace orv::forms::insure
