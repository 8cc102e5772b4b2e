#pragma once
// Stock effects: the running stock figures (product total, serial or batch,
// product in a branch, pack, pack in the branch) moved by one
// document line, serial row, batch line or production line. Factor +1
// applies, -1 reverses; entry screens reverse a line before they edit or
// delete it and apply it after saving. Lines and serial rows flagged `bill`
// change nothing.
//
// Tables are found by alias in the session's work areas: `prd`, `BATCH`,
// `mprdp`, `tbrstk`, `tpkstk` (the last three only when open), with
// `mprdu` and `ucmas` for the unit conversion; the document tables through
// the aliases in the globals invfll, invflld, invflli, invfllr.
//
// Several seats: every table whose figures a call changes is locked whole
// (waiting with "Please Wait File Locking"), in the order product, serial
// or batch, branch stock, pack stock, pack stock in the branch, before any
// figure is read; each figure is computed from its row as read under the
// lock, all figures of the call are computed before the first is written,
// and at the end only the locks the call took are released (a lock the
// caller held before stays held). Throws std::logic_error naming the alias
// when a table the call needs is not open.
#include <string>
#include <string_view>

#include "engine/table.h"
#include "engine/value.h"

namespace orv {

class Session;

// What a line's effect is measured by: as its product is kept (a product
// kept per serial by the line's serial rows, movesBySerialRows), or by the
// line's own quantity whatever the product's keeping (lines that capture no
// serial rows: returnMovesByLine).
enum class EffectBasis { AsKept, Line };

// One line (key `eunq`) on product or serials, branch, pack and
// pack-in-branch stock, the branch figures those of the line's own branch
// (`f_mbrnch`, as the stock count takes them; the working branch for a line
// that names none). A line that moves by its serial rows
// (movesBySerialRows, basis AsKept) moves every figure by what its rows
// move, as the rows' own effects would, and no weight. Leaves the line
// table current, on the line.
void estkeff(Session& session, std::string_view lineKey, double factor = 1,
             EffectBasis basis = EffectBasis::AsKept);
// One serial or lot row (key `erunq`) on product, serial, branch, pack and
// pack-in-branch stock, counted as it stands (no unit conversion).
void erstkeff(Session& session, std::string_view rowKey, double factor = 1);
// One line on its batch row alone (batch-wise trades).
void estkeffBch(Session& session, std::string_view lineKey, double factor = 1);
// One production raw-material row (key `seunq`, table invflli) and its
// output rows (table invfllr, those with the row's `unq` and its key as
// `eunq`). The raw row moves as the stock count takes it: (qty + qtyf)
// converted from its pack and unit on product, branch, pack and pack in its
// own branch (the working branch when it names none), and the batch it
// names by its quantity as it stands; each output row its product and
// batch by its quantity as it stands. Rows flagged `bill` move nothing.
// Leaves the output rows on the first row of the raw-material row.
void estkeffPrp(Session& session, std::string_view rawKey, double factor = 1);
// Adds the receive line's quantity times the factor to the received-back
// quantity `qtyr` of the godown issue line, exactly. One unit (joining the
// caller's) that locks the receive lines (invfll) and then `tgdwnl` before
// either is read, and holds both to the unit's end. False, changing
// nothing, when a key is not a text of trimmed length 9.
bool UpdateGodownIssueStock(Session& session, const engine::Value& issueKey,
                            const engine::Value& receiveKey, double factor = 1);
// The older whole-document effect: every unbilled sales line (books S0 to
// S5) of the document, serial by serial, on product and serial quantities.
void stkeff(Session& session, std::string_view documentKey, double factor = 1);

// Whether a line of a product kept per serial (`lotwise`) moves stock
// through its serial rows, each row carrying its own effect, rather than by
// its own quantity: always, unless the product's serials are ignored on
// purchases (`ig_lot_pur`) and the line's book begins P0 to P5, PO or PC.
// A product not kept per serial moves by the line's quantity.
bool movesBySerialRows(bool lotwise, bool ignoredOnPurchase, std::string_view book);

// Whether a line moves by its own quantity and batch row whatever its
// product's serial keeping: the return lines (type "R") of the notes
// (books beginning SC or PC) in the medical trade (business type 3) that
// name their batch (`f_mbatch`), as its return line screens save them,
// capturing no serial rows. (A return line saved before the company took
// that trade names no batch and keeps moving by its serial rows.) The
// running effects (basis Line, then estkeffBch), the deletes and the stock
// count follow this one rule.
bool returnMovesByLine(int busstype, std::string_view book, std::string_view ttype, std::string_view batch);

// Whether a line moves by its own quantity and batch row whatever its
// product's serial keeping because its book captures no serial rows: the
// finished-goods lines of production receipts (book PRP). Their running
// effect is estkeff with basis Line, then estkeffBch for a named batch; the
// stock count takes them the same way.
bool movesByOwnQuantity(std::string_view book);

// The document mark a serial row of book `book` sets when applied: on books
// beginning with S, the purchase mark for a credit note (SC) and the sale
// mark for S0 to S6; on the others, the purchase mark for PU, P0 to P5, PO
// (and P6 for serial rows) and the sale mark for PC; no mark otherwise.
enum class SerialMark { None, Purchase, Sale };
SerialMark serialMarkOf(std::string_view book, bool p6PurchaseLink);

// The next free code of `tbrstk`: the number of rows, deleted ones
// included, plus one, counted up past codes already carried (deleted rows
// included), six digits. The caller holds the table's lock.
std::string nextBranchStockCode(engine::Table& tbrstk);

}  // namespace orv
