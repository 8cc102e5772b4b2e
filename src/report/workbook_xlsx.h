#pragma once
// The report workbook as an Office Open XML workbook (.xlsx): the file the
// desktop's spreadsheet program opens and printing converts. It carries the
// same sheet "ORV Report", styles, widths, cells and merges as the XML 2003
// file of `writeWorkbook`, and every page-setup setting in the form that
// spreadsheet programs read back from .xlsx: orientation, paper, margins,
// scale (lowered so that the report's columns fit one page wide), first page
// number, header and footer, the print titles repeated on every page, the
// frozen panes and the manual row breaks.
//
// A pure function of the model, like the XML writer.
#include <filesystem>

#include "report/workbook.h"
#include "report/xlsx_package.h"

namespace orv::report {

// The package of the workbook, part by part.
XlsxPackage workbookPackage(const Workbook& book);

// Writes it to `file`, replacing the file. Throws std::runtime_error naming
// the file when it cannot be written.
void writeWorkbookXlsx(const Workbook& book, const std::filesystem::path& file);

// The print scale the workbook gets: the report's own scale, lowered so
// that its columns fit the printable width of one page (never below 10).
int fittedScale(const Workbook& book);

// A column width given in points as the character units of .xlsx: digits
// of the default font, Arial 10, as LibreOffice counts them (which prints
// the workbooks), so that a column prints as wide as the report asked.
double columnCharacters(double points);

}  // namespace orv::report
