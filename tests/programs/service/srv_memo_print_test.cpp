// The memo print workbook: golden workbooks of the layouts that matter
// (no lines, a full page, a second page, a serial line on the page's last
// row, a cash memo, a godown memo), what their pages hold, and the
// 25-line memo on paper.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/company_globals.h"
#include "programs/service/memo_print.h"
#include "report/workbook.h"
#include "report/workbook_xlsx.h"
#include "report/xmlobj.h"
#include "srv_fixture.h"
#include "support/pdf.h"

namespace orv::programs::service::testing {
namespace {

namespace fs = std::filesystem;

// Takes the finished workbook, not the one still being laid, so the golden text covers what
// finishing adds, such as the row breaks the tests read from it.
std::string workbookText(const report::xmlobj& x) {
  std::ostringstream out;
  report::writeWorkbook(x.finishedWorkbook(), out);
  return out.str();
}

// Compares with tests/programs/service/golden/<name>; ORV_UPDATE_GOLDEN
// set rewrites it instead.
void expectGolden(const std::string& text, const std::string& name) {
  const fs::path file = fs::path(ORV_SOURCE_DIR) / "tests" / "programs" / "service" / "golden" / name;
  // An update run returns before any comparison, so it passes whatever the text is; the rewritten
  // file has to be read through by hand.
  if (std::getenv("ORV_UPDATE_GOLDEN")) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  // A fatal assertion leaves this function alone; the calling test runs on after it.
  ASSERT_TRUE(fs::exists(file)) << file;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string golden = s.str();
  if (golden == text) return;
  std::istringstream a(golden), b(text);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << name << " differs at line " << line << ":\n golden: " << la << "\n written: " << lb;
}

// The rows of the workbook holding `text` in some cell, in order.
std::vector<long> rowsWith(const report::xmlobj& x, const std::string& text) {
  std::vector<long> out;
  // Compares the whole cell, blanks included. A row with the text in several cells is listed once
  // as long as its cells stand together, since a row is checked against the last one added.
  for (const report::Cell& c : x.workbook().cells)
    if (c.value == text && (out.empty() || out.back() != c.row)) out.push_back(c.row);
  return out;
}
// Gives the first cell at the place, or an empty text when there is none, so expecting "" accepts
// a missing cell as well as an empty one.
std::string cellAt(const report::xmlobj& x, long row, long column) {
  for (const report::Cell& c : x.workbook().cells)
    if (c.row == row && c.column == column) return c.value;
  return "";
}
// Looks at each cell and so does not depend on their order; 0 for a workbook without cells.
long lastRow(const report::xmlobj& x) {
  long last = 0;
  for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
  return last;
}

// Spelled as the print has it, with the trailing blank, because rowsWith matches whole cells.
constexpr const char* kTitle = "MEMORANDOM FOR SERVICEING/REPLACEMENT ";

// Adds the company's own particulars to the service company. A test writes its memo rows first and
// then calls print, which reads them and lays the pages.
class MemoPrint : public ServiceCompany {
 protected:
  void SetUp() override {
    ServiceCompany::SetUp();
    data::CompanyGlobals& g = data::companyGlobals(session);
    g.compname = "TEST TRADERS";
    g.CADDR = "12 STATION ROAD";
    g.CADDR2 = "CIVIL LINES";
    g.CCITY = "NAGPUR";
    // The blanks around the phone and fax numbers are deliberate input: the heading is expected to
    // show them trimmed.
    g.CPHN1 = "  2561234";
    g.CFAX = "2561235  ";
    g.CTIN = "27001122";
    // WCR alone gets a series here, so its memo 7 prints as WR/7 while a WRR memo prints 7.
    add("bk", {{"code", "WCR"}, {"name", "RECEIVED"}, {"series", "WR "}});
  }
  // Memo 000001 of `book` with `n` charger lines (quantity i, rate 10.50).
  void chargerMemo(const char* book, int n, Row header = {}) {
    memo("000001", book, 7, "20240610", kRetailer, kBranchA, header);
    for (int i = 1; i <= n; ++i) {
      char eunq[10];
      // Nine digits and the closing null fill the ten characters exactly. The zeros keep the keys
      // in line order when compared as text.
      std::snprintf(eunq, sizeof eunq, "%09d", i);
      memoLine(eunq, "000001", book, "20240610", kCharger, kBox, i, {{"rate", 10.5}, {"amt", 10.5 * i}});
    }
  }
  // Lays the memo on a fresh writer; the reference returned lasts until the next call replaces it.
  // The total is always 12, whatever the lines add up to, so a test can tell that the footer
  // prints the total handed in: 24 lines sum to 300, yet the footer shows 12.0000.
  report::xmlobj& print(const inv::DocumentContext& ctx, const MemoPrintFields& fields, const char* unq = "000001") {
    writer_ = std::make_unique<report::xmlobj>(session, data::companyGlobals(session));
    layMemoPrint(*writer_, readMemoPrint(session, ctx, unq, Decimal::whole(12), fields));
    return *writer_;
  }
  std::unique_ptr<report::xmlobj> writer_;
};

TEST_F(MemoPrint, AMemoWithoutLinesPrintsNoHeadingTwentyFiveEmptyRowsAndTheFooter) {
  memo("000001", "WRR", 3, "20240610");
  report::xmlobj& x = print(context(DocumentKind::WRR), serviceMemoPrint());
  EXPECT_TRUE(rowsWith(x, kTitle).empty());
  // Without lines there is no 23-row heading, so the 25 empty rows start the page and the 17-row
  // footer takes rows 26 to 42.
  EXPECT_TRUE(x.finishedWorkbook().rowBreaks.empty());
  // Rows 1-25 empty; the footer's first separator on row 26.
  EXPECT_EQ(x.workbook().cells.front().row, 26);
  EXPECT_EQ(rowsWith(x, "Zero Only"), std::vector<long>{29});
  EXPECT_EQ(cellAt(x, 42, 14), "For TEST TRADERS");
  expectGolden(workbookText(x), "memo_no_lines.xml");
}

TEST_F(MemoPrint, NoMemoShownPrintsTheSameEmptyPage) {
  report::xmlobj& x = print(context(DocumentKind::WRR), serviceMemoPrint(), "");
  EXPECT_TRUE(rowsWith(x, kTitle).empty());
  EXPECT_EQ(x.workbook().cells.front().row, 26);
}

TEST_F(MemoPrint, TwentyFourLinesFitOnePageWithOneEmptyRowBeforeTheFooter) {
  chargerMemo("WCR", 24);
  report::xmlobj& x = print(context(DocumentKind::WCR), serviceMemoPrint());
  EXPECT_EQ(rowsWith(x, kTitle), std::vector<long>{5});
  EXPECT_TRUE(x.finishedWorkbook().rowBreaks.empty());
  // Heading rows 1-23, lines on 24-47, row 48 empty, the footer from 49.
  EXPECT_EQ(cellAt(x, 47, 3), "24.0000");
  EXPECT_EQ(cellAt(x, 8, 8), "WR/7");
  EXPECT_EQ(cellAt(x, 8, 12), "10/06/2024");
  EXPECT_EQ(cellAt(x, 8, 2), "12 Station Road, Civil Lines");
  EXPECT_EQ(cellAt(x, 10, 2), "Phone: 2561234 [O] Fax  : 2561235");
  // The 5 per cent of tax category T01, which memoLine puts on each line.
  EXPECT_EQ(cellAt(x, 24, 9), " 5.00");
  EXPECT_EQ(cellAt(x, 24, 13), "     10.50");  // ten places, as typed on paper
  EXPECT_EQ(cellAt(x, 50, 10), "12.0000");  // the browser's Total
  EXPECT_EQ(lastRow(x), 65);
  expectGolden(workbookText(x), "memo_24_lines.xml");
}

TEST_F(MemoPrint, TheTwentyFifthLineOpensPageTwoWithTheHeadingAndBroughtForward) {
  chargerMemo("WCR", 25);
  report::xmlobj& x = print(context(DocumentKind::WCR), serviceMemoPrint());
  // Page 1: heading, 24 lines, the carried-forward row on 48, the break.
  EXPECT_EQ(rowsWith(x, "C/F"), std::vector<long>{48});
  EXPECT_EQ(cellAt(x, 48, 3), "Continued in next page..");
  EXPECT_EQ(x.finishedWorkbook().rowBreaks, std::vector<long>{48});
  // Page 2: the heading block again, B/F, line 25, then 24 empty rows.
  EXPECT_EQ(rowsWith(x, kTitle), (std::vector<long>{5, 53}));
  EXPECT_EQ(rowsWith(x, "B/F"), std::vector<long>{72});
  EXPECT_EQ(cellAt(x, 73, 3), "25.0000");
  EXPECT_EQ(x.workbook().cells.back().row, 73 + 24 + 17);
  expectGolden(workbookText(x), "memo_25_lines.xml");
}

TEST_F(MemoPrint, ASerialKeptTwentyFourthLineTakesTheLastTwoRowsBeforeCarriedForward) {
  chargerMemo("WCR", 23);
  memoLine("000000024", "000001", "WCR", "20240610", kPhone, kPcs, 1, {{"rate", 5000}, {"amt", 5000}});
  memoSerial("0000000001", "000000024", "000001", kSerial2);
  memoLine("000000025", "000001", "WCR", "20240610", kCharger, kBox, 1);
  // A serial-kept line without serial rows keeps its second row, empty.
  memoLine("000000026", "000001", "WCR", "20240610", kPhone, kPcs, 1);
  report::xmlobj& x = print(context(DocumentKind::WCR), serviceMemoPrint());
  EXPECT_EQ(cellAt(x, 47, 4), "PHONE");
  EXPECT_EQ(cellAt(x, 48, 4), "S2");
  EXPECT_EQ(rowsWith(x, "C/F"), std::vector<long>{49});
  EXPECT_EQ(cellAt(x, 74, 3), "25.0000");
  EXPECT_EQ(cellAt(x, 75, 4), "PHONE");
  EXPECT_EQ(cellAt(x, 76, 4), "");
  expectGolden(workbookText(x), "memo_serial_24th.xml");
}

TEST_F(MemoPrint, ACashMemoPrintsTheNameOnTheMemoAndCash) {
  // A cscr of 2 makes the memo a cash one. Its header still names the retailer, so WALK IN shows
  // that the memo's own name wins.
  chargerMemo("WRR", 1, {{"cscr", 2}, {"name", "WALK IN"}, {"add", "SHOP 4"}, {"city", "WARDHA"}});
  report::xmlobj& x = print(context(DocumentKind::WRR), serviceMemoPrint());
  EXPECT_EQ(cellAt(x, 15, 2), "WALK IN");
  EXPECT_EQ(cellAt(x, 16, 2), "SHOP 4");
  EXPECT_EQ(cellAt(x, 18, 2), "CITY: WARDHA ");
  // The retailer has phone numbers, but a cash memo does not borrow them.
  EXPECT_EQ(cellAt(x, 19, 2), "PH:");
  EXPECT_EQ(cellAt(x, 20, 8), "CASH");
  expectGolden(workbookText(x), "memo_cash.xml");
}

TEST_F(MemoPrint, ACreditMemoPrintsThePartysParticulars) {
  chargerMemo("WRR", 1);
  report::xmlobj& x = print(context(DocumentKind::WRR), serviceMemoPrint());
  EXPECT_EQ(cellAt(x, 15, 2), "RAJ MOBILES");
  EXPECT_EQ(cellAt(x, 17, 2), "NEAR BUS STAND");
  // Town and pin are each followed by a blank; the cash memo, with no pin, ends after the town's.
  EXPECT_EQ(cellAt(x, 18, 2), "CITY: NAGPUR 440001 ");
  EXPECT_EQ(cellAt(x, 19, 2), "PH:2540001,98220");
  EXPECT_EQ(cellAt(x, 20, 2), "TIN:27123");
  EXPECT_EQ(cellAt(x, 20, 8), "CREDIT");
  // No series for this book: the number alone.
  EXPECT_EQ(cellAt(x, 8, 8), "7");
}

TEST_F(MemoPrint, AGodownMemoPrintsItsNumberChallanAndWeight) {
  add("tgdwnh", {{"unq", "000004"}, {"f_mbook", "GDI"}, {"slno", 31}, {"date", "20240612"}, {"f_mas", kCentre},
                 {"psno", "CH-9"}});
  add("tgdwnl", {{"unq", "000004"}, {"eunq", "000000001"}, {"f_mprd", kPhone}, {"qty", 3}, {"weight", 1.25},
                 {"challan", "CH-9"}, {"rate", 80}});
  // Built by hand with just the header and line tables, not routed as the service memos are.
  inv::DocumentContext godown;
  godown.invflh = "tgdwnh";
  godown.invfll = "tgdwnl";
  report::xmlobj& x = print(godown, godownMemoPrint(), "000004");
  EXPECT_EQ(cellAt(x, 8, 8), "31");
  EXPECT_EQ(cellAt(x, 24, 9), "CH-9");
  EXPECT_EQ(cellAt(x, 24, 12), "1.2500");
  // The line carries a rate of 80, which the godown layout leaves out.
  EXPECT_EQ(cellAt(x, 24, 13), "");
  // No serial row though the phone is kept per serial.
  EXPECT_EQ(cellAt(x, 25, 4), "");
  EXPECT_EQ(cellAt(x, 15, 2), "CARE CENTRE");
  expectGolden(workbookText(x), "memo_godown.xml");
}

TEST_F(MemoPrint, OnPaperTheTwentyFiveLineMemoTakesTwoPagesTheSecondOpeningWithItsHeading) {
  if (!orv::testing::pdfToolsPresent()) GTEST_SKIP() << "LibreOffice or poppler not installed";
  chargerMemo("WCR", 25);
  report::xmlobj& x = print(context(DocumentKind::WCR), serviceMemoPrint());
  x.xmlshow();
  const fs::path out = company.dir / "paper";
  fs::create_directories(out);
  const fs::path xlsx = out / "memo25.xlsx";
  // Copied under a fixed name into a folder of its own, which must exist first because copy_file
  // creates none.
  fs::copy_file(x.state().xlsxName, xlsx, fs::copy_options::overwrite_existing);
  const auto pdfs = orv::testing::convertAllToPdf({xlsx}, out);
  const auto pages = orv::testing::pdfPages(pdfs.front());
  // Fatal, because the checks below index both pages.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Continued in next page.."), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("C/F"), std::string::npos);
  // Searched without the trailing blank of kTitle, as this is text taken from the PDF, not a cell.
  const std::size_t title = pages[1].find("MEMORANDOM FOR SERVICEING/REPLACEMENT");
  const std::size_t bf = pages[1].find("B/F");
  ASSERT_NE(title, std::string::npos) << pages[1];
  ASSERT_NE(bf, std::string::npos) << pages[1];
  EXPECT_LT(title, bf);
  EXPECT_NE(pages[1].find("TEST TRADERS"), std::string::npos);
}

}  // namespace
}  // namespace orv::programs::service::testing
