#pragma once
// Whether a date given to a program that writes a document or a voucher may
// be stored: a real day inside the company's open financial year. The date
// boxes refuse other dates already; the programs check again, so no caller
// can store one.
#include <string>
#include <string_view>

#include "data/company_globals.h"
#include "lib/date.h"

namespace orv::data {

inline constexpr const char* kInvalidDate = "Invalid Date";

// "" when `stored` (yyyymmdd) is a real day from `dtbegfyr` to `dtendfyr`
// (a bound left blank does not limit); kInvalidDate for a blank or a day
// that does not exist; otherwise the date box's message "Date is out of
// Financial year " + first day + " To " + last day.
inline std::string openYearDateRefusal(const CompanyGlobals& g, std::string_view stored) {
  const Date day = Date::fromStored(stored);
  if (day.empty() || day.stored() != stored) return kInvalidDate;
  const Date first = Date::fromStored(g.dtbegfyr), last = Date::fromStored(g.dtendfyr);
  if ((!first.empty() && day < first) || (!last.empty() && last < day))
    return "Date is out of Financial year " + first.display() + " To " + last.display();
  return {};
}

}  // namespace orv::data
