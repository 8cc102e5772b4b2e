/*
 * Keeps three dependent pick lists and a read-only text line in step. The model and vehicle lists
 * are filled by callbacks that read makeShown_ and modelShown_, so those members must be set
 * before a dependent list is refilled. A user's change runs down the chain through reloadModels,
 * reloadVehicles and vehicleChanged, which looks up the details and calls `chosen`. While loading_
 * is set the change hooks do nothing, so startNew and show can set the lists one by one.
 */
#include "forms/inv/vehicle_choice.h"

#include "engine/table.h"
#include "programs/lines/vehicle_register.h"

namespace orv::forms::inv {

namespace pl = programs::lines;

namespace {

// Rows arrive as code and name, but the cursor puts the name first. codeWidth sizes the code
// column: 3 for makes, 6 for models.
std::unique_ptr<engine::Cursor> namesCursor(const std::vector<pl::CodeName>& rows, int codeWidth) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', codeWidth, 0}});
  for (const auto& [code, name] : rows) out->appendRecord({{"name", engine::Value(name)}, {"code", engine::Value(code)}});
  out->goTop();
  return out;
}

}  // namespace

VehicleChoice::VehicleChoice(QWidget* parent, const std::string& aliasPrefix) {
  make = new controls::dropdownlst(parent, "cmbmake");
  make->source = [](Session& s) { return namesCursor(pl::registerMakes(s), 3); };
  make->ialias = aliasPrefix + "make";
  make->setMinimumWidth(220);
  model = new controls::dropdownlst(parent, "cmbmodel");
  model->source = [this](Session& s) { return namesCursor(pl::registerModels(s, makeShown_), 6); };
  model->ialias = aliasPrefix + "model";
  model->setMinimumWidth(220);
  vehicle = new controls::dropdownlst(parent, "cmbpdi");
  vehicle->source = [this](Session& s) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"pdino", 'C', 7, 0}, {"chassis", 'C', 20, 0}, {"code", 'C', 9, 0}});
    for (const pl::VehicleDetails& v : pl::vehiclesOfModel(s, modelShown_))
      out->appendRecord({{"pdino", engine::Value(std::to_string(v.pdiNo))},
                         {"chassis", engine::Value(v.chassis.substr(0, 20))},
                         {"code", engine::Value(v.code)}});
    out->goTop();
    return out;
  };
  vehicle->ialias = aliasPrefix + "pdi";
  vehicle->iorder = "pdino";
  vehicle->cols = 2;
  vehicle->colwidth = "70,170";
  vehicle->setMinimumWidth(220);
  pdiline = new controls::txt(parent, "txtpdiline");
  pdiline->setReadOnly(true);
  pdiline->setFocusPolicy(Qt::NoFocus);
  pdiline->setMinimumWidth(220);

  make->interchange = [this] {
    if (!loading_) reloadModels();
  };
  model->interchange = [this] {
    if (!loading_) reloadVehicles();
  };
  vehicle->interchange = [this] {
    if (!loading_) vehicleChanged();
  };
}

void VehicleChoice::reloadModels() {
  // Choosing the same make again keeps the model and vehicle already chosen.
  if (make->seleval() == makeShown_) return;
  makeShown_ = make->seleval();
  model->setSourcetype(3);
  model->setSelevalNew("");
  reloadVehicles();
}

void VehicleChoice::reloadVehicles() {
  // An unchanged model is skipped only once the vehicle list has a source type; at 0 the list is
  // still filled.
  if (model->seleval() == modelShown_ && vehicle->sourcetype() != 0) return;
  modelShown_ = model->seleval();
  vehicle->setSourcetype(3);
  vehicle->setSelevalNew("");
  vehicleChanged();
}

void VehicleChoice::vehicleChanged() {
  const std::optional<pl::VehicleDetails> v = pl::vehicleDetails(controls::ScreenContext::of(vehicle).session(),
                                                                 vehicle->seleval());
  // A code that finds nothing empties the line, so no earlier vehicle's text stays.
  pdiline->setText(v ? QString::fromStdString(pl::pdiLine(*v)) : QString());
  if (chosen) chosen(v);
}

void VehicleChoice::startNew() {
  loading_ = true;
  make->setSourcetype(3);
  make->setSelevalNew("");
  makeShown_ = make->seleval();
  model->setSourcetype(3);
  model->setSelevalNew("");
  modelShown_ = model->seleval();
  vehicle->setSourcetype(3);
  vehicle->setSelevalNew("");
  loading_ = false;
  // Called directly once loading_ is off, since the hooks were held back during the reset.
  vehicleChanged();
}

void VehicleChoice::show(const std::string& makeCode, const std::string& modelCode, const std::string& vehicleCode) {
  loading_ = true;
  make->setSourcetype(3);
  make->setSeleval(makeCode);
  // Set before the models are refilled, so that they belong to the stored make; modelShown_ does
  // the same for the vehicles. Unlike startNew, this method does not call `chosen`.
  makeShown_ = makeCode;
  model->setSourcetype(3);
  model->setSeleval(modelCode);
  modelShown_ = modelCode;
  vehicle->setSourcetype(3);
  vehicle->setSeleval(vehicleCode);
  pdiline->clear();
  loading_ = false;
}

}  // namespace orv::forms::inv
