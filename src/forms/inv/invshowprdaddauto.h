#pragma once
// The vehicle line entry `invshowprdaddauto` ("Item Modification Window")
// of the vehicle books: the model (serial-tracked products), pack, unit and
// tax category, the chassis list of the vehicles the book may take, and
// the figures; saved through the vehicle save (programs/lines/
// vehicle_lines.h). On purchase bills and opening stock with PDIENABLE off
// the vehicles are typed in the vehicle details window; under KQ1110 the
// multiple chassis pick `invautosalebchadd` chooses several at once. Esc
// is Exit, which writes nothing.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/line_screen_parts.h"
#include "programs/inv/document_context.h"
#include "programs/lines/vehicle_lines.h"

namespace orv::forms::inv {

// The vehicle details window: one row per vehicle, cells taken as
// vehicleCellValue keeps them (a refused text leaves the cell as it was);
// Ctrl+W keeps the rows, Esc leaves without them. Under KQ1108 the PDI
// columns are left out.
class VehicleDetailsWindow : public QDialog {
  Q_OBJECT
 public:
  VehicleDetailsWindow(std::vector<programs::lines::NewVehicle> rows, bool pdiColumns, QWidget* parent = nullptr);
  std::vector<programs::lines::NewVehicle> rows() const;
  // Types `text` into row `row`'s cell; false when the cell refused it.
  bool typeCell(int row, programs::lines::VehicleCell cell, const std::string& text);
  QTableWidget* grid;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int columnOf(programs::lines::VehicleCell cell) const;
  std::vector<programs::lines::VehicleCell> cells_;
  std::vector<programs::lines::NewVehicle> rows_;
  bool filling_ = false;
};
inline constexpr const char* kVehicleDetailsCaption =
    "Vehicle Details (Chassis & Engine No) To Save [CTRL+W], Exit Without Save [ESC]";

class invshowprdaddauto : public line_parts::LineDialog {
  Q_OBJECT
 public:
  invshowprdaddauto(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call,
                    QWidget* parent = nullptr);
  ~invshowprdaddauto() override;

  // "Save": the details window or the pick where the way asks, then the
  // vehicle save. True when lines were written.
  bool save();
  void modelLeft();
  void packLeft();
  void taxLeft();
  void rateAgain();
  void amountAgain();
  // The price list of the model and pack read again (newest first); a row
  // chosen by the user (or the newest, in add mode, when the pack is left)
  // gives the VAT-paid rate and the rate.
  void loadPrices();
  void applyPrice(int row);

  // The windows the save opens; tests put their own in their place. The
  // details window returns nullopt for Esc; the pick the ticked vehicles.
  std::function<std::optional<std::vector<programs::lines::NewVehicle>>(std::vector<programs::lines::NewVehicle>, bool)>
      detailsWindow;
  std::function<std::vector<std::string>(const std::vector<programs::lines::OfferedVehicle>&)> pickWindow;

  programs::lines::VehicleLineEntry entry() const;
  const std::vector<std::string>& savedLines() const { return savedLines_; }

  controls::dropdownlst *cmbmodel, *cmbpack, *cmbunit, *cmbtax, *cmbchassis, *cmbdisctype, *cmbschtype;
  controls::txt *txtqty, *txtnetrate, *txtrate, *txtamt, *txtdisc, *txtsch, *txtcst, *txtvat, *txtdp;
  QCheckBox* chkapply;
  QLabel *lblstock, *lblserial, *lbldp;
  controls::clist* lstprices;
  controls::btn *cmdsave, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // F2 (a new vehicle) and F3 (the chosen one) on the chassis list: the
  // serial master entry for the line's model and pack, except on sales
  // invoices and challans; the list is read again after.
  void vehicleMaster(bool add);
  void loadEdited();
  void focusOn(const std::string& control);
  std::string headerField(const char* field) const;
  std::string firstPriceRow() const;
  Decimal categoryRate(const char* field) const;
  Shell& shell_;
  programs::inv::DocumentContext context_;
  LineHandOver call_;
  controls::ScreenContext ctx_;
  programs::lines::VehicleWay way_;
  std::string storedProduct_, storedVehicle_;
  std::vector<std::string> savedLines_;
  std::vector<programs::lines::NewVehicle> typed_;
  std::vector<std::string> priceCodes_;
  bool loadingPrices_ = false;
};

// Opens the screen modally on the document and line of `call`.
void openinvshowprdaddauto(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);

}  // namespace orv::forms::inv
