// The inventory count sheet import: which rows are taken and how their
// cells are read, the "OK" marks it leaves (in place for an .xlsx, in a
// marked copy for an .xls), and the files it refuses without touching them.
#include "programs/stock/inventory_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/cell_reference.h"
#include "report/workbook_reader.h"
#include "report/xlsx_package.h"
#include "report/xlobj.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

using engine::Value;
using Cells = std::vector<std::vector<Value>>;  // rows from row 1, cells from column A

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Columns A to O; the empty titles hold the places of M and N, so that MARK falls in O, the column
// the import marks.
Cells header() {
  return {{Value("SNO"), Value("CODE"), Value("NAME"), Value("SPRICE"), Value("PPRICE"), Value("INV"),
           Value("AVAIL"), Value("RENTAL"), Value("REQ"), Value("RMA"), Value("SCRAP"), Value("COLLECT"),
           Value(""), Value(""), Value("MARK")}};
}
// qty fills both F and G, so a bad quantity passed here reaches both cells.
std::vector<Value> item(double no, Value code, Value name, Value price = Value(10.5), Value qty = Value(3.0),
                        Value mark = Value("")) {
  return {Value(no), code, name, price, Value(8.25), qty, qty, Value(0.0), Value(0.0),
          Value(0.0), Value(0.0), Value(1.0), Value(""), Value(""), mark};
}

class CountSheets : public ::testing::Test {
 protected:
  void SetUp() override { company.open(session); }
  void TearDown() override { session.workspace().closeAll(); }

  std::filesystem::path write(const std::string& name, const Cells& cells, const char* sheetName = nullptr) {
    const auto file = company.dir / name;
    report::xlobj x(session, data::companyGlobals(session));
    EXPECT_TRUE(x.openfile(file.string()));
    // Indexes count from 0 and the sheet from 1: cells[1][3] goes to D2. Empty texts are skipped,
    // so they become cells never set, and an empty row writes nothing yet keeps its place above
    // the next ones.
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t c = 0; c < cells[r].size(); ++c)
        if (!(cells[r][c].isText() && cells[r][c].asText().empty()))
          x.setvalue(report::colno(static_cast<long>(c) + 1) + std::to_string(r + 1), cells[r][c]);
    x.save();
    if (sheetName) {
      // The writer names its sheet "Sheet1"; another name is set in the part.
      report::XlsxPackage pkg = report::XlsxPackage::read(file);
      std::string wb = pkg.part("xl/workbook.xml");
      // 13 is the length of name="Sheet1" with its quotes. Were the text not found, replace would
      // throw std::out_of_range and the test would fail instead of running on the wrong sheet
      // name.
      wb.replace(wb.find("name=\"Sheet1\""), 13, std::string("name=\"") + sheetName + "\"");
      pkg.set("xl/workbook.xml", wb);
      pkg.write(file);
    }
    return file;
  }
  // Column 15 is O, and entry 0 of the result is row 1, the header.
  static std::vector<std::string> marks(const std::filesystem::path& file, long rows) {
    report::WorkbookReader book(file);
    std::vector<std::string> out;
    for (long r = 1; r <= rows; ++r) out.push_back(book.cell(15, r).asText());
    return out;
  }

  // The order matters: session is built from ui, so ui has to come first, and destruction runs
  // backwards, session before ui and company.
  orv::testing::TestCompany company{"orv_countsheet"};
  ScriptedUi ui;
  Session session{ui};
};

struct SheetCase {
  const char* name;
  Cells rows;                       // below the header row
  std::vector<std::string> codes;   // the codes taken
  std::vector<std::string> marksO;  // column O of rows 1 .. header + rows after the import
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of a dump of the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

// Each row list starts at sheet row 2. In the first case A300 sits in row 4 with a good code, yet
// the empty row 3 has already ended the import. In the second a code of one space counts as blank,
// so KEEP survives while OLD gives way to OK. The code of twenty letters, A to T, is kept up to O.
const SheetCase kSheets[] = {
    {"BlankRowEndsTheImport",
     {item(1, Value("A100"), Value("FAN")), {}, item(3, Value("A300"), Value("LAMP"))},
     {"A100"},
     {"MARK", "OK", "", ""}},
    {"ColumnOReplacedOnTakenRowsOnly",
     {item(1, Value("A100"), Value("FAN"), Value(1.0), Value(1.0), Value("OLD")),
      item(2, Value(" "), Value("NOCODE"), Value(1.0), Value(1.0), Value("KEEP"))},
     {"A100"},
     {"MARK", "OK", "KEEP"}},
    {"CodeOfTwentyTakenWithItsFirstFifteen",
     {item(1, Value("ABCDEFGHIJKLMNOPQRST"), Value("FAN"))},
     {"ABCDEFGHIJKLMNO"},
     {"MARK", "OK"}},
    {"NumbersInCodeAndNameTakenAsText",
     {item(1, Value(4711.0), Value(12.5))},
     {"4711"},
     {"MARK", "OK"}},
};

class CountSheetRows : public CountSheets, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(CountSheetRows, RowsFromTwoToTheFirstBlankCodeAreTakenAndMarked) {
  Cells cells = header();
  for (const auto& r : GetParam().rows) cells.push_back(r);
  const auto file = write("count.xlsx", cells);
  const CountImport run = importCountSheet(session, file);
  ASSERT_EQ(run.outcome, CountOutcome::Uploaded) << run.reason;
  std::vector<std::string> codes;
  for (const CountRow& r : run.rows) codes.push_back(r.icode);
  EXPECT_EQ(codes, GetParam().codes);
  EXPECT_EQ(run.marked, file);
  EXPECT_EQ(marks(file, static_cast<long>(GetParam().marksO.size())), GetParam().marksO);
  // Only the file itself is left: no copy beside it.
  long files = 0;
  for (const auto& e : std::filesystem::directory_iterator(company.dir))
    files += e.path().extension() == ".tmp" ? 1 : 0;
  EXPECT_EQ(files, 0);
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits, with no spaces.
INSTANTIATE_TEST_SUITE_P(Sheets, CountSheetRows, ::testing::ValuesIn(kSheets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CountSheets, CellsReadIntoTheirFieldsCutAndRounded) {
  Cells cells = header();
  const std::string name(45, 'N');
  cells.push_back(item(1, Value("  A100  "), Value(name), Value("12.345 rs"), Value("abc")));
  // Row index 1 is sheet row 2 and index 4 is column E, PPRICE; 99.999 rounds to 100.00 at two
  // decimals.
  cells[1][4] = Value(99.999);
  const CountImport run = importCountSheet(session, write("count.xlsx", cells));
  ASSERT_EQ(run.rows.size(), 1u);
  const CountRow& r = run.rows[0];
  EXPECT_EQ(r.row, 2);
  EXPECT_EQ(r.icode, "A100");
  EXPECT_EQ(r.name, std::string(40, 'N'));
  EXPECT_EQ(r.sprice.text(), "12.35");  // a text read by its leading number
  EXPECT_EQ(r.pprice.text(), "100.00");
  EXPECT_EQ(r.bal.text(), "0.00");      // a text with no number
  EXPECT_EQ(r.collct.text(), "1.00");
}

TEST_F(CountSheets, SheetsThatTakeNoRowAreLeftByteForByte) {
  struct Case {
    const char* name;
    Cells cells;
    const char* sheetName;
    CountOutcome outcome;
  };
  Cells blankFirst = header();
  blankFirst.push_back(item(1, Value(""), Value("FAN")));
  blankFirst.push_back(item(2, Value("A200"), Value("LAMP")));
  // No header here: the item takes the header's place in row 1, which is not read as an item, and
  // row 2 is empty.
  Cells itemInRowOne = {item(1, Value("A100"), Value("FAN"))};
  Cells good = header();
  good.push_back(item(1, Value("A100"), Value("FAN")));
  // good would be taken under the usual sheet name, so its refusal rests on the name alone.
  for (const Case& c : {Case{"BlankCodeInRowTwo", blankFirst, nullptr, CountOutcome::NoneTaken},
                        Case{"ItemInRowOneOnly", itemInRowOne, nullptr, CountOutcome::NoneTaken},
                        Case{"NoSheetNamedSheet1", good, "Counts", CountOutcome::NotReadable}}) {
    const auto file = write(std::string(c.name) + ".xlsx", c.cells, c.sheetName);
    const std::string before = bytesOf(file);
    const CountImport run = importCountSheet(session, file);
    EXPECT_EQ(run.outcome, c.outcome) << c.name;
    EXPECT_TRUE(run.rows.empty()) << c.name;
    EXPECT_EQ(bytesOf(file), before) << c.name;
    if (c.outcome == CountOutcome::NotReadable) { EXPECT_NE(run.reason.find("sheet1"), std::string::npos) << run.reason; }
  }
}

TEST_F(CountSheets, FileHeldByAnOfficeProgramOrMissingFailsTheAccessTest) {
  Cells good = header();
  good.push_back(item(1, Value("A100"), Value("FAN")));
  const auto file = write("held.xlsx", good);
  const std::string before = bytesOf(file);
  // LibreOffice puts a lock file of this name beside a document it has open. The stream is a
  // temporary, closed at the end of the statement, so the lock is on disk before the import looks.
  std::ofstream(company.dir / ".~lock.held.xlsx#") << ",user,host,28.12.2026 10:00,user;";
  EXPECT_EQ(importCountSheet(session, file).outcome, CountOutcome::InUse);
  EXPECT_EQ(bytesOf(file), before);
  std::filesystem::remove(company.dir / ".~lock.held.xlsx#");
  EXPECT_EQ(importCountSheet(session, company.dir / "gone.xlsx").outcome, CountOutcome::InUse);
  // Plain text under an .xlsx name gets past the access test and fails only when read as a
  // workbook; the reason must name the file.
  std::ofstream(company.dir / "text.xlsx") << "CODE,NAME\n";
  const CountImport notBook = importCountSheet(session, company.dir / "text.xlsx");
  EXPECT_EQ(notBook.outcome, CountOutcome::NotReadable);
  EXPECT_NE(notBook.reason.find("text.xlsx"), std::string::npos) << notBook.reason;
}

TEST_F(CountSheets, BinarySheetIsReadAndItsMarksGoIntoACopy) {
  Cells cells = header();
  cells.push_back(item(1, Value("A100"), Value("FAN")));
  cells.push_back(item(2, Value("A200"), Value("LAMP"), Value(7.0)));
  const auto source = write("source.xlsx", cells);
  const auto xls = company.dir / "count.xls";
  // Needs Gnumeric's ssconvert on the path. The shell gives a non-zero status when the command is
  // absent or fails, and the test stops here.
  ASSERT_EQ(std::system(("ssconvert -T Gnumeric_Excel:excel_biff8 '" + source.string() + "' '" + xls.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string before = bytesOf(xls);
  const CountImport run = importCountSheet(session, xls);
  ASSERT_EQ(run.outcome, CountOutcome::Uploaded) << run.reason;
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[1].icode, "A200");
  EXPECT_EQ(run.rows[1].sprice.text(), "7.00");
  EXPECT_EQ(bytesOf(xls), before);  // never written
  EXPECT_EQ(run.marked, company.dir / "count-marked.xlsx");
  EXPECT_EQ(marks(run.marked, 3), (std::vector<std::string>{"MARK", "OK", "OK"}));
  report::WorkbookReader copy(run.marked);
  // The copy has to carry the sheet's other cells as well as the marks: C3 is the second item's
  // name, E2 the fixed 8.25 from item().
  EXPECT_EQ(copy.cell("C3").asText(), "LAMP");
  EXPECT_DOUBLE_EQ(copy.cell("E2").number, 8.25);
}

TEST(CountSheetPath, LongPathsShowTheirEndsOnly) {
  // 11 + 49 + 6 characters make 66, one more than the 15 and 50 that are kept, so a single x gives
  // way to the dots; 65 is still shown whole.
  const std::string p66 = "/home/user/" + std::string(49, 'x') + "/a.xls";
  ASSERT_EQ(p66.size(), 66u);
  EXPECT_EQ(shownPath(p66), p66.substr(0, 15) + "..." + p66.substr(p66.size() - 50));
  const std::string p65(65, 'y');
  EXPECT_EQ(shownPath(p65), p65);
  EXPECT_EQ(shownPath("  /tmp/a.xls  "), "/tmp/a.xls");
}

}  // namespace
}  // namespace orv::programs::stock
