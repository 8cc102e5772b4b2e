#pragma once
// The demo company's vehicle register: a showroom godown, three bikes
// inspected and booked as opening stock on one opening-stock bill of the
// supplier (through the PDI entry's save), one of them sold by its chassis
// on the vehicle sales book, and another moved to the showroom by a
// chassis transfer. A user opens the register and follows the sold bike's
// purchase, sale and godown.
#include <string>
#include <vector>

namespace orv::programs::lines {

struct DemoPdi {
  std::string godown;                 // the showroom's code
  std::vector<std::string> vehicles;  // the three bikes' codes
  std::string bill;                   // the opening-stock bill
  std::string soldVehicle, invoice;
  std::string movedVehicle;
  std::string refusal;  // blank when all was saved
};

// Adds them to the demo installation in `dir`, after the demo's vehicles
// (the bike and the vehicle sales book `salesBook`).
DemoPdi postDemoPdi(const std::string& dir, const std::string& salesBook);

}  // namespace orv::programs::lines
