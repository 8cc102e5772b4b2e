// The figures of the trade line screens: piece weights, weight and amount
// by rate basis, discount and scheme in their order, the last-deal line.
#include <gtest/gtest.h>

#include "programs/lines/line_trades.h"

namespace orv::programs::lines {
namespace {

// The parse result is dereferenced without a check, so the text passed here must be a valid
// decimal literal.
Decimal d(const char* text) { return *Decimal::parse(text); }

// pieceTotals gives the figures shown and storedPieces the rows kept. Each case runs both on the
// same rows, because a row can add nothing to the totals and still have to be stored.
TEST(PieceWeights, TheGridAddsUpWeighingRowsOnly) {
  struct Case {
    const char* name;
    std::vector<PieceWeight> rows;
    const char* qty;
    const char* weight;
    std::size_t stored;
  };
  // The two weighing rows give 3 x 2.500 + 1 x 1.250 = 8.750 over 4 pieces.
  std::vector<PieceWeight> grid = {{d("3"), d("2.500")}, {d("1"), d("1.250")}};
  // The 98 blank rows a new grid keeps below them.
  for (int i = 0; i < 98; ++i) grid.push_back({d("1"), d("0")});
  const Case cases[] = {
      {"3 at 2.500 and 1 at 1.250 among blank rows", grid, "4", "8.750", 2},
      {"a weight with no pieces counts nothing but is kept", {{d("0"), d("2.000")}, {d("2"), d("0.500")}}, "2", "1.000", 2},
      {"half pieces", {{d("1.50"), d("2.000")}}, "1.5", "3.000", 1},
      {"nothing typed", {}, "0", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PieceTotals t = pieceTotals(c.rows);
    EXPECT_EQ(t.qty, d(c.qty));
    EXPECT_EQ(t.weight, d(c.weight));
    const std::vector<PieceWeight> kept = storedPieces(c.rows);
    ASSERT_EQ(kept.size(), c.stored);
    // What decides whether a row is kept is its weight, not its quantity: the row of 0 pieces at
    // 2.000 stays, while the blank rows with 1 piece go.
    for (const PieceWeight& p : kept) EXPECT_FALSE(p.weight.isZero());
  }
  // Stored in grid order.
  EXPECT_EQ(storedPieces(grid), (std::vector<PieceWeight>{{d("3"), d("2.500")}, {d("1"), d("1.250")}}));
}

// A unit weight of zero means none was given, so the current weight comes back unchanged.
// Otherwise the result is quantity times unit weight: 12 x 0.250 = 3.000, and 0.333 x 0.333 =
// 0.110889, which rounds to 0.111.
TEST(PieceWeights, AUnitWeightReplacesTheWeightAndNoneKeepsIt) {
  struct Case {
    const char* name;
    const char* qty;
    const char* unit;
    const char* current;
    const char* weight;
  } cases[] = {
      {"12 at 0.250", "12", "0.250", "8.750", "3.000"},
      {"no unit weight keeps the grid's total", "12", "0", "8.750", "8.750"},
      {"rounded to the weight's three decimals", "0.333", "0.333", "0", "0.111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lineWeight(d(c.qty), d(c.unit), d(c.current)), d(c.weight));
  }
}

TEST(WeightLineAmount, FollowsTheRateBasisOfTheDocumentsSide) {
  struct Case {
    const char* name;
    bool purchaseKind;
    // A purchase document reads prateon and a sales document rateon. The cases give the two fields
    // different values so that reading the wrong one changes the result. The value 2 means weight;
    // 1 and 0 both come out as quantity.
    int rateon, prateon;
    RateBasis basis;
    // By weight the amount is 8.750 x 40 = 350.00, or 35000 paise; by quantity it is 4 x 40 =
    // 160.00, or 16000 paise.
    long long paise;  // weight 8.750, quantity 4, rate 40
  } cases[] = {
      {"sold by weight", false, 2, 1, RateBasis::Weight, 35000},
      {"sold by quantity", false, 1, 2, RateBasis::Quantity, 16000},
      {"bought by quantity, sold by weight", true, 2, 1, RateBasis::Quantity, 16000},
      {"bought by weight", true, 1, 2, RateBasis::Weight, 35000},
      {"an unset basis is quantity", false, 0, 0, RateBasis::Quantity, 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RateBasis basis = rateBasisOf(c.purchaseKind, c.rateon, c.prateon);
    EXPECT_EQ(basis, c.basis);
    EXPECT_EQ(weightLineAmount(basis, d("4"), d("8.750"), d("40")), Amount::fromPaise(c.paise));
  }
}

TEST(DiscountAndScheme, TheOrderDecidesWhatTheSecondIsTakenOn) {
  struct Case {
    const char* name;
    DiscountOrder order;
    DiscountType discountType;
    const char* discount;
    DiscountType schemeType;
    const char* scheme;
    const char* qty;
    // All three are in paise. With 1000.00 and the scheme first, 10 % takes 100.00 and 5 % of the
    // remaining 900.00 is 45.00. With the discount first, 5 % takes 50.00 and 10 % of 950.00 is
    // 95.00.
    long long amount, discountPaise, schemePaise;
  } cases[] = {
      {"scheme first: 10 % then 5 % of the rest", DiscountOrder::SchemeFirst, DiscountType::Percent, "5",
       DiscountType::Percent, "10", "4", 100000, 4500, 10000},
      {"discount first: 5 % then 10 % of the rest", DiscountOrder::DiscountFirst, DiscountType::Percent, "5",
       DiscountType::Percent, "10", "4", 100000, 5000, 9500},
      {"each on the amount", DiscountOrder::EachOnAmount, DiscountType::Percent, "5", DiscountType::Percent, "10",
       "4", 100000, 5000, 10000},
      {"per piece counts the charged quantity", DiscountOrder::DiscountFirst, DiscountType::PerPiece, "2",
       DiscountType::Amount, "0", "10", 50000, 2000, 0},
      {"an amount scheme lowers a percent discount's base", DiscountOrder::SchemeFirst, DiscountType::Percent, "10",
       DiscountType::Amount, "100", "1", 100000, 9000, 10000},
      {"a third of a paisa rounds", DiscountOrder::DiscountFirst, DiscountType::Percent, "33.333",
       DiscountType::Percent, "0", "1", 100, 33, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The discount's type and value come before the scheme's in every order; only the first
    // argument decides which of them is taken off first.
    const DiscountFigures f = discountAndScheme(c.order, c.discountType, d(c.discount), c.schemeType, d(c.scheme),
                                                d(c.qty), Amount::fromPaise(c.amount));
    EXPECT_EQ(f.discount, Amount::fromPaise(c.discountPaise));
    EXPECT_EQ(f.scheme, Amount::fromPaise(c.schemePaise));
  }
}

TEST(LastDeal, ShowsTheRowOrBlanksAndZeros) {
  LastDeal deal;
  deal.found = true;
  deal.date = "20240607";
  // The blanks inside the bill number are dropped as well as the leading ones, so this prints as
  // INV7.
  deal.bn = "   INV 7";
  deal.qty = d("4");
  deal.qtyf = d("1");
  // The line shows two decimals and the half rounds up, so 250.125 prints as 250.13.
  deal.rate = d("250.125");
  deal.sch = d("2");
  deal.schtype = 1;
  deal.disc = d("5");
  deal.tdisctype = 3;
  EXPECT_EQ(lastDealText(deal),
            "Date: 07/06/24 | Bn: INV7 | Qty:    4.00 | Qty:   1.00 | Rate:     250.13 | Sch:    2.00(%) | "
            "Disc:    5.00(P.Pc) |");
  EXPECT_EQ(lastDealText(LastDeal{}),
            "Date:   /  /   | Bn:  | Qty:    0.00 | Qty:   0.00 | Rate:       0.00 | Sch:    0.00() | Disc:    0.00() |");
  // The type's word goes inside the brackets, and a type without a word leaves them empty while
  // the figure still prints.
  deal.schtype = 7;
  EXPECT_NE(lastDealText(deal).find("Sch:    2.00() |"), std::string::npos) << "an unknown type has no word";
}

}  // namespace
}  // namespace orv::programs::lines
