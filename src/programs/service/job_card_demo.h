#pragma once
// The demo's job cards, entered as the job-card screens enter them: three
// job cards of the service round's retailer, for earphones, each a header through the document
// save and a line through the line save, totalled and posted as the entry
// screen's Exit leaves them; the last carries a warranty replacement line
// ("W") besides its charged line and is billed into a sales invoice by the
// job-card billing. They come after every other sales document of the
// book, so that no number or date entered before them changes.
#include <string>
#include <vector>

namespace orv::programs::service {

struct DemoJobCards {
  std::vector<std::string> cards;  // the three job cards' keys, in date order
  std::string invoice;             // the invoice billing the last one
  std::string from, to;            // the days of the first card and of the bill, yyyymmdd
  std::string refusal;             // what was refused, blank when all was saved
};

// Adds them to the demo installation in `dir`.
DemoJobCards postDemoJobCards(const std::string& dir);

}  // namespace orv::programs::service
