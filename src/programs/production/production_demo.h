#pragma once
// The demo's production: one receipt of goods from production, ten mobile
// chargers made of ten batteries and ten pairs of earphones, entered
// through the production saves (header, finished line, raw rows) as a user
// enters it, in the second month of the year, after the documents of the first.
#include <string>

namespace orv::programs::production {

struct DemoProduction {
  std::string unq;       // the receipt's key
  std::string finished;  // the finished line's key
  int rawRows = 0;
  std::string refusal;   // what was refused, blank when all was saved
};

// Adds it to the demo installation in `dir` (built by data::buildDemo).
DemoProduction postDemoProduction(const std::string& dir);

inline constexpr const char* kDemoFinished = "C00001";
inline constexpr const char* kDemoMaterials[] = {"B00001", "E00001"};

}  // namespace orv::programs::production
