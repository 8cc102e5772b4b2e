#pragma once
// `invshowadd_ewaybill_proc`: the form "Consignee Details for EWAY Bill" of
// the document browser's "Eway Bill Details": the consignee record of one
// invoice or challan (programs/print/consignee.h).
#include <QDialog>
#include <array>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/print/consignee.h"

namespace orv::forms::inv {

struct ConsigneeHandover {
  std::string unq21, bkcode21, bksub = "SLI";
  std::string menuid = "salinv";  // the browser's menu id, whose edit right a save needs
};

class invshowadd_ewaybill_proc : public QDialog {
 public:
  invshowadd_ewaybill_proc(Shell& shell, const ConsigneeHandover& handover);

  // Save: writes the record and closes; false (the form stays) when refused.
  bool save();

  controls::txt *txtname, *txtadd1, *txtadd2, *txtadd3, *txtcity, *txtphone, *txtstation,
      *txtstate, *txtstatec, *txtgstin, *txtpin, *txtkms;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  ConsigneeHandover handover_;
  controls::ScreenContext ctx_;
};

void openinvshowadd_ewaybill_proc(Shell& shell, const ConsigneeHandover& handover);

}  // namespace orv::forms::inv
