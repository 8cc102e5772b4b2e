#pragma once
// The print run of one document: a copy of the template under a fresh name
// in the installation's tempdata folder, opened, filled on its data sheet,
// saved with the printed sheet alone selected, and then printed (converted
// to PDF by LibreOffice in headless mode and handed to CUPS `lp`) or shown
// in the desktop's spreadsheet program through the session's ui. The copy
// stays in tempdata either way.
#include <functional>
#include <string>

#include "data/company_globals.h"
#include "lib/session.h"
#include "report/xlobj.h"

namespace orv::programs::print {

enum class PrintMode { Print, Show };

// What one run did, for its caller and its tests.
struct PrintResult {
  bool filled = false;   // the copy was filled and saved
  std::string copy;      // the filled copy
  std::string pdf;       // the PDF made of it in print mode ("" when none)
  bool spooled = false;  // handed to lp
};

using Fill = std::function<void(report::xlobj&)>;

// Runs `fill` on a copy of `templatePath` (the caller has checked that it
// exists). The template is only ever copied: its path, typed by a user in
// the book master or not, reaches no shell and no outside program. A
// template without the data or printed sheet, or without a name the fill
// must write, is reported with "ORV::Error" and the run ends (the copy
// stays). In print mode without LibreOffice the filled copy is shown
// instead, with a note saying so; without lp the PDF is shown. A template
// refused by templateRefusal is said ("ORV::Error") and nothing is copied.
// The copy and the PDF are the seat's own (0600). LibreOffice and lp run in
// the wait window with Cancel; a cancelled run shows nothing more.
// A fill that knows how many item rows it wrote sets `*itemRows` (rows
// holding only columns the count of the grid does not read, such as a
// note's grouped serials in u, are then shown too).
PrintResult printRun(Session& session, const std::string& templatePath, PrintMode mode,
                     const Fill& fill, const long* itemRows = nullptr);

// Whether the template is an Excel 97-2003 workbook by its name (".xls",
// any letter case): such a file cannot be filled and is refused with
// oldExcelMessage, which names it and says how to save it as .xlsx.
bool isOldExcelFile(const std::string& path);
std::string oldExcelMessage(const std::string& path);

// Shows as many of the printed sheet's item rows as the fill wrote rows of
// the data sheet's item grid, when the template names those rows
// (kItemRowsName, a range of rows of the printed sheet); the rest are
// hidden, so the totals follow the last line and a long document runs onto
// further pages. Throws std::out_of_range when the document fills more rows
// than the template shows: a line is never dropped from the paper. A
// template without the name is left as it is. `usedRows` (0 or more) is the
// fill's own count, taken when it is above the counted one.
void fitItemRows(report::xlobj& xlobj, long usedRows = -1);

// Converts a workbook to PDF in `folder` with LibreOffice (soffice
// --headless --convert-to pdf, outside_program.h); returns the PDF's path
// (mode 0600), or "" when LibreOffice is missing or the conversion failed.
std::string convertToPdf(const std::string& workbook, const std::string& folder);

// Why a template path is not printed from ("" when it is): it must be a
// regular file ending ".xlsx" (after links are resolved) inside the
// installation's `formatsFolder` (a relative path is taken from there),
// unless `allowOutside` (orv.ini "outsidetemplates=1"). A book's own
// template is a path a user typed: it must not make any readable file of
// the system a copy in the group-shared tempdata.
// `resolved` receives the file's path with its links resolved (the file to
// copy).
std::string templateRefusal(const std::string& templatePath, const std::string& formatsFolder, bool allowOutside,
                            std::string* resolved = nullptr);

}  // namespace orv::programs::print
