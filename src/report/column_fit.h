#pragma once
// Column widths fitted to the cells' text, as a spreadsheet does when asked
// to fit every column to its contents: each column is as wide as its widest
// unmerged cell as shown (numbers in their style's format, text by its
// longest line), in that cell's font.
//
// Widths come from built-in character metrics of the fonts the style
// catalogue uses (Arial and its narrow and bold cuts, Times New Roman), not
// from the fonts installed on the machine, so the result is the same on
// every seat.
#include <string>
#include <string_view>
#include <vector>

#include "report/style_catalogue.h"
#include "report/workbook.h"

namespace orv::report {

// Width in points of one line of text in the font (no cell padding).
double textWidth(std::string_view text, std::string_view fontName, double size, bool bold);

// The text a cell shows: a number in its style's number format ("Fixed"
// two decimals, "0.000" three ...; no format: as written, without trailing
// zeros), a text as it is.
std::string shownText(const Cell& cell, const CellStyle* style);

// Fitted width in points per column, index 1 to the highest column that has
// cells (index 0 unused); 0 for a column with no unmerged, non-empty cell.
std::vector<double> fitColumnWidths(const Workbook& book);

}  // namespace orv::report
