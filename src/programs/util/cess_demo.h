#pragma once
// The demo company's cess: a GST tax category that carries a cess, and two
// credit invoices of the sales book with lines of it, saved, totalled and
// posted as the entry screens do; their summary rows then hold the lines'
// cess, so the cess update finds nothing to change there.
#include <string>

namespace orv::programs::util {

struct DemoCess {
  std::string category;             // the new category's code
  std::string firstBill, secondBill;  // the invoices' keys
  std::string refusal;              // blank when all was saved
};

// Adds them to the demo installation in `dir` (after its documents).
DemoCess postDemoCess(const std::string& dir);

}  // namespace orv::programs::util
