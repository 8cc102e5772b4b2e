#pragma once
// The demo company's handset coming back: one of the serial-kept handsets
// the demo bought in and sold is returned by its buyer on a party credit
// note, as a user enters it -- the note saved, the return line saved, the
// serial picked from those a sale took out, the line linked to the bill
// that sold it, the note totalled and posted.
#include <string>

namespace orv::programs::lines {

struct DemoHandsetReturn {
  std::string note;      // the note's key
  std::string line;      // the return line
  std::string serial;    // the handset's serial code
  std::string bill;      // the bill number linked
  double stockAfter = 0; // the serial's stock after the return (1)
  std::string refusal;   // blank when all was saved
};

// Adds it to the demo installation in `dir` (after the demo's documents
// and notes).
DemoHandsetReturn postDemoHandsetReturn(const std::string& dir);

}  // namespace orv::programs::lines
