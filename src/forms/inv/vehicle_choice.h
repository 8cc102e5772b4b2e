#pragma once
// The make -> model -> vehicle lists of the vehicle dealer's side screens
// (cover notes, registrations) with the read-only PDI line: the models
// follow the make chosen, the vehicles the model chosen (PDI number shown,
// the first 20 characters of the chassis beside it, the serial code kept),
// and a vehicle chosen by the user gives its PDI line and its vehicle text
// (programs/lines/vehicle_details.h) to the screen.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "programs/lines/vehicle_details.h"

namespace orv::forms::inv {

class VehicleChoice {
 public:
  // Made on `parent` under the names cmbmake, cmbmodel, cmbpdi and txtpdiline;
  // `aliasPrefix` begins the lists' cursor aliases.
  VehicleChoice(QWidget* parent, const std::string& aliasPrefix);

  // A new entry: each list starts as the control starts without a value.
  void startNew();
  // Showing a stored row: the models of `make`, the vehicles of `model`,
  // each list on its stored code; the PDI line stays empty until the user
  // chooses a vehicle.
  void show(const std::string& make, const std::string& model, const std::string& vehicle);

  // The chosen codes (the stored ones while a stored row is shown).
  std::string makeCode() const { return make->seleval(); }
  std::string modelCode() const { return model->seleval(); }
  std::string vehicleCode() const { return vehicle->seleval(); }

  // After the user chose another vehicle: its details (nullopt when the code
  // is not found), the PDI line already shown.
  std::function<void(const std::optional<programs::lines::VehicleDetails>&)> chosen;

  controls::dropdownlst* make;
  controls::dropdownlst* model;
  controls::dropdownlst* vehicle;
  controls::txt* pdiline;

 private:
  void reloadModels();
  void reloadVehicles();
  void vehicleChanged();
  std::string makeShown_, modelShown_;
  bool loading_ = false;  // a stored row being shown: the hooks wait
};

}  // namespace orv::forms::inv
