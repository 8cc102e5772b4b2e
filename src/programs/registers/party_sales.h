#pragma once
// Sales analyses of the sales analysis menu by bill and party:
//   - the scheme distributed in sales (`anaschsal`): the bills of a period
//     that gave a scheme amount, bill by bill or summed per party;
//   - party bill-wise sales (`anamasbnsal`): one party's bills with their
//     net amount and mode, closed by the cash and credit totals;
//   - party bill / product wise sales (`anamasbnsal_prd`): the lines of one
//     party's bills, for every product or one.
// Each takes the bills of the book chosen in its Book list only (no book
// chosen: none). Written through the report writer (the caller shows the
// workbook with xmlshow); nothing is written to the company's tables.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/registers/analysis.h"  // analysisPeriod
#include "report/xmlobj.h"

namespace orv::programs::registers {

// The analyses' page: `headings` 40 wide each, fitted when opened, five
// columns and seven rows frozen, rows 1 to 5 the print titles; the title
// and its second line.
void analysisPage(report::xmlobj& x, const std::vector<std::string>& headings, const char* orientation,
                  std::string title, std::string subtitle);

// ---- scheme distributed in sales

struct SchemeOptions {
  std::string book, bookName;  // the Book list's code and name
  std::string from, to;        // yyyymmdd
  bool summary = false;
};
struct SchemeRun {
  long rows = 0, bills = 0, leftOut = 0;
  Amount scheme, net;  // over the rows printed and left out alike
};
SchemeRun printSchemeSales(Session& session, report::xmlobj& x, const SchemeOptions& o,
                           long lastRow = report::kLastRow);

// ---- party bill-wise sales

struct PartySalesOptions {
  std::string book, bookName;  // the Book list's code and name
  std::string party;           // the Party list's account code
  std::string from, to;        // yyyymmdd
  // The product variant: with productWise, only the lines of `product`.
  bool productWise = false;
  std::string product;
};
struct PartySalesRun {
  long bills = 0, lines = 0, leftOut = 0;
  Amount total, cash, credit;  // the variant by products totals only `total`
};
PartySalesRun printPartyBillSales(Session& session, report::xmlobj& x, const PartySalesOptions& o,
                                  long lastRow = report::kLastRow);
PartySalesRun printPartyProductSales(Session& session, report::xmlobj& x, const PartySalesOptions& o,
                                     long lastRow = report::kLastRow);

}  // namespace orv::programs::registers
