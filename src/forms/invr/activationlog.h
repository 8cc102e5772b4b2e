#pragma once
// `activationlog` ("Activation Data") and `activationreport` ("Activation
// Report"): the SIM activations of a period with the three sheet imports,
// the refill of sold-to accounts from sales, the edit and delete of one
// row, and the report workbook (programs/registers/activation).
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/registers/activation.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class activationlog : public controls::ExitOnlyDialog {
 public:
  explicit activationlog(Shell& shell);
  // List Display: fills the list when both dates are set (within the year).
  void listDisplay();
  // The three imports; each asks for its file and "Import This Data".
  void importActivations();
  void importRetailers();
  void importPos();
  void updateFromSales();
  void save();
  void remove();
  void reports();
  // The picked row (the list's current one): its key, or "".
  const std::string& picked() const { return picked_; }
  const std::vector<programs::registers::ActivationRow>& rows() const { return rows_; }

  controls::date* period = nullptr;
  controls::btn* cmdlist = nullptr;
  controls::clist* lstact = nullptr;
  QRadioButton* optageing = nullptr;
  QRadioButton* optdoa = nullptr;
  QRadioButton* optretailer = nullptr;
  controls::btn* cmdactimport = nullptr;
  controls::btn* cmdretimport = nullptr;
  controls::btn* cmdposimport = nullptr;
  controls::btn* cmdfromsales = nullptr;
  controls::txt* txtretailer = nullptr;
  controls::txt* txtcity = nullptr;
  controls::dropdownlst* cmbsold = nullptr;
  controls::dropdownlst* cmbschto = nullptr;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmddelete = nullptr;
  controls::btn* cmdreports = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool periodSet(Date& from, Date& to) const;
  void enableEdit(bool on);
  void rowPicked();
  void select(const std::string& unq);
  std::optional<std::string> chooseSheet();
  bool confirmImport();

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::registers::ActivationRow> rows_;
  std::string picked_;
};

class activationreport : public controls::ExitOnlyDialog {
 public:
  explicit activationreport(Shell& shell);
  // View: the checks, then the workbook or "No Transaction Found".
  long view();

  controls::date* period = nullptr;
  QCheckBox* chksold = nullptr;
  controls::dropdownlst* cmbsold = nullptr;
  QCheckBox* chkschto = nullptr;
  controls::dropdownlst* cmbschto = nullptr;
  controls::txt* txtageing = nullptr;
  QComboBox* cmbtest = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openactivationlog(Shell& shell);
void openactivationreport(Shell& shell);

}  // namespace orv::forms::invr
