// The spreadsheet writer over .xlsx workbooks: cells, formats, sheet
// settings, the report head, templates' named cells and opening failures.
#include "report/xlobj.h"
#include "report/xlsx_package.h"
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

using engine::Value;

// These tests write a workbook through xlobj, save it, then unpack the .xlsx and look at the raw
// XML parts. The two-sheet test also uses xlobj's own celltext, but that cannot tell a formula
// from a text beginning with "=", so the XML stays the final proof.
class XlobjTest : public ReportTest {
 protected:
  // The parsed parts of a written workbook.
  struct Parts {
    // The documents own the XML. The xml_node handles returned by the helpers below point into
    // them, so a Parts object must outlive the nodes taken from it. pugi documents cannot be
    // copied, which is why load() fills a Parts passed by reference.
    pugi::xml_document sheet, styles, workbook;
    pugi::xml_node ws() { return sheet.child("worksheet"); }
    // Scans the rows for an exact match on the cell's r attribute. A cell that was not written
    // comes back as a null node. pugi lets a null node be queried further and gives empty strings,
    // so a missing cell shows up as a failed comparison, not a crash.
    pugi::xml_node cell(const std::string& ref) {
      for (auto row : ws().child("sheetData").children("row")) {
        for (auto c : row.children("c")) {
          if (ref == c.attribute("r").value()) return c;
        }
      }
      return {};
    }
    // A cell's s attribute is a zero-based position in cellXfs, not an id, so the formats are
    // found by counting. as_int() gives 0 for a missing attribute, so an unstyled cell, or a null
    // one, resolves to the first format.
    pugi::xml_node xf(pugi::xml_node c) {
      int i = 0, want = c.attribute("s").as_int();
      for (auto x : styles.child("styleSheet").child("cellXfs").children("xf")) {
        if (i++ == want) return x;
      }
      return {};
    }
    // Fonts, fills and borders are also referred to by zero-based position in their list. An index
    // past the end gives a null node.
    pugi::xml_node nth(const char* list, const char* item, int want) {
      int i = 0;
      for (auto x : styles.child("styleSheet").child(list).children(item)) {
        if (i++ == want) return x;
      }
      return {};
    }
    // Two hops: the cell's s picks the xf, and the xf's fontId picks the font.
    pugi::xml_node font(pugi::xml_node c) { return nth("fonts", "font", xf(c).attribute("fontId").as_int()); }
  };
  // The ASSERT macros need a function returning void, hence the out parameter. A failed one leaves
  // load() but not the calling test, which then goes on with empty documents. The part read is
  // sheet1.xml, so the two-sheet test parses its parts itself.
  void load(const std::string& file, Parts& p) {
    XlsxPackage pkg = XlsxPackage::read(file);
    ASSERT_TRUE(p.sheet.load_string(pkg.part("xl/worksheets/sheet1.xml").c_str()));
    ASSERT_TRUE(p.styles.load_string(pkg.part("xl/styles.xml").c_str()));
    ASSERT_TRUE(p.workbook.load_string(pkg.part("xl/workbook.xml").c_str()));
  }
  // The worksheet's children in the order the format requires.
  static void expectSchemaOrder(pugi::xml_node ws) {
    // The list holds the elements these tests expect. A writer that starts to emit another
    // worksheet child fails the lookup below until that name is added here at its proper place.
    const std::vector<std::string> order = {
        "sheetViews", "sheetFormatPr", "cols", "sheetData", "mergeCells", "printOptions",
        "pageMargins", "pageSetup", "headerFooter", "rowBreaks"};
    std::size_t last = 0;
    for (auto c : ws.children()) {
      auto it = std::find(order.begin(), order.end(), c.name());
      // This must stop the check, because an unknown name has no position to compare.
      ASSERT_NE(it, order.end()) << c.name();
      std::size_t at = static_cast<std::size_t>(it - order.begin());
      // Positions may repeat but not fall. For example sheetViews, cols, sheetData gives 0, 2, 3
      // and passes, while cols after sheetData gives 2 after 3 and fails.
      EXPECT_GE(at, last) << c.name() << " out of order";
      last = at;
    }
  }
};

// Sets many properties on one new workbook, so that formats laid over the same cells must combine
// and not wipe each other out. After save() the checks go through cells, fonts, alignment,
// borders, columns and page settings in turn.
TEST_F(XlobjTest, CellsFormatsAndSheetSettingsReachTheFile) {
  xlobj x(session_, heading);
  const std::string file = (folder_ / "new.xlsx").string();
  ASSERT_TRUE(x.openfile(file));
  // openfile already creates the file on disk, before anything is saved.
  EXPECT_TRUE(std::filesystem::exists(file));
  // The ampersand must be escaped in the XML and come back as itself. The control character \x01
  // is not allowed in XML 1.0, so the text is expected without it.
  x.setvalue("A1", Value("Party & Co\x01"));
  x.setvalue("B1", Value(1250.5));
  // The formula is given with its "=", but the f element must hold it without one, as SUM(B1:B3).
  x.setformula("C1", "=SUM(B1:B3)");
  x.setvalue("D1", Value("=HYPERLINK(\"http://x\")"));  // data: stays a text
  // The character reference inside the data is to become a real line break in the cell.
  x.setvalue("A2", Value("two&#10;lines"));
  // selerange sets the selection that the formatcell calls after it work on. The later calls that
  // take a reference name their own cells.
  x.selerange("A1:B1");
  // This format must leave no trace: the next call replaces it, and A1 is checked for Arial, size
  // 10, neither bold nor italic.
  x.formatcell("Arial Narrow", 8, true, true);
  x.formatcell();  // defaults on the same selection
  x.selerange("A2");
  // The two false flags stand where bold and italic stood in the earlier call. The two true ones
  // are checked below as strike and superscript.
  x.formatcell("Times New Roman", 12, false, false, true, true);
  x.mergecell("A3:C3");
  x.bdr_thin("B1:C2");
  // 300 is cut to 255 (FF), -5 is raised to 0 (00) and 128 stays (80). With the opaque alpha in
  // front the file holds FFFF0080.
  x.cforecolor("A1", 300, -5, 128);
  x.cbackcolor("B2", 0, 255, 0);
  x.corient("C1", 90);
  x.sethright("A2");
  x.setvbott("A2");
  x.colwidths("B", 20);
  // A width of 0 hides the columns. The range is numeric here, while the call before it names its
  // column by letter, so both spellings are covered.
  x.colwidths("3:4", 0);
  x.rowheights("2", 30);
  // The reference names the row that starts the new page, while the file stores the row after
  // which the break falls. Row 10 is therefore written as id 9.
  x.pagebreak("10");
  x.pageformat();
  x.settitle("$1:$2");
  // The named cell is the first one that scrolls: B3 leaves one column (A) and two rows (1 and 2)
  // frozen.
  x.setsplit("B3");
  x.save();

  Parts p;
  load(file, p);
  expectSchemaOrder(p.ws());
  EXPECT_STREQ(p.cell("A1").child("is").child_value("t"), "Party & Co");
  EXPECT_STREQ(p.cell("A1").attribute("t").value(), "inlineStr");
  EXPECT_STREQ(p.cell("B1").child_value("v"), "1250.5");
  EXPECT_STREQ(p.cell("C1").child_value("f"), "SUM(B1:B3)");
  // A text value that starts with "=" must not turn into a formula, so D1 has no f element and its
  // text is kept whole.
  EXPECT_FALSE(p.cell("D1").child("f"));
  EXPECT_STREQ(p.cell("D1").child("is").child_value("t"), "=HYPERLINK(\"http://x\")");
  EXPECT_STREQ(p.cell("A2").child("is").child_value("t"), "two\nlines");

  pugi::xml_node a1 = p.font(p.cell("A1"));
  EXPECT_STREQ(a1.child("name").attribute("val").value(), "Arial");
  EXPECT_STREQ(a1.child("sz").attribute("val").value(), "10");
  EXPECT_FALSE(a1.child("b"));
  EXPECT_FALSE(a1.child("i"));
  EXPECT_STREQ(a1.child("color").attribute("rgb").value(), "FFFF0080");  // parts clamped
  pugi::xml_node a2 = p.font(p.cell("A2"));
  EXPECT_TRUE(a2.child("strike"));
  EXPECT_STREQ(a2.child("vertAlign").attribute("val").value(), "superscript");
  EXPECT_STREQ(p.xf(p.cell("A2")).child("alignment").attribute("horizontal").value(), "right");
  EXPECT_STREQ(p.xf(p.cell("A2")).child("alignment").attribute("vertical").value(), "bottom");
  // Excel shows a line break inside a cell as separate lines when wrapping is on, so A2 needs this
  // flag next to its two-line text.
  EXPECT_STREQ(p.xf(p.cell("A2")).child("alignment").attribute("wrapText").value(), "1");
  EXPECT_STREQ(p.xf(p.cell("C1")).child("alignment").attribute("textRotation").value(), "90");

  EXPECT_STREQ(p.ws().child("mergeCells").child("mergeCell").attribute("ref").value(), "A3:C3");
  // B3 lies inside the merged A3:C3 and is not its first cell, which shows that the centring is
  // put on the covered cells too.
  EXPECT_STREQ(p.xf(p.cell("B3")).child("alignment").attribute("horizontal").value(), "center");
  // C2 is the lower right corner of B1:C2, so its left and top sides are inner edges. Finding them
  // thin as well shows that the range gets a full grid and not just an outline.
  pugi::xml_node border = p.nth("borders", "border", p.xf(p.cell("C2")).attribute("borderId").as_int());
  for (const char* side : {"left", "right", "top", "bottom"}) {
    EXPECT_STREQ(border.child(side).attribute("style").value(), "thin") << side;
  }
  // In a solid pattern the visible colour is fgColor, not bgColor. The value is alpha first, then
  // red, green and blue.
  pugi::xml_node fill = p.nth("fills", "fill", p.xf(p.cell("B2")).attribute("fillId").as_int());
  EXPECT_STREQ(fill.child("patternFill").child("fgColor").attribute("rgb").value(), "FF00FF00");

  // Each entry reads min:width:hidden, and a missing hidden attribute leaves the last part empty.
  // Column B gives "2:20:", and the range 3:4 becomes two separate col elements.
  std::vector<std::string> cols;
  for (auto c : p.ws().child("cols").children("col")) {
    cols.push_back(std::string(c.attribute("min").value()) + ":" + c.attribute("width").value() +
                   ":" + c.attribute("hidden").value());
  }
  EXPECT_EQ(cols, (std::vector<std::string>{"2:20:", "3:0:1", "4:0:1"}));
  pugi::xml_node row2 = p.cell("A2").parent();
  EXPECT_STREQ(row2.attribute("ht").value(), "30");
  EXPECT_STREQ(p.ws().child("rowBreaks").child("brk").attribute("id").value(), "9");
  EXPECT_STREQ(p.ws().child("pageSetup").attribute("paperSize").value(), "9");
  EXPECT_STREQ(p.ws().child("pageSetup").attribute("orientation").value(), "portrait");
  EXPECT_STREQ(p.ws().child("pageMargins").attribute("left").value(), "0");
  // The footer is compared as a whole string, so any change to its wording or spacing fails here.
  // &L, &C and &R start the left, centre and right sections. &P, &N, &D and &T are filled in by
  // the spreadsheet program when printing.
  EXPECT_STREQ(p.ws().child("headerFooter").child_value("oddFooter"),
               "&LORV&C-:-:-:-:-:-:- Page &P &N -:-:-:-:-:-:-&RPrepaird on &D &T");
  pugi::xml_node pane = p.ws().child("sheetViews").child("sheetView").child("pane");
  EXPECT_STREQ(pane.attribute("state").value(), "frozen");
  EXPECT_STREQ(pane.attribute("xSplit").value(), "1");
  EXPECT_STREQ(pane.attribute("ySplit").value(), "2");
  EXPECT_STREQ(pane.attribute("topLeftCell").value(), "B3");
  // Repeated title rows are not a sheet setting in .xlsx but a built-in defined name in the
  // workbook part, and the rows are qualified there with the quoted sheet name.
  pugi::xml_node title = p.workbook.child("workbook").child("definedNames").child("definedName");
  EXPECT_STREQ(title.attribute("name").value(), "_xlnm.Print_Titles");
  EXPECT_STREQ(title.child_value(), "'Sheet1'!$1:$2");
}

// Follows the row counter through a full report head and one line, then reads the same rows back
// from the file that xlvisible saved and opened.
TEST_F(XlobjTest, HeadLayoutWithAddressCityTitlesAndTwoHeadingRows) {
  xlobj x(session_, heading);
  // The column count and the number of heading rows go in before pg_varclear, and the texts,
  // widths and line values after it. The other tests that set a column count keep the same order.
  x.nocolums = 3;
  x.colhdngrows = 2;
  x.pg_varclear();
  ReportState& s = x.state();
  s.hdng = "Cover Notes";
  s.hdng1 = "One";
  s.hdng2 = "Two";
  // hdng3 is left blank on purpose. "Three" is expected in A8, directly below "Two" in A7, so a
  // blank title takes no row.
  s.hdng4 = "Three";
  s.colhdng1[1] = "No.";
  s.colhdng2[2] = "Date";
  x.colwidth[1] = 10;
  x.orient1[3] = 90;
  x.pg_head();
  // lastaddrow is the next free row: company 1, address 2, city 3, an empty row 4, titles 5 to 8
  // and headings 9 and 10 leave 11.
  EXPECT_EQ(s.lastaddrow, 11);
  x.xlsline1[1] = "first";
  x.xlsline1[2] = 5.0;
  // One line is to be printed, so pg_line moves the counter on by one row.
  s.nolnprint = 1;
  x.pg_line();
  EXPECT_EQ(s.lastaddrow, 12);
  x.xlvisible();

  auto opened = ui_.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0].text).parent_path(), folder_ / "excel");
  Parts p;
  load(opened[0].text, p);
  expectSchemaOrder(p.ws());
  // Indexes in the arrays are columns counted from 1, and colhdng1 and colhdng2 are the first and
  // second heading row. That puts colhdng1[1] in A9 and colhdng2[2] in B10.
  const std::pair<const char*, const char*> cells[] = {
      {"A1", "ACME TRADERS"}, {"A2", "12 Main Road Near Clock Tower"}, {"A3", "PUNE"},
      {"A5", "Cover Notes"}, {"A6", "One"}, {"A7", "Two"}, {"A8", "Three"},
      {"A9", "No."}, {"B10", "Date"}, {"A11", "first"}};
  for (auto [ref, text] : cells) EXPECT_STREQ(p.cell(ref).child("is").child_value("t"), text) << ref;
  EXPECT_FALSE(p.cell("A4"));
  EXPECT_STREQ(p.cell("B11").child_value("v"), "5");
  EXPECT_STREQ(p.font(p.cell("A1")).child("name").attribute("val").value(), "Times New Roman");
  EXPECT_STREQ(p.font(p.cell("A11")).child("name").attribute("val").value(), "Arial Narrow");
  EXPECT_STREQ(p.xf(p.cell("A6")).child("alignment").attribute("horizontal").value(), "left");
  // orient1[3] belongs to the third column of the first heading row. C9 has no text but still
  // carries its rotation.
  EXPECT_STREQ(p.xf(p.cell("C9")).child("alignment").attribute("textRotation").value(), "90");
  // The medium line closes the head, so it is looked for under the last heading row. The title in
  // A8 must have no border of its own.
  pugi::xml_node border = p.nth("borders", "border", p.xf(p.cell("C10")).attribute("borderId").as_int());
  EXPECT_STREQ(border.child("bottom").attribute("style").value(), "medium");
  EXPECT_FALSE(p.xf(p.cell("A8")).attribute("borderId").as_int());
  pugi::xml_node pane = p.ws().child("sheetViews").child("sheetView").child("pane");
  // The whole head is frozen and also repeated in print, so the split, the first scrolling cell
  // and the print titles must agree on 10 rows.
  EXPECT_STREQ(pane.attribute("ySplit").value(), "10");
  EXPECT_STREQ(pane.attribute("topLeftCell").value(), "A11");
  EXPECT_STREQ(p.workbook.child("workbook").child("definedNames").child_value("definedName"),
               "'Sheet1'!$1:$10");
  std::vector<std::string> widths;
  for (auto c : p.ws().child("cols").children("col")) widths.push_back(c.attribute("width").value());
  // Columns 2 and 3 were given no width and are written as 0.
  EXPECT_EQ(widths, (std::vector<std::string>{"10", "0", "0"}));
}

TEST_F(XlobjTest, BlankAddressAndCityTakeNoRow) {
  // The heading must be changed before the xlobj is built from it. One entry is empty and another
  // a single space, and both have to count as blank.
  heading = {"ACME", "", " ", ""};
  xlobj x(session_, heading);
  x.nocolums = 2;
  x.pg_varclear();
  x.state().hdng = "Title";
  x.pg_head();
  // company 1, empty 2, title 3, heading 4
  EXPECT_EQ(x.state().lastaddrow, 5);
}

TEST_F(XlobjTest, TemplateCopyKeepsItsFormattingAndFillsNamedCells) {
  // A template of our own: a styled cell B3 named "party", a formula on it.
  XlsxPackage t = XlsxPackage::empty();
  std::string wb = t.part("xl/workbook.xml");
  // A replace of length 0 inserts before calcPr, where the format wants the names. If the marker
  // were missing, find would give npos and replace would throw, so the test could not go on with a
  // broken template. One name quotes its sheet and the other does not, as both forms are valid.
  wb.replace(wb.find("<calcPr"), 0,
             "<definedNames><definedName name=\"party\">Sheet1!$B$3</definedName>"
             "<definedName name=\"amount\">'Sheet1'!$C$3</definedName></definedNames>");
  t.set("xl/workbook.xml", wb);
  std::string sheet = t.part("xl/worksheets/sheet1.xml");
  // 12 is the length of "<sheetData/>". Row 3 gets A3 and B3 but no C3, so filling "amount" has to
  // create a cell.
  sheet.replace(sheet.find("<sheetData/>"), 12,
                "<sheetData><row r=\"3\"><c r=\"A3\"><f>LEN(B3)</f></c><c r=\"B3\" s=\"0\"/>"
                "</row></sheetData>");
  t.set("xl/worksheets/sheet1.xml", sheet);
  const auto templ = folder_ / "formats" / "invoice.xlsx";
  std::filesystem::create_directories(templ.parent_path());
  t.write(templ);
  const auto copy = folder_ / "copy.xlsx";
  // xlobj writes into the file it opened, so a template is copied first and the copy is opened.
  std::filesystem::copy_file(templ, copy);

  xlobj x(session_, heading);
  ASSERT_TRUE(x.openfile(copy.string()));
  x.setnamed("party", Value("Shree Traders"));
  x.setnamed("amount", Value(99.5));
  // An unknown name throws, and the values set before it must still be saved.
  EXPECT_THROW(x.setnamed("nosuch", Value(1.0)), std::out_of_range);
  x.save();

  Parts p;
  load(copy.string(), p);
  EXPECT_STREQ(p.cell("B3").child("is").child_value("t"), "Shree Traders");
  EXPECT_STREQ(p.cell("C3").child_value("v"), "99.5");
  EXPECT_STREQ(p.cell("A3").child_value("f"), "LEN(B3)");
  // Cells of a row must stand in column order, so the new C3 has to come after B3.
  std::vector<std::string> order;
  for (auto c : p.cell("A3").parent().children("c")) order.push_back(c.attribute("r").value());
  EXPECT_EQ(order, (std::vector<std::string>{"A3", "B3", "C3"}));
  // The template itself is untouched.
  Parts original;
  load(templ.string(), original);
  EXPECT_FALSE(original.cell("B3").child("is"));
}

TEST_F(XlobjTest, OpenfileFailuresShowTheirMessageAndKeepTheEarlierWorkbook) {
  xlobj x(session_, heading);
  const auto good = folder_ / "good.xlsx";
  ASSERT_TRUE(x.openfile(good.string()));
  const auto junk = folder_ / "junk.xlsx";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // openfile reads it.
  std::ofstream(junk) << "not a zip";
  EXPECT_FALSE(x.openfile(junk.string()));
  // The folder "missing" does not exist and openfile is not expected to create it. This takes the
  // creating branch, while the junk file takes the opening one.
  EXPECT_FALSE(x.openfile((folder_ / "missing" / "new.xlsx").string()));
  auto waits = ui_.callsOf(ScriptedUi::Kind::Wait);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].text, "Error Opening Excell File");
  EXPECT_EQ(waits[0].seconds, 2);
  EXPECT_EQ(waits[1].text, "Error Creating Excell File");
  // After both failures the name and the contents still belong to the first workbook, so the next
  // value and save go to good.xlsx.
  EXPECT_EQ(x.XlsName, good.string());
  x.setvalue("A1", Value("still here"));
  x.save();
  Parts p;
  load(good.string(), p);
  EXPECT_STREQ(p.cell("A1").child("is").child_value("t"), "still here");

  // An object on which openfile was not called has no workbook to write to and must refuse the
  // value.
  xlobj fresh(session_, heading);
  EXPECT_THROW(fresh.setvalue("A1", Value("x")), std::logic_error);
}

}  // namespace
}  // namespace orv::report::testing

namespace orv::report::testing {
namespace {

// A two-sheet template: the data sheet "hdata" holding the named cells and
// the printed sheet "Sheet1" with formulas over it and a shared string.
XlsxPackage twoSheetTemplate() {
  XlsxPackage t = XlsxPackage::empty();
  // The sheet named "Sheet1" is the second one and points to rId3, which leads to sheet2.xml. Code
  // that guessed the part from the sheet's name or position instead of following the relationships
  // would write to the wrong sheet.
  t.set("xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
        "<sheets><sheet name=\"hdata\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<sheet name=\"Sheet1\" sheetId=\"2\" r:id=\"rId3\"/></sheets>"
        "<definedNames><definedName name=\"PGSTIN\">hdata!$B$2</definedName>"
        "<definedName name=\"pname\">'hdata'!$B$1</definedName></definedNames>"
        "<calcPr fullCalcOnLoad=\"1\"/></workbook>");
  t.set("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
  t.set("xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
        "<sheetData/></worksheet>");
  // A1 holds index 0 into the shared strings, not its text. B1 has a formula with the stale result
  // "old", which lets the test tell whether the formula or the stored result is read.
  t.set("xl/worksheets/sheet2.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>"
        "<row r=\"1\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"str\"><f>hdata!B1</f><v>old</v></c></row></sheetData></worksheet>");
  t.set("xl/sharedStrings.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" "
        "uniqueCount=\"1\"><si><t>Bill To</t></si></sst>");
  // A part added to the package must also be declared in the content types, so both new parts get
  // an Override before the closing tag.
  std::string types = t.part("[Content_Types].xml");
  types.replace(types.find("</Types>"), 0,
                "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
  t.set("[Content_Types].xml", types);
  return t;
}

TEST_F(XlobjTest, NamedCellsOfTheDataSheetFilledFromThePrintedSheetAndItAloneSelected) {
  const auto copy = folder_ / "two.xlsx";
  twoSheetTemplate().write(copy);
  xlobj x(session_, heading);
  ASSERT_TRUE(x.openfile(copy.string()));
  EXPECT_FALSE(x.selectsheet("nosuch"));
  // Sheet names match in any case, and a miss gives false without an exception. From here on
  // Sheet1 is the active sheet.
  ASSERT_TRUE(x.selectsheet("SHEET1"));
  EXPECT_TRUE(x.hasname("pgstin"));
  EXPECT_TRUE(x.hasname("PNAME"));
  EXPECT_FALSE(x.hasname("ewaybn"));
  // Names match in any case and write their own sheet, not the active one.
  x.setnamed("pgsTIN", Value("09AAPFU0939F1Z5"));
  // The value must be stored as data, so its leading "=" is the point of this case.
  x.setnamed("PName", Value("=cmd|' /C calc'!A0"));  // a party named like a formula
  EXPECT_EQ(x.celltext("A1"), "Bill To");           // the printed sheet's shared string
  // For a formula cell celltext gives the formula with its "=", not the stored result "old".
  EXPECT_EQ(x.celltext("B1"), "=hdata!B1");
  x.setvalue("C5", Value("printed side"));
  x.printsheet("sheet1");
  x.save();

  xlobj back(session_, heading);
  ASSERT_TRUE(back.openfile(copy.string()));
  ASSERT_TRUE(back.selectsheet("hdata"));
  EXPECT_EQ(back.celltext("B2"), "09AAPFU0939F1Z5");
  // This looks the same as a formula would through celltext. The check on the XML below, with no f
  // element and the type inlineStr, shows that it is a text.
  EXPECT_EQ(back.celltext("B1"), "=cmd|' /C calc'!A0");
  XlsxPackage pkg = XlsxPackage::read(copy);
  pugi::xml_document data, printed, wb;
  ASSERT_TRUE(data.load_string(pkg.part("xl/worksheets/sheet1.xml").c_str()));
  ASSERT_TRUE(printed.load_string(pkg.part("xl/worksheets/sheet2.xml").c_str()));
  ASSERT_TRUE(wb.load_string(pkg.part("xl/workbook.xml").c_str()));
  // pugi does not resolve namespaces, so the plain name c matches although the part declares a
  // default namespace.
  pugi::xml_node b1 = data.select_node("//c[@r='B1']").node();
  EXPECT_FALSE(b1.child("f"));
  EXPECT_STREQ(b1.attribute("t").value(), "inlineStr");
  EXPECT_TRUE(printed.select_node("//c[@r='C5']").node());
  EXPECT_FALSE(data.select_node("//c[@r='C5']").node());
  // The template's formula cell and row height survive as they were.
  pugi::xml_node f = printed.select_node("//c[@r='B1']").node();
  EXPECT_STREQ(f.child_value("f"), "hdata!B1");
  EXPECT_STREQ(f.parent().attribute("ht").value(), "20");
  // The old selection has to be removed and not just a new one added. With two tabs selected Excel
  // treats them as a group and prints both.
  EXPECT_FALSE(data.child("worksheet").child("sheetViews").child("sheetView").attribute("tabSelected"));
  EXPECT_STREQ(printed.child("worksheet").child("sheetViews").child("sheetView").attribute("tabSelected").value(), "1");
  // activeTab counts from 0, so 1 is the second sheet.
  EXPECT_STREQ(wb.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").value(), "1");
  EXPECT_FALSE(wb.select_node("//sheet[@name='hdata']").node().attribute("state"));

  // For a converter that prints every visible sheet, the others are hidden.
  back.printsheet("Sheet1", true);
  back.save();
  // The package is read again because pkg still holds the contents from before this save.
  XlsxPackage again = XlsxPackage::read(copy);
  pugi::xml_document wb2;
  ASSERT_TRUE(wb2.load_string(again.part("xl/workbook.xml").c_str()));
  EXPECT_STREQ(wb2.select_node("//sheet[@name='hdata']").node().attribute("state").value(), "hidden");
  EXPECT_FALSE(wb2.select_node("//sheet[@name='Sheet1']").node().attribute("state"));
}

}  // namespace
}  // namespace orv::report::testing
