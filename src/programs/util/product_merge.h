#pragma once
// The two merges of the special activity screen: one product into another
// (`prdtrnsfer`) and one serial's history into another serial of the same
// product (`batchtrnasfer`).
//
// Both work from one list, made from the schema registry, of the company
// tables that name a product (`f_mprd`) or a serial (`f_mbatch`, with its
// text `batch` beside it where the table has one): every such table is
// rewritten, unless it is listed as left on purpose, with why. A table the
// company's folder lacks (the optional godown, insurance and registration
// tables) is skipped.
//
// A merge is one unit of work under the whole-table locks of every table it
// writes (lines before their serial rows, then the stock tables in the
// running effects' order, then the pack rows), so another seat never reads
// it half done and a killed seat leaves it as before. After the rows move,
// the running stock of what they moved to (and, for the serial merge, of
// both serials) is counted again from its rows as the stock rebuild counts
// it, so the stock check finds no difference there.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::util {

// One registry table that names a product or a serial.
struct MergeTable {
  std::string stem;
  std::string alias;       // the alias the company opening gives it
  bool product = false;    // has `f_mprd`
  bool serial = false;     // has `f_mbatch`
  bool serialText = false; // has `batch` beside `f_mbatch`
  // Why a merge leaves the field as it is; blank for a table it rewrites.
  std::string productLeft, serialLeft;
};

// Every company table naming a product or a serial, in catalogue order.
const std::vector<MergeTable>& mergeTables();

struct MergeCount {
  std::string stem;
  long rows = 0;
};

struct ProductMergeResult {
  std::string refusal;  // why nothing was written; blank when merged
  std::vector<MergeCount> rewritten;  // tables with moved rows, in list order
  int packsMoved = 0;    // From's packs To lacked, now To's
  int packsDropped = 0;  // From's packs To had: To's kept
  long stockRows = 0;    // running stock rows of To counted again
  // From's serials whose text To already has: "code text" each.
  std::vector<std::string> sameText;
  bool merged() const { return refusal.empty(); }
};

// Moves every row naming product `from` to `to` and deletes `from` with its
// running stock rows. Needs the full right ("1") of `spcact`. Refused,
// writing nothing, when either code is blank, both are one product, or
// either product is not in the master. Throws LockCancelled when the user
// stops a lock wait (nothing written).
ProductMergeResult mergeProducts(Session& session, std::string_view from, std::string_view to);

// "Process Complete" and what the merge did, From's serials whose text To
// already has at the end.
std::string productMergeReport(const ProductMergeResult& result);

struct SerialMergeResult {
  std::string refusal;
  std::vector<MergeCount> rewritten;
  long stockRows = 0;  // serial master figures counted again
  bool merged() const { return refusal.empty(); }
};

// Moves every row of product `product` naming serial `from` to serial `to`
// (its code, and its text where the table keeps one); both serials' figures
// are then counted again from their rows. Needs the full right of
// `spcact`. Refused when `to` is blank or is `from`, or when either serial
// is not a serial of the product.
SerialMergeResult mergeSerials(Session& session, std::string_view product, std::string_view from,
                               std::string_view to);

// One row of a serial's purchase or sales history, as the merge screen
// lists it.
struct SerialHistoryRow {
  std::string bn, date, qty, party;  // date dd/mm/yy, qty five characters
};
struct SerialHistory {
  std::vector<SerialHistoryRow> purchases, sales;
};
// The serial's rows of product `product` on the purchase side (`tpurld`)
// and sales side (`twsld`) whose party is in the account master, by date.
SerialHistory serialHistory(Session& session, std::string_view product, std::string_view serial);

}  // namespace orv::programs::util
