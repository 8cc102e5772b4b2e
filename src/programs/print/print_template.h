#pragma once
// What the system and its print templates agree on: the template chosen for
// a sales-side document, and the forms in which values are written into a
// template's cells (dates, quantity texts). Pure rules, no tables.
//
// A template is an Office Open XML workbook (.xlsx) with the data sheet
// `hdata`, which the fill writes (named cells; the item grid from row 52;
// the tax summary grid from row 64 in columns R to W), and the printed
// sheet `sheet1`, which shows them by its own formulas (docs/printing.md).
#include <string>
#include <string_view>

namespace orv::programs::print {

// Book kinds (`mbook.bktype`).
enum class BookType { None = 0, Mobile = 1, WeightTrade = 2, Medical = 3, Vehicle = 4, SpareParts = 5 };

inline constexpr std::string_view kDataSheet = "hdata";
inline constexpr std::string_view kPrintedSheet = "sheet1";
inline constexpr long kFirstItemRow = 52;  // row 51 holds the template's headings
inline constexpr long kFirstTaxRow = 64;
inline constexpr long kAlternativeTaxRow = 164;
inline constexpr std::string_view kTemplateExtension = ".xlsx";
// The defined name of a template's printed item rows (optional).
inline constexpr std::string_view kItemRowsName = "ITEMROWS";

// What chooses the template of one sales-side document.
struct TemplateRequest {
  std::string kind;             // document kind: SLI, SIP, SJC, STI, SRI
  std::string compcode;         // prefix of the company's own templates
  std::string formatsFolder;    // the installation's formats folder
  std::string branchcode;       // the working branch
  int layoutVariant = 0;        // 0 for none
  bool challanOption = false;   // "Challan/Performa Invoice" chosen
  bool gstBook = false;         // mbook.gstbook = 1
  BookType bookType = BookType::None;
  bool multiLine = false;       // vehicle document of more than one line
  std::string bookFile;         // mbook.filename (a book's own template), untrimmed
};

// The full path of the template for the request, by the first rule that
// applies (sales invoices, delivery challans, other sales-side documents).
// A sales invoice book's own file replaces the company's templates except
// in layout variant 1, which always chooses by branch.
std::string invoiceTemplate(const TemplateRequest& request);

// Whether a document of `bookCode` is a multi-line vehicle document: a book
// code beginning S0 to S4, a vehicle book, and more than one line.
bool isMultiLine(std::string_view bookCode, BookType type, std::size_t lines);

// A stored date (yyyymmdd) as the ten characters dd-mm-yyyy; an empty date
// gives blanks in place of the digits ("  -  -    ").
std::string dateText(std::string_view stored);

// Installation codes that change a quantity's text.
struct QuantityStyle {
  bool threeDecimals = false;   // KQ1113
  bool withUnit = false;        // KQ1105
};
// A quantity right-aligned: a whole value in 5 characters without decimals,
// any other in 8 with two (three) decimals; with a unit, widths 4 and 7
// followed by a blank and the unit text.
std::string quantityText(double quantity, const QuantityStyle& style = {},
                         std::string_view unit = {});

// A piece weight as it joins a weight text: without decimals when whole,
// else with three decimals.
std::string pieceWeight(double weight);

}  // namespace orv::programs::print
