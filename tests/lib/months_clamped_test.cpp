// The clamping month step beside nextMonth: the same starting days give
// different results, and each is the rule of its own callers.
#include <gtest/gtest.h>

#include <ostream>

#include "lib/date.h"

namespace orv {
namespace {

struct InsuranceMonthCase {
  const char* name;
  Date from;
  // May be zero, or negative to step back.
  int months;
  Date clamped;  // addMonthsClamped(from, months)
  Date next;     // nextMonth(from), when months is 1
};

// Prints the row's name in failure messages in place of the struct's bytes.
void PrintTo(const InsuranceMonthCase& c, std::ostream* os) { *os << c.name; }

class InsuranceMonthStep : public ::testing::TestWithParam<InsuranceMonthCase> {};

TEST_P(InsuranceMonthStep, ClampsToTheMonthsLastDayWhereNextMonthSkipsOn) {
  const InsuranceMonthCase& c = GetParam();
  EXPECT_EQ(addMonthsClamped(c.from, c.months), c.clamped) << addMonthsClamped(c.from, c.months).display();
  // nextMonth takes no count, so the two rules can be compared only over one month; the other rows
  // carry an empty date in next, which nothing reads.
  if (c.months == 1) {
    EXPECT_EQ(nextMonth(c.from), c.next) << nextMonth(c.from).display();
  }
}

// From 31 January 2024 clamping gives 29 February, while nextMonth goes on to 31 March. Clamping
// only ever shortens: 29 February plus one month is 29 March, not the month's end. Longer steps
// clamp once, at the target month, so 31 August 2023 plus six months is 29 February 2024, and two
// months back from 31 January 2024 is 30 November 2023.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsuranceMonthStep,
    ::testing::Values(
        InsuranceMonthCase{"JanuaryThirtyFirstToLeapFebruary", Date(2024, 1, 31), 1, Date(2024, 2, 29), Date(2024, 3, 31)},
        InsuranceMonthCase{"LeapFebruaryEndStaysOnTheTwentyNinth", Date(2024, 2, 29), 1, Date(2024, 3, 29),
                           Date(2024, 3, 29)},
        InsuranceMonthCase{"JanuaryThirtyFirstInACommonYear", Date(2023, 1, 31), 1, Date(2023, 2, 28), Date(2023, 3, 31)},
        InsuranceMonthCase{"MarchThirtyFirstToApril", Date(2024, 3, 31), 1, Date(2024, 4, 30), Date(2024, 5, 31)},
        InsuranceMonthCase{"DecemberIntoTheNextYear", Date(2023, 12, 15), 1, Date(2024, 1, 15), Date(2024, 1, 15)},
        InsuranceMonthCase{"QuarterFromNovemberEnd", Date(2023, 11, 30), 3, Date(2024, 2, 29), Date()},
        InsuranceMonthCase{"HalfYearFromAugustEnd", Date(2023, 8, 31), 6, Date(2024, 2, 29), Date()},
        InsuranceMonthCase{"YearFromLeapDay", Date(2024, 2, 29), 12, Date(2025, 2, 28), Date()},
        InsuranceMonthCase{"BackOverTheYearsEnd", Date(2024, 1, 31), -2, Date(2023, 11, 30), Date()},
        InsuranceMonthCase{"NoMonthsKeepsTheDay", Date(2024, 5, 17), 0, Date(2024, 5, 17), Date()},
        InsuranceMonthCase{"EmptyStaysEmpty", Date(), 1, Date(), Date()}),
    [](const ::testing::TestParamInfo<InsuranceMonthCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv
