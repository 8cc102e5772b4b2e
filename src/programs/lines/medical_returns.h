#pragma once
// The return lines of notes in the medical trade (business type 3): the
// sales return `scrinvshowprdaddmd` (book SCR, goods come back from the
// party) and the purchase return `pcrinvshowprdaddmd` (PCR, goods go back
// to the supplier). One line names one batch of one product and pack; it is
// saved by the line pipeline (line_save.h) with the return rules
// (return_lines.h) and the medical line's batch and free goods.
//
// Stock: a medical return line moves product, branch, pack and batch stock
// by its own quantity and free goods (estkeff by line, then estkeffBch),
// whether the product is kept per serial or not -- these lines capture no
// serial rows. Its edit reverses the stored line the same way first, and
// the note entry's delete of a line and of the whole note undo it the same
// way (stock_effect.h returnMovesByLine).
//
// What differs between the two screens is data (MedicalReturnSide), so the
// screens, the save and the tests read one table.
#include <optional>
#include <string>
#include <string_view>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

// What the sales-return and purchase-return screens do differently.
struct MedicalReturnSide {
  inv::DocumentKind book = inv::DocumentKind::SCR;
  std::string screen;         // "scrinvshowprdaddmd" / "pcrinvshowprdaddmd"
  std::string caption;        // "Item Modification Window (SALES RETURN)" ...
  std::string batchMessage;   // "Error in Batch name " / "error in batch name "
  bool discounts = true;      // "Disc.", "Scheme" and their types
  int modelStockWidth = 15;   // the Model list's stock column
  int modelStockPlaces = 5;
  bool pricesOfPack = false;  // Prices: the product's and pack's rows, newest first
  bool salesPrices = true;    // a price row applies `svatpaid` with its less amounts
  bool taxRates = false;      // `pcst`/`plst` from the category, `vatOn` written
  bool billLink = true;       // the link to the sales bill after the save
};
// Throws std::invalid_argument for a book that is not a note book.
MedicalReturnSide medicalReturnSide(inv::DocumentKind book);

// The pipeline rules of a medical return line of `book` (SCR or PCR).
LineVariantRules medicalReturnLineRules(inv::DocumentKind book);

// The rules the note entry applies to a stored return line it deletes (its
// book, type and batch): the medical return rules where the line moves by
// itself (returnMovesByLine), else the book's own.
LineVariantRules noteReturnRules(const inv::DocumentContext& context, int busstype, std::string_view book,
                                 std::string_view ttype, std::string_view batch);

// The decimals of "Qty" and "Free Goods": the setting QTYDECIMAL, counted
// as 5 when outside 0 to 5.
int quantityDecimals(double setting);

// A price row applied to the line (nothing when `row` is null: an empty
// Prices list applies zeros): the tax-paid rate (`svatpaid` on the sales
// side, `pvatpaid` on the purchase side), the SCH and RCV less (the
// purchase side none), and the rate -- the row's `netprice`, worked again
// from the tax-paid rate by returnRate.
struct AppliedPrice {
  Decimal vatPaid, schLess, rcvLess, rate;
};
AppliedPrice appliedPrice(const MedicalReturnSide& side, const PriceRow* row, std::string_view categoryCode,
                          const Decimal& strate);

// A batch's price in the chosen unit: times the count in mode 2, divided
// by it otherwise; a count of 0 counts as 1. Worked to the rate's five
// decimals.
Decimal batchPriceInUnit(const Decimal& price, const Decimal& count, int mode);

// A figure typed beyond its box: quantities within 6 whole digits and the
// quantity decimals, the rate within 7 whole digits and 5 decimals, the
// discount and scheme within 7 and 2. The refusal's text and the control to
// go to; nullopt when every figure fits.
struct MedicalFigureRefusal {
  std::string message, focus;
};
std::optional<MedicalFigureRefusal> figureRefusal(const LineEntry& entry, int qtyDecimals);

// Saves a medical return line of note `unq`: the figures checked as typed;
// on the purchase side no discount or scheme and the category's CST (when
// not 0) or VAT rate on the line; an edited sales return linked to a bill
// takes back no more than the bill has left; then the pipeline with
// medicalReturnLineRules. A refusal shows its message and stores nothing.
LineSaveResult saveMedicalReturn(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                 const LineEntry& entry, LineMode mode, std::string_view eunq,
                                 const LineHandOffs& handOffs);

}  // namespace orv::programs::lines
