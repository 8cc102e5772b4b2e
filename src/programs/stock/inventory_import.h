#pragma once
// The inventory count sheet import (`inventoryexcelimport`): the rows of
// sheet "sheet1" of a workbook, from row 2 to the first blank item code,
// each taken and marked "OK" in column O. No company table is read or
// written; the marked sheet is the lasting result.
//
// An .xlsx is marked in place by a whole copy renamed over it, so a kill
// never leaves half a sheet. An .xls is never written: its cells and marks
// go into a new workbook "<name>-marked.xlsx" beside it. A sheet with no row
// taken stays untouched.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::stock {

inline constexpr const char* kNoFileSelected = "No File Selected to Import Data";
inline constexpr const char* kCountSheetInUse =
    "Error Opening Excell File\nEither the Excel file is not in proper format\n"
    "or the file is Used by Another Program\n\nPlease Check!!";
inline constexpr const char* kUploadCompleted = "Upload Completed...";
inline constexpr const char* kCantUpload = "Cant Upload the data, Please Check!!";
inline constexpr const char* kCountSheetName = "sheet1";

// One row taken (the work cursor `tmpInvCheck`): texts cut to the field
// widths, numbers to two decimals.
struct CountRow {
  long row = 0;          // the sheet's row
  std::string icode;     // C15
  std::string name;      // C40
  Amount sprice, pprice; // N12.2
  Amount bal, avail, rental, request, rma, scrap, collct;  // N15.2 quantities
};

enum class CountOutcome {
  Uploaded,     // rows taken and marked
  NoneTaken,    // a blank code in row 2; the file untouched
  InUse,        // the access test failed (kCountSheetInUse)
  NotReadable,  // not a workbook, too large, encrypted, no "sheet1" (`reason`)
};

struct CountImport {
  CountOutcome outcome = CountOutcome::NoneTaken;
  std::vector<CountRow> rows;
  std::string reason;  // NotReadable: names the file and why
  std::filesystem::path marked;  // the file that holds the marks
};

// Where the marks of a binary sheet go: "<name>-marked.xlsx" beside it.
std::filesystem::path markedCopyOf(const std::filesystem::path& file);

// The path as the screen shows it: longer than 65 characters, its first 15,
// "..." and its last 50; otherwise whole, trimmed.
std::string shownPath(std::string_view path);

// Whether the file can be opened for reading and writing and no office
// program holds it (a LibreOffice lock file ".~lock.NAME#" beside it).
bool countSheetWritable(const std::filesystem::path& file);

// Reads and marks the sheet. `progress` sees every row as it is taken.
CountImport importCountSheet(Session& session, const std::filesystem::path& file,
                             const std::function<void(const CountRow&)>& progress = {});

}  // namespace orv::programs::stock
