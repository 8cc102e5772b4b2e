#pragma once
// The HSN code, GST category and price list import
// (`exclimporthsnpricelist_new`): the rows of sheet "sheet1" of a workbook,
// headings in row 1 and items from row 2, matched to products by item code.
//
// HSN Import sets a product's HSN code and tax category from its row and,
// when the category's rate is 5, 12, 18 or 28, rewrites every price row of
// the product from the row's MRP; Only Price List rewrites the prices alone
// at the product's own category. A run is one unit: the products' tick
// marks (cleared first, "#" on each product the run updates), their fields
// and the price rows are written together or not at all.
//
// The user's workbook is never written: the "Ok" marks (column G for HSN
// Import, F for Only Price List) go into a copy "<name>-ok.xlsx" in the
// installation's `excel` folder; the runs on one loaded workbook mark the
// same copy. Rows passed over are listed with the reason, in one message at
// the end.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/workbook_reader.h"

namespace orv::programs::util {

inline constexpr const char* kHsnSheet = "sheet1";
inline constexpr const char* kHsnGstTextError = "ERROR IN GST TYPE";
inline constexpr const char* kHsnDone = "Process Updated";
inline constexpr const char* kHsnNoData = "No Data found";
inline constexpr const char* kHsnChooseColumns = "Choose the four columns";
// Row 1 is read from column A up to the first empty heading, A to AG.
inline constexpr long kHsnMaxHeadings = 33;

// The GST cell's number as a percentage: below 1 times 100, then a central
// or state share (2.5, 6, 9, 14) doubled, then above 28 divided by 100.
Decimal gstPercent(const Decimal& rate);
// Whether a category of this rate has its prices rewritten (5, 12, 18, 28).
bool pricedRate(const Decimal& rate);

// The HSN code of a cell: a number's whole digits, given back the leading
// zero a number loses when its count of digits is odd (401 is 0401); a text
// without a leading letter (H3004 is 3004), at most 20 characters, trimmed.
// nullopt when the result is not 2 to 8 digits.
std::optional<std::string> hsnCodeOf(const report::CellRead& cell);
// The item code of a cell: a number's whole digits, a text trimmed.
std::string itemCodeOf(const report::CellRead& cell);
// A cell's number exactly as stored; nullopt for an empty or text cell.
std::optional<Decimal> numberOf(const report::CellRead& cell);

// The sales prices of an MRP at a tax rate: sprice = MRP x 100 / (100 + r)
// and sv = MRP - sprice, both to 2 decimals; svatpaid = MRP.
struct HsnPrices {
  Decimal sprice, sv, svatpaid;
};
HsnPrices pricesFromMrp(const Decimal& mrp, const Decimal& rate);

// A loaded workbook: its headings and the copy that holds its marks.
class HsnWorkbook {
 public:
  enum class Outcome {
    Loaded,
    InUse,        // the access test failed (the five-line message)
    NotReadable,  // not a workbook, damaged, encrypted, too large (`reason`)
    NoSheet,      // no sheet "sheet1"
    NoData,       // an empty A1
  };
  // Opens the file and reads its headings; `excelFolder` is where the
  // marked copy goes.
  static HsnWorkbook load(const std::filesystem::path& file, const std::filesystem::path& excelFolder);

  Outcome outcome = Outcome::NotReadable;
  std::string reason;                 // NotReadable: names the file and why
  std::filesystem::path file;         // the user's workbook
  std::filesystem::path marked;       // "<name>-ok.xlsx" in the excel folder
  bool markedMade = false;            // a run has written the copy
  std::vector<std::string> headings;  // row 1, column A on
  std::shared_ptr<report::WorkbookReader> book;
};

enum class HsnRunKind { Hsn, PriceList };

// The chosen columns, 1 for column A; 0 for one not chosen.
struct HsnColumns {
  long item = 0, hsn = 0, gst = 0, mrp = 0;
};

struct HsnSkip {
  long row = 0;
  std::string why;
};

struct HsnRun {
  bool refused = false;  // the right, or the columns not chosen (`refusal`)
  std::string refusal;
  int updated = 0;       // products updated (rows marked "Ok")
  int pricesWritten = 0; // price rows rewritten
  std::vector<HsnSkip> skipped;
  std::filesystem::path marked;  // the marked copy, when one was written
};

// The one message a run ends with: "Process Updated", then the rows
// passed over and why.
std::string hsnRunReport(const HsnRun& run);

// Runs one import on the loaded workbook. `progress` sees the progress text
// of every row as it is worked.
HsnRun runHsnImport(Session& session, HsnWorkbook& book, const HsnColumns& columns, HsnRunKind kind,
                    const std::function<void(const std::string&)>& progress = {});

}  // namespace orv::programs::util
