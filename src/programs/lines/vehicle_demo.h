#pragma once
// The demo company's vehicles, entered as a user enters them: a vehicle
// sales book and a vehicle purchase book (book type 4), a bike kept per
// serial, a purchase of three new bikes typed in the vehicle details
// window, and the sale of one of them chosen by its chassis, after which
// the chassis list leaves it out.
#include <string>
#include <vector>

namespace orv::programs::lines {

struct DemoVehicles {
  std::string salesBook, purchaseBook;
  std::string product;                 // the bike
  std::vector<std::string> vehicles;   // the three bikes' serial codes
  std::string soldVehicle;             // the one sold
  int offeredAfterSale = 0;            // what the chassis list then offers
  std::string refusal;                 // blank when all was saved
};

// Adds them to the demo installation in `dir` (after the demo's documents).
DemoVehicles postDemoVehicles(const std::string& dir);

// The bike's name in the product master.
inline constexpr const char* kDemoBike = "CITY BIKE 110";

}  // namespace orv::programs::lines
