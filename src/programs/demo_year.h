// The demo installation's one company-year: the firm's year made through the
// system's own saves and postings, step by step, in the order its figures
// need (the opening stock's value opens the accounts last).
#pragma once

#include <ostream>
#include <string>

namespace orv::programs {

struct DemoYearOptions {
  int busstype = 0;           // 0 a trader; 5 a service centre, 4 an automobile dealer (parts trade)
  bool vehicleTrade = false;  // cover notes, registrations and a vehicle taken back
  bool medicalTrade = false;  // the tablet's batches returned on notes
};

// Fills the company-year in `dir` (made by data::buildDemo here), a line per
// step to `out`. Returns the first step's refusal, empty when every step
// went through.
std::string buildDemoYear(const std::string& dir, const DemoYearOptions& options, std::ostream& out);

}  // namespace orv::programs
