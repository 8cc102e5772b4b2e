// Golden files pin the workbook text element for element.
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

using engine::Value;

class GoldenTest : public ReportTest {};

// Cells at columns 1, 2 and 5; a row whose only cell is at column 3; a
// merge followed by a cell; an empty row 4; heights on a second cell only;
// "A & B", a line break, a zero and 12.5; no page breaks.
TEST_F(GoldenTest, CellsIndexesMergesEscapesAndStyles) {
  xmlobj x(session_, heading);
  x.pg_varclear();
  x.setvalue(1, 1, Value("A & B"));
  x.setvalue(1, 2, Value(12.5));
  x.setvalue(1, 5, Value(0.0));
  x.setvalue(2, 3, Value("first&#10;second"));
  x.setvalue(3, 2, Value("merged"), "", Value(2.0));
  x.setvalue(3, 5, Value(-12.0));
  x.setvalue(5, 1, Value("no height"), "", Value(), Value(std::string()));
  x.setvalue(5, 2, Value(1.0), "", Value(), Value(20.0));
  for (int i = 0; i < 5; ++i) x.newline();
  std::string text = written(x.finishedWorkbook());
  expectGolden(text, "cells.xml");

  pugi::xml_document doc;
  parseWorkbook(text, doc);
  auto styles = doc.child("Workbook").child("Styles");
  std::vector<std::string> ids;
  for (auto s : styles.children("Style")) ids.push_back(s.attribute("ss:ID").value());
  EXPECT_EQ(ids, (std::vector<std::string>{"Default", "Str_Cell1", "No_Cell1"}));
}

// A whole report: head with company, title, sub-title and two heading rows
// with merges, 153 lines with totals, page breaks after rows 57, 108 and 159,
// widths, a vertical split, landscape and no footer.
TEST_F(GoldenTest, ReportWithHeadLinesTotalsAndPageBreaks) {
  xmlobj x(session_, heading);
  x.nocolums = 4;
  x.colhdngrows = 2;
  x.addpgbreak = true;
  x.sv = 1;
  x.pgorient = "Landscape";
  x.ignorefooter = true;
  x.hd = "&LStock <Statement>";
  x.pagetitle_t = 8;
  x.pg_varclear();
  ReportState& r = x.state();
  r.colidx(1, 1) = 1;
  r.colidx(1, 2) = 45;
  r.colidx(2, 1) = 2;
  r.colidx(2, 2) = 200.5;
  r.hdng = "Stock Statement";
  r.hdng2 = "From 01/04/2024 To 31/03/2025";
  r.colhdng1[1] = "Code";
  r.colhdng1[2] = "Product";
  r.colhdng1[3] = "Quantity";
  r.colhdngs1[3] = "Str_Colh2-B,1";
  r.colhdng2[3] = "In";
  r.colhdng2[4] = "Out";
  r.xmlrows1[3] = "No_Cell4";
  x.pg_head();
  r.nolnprint = 1;
  double in = 0;
  for (int i = 1; i <= 153; ++i) {
    r.xmlrow1[1] = "P" + std::to_string(10000 + i);
    r.xmlrow1[2] = "Product \"" + std::to_string(i) + "\"";
    r.xmlrow1[3] = i * 1.5;
    r.xmlrow1[4] = (i % 3 == 0) ? Value(0.0) : Value(i * 0.25);
    in += i * 1.5;
    x.pg_line();
  }
  r.colhdngs1.clear();
  r.xmlrow1.clear();
  r.xmlrow1[2] = "Total";
  r.xmlrow1[3] = in;
  x.pg_ftline();
  std::string text = written(x.finishedWorkbook());
  expectGolden(text, "report.xml");

  pugi::xml_document doc;
  parseWorkbook(text, doc);
  std::vector<std::string> breaks;
  for (auto b : doc.child("Workbook").child("Worksheet").child("PageBreaks")
                    .child("RowBreaks").children("RowBreak")) {
    breaks.push_back(b.child_value("Row"));
  }
  EXPECT_EQ(breaks, (std::vector<std::string>{"57", "108", "159"}));
}

}  // namespace
}  // namespace orv::report::testing
