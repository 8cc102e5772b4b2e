/*
 * Works out the quantity, weight, amount, discount and scheme of a trade line from the values
 * passed in, and formats the last-deal text. Piece rows reduce to totals; the line weight comes
 * from quantity and unit weight or stays as given; the rate basis then picks which of the two
 * figures the rate multiplies. That amount is the base for discount and scheme. No state is kept
 * between calls, so the caller passes each result on to the next step.
 */
#include "programs/lines/line_trades.h"

#include "engine/text.h"

namespace orv::programs::lines {

namespace {

// A figure right-aligned in `width` with `decimals` places.
std::string figure(const Decimal& value, int width, int decimals) {
  Decimal d = value.rounded(decimals);
  std::string text = d.text();
  // Exactly `decimals` places: rounded() keeps fewer when the value has fewer.
  const std::size_t point = text.find('.');
  // With two places wanted, "2.5" has one and gains a zero to become "2.50"; "4" has no point, so
  // it gets one and then two zeros.
  int have = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  if (have == 0 && decimals > 0) text += '.';
  for (; have < decimals; ++have) text += '0';
  // A text already wider than the field stays whole, so the column shifts and no digit is lost.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char ch : text)
    if (ch != ' ') out += ch;
  return out;
}

}  // namespace

PieceTotals pieceTotals(const std::vector<PieceWeight>& rows) {
  PieceTotals t;
  for (const PieceWeight& r : rows) {
    const Decimal w = r.pcs * r.weight;
    // Rows of 3 x 2.5 and 4 x 0 give a weight of 7.5 and a quantity of 3, not 7.
    if (w.isZero()) continue;
    t.weight = t.weight + w;
    t.qty = t.qty + r.pcs;
  }
  return t;
}

std::vector<PieceWeight> storedPieces(const std::vector<PieceWeight>& rows) {
  std::vector<PieceWeight> out;
  // Only the weight is tested: a row with a weight and no pieces is stored although pieceTotals
  // passes over it.
  for (const PieceWeight& r : rows)
    if (!r.weight.isZero()) out.push_back(r);
  return out;
}

Decimal lineWeight(const Decimal& qty, const Decimal& unitWeight, const Decimal& current) {
  if (unitWeight.isZero()) return current;
  return (qty * unitWeight).rounded(3);
}

RateBasis rateBasisOf(bool purchaseKind, int rateon, int prateon) {
  return (purchaseKind ? prateon : rateon) == 2 ? RateBasis::Weight : RateBasis::Quantity;
}

Amount weightLineAmount(RateBasis basis, const Decimal& qty, const Decimal& weight, const Decimal& rate) {
  return Amount::product(basis == RateBasis::Weight ? weight : qty, rate);
}

namespace {

// Only a percentage reads `base`, so the order of discount and scheme matters only when the second
// one is a percentage.
Amount oneDiscount(DiscountType type, const Decimal& value, const Decimal& qty, const Amount& base) {
  switch (type) {
    case DiscountType::PerPiece: return Amount::product(qty, value);
    case DiscountType::Amount: return Amount::of(value);
    case DiscountType::Percent: break;
  }
  return base.percent(value);
}

}  // namespace

DiscountFigures discountAndScheme(DiscountOrder order, DiscountType discountType, const Decimal& discount,
                                  DiscountType schemeType, const Decimal& scheme, const Decimal& qty,
                                  const Amount& amount) {
  DiscountFigures f;
  switch (order) {
    case DiscountOrder::EachOnAmount:
      f.discount = oneDiscount(discountType, discount, qty, amount);
      f.scheme = oneDiscount(schemeType, scheme, qty, amount);
      break;
    case DiscountOrder::DiscountFirst:
      f.discount = oneDiscount(discountType, discount, qty, amount);
      // With 10 % discount and 5 % scheme on 1000, the discount is 100 and the scheme 5 % of 900,
      // that is 45; scheme first gives 50 and 95.
      f.scheme = oneDiscount(schemeType, scheme, qty, amount - f.discount);
      break;
    case DiscountOrder::SchemeFirst:
      f.scheme = oneDiscount(schemeType, scheme, qty, amount);
      f.discount = oneDiscount(discountType, discount, qty, amount - f.scheme);
      break;
  }
  return f;
}

std::string discountTypeWord(int stored) {
  // Stored types count from 1 and the captions from 0; the range test keeps the index inside the
  // array.
  if (stored >= 1 && stored <= 3) return kDiscountTypeCaptions[stored - 1];
  return "";
}

std::string lastDealText(const LastDeal& d) {
  std::string date = "  /  /  ";
  const std::string stored = engine::trimmed(d.date);
  // A stored 20240305 shows as 05/03/24; a date of another length leaves the blank pattern.
  if (d.found && stored.size() == 8) date = stored.substr(6, 2) + "/" + stored.substr(4, 2) + "/" + stored.substr(2, 2);
  const LastDeal zero;
  // Without a deal the figures come from a fresh LastDeal, so values left in `d` do not show.
  const LastDeal& f = d.found ? d : zero;
  return "Date: " + date + " | Bn: " + (d.found ? withoutBlanks(d.bn) : std::string()) +
         " | Qty: " + figure(f.qty, 7, 2) + " | " + "Qty: " + figure(f.qtyf, 6, 2) +
         " | Rate: " + figure(f.rate, 10, 2) + " | Sch: " + figure(f.sch, 7, 2) + "(" +
         discountTypeWord(d.found ? f.schtype : 0) + ")" + " | Disc: " + figure(f.disc, 7, 2) + "(" +
         discountTypeWord(d.found ? f.tdisctype : 0) + ")" + " |";
}

}  // namespace orv::programs::lines
