#pragma once
// The one reader of the workbooks that imports take from users: cells by A1
// reference with their kind, from an Office Open XML workbook (.xlsx) read
// through XlsxPackage or a binary one (Excel 5.0/95, 97-2003 .xls) read
// through FreeXL, whose cells formatted as dates give back their serial day. Texts come from the shared strings or inline, a
// formula gives its cached value, a logical 0/1, an error its code text.
// A number keeps the text it was stored as (a binary cell's double its
// shortest decimal form), so that money is read exactly from `text`. A cell
// whose reference is malformed, or whose shared-string index is out of
// range, reads as empty.
//
// A file is refused before anything is read when it is missing or
// unreadable, larger than kMaxFile, encrypted, or not a workbook at all; the refusal's text names the file and why.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::report {

class xlobj;

enum class CellKind { Empty, Number, Text, Logical, Error };

struct CellRead {
  CellKind kind = CellKind::Empty;
  double number = 0;  // Number, Logical (0/1)
  std::string text;   // Text, Error; a Number's stored digits
  bool empty() const { return kind == CellKind::Empty; }
  // A cell as text: a number's stored digits, a logical TRUE/FALSE.
  std::string asText() const;
  // A cell as a number: a number itself, the leading numeric value of a
  // text ("12.5 kg" 12.5), 0 for anything else.
  double asNumber() const;
};

// Why a workbook was not read; what() names the file.
class WorkbookRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WorkbookReader {
 public:
  static constexpr std::uintmax_t kMaxFile = 50ull * 1024 * 1024;
  // A sheet holding a row past this is refused when it is read.
  static constexpr long kMaxRows = 1'000'000;
  // Reads the workbook's sheet list. Throws WorkbookRefused.
  explicit WorkbookReader(const std::filesystem::path& file);
  ~WorkbookReader();
  WorkbookReader(WorkbookReader&&) noexcept;

  // The sheets' names in workbook order.
  std::vector<std::string> sheetNames() const;
  // Makes the sheet of that name (letter case ignored) the one read; false
  // when there is none. The first sheet is chosen at opening. Throws
  // WorkbookRefused when that sheet is damaged or has too many rows.
  [[nodiscard]] bool selectSheet(std::string_view name);
  // The cell at "B3" of the chosen sheet.
  CellRead cell(std::string_view ref) const;
  CellRead cell(long col, long row) const;
  // The highest row holding any cell (0 for an empty sheet), and the
  // highest column of any row.
  long lastRow() const;
  long lastColumn() const;
  // Whether the workbook was read from a binary .xls file.
  bool binary() const;

 private:
  struct Book;
  std::unique_ptr<Book> book_;
};

// Writes every cell of the reader's chosen sheet into the writer's active
// sheet at the same reference: numbers and logicals as numbers, the rest as
// texts. Makes an .xlsx copy of a binary sheet to mark.
void copyCells(const WorkbookReader& book, xlobj& sheet);

}  // namespace orv::report
