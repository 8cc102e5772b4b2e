#pragma once
// The chassis transfer entry `invshowgdwntr_add` ("Godown Transfer"): the
// serial number, the date, the godowns From and To, the make, the model
// ("Modal") and the vehicle ("PDI"), which lists only the model's vehicles
// standing in From at the date (and an edited transfer's own vehicle).
// After a new transfer the entry is refreshed for the next; an edited
// transfer closes it. Esc is Exit.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/chassis_transfer.h"

class QLabel;

namespace orv::forms::inv {

// The browser's hand-over: `addmode` and `unq21` ("..." for a new one).
struct TransferCall {
  bool addmode = true;
  std::string unq21 = "...";
};

class invshowgdwntr_add : public QDialog {
  Q_OBJECT
 public:
  invshowgdwntr_add(Shell& shell, TransferCall call, QWidget* parent = nullptr);

  bool save();
  // The vehicle list again, for the model, From and date shown.
  void vehiclesAgain();
  // Leaving the vehicle list: "Chessis Details".
  void showDetails();
  programs::stock::TransferEntry entry() const;
  const std::string& lastSaved() const { return lastSaved_; }

  controls::txt *txtslno, *txtdate;
  controls::dropdownlst *cmbfrom, *cmbto, *cmbmake, *cmbmodel, *cmbpdi;
  QLabel *lbldetail1, *lbldetail2;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void prepare();
  std::string editUnq() const { return call_.addmode ? std::string() : call_.unq21; }
  Shell& shell_;
  TransferCall call_;
  controls::ScreenContext ctx_;
  std::string make_, model_, from_, date_, lastSaved_;
};

void openinvshowgdwntr_add(Shell& shell, const TransferCall& call);

}  // namespace orv::forms::inv
