#pragma once
// The tax category rewrites of the special activity screen.
//
// The transfer (`cattrnsfer`) gives one product's tax category, as its
// master row holds it, to all of its price rows and to its purchase-side
// lines of a date range (every book and branch), rebuilds the tax-category
// summary rows of each purchase document it touched and posts it again,
// since its posting is made from those rows; the documents go to a
// workbook. Lines of bills dated on or before the inventory lock date are
// left as they are and counted.
//
// The change (`cat_change`) moves every product and every price row from
// one tax category to another. Price rows keep their figures: when the two
// categories' rates differ the screen asks first, naming both.
//
// Each is one unit of work under the whole-table locks of what it writes
// (purchase header, lines and summary in the totals' order, then the price
// rows; the product master before the price rows for the change). Both
// need the full right ("1") of `spcact`.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::util {

// The marker the transfer screen's pickers hold until a choice is made.
inline constexpr const char* kNoChoice = "xnilx";

struct CategoryTransferDocument {
  std::string unq, bn, date, party;  // date yyyymmdd, party the account's name
};

struct CategoryTransferResult {
  std::string refusal, refusalTitle;  // nothing written when set
  std::string category;               // the product's category given out
  int priceRows = 0;
  int lines = 0;        // lines whose category was set
  int lockedLines = 0;  // lines of the range on or before the lock date, left out
  std::vector<CategoryTransferDocument> documents;  // rebuilt and posted again, in key order
  std::vector<std::string> repostRefused;           // "bn: why" of documents whose posting was refused
  bool done() const { return refusal.empty(); }
};

// Runs the transfer for `product` over lines dated `from` to `to`
// (yyyymmdd, both included). Refused with "Please Select A Product" (title
// "ORV:Error") for a blank product or the marker, "Invalid Date Range"
// (title "ORV::Error") when `from` is after `to`.
CategoryTransferResult transferCategory(Session& session, std::string_view product, std::string_view from,
                                        std::string_view to);

// Writes the documents to a new workbook `file` (.xlsx): a row of column
// names, then bill number, date dd-mm-yy and party, one row a document.
void writeCategoryTransferList(Session& session, const std::vector<CategoryTransferDocument>& documents,
                               const std::string& file);

// The message that closes the transfer.
std::string categoryTransferReport(const CategoryTransferResult& result);

struct CategoryChangeResult {
  std::string refusal;
  int products = 0, priceRows = 0;
  bool done() const { return refusal.empty(); }
};

// The question to ask before changing `from` into `to` when their rates
// differ ("" when they are alike or a code is unknown).
std::string categoryChangeQuestion(Session& session, std::string_view from, std::string_view to);

// Moves every product and price row of category `from` to `to`. Refused for
// a blank picker; the same category on both sides changes nothing.
CategoryChangeResult changeCategory(Session& session, std::string_view from, std::string_view to);

}  // namespace orv::programs::util
