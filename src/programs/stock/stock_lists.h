#pragma once
// The stock list, the product list and the stock statement: rows in (the
// running stock tables, the product master and a run of `smstkgen`),
// workbooks out through the report writer. Nothing here writes to the
// company's tables.
//
// Quantities from more than one row (the branches of a product, the
// inward and outward kinds of a statement row) are added in minor units
// and brought into stock notation once: 1.08 + 1.08 boxes of 12 is 3.04.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/stock/stock_summary.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

// Decimals of the quantity columns by STKRPTDECI: 5 or more five, 4 four,
// anything else three; and the cell styles of those decimals.
int stockReportDecimals(double stkrptdeci);
const char* quantityCellStyle(int decimals);   // No_Cell13, No_Cell6A, No_Cell11
const char* quantityTotalStyle(int decimals);  // No_Colh8-B, No_Colh7-B, No_Colh2-B

// "MOBILE CHARGER 2A" -> "Mobile Charger 2a": the first letter of each
// word capital, the others small.
std::string properCase(const std::string& text);

// ---- stock list

struct StockListChoice {
  std::string make;   // Make Wise: the make's code; blank for every make
  std::string group;  // Product Group: the group's code; blank for every group
  bool packWise = true;
  bool serialWise = false;  // only together with packWise
  std::string printDate;    // yyyymmdd, printed in the title
  std::string today;        // yyyymmdd: the engine's run ends here, whatever the print date
  int branchWise = 2;       // the report branch switch: 1 one branch, else all
  std::string branchCode;
};

struct StockListSerial {
  std::string batch;
  Decimal qty;
};
struct StockListPack {
  std::string pack, name;
  Decimal qty;
  std::vector<StockListSerial> serials;
};
struct StockListProduct {
  std::string code, name, icode;
  std::string make, makeName, group, groupName;
  Decimal qty;   // the running stock of the branch (or all branches)
  Amount value;  // the engine's closing value of its packs, to the paisa
  std::vector<StockListPack> packs;  // those with stock, each with its serials
};

struct StockList {
  std::vector<StockListProduct> products;  // by group name, make name, product name
  Decimal totalQty;
  Amount totalValue;
};

// The products with stock in the choice (nothing listed: "No Transaction
// Found" is the caller's). The values come from a run of the engine from
// the year's first day to `today` at the latest price row's purchase price
// less its discounts, branch as chosen.
StockList stockListRows(Session& session, const StockListChoice& choice);

enum class StockListLayout { Standard, Parts, LargePrint };
// Installation KQ1132 the large print, an automobile parts firm (BUSSDIV 0,
// BUSSTYPE 4) the parts list -- also under KQ1132 --, else the standard.
StockListLayout stockListLayout(const data::CompanyGlobals& company);

struct StockListHeading {
  std::string makeName;   // with Make Wise
  std::string groupName;  // with Product Group
  std::string serialLabel = "Serial No.";  // LBL_SERIAL
  int decimals = 3;
};
void printStockList(report::xmlobj& x, const StockList& list, const StockListChoice& choice,
                    const StockListHeading& heading, StockListLayout layout);

// ---- product list

struct ProductListLine {
  std::string makeName, name;
};
// Every product of the product master, whatever its stock, by make name
// (a product whose make is not in the make master has a blank make and
// comes first) and product name.
std::vector<ProductListLine> productListRows(Session& session);
void printProductList(report::xmlobj& x, const std::vector<ProductListLine>& lines, const std::string& printDate);

// ---- stock statement

struct StatementChoice {
  std::string from, to;  // yyyymmdd
  // Make Wise / Group Wise: the ticked codes; nullopt for every make or group.
  std::optional<std::set<std::string>> makes, groups;
  int rateChoice = 1;   // Stock Value On: 1 purchase, 2 sales, 3 MRP, 4 last purchase rate
  int vatValueInc = 1;  // Add VAT Value in Stock: 1 No, 2 Yes
  int branchWise = 2;
  std::string branchCode;
};

// Make Wise or Group Wise ticked with no code ticked: the message ("No
// Company Selected", "No Group Selected"), blank when the choice may run.
std::string statementSelectionRefusal(const StatementChoice& choice);

struct StatementRow {
  StockSummaryRow row;  // the engine's figures
  std::string icode, category, makeName, groupName;
  bool makeKnown = false, groupKnown = false;
  Decimal inward, outward;        // stock notation, each from its minor units
  Decimal inwardW, outwardW;      // weights
  bool printed() const;           // the print rule: a movement, an opening or a closing
};

struct Statement {
  std::vector<StatementRow> rows;  // by make name, product name (no make first)
  StockSummaryRun run;
};
// One row per product (of the ticked makes and groups) and pack row, run
// through the engine.
Statement stockStatement(Session& session, const StatementChoice& choice);

// The on-screen list: the rows whose make and group exist, with the
// columns Make, Product, Pack, Group, Opening, Purchase, Sale, Closing,
// Value, numbers to three decimals and blank when zero.
std::vector<std::vector<std::string>> statementListLines(const Statement& statement);

enum class StatementLayout { Standard, PartNumber, QuantityAndWeight };
// Business type 2 quantity and weight; a layout variant set: part number;
// else standard.
StatementLayout statementLayout(const data::CompanyGlobals& company);

struct TaxCategoryName {
  std::string code, name;
  Decimal rate;
};
struct StatementPrint {
  StatementLayout layout = StatementLayout::Standard;
  int decimals = 3;
  int rateChoice = 1;
  std::vector<TaxCategoryName> categories;  // the tax category master, in code order
};
std::vector<TaxCategoryName> taxCategories(Session& session);

// The printed value total and the per-category summary totals, as the print
// writes them: each the sum of the printed rows' values as the engine holds
// them (five decimals), taken to the paisa once, so that a category's total
// is the closing stock the valuation gives it (a row of 12,399.996 and one of
// 15,513.40564 total 27,913.40, not 27,913.41).
struct StatementTotals {
  Amount total;
  std::vector<std::pair<std::string, Amount>> byCategory;  // code order, non-zero only
};
StatementTotals printStockStatement(report::xmlobj& x, const Statement& statement, const StatementChoice& choice,
                                    const StatementPrint& print);

}  // namespace orv::programs::stock
