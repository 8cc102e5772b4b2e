#pragma once
// The spare-parts demo (`orv-admin demo --busstype 5|4 DIR`): the demo
// company's year as the plain demo makes it, turned into a service centre
// (business type 5) or an automobile dealer (4), with a parts sales book and a parts
// purchase book of book type 5, parts with item numbers and price rows, a
// service product, and parts bills and invoices saved line by line through
// the parts line rules (the service call on a service centre's invoice
// lines, gross rate less discount on a dealer's), totalled and posted as
// the entry screens do. One invoice line is sold below its price, so the
// rate change log holds a row.
#include <string>

namespace orv::programs::lines {

struct PartsDemo {
  std::string salesBook, purchaseBook;  // the parts books' codes
  int bills = 0, invoices = 0;
  int lines = 0;
  int refusedLines = 0;  // lines the line save refused
  int rateLogRows = 0;   // rows of the rate change log after the demo
  int messages = 0;      // messages the programs showed
  std::string firstMessage;
};

// Adds it to the demo installation in `dir` (built, with its documents);
// `busstype` is 5 or 4 (std::invalid_argument otherwise).
PartsDemo addPartsDemo(const std::string& dir, int busstype);

}  // namespace orv::programs::lines
