#pragma once
// The figures of the trade line screens that depend only on what is typed:
// the piece weights of a weight line, its weight and amount by the
// product's rate basis, the discount and scheme in their order, and the
// party's last deal as the medical line shows it. Pure functions, exact
// (Decimal and Amount): the screens show and the line save stores the same
// figures.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/lines/line_rules.h"

namespace orv::programs::lines {

// One row of the piece-weight grid: `pcs` pieces of `weight` each.
struct PieceWeight {
  Decimal pcs;
  Decimal weight;
  bool operator==(const PieceWeight&) const = default;
};

// The grid's totals: the weight is the sum of pieces x piece weight, the
// quantity the pieces of the rows that weigh something (a blank row, or a
// row with a weight and no pieces, counts for nothing).
struct PieceTotals {
  Decimal qty;
  Decimal weight;
};
PieceTotals pieceTotals(const std::vector<PieceWeight>& rows);

// The rows a line stores: those with a weight, in grid order.
std::vector<PieceWeight> storedPieces(const std::vector<PieceWeight>& rows);

// The line's weight once the quantity or the unit weight is left: quantity x
// unit weight (to the weight field's three decimals) when the unit weight is
// not zero; else the weight as it stands (typed or totalled from the grid).
Decimal lineWeight(const Decimal& qty, const Decimal& unitWeight, const Decimal& current);

// What the rate of a weight line is per: the product's purchase basis
// (`prateon`) in documents whose kind begins with P, its sales basis
// (`rateon`) in the others; 2 is weight, anything else quantity.
enum class RateBasis { Quantity, Weight };
RateBasis rateBasisOf(bool purchaseKind, int rateon, int prateon);

// The weight line's amount: weight x rate on a weight basis, quantity x rate
// otherwise, to the paisa.
Amount weightLineAmount(RateBasis basis, const Decimal& qty, const Decimal& weight, const Decimal& rate);

// The order of a line's discount and scheme: each on the amount (general
// and weight lines), or in turn, the second on the amount less the first
// (medical lines: the scheme first when SCHDISLESS is set). "P.Pc" counts
// the charged quantity only.
enum class DiscountOrder { EachOnAmount, DiscountFirst, SchemeFirst };
struct DiscountFigures {
  Amount discount;
  Amount scheme;
};
DiscountFigures discountAndScheme(DiscountOrder order, DiscountType discountType, const Decimal& discount,
                                  DiscountType schemeType, const Decimal& scheme, const Decimal& qty,
                                  const Amount& amount);

// The party's last deal in a product and pack, as the medical line shows it
// once the pack is left: "Date: dd/mm/yy | Bn: 12 | Qty:    4.00 | Qty:  1.00
// | Rate:     250.00 | Sch:    2.00(%) | Disc:    5.00(Amt) |". `found` false
// gives a blank date and bill number and zero figures.
struct LastDeal {
  bool found = false;
  std::string date;  // yyyymmdd
  std::string bn;
  Decimal qty, qtyf, rate, netrate, sch, disc;
  int schtype = 0, tdisctype = 0;
};
std::string lastDealText(const LastDeal& deal);

// The word of a discount or scheme type on the last-deal line: "%", "Amt",
// "P.Pc" for 1, 2, 3; empty for anything else.
std::string discountTypeWord(int stored);

}  // namespace orv::programs::lines
