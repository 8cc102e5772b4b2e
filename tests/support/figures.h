#pragma once
// A figure a test states as a decimal literal, compared exactly with the
// type the field holds: 5.01 is the Amount 5.01 (the literal's shortest
// decimal text), 0.333 the Decimal 0.333, compared by value.
#include <gtest/gtest.h>

#include "lib/amount.h"

namespace orv::testing {

// An amount stated with more than two decimals is a fault of the test.
inline Amount figureLike(const Amount&, double stated) {
  const Decimal d = Decimal::ofNumber(stated);
  if (d.rounded(2) != d) ADD_FAILURE() << "an amount stated past the paisa: " << d;
  return Amount::of(d);
}
inline Decimal figureLike(const Decimal&, double stated) { return Decimal::ofNumber(stated); }
// A figure compared with another of its own type.
inline Amount figureLike(const Amount&, const Amount& other) { return other; }
inline Decimal figureLike(const Decimal&, const Decimal& other) { return other; }

}  // namespace orv::testing

// Expects `actual` (an Amount or a Decimal) to be exactly the stated figure.
#define EXPECT_FIGURE(actual, stated) EXPECT_EQ((actual), ::orv::testing::figureLike((actual), (stated)))
