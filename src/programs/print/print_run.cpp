#include "programs/print/print_run.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "programs/print/outside_program.h"
#include "programs/print/print_template.h"
#include "report/workbook.h"

namespace orv::programs::print {
namespace fs = std::filesystem;

std::string convertToPdf(const std::string& workbook, const std::string& folder) {
  const std::string soffice = findProgram("soffice");
  if (soffice.empty()) return {};
  // A profile of this process's own, so that neither a LibreOffice the user
  // has open (which holds the default profile) nor another seat converting
  // at the same moment blocks or takes the conversion. A new profile costs
  // a tenth of a second.
  const fs::path profile = fs::temp_directory_path() /
                           ("orv-soffice-" + std::to_string(::getuid()) + "-" + std::to_string(::getpid()));
  const int rc = runProgram({soffice, "-env:UserInstallation=file://" + profile.string(), "--headless",
                             "--norestore", "--convert-to", "pdf", "--outdir", folder, workbook},
                            180);
  fs::path pdf = fs::path(folder) / fs::path(workbook).filename().replace_extension(".pdf");
  std::error_code ec;
  if (rc != 0 || !fs::exists(pdf, ec) || fs::file_size(pdf, ec) == 0) return {};
  return pdf.string();
}

PrintResult printRun(Session& session, const std::string& templatePath, PrintMode mode,
                     const Fill& fill) {
  PrintResult result;
  const fs::path tempdata = fs::path(session.globals().installFolder) / "tempdata";
  fs::path copy;
  try {
    copy = report::createUniqueFile(tempdata, kTemplateExtension);
    fs::copy_file(templatePath, copy, fs::copy_options::overwrite_existing);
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
    // Printing converts every visible sheet: the data sheet is hidden then.
    xlobj.printsheet(kPrintedSheet, mode == PrintMode::Print);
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
  result.pdf = convertToPdf(result.copy, tempdata.string());
  if (result.pdf.empty()) {
    session.ui().message("LibreOffice could not print the document here: the filled copy opens "
                         "in the spreadsheet program, to print from there.",
                         "ORV::Info", MsgIcon::Information);
    session.ui().openDocument(result.copy);
    return result;
  }
  if (findProgram("lp").empty() || runProgram({"lp", result.pdf}, 60) != 0) {
    session.ui().message("The document could not be sent to the printer: its PDF opens instead.",
                         "ORV::Info", MsgIcon::Information);
    session.ui().openDocument(result.pdf);
    return result;
  }
  result.spooled = true;
  return result;
}

}  // namespace orv::programs::print
