// The bill-to-bill work table: building it from the outstanding rows, the
// proposals, the maxima and the exit check.
#include "programs/vouchers/bill_settlement.h"

#include <gtest/gtest.h>

namespace orv::programs::vouchers {
namespace {

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// An outstanding row for the bill itself. The fourth field stays empty, where a settlement row has
// "1", and the row's own date is the bill date. A negative amount makes a debit bill, a positive
// one a credit bill.
OutstandingRow bill(const std::string& bn, const std::string& bndt, double amt, const std::string& unq = "S01000001") {
  return {"R10001", bndt, bn, "", bndt, unq, "000000", rs(amt), {}, {}, {}};
}
// A row that meets a bill in whole or part. It belongs to the bill by having the same bn and bndt,
// while unq names the voucher that made it. That key is what the editing test uses to tell the
// voucher's own rows from others.
OutstandingRow settlement(const std::string& bn, const std::string& bndt, const std::string& unq, double amt,
                          double disc = 0, double intr = 0, double tds = 0) {
  return {"R10001", bndt, bn, "1", "20240620", unq, "000000", rs(amt), rs(disc), rs(intr), rs(tds)};
}

// A request for account R10001 at branch 000000, so rows of another account or branch must drop
// out of the table. The key C01000007 matters only when a test passes settlement rows bearing it.
BillWorkRequest receipt(double amount) {
  BillWorkRequest r;
  r.receipt = true;
  r.amount = rs(amount);
  r.account = "R10001";
  r.voucherKey = "C01000007";
  r.branch = "000000";
  return r;
}

// The comparison is exact, leading blanks included, so padded bill numbers must be passed padded.
// A missing bill marks the test failed without stopping it, and the caller goes on with row 0.
std::size_t rowOf(const BillWork& w, const std::string& bn) {
  for (std::size_t i = 0; i < w.rows().size(); ++i)
    if (w.rows()[i].bn == bn) return i;
  ADD_FAILURE() << "no row " << bn;
  return 0;
}

TEST(BillWork, BuildsOneRowPerOpenBillAndOneOnAccount) {
  struct Case {
    const char* what;
    std::vector<OutstandingRow> rows;
    std::vector<std::pair<std::string, double>> listed;  // bill number, open amount
  };
  // The open amount is the bill plus its settlements, with discount and TDS counted like money and
  // interest taken off again. Part paid: -1000 + 500 + 20 - 15 = -495. With TDS: -1000 + 900 + 100
  // = 0, so the bill drops out. The On A/c row stands last in each list, even when nothing is
  // open.
  const std::vector<Case> cases = {
      {"no open bills", {}, {{"On A/c", 0}}},
      {"a bill met by an earlier receipt and TDS is not listed",
       {bill("5", "20240601", -1000), settlement("5", "20240601", "C01000002", 900, 0, 0, 100)},
       {{"On A/c", 0}}},
      {"part paid, with discount and interest",
       {bill("5", "20240601", -1000), settlement("5", "20240601", "C01000002", 500, 20, 15, 0)},
       {{"5", -495}, {"On A/c", 0}}},
      {"other branch, other account and later rows are left out",
       {bill("5", "20240601", -1000), {"R10001", "20240602", "6", "", "20240602", "S01000002", "000001", rs(-70), {}, {}, {}},
        {"S10001", "20240602", "7", "", "20240602", "S01000003", "000000", rs(-80), {}, {}, {}}},
       {{"5", -1000}, {"On A/c", 0}}},
      {"bills 1 and 12 of one date stay apart, in number order",
       {bill("        12", "20240601", -300), bill("         1", "20240601", -200)},
       {{"         1", -200}, {"        12", -300}, {"On A/c", 0}}},
      {"an advance on account is the On A/c row",
       {{"R10001", "99991231", "On A/c", "1", "20240503", "C01000001", "000000", rs(400), {}, {}, {}}},
       {{"On A/c", 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BillWork w = BillWork::build(receipt(100), c.rows);
    // Stops the test before the loop below could index past a table that is too short.
    ASSERT_EQ(w.rows().size(), c.listed.size());
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      EXPECT_EQ(w.rows()[i].bn, c.listed[i].first);
      EXPECT_EQ(w.rows()[i].open, rs(c.listed[i].second));
    }
  }
}

TEST(BillWork, ProposalsAndFigures) {
  // A debit bill of 1000.00 and a receipt of 900.00.
  BillWork w = BillWork::build(receipt(900), {bill("5", "20240601", -1000)});
  const std::size_t b = rowOf(w, "5");
  // The proposal is held to what the receipt has: 900 against an open 1000. The side is C because
  // a receipt credits the party.
  const Proposal p = w.propose(b);
  EXPECT_EQ(p.amount, rs(900));
  EXPECT_EQ(p.side, 'C');
  Figures f = w.figures(b, p.amount, 'C', false);
  // The shortfall of the amount against the open bill, 1000 - 900 = 100, is offered as discount
  // and is also its ceiling.
  EXPECT_EQ(f.discount, rs(100));
  EXPECT_EQ(f.maxDiscount, rs(100));
  EXPECT_TRUE(f.interest.isZero());
  // Under KQ1113 no discount is proposed; the maximum stays.
  f = w.figures(b, p.amount, 'C', true);
  EXPECT_TRUE(f.discount.isZero());
  EXPECT_EQ(f.maxDiscount, rs(100));
  // Typed in full past the bill: interest.
  f = w.figures(b, rs(1100), 'C', false);
  // The excess over the open bill, 1100 - 1000 = 100, becomes interest, and with nothing left
  // short the discount ceiling falls to zero.
  EXPECT_EQ(f.interest, rs(100));
  EXPECT_EQ(f.maxInterest, rs(100));
  EXPECT_TRUE(f.maxDiscount.isZero());
  // On the bill's own side.
  f = w.figures(b, rs(900), 'D', false);
  EXPECT_EQ(f.message, "Bill amount is already DEBIT");
  EXPECT_TRUE(f.maxDiscount.isZero());
}

TEST(BillWork, AdjustRefusals) {
  struct Case {
    const char* what;
    double amount;
    char side;
    double disc, intr, tds;
    const char* refusal;
  };
  // Each limit follows from the bill of 1000. At 900 there is 100 left, so a discount of 100.01 is
  // refused; a discount of 50 leaves 50 for TDS, so 50.01 is refused. At 1100 interest may reach
  // 100. An empty refusal means the adjustment is accepted.
  const std::vector<Case> cases = {
      {"side not C or D", 900, 'X', 0, 0, 0, "Only C or D Allowed, C=Credit,D=Debit"},
      {"discount above its maximum", 900, 'C', 100.01, 0, 0, "Maximum Discount 100.00"},
      {"interest above its maximum", 1100, 'C', 0, 100.5, 0, "Maximum Interest 100.00"},
      {"interest where none is due", 900, 'C', 0, 1, 0, "Maximum Interest 0.00"},
      {"TDS beyond what amount and discount leave", 900, 'C', 50, 0, 50.01, "Maximum TDS 50.00"},
      {"TDS on an overpaid bill", 1000, 'C', 0, 0, 1, "Maximum TDS 0.00"},
      {"discount and TDS filling the bill", 900, 'C', 40, 0, 60, ""},
      {"on the bill's own side, no figures", 900, 'D', 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so that an accepted adjustment cannot change the limits of the
    // next one.
    BillWork w = BillWork::build(receipt(900), {bill("5", "20240601", -1000)});
    const std::size_t b = rowOf(w, "5");
    EXPECT_EQ(w.adjust(b, rs(c.amount), c.side, rs(c.disc), rs(c.intr), rs(c.tds)), c.refusal);
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(w.rows()[b].adjusted);
      // Accepted amounts are stored signed, credit positive and debit negative, whereas the caller
      // passes a positive amount with a side.
      EXPECT_EQ(w.rows()[b].recamt, c.side == 'D' ? rs(-c.amount) : rs(c.amount));
      EXPECT_EQ(w.tdsTotal(), c.side == 'D' ? rs(-c.tds) : rs(c.tds));
    } else {
      EXPECT_FALSE(w.rows()[b].adjusted) << "a refused adjustment changes nothing";
    }
  }
}

TEST(BillWork, SpreadOverTwoBillsAndOnAccount) {
  // A receipt of 1100.00 against a bill of 1000.00: accepting 1000.00 leaves
  // 100.00, which F3 on "On A/c" proposes.
  BillWork w = BillWork::build(receipt(1100), {bill("5", "20240601", -1000)});
  const std::size_t b = rowOf(w, "5");
  // Here the bill is the smaller figure, so the proposal stops at 1000 and not at the receipt's
  // 1100.
  EXPECT_EQ(w.propose(b).amount, rs(1000));
  ASSERT_EQ(w.adjust(b, rs(1000), 'C', {}, {}, {}), "");
  EXPECT_EQ(w.exitRefusal(), "Amount Not Adjusted Completly ");
  const std::size_t on = rowOf(w, "On A/c");
  EXPECT_EQ(w.propose(on).amount, rs(100));
  ASSERT_EQ(w.adjust(on, rs(100), 'C', {}, {}, {}), "");
  EXPECT_EQ(w.exitRefusal(), "");
  const auto s = w.settlements();
  // Both the bill and the On A/c row are handed on for saving; the size is asserted before s[0]
  // and s[1] are read.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].openBefore, rs(-1000)) << "the bill is checked again at the save";
  EXPECT_FALSE(s[1].openBefore.has_value()) << "On A/c is not a bill";
  // The On A/c row bears this far date in place of a bill date, the same one the stored advance
  // has in the first test.
  EXPECT_EQ(s[1].bndt, "99991231");
}

TEST(BillWork, ExitWaitsForTheWholeAmount) {
  BillWork w = BillWork::build(receipt(1000), {bill("5", "20240601", -700), bill("6", "20240602", -600)});
  ASSERT_EQ(w.adjust(rowOf(w, "5"), rs(700), 'C', {}, {}, {}), "");
  ASSERT_EQ(w.adjust(rowOf(w, "6"), rs(250), 'C', {}, {}, {}), "");
  EXPECT_EQ(w.exitRefusal(), "Amount Not Adjusted Completly ") << "950.00 of 1000.00";
  EXPECT_EQ(w.propose(rowOf(w, "On A/c")).amount, rs(50));
  // Adjusting a row again replaces its earlier figure. 700 + 300 gives exactly 1000; had the 300
  // been added to the 250, the total would be 1250.
  ASSERT_EQ(w.adjust(rowOf(w, "6"), rs(300), 'C', {}, {}, {}), "") << "a bill corrected";
  EXPECT_EQ(w.exitRefusal(), "");
  EXPECT_EQ(w.adjustedTotal(), rs(1000));
  // The open total is given as a positive figure for debit bills, 700 + 600, and does not shrink
  // as rows are adjusted.
  EXPECT_EQ(w.openTotal(), rs(1300));
}

TEST(BillWork, PaymentSpreadsOnTheDebitSide) {
  BillWorkRequest r = receipt(400);
  r.receipt = false;
  BillWork w = BillWork::build(r, {bill("INV55", "20240605", 1000, "P01000001")});
  const std::size_t b = rowOf(w, "INV55");
  const Proposal p = w.propose(b);
  EXPECT_EQ(p.amount, rs(400));
  EXPECT_EQ(p.side, 'D');
  // Discount 100 and TDS 50 fit in the 600 that a payment of 400 leaves open on the bill of 1000.
  ASSERT_EQ(w.adjust(b, p.amount, p.side, rs(100), {}, rs(50)), "");
  EXPECT_EQ(w.rows()[b].recamt, rs(-400));
  EXPECT_EQ(w.discountTotal(), rs(-100));
  // Only the amount itself counts towards the voucher: 400 of 400 is adjusted, and the discount
  // and TDS neither help nor hinder the exit.
  EXPECT_EQ(w.exitRefusal(), "");
}

TEST(BillWork, EditingShowsTheVouchersOwnAdjustments) {
  BillWorkRequest r = receipt(600);
  r.adding = false;
  // The first settlement has the request's own key C01000007 and is shown as this voucher's
  // adjustment. The second belongs to another voucher and reduces the open amount: -1000 + 100 =
  // -900.
  const BillWork w = BillWork::build(r, {bill("5", "20240601", -1000), settlement("5", "20240601", "C01000007", 600, 40),
                                         settlement("5", "20240601", "C01000003", 100)});
  const std::size_t b = rowOf(w, "5");
  EXPECT_EQ(w.rows()[b].open, rs(-900)) << "its own rows are not counted";
  EXPECT_EQ(w.rows()[b].recamt, rs(600));
  EXPECT_EQ(w.rows()[b].disc, rs(40));
  EXPECT_TRUE(w.rows()[b].adjusted);
  // The adjustments read back already make up the 600, so an unchanged voucher can be left at
  // once.
  EXPECT_EQ(w.exitRefusal(), "");
  // Adding (not editing) counts them as anyone's.
  r.adding = true;
  const BillWork added = BillWork::build(r, {bill("5", "20240601", -1000), settlement("5", "20240601", "C01000007", 600, 40)});
  // Now the voucher's 600 and its discount of 40 both reduce the bill: -1000 + 600 + 40 = -360.
  EXPECT_EQ(added.rows()[rowOf(added, "5")].open, rs(-360));
}

TEST(BillWork, AdjustingBillOneLeavesBillTwelve) {
  // Both bills have the same date, so only the full padded number tells them apart; a match on the
  // leading part or on a loose "1" would touch both rows.
  BillWork w = BillWork::build(receipt(100), {bill("         1", "20240601", -200), bill("        12", "20240601", -300)});
  ASSERT_EQ(w.adjust(rowOf(w, "         1"), rs(100), 'C', {}, {}, {}), "");
  EXPECT_EQ(w.rows()[rowOf(w, "         1")].recamt, rs(100));
  EXPECT_TRUE(w.rows()[rowOf(w, "        12")].recamt.isZero());
  EXPECT_FALSE(w.rows()[rowOf(w, "        12")].adjusted);
}

}  // namespace
}  // namespace orv::programs::vouchers
