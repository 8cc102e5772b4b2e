#pragma once
// The godown register entry `invgodownprdadd` ("Item Window"): one unit
// into the browser's godown (GIN: its serial typed) or out of it (GOUT: one
// of the godown's inward units of the model chosen from the unit list).
// Opened to add it stays open after each save with its values for the next
// unit, the browser's grid rebuilt behind it; opened to edit it closes
// after the save. Esc is Exit.
#include <QDialog>
#include <functional>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_register.h"

class QLabel;

namespace orv::forms::inv {

// The browser's hand-over: `addmode21`, `unq21` ("zzz" for a new row),
// `godowncd21`, `godowntype21`, the menu id for the rights, the make of
// the browser's current row for a new row, and the grid's rebuild.
struct GodownEntryCall {
  bool addmode21 = true;
  std::string unq21 = "zzz";
  std::string godowncd21;
  programs::stock::GodownKind godowntype21 = programs::stock::GodownKind::Inward;
  std::string menuid1;
  std::string make;
  std::function<void()> saved;
};

class invgodownprdadd : public QDialog {
  Q_OBJECT
 public:
  invgodownprdadd(Shell& shell, GodownEntryCall call, QWidget* parent = nullptr);

  // "Save": true when the row was written.
  bool save();
  // Leaving the model list: the unit list again (GOUT).
  void modelLeft();
  // Leaving the unit list: its colour into "Color".
  void unitLeft();
  programs::stock::GodownEntry entry() const;
  bool outward() const { return call_.godowntype21 == programs::stock::GodownKind::Outward; }
  const std::string& lastSaved() const { return lastSaved_; }

  controls::txt* txtdate;
  controls::dropdownlst* cmbmake;
  controls::dropdownlst* cmbmodel;
  controls::txt* txtserial;
  controls::dropdownlst* cmbunit;
  controls::txt *txtqty, *txtperson, *txttaxi, *txtmobile, *txtgrcon, *txtcolor;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load();
  void focusOn(programs::stock::GodownField field);
  Shell& shell_;
  GodownEntryCall call_;
  controls::ScreenContext ctx_;
  std::string make_, model_, lastSaved_;
};

void openinvgodownprdadd(Shell& shell, const GodownEntryCall& call);

}  // namespace orv::forms::inv
