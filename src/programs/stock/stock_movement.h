#pragma once
// What one document line moves in the stock reports: the one rule the stock
// summary (`smstkgen`) and the stock ledger (`smstklgr`) both count by, so a
// pack's ledger closes on the statement's closing stock. It is the running
// stock's own rule (the line save's stock effect and the stock rebuild):
//   tables    the line tables the running stock moves from, each read once:
//             twsll, topenl, tsopl, tjobl (outward side), tpurl and tsrvl of
//             book WCR (inward side)
//   counted   rows not flagged `bill`, of a line type other than X, P, B, D,
//             K, C and O; a service-centre row only of book WCR
//   quantity  qty + qtyf - sqty (a challan or job card billed in part counts
//             what is still due), as stored, converted to minor units
//   effect    out for a book beginning with S, in for every other book
//   dates     a row dated before From is opening stock, and so is a row of
//             the opening-stock book POB whatever its date; a row from From
//             to To moves the period; a later row counts nowhere
// How a report splits the rows into its columns is its own; what they add up
// to is this rule's.
#include <cstdint>
#include <string_view>

namespace orv::programs::stock {

// A line table that moves stock.
struct StockSource {
  const char* alias;
  bool inward;   // the report's inward side
  bool service;  // service-centre lines: book WCR only, any pack
};
inline constexpr StockSource kStockSources[] = {
    {"twsll", false, false}, {"topenl", false, false}, {"tsopl", false, false},
    {"tjobl", false, false}, {"tpurl", true, false},   {"tsrvl", true, true},
};

// Whether a row of `source` moves stock at all (its type, its billed flag,
// a service-centre row's book). A service-centre row of a product kept per
// serial (`serialKept`) moves nothing: its serial rows would carry it, and
// the count reads no memo's serial rows.
bool lineMovesStock(const StockSource& source, std::string_view book, std::string_view ttype, bool billed,
                    bool serialKept = false);

enum class StockTime { Opening, Period, None };
// When a row that moves stock counts, dates yyyymmdd as numbers.
StockTime stockTimeOf(std::string_view book, std::int32_t date, std::int32_t from, std::int32_t to);

// The row's effect on the stock: its quantity (minor units, signed as
// stored) taken out for a book beginning with S, brought in otherwise.
std::int64_t stockEffect(std::string_view book, std::int64_t quantity);

}  // namespace orv::programs::stock
