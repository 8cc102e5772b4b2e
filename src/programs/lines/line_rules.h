#pragma once
// The price, rate and amount rules of a document line, and the small rules
// of the line save and the serial capture that depend only on the book code
// and the values typed. Pure functions: they read no table and write none,
// so every line screen (general and trade variants) shows and saves the
// same figures.
#include <string>
#include <string_view>

namespace orv::programs::lines {

// Discount and scheme types of a line ("%", "Amt", "P.Pc").
enum class DiscountType { Percent = 1, Amount = 2, PerPiece = 3 };
// The type stored as a number; anything else reads as Percent.
DiscountType discountTypeOf(int stored);
// The captions of the three types, in their order.
inline constexpr const char* kDiscountTypeCaptions[] = {"%", "Amt", "P.Pc"};

// The discount or scheme amount: per piece value x quantity, amount the value,
// percent amount x value / 100; rounded to the paisa.
double discountAmount(DiscountType type, double value, double quantity, double amount);

// The line amount: quantity x rate rounded to the paisa.
double lineAmount(double quantity, double rate);

// The tax percentages a tax category gives a line: its CST rate when not 0
// (VAT 0), else its rate (CST 0); a category whose code begins with F gives
// both 0. `keepStored` (a purchase bill being edited) keeps the stored
// percentages, still cleared for an F category.
struct TaxPercents {
  double cst = 0;
  double vat = 0;
};
TaxPercents taxPercentsOf(std::string_view categoryCode, double categoryRate, double categoryCst,
                          bool keepStored = false, TaxPercents stored = {});

// The decimals of a line's rate field.
inline constexpr int kRateDecimals = 5;

// The rate worked out from the tax-inclusive rate (products that are not
// e-top). Nothing changes for an inclusive rate of 0. A category beginning
// with T divides out its percent (CST when not 0, else VAT; a percent of 0,
// or one that leaves nothing to divide by, leaves the rate as it is): rate =
// inclusive x 100 / (100 + percent), reckoned on the figures' decimal digits
// and rounded once, half away from zero, to the rate field's `decimals`.
// Any other category takes the inclusive rate.
double rateFromInclusive(double inclusiveRate, std::string_view categoryCode, TaxPercents percents,
                         double currentRate, int decimals = kRateDecimals);

// The e-top rate and talk value. On sales invoices and challans the margin
// is the margin typed on the line when not 0, else the product's sales
// margin, worked per unit and rounded to the rupee; elsewhere the
// product's purchase margin, not rounded. The talk value is the inclusive
// rate whatever the quantity.
struct EtopFigures {
  double rate = 0;
  double talkValue = 0;
};
EtopFigures etopRate(bool salesKind, double inclusiveRate, double typedMargin, double productMargin,
                     double purchaseMargin);

// A price row shown on a line: the tax-inclusive value (sales books
// `svatpaid`, others `pvatpaid`) and the rate value (`netprice`), both as
// the list shows them (two decimals), brought to the chosen unit by the
// unit factor (mode 2 multiplies, any other divides; a factor of 0 counts
// as 1).
struct PriceShown {
  double inclusiveRate = 0;
  double rate = 0;
};
PriceShown applyPriceRow(bool salesBook, double svatpaid, double pvatpaid, double netprice, double factor,
                         int mode);

// The number of serial rows a line of this quantity needs: the whole part
// of its absolute value.
int expectedSerialRows(double quantity);

// Book code tests, as the stock and serial rules read them (blanks around
// the code ignored).
bool isSalesBook(std::string_view bookCode);                      // begins with S
bool isNumberedSalesBookRange(std::string_view bookCode);         // S0 .. S5
bool isPurchaseIntakeBook(std::string_view bookCode);             // P0 .. P5 or PO
bool isNoteBook(std::string_view bookCode);                       // SCR or PCR

// Whether the line save checks the quantity against stock: sales invoices,
// challans and job cards (books S0 to S5) and stock issues (STI), for
// products that are neither services nor e-top.
bool underStockCheck(std::string_view bookCode, bool service, bool etop);

// Which serials a pick list offers: those whose sale mark is blank, those
// whose purchase mark is blank, or (a party's return) those out of stock
// that a sale took out last.
enum class SerialOffer { NotSold, NotBoughtIn, None, SoldOut };
// S0..S5 and STI (and SRI, going out) and PCR: not sold; P0..P5, POB and
// PTR: not bought in; SCR: sold out; anything else offers nothing.
SerialOffer serialOffer(std::string_view bookCode);

// The quantity a serial row stores: 0 counts as 1; on credit and debit
// notes (SCR, PCR) minus its absolute value.
double serialRowQuantity(std::string_view bookCode, double typed);

// Whether a new serial row is typed into the serial master (purchase books,
// opening stock, or a product whose serials are ignored on purchase) rather
// than picked, with SELEBCHPUR off; with it on every row is picked.
bool typesNewSerial(std::string_view bookCode, bool ignoredOnPurchase, bool pickOnPurchase);

// The message of the serial list's Exit: rows fewer or more than expected;
// empty when they match.
std::string serialCountRefusal(int rows, int expected);

}  // namespace orv::programs::lines
