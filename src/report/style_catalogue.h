#pragma once
// The fixed catalogue of the 99 named cell styles a report may use. Report
// cells name their look by one of these names; a workbook defines only the
// styles its cells use, in catalogue order, after the built-in "Default".
//
// Field names follow the style record: every field is text and an empty
// field writes nothing. Immutable after first use, safe to read from any
// thread.
#include <string>
#include <string_view>
#include <vector>

namespace orv::report {

struct CellStyle {
  std::string id;
  // Alignment.
  std::string alH, alV, WT, rotate, idnt;
  // Borders: a side is present when its side field is not empty; an empty
  // line style writes "Continuous" and an empty weight "2".
  std::string bl, bls, blw;
  std::string bt, bts, btw;
  std::string br, brs, brw;
  std::string bb, bbs, bbw;
  // Font.
  std::string fontnm, size, bold, italic, UND, strike, vAlign, ftclr;
  // Number format.
  std::string nfrmt;
  // Interior.
  std::string inclr, inpat, inpatclr;
};

// All 99 styles in catalogue order.
const std::vector<CellStyle>& styleCatalogue();

// The catalogue style of that exact name, or nullptr when there is none.
const CellStyle* findStyle(std::string_view id);

// Position of the style in the catalogue (0-based), or -1 when unknown.
int styleIndex(std::string_view id);

}  // namespace orv::report
