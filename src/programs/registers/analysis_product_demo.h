#pragma once
// What the product analyses add to the demo company: in the third month a
// purchase of chargers with a scheme and a trade discount received, and an
// invoice of book S01 giving a scheme on one line and a trade discount on
// another, through the document and line saves the entry screens use,
// totalled and posted as their Exit leaves them.
#include <string>

namespace orv::programs::registers {

struct ProductAnalysisDemo {
  std::string purchase, sale;  // the documents' keys ("" when the trade has no charger)
  std::string refusal;         // what stopped it ("" none)
};

ProductAnalysisDemo postDemoDiscounts(const std::string& dir);

}  // namespace orv::programs::registers
