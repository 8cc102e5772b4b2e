#pragma once
// The unit list `masunitconv` ("UNIT CONVERSION MASTER", menu id `unitconmas`).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <string>
#include <vector>
#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class masunitconv : public QDialog, public CodeList {
 public:
  explicit masunitconv(Shell& shell);
  void rebuild() override;
  void setCurrent(int row);
  const std::vector<std::string>& units() const { return codes_; }
  // The panel: a factor's text ("In Liters" ...) and its mode text.
  std::string factorShown(int kind) const;
  std::string modeShown(int kind) const;

  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void showCurrent();
  void runEntry(controls::MasterCall& call) override;
  void deleteRow(const std::string& code) override;
  void keyPressEvent(QKeyEvent* e) override;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::array<QLabel*, 10> factors_{}, modes_{};
  QLabel *name_, *base_;
  std::array<QRadioButton*, 10> minor_{};
};

// The main menu's `unitconmas`.
void openmasunitconv(Shell& shell);

}  // namespace orv::forms::masters
