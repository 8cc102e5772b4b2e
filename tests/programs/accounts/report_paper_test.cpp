// The account reports on paper: the workbooks the desktop opens (.xlsx),
// converted to PDF by LibreOffice as printing does and read back with
// pdftotext and pdfinfo. One conversion run serves every case.
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "accounts_fixture.h"
#include "programs/accounts/ledger_print.h"
#include "programs/accounts/tbal_print.h"
#include "report/xlsx_package.h"
#include "support/pdf.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;

// Turns each run of blanks and line ends into one space, so a phrase can be found even where the
// PDF text spreads it out. A space is written only when another letter follows and something
// stands before it, so both ends come out bare: "  Page \n 13 " gives "Page 13".
std::string collapsed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Every word of every text cell appears whole in the printed text, as often
// as the cells hold it: a cell whose text a column cuts, or wraps into a row
// too low to show it, loses the end of a word ("10/04/20" for "10/04/2024").
void expectNoTextCut(const report::Workbook& book, const std::string& printed) {
  std::map<std::string, int> printedWords;
  std::istringstream words(printed);
  for (std::string w; words >> w;) ++printedWords[w];
  std::map<std::string, int> cellWords;
  std::map<std::string, std::string> example;
  for (const report::Cell& c : book.cells) {
    // Number cells are left out because they print in their column's format, not as stored; the
    // search for "###" at the end covers them.
    if (c.type != report::CellType::String) continue;
    std::istringstream in(c.value);
    for (std::string w; in >> w;) {
      ++cellWords[w];
      // emplace keeps the first cell a word was seen in, and that is the cell a failure names.
      example.emplace(w, "row " + std::to_string(c.row) + " column " + std::to_string(c.column) + ": \"" +
                             c.value + "\"");
    }
  }
  for (const auto& [w, n] : cellWords) {
    // At least as often, not exactly: title rows repeat on later pages and page numbers are in no
    // cell, so the paper may hold more words than the cells. A word that was never printed counts
    // as 0.
    EXPECT_GE(printedWords[w], n) << "\"" << w << "\" is printed whole " << printedWords[w] << " times for " << n
                                  << " in the cells, as in " << example[w];
  }
  // A spreadsheet fills a cell with # signs when a number is too wide for it.
  EXPECT_EQ(printed.find("###"), std::string::npos) << "a number does not fit its column";
}

// Sets up a company small enough to read by eye: two debtors and one creditor, whose closing
// balances of -4210, 1710 and 2500 add up to nil.
class ReportPaperTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    // GTEST_SKIP returns from SetUp and the test body does not run, so a machine without the tools
    // reports a skip and not a failure.
    if (!orv::testing::pdfToolsPresent()) GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    globals().compname = "PAPER TRADERS";
    globals().compadd1 = "12 MAIN ROAD";
    globals().compcity = "PUNE";
    globals().frmto = "FROM 01/04/2024 TO 31/03/2025";
    schedule("A01", "", 0, "SUNDRY CREDITORS");
    schedule("B02", "", 0, "SUNDRY DEBTORS");
    add("mas", {{"code", Value("A00001")}, {"name", Value("ANAND & SONS")}, {"f_msch", Value("B02")},
                {"city", Value("NASIK")}, {"opbal", Value(-1000.0)}, {"clbal", Value(-4210.0)},
                {"f_asch", Value("B02")}});
    add("mas", {{"code", Value("B00001")}, {"name", Value("BHARAT DISTRIBUTORS PVT LTD")},
                {"f_msch", Value("A01")}, {"city", Value("AHMEDNAGAR")}, {"clbal", Value(2500.0)},
                {"f_asch", Value("A01")}});
    add("mas", {{"code", Value("C00001")}, {"name", Value("CHETAN AGENCIES")}, {"f_msch", Value("B02")},
                {"city", Value("SATARA")}, {"clbal", Value(1710.0)}, {"f_asch", Value("B02")}});
    // Enough lines for the first account to run onto a second page.
    for (int i = 0; i < 70; ++i) {
      // Days run from 10 to 27, so they always have two digits and make a valid April date. Adding
      // i to 1000000 likewise keeps the voucher number at seven digits.
      const std::string day = std::to_string(10 + i % 18);
      ledger("A00001", "202404" + day, -(100.0 + i), "S01" + std::to_string(1000000 + i), "000000",
             "BILL NO. " + std::to_string(i + 1));
    }
    ledger("B00001", "20240410", 2500, "P01000001", "000000", "PURCHASE BILL 7");
    ledger("C00001", "20240412", -1710, "S01000900", "000000", "BILL NO. 900");
  }
};

// One report on its way to paper: the workbook is kept to compare its cells with the print, and
// pdf stays empty until all the files have been converted together.
struct Printed {
  std::string name;
  report::Workbook book;
  fs::path pdf;
};

TEST_F(ReportPaperTest, LedgerAndTrialBalancePrintAsTheirPageSetupSays) {
  const fs::path out = company.dir / "paper";
  fs::create_directories(out);
  std::vector<Printed> prints;
  std::vector<fs::path> files;
  // Shows the report first, then copies the file it names in xlsxName under a name of its own, so
  // the three reports do not overwrite one another. prints and files grow together, and one index
  // serves both.
  auto keep = [&](const std::string& name, report::xmlobj& x) {
    x.xmlshow();
    const fs::path xlsx = out / (name + ".xlsx");
    fs::copy_file(x.state().xlsxName, xlsx, fs::copy_options::overwrite_existing);
    prints.push_back({name, x.finishedWorkbook(), {}});
    files.push_back(xlsx);
  };

  LedgerPrintOptions o;
  o.from = "20240401";
  o.to = "20250331";
  o.allAccounts = true;
  o.newPagePerAccount = true;
  // With 12 as the last page used, the ledger must number its pages from 13, which the page checks
  // below look for.
  o.lastPageNo = 12;
  report::xmlobj ledgerWriter(session, globals());
  ASSERT_EQ(ledgerPrint(session, ledgerWriter, o, ledgerPrintAccounts(session, "", false), 0).printed, 3);
  keep("ledger", ledgerWriter);
  report::xmlobj doubleColumn(session, globals());
  trialBalancePrint(session, doubleColumn, TrialPrintStyle::DoubleColumn, false, "20250331");
  keep("double", doubleColumn);
  report::xmlobj cityWise(session, globals());
  trialBalancePrint(session, cityWise, TrialPrintStyle::DoubleColumn, true, "20250331");
  keep("citywise", cityWise);

  const auto pdfs = orv::testing::convertAllToPdf(files, out);
  // Relies on the PDFs coming back in the order of files, which is also the order of prints.
  for (std::size_t i = 0; i < prints.size(); ++i) prints[i].pdf = pdfs[i];
  // Copies both the PDFs and the workbooks when the variable is set. The directory it names must
  // already exist, as copy_file does not create one.
  if (const char* keepIn = std::getenv("ORV_KEEP_PDF")) {  // for a person to look at
    for (const auto& f : pdfs) fs::copy_file(f, fs::path(keepIn) / f.filename(), fs::copy_options::overwrite_existing);
    for (const auto& f : files) fs::copy_file(f, fs::path(keepIn) / f.filename(), fs::copy_options::overwrite_existing);
  }

  {
    SCOPED_TRACE("ledger of all accounts, each on a new page, last page 12");
    const Printed& p = prints[0];
    ASSERT_TRUE(fs::exists(p.pdf));
    auto pages = orv::testing::pdfPages(p.pdf);
    ASSERT_GE(pages.size(), 4u);  // the first account takes two pages
    EXPECT_NE(collapsed(pages[0]).find("Page 13"), std::string::npos) << pages[0];
    EXPECT_NE(collapsed(pages[1]).find("Page 14"), std::string::npos) << pages[1];
    // Each account starts a page of its own, in the list's order.
    const std::vector<std::string> names{"ANAND & SONS", "BHARAT DISTRIBUTORS PVT LTD", "CHETAN AGENCIES"};
    // Holds the first page, counted from 0, on which each name is found, or -1 if it is on none.
    std::vector<int> firstPage;
    for (const std::string& n : names) {
      int found = -1;
      for (std::size_t k = 0; k < pages.size() && found < 0; ++k) {
        if (collapsed(pages[k]).find(n) != std::string::npos) found = static_cast<int>(k);
      }
      firstPage.push_back(found);
    }
    EXPECT_EQ(firstPage[0], 0);
    // The first account fills pages 0 and 1 at least, so the second can start at page 2 at the
    // earliest. The second has a single line and takes one page, so the third follows directly.
    EXPECT_GT(firstPage[1], firstPage[0] + 1);
    EXPECT_EQ(firstPage[2], firstPage[1] + 1);
    for (const auto& page : pages) {
      // Two names on one page would mean an account did not start a new page. None is allowed, for
      // a page that merely continues an account.
      int accounts = 0;
      for (const std::string& n : names) accounts += collapsed(page).find(n) != std::string::npos;
      EXPECT_LE(accounts, 1) << page;
    }
    // Page 2 repeats the title rows: company, statement title, headings.
    const std::string second = collapsed(pages[1]);
    for (const char* head : {"PAPER TRADERS", "ACCOUNT STATEMENT", "PARTICULARS", "BALANCE"}) {
      EXPECT_NE(second.find(head), std::string::npos) << head << " not repeated on page 2";
    }
    std::string all;
    // The line end keeps the last word of a page from running into the first word of the next,
    // which would spoil the word count.
    for (const auto& page : pages) all += page + "\n";
    expectNoTextCut(p.book, all);
    // Portrait A4.
    auto [w, h] = orv::testing::pdfPageSize(p.pdf, 1);
    EXPECT_LT(w, h);
  }
  // Places 1 and 2 are the two trial balances, in the order they were kept above; place 0 is the
  // ledger.
  for (std::size_t i : {1u, 2u}) {
    const Printed& p = prints[i];
    SCOPED_TRACE("trial balance " + p.name);
    ASSERT_TRUE(fs::exists(p.pdf));
    auto pages = orv::testing::pdfPages(p.pdf);
    EXPECT_EQ(pages.size(), 1u) << "one page wide and tall for three accounts";
    auto [w, h] = orv::testing::pdfPageSize(p.pdf, 1);
    // The two differ only in the city-wise flag passed to trialBalancePrint, and that flag must
    // also turn the sheet.
    if (p.name == "citywise") EXPECT_GT(w, h) << "landscape";
    else EXPECT_LT(w, h) << "portrait";
    std::string all;
    for (const auto& page : pages) all += page;
    expectNoTextCut(p.book, all);
    // The date was passed as 20250331 and must be printed day first.
    EXPECT_NE(collapsed(all).find("TRIAL BALANCE AS ON 31/03/2025"), std::string::npos);
    if (p.name == "citywise") { EXPECT_NE(all.find("AHMEDNAGAR"), std::string::npos); }
  }
}

}  // namespace
}  // namespace orv::programs::accounts::testing
