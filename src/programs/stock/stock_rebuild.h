#pragma once
// The stock rebuild `stprdupd`: throws the running stock figures away and
// counts them again from the document lines and serial rows dated on or
// before a chosen date, and a check that counts the same way and writes
// nothing.
//
// What is counted, by source table (rows flagged `bill` and rows dated
// after the date are left out; a challan or job-card row billed in part
// counts its due `qty` - `sqty`; a blank branch counts as "000000" and a
// branch missing from the branch master counts all the same):
//   lines     tpurl, tsrvl (book WCR only), twsll, topenl, tjobl, tsopl
//   serials   tpurld, twsld, topnld, tjobld, and tsopl rows naming a batch
// Lines of type X, P, B, D, K, C, O move nothing; service products never
// move; products flagged `etop` move no line.
//
// A line moves stock in one of two ways, by the same rule the running
// effects apply (stock_effect.h movesBySerialRows): a product kept per
// serial moves through its serial rows alone, each row its quantity as it
// stands on product, serial, branch, pack and pack-in-branch stock (and its
// serial mark); every other line moves its (qty + qtyf) converted into the
// stock notation of its pack, plus its weight, on product, branch, pack,
// pack-in-branch stock and its batch row (same code, product and pack).
// Figures are summed in minor units (1 box 5 pcs + 8 pcs is 1 box 13 pcs
// counted, not 1.13) and each conversion basis is read once. A row whose
// conversion is refused (a product, pack, unit or book code of the wrong
// length) moves no quantity, as with the running effects, and is reported.
// Serial marks are set by the running effects' mark rule, the rows taken in
// date order (ties in table order), so the last dated row wins.
//
// Several seats: the run holds the whole-table locks of every line and
// serial table (lines before details, family by family) and then of the
// stock tables in the library's order (product, serial, branch stock, pack,
// pack in branch) from the first read to the last write, so no document
// saved meanwhile is counted half or overwritten; a seat saving a line
// waits with the lock notice. The writes are one unit of work.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::stock {

// A source row the count moved otherwise than its figures say.
struct StockNote {
  std::string table;  // the source table, by alias
  std::string key;    // its `eunq`, `erunq` or `seunq`
  std::string problem;
};

inline constexpr const char* kUnconverted =
    "its unit cannot be converted: no quantity moved";
inline constexpr const char* kSerialsUnlike =
    "its serial rows do not add up to its quantity: the rows moved";

struct RebuildResult {
  bool rebuilt = false;   // false: a lock wait was cancelled or the right refused, nothing written
  bool refused = false;   // the user lacks the right: nothing written
  long rowsCounted = 0;   // source rows that moved something
  long rowsWritten = 0;   // stock rows changed or added
  std::vector<StockNote> notes;
};

// Rebuilds the running stock as of `date` (yyyymmdd; blank: every row).
// The company's tables are open in the session under their aliases (`prd`,
// `BATCH`, `tbrstk`, `mprdp`, `tpkstk`, the line tables; the optional ones
// skipped when not open). The user needs the edit right ("146") of
// `menuid` (the stock update's "stkrpt"): otherwise nothing is written,
// `refused` is set and the rights message shown. Shows nothing else;
// throws engine errors on a broken table.
RebuildResult stprdupd(Session& session, std::string_view date, std::string_view menuid);

// The same rebuild for a program that has checked its own user's right
// (the year end, whose right covers the stock it rebuilds): no right of
// its own is checked.
RebuildResult rebuildRunningStock(Session& session, std::string_view date);

// The running figures of a few products and serials counted again, as the
// rebuild counts them: every figure of `products` (product, branch, pack
// and pack-in-branch rows whose product is one of them) and of `serials`
// (serial master rows by code) takes what the count gives it over every
// row; no other row is written. For the merges, which move rows from one
// code to another. Takes the rebuild's locks (joining any the caller
// holds) and writes in the caller's unit when one runs, else in one of its
// own; throws LockCancelled when the user stops a wait. Returns the rows
// written.
long recountStockOf(Session& session, const std::vector<std::string>& products,
                    const std::vector<std::string>& serials);

// One figure where the running stock and the count disagree.
struct StockDifference {
  std::string table;    // prd, BATCH, tbrstk, mprdp, tpkstk
  std::string row;      // the row's identity: product, serial code, product/branch ...
  std::string field;    // qty, weight, purunq, saleunq
  std::string running;  // as stored ("" for a row missing: it counts as 0)
  std::string counted;
};

// The figures where the running stock differs from what the rebuild would
// write for `date`, in table order; empty when they agree. Writes nothing;
// takes the rebuild's locks while it reads (LockCancelled when the user
// stops a wait). The notes of the count go to `notes` when given.
std::vector<StockDifference> stockDifferences(Session& session, std::string_view date,
                                              std::vector<StockNote>* notes = nullptr);

}  // namespace orv::programs::stock
