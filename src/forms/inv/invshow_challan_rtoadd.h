#pragma once
// `invshow_challan_rtoadd` ("Item Modification Window"): the on-road charges
// of a sales invoice or a delivery challan (R.T.O., insurance, fees, wallet,
// hypothecation and one other charge, each with its amount, date, number and
// account), the on-road price and the down payment. Save writes them to the
// document (an invoice's also to its challans) and posts the charges again
// under the document's key; Exit or Esc leaves without saving. Opened by the
// document browser's "Contra".
#include <QComboBox>
#include <QDialog>
#include <array>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"
#include "programs/posting/registration_charges.h"

namespace orv::forms::inv {

class invshow_challan_rtoadd : public QDialog {
 public:
  // `unq21` the document's key; a challan when the context is one.
  invshow_challan_rtoadd(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21);

  // Writes and posts; closes the window when saved. False (the message
  // shown, the window open) when refused.
  bool save();
  programs::posting::OnRoadEntry entry();

  struct Row {
    controls::txt *amount, *date, *number;
    controls::dropdownlst* account;
  };
  std::array<Row, 6> rows;
  QComboBox* othside;
  controls::txt *txtonroad, *txtdownpay;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showEntry(const programs::posting::OnRoadEntry& e);
  Shell& shell_;
  programs::inv::DocumentContext context_;
  std::string unq_;
  controls::ScreenContext ctx_;
};

void openinvshow_challan_rtoadd(Shell& shell, const programs::inv::DocumentContext& context,
                                const std::string& unq21);

}  // namespace orv::forms::inv
