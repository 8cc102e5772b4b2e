#pragma once
// `s_bkslc` "Demat A/c Selection": the demat accounts by name; "Continue"
// (enabled once one is chosen) opens the share document browser of the
// menu's type for it, and the selection comes back after it for another
// account; "Exit" closes.
#include <QComboBox>
#include <QDialog>

#include "controls/btn.h"
#include "forms/dispatch.h"

namespace orv::forms::shares {

class s_bkslc : public QDialog {
 public:
  explicit s_bkslc(Shell& shell);
  QComboBox* cbodemat = nullptr;
  controls::btn *cmdcontinue = nullptr, *cmdexit = nullptr;
  void proceed();  // "Continue"

 private:
  Shell& shell_;
  std::string type_;
};

// Opened from the main menu ("shrpur", "shrstkin", "shrstkout").
void opens_bkslc(Shell& shell);

}  // namespace orv::forms::shares
