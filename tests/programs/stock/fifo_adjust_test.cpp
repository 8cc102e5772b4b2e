// Receipts settled against bills first in, first out.
#include "programs/stock/fifo_adjust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::programs::stock {
namespace {

// The text must be a valid amount, as the parsed result is dereferenced without a check.
Amount rupees(const char* text) { return *Amount::parse(text); }

// The expected results are written as text in the form the test builds from the settlement, so
// "2:20.00@r1" means 20.00 of receipt r1 set against bill 2.
struct Case {
  const char* name;
  std::vector<const char*> bills;     // as callers pass them (debits negative)
  std::vector<const char*> receipts;  // dated r1, r2, ... in list order
  std::vector<std::string> adjustments;  // "rc:amount@receipt"
  std::vector<std::string> paid;         // each bill's adjamt
  std::vector<std::string> advances;     // "amount@receipt"
};

// With bills of 100 and 50 and receipts of 120 and 30, r1 pays bill 1 in full and puts its last 20
// on bill 2, and r2's 30 then closes bill 2. What no bill can take comes back as an advance with a
// negative amount.
TEST(FifoAdjustment, ReceiptsPayTheOldestOpenBillFirst) {
  const Case cases[] = {
      {"no receipts", {"-100", "-50"}, {}, {}, {"0.00", "0.00"}, {}},
      {"no bills", {}, {"30", "20"}, {}, {}, {"-30.00@r1", "-20.00@r2"}},
      {"receipts equal to the bills", {"-100", "-50"}, {"120", "30"},
       {"1:100.00@r1", "2:20.00@r1", "2:30.00@r2"}, {"100.00", "50.00"}, {}},
      {"a receipt beyond every open bill", {"-100"}, {"150", "40"}, {"1:100.00@r1"}, {"100.00"},
       {"-50.00@r1", "-40.00@r2"}},
      {"one receipt pays three bills", {"-10", "-20", "-30"}, {"45"},
       {"1:10.00@r1", "2:20.00@r1", "3:15.00@r1"}, {"10.00", "20.00", "15.00"}, {}},
      {"one bill paid by three receipts", {"-90"}, {"30", "30", "30"},
       {"1:30.00@r1", "1:30.00@r2", "1:30.00@r3"}, {"90.00"}, {}},
      {"a bill no receipt comes to", {"-10", "-20"}, {"10"}, {"1:10.00@r1"}, {"10.00", "0.00"}, {}},
      {"settled to the paisa", {"-0.10", "-33.33"}, {"33.43"}, {"1:0.10@r1", "2:33.33@r1"}, {"0.10", "33.33"}, {}},
      {"positive bills are taken as they are", {"25"}, {"-5"}, {"1:5.00@r1"}, {"5.00"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<FifoBill> bills;
    long rc = 0;
    // Bills are numbered from 1 in list order, which is the number an adjustment's `linkrc` gives
    // back. They all carry one date, so the oldest bill here is simply the first in the list.
    for (const char* b : c.bills) bills.push_back({++rc, "20240401", "BILL " + std::to_string(rc), rupees(b), Amount()});
    std::vector<FifoReceipt> receipts;
    int n = 0;
    // The label "r1" stands in the date field only to show which receipt an adjustment or advance
    // came from.
    for (const char* r : c.receipts) receipts.push_back({"r" + std::to_string(++n), "RECEIPT", rupees(r)});
    const FifoSettlement s = genfifoadj(bills, receipts);
    std::vector<std::string> adjustments, paid, advances;
    for (const FifoAdjustment& a : s.adjustments)
      adjustments.push_back(std::to_string(a.linkrc) + ":" + a.amt.text() + "@" + a.date);
    for (const FifoBill& b : s.bills) {
      paid.push_back(b.adjamt.text());
      // Bills go in as negative debits and must come back without the sign: -100 returns as 100.
      EXPECT_FALSE(b.amt.negative()) << c.name;
      EXPECT_LE(b.adjamt, b.amt) << c.name;
    }
    for (const FifoAdvance& a : s.advances) advances.push_back(a.amt.text() + "@" + a.date);
    // Whole lists are compared, so the order and number of the adjustments count as well as their
    // amounts.
    EXPECT_EQ(adjustments, c.adjustments) << c.name;
    EXPECT_EQ(paid, c.paid) << c.name;
    EXPECT_EQ(advances, c.advances) << c.name;
  }
}

TEST(FifoAdjustment, WhatIsPaidAndAdvancedIsWhatWasReceived) {
  // Random lists: the adjustments and advances always account for every
  // receipt to the paisa, and no bill is paid beyond its amount.
  std::uint64_t seed = 42;
  // The seed is fixed, so every run tries the same lists. The multiplication wraps at 64 bits, and
  // the high bits are used because the low bits of such a generator repeat after short cycles.
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<FifoBill> bills;
    std::vector<FifoReceipt> receipts;
    Amount received, billed;
    // The count runs from 0 to 5, so rounds with no bills or no receipts come up too, and an
    // amount may be zero.
    for (long i = 0, n = static_cast<long>(next() % 6); i < n; ++i) {
      const Amount a = Amount::fromPaise(static_cast<std::int64_t>(next() % 100000));
      billed += a;
      bills.push_back({i + 1, "", "", -a, Amount()});
    }
    for (int i = 0, n = static_cast<int>(next() % 6); i < n; ++i) {
      const Amount a = Amount::fromPaise(static_cast<std::int64_t>(next() % 100000));
      received += a;
      receipts.push_back({"", "", a});
    }
    const FifoSettlement s = genfifoadj(bills, receipts);
    Amount adjusted, advanced, paid;
    for (const FifoAdjustment& a : s.adjustments) adjusted += a.amt;
    // Advances are negative, so subtracting them gives a positive total.
    for (const FifoAdvance& a : s.advances) advanced -= a.amt;
    for (const FifoBill& b : s.bills) {
      paid += b.adjamt;
      ASSERT_LE(b.adjamt, b.amt);
    }
    EXPECT_EQ(adjusted, paid);
    // For a bill of 100 and receipts of 150 and 40, 100 adjusted and 90 advanced make up the 190
    // received.
    EXPECT_EQ(adjusted + advanced, received);
    if (!s.advances.empty()) { EXPECT_EQ(paid, billed) << "advances only once every bill is settled"; }
  }
}

}  // namespace
}  // namespace orv::programs::stock
