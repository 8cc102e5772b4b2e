#pragma once
// The line save of the inventory documents: one pipeline that every line
// screen (the general one and the trade variants) runs, with what differs
// between the variants given as data (LineVariantRules).
//
// Steps of a save, in this order:
//   1. checks of the line as typed (product, make, pack, unit, category,
//      quantity); the right of the document's menu id to add or edit;
//   2. under the locks of what the save changes -- header, lines, details,
//      price list, then the stock tables in the library's order (product,
//      serial, branch stock, pack, pack in branch) --, every row read again:
//      the stock check (quantities compared in minor units, so a change of
//      unit or pack compares like with like), the price row of an unpriced
//      line, the reversal of the stored line's stock effect (edit), the key
//      of a new line (highest + 1, rows marked deleted counted), the line
//      written, its stock effect applied;
//   3. every lock released; a refusal is shown only now;
//   4. the document totalled (and posted where its kind posts), through the
//      totals hand-off;
//   5. for a product kept per serial, the serial capture hand-off, then the
//      header copies refreshed into the line's serial rows.
// A refused save writes nothing. No lock is held while a message shows.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_trades.h"

namespace orv::programs::lines {

// What differs between the line screens of the trades.
struct LineVariantRules {
  // The quantity is checked against stock on the documents under the
  // check (line_rules.h underStockCheck).
  bool stockCheck = true;
  // Medical books: the line also moves its batch row (estkeffBch).
  bool batchEffect = false;
  // Weight books: the piece-weight table of the family ("twsl1", "tpurl1")
  // whose rows go with their line. Blank: none.
  std::string pieceWeightTable;
  // Only a purchase bill types its amount; elsewhere amount = qty x rate.
  bool amountTypedOnPurchase = true;

  // The checks of the line as typed, in their order, each with its message
  // and the control the focus goes to. Empty: the general list.
  enum class Field { Product, Make, Pack, Unit, Batch, Category };
  struct Check {
    Field field;
    std::string message, focus;
  };
  std::vector<Check> checks;
  // Medical lines: the free goods (`qtyf`) are checked against stock and
  // moved with the charged quantity; a line is refused only when both are
  // zero; the line names a batch of its product and pack, whose stock the
  // check measures against, and takes its text and expiry.
  bool freeGoods = false;
  // The order of the discount and scheme; `schemeFirstBySetting` takes
  // SchemeFirst when SCHDISLESS is set and DiscountFirst when it is not.
  DiscountOrder discountOrder = DiscountOrder::EachOnAmount;
  bool schemeFirstBySetting = false;
  // Weight lines: the weight and unit weight are stored, the amount follows
  // the product's rate basis (a zero weight refused on a weight basis), and
  // a zero quantity on stock-in and stock-out documents is put to the user.
  bool weights = false;
  // Lines that store the product's tax basis (`vaton`, 0 written as 1).
  bool taxBasis = false;
  // Return lines of credit and debit notes (return_lines.h): no stock
  // check; the quantity stored negative with line type "R" and the
  // discount per piece times the quantity as `damt` (with `lessAmounts`
  // also the price row's `schless` and `rcvless`); the product's own make
  // and category written. Refused before anything is written: a blank note
  // or line key, an edit to a product of another stock handling (per line,
  // per serial, none), a fractional quantity of a product kept per serial.
  bool returnLine = false;
  bool lessAmounts = false;
  // The price row made for an unpriced line names the line's pack and is
  // looked for by product and pack; false: looked for by product only and
  // made without a pack.
  bool priceRowOfPack = true;
  // Party returns: the line is linked to the sales bill it returns, through
  // the `billLink` hand-off, after its stock and serials.
  bool billLink = false;
  // Lines that capture no serial rows (the medical trade's return lines,
  // stock_effect.h returnMovesByLine): the line moves stock by its own
  // quantity (and batch, with batchEffect) whatever the product's serial
  // keeping; its edit and delete undo it the same way.
  bool byLine = false;
  // Spare-parts lines (line_parts.h): the parts boxes checked as typed; no
  // warranty mark and no additional cess; VAT % and CST % stored on
  // purchase bills only; a remark typed for a service product kept in
  // `desa`. `serviceCall`: lines of sales-side books store the service
  // call (`callno`, `calldate`; an empty call and today where the boxes are
  // hidden). `grossRate`: `lrate` and `cdrate` stored. `rateLog`: on
  // invoices and challans a rate that differs from its reference is
  // appended to the rate change log `trtlog`, after the line, in its unit.
  bool parts = false;
  bool serviceCall = false;
  bool grossRate = false;
  bool rateLog = false;
};
// How the stock effects of a line saved or deleted with `rules` measure it.
inline EffectBasis effectBasis(const LineVariantRules& rules) {
  return rules.byLine ? EffectBasis::Line : EffectBasis::AsKept;
}
// The general line entry's rules.
LineVariantRules generalLineRules();
// The medical line entry's rules (books of type 3).
LineVariantRules medicalLineRules();
// The weight line entry's rules (books of type 2), with the piece-weight
// table of the context's kind.
LineVariantRules weightLineRules(const inv::DocumentContext& context);
// The rules of the context's book, as the whole-document delete applies
// them: batch rows moved on medical books, the family's piece-weight table
// ("twsl1" for sales invoices, "tpurl1" for purchase bills) on weight books.
LineVariantRules lineRulesFor(const inv::DocumentContext& context);
// The spare-parts line entries' rules: the service centre's (the service
// call) and the automobile dealer's (gross rate less discount).
LineVariantRules serviceLineRules();
LineVariantRules autoPartsLineRules();

// The line as typed on the screen.
struct LineEntry {
  std::string product, make, pack, unit, category;
  std::string priceRow;  // the row chosen in "Prices", blank when the list is empty
  double qty = 0, rate = 0, netrate = 0, amt = 0;
  int tdisctype = 1, schtype = 1;
  double tdisc = 0, sch = 0;
  double plst = 0, pcst = 0, addcess = 0;
  bool warranty = false;
  // Medical lines: the free goods, the batch (`mbatch.code`) and the MRP shown.
  Decimal qtyf;
  std::string batch;
  Decimal mrp;
  // Weight lines: the total weight, the weight of one piece, and the rows of
  // the piece-weight grid (stored on sales invoices and purchase bills).
  Decimal weight, unitwt;
  std::vector<PieceWeight> pieces;
  // A sales invoice line made from a challan line issued to the invoice's
  // salesman (its `eunq`): the line bills its quantity on that challan line
  // and moves no stock of its own, the challan having taken the goods out.
  std::string challanLine;
  // A sales invoice line of a product kept per serial made from the
  // salesman's challan serial rows (their `erunq`, as the due list hands
  // them back): each becomes a serial row of the line that bills its
  // challan row and moves no stock. The line's quantity is what they bring
  // (more or fewer refused), so no serial is captured for it.
  std::vector<std::string> challanSerials;
  // Return lines: the price row's SCH Less and RCV Less per unit, and the
  // discount per piece ("Disc.").
  Decimal schless, rcvless, discPerPiece;
  // Spare-parts lines: the service call as typed (the date dd/mm/yyyy),
  // the gross rate and its discount percentage, and the remark of a
  // service product (none: the line's remark is left as it is).
  std::string callno, callDate;
  Decimal lrate, cdrate;
  std::optional<std::string> remark;
  // A party's return line: the sales bill it returns (number, date
  // yyyymmdd) when known before the save. The quantity is checked against
  // what the bill has left before anything is written, and the link is
  // stored with the line: with the bill's amount and tax, and the return's
  // description when one is given.
  std::string returnBillNo, returnBillDate;
  Amount returnBillAmt, returnBillTax;
  std::optional<std::string> returnDescription;
};

// The refusal of a line whose document has no key (the document is not
// stored yet): nothing is written.
inline constexpr const char* kNoDocumentKey = "The document has no key: save the document before its lines";

// The refusals of a line made from a challan.
inline constexpr const char* kChallanNotDue = "Challan line not due, it may have been billed or deleted";
inline constexpr const char* kChallanOverDue = "Quantity is more than due on the Challan";
inline constexpr const char* kChallanKeepsProduct = "A line made from a Challan keeps its product";
inline constexpr const char* kChallanSerialsOverQty = "More Challan serials picked than the Quantity";

enum class LineMode { Add, Edit };

// The refusal of an edit of a line another seat deleted since it was listed.
inline constexpr const char* kLineChangedByAnotherSeat = "The entry was changed by another user, Please Check";

// The refusal of an edit that changes the product of a line that still has
// serial rows: those rows carry the old product's stock, so they are
// deleted (each reversing its own effect) before the product can change.
inline constexpr const char* kSerialsBeforeProductChange =
    "Delete the serial numbers of this item before changing its product";

// The refusal of an edit, on a screen whose lines move by themselves
// (rules.byLine), of a stored line that moves by its serial rows (saved
// before the company took the medical trade): its rows would be left over.
inline constexpr const char* kLineKeptBySerials =
    "This line was saved with its serial numbers: delete it and enter it again";

// The hand-offs of a save. `totals` runs after the locks are released (the
// program's: cmdcalc with the footer as stored, posted by the accounts);
// `serials` opens the serial capture of a line of a product kept per
// serial, with the number of rows it needs, and returns when it is left.
struct LineHandOffs {
  std::function<void(Session&, const inv::DocumentContext&, std::string_view unq)> totals;
  std::function<void(Session&, const inv::DocumentContext&, std::string_view unq, std::string_view eunq,
                     int expectedRows)>
      serials;
  // The link of a party return line to the sales bill it returns, run last
  // (rules.billLink), when the note's stored kind is a return.
  std::function<void(Session&, const inv::DocumentContext&, std::string_view unq, std::string_view eunq,
                     std::string_view product)>
      billLink;
};
// The program's hand-offs: the totals run of the entry screen; no serial
// capture (a screen supplies its own).
LineHandOffs documentTotalsOnly();

struct LineSaveResult {
  bool saved = false;
  std::string eunq;         // the saved line
  std::string focus;        // refused: the control to put the focus on
  std::string priceRowMade; // the price row created for an unpriced line
  int expectedSerials = 0;
  bool serialCapture = false;  // the serial hand-off was run
  bool itemLimitReached = false;
};

// The stock check's refusal: "Phisical Stock not available" and what the
// line may take, in the pack's stock notation as the line's "Stock :" shows
// it: "Phisical Stock not available (Stock : 4.50)".
inline constexpr const char* kStockRefusal = "Phisical Stock not available";
std::string stockRefusal(double available);

// Saves the line of document `unq` of the context's family. `eunq` names
// the line in edit mode (ignored in add mode). `itemLimit` is the most
// lines the document may have (0 none). Shows the refusals ("error in model
// name", ..., stockRefusal(), "You are not authorized") and
// "Invoice Item Limit is Over". Throws std::logic_error when a table of the
// family is not open, engine errors on a broken table.
LineSaveResult saveLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                        const LineEntry& entry, LineMode mode, std::string_view eunq,
                        const LineVariantRules& rules, const LineHandOffs& handOffs, int itemLimit = 0);

// Deletes a line with its serial rows and piece-weight rows, reversing
// their stock effects (a serial row of an invoice made from a challan makes
// the challan row due again instead), then totals the document. Refuses,
// with nothing changed: without the delete right; a billed challan line or
// serial row; a purchase-side line whose serial has been sold since
// ("Unable to Delete Entry, Linked with Sales"). True when deleted.
bool deleteLine(Session& session, const inv::DocumentContext& context, std::string_view eunq,
                const LineVariantRules& rules, const LineHandOffs& handOffs);

// The stored piece weights of line `eunq` of document `unq` in `table`
// ("twsl1", "tpurl1"), in the order they were entered; opens the table for
// the read when it is not open. Empty for a blank table name.
std::vector<PieceWeight> linePieces(Session& session, const std::string& table, std::string_view unq,
                                    std::string_view eunq);

// The next key of `field` in `table`: the highest all-digit value among all
// rows, those marked deleted included, + 1, zero-filled to `width`, and
// not carried by any row. Nullopt when the space is full. The caller holds
// the table's lock until the new row is appended.
std::optional<std::string> drawKey(engine::Table& table, std::string_view field, int width);

// The stock the working branch holds of a product in a pack, in the pack's
// stock notation: its row of `tpkstk`, else (no such table) the product's
// branch row of `tbrstk`; 0 without a row.
double branchPackStock(Session& session, std::string_view product, std::string_view pack);

}  // namespace orv::programs::lines
