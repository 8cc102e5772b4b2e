/*
 * Holds the rules of a line as functions of their arguments, with no table or session access:
 * discounts, tax percentages, rates, serial counts and what a book code implies. Money is worked
 * out in Decimal and Amount and turned back to double at the end, so binary fractions do not creep
 * into products and quotients; applyPriceRow is the exception, applying its unit factor in double.
 * Book and category codes are trimmed before they are compared, so padded fields can be passed as
 * stored.
 */
#include "programs/lines/line_rules.h"

#include <cmath>

#include "engine/number.h"
#include "engine/text.h"
#include "lib/amount.h"

namespace orv::programs::lines {

namespace {

std::string_view code(std::string_view text) { return engine::trim(text); }

// The digit range starts at 0: with 'S' and '5', S0 to S5 match and S6 does not. Anything may
// follow the digit.
bool beginsWithDigitRange(std::string_view book, char letter, char last) {
  return book.size() >= 2 && book[0] == letter && book[1] >= '0' && book[1] <= last;
}

}  // namespace

// Any value other than 2 and 3, including 0, counts as a percentage.
DiscountType discountTypeOf(int stored) {
  if (stored == 2) return DiscountType::Amount;
  if (stored == 3) return DiscountType::PerPiece;
  return DiscountType::Percent;
}

// Only the per-piece type uses the quantity and only the percentage uses the amount. A value of 10
// on 4 pieces worth 500 takes off 40 per piece, 10 as an amount and 50 as a percentage.
double discountAmount(DiscountType type, double value, double quantity, double amount) {
  switch (type) {
    case DiscountType::PerPiece: return Amount::product(Decimal::ofNumber(quantity), Decimal::ofNumber(value)).toNumber();
    case DiscountType::Amount: return Amount::ofNumber(value).toNumber();
    case DiscountType::Percent: break;
  }
  return Amount::ofNumber(amount).percent(Decimal::ofNumber(value)).toNumber();
}

double lineAmount(double quantity, double rate) {
  return Amount::product(Decimal::ofNumber(quantity), Decimal::ofNumber(rate)).toNumber();
}

TaxPercents taxPercentsOf(std::string_view categoryCode, double categoryRate, double categoryCst, bool keepStored,
                          TaxPercents stored) {
  TaxPercents p = stored;
  if (!keepStored) {
    if (categoryCst != 0)
      p = {categoryCst, 0};
    else
      p = {0, categoryRate};
  }
  // Comes last so that an F category clears stored percentages too, even when `keepStored` is set.
  if (code(categoryCode).starts_with('F')) p = {0, 0};
  return p;
}

// The current rate is handed back when there is nothing to work from: no inclusive rate, or a T
// category with no tax percentage. For a T category, 118 at 18 % becomes 100; other categories
// return the inclusive rate as it came, without rounding to `decimals`.
double rateFromInclusive(double inclusiveRate, std::string_view categoryCode, TaxPercents percents,
                         double currentRate, int decimals) {
  const Decimal inclusive = Decimal::ofNumber(inclusiveRate);
  if (inclusive.isZero()) return currentRate;
  if (!code(categoryCode).starts_with('T')) return inclusiveRate;
  const Decimal percent = Decimal::ofNumber(percents.cst != 0 ? percents.cst : percents.vat);
  const Decimal divisor = Decimal::whole(100) + percent;
  if (percent.isZero() || divisor.isZero()) return currentRate;
  return Decimal::quotient(inclusive * Decimal::whole(100), divisor, decimals).toNumber();
}

// Sales round the margin to a whole number, purchases do not. At 199 and 5 % the margin is 9.95: a
// sale takes off 10 and gives 189, a purchase gives 189.05. On a sale the product's margin applies
// only when the typed one is 0.
EtopFigures etopRate(bool salesKind, double inclusiveRate, double typedMargin, double productMargin,
                     double purchaseMargin) {
  EtopFigures f;
  f.talkValue = inclusiveRate;
  if (salesKind) {
    // The margin is the dealer's share of one unit's talk value; the amount
    // rule multiplies the rate by the quantity afterwards.
    const double percent = typedMargin != 0 ? typedMargin : productMargin;
    // The margin taken to the whole rupee, on the exact digits of the rate.
    const Decimal rate = Decimal::ofNumber(inclusiveRate);
    f.rate = (rate - Decimal::quotient(rate * Decimal::ofNumber(percent), Decimal::whole(100), 0)).toNumber();
  } else {
    // rate x (1 - margin / 100) on the decimal digits: 0.7 less 10 % is 0.63.
    const Decimal rate = Decimal::ofNumber(inclusiveRate);
    f.rate = (rate - rate * Decimal::ofNumber(purchaseMargin) * Decimal(1, 2)).toNumber();
  }
  return f;
}

// Prices are rounded to two decimals before the factor is applied, and the results are not rounded
// again. With a factor of 12, a price of 120 becomes 1440 in mode 2 and 10 in any other mode.
PriceShown applyPriceRow(bool salesBook, double svatpaid, double pvatpaid, double netprice, double factor,
                         int mode) {
  const double inclusive = Decimal::ofNumber(salesBook ? svatpaid : pvatpaid).rounded(2).toNumber();
  const double rate = Decimal::ofNumber(netprice).rounded(2).toNumber();
  // Keeps the division below from dividing by 0.
  if (factor == 0) factor = 1;
  if (mode == 2) return {inclusive * factor, rate * factor};
  return {inclusive / factor, rate / factor};
}

// The sign is ignored, so the negative quantities of note books need as many rows as positive
// ones; a fraction is cut off, 2.5 giving 2.
int expectedSerialRows(double quantity) {
  // Rounded first to the quantity field's five decimals, so 2.9999999 from
  // arithmetic still counts 3 rows where the user typed 3.
  return static_cast<int>(std::floor(std::fabs(engine::roundHalfAway(quantity, 5))));
}

bool isSalesBook(std::string_view bookCode) { return code(bookCode).starts_with('S'); }
bool isNumberedSalesBookRange(std::string_view bookCode) { return beginsWithDigitRange(code(bookCode), 'S', '5'); }
bool isPurchaseIntakeBook(std::string_view bookCode) {
  const std::string_view b = code(bookCode);
  return beginsWithDigitRange(b, 'P', '5') || b.starts_with("PO");
}
bool isNoteBook(std::string_view bookCode) { return code(bookCode) == "SCR" || code(bookCode) == "PCR"; }

// Service and etop lines are exempt whatever the book.
bool underStockCheck(std::string_view bookCode, bool service, bool etop) {
  if (service || etop) return false;
  return isNumberedSalesBookRange(bookCode) || code(bookCode) == "STI";
}

SerialOffer serialOffer(std::string_view bookCode) {
  const std::string_view b = code(bookCode);
  if (isNumberedSalesBookRange(b) || b == "STI" || b == "SRI" || b == "PCR") return SerialOffer::NotSold;
  if (b == "SCR") return SerialOffer::SoldOut;
  if (beginsWithDigitRange(b, 'P', '5') || b == "POB" || b == "PTR") return SerialOffer::NotBoughtIn;
  return SerialOffer::None;
}

// An untyped quantity counts as 1. Note books always give a negative result, -2 for both 2 and -2;
// other books keep the sign typed.
double serialRowQuantity(std::string_view bookCode, double typed) {
  const double q = typed == 0 ? 1 : typed;
  return isNoteBook(bookCode) ? -std::fabs(q) : q;
}

// `pickOnPurchase` overrides the rest, while `ignoredOnPurchase` gives true for any book.
bool typesNewSerial(std::string_view bookCode, bool ignoredOnPurchase, bool pickOnPurchase) {
  if (pickOnPurchase) return false;
  return isPurchaseIntakeBook(bookCode) || ignoredOnPurchase;
}

// An empty result means the count matches and the line is accepted.
std::string serialCountRefusal(int rows, int expected) {
  if (rows < expected) return "TOTAL SERIAL NOS NOT ENTERD, ENTRY INCOMPLETE";
  if (rows > expected) return "EXTRA SERIAL ENTERD, ENTRY INCOMPLETE";
  return "";
}

}  // namespace orv::programs::lines
