#pragma once
// The in-memory model of one report workbook and the writer that turns it
// into a spreadsheet XML workbook (XML Spreadsheet 2003): one sheet named
// "ORV Report" with its styles, column widths, rows and cells, print titles,
// page setup, frozen panes and row breaks.
//
// A Workbook belongs to one report; nothing is shared between reports or
// seats. The writer is a pure function of the model.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "report/style_catalogue.h"

namespace orv::report {

// Page setup and sheet options as the report set them when it started.
// Texts are plain (not escaped); the writer escapes them.
struct PageSetup {
  int columnCount = 26;
  int firstPage = 1;
  int activeColumn = 1;
  int activeRow = 1;
  std::string footer;  // header and footer texts in the spreadsheet's codes
  std::string header;
  double footerMargin = 0.15;
  double headerMargin = 0.15;
  int paperSize = 9;
  std::string orientation = "Portrait";
  double marginBottom = 0.25, marginLeft = 0.25, marginRight = 0.25, marginTop = 0.25;
  int splitHorizontal = 7;
  int splitVertical = 0;  // 0: no vertical split
  int scale = 100;
  std::string printTitles = "R1:R7";
};

// The footer every report prints unless told not to: the centred page
// number between two dash-colon rules.
inline constexpr std::string_view kPageFooter = "&C-:-:-:-:-:-:- Page &P -:-:-:-:-:-:- ";

// Small texts that repeat across a report's cells (style names, heights,
// cell names) are kept once; a cell holds their numbers.
class TextPool {
 public:
  TextPool() { intern(""); }
  std::uint16_t intern(std::string_view text);
  const std::string& text(std::uint16_t id) const { return texts_[id]; }

 private:
  std::vector<std::string> texts_;
  std::vector<std::pair<std::string, std::uint16_t>> recent_;  // tiny cache, see intern
};

enum class CellType : std::uint8_t { None, Number, String };

// One cell as the report placed it. `merge` < 0 means the cell spans no
// further columns; `style`, `height` and `name` are numbers in the pool
// (0 is the empty text).
struct Cell {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t merge = -1;
  std::uint16_t style = 0;
  std::uint16_t height = 0;
  std::uint16_t name = 0;
  CellType type = CellType::None;
  std::string value;
};

// A report's cells in the order placed. A deque: a report of a million
// cells grows block by block, never copying itself into a twice larger
// array (which for a moment held both).
using CellList = std::deque<Cell>;

struct ColumnWidth {
  std::string column;  // column number, as text
  std::string width;   // in points, as text
};

struct Workbook {
  PageSetup setup;
  long rowCount = 1;
  std::vector<ColumnWidth> columns;
  CellList cells;
  std::vector<long> rowBreaks;  // rows after which a printed page ends
  TextPool pool;

  // The styles of the catalogue that the cells name, in catalogue order.
  std::vector<const CellStyle*> usedStyles() const;
};

// The positions of the cells in writing order: by row, then column, cells
// at one place in the order they were added.
std::vector<std::uint32_t> cellOrder(const CellList& cells);

// Where the parts of a large sheet's rows begin in `order`, each a run of
// whole rows of about `cellsPerPart` cells, with order.size() last: a
// writer lays out the parts on threads of their own, a few at a time, and
// joins them in order, so that only those few are text at once.
std::vector<std::size_t> rowParts(const Workbook& book, const std::vector<std::uint32_t>& order,
                                  std::size_t cellsPerPart);

// How many parts a writer lays out at once (one per thread, at most 8).
unsigned partsAtOnce();

// Writes the workbook as UTF-8 XML with CRLF line ends. Cells are written
// ordered by row and then column (cells at the same place in the order they
// were added); the model itself is not changed. Only the catalogue styles
// that cells use are defined, after "Default".
void writeWorkbook(const Workbook& book, std::ostream& out);

// Same, into a file that must already exist (created under a unique name);
// it is truncated and written. Throws std::runtime_error naming the file
// when it cannot be written.
void writeWorkbookFile(const Workbook& book, const std::filesystem::path& file);

// Text made safe for XML content or an attribute value: "&", "<", ">" and
// '"' escaped; an ampersand beginning a decimal character reference of an
// allowed character ("&#10;") kept; line feeds written as "&#10;"; carriage
// returns, other control characters, references to forbidden characters
// and bytes that are not UTF-8 dropped.
void appendEscaped(std::string& out, std::string_view text);
std::string escapeXml(std::string_view text);

// Text as a cell of an XML library's document may hold it (the library
// escapes it): the reference "&#10;" becomes a line feed; characters XML
// forbids and bytes that are not UTF-8 are dropped.
std::string xmlCleanText(std::string_view text);

// Creates a new empty file with an eight-character name drawn from the
// clock and the extension (".xls") in the folder, which is made when
// missing. The file is created exclusively, so two seats never receive the
// same name. Throws std::runtime_error naming the folder on failure.
std::filesystem::path createUniqueFile(const std::filesystem::path& folder,
                                       std::string_view extension);
// The same, with the new file's descriptor (mode 0600, opened for writing)
// left open for the caller, who writes through it and closes it.
struct UniqueFile {
  std::filesystem::path path;
  int fd = -1;
};
UniqueFile openUniqueFile(const std::filesystem::path& folder, std::string_view extension);

}  // namespace orv::report
