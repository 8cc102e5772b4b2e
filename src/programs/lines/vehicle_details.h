#pragma once
// What the side screens of a vehicle dealer (cover notes, registrations,
// their registers) show of one vehicle of the serial master: the vehicles
// of a model to choose from, the PDI line and the vehicle text written into
// the note ("Chessis:" + chassis + ",   Engine:" + engine + ",   Colour:" +
// colour, each trimmed). The makes and models are the register's lists
// (registerMakes, registerModels).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::lines {

// One vehicle of the serial master as these screens show it.
struct VehicleDetails {
  std::string code;     // mbatch.code
  long long pdiNo = 0;  // `pdino`
  std::string pdiDate;  // yyyymmdd or blank
  std::string chassis, engine, colour;
};

// The vehicle text: "Chessis:" + chassis + ",   Engine:" + engine +
// ",   Colour:" + colour, each trimmed.
std::string vehicleText(const VehicleDetails& vehicle);
// The PDI line: the PDI number + ",  DATE:" + the PDI date as dd/mm/yyyy
// (blank for no date).
std::string pdiLine(const VehicleDetails& vehicle);

// The vehicle `code` of the serial master; nullopt when it is not there
// (or the code is blank).
std::optional<VehicleDetails> vehicleDetails(Session& session, std::string_view code);

// The vehicles of `product`, ordered by PDI number, then chassis.
std::vector<VehicleDetails> vehiclesOfModel(Session& session, std::string_view product);

}  // namespace orv::programs::lines
