/*
 * Prepares and checks the return lines of sales and purchase notes in the medical trade, then
 * hands them to the common line save. medicalReturnSide holds the differences between the two
 * books, and the rules, the price application and the save read them from there. saveMedicalReturn
 * checks the typed figures, adjusts a copy for the side, tests an edited line against its bill
 * where that side links to one, and only then calls saveLine. noteReturnRules picks the same rules
 * for a stored line, so that deleting it undoes the stock as the save moved it.
 */
#include "programs/lines/medical_returns.h"

#include <cmath>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/rows.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;

// Whether `value` fits `whole` digits before the point and `places` after.
bool fits(double value, int whole, int places) {
  // The sign takes no room: only the magnitude is measured.
  const Decimal d = Decimal::ofNumber(std::fabs(value));
  Decimal limit = Decimal::whole(1);
  for (int i = 0; i < whole; ++i) limit = limit * Decimal::whole(10);
  // For 6 whole digits the limit is 1000000, so 999999 fits. The places fit when rounding changes
  // nothing: 1.234 at two places becomes 1.23 and fails.
  return d < limit && d.rounded(places) == d;
}

// For figures already held as Decimal, which are tested without passing through a double.
bool fits(const Decimal& value, int whole, int places) {
  const Decimal d = value.negative() ? -value : value;
  Decimal limit = Decimal::whole(1);
  for (int i = 0; i < whole; ++i) limit = limit * Decimal::whole(10);
  return d < limit && d.rounded(places) == d;
}

struct CategoryRates {
  Decimal strate, cst;
};

// Both rates stay zero when a table is not open, the product is not found, or its category is
// blank or unknown.
CategoryRates categoryRatesOf(Session& session, std::string_view product) {
  CategoryRates r;
  engine::Table* prd = session.workspace().byAlias("prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", product}}, "code")) return r;
  const std::string code = prd->trimmed("f_mstcat");
  engine::Table* stc = session.workspace().byAlias("stc");
  if (stc == nullptr || code.empty() || !rows::find(*stc, {{"code", code}}, "code")) return r;
  r.strate = Decimal::ofStored(stc->record().text("strate"));
  // The field may be absent from the table; `cst` then stays zero and the save falls back to
  // `strate`.
  if (stc->hasField("cst")) r.cst = Decimal::ofStored(stc->record().text("cst"));
  return r;
}

}  // namespace

MedicalReturnSide medicalReturnSide(inv::DocumentKind book) {
  MedicalReturnSide s;
  s.book = book;
  // The sales return uses the struct's defaults as they stand, so changing a default in
  // MedicalReturnSide changes this screen.
  if (book == inv::DocumentKind::SCR) {
    s.screen = "scrinvshowprdaddmd";
    s.caption = "Item Modification Window (SALES RETURN)";
    s.batchMessage = "Error in Batch name ";
    return s;
  }
  if (book != inv::DocumentKind::PCR)
    throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  s.screen = "pcrinvshowprdaddmd";
  s.caption = "Item Modification Window (PURCHASE RETURN)";
  s.batchMessage = "error in batch name ";
  s.discounts = false;
  s.modelStockWidth = 10;
  s.modelStockPlaces = 3;
  s.pricesOfPack = true;
  s.salesPrices = false;
  s.taxRates = true;
  s.billLink = false;
  return s;
}

LineVariantRules medicalReturnLineRules(inv::DocumentKind book) {
  const MedicalReturnSide side = medicalReturnSide(book);
  LineVariantRules rules = returnLineRules(book);
  rules.freeGoods = true;
  rules.batchEffect = true;
  rules.byLine = true;
  // The two sides are opposites here: PCR carries tax rates and no discounts, SCR discounts and no
  // tax rates.
  rules.taxBasis = side.taxRates;
  rules.schemeFirstBySetting = side.discounts;
  rules.billLink = side.billLink;
  // Added after the checks that returnLineRules already supplies; it does not replace them.
  rules.checks.push_back({LineVariantRules::Field::Batch, side.batchMessage, "Batch"});
  return rules;
}

LineVariantRules noteReturnRules(const inv::DocumentContext& context, int busstype, std::string_view book,
                                 std::string_view ttype, std::string_view batch) {
  // A stored line with a blank book counts as belonging to the book of its note.
  const std::string_view lineBook = engine::trim(book).empty() ? std::string_view(context.bkcode21) : book;
  if ((context.kind == inv::DocumentKind::SCR || context.kind == inv::DocumentKind::PCR) &&
      returnMovesByLine(busstype, lineBook, ttype, batch))
    return medicalReturnLineRules(context.kind);
  return lineRulesFor(context);
}

int quantityDecimals(double setting) {
  const int d = static_cast<int>(setting);
  // A fraction is also out of range: 2.5 truncates to 2, differs from the setting, and gives 5.
  return d < 0 || d > 5 || d != setting ? 5 : d;
}

AppliedPrice appliedPrice(const MedicalReturnSide& side, const PriceRow* row, std::string_view categoryCode,
                          const Decimal& strate) {
  AppliedPrice a;
  if (row == nullptr) return a;
  a.vatPaid = Decimal::ofNumber(side.salesPrices ? row->svatpaid : row->pvatpaid);
  if (side.salesPrices) {
    a.schLess = Decimal::ofNumber(row->schless);
    a.rcvLess = Decimal::ofNumber(row->rcvless);
  }
  // On the purchase side both less amounts are still zero when they are passed on.
  a.rate = returnRate(a.vatPaid, categoryCode, strate, a.schLess, a.rcvLess, Decimal::ofNumber(row->netprice));
  return a;
}

Decimal batchPriceInUnit(const Decimal& price, const Decimal& count, int mode) {
  const Decimal by = count.isZero() ? Decimal::whole(1) : count;
  // A price of 120 with a count of 10 becomes 1200 in mode 2 and 12 otherwise.
  if (mode == 2) return (price * by).rounded(kRateDecimals);
  return Decimal::quotient(price, by, kRateDecimals);
}

// Stops at the first figure that does not fit, so one message and one control result however many
// are wrong.
std::optional<MedicalFigureRefusal> figureRefusal(const LineEntry& e, int qtyDecimals) {
  if (!fits(e.qty, 6, qtyDecimals)) return MedicalFigureRefusal{"Qty: at most 6 digits and " + std::to_string(qtyDecimals) + " decimals", "Qty"};
  if (!fits(e.qtyf, 6, qtyDecimals))
    return MedicalFigureRefusal{"Free Goods: at most 6 digits and " + std::to_string(qtyDecimals) + " decimals", "Free Goods"};
  if (!fits(e.rate, 7, 5)) return MedicalFigureRefusal{"Rate: at most 7 digits and 5 decimals", "Rate"};
  if (!fits(e.tdisc, 7, 2)) return MedicalFigureRefusal{"Disc.: at most 7 digits and 2 decimals", "Disc."};
  if (!fits(e.sch, 7, 2)) return MedicalFigureRefusal{"Scheme: at most 7 digits and 2 decimals", "Scheme"};
  return std::nullopt;
}

LineSaveResult saveMedicalReturn(Session& session, const inv::DocumentContext& c, std::string_view unq,
                                 const LineEntry& typed, LineMode mode, std::string_view eunq,
                                 const LineHandOffs& handOffs) {
  const MedicalReturnSide side = medicalReturnSide(c.kind);
  const LineVariantRules rules = medicalReturnLineRules(c.kind);
  const auto refuse = [&](const std::string& message, const std::string& focus) {
    session.ui().message(message, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    LineSaveResult r;
    r.focus = focus;
    return r;
  };
  // Tested on the entry as typed, so an oversized discount is refused even on the purchase side,
  // where it would be cleared below.
  if (const std::optional<MedicalFigureRefusal> bad =
          figureRefusal(typed, quantityDecimals(data::companyGlobals(session).QTYDECIMAL)))
    return refuse(bad->message, bad->focus);
  LineEntry e = typed;
  e.discPerPiece = Decimal();
  if (!side.discounts) {
    e.tdisc = e.sch = 0;
    e.tdisctype = e.schtype = 1;
  }
  e.plst = e.pcst = 0;
  if (side.taxRates) {
    const CategoryRates rates = categoryRatesOf(session, trimmed(e.product));
    // Only one of the two rates is ever set: a CST of 2 leaves `plst` at 0 even when `strate` is
    // 18.
    if (!rates.cst.isZero()) e.pcst = rates.cst.toNumber();
    else e.plst = rates.strate.toNumber();
  }
  // Runs before saveLine, so a refused edit leaves the stored line untouched.
  if (side.billLink && mode == LineMode::Edit) {
    const std::string refusal = linkedReturnRefusal(session, c, unq, eunq, e);
    if (!refusal.empty()) return refuse(refusal, "Qty");
  }
  return saveLine(session, c, unq, e, mode, eunq, rules, handOffs);
}

}  // namespace orv::programs::lines
