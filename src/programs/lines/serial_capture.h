#pragma once
// The serial rows of a document line (one line-detail row per serial unit
// of a product kept per serial): the serials a pick offers, and adding,
// changing and deleting a row with its own stock effect.
//
// Each change is one unit of work (engine/unit.h): the row, the header
// copies and its stock effect (or a challan's row made due) are there
// whole after a kill or not at all. It checks the user's right on the
// context's menu id first ("136" add, "146" change, "1" delete; "You are
// not authorized" and nothing written), holds the locks of what it changes
// from its first check to its last write (line_locks.h order), re-reads the
// serial under them, and shows its refusal only after they are released. The header copies of
// the document's lines and serial rows are refreshed before a row's stock
// effect is applied, because the effect reads the row's own book code.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::lines {

// The display word of serials: LBL_SERIAL, "Serial No." when blank.
std::string serialWord(Session& session);

struct OfferedSerial {
  std::string code;   // mbatch.code
  std::string batch;  // serial text
  std::string rsn;    // reference
  double stock = 0;   // mbatch.qty
};
// Whether the serial master row's own stock holds the serial (`qty` above 0).
bool serialInStock(const engine::Record& serial);

// The serials of `product` a pick on book `bookCode` offers (line_rules.h
// serialOffer), and `current` (the row being changed) whatever its marks:
// by serial text those whose mark the book's direction needs blank, and
// besides, on a book taking stock out, those in stock (a serial a party
// returned, which keeps its sale's mark), on a book bringing stock in,
// those out of stock whose sale mark names a supplier's note that sent
// them back (which keeps the purchase's mark); on a
// party's return (SCR), in the serial master's order, those out of stock
// (`qty` 0 or less) whose sale mark names a sale of a bill book (a serial
// row of that document on a book SL, S0 to S6): a serial never received,
// or last taken out by a supplier's return or a stock issue, does not come
// back from a party. With `party` given, a party's return offers only what
// a sale to that party took out (the sale's header names the party);
// addSerialRow and changeSerialRow accept no other, the note's party
// deciding.
std::vector<OfferedSerial> offeredSerials(Session& session, std::string_view bookCode, std::string_view product,
                                          std::string_view current = {}, std::string_view party = {});

// One serial row as a list shows it.
struct SerialRow {
  std::string erunq, serial, batch, rsn;
  double qty = 0;
};
// The serial rows of line `eunq`, by serial text then key.
std::vector<SerialRow> serialRows(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// The quantity of line `eunq`'s serial rows, signs aside: what the serial
// lists count against the line's quantity (a row of 3 counts 3).
int serialQuantity(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// The refusal of a row whose quantity would take the line's serial rows
// beyond the line's own quantity: the stock would move more than the line.
inline constexpr const char* kSerialsBeyondLine = "Qty is more than the Item's Qty, left to enter : ";

// Adds a row of `serial` to line `eunq` of document `unq` with the typed
// quantity (line_rules.h serialRowQuantity), refreshes the header copies
// and applies the row's effect. Refuses with "Nothing to Save" for a blank
// serial, with word + " not available, Please Check" for a serial that
// another seat took meanwhile (no longer offered, checked under the
// locks), and with kSerialsBeyondLine and what is left when the rows would
// come to more than the line's whole quantity. Returns the new key.
std::optional<std::string> addSerialRow(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                        std::string_view eunq, std::string_view serial, double typedQty);

// Changes row `erunq` to `serial` and the typed quantity: reverses its
// effect, rewrites it, refreshes the copies, applies it again. Refuses as
// addSerialRow, and as deleteSerialRow for a serial that has left since its
// row brought it in.
bool changeSerialRow(Session& session, const inv::DocumentContext& context, std::string_view erunq,
                     std::string_view serial, double typedQty);

// Whether reversing a row of `rowQty` of `serial` on book `bookCode` would
// count again a unit that has left since the row brought it in: on a
// purchase book or opening stock, a serial sold since (its `saleunq` set,
// unless it names a supplier's note that sent the serial back and the
// serial is in stock again: bought in once more since);
// on a party's return, a serial whose stock is below the row's quantity
// (sold again or sent back to the supplier). False on other books.
bool soldSinceBroughtIn(Session& session, std::string_view bookCode, std::string_view serial, double rowQty);

// Deletes row `erunq`. On a challan a billed row is refused ("Unable to
// Delete Entry, Linked with Sales"), as is a row whose serial has left
// since it brought it in (soldSinceBroughtIn): reversing it would bring
// back into stock a unit that has left. On a
// sales invoice a row made from a challan makes the challan row due again
// and moves no stock; every other row has its effect reversed. Asks
// nothing: the screen asks first.
bool deleteSerialRow(Session& session, const inv::DocumentContext& context, std::string_view erunq);

// The header copies of every line and serial row of document `unq`: `bn`,
// `date`, `f_mbook`, `f_mas`, `f_magt` from the header, `f_mcmpny`,
// `f_mgrp`, `f_mprd` from the line, `f_mbrnch` the working branch. The
// caller holds the header, line and detail locks.
void refreshHeaderCopies(Session& session, const inv::DocumentContext& context, std::string_view unq);

// The challan row a sales-invoice serial row was made from, made due
// again by `qty`: its `sqty` lowered and `bill` cleared when `qty` exceeds
// `sqty`, on the challan detail row (key `bnunq`) and on its line. The
// caller holds the locks of the challan tables. `soldBy`: the invoice the
// row was billed into; a serial it marked sold is marked the challan's
// again (BATCH, when open and locked by the caller).
void makeChallanRowDue(Session& session, std::string_view lineTable, std::string_view detailTable,
                       std::string_view detailKey, double qty, std::string_view soldBy = {});

}  // namespace orv::programs::lines
