#pragma once
// The stock by last rate: the stock held on a date valued layer by layer.
// Each product's inward lines up to the date are layers at their landed
// unit cost; its outward quantities up to the date use up the oldest layers
// first (dates play no part in the matching); what remains of each layer
// is a row. All branches and all packs of a product together; each line's
// quantity (without its free quantity) is counted in its pack's minor units
// through the conversion, so boxes and pieces of one product mix.
//
// Inward layers: purchase-side lines of every book but PCR with a quantity
// above 0; sales-side lines of book SCR by their absolute quantity.
// Outward: sales-side lines of every other book (as stored: a negative one
// is added to the oldest open layer), challan lines not billed (challan
// number as bill number), purchase-side lines of book PCR and purchase-side
// lines of a negative quantity (returns) by their absolute quantity. Once
// every layer is used up, what is still to take is dropped.
//
// Landed cost of a layer: `amt` + `lstamt` - `schamt` - `tdiscamt` +
// `cstamt` (with the tax, before `discount` and `exdamt`), over the line's
// quantity as stored. Nothing is written.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

struct LastRateRow {
  std::string product, productName, make, makeName, category;
  std::string date, bill;  // the layer's: yyyymmdd, bill number
  Decimal qty;             // remaining, in the stock notation of the layer's pack
  Decimal cost;            // per whole pack, to two decimals
  Amount value;            // remaining quantity at the exact unit cost, to the paisa
};

struct LastRateReport {
  // By make name (products of an unknown make first, under a blank make),
  // then product name; a product's rows in layer order.
  std::vector<LastRateRow> rows;
  // Tax category name and its value, in the tax category table's order,
  // those that are not zero.
  std::vector<std::pair<std::string, Amount>> categories;
};

// `asOn` yyyymmdd; `make` a make code, or empty for every product.
LastRateReport stockByLastRate(Session& session, const std::string& asOn, const std::string& make = {});

// The workbook "Stock by Last Rate Purchase ", "As On dd/mm/yyyy".
void printStockByLastRate(report::xmlobj& x, const LastRateReport& report, const std::string& asOn);

}  // namespace orv::programs::stock
