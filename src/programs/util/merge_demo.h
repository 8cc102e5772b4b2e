#pragma once
// What the demo company gives the product merges to do: earphones entered
// twice in the product master under two names, each bought on one bill and
// sold on one invoice, and a phone kept per serial whose IMEI was entered
// twice in the serial master, bought and sold under the second entry. The
// documents go through the entry saves, totals and postings; the demo
// leaves both entries unmerged for the user to merge.
#include <string>

namespace orv::programs::util {

struct DemoMergeCandidates {
  std::string earphone, earphoneAgain;  // product codes: merge the second into the first
  std::string phone;                    // the phone's product code
  std::string imei, imeiAgain;          // serial codes: merge the second into the first
  std::string bill, invoice;            // the documents' keys
  std::string refusal;                  // blank when all was saved
};

// Adds them to the demo installation in `dir` (after its documents).
DemoMergeCandidates postDemoMergeCandidates(const std::string& dir);

}  // namespace orv::programs::util
