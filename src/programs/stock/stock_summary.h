#pragma once
// The stock summary engine `smstkgen`: for every product and pack its
// caller lists, the stock at the start of a period, the period's movements
// by kind, the closing stock in three measures (stock notation, minor
// units, weight) and the value of that closing stock at a chosen price.
//
// Sources, filtered as they are read (one pass per line table, on several
// threads; no copies): what a line moves and when is the one rule of
// stock_movement.h, which the stock ledger counts by too: the outward side
// twsll, topenl, tsopl, tjobl, the inward side tpurl and tsrvl of book WCR,
// each table once; rows of type X, P, B, D, K, C, O and rows flagged `bill`
// never count; a challan or job-card row billed in part counts its due
// `qty` - `sqty`; an opening-stock (POB) row is opening stock whatever its
// date. A blank branch is branch "000000". Lines of a product+pack not
// listed are passed over.
//
// Every quantity is counted in minor units (hundred-thousandths, exactly)
// and the stock-notation columns are each made from their own minor-unit
// figure (1.08 + 1.08 boxes of 12 is 3.04, not 2.16); amounts are
// summed in paise and every value column is held to five decimals.
//
// The running purchase rate of a product+pack is the landed amount over the
// quantity in base units (3 boxes 5 pieces of 12 is 3.4167 boxes), reset by
// each opening row from the opening rows so far and by each purchase row of
// the period from the purchases so far, rows in date order (ties in table
// order); while the quantity so far is 0 the rate stays as it was. Price
// choice 4 takes the rate this run ends with for the product+pack itself:
// a run's value never depends on what an earlier run left in the product
// master. Report runs write nothing; `ProductRate` gives what the product
// master's `pprice` and `f_mrate` would hold, for the valuation to write.
//
// Sales returns booked on purchase books (PSR, `tslsr`) raise the closing
// stock, as they raise the running stock.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::stock {

// The report branch switch and the period and price of one run.
struct StockScope {
  std::string from, to;     // yyyymmdd, both inclusive
  int branchWise = 2;       // 1 one branch (`branchCode`), anything else all
  std::string branchCode;
  int rateChoice = 1;       // 1 purchase less discounts, 2 net sale, 3 MRP, 4 running purchase rate
  int vatValueInc = 1;      // 2 adds the price row's tax rate to choices 1 and 2
  // Also value the packs that have lines but no row in the list (for
  // products of the product master): the valuation's run over every pack.
  bool everyPackWithLines = false;
};

// One movement in the three measures.
struct StockFigure {
  Decimal notation;  // stock notation (whole base units . minor units)
  Decimal minor;     // minor units
  Decimal weight;    // the lines' weight as stored
};

// One row of the stock summary work table `tmpstkfile`.
struct StockSummaryRow {
  std::string code, name, f_mpack, packname, f_mgrp, f_mcmpny;  // filled by the caller
  StockFigure tobal, tpur, tpurr, tothi, issue, trep, tsls, tslsr, prodr, renti, rentr, tbal;
  Decimal tobalval, tpurval, tbalval;  // tpurrval .. tslsrval stay 0
  Decimal price;                       // per base unit
};

// The number columns of `tmpstkfile` in their order, with a row's values.
std::vector<std::pair<std::string, Decimal>> numberColumns(const StockSummaryRow& row);
// The names of all the columns of `tmpstkfile` in their order (six text
// columns first).
std::vector<std::string> summaryColumnNames();

// What the product master's running purchase rate and last price row
// become after a run: per product, the rate after the last row dated in
// the period (opening rows aside) of the last of its packs, in pack code
// order, that had one, and that row's `f_mrate`.
struct ProductRate {
  std::string product;
  Decimal pprice;
  std::string f_mrate;
};

struct StockSummaryRun {
  std::vector<ProductRate> rates;
  long rowsRead = 0;     // line rows read
  long rowsCounted = 0;  // line rows that counted
};

// Fills the number columns of `rows` (the first row of each product+pack;
// a second row of the same pair stays 0). With `everyPackWithLines` rows
// are appended for the packs found only in the lines. Reads the company's
// tables open in the session (`prd`, `twsll`, `topenl`, `tsopl`, `tpurl`,
// `mprdu`, `ucmas`, `rate`; `tjobl`, `tsrvl` when open). Writes nothing.
StockSummaryRun smstkgen(Session& session, std::vector<StockSummaryRow>& rows, const StockScope& scope);

// The product and pack rows of the valuation: every product of the product
// master with each of its pack rows of `mprdp` (the pack's name from
// `mpack`), in product code order.
std::vector<StockSummaryRow> everyProductPack(Session& session);

// The closing stock of every product and pack as on `asOn` (yyyymmdd),
// from the first day of the year, all branches, at the running purchase
// rate: the valuation's engine run. Writes nothing.
struct Valuation {
  std::vector<StockSummaryRow> rows;
  StockSummaryRun run;
  // Tax category code -> the sum of its products' values, taken to the
  // paisa once; every category of the master is present.
  std::vector<std::pair<std::string, Amount>> categories;
};
Valuation valueClosingStock(Session& session, const std::string& asOn);

}  // namespace orv::programs::stock
