// The report workbook object: cell conversion, lines and page breaks, the
// report head, lines and totals, and finishing a report.
#include <regex>

#include "report/cell_reference.h"
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

using engine::Value;

// Most of these tests look at the workbook in memory, before any file exists. A cell keeps its
// style, height and name as ids into a shared string pool, and text() turns such an id back into
// its string.
class XmlobjTest : public ReportTest {
 protected:
  // The reference points into the workbook held by x, so it must not be kept beyond x or past the
  // next change to the cells.
  const Cell& only(const xmlobj& x) {
    EXPECT_EQ(x.workbook().cells.size(), 1u);
    return x.workbook().cells.back();
  }
  std::string text(const xmlobj& x, std::uint16_t id) { return x.workbook().pool.text(id); }
};

TEST_F(XmlobjTest, SetvalueConvertsValuesAndDefaultStyles) {
  struct Case {
    Value data;
    std::string style;
    CellType type;
    std::string value;
    std::string writtenStyle;
  };
  // With no style given, the type picks it: No_Cell1 for numbers and Str_Cell1 for the rest. Zero
  // becomes an empty text cell. "Footer" also resolves by type, to No_Colh1-B or Str_Colh2-B.
  // Numbers get four decimals, as 84.74575 becomes 84.7458, but the 13-digit amount keeps just
  // one.
  const Case cases[] = {
      {Value(12.5), "", CellType::Number, "12.5000", "No_Cell1"},
      {Value(-12.0), "", CellType::Number, "-12.0000", "No_Cell1"},
      {Value(84.74575), "", CellType::Number, "84.7458", "No_Cell1"},
      {Value(1234567890123.456), "", CellType::Number, "1234567890123.5", "No_Cell1"},
      {Value(0.0), "", CellType::String, "", "Str_Cell1"},
      {Value(0.0), "Footer", CellType::String, "", "Str_Colh2-B"},
      {Value(7.0), "Footer", CellType::Number, "7.0000", "No_Colh1-B"},
      {Value(7.0), "No_Cell4", CellType::Number, "7.0000", "No_Cell4"},
      {Value(true), "", CellType::String, "Yes", "Str_Cell1"},
      {Value(false), "", CellType::String, "No", "Str_Cell1"},
      {Value::date("20250331"), "", CellType::String, "31/03/2025", "Str_Cell1"},
      {Value::date("        "), "", CellType::String, "", "Str_Cell1"},
      {Value("Text"), "Footer", CellType::String, "Text", "Str_Colh2-B"},
      {Value("  lead"), "Str_Cell2", CellType::String, "  lead", "Str_Cell2"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that only() finds a single cell.
    xmlobj x(session_, heading);
    x.pg_varclear();
    x.setvalue(20, 1, c.data, c.style);
    const Cell& cell = only(x);
    SCOPED_TRACE(c.value + " / " + c.writtenStyle);
    EXPECT_EQ(cell.type, c.type);
    EXPECT_EQ(cell.value, c.value);
    EXPECT_EQ(text(x, cell.style), c.writtenStyle);
    EXPECT_EQ(text(x, cell.height), "13");
    EXPECT_EQ(text(x, cell.name), "");
  }
}

TEST_F(XmlobjTest, SetvalueHeightsMergesAndPrintTitleNames) {
  xmlobj x(session_, heading);
  // Rows 2 to 3 are the print titles. A cell there is named Print_Titles even when the caller
  // passes a name, while row 1 lies outside the range and keeps "Mine".
  x.pagetitle_f = 2;
  x.pagetitle_t = 3;
  x.pg_varclear();
  x.setvalue(1, 1, Value("a"), "", Value(), Value(6.0), "Mine");
  // The merge count may come as a text or as a number. An empty string as height gives an empty
  // height, not the default 13.
  x.setvalue(2, 1, Value("b"), "", Value("2"), Value(std::string()), "Mine");
  x.setvalue(3, 1, Value("c"), "", Value(1.0), Value("15.5"));
  // From here on a given height is ignored, so the 20 passed next ends up empty.
  x.ignore_rowheight = true;
  x.setvalue(4, 1, Value("d"), "", Value(), Value(20.0));
  const auto& cells = x.workbook().cells;
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(text(x, cells[0].height), "6.00");
  EXPECT_EQ(text(x, cells[0].name), "Mine");
  // -1 means no merge. Other values count the extra columns to the right of the cell.
  EXPECT_EQ(cells[0].merge, -1);
  EXPECT_EQ(text(x, cells[1].height), "");
  EXPECT_EQ(text(x, cells[1].name), "Print_Titles");
  EXPECT_EQ(cells[1].merge, 2);
  EXPECT_EQ(text(x, cells[2].height), "15.5");
  EXPECT_EQ(text(x, cells[2].name), "Print_Titles");
  EXPECT_EQ(cells[2].merge, 1);
  EXPECT_EQ(text(x, cells[3].height), "");
  // A merge text that is not a number is refused, not treated as no merge.
  EXPECT_THROW(x.setvalue(5, 1, Value("e"), "", Value("two")), std::invalid_argument);
}

TEST_F(XmlobjTest, LongTextKeepsItsFirst200CharactersWithoutSplittingOne) {
  xmlobj x(session_, heading);
  x.pg_varclear();
  x.setvalue(9, 1, Value(std::string(250, 'x')));
  EXPECT_EQ(x.workbook().cells[0].value, std::string(200, 'x'));
  std::string rupees;
  // 210 characters make 630 bytes, and the 200 that are kept make 600. A limit counted in bytes
  // would stop at 200 and cut through a character.
  for (int i = 0; i < 210; ++i) rupees += "\u20B9";  // three bytes each
  x.setvalue(9, 2, Value(rupees));
  EXPECT_EQ(x.workbook().cells[1].value, rupees.substr(0, 600));
}

TEST_F(XmlobjTest, NewlineBreaksPagesAfterRows57_108_159) {
  xmlobj x(session_, heading);
  x.addpgbreak = true;
  x.pg_varclear();
  for (int i = 0; i < 160; ++i) x.newline();
  const ReportState& s = x.state();
  // The first page takes 57 rows and later ones 51: 57 + 51 = 108, and 108 + 51 = 159.
  EXPECT_EQ(s.rowbrk, (std::vector<long>{57, 108, 159}));
  EXPECT_EQ(s.rowbrkno, 3);
  EXPECT_EQ(s.lastaddrow, 161);
  EXPECT_EQ(s.curselrow, 161);
  // The break after row 159 set the line count back to 0, and the last of the 160 calls raised it
  // to 1.
  EXPECT_EQ(s.nolns, 1);
}

TEST_F(XmlobjTest, WithoutAddpgbreakNothingIsRecordedAndTheLineCountKeepsTheFirstLimit) {
  xmlobj x(session_, heading);
  x.pg_varclear();
  std::vector<long> zeroAt;
  for (int i = 0; i < 120; ++i) {
    x.newline();
    // lastaddrow starts at 1, so the 57th call brings it to 58 as the line count returns to 0.
    if (x.state().nolns == 0) zeroAt.push_back(x.state().lastaddrow);
  }
  EXPECT_TRUE(x.state().rowbrk.empty());
  EXPECT_EQ(x.state().rowbrkno, 0);
  // 58 rows to the first boundary, then every pagelmt + sh + 1 = 58 rows.
  EXPECT_EQ(zeroAt, (std::vector<long>{58, 116}));
  // 5 is a marker: with the switch off, rowbrk must neither record the row nor touch the line
  // count.
  x.state().nolns = 5;
  x.rowbrk(10);
  EXPECT_EQ(x.state().nolns, 5);
  EXPECT_TRUE(x.state().rowbrk.empty());
}

TEST_F(XmlobjTest, RowBreaksBeyond1026AreCountedAndDropped) {
  xmlobj x(session_, heading);
  x.addpgbreak = true;
  x.pg_varclear();
  for (long r = 1; r <= 1027; ++r) x.rowbrk(r);
  // The list stops at 1026 entries while rowbrkno counts on, so beyond this limit the two differ
  // and the counter must not be used to index the list.
  EXPECT_EQ(x.state().rowbrk.size(), 1026u);
  EXPECT_EQ(x.state().rowbrk.back(), 1026);
  EXPECT_EQ(x.state().rowbrkno, 1027);
  // The switch is a property: the next report of the screen keeps it on.
  x.pg_varclear();
  EXPECT_TRUE(x.state().rowbrk.empty());
  x.rowbrk(4);
  EXPECT_EQ(x.state().rowbrk, std::vector<long>{4});
}

TEST_F(XmlobjTest, HeadOfSevenColumnsSpansHeadingsAndSkipsMergedColumns) {
  xmlobj x(session_, heading);
  x.nocolums = 7;
  x.colhdngrows = 6;  // counts as 4
  x.pg_varclear();
  ReportState& s = x.state();
  s.hdng = "Ledger";
  s.hdng3 = "  ";  // blank: no row
  // The text holds a style and a merge count. A count of 2 from column 1 covers 1 to 3, and from
  // column 5 it covers 5 to 7, which leaves column 4 on its own.
  s.colhdngs1[1] = "Str_Colh2-B,2";
  s.colhdngs1[5] = "Str_Colh2-B,2";
  s.colhdng1[1] = "Debit";
  s.colhdng1[4] = "   ";
  s.colhdng1[5] = "Credit";
  x.pg_head();
  // company, address, city, empty, title, four heading rows
  EXPECT_EQ(s.lastaddrow, 10);
  std::vector<std::tuple<int, int, int, std::string, std::string>> row6;
  for (const Cell& c : x.workbook().cells) {
    EXPECT_EQ(text(x, c.name), "Print_Titles");
    EXPECT_EQ(text(x, c.height), "");
    if (c.row == 6) row6.emplace_back(c.column, c.merge, 0, c.value, text(x, c.style));
  }
  using T = std::tuple<int, int, int, std::string, std::string>;
  // Covered columns get no cell at all. Column 4 has a blank heading but still gets an empty
  // styled cell, so the head has no gap.
  EXPECT_EQ(row6, (std::vector<T>{{1, 2, 0, "Debit", "Str_Colh2-B"},
                                  {4, -1, 0, "", "Str_Colh2-B"},
                                  {5, 2, 0, "Credit", "Str_Colh2-B"}}));
  const Cell& company = x.workbook().cells[0];
  EXPECT_EQ(company.value, "ACME TRADERS");
  // The company name spans the sheet: 7 columns are the first cell and 6 merged ones.
  EXPECT_EQ(company.merge, 6);
  EXPECT_EQ(text(x, company.style), "Str_Comp");
  EXPECT_EQ(x.workbook().cells[1].value, "12 Main Road Near Clock Tower");
}

TEST_F(XmlobjTest, LinesAndTotalsTakeTheirStylesAndMerges) {
  xmlobj x(session_, heading);
  x.nocolums = 4;
  x.pg_varclear();
  ReportState& s = x.state();
  s.nocols = 2;  // a screen's narrower head does not narrow the lines
  // Column 1 spreads over column 2 in the first line, so that line has no cell for column 2. The
  // second line has no such entry and writes its four columns.
  s.xmlrows1[1] = "Str_Cell3,1";
  s.xmlrow1[1] = "wide";
  s.xmlrow1[3] = 5.0;
  s.xmlrow2[2] = "second";
  s.nolnprint = 2;
  x.pg_line();
  // pg_line sets nocols back to the object's own column count.
  EXPECT_EQ(s.nocols, 4);
  EXPECT_EQ(s.lastaddrow, 3);
  // Totals take style and merge from the column heading entries, not from xmlrows1. The 9 in
  // column 2 therefore covers column 3 and hides the 5 still stored there, while "wide" in column
  // 1 is no longer merged.
  s.colhdngs1[2] = "Str_Colh1-B,1";
  s.xmlrow1[2] = 9.0;
  s.nolnprint = 1;
  x.pg_ftline();
  std::vector<std::tuple<int, int, int, std::string, std::string>> got;
  for (const Cell& c : x.workbook().cells) {
    got.emplace_back(c.row, c.column, c.merge, c.value, text(x, c.style));
  }
  using T = std::tuple<int, int, int, std::string, std::string>;
  EXPECT_EQ(got, (std::vector<T>{
                     {1, 1, 1, "wide", "Str_Cell3"},
                     {1, 3, -1, "5.0000", "No_Cell1"},
                     {1, 4, -1, "", "Str_Cell1"},
                     {2, 1, -1, "", "Str_Cell1"},
                     {2, 2, -1, "second", "Str_Cell1"},
                     {2, 3, -1, "", "Str_Cell1"},
                     {2, 4, -1, "", "Str_Cell1"},
                     // totals: the line arrays are not cleared by the writer
                     {3, 1, -1, "wide", "Str_Colh2-B"},
                     {3, 2, 1, "9.0000", "Str_Colh1-B"},
                     {3, 4, -1, "", "Str_Colh2-B"},
                 }));
}

TEST_F(XmlobjTest, ArraysRefuseIndexesOutsideTheColumns) {
  xmlobj x(session_, heading);
  x.nocolums = 3;
  x.pg_varclear();
  // Indexes run from 1 to the column count. Both 0 and the count plus one throw.
  EXPECT_NO_THROW(x.state().xmlrow1[3] = 1.0);
  EXPECT_THROW(x.state().xmlrow1[4] = 1.0, std::out_of_range);
  EXPECT_THROW(x.state().colhdng1[0] = "", std::out_of_range);
  EXPECT_THROW(x.state().colidx(257, 1), std::out_of_range);
}

TEST(CellReference, ColumnLettersAndRanges) {
  // Letters count in base 26 without a zero: 702 is 26 * 26 + 26 and gives ZZ, and 703 rolls over
  // to AAA.
  const std::pair<long, const char*> letters[] = {
      {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"},
      {78, "BZ"}, {79, "CA"}, {702, "ZZ"}, {703, "AAA"}};
  for (auto [n, l] : letters) EXPECT_EQ(colno(n), l) << n;
  EXPECT_THROW(colno(0), std::out_of_range);
  // The column comes before the row in each pair. With the second pair left out, the range starts
  // and ends at the same cell.
  EXPECT_EQ(rgen(1, 1, 3, 4), "A1:C4");
  EXPECT_EQ(rgen(2, 5), "B5:B5");
  EXPECT_EQ(rgen(3, 4), "C4:C4");
  EXPECT_EQ(rgen(1, 5, 26, 5), "A5:Z5");
  EXPECT_EQ(rgen(), "A1:A1");
}

TEST_F(XmlobjTest, XmlshowWritesAUniqueWorkbookInTheExcelFolderAndOpensIt) {
  xmlobj x(session_, heading);
  x.keepxml = true;  // a caller that reads the XML 2003 file
  x.pg_varclear();
  x.setvalue(1, 1, Value("Grüße & <Co>"));
  x.newline();
  std::string first = x.xmlshow();
  x.pg_varclear();
  x.setvalue(1, 1, Value("again"));
  std::string second = x.xmlshow();

  // Two reports from one object must not share a file, or the second would overwrite the first
  // while it may still be open.
  EXPECT_NE(first, second);
  for (const std::string& f : {first, second}) {
    std::filesystem::path p(f);
    EXPECT_EQ(p.parent_path(), folder_ / "excel");
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("[_0-9A-Z]{8}\\.xls")))
        << p.filename();
  }
  EXPECT_EQ(x.state().xmlName, second);
  // The desktop opens the .xlsx saved beside each XML file.
  auto opened = ui_.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].text, std::filesystem::path(first).replace_extension(".xlsx").string());
  EXPECT_EQ(opened[1].text, std::filesystem::path(second).replace_extension(".xlsx").string());
  EXPECT_EQ(x.state().xlsxName, opened[1].text);
  for (const auto& o : opened) EXPECT_TRUE(std::filesystem::exists(o.text)) << o.text;

  pugi::xml_document doc;
  // Reading the file back shows that the markup characters were escaped once and the umlauts kept
  // their encoding.
  parseWorkbook(readFile(first), doc);
  auto cell = doc.child("Workbook").child("Worksheet").child("Table").child("Row").child("Cell");
  EXPECT_STREQ(cell.child_value("Data"), "Grüße & <Co>");
}

TEST_F(XmlobjTest, AutofitReplacesGivenWidthsOfColumnsWithText) {
  xmlobj x(session_, heading);
  x.nocolums = 3;
  x.autofit = true;
  x.pg_varclear();
  ReportState& s = x.state();
  // Each entry pairs a column number with its width: column 1 with 300 and column 3 with 77.
  // Column 2 has no entry, so autofit must add one between them.
  s.colidx(1, 1) = 1;
  s.colidx(1, 2) = 300;
  s.colidx(2, 1) = 3;
  s.colidx(2, 2) = 77;
  x.setvalue(10, 1, Value("ab"));
  x.setvalue(10, 2, Value("a much longer text in this column"));
  Workbook book = x.finishedWorkbook();
  ASSERT_EQ(book.columns.size(), 3u);
  EXPECT_EQ(book.columns[0].column, "1");
  // 300 was given for column 1, but its text "ab" needs far less, so the fitted width can shrink a
  // column as well as widen it.
  EXPECT_LT(std::stod(book.columns[0].width), 30);
  EXPECT_EQ(book.columns[1].column, "2");
  EXPECT_GT(std::stod(book.columns[1].width), 150);
  EXPECT_EQ(book.columns[2].column, "3");
  EXPECT_EQ(book.columns[2].width, "77");  // no text: the given width stays
}

}  // namespace
}  // namespace orv::report::testing
