// The report workbook saved as .xlsx: every page-setup setting of the
// report reaches the sheet in the form spreadsheet programs read back, and
// the cells, styles and merges are those of the XML file.
#include "report/workbook_xlsx.h"

#include "report_fixture.h"

namespace orv::report::testing {
namespace {

using engine::Value;

// The documents own their nodes, so a Parsed has to outlive the node handles a test takes from it.
struct Parsed {
  pugi::xml_document sheet, workbook, styles;
};

// Fills a parameter instead of returning a value because the ASSERT macros need a function that
// returns void. The three parts are the ones the tests below look into.
void parsePackage(const XlsxPackage& pkg, Parsed& p) {
  ASSERT_TRUE(p.sheet.load_string(pkg.part("xl/worksheets/sheet1.xml").c_str()));
  ASSERT_TRUE(p.workbook.load_string(pkg.part("xl/workbook.xml").c_str()));
  ASSERT_TRUE(p.styles.load_string(pkg.part("xl/styles.xml").c_str()));
}

class WorkbookXlsxTest : public ReportTest {
 protected:
  // A small report: head, two lines, a total, with the given setup.
  Workbook report(const std::function<void(xmlobj&)>& setup) {
    xmlobj x(session_, heading);
    x.nocolums = 3;
    // Runs before pg_varclear, which takes over the page setup; a setting changed after that call
    // would not reach the workbook.
    setup(x);
    x.pg_varclear();
    // In each colidx row, entry 1 is the column's number and entry 2 its width in points, here 150
    // for the first column and 80 for the second. The third column is given none.
    x.state().colidx(1, 1) = Value(1.0);
    x.state().colidx(1, 2) = Value(150.0);
    x.state().colidx(2, 1) = Value(2.0);
    x.state().colidx(2, 2) = Value(80.0);
    x.state().hdng = "SALES & RETURNS";
    x.state().colhdng1[1] = "PARTY";
    x.state().colhdng1[2] = "AMOUNT";
    x.pg_head();
    x.state().nolnprint = 1;
    for (int i = 0; i < 2; ++i) {
      x.state().xmlrow1[1] = "RAM <TRADERS>";
      x.state().xmlrow1[2] = 1250.75;
      x.pg_line();
      // With addpgbreak set, the two calls give the breaks after rows 7 and 8 that the test of
      // breaks expects.
      x.rowbrk(x.state().lastaddrow - 1);
    }
    return x.finishedWorkbook();
  }
};

// One property to set and the single attribute it must come out as. The path starts below the
// worksheet element, with a slash between levels.
struct SetupCase {
  const char* name;
  std::function<void(xmlobj&)> setup;
  const char* path;       // element of the sheet
  const char* attribute;
  const char* expected;
};

TEST_F(WorkbookXlsxTest, PageSetupReachesTheSheet) {
  // The first page number takes two cases because the sheet format ignores the number unless
  // useFirstPageNumber is on. Margins are expected with two decimals, so 1 becomes "1.00". The
  // scale of 90 stays because these columns fit the page at that size.
  const SetupCase cases[] = {
      {"landscape", [](xmlobj& x) { x.pgorient = "Landscape"; }, "pageSetup", "orientation", "landscape"},
      {"portrait by default", [](xmlobj&) {}, "pageSetup", "orientation", "portrait"},
      {"first page number", [](xmlobj& x) { x.frstpg = 13; }, "pageSetup", "firstPageNumber", "13"},
      {"first page number used", [](xmlobj& x) { x.frstpg = 13; }, "pageSetup", "useFirstPageNumber", "1"},
      {"paper A5", [](xmlobj& x) { x.page = 11; }, "pageSetup", "paperSize", "11"},
      {"scale kept when the columns fit", [](xmlobj& x) { x.scale = 90; }, "pageSetup", "scale", "90"},
      {"left margin", [](xmlobj& x) { x.pml = 1; }, "pageMargins", "left", "1.00"},
      {"top margin", [](xmlobj& x) { x.pmt = 0.5; }, "pageMargins", "top", "0.50"},
      {"footer margin", [](xmlobj& x) { x.fm = 0.3; }, "pageMargins", "footer", "0.30"},
      {"frozen rows", [](xmlobj& x) { x.sh = 6; }, "sheetViews/sheetView/pane", "ySplit", "6"},
      {"frozen columns", [](xmlobj& x) { x.sv = 2; }, "sheetViews/sheetView/pane", "xSplit", "2"},
  };
  for (const SetupCase& c : cases) {
    // The cases share one test, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.name);
    Parsed p;
    parsePackage(workbookPackage(report(c.setup)), p);
    auto node = p.sheet.child("worksheet").first_element_by_path(c.path);
    // The path gives an empty node when an element is missing. Stopping here reports the missing
    // path instead of an empty attribute.
    ASSERT_TRUE(node) << c.path;
    EXPECT_STREQ(node.attribute(c.attribute).value(), c.expected);
  }
}

TEST_F(WorkbookXlsxTest, TitlesBreaksFooterAndCellsAsTheReportPlacedThem) {
  Parsed p;
  Workbook book = report([](xmlobj& x) {
    // Set in this test so that the report's rowbrk calls come out as breaks in the sheet.
    x.addpgbreak = true;
    x.pagetitle_t = 6;
  });
  parsePackage(workbookPackage(book), p);
  auto ws = p.sheet.child("worksheet");
  // Print titles: rows 1 to 6 of the sheet, repeated on every page.
  auto name = p.workbook.child("workbook").child("definedNames").child("definedName");
  EXPECT_STREQ(name.attribute("name").value(), "_xlnm.Print_Titles");
  // The sheet's name holds a blank, so it has to stand in quotes in the reference.
  EXPECT_STREQ(name.child_value(), "'ORV Report'!$1:$6");
  EXPECT_STREQ(p.workbook.child("workbook").child("sheets").child("sheet").attribute("name").value(),
               "ORV Report");
  // The two breaks the report asked for, after the rows it named.
  std::vector<std::string> breaks;
  // The id is the row above the break, and man marks the break as set by hand rather than by the
  // program's own paging.
  for (auto b : ws.child("rowBreaks").children("brk")) {
    breaks.push_back(b.attribute("id").value());
    EXPECT_STREQ(b.attribute("man").value(), "1");
  }
  EXPECT_EQ(breaks, (std::vector<std::string>{"7", "8"}));
  // The footer's page number codes, unescaped once by the XML reader.
  EXPECT_STREQ(ws.child("headerFooter").child_value("oddFooter"), "&C-:-:-:-:-:-:- Page &P -:-:-:-:-:-:- ");
  // The head merges over the three columns; the text is escaped once.
  bool titleMerged = false;
  // Looks through all the merges for the title's, since other merges may stand before it.
  for (auto m : ws.child("mergeCells").children("mergeCell")) {
    titleMerged |= std::string(m.attribute("ref").value()) == "A1:C1";
  }
  EXPECT_TRUE(titleMerged);
  // The head takes the rows above, so row 7 is the first report line.
  auto row7 = ws.child("sheetData").find_child_by_attribute("row", "r", "7");
  ASSERT_TRUE(row7);
  auto a7 = row7.find_child_by_attribute("c", "r", "A7");
  auto b7 = row7.find_child_by_attribute("c", "r", "B7");
  // The text is stored in the cell itself, with no shared string table. One unescaping by the
  // parser must give back the plain angle brackets; a second escape would leave &lt; in the text.
  EXPECT_STREQ(a7.child("is").child_value("t"), "RAM <TRADERS>");
  // The value 1250.75 is written with four decimals.
  EXPECT_STREQ(b7.child_value("v"), "1250.7500");
  EXPECT_STREQ(b7.attribute("t").value(), "");  // a number cell
  // Widths in character units: 150 points are 26.97 digits of Arial 10.
  auto col = ws.child("cols").child("col");
  // This makes one digit about 5.562 points wide, and 150 / 5.562 is 26.97.
  EXPECT_STREQ(col.attribute("width").value(), "26.97");
}

// Follows two cells from the sheet into the style tables: the cell's s picks a format record,
// whose ids pick the font, border and number format.
TEST_F(WorkbookXlsxTest, StylesCarryTheCatalogueFontsBordersAndFormats) {
  xmlobj x(session_, heading);
  x.nocolums = 2;
  x.pg_varclear();
  x.setvalue(1, 1, Value("10/04/2024"), "Lgr-Str_Cell2");
  x.setvalue(1, 2, Value(12.5), "Lgr-No_Colh2-B");
  Parsed p;
  parsePackage(workbookPackage(x.finishedWorkbook()), p);
  auto ss = p.styles.child("styleSheet");
  auto sheetData = p.sheet.child("worksheet").child("sheetData");
  // A cell's s counts from 0 into cellXfs, so the lookup steps s times from the first record. A
  // missing s would read as 0 and give the first record. The search looks at the first row alone,
  // which is enough for the two cells placed there.
  auto xfOf = [&](const char* ref) {
    int s = sheetData.child("row").find_child_by_attribute("c", "r", ref).attribute("s").as_int();
    pugi::xml_node xf = ss.child("cellXfs").first_child();
    for (int i = 0; i < s; ++i) xf = xf.next_sibling();
    return xf;
  };
  // Fonts and borders are also found by their place in the list, counting from 0.
  auto nth = [&](const char* list, int n) {
    pugi::xml_node node = ss.child(list).first_child();
    for (int i = 0; i < n; ++i) node = node.next_sibling();
    return node;
  };
  auto text = xfOf("A1");
  auto font = nth("fonts", text.attribute("fontId").as_int());
  EXPECT_STREQ(font.child("name").attribute("val").value(), "Arial Narrow");
  EXPECT_STREQ(font.child("sz").attribute("val").value(), "9");
  // Id 49 is built into the file format, so it is checked by its number.
  EXPECT_STREQ(text.attribute("numFmtId").value(), "49");  // "@"
  EXPECT_STREQ(text.child("alignment").attribute("wrapText").value(), "1");
  auto box = nth("borders", text.attribute("borderId").as_int());
  EXPECT_STREQ(box.child("left").attribute("style").value(), "hair");  // weight 0
  EXPECT_STREQ(box.child("bottom").attribute("style").value(), "hair");

  auto number = xfOf("B1");
  // The b element has no value to compare; its being there is what makes the font bold.
  EXPECT_TRUE(nth("fonts", number.attribute("fontId").as_int()).child("b"));
  EXPECT_STREQ(number.child("alignment").attribute("horizontal").value(), "right");
  // Number formats of the workbook's own are found by their numFmtId, not by their place in the
  // list as fonts are.
  auto format = ss.child("numFmts").find_child_by_attribute("numFmt", "numFmtId",
                                                            number.attribute("numFmtId").value());
  EXPECT_STREQ(format.attribute("formatCode").value(), "0.000");
}

// Spreadsheet programs treat a sheet with overlapping merges as damaged. The first merge of the
// row wins, so B1:D1 is dropped for touching A1:C1, while E1:F1 lies clear and stays.
TEST_F(WorkbookXlsxTest, OverlappingMergesOfARowAreWrittenOnce) {
  xmlobj x(session_, heading);
  x.nocolums = 6;
  x.pg_varclear();
  x.setvalue(1, 1, Value("A"), "", Value(2.0));  // A1:C1
  x.setvalue(1, 2, Value("B"), "", Value(2.0));  // B1:D1 overlaps it
  x.setvalue(1, 5, Value("E"), "", Value(1.0));  // E1:F1
  Parsed p;
  parsePackage(workbookPackage(x.finishedWorkbook()), p);
  std::vector<std::string> refs;
  for (auto m : p.sheet.child("worksheet").child("mergeCells").children("mergeCell")) {
    refs.push_back(m.attribute("ref").value());
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"A1:C1", "E1:F1"}));
}

TEST_F(WorkbookXlsxTest, ALargeSheetKeepsEveryRowWholeAndInOrder) {
  // Enough cells for the rows to be written in several parts; each row's
  // cells are placed last column first, and every tenth row carries a merge.
  xmlobj x(session_, heading);
  x.nocolums = 7;
  x.pg_varclear();
  constexpr long kRows = 12001;
  for (long r = 1; r <= kRows; ++r) {
    for (long c = 7; c >= 1; --c) {
      // The merge on column 1 covers column 2 in each tenth row, so no cell is placed there. The
      // other values are numbers here, such as 103 for row 10, column 3.
      if (c == 1 && r % 10 == 0) x.setvalue(r, c, Value("M" + std::to_string(r)), "", Value(1.0));
      else if (c != 2 || r % 10 != 0) x.setvalue(r, c, Value(static_cast<double>(r * 10 + c)));
    }
  }
  Parsed p;
  parsePackage(workbookPackage(x.finishedWorkbook()), p);
  long expectedRow = 1;
  std::size_t merges = 0;
  // One flag for the whole sheet, so that a fault repeated in many rows is reported once.
  bool allWhole = true;
  for (auto row : p.sheet.child("worksheet").child("sheetData").children("row")) {
    ASSERT_EQ(row.attribute("r").as_llong(), expectedRow);
    std::vector<std::string> refs;
    for (auto c : row.children("c")) refs.push_back(c.attribute("r").value());
    const std::string n = std::to_string(expectedRow);
    // Row 10 must hold A10 and then C10 to G10, since B10 lies under the merge. The references
    // must run from left to right although the cells were placed from right to left.
    const std::vector<std::string> whole = expectedRow % 10 == 0
        ? std::vector<std::string>{"A" + n, "C" + n, "D" + n, "E" + n, "F" + n, "G" + n}
        : std::vector<std::string>{"A" + n, "B" + n, "C" + n, "D" + n, "E" + n, "F" + n, "G" + n};
    if (refs != whole) allWhole = false;
    ++expectedRow;
  }
  // The merges come in one list after the rows, so those gathered from separate parts must still
  // be in row order: A10:B10 first, then A20:B20.
  for (auto m : p.sheet.child("worksheet").child("mergeCells").children("mergeCell")) {
    EXPECT_EQ(m.attribute("ref").value(), "A" + std::to_string((merges + 1) * 10) + ":B" +
                                              std::to_string((merges + 1) * 10));
    ++merges;
  }
  EXPECT_EQ(expectedRow, kRows + 1);
  EXPECT_TRUE(allWhole);
  // 12001 / 10 is 1200 in whole numbers, one merge for each tenth row.
  EXPECT_EQ(merges, static_cast<std::size_t>(kRows / 10));
}

// The file is written part by part as the rows are laid out (never the
// whole sheet as text): what it holds is byte for byte the package the
// model gives, for a sheet of one part and for one of many.
TEST_F(WorkbookXlsxTest, FileWrittenInPartsHoldsTheSameSheetAsTheWholePackage) {
  struct Size {
    const char* name;
    long rows;
  };
  // The two sizes take the two ways of writing: 40 rows fit in one part, and 30001 need many.
  for (const Size& size : {Size{"one part", 40}, Size{"many parts", 30001}}) {
    SCOPED_TRACE(size.name);
    xmlobj x(session_, heading);
    x.nocolums = 4;
    x.addpgbreak = true;
    x.pg_varclear();
    x.state().hdng = "STOCK";
    x.pg_head();
    x.state().nolnprint = 1;
    x.state().xmlrows1[1] = "Str_Colh2-B,1";
    for (long r = 1; r <= size.rows; ++r) {
      // The lines mix text that needs escaping, numbers with a zero in each fifth row, and a date,
      // so that both ways of writing must treat different kinds of cell alike.
      x.state().xmlrow1[1] = "P" + std::to_string(r) + " & <co>";
      x.state().xmlrow1[3] = r % 5 == 0 ? 0.0 : r * 1.5;
      x.state().xmlrow1[4] = Value::date("20250331");
      x.pg_line();
    }
    const Workbook book = x.finishedWorkbook();
    const auto file = folder_ / "streamed.xlsx";
    // The same finished workbook goes to the file here and to the package in memory below, so a
    // difference can come only from the way it is written.
    writeWorkbookXlsx(book, file);
    const XlsxPackage written = XlsxPackage::read(file);
    const XlsxPackage whole = workbookPackage(book);
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts in full, and
    // the large sheet's are very long.
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/workbook.xml", "[Content_Types].xml"})
      EXPECT_TRUE(written.part(part) == whole.part(part)) << part;
  }
}

// A report's files: the .xlsx alone unless the caller asks for the XML
// 2003 file too, which then holds the same cells.
TEST_F(WorkbookXlsxTest, XmlFileIsWrittenOnlyForACallerThatReadsIt) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    // Clears what the pass before wrote; otherwise the second pass would also count the first
    // one's files.
    std::filesystem::remove_all(folder_ / "excel");
    xmlobj x(session_, heading);
    x.keepxml = keep;
    x.pg_varclear();
    x.setvalue(1, 1, Value("ONLY CELL"));
    // Writes the files and returns a path: the .xls when the XML file is kept, and the .xlsx when
    // it is not.
    const std::string returned = x.xmlshow();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "excel"))
      names.push_back(e.path().extension().string());
    // A directory is listed in no fixed order, so the extensions are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> wanted = keep ? std::vector<std::string>{".xls", ".xlsx"} : std::vector<std::string>{".xlsx"};
    EXPECT_EQ(names, wanted);
    // Both files share folder and stem, so the XML file's path is the .xlsx path with its
    // extension changed.
    EXPECT_EQ(returned, keep ? std::filesystem::path(x.state().xlsxName).replace_extension(".xls").string()
                             : x.state().xlsxName);
    EXPECT_NE(XlsxPackage::read(x.state().xlsxName).part("xl/worksheets/sheet1.xml").find("ONLY CELL"), std::string::npos);
    if (keep) {
      EXPECT_NE(readFile(returned).find("ONLY CELL"), std::string::npos);
    }
  }
  // The seat's switch sets it for every report writer made after.
  reportFiles(session_).keepXml = true;
  EXPECT_TRUE(xmlobj(session_, heading).keepxml);
}

TEST_F(WorkbookXlsxTest, PartsOfEverySizeReadBackAsWritten) {
  // The large parts are deflated in pieces and joined; an empty part, one
  // piece exactly, one byte over and a part of many pieces must each read
  // back (libzip checks every part's checksum as it reads) byte for byte.
  auto text = [](std::size_t n, unsigned seed) {
    std::string t(n, '\0');
    // The unsigned 32-bit value wraps on overflow, so a seed gives the same text on each call. The
    // check can then make the expected text again instead of keeping a copy.
    std::uint32_t v = seed;
    // About one character in seven is noise and may be any byte, zero included. The others run
    // through the 22 characters of the sample cell, and i % 22 never reaches its closing zero.
    for (std::size_t i = 0; i < n; ++i) {
      v = v * 1103515245u + 12345u;
      // Mostly repeating XML with some noise, as a sheet is.
      t[i] = (v >> 16) % 7 == 0 ? static_cast<char>(v >> 24) : "<c r=\"A1\"><v>1</v></c>"[i % 22];
    }
    return t;
  };
  // The piece is 1048576 bytes, and the sizes below are set around it: one_piece ends exactly on
  // the edge, and many_pieces has 9449529 bytes, nine whole pieces and part of a tenth. If the
  // writer's piece size changes, this value must follow for the edge cases to stay on the edge.
  const std::size_t piece = std::size_t{1} << 20;
  const std::pair<const char*, std::size_t> parts[] = {
      {"empty.xml", 0}, {"small.xml", 100}, {"one_piece.xml", piece},
      {"one_byte_over.xml", piece + 1}, {"many_pieces.xml", 9 * piece + 12345}};
  XlsxPackage pkg = XlsxPackage::empty();
  unsigned seed = 1;
  for (const auto& [name, size] : parts) pkg.set(name, text(size, seed++));
  const auto file = folder_ / "parts.xlsx";
  pkg.write(file);
  const XlsxPackage back = XlsxPackage::read(file);
  // Starting again at 1 and taking the parts in the same order gives each its own seed once more.
  seed = 1;
  for (const auto& [name, size] : parts) {
    SCOPED_TRACE(name);
    // Tells a part that is missing from one that is empty, which matters for empty.xml.
    ASSERT_TRUE(back.has(name));
    EXPECT_EQ(back.part(name).size(), size);
    EXPECT_TRUE(back.part(name) == text(size, seed++));
  }
  // A part the test did not set must come through the writing unchanged too.
  EXPECT_EQ(back.part("[Content_Types].xml"), XlsxPackage::empty().part("[Content_Types].xml"));
}

struct SizeCase {
  const char* name;
  std::vector<std::size_t> parts;  // the sizes of the parts added to an empty workbook
  bool read;                       // whether the package is read
};

// The cases are looped over inside one test, so nothing calls this overload; the attribute keeps
// the compiler from warning about it.
[[maybe_unused]] void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

TEST_F(WorkbookXlsxTest, APackageUnpackingBeyondTheLimitIsRefusedBeforeItIsRead) {
  const std::size_t limit = XlsxPackage::kMaxUnpacked;
  // The limit is on the sum of all parts. The first case leaves 4096 bytes for the parts that
  // empty() brings along. In the last, limit / 2 and limit / 2 + 8192 are each below the limit but
  // come to 8192 above it.
  const SizeCase cases[] = {
      {"a part at the limit", {limit - 4096}, true},
      {"a part one byte over", {limit + 1}, false},
      {"parts each under it, together over", {limit / 2, limit / 2 + 8192}, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    XlsxPackage pkg = XlsxPackage::empty();
    // A run of one letter packs down to very little, so the file on disk stays small and the
    // refusal has to go by the unpacked size.
    for (std::size_t i = 0; i < c.parts.size(); ++i) pkg.set("xl/big" + std::to_string(i) + ".xml", std::string(c.parts[i], 'a'));
    const auto file = folder_ / "big.xlsx";
    pkg.write(file);
    if (c.read) {
      EXPECT_EQ(XlsxPackage::read(file).part("xl/big0.xml").size(), c.parts[0]);
      continue;
    }
    try {
      (void)XlsxPackage::read(file);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("unpacks to more than 64 MB"), std::string::npos) << e.what();
    }
  }
}

struct FitCase {
  const char* name;
  const char* orientation;
  // Column widths in points, passed on through colidx.
  double width1, width2;
  int scale;
  int expected;
};

TEST_F(WorkbookXlsxTest, ScaleFitsTheColumnsOnePageWide) {
  // A4 portrait leaves 595 - 36 = 559 points between margins of 0.25 inch.
  const FitCase cases[] = {
      {"narrow report keeps 100", "Portrait", 150, 150, 100, 100},
      {"wide report shrinks", "Portrait", 500, 500, 100, 55},
      {"landscape holds what portrait cannot", "Landscape", 400, 380, 100, 100},
      {"a smaller own scale stays", "Portrait", 500, 500, 40, 40},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    xmlobj x(session_, heading);
    x.nocolums = 2;
    x.pgorient = c.orientation;
    x.scale = c.scale;
    x.pg_varclear();
    x.state().colidx(1, 1) = Value(1.0);
    x.state().colidx(1, 2) = Value(c.width1);
    x.state().colidx(2, 1) = Value(2.0);
    x.state().colidx(2, 2) = Value(c.width2);
    x.setvalue(1, 1, Value("A"));
    x.setvalue(1, 2, Value("B"));
    // Calls the fitting on its own, so no package has to be built to check the scale.
    EXPECT_EQ(fittedScale(x.finishedWorkbook()), c.expected);
  }
}

// Compares three whole parts with stored files, using a report with breaks, landscape paper and a
// first page number of 4. It covers details the single checks above do not name, so an intended
// change to these parts means renewing the stored files as well.
TEST_F(WorkbookXlsxTest, GoldenWorkbook) {
  Workbook book = report([](xmlobj& x) {
    x.addpgbreak = true;
    x.pgorient = "Landscape";
    x.frstpg = 4;
  });
  XlsxPackage pkg = workbookPackage(book);
  expectGolden(pkg.part("xl/worksheets/sheet1.xml"), "report.sheet1.xml");
  expectGolden(pkg.part("xl/styles.xml"), "report.styles.xml");
  expectGolden(pkg.part("xl/workbook.xml"), "report.workbook.xml");
}

}  // namespace
}  // namespace orv::report::testing
