/*
 * Holds the rules and arithmetic of the return line entry for the two note books, SCR for sales
 * returns and PCR for purchase returns. returnLineRules sets what the shared line save checks and
 * offers for each book. The rate, amount, discount and tax functions work only on the values
 * passed in, so a caller applies their results itself; productPriceRows alone reads a table.
 */
#include "programs/lines/return_lines.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/text.h"
#include "lib/rows.h"

namespace orv::programs::lines {

namespace {

Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }

// A blank code gives a null character, which matches none of the category letters tested below.
char firstLetter(std::string_view code) {
  const std::string_view c = engine::trim(code);
  return c.empty() ? '\0' : c.front();
}

// A rate as the tax texts show it: five wide, two decimals.
std::string fiveWide(const Decimal& rate) {
  const std::string t = Amount::of(rate.rounded(2)).text();
  char buf[32];
  // Five is a least width: 5 becomes " 5.00" and 12.5 "12.50", while 100 takes six characters.
  std::snprintf(buf, sizeof buf, "%5s", t.c_str());
  return buf;
}

}  // namespace

LineVariantRules returnLineRules(inv::DocumentKind book) {
  if (book != inv::DocumentKind::SCR && book != inv::DocumentKind::PCR)
    throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  using F = LineVariantRules::Field;
  LineVariantRules rules;
  rules.stockCheck = false;
  rules.amountTypedOnPurchase = false;
  rules.returnLine = true;
  // Sales returns get the less amounts and the bill link; purchase returns get the price row of
  // the pack instead.
  const bool party = book == inv::DocumentKind::SCR;
  rules.lessAmounts = party;
  rules.priceRowOfPack = !party;
  rules.billLink = party;
  // The messages keep their trailing blanks; the category's refusal puts
  // the focus on "Make", where the product is chosen from.
  rules.checks = {{F::Product, "error in model name", "Model"},   {F::Make, "error in make name", "Make"},
                  {F::Category, "error in tax category ", "Make"}, {F::Pack, "error in pack name ", "Pack/Size"},
                  {F::Unit, "error in unit name ", "Unit"}};
  return rules;
}

std::string returnLineScreen(inv::DocumentKind book) {
  return book == inv::DocumentKind::SCR ? "scrinvshowprdadd" : "pcrinvshowprdadd";
}

std::string returnLineCaption(inv::DocumentKind book) {
  return book == inv::DocumentKind::SCR ? "Item Modification Window (SALES RETURN)"
                                        : "Item Modification Window (PURCHASE RETURN)";
}

std::vector<PriceRow> productPriceRows(Session& session, std::string_view product) {
  std::vector<PriceRow> out;
  engine::Table* rates = session.workspace().byAlias("rate");
  if (rates == nullptr || engine::trim(product).empty()) return out;
  std::vector<std::uint32_t> found = rows::findAll(*rates, {{"f_mprd", product}});
  // Sorted by record number, so the rows come out in the order they stand in the table.
  std::sort(found.begin(), found.end());
  for (std::uint32_t r : found) {
    rates->go(r);
    const engine::Record x = rates->record();
    out.push_back({x.trimmed("code"), x.trimmed("effdate"), x.number("pv"), x.number("pvr"), x.number("pvatpaid"),
                   x.number("svatpaid"), x.number("sprice"), x.number("schless"), x.number("rcvless"),
                   x.number("netprice"), x.number("sv"), x.number("netsv")});
  }
  return out;
}

// For category T the tax is taken out of the tax-paid price before the less amounts: 112.50 at
// 12.5% gives 112.50 * 100 / 112.5 = 100, and less 2 and 1 the rate is 97. Other categories return
// the tax-paid price as it is, with no less amounts taken off.
Decimal returnRate(const Decimal& vatPaid, std::string_view categoryCode, const Decimal& strate,
                   const Decimal& schLess, const Decimal& rcvLess, const Decimal& currentRate) {
  if (firstLetter(categoryCode) != 'T') return vatPaid;
  // With no tax percent to take out, the rate already on the line is kept.
  if (strate.isZero()) return currentRate;
  const Decimal base = Decimal::quotient(vatPaid, Decimal::whole(100), Decimal::whole(100) + strate, kRateDecimals);
  return base - schLess - rcvLess;
}

// The quantity's sign is dropped, so a negative quantity gives the same amount as a positive one.
Amount returnAmount(const Decimal& qty, const Decimal& rate) { return Amount::product(magnitude(qty), rate); }

Amount returnDiscount(const Decimal& perPiece, const Decimal& qty) {
  return Amount::product(magnitude(qty), magnitude(perPiece));
}

Decimal discountPerPiece(const Amount& damt, const Decimal& qty) {
  // No quantity gives no discount and avoids a division by zero. The result has two decimals, so
  // 10.00 over 3 pieces is 3.33, from which returnDiscount makes 9.99.
  if (qty.isZero()) return Decimal();
  return Decimal::quotient(damt.magnitude().toDecimal(), magnitude(qty), 2);
}

TaxTexts returnTaxTexts(bool found, std::string_view code, std::string_view name, const Decimal& strate,
                        const Decimal& cst) {
  if (!found) return {"Tax Category Not Found? Please Check", "Error"};
  TaxTexts t{std::string(engine::trim(name)), ""};
  switch (firstLetter(code)) {
    case 'F': t.rate = "Exempted"; break;
    case 'P': t.rate = "Paid"; break;
    // A CST rate that is not zero is shown in preference to VAT. A letter not listed leaves the
    // rate text blank.
    case 'T': t.rate = !cst.isZero() ? "CST:" + fiveWide(cst) + "%" : "VAT:" + fiveWide(strate) + "%"; break;
    default: break;
  }
  return t;
}

ReturnPercents percentsOnUnitLeft(bool addMode, std::string_view categoryCode, const Decimal& strate,
                                  const Decimal& cst, ReturnPercents p) {
  // Only a new line takes its percent from the category; an edited line keeps its own.
  if (addMode) {
    if (!cst.isZero()) p.cst = cst;
    else p.vat = strate;
  }
  // Done last and in both modes, so an exempt category clears whatever was set above.
  if (firstLetter(categoryCode) == 'F') p = {};
  return p;
}

ReturnPercents vatLeft(ReturnPercents p) {
  if (!p.vat.isZero()) p.cst = Decimal();
  return p;
}

ReturnPercents cstLeft(ReturnPercents p) {
  if (!p.cst.isZero()) p.vat = Decimal();
  return p;
}

}  // namespace orv::programs::lines
