#pragma once
// The sales analysis screens of the analysis menu, one screen built from a
// table of what each asks for: a period and the report's choices (book,
// product group, account group, make, party, model, salesman, areas), View
// and Exit. View writes the report's workbook and shows it; a refusal says
// why and writes nothing.
//   anagrpsal      "Group Wise Sales"
//   anaagmsal      "A/c Group Wise Sales"
//   anacmpmassal   "Company Party Wise Sales"
//   anamascmpsal   "Party/Company/Product Wise Sales"
//   anamascmpesn   "Party/Company/Product Wise Sales (<serial word> Wise)"
//   rptareacmpsales "Area / Company Wise Sales Report"
//   anaagtsal      "Sales Man/Company/Product Sales"
//   anaagtcoll     "Sales Man Wise Collecion"
#include <QCheckBox>
#include <QLabel>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/analysis.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

enum class SalesAnalysis {
  Group,         // anagrpsal
  AccountGroup,  // anaagmsal
  MakeParty,     // anacmpmassal
  PartyMake,     // anamascmpsal
  PartySerial,   // anamascmpesn
  Area,          // rptareacmpsales
  Salesman,      // anaagtsal
  Collection,    // anaagtcoll
};

class anasales : public controls::ExitOnlyDialog {
 public:
  anasales(Shell& shell, SalesAnalysis kind);
  // "View": false when a date was refused or nothing qualified (the
  // message said so).
  bool view();

  SalesAnalysis kind() const { return kind_; }

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  controls::dropdownlst* cmbbook = nullptr;    // Group, AccountGroup
  QCheckBox* chkgroup = nullptr;               // Group: "Model Group"
  controls::dropdownlst* cmbgroup = nullptr;   // Group
  controls::dropdownlst* cmbagm = nullptr;     // AccountGroup
  controls::dropdownlst* cmbmake = nullptr;    // MakeParty, Area
  controls::dropdownlst* cmbparty = nullptr;   // PartyMake, PartySerial
  QCheckBox* chkmodel = nullptr;               // PartySerial: "Model Wise"
  controls::dropdownlst* cmbmodel = nullptr;   // PartySerial
  controls::dropdownlst* cmbagent = nullptr;   // Salesman, Collection
  QCheckBox* chkcomm = nullptr;                // Salesman: "Commission Statement"
  controls::dropdownlst* lstarea = nullptr;    // Area: ticked areas
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  SalesAnalysis kind_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

// A master's rows by name as a list's cursor: `fields` (name first, code
// last) of the rows `keep` takes; and a list of such rows.
std::unique_ptr<engine::Cursor> masterRowsByName(Session& session, const char* alias, const std::string& cursor,
                                                 std::vector<engine::Field> fields,
                                                 const std::function<bool(engine::Table&)>& keep = {});
controls::dropdownlst* analysisPicker(QWidget* parent, const char* name,
                                      std::function<std::unique_ptr<engine::Cursor>(Session&)> source, int cols = 1,
                                      const char* widths = "300");
// A report screen's pick list of a master's rows by name: `fields` (name
// first, code last; a `tik` field shows the list's own ticks) of the rows
// `keep` takes; `cols` columns of `widths` shown.
controls::dropdownlst* analysisMasterList(QWidget* parent, const char* name, const char* alias,
                                          std::vector<engine::Field> fields,
                                          std::function<bool(Session&, engine::Table&)> keep = {}, int cols = 1,
                                          const char* widths = "300");

void openanagrpsal(Shell& shell);
void openanaagmsal(Shell& shell);
void openanacmpmassal(Shell& shell);
void openanamascmpsal(Shell& shell);
void openanamascmpesn(Shell& shell);
void openrptareacmpsales(Shell& shell);
void openanaagtsal(Shell& shell);
void openanaagtcoll(Shell& shell);

}  // namespace orv::forms::invr
