#pragma once
// The return lines of credit and debit notes: a sales return (book SCR,
// goods come back from the party) and a purchase return (book PCR, goods go
// back to the supplier). Both are saved by the line pipeline (line_save.h)
// with the rules below; what the two screens show and work out is in the
// pure functions here, so the screens and the save agree.
//
// A return line stores its quantity negative with line type "R"; the stock
// effect then brings the goods in on SCR (book code beginning with S) and
// takes them out on PCR. There is no stock check on a return: a purchase
// return may take a product below zero.
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "programs/inv/document_context.h"
#include "lib/session.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

// The refusals the return rules add to the pipeline.
inline constexpr const char* kProductChangeRefused = "Product Change Not Allowed";
inline constexpr const char* kSerialQtyWhole = "Qty of a serial-kept item must be a whole number";
inline constexpr const char* kNoNoteKey = "The note or line key is empty, nothing saved";

// The rules of the return line of a note book: SCR the sales return, PCR
// the purchase return. Throws std::invalid_argument for another kind.
LineVariantRules returnLineRules(inv::DocumentKind book);

// The screen names and captions of the two return lines.
std::string returnLineScreen(inv::DocumentKind book);   // "scrinvshowprdadd" / "pcrinvshowprdadd"
std::string returnLineCaption(inv::DocumentKind book);  // "Item Modification Window (SALES RETURN)" ...

// The price rows a sales return lists: every row of the product, whatever
// its pack, in table order. (A purchase return lists those of the product
// and pack, newest first: priceRows.)
std::vector<PriceRow> productPriceRows(Session& session, std::string_view product);

// The rate of a return line from its tax-paid rate: a category whose code
// begins with T takes its tax out, rate = paid x 100 / (100 + strate), less
// the SCH and RCV less amounts (a rate of 0 % leaves the current rate as it
// is); any other category (exempt, tax paid, not found) takes the paid rate.
// Worked to the rate field's decimals, rounded once.
Decimal returnRate(const Decimal& vatPaid, std::string_view categoryCode, const Decimal& strate,
                   const Decimal& schLess, const Decimal& rcvLess, const Decimal& currentRate);

// The line amount: quantity x rate at the paisa (positive).
Amount returnAmount(const Decimal& qty, const Decimal& rate);
// The stored discount `damt`: the discount per piece x the quantity, at the
// paisa (positive).
Amount returnDiscount(const Decimal& perPiece, const Decimal& qty);
// The discount per piece an edited line shows again: `damt` / |qty|, to two
// decimals; 0 for a zero quantity.
Decimal discountPerPiece(const Amount& damt, const Decimal& qty);

// The two texts of "Tax Type" (the purchase return's "Tax"): the
// category's name and its rate text -- F "Exempted", P "Paid", T "CST:"
// and the CST rate when not 0, else "VAT:" and the rate, five wide with two
// decimals and "%" ("VAT: 5.00%", "CST:12.50%"). A category not found shows
// "Tax Category Not Found? Please Check" and "Error".
struct TaxTexts {
  std::string name, rate;
  bool operator==(const TaxTexts&) const = default;
};
TaxTexts returnTaxTexts(bool found, std::string_view code, std::string_view name, const Decimal& strate,
                        const Decimal& cst);

// The purchase return's "VAT %" and "CST %".
struct ReturnPercents {
  Decimal vat, cst;
};
// Leaving "Unit": in add mode the category's CST when not 0 goes to CST,
// else its rate to VAT, the other keeping its value; in both modes an F
// (exempt) category clears both.
ReturnPercents percentsOnUnitLeft(bool addMode, std::string_view categoryCode, const Decimal& strate,
                                  const Decimal& cst, ReturnPercents current);
// Leaving "VAT %" with a value clears CST; leaving "CST %" with one clears VAT.
ReturnPercents vatLeft(ReturnPercents p);
ReturnPercents cstLeft(ReturnPercents p);

}  // namespace orv::programs::lines
