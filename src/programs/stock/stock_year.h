#pragma once
// The stock check and rebuild of one company-year of an installation, for
// the installation tool: the year opened in a session of its own (the
// opening undoes what a killed seat left half done), counted, and either
// compared with its running stock or rebuilt.
#include <string>
#include <string_view>
#include <vector>

#include "programs/inv/posting_check.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::stock {

struct YearStock {
  std::vector<StockDifference> differences;  // the check's, or what remains after a rebuild
  RebuildResult rebuild;                     // rebuilt false when only checked
  std::vector<StockNote> notes;
};

// Counts the documents of `year` dated on or before `date` (yyyymmdd,
// blank: all of them, as the running stock counts them); with `rebuild`
// writes the count into the running stock first, then checks again.
YearStock yearStock(const std::string& installFolder, const inv::CompanyYearRef& year, std::string_view date,
                    bool rebuild);

}  // namespace orv::programs::stock
