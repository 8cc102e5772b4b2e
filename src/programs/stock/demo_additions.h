#pragma once
// What the demo company adds for its stock reports, entered through the
// masters' saves and the document and line saves as a user would enter it:
// a second make and two product groups, a screen guard kept in boxes of 12
// pieces beside a piece pack, a price row for every product's pack, and a
// second branch with its own bill and invoice. Its documents come after the
// first month's, so the month's figures stay as they were.
#include <string>

namespace orv::programs::stock {

struct DemoAdditions {
  std::string make;                    // the second make's code
  std::string handsetGroup, accessoryGroup;
  std::string branch;                  // the second branch's code
  std::string screenGuard;             // the product kept in boxes
  std::string boxPack, piecePack;      // its two packs
  int priceRows = 0;                   // price rows saved, one a pack
  int documents = 0;                   // bills and invoices saved and posted
  std::string refusal;                 // what was refused, blank when all was saved
};

// Adds them to the demo installation in `dir` (built by data::buildDemo,
// with the documents of accounts::postDemoDocuments).
DemoAdditions postDemoAdditions(const std::string& dir);

// The screen guard's name in the product master.
inline constexpr const char* kDemoScreenGuard = "SCREEN GUARD";

}  // namespace orv::programs::stock
