#pragma once
// `inv/rtorcadd`: "RTO REGISTRATION RECEIPTS", the entry of one buyer's
// receipt for a registration (add or edit); its link to a registration is
// the registration's to change.
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/rtoadd.h"

namespace orv::forms::inv {

class rtorcadd : public QDialog {
  Q_OBJECT
 public:
  rtorcadd(Shell& shell, const RegistrationHandOver& handOver, QWidget* parent = nullptr);
  bool refused() const { return refused_; }
  bool save();
  const RegistrationHandOver& handOver() const { return handOver_; }

  controls::txt *txtrecno, *txtdate, *txtamt;
  controls::dropdownlst* cmbparty;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void prepareNew();
  Shell& shell_;
  controls::ScreenContext ctx_;
  RegistrationHandOver handOver_;
  std::string registration_;  // the stored link, kept by an edit
  bool refused_ = false;
};

RegistrationHandOver openrtorcadd(Shell& shell, const RegistrationHandOver& handOver);

}  // namespace orv::forms::inv
