#pragma once
// Production receipts: goods received into stock from the firm's own
// production unit (book PRP), with the raw material issued for them.
//
// A receipt is a header in `tpurh` (book PRP), finished-goods lines in
// `tpurl` (book PRP, `unq` the header's), raw-material rows in `tsopl` (book
// STI, type "I", `unq` the header's and `eunq` the finished line's) and the
// output rows of a raw row in `tslsl` (the receipt's `unq` and the raw row's
// `seunq` as `eunq`). Rows are always selected by key and book, never by one
// key alone: `tslsl` also holds cash memos' lines whose keys come from
// another sequence.
//
// Stock: a finished line raises, a raw row lowers, product, branch, pack and
// pack-in-branch stock by its quantity converted from its pack and unit, on
// the row's own branch, and the batch it names (finished: estkeff with
// basis Line, then estkeffBch; raw: estkeffPrp), as the stock count takes
// them. Every function that writes is one unit of work (engine::Unit) that
// locks the receipt's tables, then the stock tables, before it reads what
// it changes; reversals come before removals and before rewrites. Rights
// are checked on the context's menu id (`recprod`) here as well as by the
// screens. Messages are shown through the session's ui.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::production {

inline constexpr const char* kBook = "PRP";
inline constexpr const char* kRawBook = "STI";
inline constexpr const char* kRawType = "I";
inline constexpr const char* kMenuId = "recprod";

// A finished line or raw row's quantity in pieces of its pack: `pqty` boxes
// of `strppk` pieces and `pqtyf` loose pieces (2 boxes and 5 loose of a
// pack of 12 are 29). A pack of 0 or 1 counts the boxes as pieces.
Decimal lineQuantity(const Decimal& pqty, const Decimal& pqtyf, long strppk);

// The key of a new receipt in the purchase-side headers: the lowest free
// value above the smallest key in use (1 for an empty table), rows marked
// deleted counted as in use, six digits; walks the `unq` tag. Nullopt when
// no six-digit key is free. The caller holds the table's lock.
std::optional<std::string> receiptKey(engine::Table& headers);

// ---- reading

struct Receipt {
  std::string unq;
  std::string date;  // yyyymmdd
  long slno = 0;
  std::string branch;
};
// Every PRP header of every branch, by date, then number (ties in stored
// order).
std::vector<Receipt> receiptList(Session& session);
// The first receipt of the list dated `date` (yyyymmdd) / numbered `slno`.
std::optional<std::size_t> findReceiptByDate(const std::vector<Receipt>& list, std::string_view date);
std::optional<std::size_t> findReceiptByNumber(const std::vector<Receipt>& list, long slno);
// The stored header of `unq` (PRP only); nullopt when there is none.
std::optional<Receipt> storedReceipt(Session& session, std::string_view unq);

struct FinishedLine {
  std::string eunq, product, name, batchCode, batch, pack, unit, desa;
  Decimal pqty, pqtyf, qty;
};
// The receipt's finished lines whose product is in the product master, by
// `eunq`.
std::vector<FinishedLine> finishedLines(Session& session, std::string_view unq);

struct RawRow {
  std::string seunq, eunq, product, name, batchCode, batch, pack, unit;
  Decimal pqty, pqtyf, qty;
};
// The raw rows of finished line `eunq` of receipt `unq`, joined to the
// product master, by `seunq`.
std::vector<RawRow> rawRows(Session& session, std::string_view unq, std::string_view eunq);

// The number and date a new receipt is proposed with: the book's last
// receipt (by date, then number) + 1 and its date; 1 and blank for an
// empty book.
struct HeaderProposal {
  long slno = 1;
  std::string date;
};
HeaderProposal proposeHeader(Session& session);

// ---- writing

enum class Outcome {
  Done,
  Refused,    // a right, a check or a bad value: said, nothing written
  Cancelled,  // a lock wait was stopped: nothing written
  NotFound,   // the receipt or row is not stored (any more): nothing written
};

inline constexpr const char* kOutOfRange = "Value out of range";

// Header save: a new receipt (blank `unq`: add right "136", a key drawn
// and the header inserted) or an existing one (edit right "146"), its
// number and date written and, for an existing one, carried onto its rows.
// Refuses a number outside 0 to 99999 and a date outside the open year.
// The key of the receipt in `unq` when Done.
Outcome saveHeader(Session& session, const inv::DocumentContext& context, std::string& unq, long slno,
                   std::string_view date);

// The carry step `cmdCalc`: `date` and `slno` of every finished line of the
// receipt, `date`, `ttype` "I" and `bn` (the number right-aligned in ten)
// of every raw row. Moves no stock; a header-only receipt changes nothing.
Outcome cmdCalc(Session& session, const inv::DocumentContext& context, std::string_view unq, long slno,
                std::string_view date);

// The browser's Delete: rights "1"; every finished line's raw rows (and
// their output rows) reversed, then the line, line by line in `eunq`
// order, before any row is removed; then the header, lines, output rows
// and raw rows of the receipt removed.
Outcome deleteReceipt(Session& session, const inv::DocumentContext& context, std::string_view unq);

// The entry's line Delete: rights "1"; the line's raw rows reversed, then
// the line; the line, its raw rows and their output rows removed.
Outcome deleteFinishedLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                           std::string_view eunq);

// The raw-material Del: rights "1"; the row reversed, then removed with its
// output rows.
Outcome deleteRawRow(Session& session, const inv::DocumentContext& context, std::string_view unq,
                     std::string_view seunq);

// The entry's Exit: removes the header of `unq` when no finished line
// carries its key. True when it was removed.
bool removeIfEmpty(Session& session, const inv::DocumentContext& context, std::string_view unq);

// R.Gen: rights "146"; the book's receipts numbered 1, 2, 3 ... in date
// order (one date in stored order), the new numbers carried onto their
// lines and raw rows in the same unit.
Outcome renumber(Session& session, const inv::DocumentContext& context);

// ---- line saves

// What the finished-line and raw-material screens hand over.
struct LineInput {
  std::string product;
  std::string batchCode;  // a serial-kept product's chosen batch (mbatch code)
  std::string pack, unit;
  Decimal pqty, pqtyf;
  std::string desa;  // finished lines only
};

inline constexpr const char* kNoProduct = "Error in Product name";
inline constexpr const char* kNoBatch = "Error in Lot No ";
inline constexpr const char* kZeroQuantity = "Zero Quantity not acceptable";

// Which field a refused save points at.
enum class LineField { None, Product, Batch, Qty, Loose, Remark };
struct LineSave {
  Outcome outcome = Outcome::Done;
  LineField field = LineField::None;
  std::string key;  // the row's `eunq` / `seunq` when Done
};

// Saves a finished line of receipt `unq` (blank `eunq`: a new line, right
// "136"; else that line, right "146"): the checks, then in one unit the old
// effect reversed, the key drawn, the fields written, the header's date and
// number carried onto the receipt's rows, and the new effect applied.
LineSave saveFinishedLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                          std::string_view eunq, const LineInput& input);

// The same for a raw row of finished line `eunq` (blank `seunq`: new).
// Refuses with kNoLine when the receipt has no such finished line.
inline constexpr const char* kNoLine = "Select a finished item first";
LineSave saveRawRow(Session& session, const inv::DocumentContext& context, std::string_view unq,
                    std::string_view eunq, std::string_view seunq, const LineInput& input);

// The Loose proposed for a raw row from its finished line: the line's
// loose pieces in packs of the finished product, as pieces of the
// material's pack, rounded half up to a piece (pack 0 gives the loose
// pieces as they are).
Decimal proposedLoose(const Decimal& finishedLoose, long finishedPack, long materialPack);

}  // namespace orv::programs::production
