// The workbook reader of the imports: every kind of cell a sheet stores
// (shared and inline strings, numbers, logicals, errors, cached formula
// values), sheets chosen by name, and the files refused before any cell is
// read, each refusal naming the file and why.
#include "report/workbook_reader.h"

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "report/xlobj.h"
#include "report/xlsx_package.h"
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

// A sheet of every cell kind, written as a spreadsheet program writes one.
constexpr const char* kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="inlineStr"><is><t>in</t><r><t>line</t></r></is></c>)"
    R"(<c r="C1"><v>45383.5</v></c><c r="D1" t="b"><v>1</v></c><c r="E1" t="e"><v>#DIV/0!</v></c></row>)"
    R"(<row r="3"><c r="A3"><f>C1*2</f><v>90767</v></c><c r="B3" t="str"><f>A1&amp;"x"</f><v>beta x</v></c>)"
    R"(<c r="C3"><f>NOW()</f></c><c r="AA3" t="s"><v>0</v></c></row>)"
    R"(</sheetData></worksheet>)";
// Index 0 is alpha. Index 1 is two runs, "be" and "ta", that the reader must join into beta.
// kSheet's A1 names index 1 and AA3 index 0, so counting the table from one would give the wrong
// text in both cells.
constexpr const char* kShared =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
    R"(<si><t>alpha</t></si><si><r><t>be</t></r><r><t>ta</t></r></si></sst>)";

// text is what asText must return. The reference must name a place in kSheet, or a place it leaves
// out, as the blank-row case does.
struct KindCase {
  const char* name;
  const char* ref;
  CellKind kind;
  const char* text;
  // Compared with the cell's number unless the cell is text. For text cells the test puts 0 in
  // place of the number, so those rows hold 0 here.
  double number;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The expectations follow kSheet cell by cell. A3 holds the formula C1*2 with the stored value
// 90767 (45383.5 times 2), and that stored value is what must be read. C3 has a formula but no
// stored value, so it reads as empty rather than as the formula's text. A2 lies in a row the sheet
// leaves out, and AA is column 27, which checks column letters past Z.
const KindCase kKinds[] = {
    {"SharedStringOfRuns", "A1", CellKind::Text, "beta", 0},
    {"InlineStringOfRuns", "B1", CellKind::Text, "inline", 0},
    {"Number", "C1", CellKind::Number, "45383.5", 45383.5},
    {"Logical", "D1", CellKind::Logical, "TRUE", 1},
    {"Error", "E1", CellKind::Error, "#DIV/0!", 0},
    {"FormulaCachedNumber", "A3", CellKind::Number, "90767", 90767},
    {"FormulaCachedText", "B3", CellKind::Text, "beta x", 0},
    {"FormulaWithoutValue", "C3", CellKind::Empty, "", 0},
    {"BlankRow", "A2", CellKind::Empty, "", 0},
    {"TwoLetterColumn", "AA3", CellKind::Text, "alpha", 0},
};

class WorkbookReaderKinds : public ReportTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WorkbookReaderKinds, CellReadsWithItsKindAndValue) {
  XlsxPackage pkg = XlsxPackage::empty();
  // The sheet and the string table are replaced together, because A1 and AA3 hold only indexes
  // into that table.
  pkg.set("xl/worksheets/sheet1.xml", kSheet);
  pkg.set("xl/sharedStrings.xml", kShared);
  const auto file = folder_ / "kinds.xlsx";
  pkg.write(file);
  const KindCase& c = GetParam();
  WorkbookReader book(file);
  const CellRead cell = book.cell(c.ref);
  EXPECT_EQ(cell.kind, c.kind);
  EXPECT_EQ(cell.asText(), c.text);
  // A text cell's number is left unchecked here; how text turns into a number is tested on its own
  // with asNumber below.
  EXPECT_DOUBLE_EQ(cell.kind == CellKind::Text ? 0 : cell.number, c.number);
  // The last row is the highest row number stored, 3, and not the count of row elements, which is
  // 2.
  EXPECT_EQ(book.lastRow(), 3);
}

// The generator turns each case's name into the last part of the test's name, so the names in the
// table must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cells, WorkbookReaderKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

class WorkbookReaderTest : public ReportTest {};

// Takes a file from the report writer, adds a second sheet by editing the package's parts as text,
// and reads both sheets through one reader.
TEST_F(WorkbookReaderTest, ReadsWhatOurWriterWroteOnTheSheetChosenByName) {
  const auto file = folder_ / "two.xlsx";
  {
    // The writer lives only in this block, so it is gone before the package is read and written
    // again under the same name.
    xlobj x(session_, heading);
    ASSERT_TRUE(x.openfile(file.string()));
    x.setvalue("B2", engine::Value("on first"));
    x.save();
  }
  // A second sheet added as another program adds one.
  XlsxPackage pkg = XlsxPackage::read(file);
  std::string wb = pkg.part("xl/workbook.xml");
  // The new sheet element has to go inside the sheets list, just before its closing tag. If the
  // tag were not found, insert would throw on npos, so the position is asserted first.
  const auto at = wb.find("</sheets>");
  ASSERT_NE(at, std::string::npos);
  // A sheet's name leads to its cells in steps: the r:id here matches the Id of a relationship,
  // whose Target names the part. The sheetId of 9 matches neither the sheet's position nor its
  // part name, so a reader that built the part's name from either would miss the sheet.
  wb.insert(at, R"(<sheet name="Counts" sheetId="9" r:id="rIdCounts"/>)");
  pkg.set("xl/workbook.xml", wb);
  std::string rels = pkg.part("xl/_rels/workbook.xml.rels");
  // The Target is relative to the xl folder, so it names xl/worksheets/counts.xml, the part set
  // below.
  rels.insert(rels.find("</Relationships>"),
              R"(<Relationship Id="rIdCounts" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/counts.xml"/>)");
  pkg.set("xl/_rels/workbook.xml.rels", rels);
  pkg.set("xl/worksheets/counts.xml", kSheet);
  // Puts the two-entry table in the package for the whole workbook. The first sheet's "on first"
  // must still read correctly beside it.
  pkg.set("xl/sharedStrings.xml", kShared);
  pkg.write(file);

  WorkbookReader book(file);
  EXPECT_EQ(book.cell("B2").asText(), "on first");
  // The sheet is stored as Counts and asked for as COUNTS, so names match without regard to case.
  ASSERT_TRUE(book.selectSheet("COUNTS"));
  // The first sheet has text in B2 and kSheet has no row 2, so an empty cell here shows that
  // reading has moved to the chosen sheet.
  EXPECT_EQ(book.cell("B2").kind, CellKind::Empty);
  EXPECT_EQ(book.cell("A1").asText(), "beta");
  // A name that is not found returns false and must leave the earlier choice in place, which the
  // next line checks.
  EXPECT_FALSE(book.selectSheet("Sheet9"));
  EXPECT_EQ(book.cell("A1").asText(), "beta");  // the choice stays
}

// Builds the cell by hand, so no file is needed. Leading blanks are skipped and reading stops at
// the first character that cannot belong to the number: "12.5 kg" gives 12.5, while "kg 12" starts
// with no number and gives 0, as empty text does.
TEST_F(WorkbookReaderTest, TextsReadAsNumbersByTheirLeadingValue) {
  struct Case {
    const char* text;
    double number;
  };
  for (const Case& c : {Case{"12.5 kg", 12.5}, Case{"  7", 7}, Case{"kg 12", 0}, Case{"", 0}}) {
    CellRead cell;
    cell.kind = CellKind::Text;
    cell.text = c.text;
    EXPECT_DOUBLE_EQ(cell.asNumber(), c.number) << '"' << c.text << '"';
  }
}

struct RefusalCase {
  // The name does double work: it picks the branch of the test that makes the file, and it becomes
  // the file's own name. A new row needs a branch of the same name, or no file is written and the
  // case turns into that of a missing file.
  const char* name;
  const char* why;  // a part of the refusal's text besides the file's name
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Missing has no branch in the test, which is how its file comes not to exist.
const RefusalCase kRefusals[] = {
    {"Missing", "no such file"},
    {"NotAWorkbook", "not a workbook"},
    {"CompoundDocument", "encrypted"},
    {"OverFiftyMegabytes", "larger than 50 MB"},
    {"ZipWithoutWorkbook", "holds no workbook"},
    {"TruncatedZip", "not a readable workbook"},
};

class WorkbookReaderRefusals : public ReportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WorkbookReaderRefusals, FileIsRefusedNamingItAndWhy) {
  const std::string name = GetParam().name;
  const auto file = folder_ / (name + ".xlsx");
  if (name == "NotAWorkbook") {
    // Plain text under an .xlsx name, so the refusal has to come from the content. The temporary
    // stream closes at the end of the statement, before the reader opens the file.
    std::ofstream(file) << "MDN,DOA\n9876543210,45383\n";
  } else if (name == "CompoundDocument") {
    std::ofstream out(file, std::ios::binary);
    // Eight leading bytes and 504 zero bytes make a file of 512 bytes. The zeros are written from
    // a std::string because a plain literal would stop at its first zero.
    out << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" << std::string(504, '\0');
  } else if (name == "OverFiftyMegabytes") {
    XlsxPackage::empty().write(file);
    // Growing a good workbook to one byte above kMaxFile tests the edge of the limit without
    // writing the bytes one by one.
    std::filesystem::resize_file(file, WorkbookReader::kMaxFile + 1);
  } else if (name == "ZipWithoutWorkbook") {
    XlsxPackage pkg = XlsxPackage::empty();
    // A package made this way starts with no parts, unlike empty(), so the file is a proper zip
    // whose one part is the content types list and which has no xl/workbook.xml.
    XlsxPackage bare;
    bare.set("[Content_Types].xml", pkg.part("[Content_Types].xml"));
    bare.write(file);
  } else if (name == "TruncatedZip") {
    XlsxPackage pkg = XlsxPackage::empty();
    pkg.set("xl/worksheets/sheet1.xml", kSheet);
    pkg.write(file);
    // A zip keeps its directory at the end of the file, so cutting off the second half removes the
    // list of parts while the start still looks like a zip.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  }
  // FAIL leaves the test if the constructor accepts the file. An exception of another type passes
  // this handler and fails the test too, so the refusal must be a WorkbookRefused.
  try {
    WorkbookReader book(file);
    FAIL() << "read";
  } catch (const WorkbookRefused& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(file.string()), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().why), std::string::npos) << what;
  }
}

// Binary workbooks made by gnumeric's converter from a small text sheet:
// numbers, texts and a cell the converter stores as a date.
struct BinaryCase {
  const char* name;
  // Handed to ssconvert after -T, where it chooses the binary format to write.
  const char* exporter;
};
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }

class WorkbookReaderBinary : public ReportTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(WorkbookReaderBinary, CellsReadWithADateAsItsSerialDay) {
  const auto csv = folder_ / "sheet.csv", xls = folder_ / "sheet.xls";
  // B2 is written as a date and B3 as the bare number 45384, so the test covers a date cell and a
  // plain number in the same column. The file must be closed before the converter runs, which the
  // temporary stream sees to.
  std::ofstream(csv) << "MDN,DOA,NOTE\n9876543210,2024-04-01,first\n9876543211,45384,second\n";
  // The quotes keep a blank in a path from splitting it into two arguments. The converter's output
  // is thrown away, so the assertion prints the command instead.
  const std::string command = std::string("ssconvert -T ") + GetParam().exporter + " '" + csv.string() + "' '" +
                              xls.string() + "' >/dev/null 2>&1";
  // A missing converter gives a status other than zero as well, so the test then fails rather than
  // passing unseen.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  WorkbookReader book(xls);
  EXPECT_TRUE(book.binary());
  EXPECT_EQ(book.cell("A1").asText(), "MDN");
  EXPECT_EQ(book.cell("A2").kind, CellKind::Number);
  // This number is larger than 32 bits can hold (4294967295 at most), so it must come through as a
  // double, and its text below must show neither an exponent nor decimals.
  EXPECT_DOUBLE_EQ(book.cell("A2").number, 9876543210.0);
  EXPECT_EQ(book.cell("A2").asText(), "9876543210");
  // 1 April 2024 is serial day 45383.
  EXPECT_EQ(book.cell("B2").kind, CellKind::Number);
  EXPECT_DOUBLE_EQ(book.cell("B2").number, 45383);
  EXPECT_DOUBLE_EQ(book.cell("B3").number, 45384);
  EXPECT_EQ(book.cell("C3").asText(), "second");
  EXPECT_EQ(book.lastRow(), 3);
  // Columns count from 1, so the three headings give 3.
  EXPECT_EQ(book.lastColumn(), 3);
}

const BinaryCase kBinaries[] = {{"Excel95", "Gnumeric_Excel:excel_biff7"}, {"Excel97", "Gnumeric_Excel:excel_biff8"}};
INSTANTIATE_TEST_SUITE_P(Workbooks, WorkbookReaderBinary, ::testing::ValuesIn(kBinaries),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WorkbookReaderTest, TruncatedBinaryWorkbookIsRefused) {
  const auto csv = folder_ / "sheet.csv", xls = folder_ / "sheet.xls";
  std::ofstream(csv) << "MDN\n9876543210\n";
  ASSERT_EQ(std::system(("ssconvert -T Gnumeric_Excel:excel_biff8 '" + csv.string() + "' '" + xls.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  // Keeps the first third of the file as the converter wrote it and drops the rest.
  std::filesystem::resize_file(xls, std::filesystem::file_size(xls) / 3);
  try {
    WorkbookReader book(xls);
    FAIL() << "read";
  } catch (const WorkbookRefused& e) {
    // Only the file's path is looked for here, not the reason, unlike the table of refusals above.
    EXPECT_NE(std::string(e.what()).find(xls.string()), std::string::npos) << e.what();
  }
}

// Damage inside a sheet that a well-formed part can still carry: the cell
// reads as empty, its neighbours as they are; a sheet past the row limit
// is refused whole.
struct DamageCase {
  const char* name;
  const char* cells;  // the <row> elements of the sheet
  const char* ref;    // a cell that must read as empty
  const char* neighbour;  // a cell that must still read "7"
  // When true the whole file must be refused, and ref and neighbour are not looked at.
  bool refused;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The cases with a bad reference check A1, where a careless reading of "1A" or "!" could put the
// value 5. The string table has two entries, so the valid indexes are 0 and 1; 99, -1 and x each
// fall outside. Row 1000001 is one past the limit of 1,000,000. B1 holds 7 throughout to show that
// the rest of the row survives.
const DamageCase kDamage[] = {
    {"MalformedReference", R"(<row r="1"><c r="1A"><v>5</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1", false},
    {"ReferenceOfNoColumn", R"(<row r="1"><c r="!"><v>5</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1", false},
    {"ColumnPastTheLast", R"(<row r="1"><c r="ZZZZ1"><v>5</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1", false},
    {"SharedIndexPastTheEnd", R"(<row r="1"><c r="A1" t="s"><v>99</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1",
     false},
    {"NegativeSharedIndex", R"(<row r="1"><c r="A1" t="s"><v>-1</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1",
     false},
    {"SharedIndexNotANumber", R"(<row r="1"><c r="A1" t="s"><v>x</v></c><c r="B1"><v>7</v></c></row>)", "A1", "B1",
     false},
    {"RowPastTheLimit", R"(<row r="1"><c r="B1"><v>7</v></c></row><row r="1000001"><c r="A1000001"><v>1</v></c></row>)",
     "A1", "B1", true},
};

class WorkbookReaderDamage : public ReportTest, public ::testing::WithParamInterface<DamageCase> {};

// Wraps the case's rows in a well-formed sheet, so that what goes wrong comes from the cells and
// not from broken XML.
TEST_P(WorkbookReaderDamage, DamagedCellReadsEmptyNeverACrash) {
  XlsxPackage pkg = XlsxPackage::empty();
  pkg.set("xl/worksheets/sheet1.xml",
          std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
              GetParam().cells + "</sheetData></worksheet>");
  pkg.set("xl/sharedStrings.xml", kShared);
  const auto file = folder_ / "damaged.xlsx";
  pkg.write(file);
  if (GetParam().refused) {
    try {
      WorkbookReader book(file);
      FAIL() << "read";
    } catch (const WorkbookRefused& e) {
      EXPECT_NE(std::string(e.what()).find("1,000,000 rows"), std::string::npos) << e.what();
    }
    return;
  }
  WorkbookReader book(file);
  EXPECT_EQ(book.cell(GetParam().ref).kind, CellKind::Empty);
  EXPECT_EQ(book.cell(GetParam().neighbour).asText(), "7");
}

INSTANTIATE_TEST_SUITE_P(Sheets, WorkbookReaderDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& i) { return std::string(i.param.name); });

// A binary sheet's doubles read as the shortest decimal that gives them
// back, so that money read from the text is exact.
TEST_F(WorkbookReaderTest, BinaryDoublesReadAsTheirShortestDecimal) {
  const auto csv = folder_ / "rates.csv", xls = folder_ / "rates.xls";
  // The heading takes row 1, so the values start in row 2. Numbers such as 0.1 have no exact
  // double; printed with 17 digits it would read 0.10000000000000001, which the test rules out.
  std::ofstream(csv) << "RATE\n0.18\n0.07\n1234.5678\n0.1\n";
  ASSERT_EQ(std::system(("ssconvert -T Gnumeric_Excel:excel_biff8 '" + csv.string() + "' '" + xls.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  WorkbookReader book(xls);
  const char* want[] = {"0.18", "0.07", "1234.5678", "0.1"};
  // This form of cell takes the column first and then the row, both from 1. Row 2 matches want[0],
  // hence the r - 2.
  for (long r = 2; r <= 5; ++r) {
    EXPECT_EQ(book.cell(1, r).kind, CellKind::Number);
    EXPECT_EQ(book.cell(1, r).asText(), want[r - 2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WorkbookReaderRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::report::testing
