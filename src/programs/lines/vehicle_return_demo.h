#pragma once
// The demo company as a vehicle dealer (business type 4, division 2): a
// bike the demo sold by its chassis comes back from its buyer on a party
// credit note, entered as a user enters it on the vehicle return line --
// the note saved, the line saved with the chassis picked from those out on
// a sale and the sales bill typed, the note totalled and posted -- and the
// chassis is in stock again.
#include <string>

namespace orv::programs::lines {

struct DemoVehicleReturn {
  std::string note;        // the note's key
  std::string line;        // the return line
  std::string chassis;     // the bike's serial code
  std::string bill;        // the sales bill typed on the line
  double stockAfter = 0;   // the chassis' stock after the return (1)
  std::string refusal;     // blank when all was saved
};

// Makes the demo installation in `dir` a vehicle dealer and adds the
// return (after the demo's vehicles).
DemoVehicleReturn postDemoVehicleReturn(const std::string& dir);

}  // namespace orv::programs::lines
