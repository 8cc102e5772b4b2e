#pragma once
// The stock ledger engine `smstklgr`: every movement of one product in one
// pack between two dates, as rows in memory: an opening row, then one row
// per document line classified by its kind of movement, each with the
// running balance in stock notation, minor units and weight. Nothing is
// written; no work tables are made.
//
// What a line moves and when is the one rule of stock_movement.h, the
// stock summary's too, so a pack's ledger closes on the statement's
// closing stock: two sides, each read in one pass per line table (several
// threads, the product field tested first):
//   inward   tpurl, then tsrvl of book WCR
//   outward  twsll, tsopl, topenl, tjobl
// each table once; rows of type X, P, B, D, K, C, O or flagged `bill`
// neither; a challan or job-card row billed in part counts its due `qty` -
// `sqty`; a row of the opening-stock book POB counts in the opening
// whatever its date. Every line is of the chosen pack.
//
// A line's effect on the balance is the rule's (its quantity as stored, out
// for a book beginning with S): the opening is the sum of the effects of the
// lines dated before From, so a date's balance never depends on the From
// date; a row shows the effect in the direction of its kind. Inward lines no
// rule takes (books P9, PSR ...) are "Stk In" rows, or "Stk Out" for an S
// book; outward lines no rule takes (type W, books S8, S9 ...) "Stk Out"
// rows, or "Stk In" for a book that is not an S book.
//
// Quantities are counted in minor units, exactly (hundred-thousandths);
// every stock-notation figure is made from its minor-unit count in the
// notation of the chosen pack. In the amount modes (service and e-top
// products) the figures are the lines' amounts and nothing is converted.
#include <array>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/stock/stock_summary.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

// A code filter as the stock reports use it: an empty wanted code matches
// every stored code; a given one matches the stored code exactly (blanks
// around either aside).
bool codeMatches(std::string_view wanted, std::string_view stored);

struct StockLedgerScope {
  std::string product, pack;
  std::string from, to;   // yyyymmdd, both inclusive
  std::string party;      // an account code, or empty for every party
  int branchWise = 2;     // 1 one branch (`branchCode`), anything else all
  std::string branchCode;
  int busstype = 0;       // BUSSTYPE: 5 marks the purchase-side lines (amount modes)
};

// What the ledger measures: "QTY", or the line amount `amt` for a service
// product, `eamt` for an e-top product (the service flag tested first).
enum class LedgerMeasure { Quantity, Amount, EAmount };

// The kinds of row, one column group each.
enum class LedgerKind { Opening, Purchase, StockIn, RentReceived, StockOut, Sale, RentIssue, Gift };
inline constexpr int kLedgerKinds = 8;

struct StockLedgerRow {
  std::string date;  // yyyymmdd
  std::string bn;    // the row's bill-number text
  LedgerKind kind = LedgerKind::Opening;
  StockFigure figure;   // the row's own kind's columns
  StockFigure balance;  // tbal, tbalq, tbalw: after this row
  std::string batch;    // serial or batch text, " RSN:", reference number
  std::string partyName, party;
  std::string unq;      // book code and the document's `unq`
  std::string book;     // the book the row was classified by
};

struct StockLedger {
  LedgerMeasure measure = LedgerMeasure::Quantity;
  std::vector<StockLedgerRow> rows;  // the opening row first, then by date
  // Per kind: the sum of its minor-unit column (the opening row's for the
  // opening) in stock notation, and of its weight column.
  std::array<StockFigure, kLedgerKinds> totals{};
  StockFigure closing;  // the last row's balance
  long linesRead = 0;   // line rows of the product looked at
};

// Reads the company's tables open in the session (`prd`, `tpurl`, `twsll`,
// `topenl`, `tsopl`, `mprdu`, `ucmas`, `mas`, `BATCH`, `bk`; `tslsl`,
// `tjobl`, `tsrvl` when open). Writes nothing.
StockLedger smstklgr(Session& session, const StockLedgerScope& scope);

// The workbook's layout by business type: 2 quantity and weight, 5 service
// centre, any other the standard one.
enum class LedgerLayout { Standard, ServiceCentre, QuantityWeight };
LedgerLayout ledgerLayoutOf(int busstype);

// The number styles of the rows and of the total row: by STKRPTDECI first
// (5 or more, 4), then by the layout.
struct LedgerStyles {
  const char* row;
  const char* total;
};
LedgerStyles ledgerStyles(int stkrptdeci, LedgerLayout layout);

struct StockLedgerPrint {
  std::string productName, packName;
  std::string branchName;  // one branch's report; empty for all branches
  int busstype = 0;
  int stkrptdeci = 0;
};

// The workbook "Stock Ledger": the rows, then the total row.
void printStockLedger(report::xmlobj& x, const StockLedger& ledger, const StockLedgerPrint& print);

}  // namespace orv::programs::stock
