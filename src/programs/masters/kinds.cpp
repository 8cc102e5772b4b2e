/*
 * Turns the numbers the masters store into enum values: a whole number in the enum's range is
 * taken as it is, anything else, such as 2.5 or 7, becomes None.
 */
#include "programs/masters/kinds.h"

#include "data/company_globals.h"

namespace orv::programs::masters {

ScheduleType scheduleTypeOf(double stored) {
  const int n = static_cast<int>(stored);
  return n >= 1 && n <= 5 && n == stored ? static_cast<ScheduleType>(n) : ScheduleType::None;
}

BusinessType businessTypeOf(double stored) {
  const int n = static_cast<int>(stored);
  return n >= 1 && n <= 6 && n == stored ? static_cast<BusinessType>(n) : BusinessType::None;
}

BusinessType businessType(Session& session) { return businessTypeOf(data::companyGlobals(session).BUSSTYPE); }

}  // namespace orv::programs::masters
