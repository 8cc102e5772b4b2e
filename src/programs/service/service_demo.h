#pragma once
// The demo's handset through the service centre: the handset a buyer
// returned on a party note goes the whole warranty round, each memo saved
// as the memo screens save it (header, line, its IMEI, the recalculation):
// received from the retailer (WRR), issued to its supplier (WCI), received
// back with the supplier's challan (WCR) and issued back to the retailer
// (WRI). A handset is kept per serial, so no memo moves stock.
#include <string>
#include <vector>

namespace orv::programs::service {

struct DemoServiceRound {
  std::vector<std::string> memos;  // the four memos' keys, in book order
  std::string serial;              // the handset's serial code
  std::string refusal;             // blank when all was saved
};

// Adds it to the demo installation in `dir` (after the handset's return).
DemoServiceRound postDemoServiceRound(const std::string& dir);

}  // namespace orv::programs::service
