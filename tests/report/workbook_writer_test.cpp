// The workbook file writer: escaping, cell and row attributes, page setup
// switches, and well-formed output whatever the cell text holds.
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

TEST(Escape, TextAndAttributeValues) {
  // Each pair is the input and the expected result. Escaping also cleans: a carriage return with
  // its line feed becomes one reference, and characters XML forbids are dropped. In
  // "bad\xff\xc3(x" the lead byte \xc3 goes but the bracket after it stays, since it is a
  // character of its own. The length 7 for the "nul" text is needed because the literal holds a
  // zero byte in its middle.
  const std::pair<std::string, std::string> cases[] = {
      {"A & B", "A &amp; B"},
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"one&#10;two", "one&#10;two"},      // a line break reference is kept
      {"&#10", "&amp;#10"},                // not a reference: no semicolon
      {"&#;", "&amp;#;"},
      {"&#x41;", "&amp;#x41;"},            // only decimal references pass
      {"bell&#7;end", "bellend"},          // a reference to a forbidden character
      {"line\r\nnext\ttab", "line&#10;next&#9;tab"},
      {std::string("nul\0x\x01\x1f", 7), "nulx"},
      {"caf\xc3\xa9 \xe2\x82\xb9 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xb9 \xf0\x9f\x99\x82"},
      {"bad\xff\xc3(x\xed\xa0\x80z", "bad(xz"},  // stray bytes, a surrogate
      {"\xc0\xafover\xef\xbf\xbe", "over"},  // overlong form, U+FFFE
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escapeXml(in), out) << in;
}

class WriterTest : public ReportTest {};

// Places all 256 byte values in cells, parses the result and compares the text after the parser
// has undone the escapes.
TEST_F(WriterTest, AnyCellTextGivesWellFormedXmlThatReadsBackAsItsText) {
  xmlobj x(session_, heading);
  x.hd = "&C\"Quoted\" <hd>";
  x.pg_varclear();
  std::string all;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // This cell takes bytes 0 to 179 and the next one 128 to 255. Together they cover all values,
  // and the cut falls at different places in the upper half.
  x.setvalue(1, 1, engine::Value(all.substr(0, 180)));
  x.setvalue(1, 2, engine::Value(all.substr(128)));
  x.setvalue(2, 1, engine::Value("  Ltd. & Co. <\"x\">  "));
  x.setvalue(2, 2, engine::Value("a&#10;b\nc"), "Str_Cell2", engine::Value(), std::nullopt,
             "R&D \"named\"");
  std::string text = written(x.finishedWorkbook());
  pugi::xml_document doc;
  parseWorkbook(text, doc);
  auto rows = doc.child("Workbook").child("Worksheet").child("Table").children("Row");
  std::vector<pugi::xml_node> r(rows.begin(), rows.end());
  ASSERT_EQ(r.size(), 2u);
  auto second = r[1].children("Cell");
  std::vector<pugi::xml_node> cells(second.begin(), second.end());
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_STREQ(cells[0].child_value("Data"), "Ltd. & Co. <\"x\">");  // blanks trimmed
  // The reference already in the text and the bare line feed both read back as a line feed, so the
  // reference was not escaped a second time.
  EXPECT_STREQ(cells[1].child_value("Data"), "a\nb\nc");
  EXPECT_STREQ(cells[1].child("NamedCell").attribute("ss:Name").value(), "Print_Titles");
  auto setup = doc.child("Workbook").child("Worksheet").child("WorksheetOptions")
                   .child("PageSetup");
  // The header's &C code and quotes must survive as typed once the XML escapes are undone. The
  // footer was not set here, so it is the default one.
  EXPECT_STREQ(setup.child("Header").attribute("x:Data").value(), "&C\"Quoted\" <hd>");
  EXPECT_STREQ(setup.child("Footer").attribute("x:Data").value(),
               "&C-:-:-:-:-:-:- Page &P -:-:-:-:-:-:- ");
}

TEST_F(WriterTest, RowsAndCellsComeOutInRowAndColumnOrder) {
  xmlobj x(session_, heading);
  x.pagetitle_t = 0;
  x.pg_varclear();
  x.setvalue(12, 4, engine::Value("d"));
  x.setvalue(3, 2, engine::Value("b"));
  // Added after the cell in column 4 yet sorted ahead of it, so this cell decides row 12's height.
  // Its height is an empty string, which gives the empty height in the expected "12h:".
  x.setvalue(12, 1, engine::Value("a"), "", engine::Value(), engine::Value(std::string()));
  x.setvalue(12, 4, engine::Value("d2"));
  // The second cell at this place asks for height 9, but the row's first cell asked for none, so
  // row 3 keeps 13.
  x.setvalue(3, 2, engine::Value("b2"), "", engine::Value(), engine::Value(9.0));
  std::string text = written(x.finishedWorkbook());
  pugi::xml_document doc;
  parseWorkbook(text, doc);
  std::vector<std::string> seen;
  for (auto row : doc.child("Workbook").child("Worksheet").child("Table").children("Row")) {
    // Puts a row into one string, such as "3h13: 2=b 2=b2": row number, h, height, then each
    // cell's index and text. In row 12 the cell a has no index because it starts the row at column
    // 1, d has one because it follows a gap, and d2 has one because it repeats column 4.
    std::string line = std::string(row.attribute("ss:Index").value()) + "h" +
                       row.attribute("ss:Height").value() + ":";
    for (auto cell : row.children("Cell")) {
      line += std::string(" ") + cell.attribute("ss:Index").value() + "=" +
              cell.child_value("Data");
    }
    seen.push_back(line);
  }
  // The height comes from the row's first cell only; same-place cells keep
  // the order they were added in.
  EXPECT_EQ(seen, (std::vector<std::string>{"3h13: 2=b 2=b2", "12h: =a 4=d 4=d2"}));
}

TEST_F(WriterTest, ALargeSheetKeepsEveryRowWholeAndInOrder) {
  // Enough cells for the rows to be laid out in several parts; each row's
  // cells are placed last column first, every tenth row with a merge and
  // a gap, so a part starting inside a row would split or reorder it.
  xmlobj x(session_, heading);
  x.pagetitle_t = 0;
  x.nocolums = 7;
  x.pg_varclear();
  // Gives 12001 times 7 places less the 1200 left out in the tenth rows, 82807 cells in all. The
  // count is no multiple of ten, so the last row is an ordinary one.
  constexpr long kRows = 12001;
  for (long r = 1; r <= kRows; ++r) {
    for (long c = 7; c >= 1; --c) {
      // A merge of 1 covers one more column, so M10 spans columns 1 and 2 and column 2 is left
      // without a cell of its own.
      if (c == 1 && r % 10 == 0) x.setvalue(r, c, engine::Value("M" + std::to_string(r)), "", engine::Value(1.0));
      else if (c != 2 || r % 10 != 0) x.setvalue(r, c, engine::Value(std::to_string(r * 10 + c)));
    }
  }
  pugi::xml_document doc;
  parseWorkbook(written(x.finishedWorkbook()), doc);
  long expectedRow = 1;
  long wrongRows = 0;
  for (auto row : doc.child("Workbook").child("Worksheet").child("Table").children("Row")) {
    // Asserted, because once one row is missing each later row would fail as well.
    ASSERT_EQ(row.attribute("ss:Index").as_llong(), expectedRow);
    std::string cells;
    for (auto cell : row.children("Cell")) {
      cells += std::string(cell.attribute("ss:Index").value()) + "/" + cell.attribute("ss:MergeAcross").value() +
               "=" + cell.child_value("Data") + " ";
    }
    const long r = expectedRow;
    auto v = [&](long c) { return std::to_string(r * 10 + c); };
    // Written as index/merge=text. Row 10 must give "/1=M10 3/=103 /=104" and so on to 107: the
    // cell after the merge states its column, the others follow on without one.
    const std::string whole = r % 10 == 0
        ? "/1=M" + std::to_string(r) + " 3/=" + v(3) + " /=" + v(4) + " /=" + v(5) + " /=" + v(6) + " /=" + v(7) + " "
        : "/=" + v(1) + " /=" + v(2) + " /=" + v(3) + " /=" + v(4) + " /=" + v(5) + " /=" + v(6) + " /=" + v(7) + " ";
    // The first wrong row is shown in full and the rest are counted, so that one fault does not
    // print thousands of lines.
    if (cells != whole) {
      if (wrongRows == 0) ADD_FAILURE() << "row " << r << ": " << cells << " against " << whole;
      ++wrongRows;
    }
    ++expectedRow;
  }
  // Catches rows lost at the end, which the loop over the rows present could not notice.
  EXPECT_EQ(expectedRow, kRows + 1);
  EXPECT_EQ(wrongRows, 0);
}

// Sets the page properties before pg_varclear and looks for each in the file's text. Margins come
// out with two decimals: the top of 0.5 as 0.50 and the left of 0 as 0.00, while the right and
// bottom, not set here, are 0.25.
TEST_F(WriterTest, SplitsMarginsAndScaleFollowTheProperties) {
  xmlobj x(session_, heading);
  x.sh = 0;
  x.sv = 0;
  x.pmt = 0.5;
  x.pml = 0;
  x.scale = 80;
  x.page = 11;
  x.frstpg = 4;
  x.ar = 9;
  x.ac = 2;
  x.pagetitle_f = 3;
  x.pagetitle_t = 9;
  x.pg_varclear();
  x.pmt = 1;  // too late: the setup was taken at pg_varclear
  std::string text = written(x.finishedWorkbook());
  for (const char* expected :
       {"<SplitHorizontal>0</SplitHorizontal>", "<TopRowBottomPane>0</TopRowBottomPane>",
        "x:Bottom=\"0.25\" x:Left=\"0.00\" x:Right=\"0.25\" x:Top=\"0.50\"",
        "<Scale>80</Scale>", "<PaperSizeIndex>11</PaperSizeIndex>",
        "x:StartPageNumber=\"4\"", "<ActiveRow>9</ActiveRow>", "<ActiveCol>2</ActiveCol>",
        "ss:RefersTo=\"='ORV Report'!R3:R9\"", "<RowBreaks>\r\n   </RowBreaks>"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // The two splits differ at zero: sh = 0 still writes a horizontal split of 0, while sv = 0
  // leaves the vertical one out. No column widths are set here, so no Column element may appear.
  EXPECT_EQ(text.find("SplitVertical"), std::string::npos);
  EXPECT_EQ(text.find("<Column"), std::string::npos);
}

TEST_F(WriterTest, CountsCoverCellsPlacedBeyondTheDeclaredSize) {
  xmlobj x(session_, heading);
  x.nocolums = 2;
  x.pg_varclear();
  // A merge of 3 from column 2 reaches column 5, past the two columns declared. The counts in the
  // file must cover the cells placed: 5 columns and 40 rows.
  x.setvalue(40, 2, engine::Value("wide"), "", engine::Value(3.0));
  std::string text = written(x.finishedWorkbook());
  EXPECT_NE(text.find("ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"40\""),
            std::string::npos);
}

}  // namespace
}  // namespace orv::report::testing
