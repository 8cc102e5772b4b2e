// Printing a sales invoice of the demo company through its template: the
// filled cells of the copy, the party rules, the missing template, a book's
// own template path, data that looks like a formula, two runs, and the PDF
// that LibreOffice makes of the printed sheet.
#include "programs/print/invoice_print.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "invoice_fixture.h"
#include "lib/words.h"
#include "programs/print/outside_program.h"
#include "report/xlsx_package.h"

namespace orv::programs::print::testing {
namespace {

class InvoicePrint : public DemoInvoice {
 protected:
  InvoicePrintRequest request() {
    InvoicePrintRequest r;
    r.bookCode = "S01";
    r.unq = "000001";
    r.copyLabel = "Duplicate";
    return r;
  }
  // The filled copy, opened on its data sheet.
  std::unique_ptr<report::xlobj> filled(const PrintResult& result) {
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    EXPECT_TRUE(result.filled);
    EXPECT_TRUE(x->openfile(result.copy));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
  std::string year() { return data::companyGlobals(session).dtbegfyr.substr(0, 4); }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
};

TEST_F(InvoicePrint, ShowFillsNamedCellsItemRowsAndTaxSummaryOfTheGstTemplate) {
  PrintResult result = printInvoice(session, request(), PrintMode::Show);
  EXPECT_EQ(fs::path(result.copy).parent_path(), tmp.dir / "tempdata");
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument)[0].text, result.copy);
  EXPECT_TRUE(messages().empty()) << messages().front();
  auto x = filled(result);

  // A credit sale to a party with a GSTIN prints the account's particulars.
  const std::vector<std::pair<std::string, std::string>> named = {
      {"compnm", "DEMO TRADERS"},
      {"compad1", "12 MARKET ROAD,"},
      {"GSTIN", "27AAPFU0939F1ZV"},
      {"pname", "ANAND MOBILE CENTRE"},
      {"padd1", "SHOP 4, FC ROAD"},
      {"padd2", "SHIVAJINAGAR"},
      {"PCITY", "PUNE"},
      {"pgsTIN", "27AABFA5123K1ZO"},  // the party's own, not the company's
      {"ORIGDUP", "Duplicate"},
      {"CSCR", "CREDIT"},
      {"BN", "A/15"},
      {"DATE", "14-08-" + year()},
      {"DUD", "  -  -    "},
      {"GRDT", "  -  -    "},
      {"ewaybn", "181000123456"},
      {"REMARK", "THANK YOU"},
      {"NET", "4050"},
      {"VAT", "450"},
      {"AWORD", "FOUR THOUSAND FIFTY ONLY"},
  };
  for (const auto& [name, want] : named) EXPECT_EQ(x->namedtext(name), want) << name;

  struct CellCase {
    const char* cell;
    const char* want;
  };
  const CellCase cells[] = {
      {"A52", "1"}, {"B52", "MOBILE HANDSET BASIC"}, {"C52", "GST12"}, {"D52", "3"},
      {"E52", "1000"}, {"F52", "3000"}, {"AE52", "12"}, {"AK52", "180"}, {"AM52", "85171300"},
      {"A53", "2"}, {"B53", "MOBILE CHARGER"}, {"D53", "2.5"},
      // the description of line 2 on a sub-row of its own
      {"A54", ""}, {"B54", "FAST CHARGER 20W"}, {"D54", ""},
      {"A55", "3"}, {"B55", "EARPHONES WIRED"}, {"C55", "FREE"},
      {"A56", ""}, {"B56", ""},
      // one summary row per category with a taxable amount, by name
      {"R64", "GST 12%"}, {"S64", "3000"}, {"T64", "360"}, {"U64", "180"}, {"V64", "180"},
      {"R65", "GST 18%"}, {"S65", "500"}, {"T65", "90"},
      {"R66", "TAX FREE"}, {"S66", "100"}, {"T66", " "},
      {"R67", ""}, {"T67", ""},
  };
  for (const auto& c : cells) EXPECT_EQ(x->celltext(c.cell), c.want) << c.cell;
  // The template's own headings above the grid are kept.
  EXPECT_EQ(x->celltext("B51"), "Description");
}

TEST_F(InvoicePrint, TypedPartyParticularsForCashSalesAndPartiesWithoutGstin) {
  struct Case {
    const char* what;
    const char* account;
    double cscr;
    const char* pname;
    const char* padd1;
    const char* pdisct;
  };
  const Case cases[] = {
      {"cash sale to a GST party", "A00001", 2, "ANAND TYPED NAME", "SHOP 4, FC ROAD", ""},
      {"credit sale, party without GSTIN", "M00001", 1, "ANAND TYPED NAME", "TYPED ADDRESS", " "},
  };
  for (const Case& c : cases) {
    change("twslh", "unq", "000001", {{"f_mas", c.account}, {"cscr", c.cscr}});
    auto x = filled(printInvoice(session, request(), PrintMode::Show));
    EXPECT_EQ(x->namedtext("pname"), c.pname) << c.what;
    EXPECT_EQ(x->namedtext("padd1"), c.padd1) << c.what;
    EXPECT_EQ(x->namedtext("PDISCT"), c.pdisct) << c.what;
    EXPECT_EQ(x->namedtext("CSCR"), c.cscr == 2 ? "CASH" : "CREDIT") << c.what;
  }
}

TEST_F(InvoicePrint, MissingTemplateIsReportedAndNothingIsCopied) {
  fs::remove(tmp.dir / "formats" / "DTINVG.xlsx");
  PrintResult result = printInvoice(session, request(), PrintMode::Print);
  EXPECT_FALSE(result.filled);
  const std::string path = (tmp.dir / "formats" / "DTINVG.xlsx").string();
  EXPECT_EQ(messages(), (std::vector<std::string>{"ORV::Error: Print file " + path + " Not Found !!"}));
  EXPECT_TRUE(fs::is_empty(tmp.dir / "tempdata"));
  // A document that is gone prints nothing and says nothing.
  ui.calls.clear();
  InvoicePrintRequest gone = request();
  gone.unq = "999999";
  EXPECT_FALSE(printInvoice(session, gone, PrintMode::Show).filled);
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(InvoicePrint, BookTemplatePathIsOnlyCopiedNeverRunThroughAShell) {
  // A path typed in the book master with shell syntax in it: it is a file
  // name and nothing else.
  const fs::path odd = tmp.dir / "formats" / "own templates" / "inv;touch pwned$(touch pwned2).xlsx";
  fs::create_directories(odd.parent_path());
  fs::copy_file(tmp.dir / "formats" / "DTINVG.xlsx", odd);
  change("bk", "code", "S01", {{"filename", "  " + odd.string() + "  "}});
  // Run from the test's folder, where a shell would have made its files.
  const fs::path before = fs::current_path();
  fs::current_path(tmp.dir);
  PrintResult result = printInvoice(session, request(), PrintMode::Show);
  fs::current_path(before);
  EXPECT_TRUE(result.filled);
  EXPECT_EQ(templateFor(session, request()), odd.string());
  EXPECT_FALSE(fs::exists(tmp.dir / "pwned"));
  EXPECT_FALSE(fs::exists(tmp.dir / "pwned2"));
  EXPECT_FALSE(fs::exists(odd.parent_path() / "pwned"));
  // In layout variant 1 the book's file is ignored for the branch rule.
  InvoicePrintRequest v1 = request();
  v1.layoutVariant = 1;
  EXPECT_EQ(templateFor(session, v1), (tmp.dir / "formats" / "DTINV.xlsx").string());
}

// A book's template is a path a user typed in the book master: only a
// regular workbook inside the installation's formats folder is copied into
// the group-shared tempdata, unless orv.ini allows others.
TEST_F(InvoicePrint, BookTemplateIsOnlyARegularWorkbookInsideFormatsUnlessAllowed) {
  const fs::path formats = tmp.dir / "formats";
  const fs::path outside = tmp.dir / "elsewhere";
  fs::create_directories(outside);
  fs::copy_file(formats / "DTINVG.xlsx", outside / "OWN.xlsx");
  fs::create_symlink(outside / "OWN.xlsx", formats / "LINKED.xlsx");
  fs::create_directories(formats / "FOLDER.xlsx");
  fs::copy_file(formats / "DTINVG.xlsx", formats / "NOTBOOK.txt");
  fs::copy_file(formats / "DTINVG.xlsx", formats / "MINE.xlsx");
  struct Case {
    const char* what;
    std::string file;
    bool outsideAllowed;
    bool filled;
  } cases[] = {
      {"a system file", "/etc/passwd", false, false},
      {"a workbook outside", (outside / "OWN.xlsx").string(), false, false},
      {"a link in formats leading out", (formats / "LINKED.xlsx").string(), false, false},
      {"a \"..\" step out of formats", (formats / ".." / "elsewhere" / "OWN.xlsx").string(), false, false},
      {"a folder", (formats / "FOLDER.xlsx").string(), false, false},
      {"not a workbook", (formats / "NOTBOOK.txt").string(), false, false},
      {"a workbook in formats", (formats / "MINE.xlsx").string(), false, true},
      {"relative to formats", "MINE.xlsx", false, true},
      {"outside, allowed", (outside / "OWN.xlsx").string(), true, true},
      {"a system file, allowed: still no workbook", "/etc/passwd", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(tmp.dir / "orv.ini", std::ios::app) << (c.outsideAllowed ? "outsidetemplates=1\n" : "");
    for (const auto& e : fs::directory_iterator(tmp.dir / "tempdata")) fs::remove_all(e.path());
    ui.calls.clear();
    PrintResult result = printRun(session, c.file, PrintMode::Show, [](report::xlobj&) {});
    EXPECT_EQ(result.filled, c.filled) << ::testing::PrintToString(messages());
    if (!c.filled) {
      EXPECT_TRUE(fs::is_empty(tmp.dir / "tempdata")) << "nothing copied";
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0].rfind("ORV::Error: Cannot print: the print template ", 0), 0u) << messages()[0];
    }
    // orv.ini back to what the installation tool wrote.
    std::string ini;
    {
      std::ifstream in(tmp.dir / "orv.ini");
      for (std::string line; std::getline(in, line);)
        if (line != "outsidetemplates=1") ini += line + "\n";
    }
    std::ofstream(tmp.dir / "orv.ini", std::ios::trunc) << ini;
  }
}

TEST_F(InvoicePrint, TheCopyIsTheSeatsOwnWhateverTheTemplatesModeAndTheMask) {
  const fs::path templ = tmp.dir / "formats" / "DTINVG.xlsx";
  for (unsigned mode : {0644u, 0666u, 0660u}) {
    SCOPED_TRACE(mode);
    fs::permissions(templ, static_cast<fs::perms>(mode));
    const mode_t before = ::umask(0);
    PrintResult result = printInvoice(session, request(), PrintMode::Show);
    ::umask(before);
    ASSERT_TRUE(result.filled) << ::testing::PrintToString(messages());
    EXPECT_EQ(static_cast<unsigned>(fs::status(result.copy).permissions()) & 0777u, 0600u);
  }
}

TEST_F(InvoicePrint, DataLookingLikeAFormulaStaysText) {
  change("mas", "code", "A00001", {{"name", "=HYPERLINK(\"http://x\",\"pay\")"}});
  change("twslh", "unq", "000001", {{"remark", "=1+1"}});
  auto x = filled(printInvoice(session, request(), PrintMode::Show));
  EXPECT_EQ(x->namedtext("pname"), "=HYPERLINK(\"http://x\",\"pay\")");
  EXPECT_EQ(x->namedtext("REMARK"), "=1+1");
  EXPECT_FALSE(x->isformula("Y9"));   // pname's cell
  EXPECT_FALSE(x->isformula("Y35"));  // REMARK's cell
  // The printed sheet's own formulas are still formulas.
  ASSERT_TRUE(x->selectsheet("sheet1"));
  EXPECT_TRUE(x->isformula("B7"));  // the party's name
}

// The template with the defined names `names` taken out.
void dropNames(const fs::path& templ, const std::vector<std::string>& names) {
  report::XlsxPackage pkg = report::XlsxPackage::read(templ);
  std::string wb = pkg.part("xl/workbook.xml");
  for (const std::string& n : names) {
    const std::size_t at = wb.find("<definedName name=\"" + n + "\">");
    ASSERT_NE(at, std::string::npos) << n;
    wb.erase(at, wb.find("</definedName>", at) + 14 - at);
  }
  pkg.set("xl/workbook.xml", wb);
  pkg.write(templ);
}

TEST_F(InvoicePrint, OptionalNamesMayBeMissingARequiredOneIsReported) {
  const fs::path templ = tmp.dir / "formats" / "DTINVG.xlsx";
  // A template of an older making: without the tax invoice's further names
  // and without ITEMROWS, it still prints.
  dropNames(templ, {"GSTIN", "ewaybn", "VEHNo", "pgsTIN", "CESS", "AGTNAME", "JOBNO", "VEHICLE",
                    "HYPO1", "HYPO2", "COMPCITY", "CSTATE", "CSTCODE", "PSTATE", "PSTCODE", "POS", "RCM",
                    "ITEMROWS"});
  PrintResult result;
  // Mobile books write HYPO1 and HYPO2, spare-parts books JOBNO and VEHICLE,
  // each when present.
  for (double type : {1.0, 5.0}) {
    change("bk", "code", "S01", {{"bktype", type}});
    result = printInvoice(session, request(), PrintMode::Show);
    EXPECT_TRUE(result.filled) << type;
    EXPECT_TRUE(messages().empty()) << type;
  }
  dropNames(templ, {"BN"});
  ui.calls.clear();
  result = printInvoice(session, request(), PrintMode::Show);
  EXPECT_FALSE(result.filled);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("ORV::Error: Print template " + templ.string()), std::string::npos);
  EXPECT_NE(messages()[0].find("\"BN\""), std::string::npos) << messages()[0];
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
}

TEST_F(InvoicePrint, TwoRunsMakeTwoCopiesThatBothStay) {
  PrintResult a = printInvoice(session, request(), PrintMode::Show);
  PrintResult b = printInvoice(session, request(), PrintMode::Show);
  EXPECT_NE(a.copy, b.copy);
  EXPECT_TRUE(fs::exists(a.copy));
  EXPECT_TRUE(fs::exists(b.copy));
  // The template itself is untouched.
  report::xlobj t(session, report::CompanyHeading{});
  ASSERT_TRUE(t.openfile((tmp.dir / "formats" / "DTINVG.xlsx").string()));
  EXPECT_EQ(t.namedtext("pname"), "");
}

std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  if (runProgram({"pdftotext", "-layout", pdf, out}) != 0) return {};
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(InvoicePrint, PrintedInvoiceBecomesAPdfHoldingItsParticulars) {
  if (findProgram("soffice").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // A template of an installation's own whose data sheet is left visible:
  // printing still prints the printed sheet alone.
  const fs::path templ = tmp.dir / "formats" / "DTINVG.xlsx";
  report::XlsxPackage pkg = report::XlsxPackage::read(templ);
  std::string wb = pkg.part("xl/workbook.xml");
  ASSERT_NE(wb.find(" state=\"hidden\""), std::string::npos);
  wb.erase(wb.find(" state=\"hidden\""), std::string(" state=\"hidden\"").size());
  pkg.set("xl/workbook.xml", wb);
  pkg.write(templ);
  PrintResult result = printInvoice(session, request(), PrintMode::Print);
  ASSERT_TRUE(result.filled) << ::testing::PrintToString(messages());
  ASSERT_FALSE(result.pdf.empty()) << "conversion failed";
  if (!result.spooled) {
    // No printer here: the PDF is shown, with a note saying why.
    ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument)[0].text, result.pdf);
  }
  if (findProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::string text = pdfText(result.pdf);
  for (const std::string& want :
       {std::string("DEMO TRADERS"), std::string("A/15"), std::string("ANAND MOBILE CENTRE"),
        std::string("SHOP 4, FC ROAD"), std::string("MOBILE HANDSET BASIC"),
        std::string("FAST CHARGER 20W"), std::string("85171300"), std::string("GST 12%"),
        std::string("TAX FREE"), std::string("4,050.00"), std::string("FOUR THOUSAND FIFTY ONLY"),
        std::string("Duplicate")}) {
    EXPECT_NE(text.find(want), std::string::npos) << want << " not in:\n" << text;
  }
  // The data sheet is not printed.
  EXPECT_EQ(text.find("AWORD"), std::string::npos);

  // The demo's sales book as it is made (not a GST book) prints through the
  // company's other invoice template, tax summary included.
  change("bk", "code", "S01", {{"gstbook", 0.0}});
  EXPECT_EQ(fs::path(templateFor(session, request())).filename(), "DTINV.xlsx");
  PrintResult plain = printInvoice(session, request(), PrintMode::Print);
  ASSERT_FALSE(plain.pdf.empty());
  const std::string plainText = pdfText(plain.pdf);
  for (const char* want : {"A/15", "ANAND MOBILE CENTRE", "MOBILE HANDSET BASIC", "GST 12%", "360.00",
                           "FOUR THOUSAND FIFTY ONLY"}) {
    EXPECT_NE(plainText.find(want), std::string::npos) << want << " not in:\n" << plainText;
  }
}

}  // namespace
}  // namespace orv::programs::print::testing
