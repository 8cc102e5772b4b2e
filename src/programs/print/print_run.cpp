/*
 * Takes one print template through its run: refuses it or resolves its real path, copies it, fills
 * the copy, fits the item rows, and then shows it or converts and spools it. printRun drives the
 * order and reports failures to the user, so the helpers hand back a reason or throw. The
 * PrintResult grows as the run goes on, and the fields set so far tell the caller how far it came.
 * When the printer or the converter fails, the run falls back to opening the last good document.
 */
#include "programs/print/print_run.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "data/installation.h"
#include "programs/print/outside_program.h"
#include "programs/print/print_template.h"
#include "report/workbook.h"

namespace orv::programs::print {
namespace fs = std::filesystem;

// Passes no session and keeps the path alone, so a caller learns from an empty text that the
// conversion failed, but not why; printRun calls convertWorkbookToPdf itself because it needs the
// reason.
std::string convertToPdf(const std::string& workbook, const std::string& folder) {
  return convertWorkbookToPdf(nullptr, workbook, folder).pdf;
}

std::string templateRefusal(const std::string& templatePath, const std::string& formatsFolder, bool allowOutside,
                            std::string* resolved) {
  std::error_code ec;
  const fs::path given(templatePath);
  // Links and ".." are resolved before any test, so the checks below judge the file that is really
  // read. A path that does not exist does not fail here; the regular-file test catches it.
  const fs::path file = fs::weakly_canonical(given.is_relative() ? fs::path(formatsFolder) / given : given, ec);
  if (ec || !fs::is_regular_file(fs::status(file, ec)))
    return "the print template " + templatePath + " is not a file";
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The ending is taken from the resolved file, so a link named a.xlsx that leads to a.txt is
  // refused.
  if (ext != kTemplateExtension) return "the print template " + templatePath + " is not a workbook (.xlsx)";
  // Set before the folder test, so a path refused for lying outside the folder is still handed
  // back; the returned text decides, not `resolved`.
  if (resolved) *resolved = file.string();
  if (allowOutside) return {};
  const fs::path root = fs::weakly_canonical(formatsFolder, ec);
  // Compares whole path components, not characters: with the root /orv/formats, the file
  // /orv/formats/a.xlsx uses up the root and passes, while /orv/formats2/a.xlsx stops at "formats"
  // and is refused. A plain text prefix would let the second one through.
  const auto [end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (ec || end != root.end() || file == root)
    return "the print template " + templatePath + " lies outside the installation's formats folder " +
           formatsFolder + " (allow it with outsidetemplates=1 in orv.ini)";
  return {};
}

namespace {

// The rows of the data sheet's item grid that the fill wrote: from the first
// item row to the last row holding anything in the grid's columns (A to P,
// AA to AM; the tax summary's R to W share the rows and are not counted).
long itemGridRows(report::xlobj& x, long limit) {
  // Built at the first call and kept, since the loop below goes through these 29 columns for each
  // row it tests.
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c;
    for (char l = 'A'; l <= 'P'; ++l) c.emplace_back(1, l);
    for (char l = 'A'; l <= 'M'; ++l) c.push_back(std::string("A") + l);
    return c;
  }();
  // Starting one row above the grid makes an empty grid count as 51 - 52 + 1 = 0 rows.
  long last = kFirstItemRow - 1;
  // The walk does not stop at a blank row: with text in rows 52 and 54 alone the result is 3, so a
  // gap between lines stays on the paper.
  for (long r = kFirstItemRow; r < kFirstItemRow + limit; ++r) {
    for (const std::string& c : columns) {
      const std::string text = x.celltext(c + std::to_string(r));
      // A cell holding nothing but blanks counts as empty.
      if (text.find_first_not_of(' ') != std::string::npos) {
        last = r;
        break;
      }
    }
  }
  return last - kFirstItemRow + 1;
}

// "sheet1!$13:$212" as the sheet and its first and last row.
bool rowRange(const std::string& ref, std::string& sheet, long& first, long& last) {
  // The last "!" is the separator, as the sheet's name may hold one itself.
  const std::size_t bang = ref.rfind('!');
  if (bang == std::string::npos) return false;
  sheet = ref.substr(0, bang);
  // A quoted sheet name loses its quotes here, because selectsheet is given the bare name.
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') sheet = sheet.substr(1, sheet.size() - 2);
  std::string rows;
  for (char c : ref.substr(bang + 1)) {
    if (c != '$') rows += c;
  }
  const std::size_t colon = rows.find(':');
  if (colon == std::string::npos) return false;
  try {
    first = std::stol(rows.substr(0, colon));
    // A range of cells such as $A$13:$P$212 leaves "A13", on which stol throws, so anything but a
    // range of rows ends as false.
    last = std::stol(rows.substr(colon + 1));
  } catch (const std::exception&) {
    return false;
  }
  return first >= 1 && last >= first;
}

}  // namespace

bool isOldExcelFile(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".xls";
}

std::string oldExcelMessage(const std::string& path) {
  return "Print template " + path +
         " is an Excel 97-2003 workbook (.xls), which cannot be filled. Open it in the "
         "spreadsheet program, save it as an Excel workbook (.xlsx) and name the .xlsx file "
         "in its place.";
}

void fitItemRows(report::xlobj& x, long usedRows) {
  if (!x.hasname(kItemRowsName)) return;
  std::string sheet;
  long first = 0, last = 0;
  if (!rowRange(x.namedrange(kItemRowsName), sheet, first, last)) {
    throw std::out_of_range("the name " + std::string(kItemRowsName) + " is not a range of rows");
  }
  // Both ends count: rows 13 to 212 hold 200 items.
  const long capacity = last - first + 1;
  if (!x.selectsheet(kDataSheet)) return;
  // The count looks 1000 rows past what the template shows, so that a document too long for it is
  // noticed and not cut off unseen. Without a count from the fill, usedRows is -1 and the counted
  // rows win.
  const long used = std::max(usedRows, itemGridRows(x, capacity + 1000));
  if (used > capacity) {
    throw std::out_of_range("the template shows " + std::to_string(capacity) +
                            " item rows and the document fills " + std::to_string(used));
  }
  if (!x.selectsheet(sheet)) throw std::out_of_range("the template has no sheet \"" + sheet + "\"");
  // With rows 13 to 212 and 3 used, rows 16 to 212 are hidden. A full template skips this, as the
  // range would run backwards (213:212).
  if (used < capacity) x.hiderows(std::to_string(first + used) + ":" + std::to_string(last));
  if (!x.selectsheet(kDataSheet)) return;
}

PrintResult printRun(Session& session, const std::string& templatePath, PrintMode mode,
                     const Fill& fill, const long* itemRows) {
  PrintResult result;
  // Tested ahead of templateRefusal, which would also refuse a .xls file but without telling the
  // user how to convert it.
  if (isOldExcelFile(templatePath)) {
    session.ui().message(oldExcelMessage(templatePath), "ORV::Error", MsgIcon::Stop);
    return result;
  }
  const fs::path tempdata = fs::path(session.globals().installFolder) / "tempdata";
  const std::string install = session.globals().installFolder;
  const fs::path formats = fs::path(install) / "formats";
  // The file checked is the file copied: the resolved path, no link in it.
  std::string source;
  const std::string refusal =
      templateRefusal(templatePath, formats.string(), data::outsideTemplatesAllowed(install), &source);
  if (!refusal.empty()) {
    session.ui().message("Cannot print: " + refusal, "ORV::Error", MsgIcon::Stop);
    return result;
  }
  // The copy is written through the descriptor its exclusive create opened
  // (0600): it is the seat's own whatever the template's mode.
  fs::path copy;
  try {
    report::UniqueFile f = report::openUniqueFile(tempdata, kTemplateExtension);
    copy = f.path;
    std::string why;
    const bool copied = copyFileInto(source, f.fd, &why);
    // A failed close can mean that data never reached the disk, so it counts as a failed copy.
    // When the copy had already failed, its own reason is kept.
    if (::close(f.fd) != 0 && copied) why = copy.string() + ": cannot write";
    if (!copied || !why.empty()) {
      // The partial copy is removed before the throw. The error code is ignored so that a failing
      // removal does not hide the first reason.
      std::error_code ec;
      fs::remove(copy, ec);
      throw std::runtime_error(why);
    }
  } catch (const std::exception& e) {
    session.ui().message(std::string("Cannot copy the print template: ") + e.what(), "ORV::Error",
                         MsgIcon::Stop);
    return result;
  }
  result.copy = copy.string();

  report::xlobj xlobj(session, report::CompanyHeading{});
  if (!xlobj.openfile(result.copy)) return result;  // the writer has said why
  try {
    if (!xlobj.selectsheet(kDataSheet)) {
      throw std::out_of_range("the template has no sheet \"" + std::string(kDataSheet) + "\"");
    }
    fill(xlobj);
    // The pointer is read after the fill has run, because the fill is what sets the number behind
    // it.
    fitItemRows(xlobj, itemRows ? *itemRows : -1);
    // Printing converts every visible sheet: the data sheet is hidden then.
    xlobj.printsheet(kPrintedSheet, mode == PrintMode::Print);
    // Whatever throws up to here, a missing sheet or name or too many item rows, ends in the one
    // message below, with `filled` still false.
    xlobj.save();
  } catch (const std::exception& e) {
    session.ui().message("Print template " + templatePath + ": " + e.what(), "ORV::Error",
                         MsgIcon::Stop);
    return result;
  }
  result.filled = true;

  if (mode == PrintMode::Show) {
    session.ui().openDocument(result.copy);
    return result;
  }
  const PdfConversion pdf = convertWorkbookToPdf(&session, result.copy, tempdata.string());
  result.pdf = pdf.pdf;
  if (result.pdf.empty()) {
    // A cancelled conversion also leaves no PDF, so it is told apart here before the fallback
    // opens the copy.
    if (pdf.run.outcome == ProgramRun::Outcome::Cancelled) return result;  // the user's own choice
    session.ui().message("LibreOffice could not print the document here (" + pdf.problem +
                             "): the filled copy opens in the spreadsheet program, to print from there.",
                         "ORV::Info", MsgIcon::Information);
    session.ui().openDocument(result.copy);
    return result;
  }
  // The command goes as a list of arguments, with the PDF's path as one of them.
  const ProgramRun lp = runOutsideProgram(session, {"lp", result.pdf}, 60, "Sending to the printer ...");
  if (!lp.succeeded()) {
    if (lp.outcome == ProgramRun::Outcome::Cancelled) return result;
    session.ui().message("The document could not be sent to the printer (" + programFailure(lp, result.copy) +
                             "): its PDF opens instead.",
                         "ORV::Info", MsgIcon::Information);
    session.ui().openDocument(result.pdf);
    return result;
  }
  result.spooled = true;
  return result;
}

}  // namespace orv::programs::print
