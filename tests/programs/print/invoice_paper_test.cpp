// Invoices on paper: a long invoice prints every line (the template's item
// rows grow with it and run onto a second page under the repeated heading),
// its printed gross is the sum of its printed amounts, the tax invoice
// carries every particular a GST invoice must show, and templates the fill
// cannot use are refused with a reason.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "invoice_fixture.h"
#include "lib/words.h"
#include "programs/accounts/demo_documents.h"
#include "programs/print/invoice_print.h"
#include "programs/print/print_run.h"
#include "report/xlsx_package.h"
#include "support/pdf.h"

namespace orv::programs::print::testing {
namespace {

// An amount as the templates print it (#,##0.00).
std::string grouped(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
  std::string digits(buf);
  std::string whole = digits.substr(0, digits.find('.'));
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return (v < 0 ? "-" : "") + out + digits.substr(digits.find('.'));
}

// With ORV_KEEP_PDF naming a folder, the PDF is kept there for a person to look at.
void keep(const std::string& pdf, const std::string& as) {
  if (const char* folder = std::getenv("ORV_KEEP_PDF")) {
    fs::copy_file(pdf, fs::path(folder) / as, fs::copy_options::overwrite_existing);
  }
}

std::string collapsed(const std::string& text) {
  std::istringstream in(text);
  std::string out, w;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

class InvoicePaper : public DemoInvoice {
 protected:
  InvoicePrintRequest request() {
    InvoicePrintRequest r;
    r.bookCode = "S01";
    r.unq = "000001";
    return r;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
};

TEST_F(InvoicePaper, FourteenLinesPrintWholeOverTwoPagesWithTheirSum) {
  if (!orv::testing::pdfToolsPresent()) GTEST_SKIP() << "LibreOffice or poppler-utils missing";
  // Eleven more lines, each with two description rows: 3 + 11 lines and
  // 42 rows of the item grid, more than one page holds.
  double gross = 3600;
  for (int k = 4; k <= 14; ++k) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "LINE %02d OF 14", k);
    const std::string n = std::to_string(k);
    add("twsll", {{"unq", "000001"}, {"eunq", std::string(9 - n.size(), '0') + n}, {"f_mprd", "E00001"},
                  {"f_mstcat", "T01"}, {"qty", static_cast<double>(k)}, {"rate", 10.0},
                  {"amt", 10.0 * k}, {"strate", 18.0}, {"desa", tag}, {"desb", "IN BLACK"}});
    gross += 10.0 * k;
  }
  PrintResult result = printInvoice(session, request(), PrintMode::Print);
  ASSERT_TRUE(result.filled) << ::testing::PrintToString(messages());
  ASSERT_FALSE(result.pdf.empty());
  keep(result.pdf, "fourteen_lines.pdf");
  const auto pages = orv::testing::pdfPages(result.pdf);
  ASSERT_GE(pages.size(), 2u);
  std::string all;
  for (const auto& p : pages) all += p + "\n";
  for (const char* first : {"MOBILE HANDSET BASIC", "MOBILE CHARGER", "FAST CHARGER 20W", "EARPHONES WIRED"}) {
    EXPECT_NE(all.find(first), std::string::npos) << first;
  }
  for (int k = 4; k <= 14; ++k) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "LINE %02d OF 14", k);
    EXPECT_NE(all.find(tag), std::string::npos) << tag << " not printed";
    EXPECT_NE(all.find(grouped(10.0 * k)), std::string::npos) << grouped(10.0 * k);
  }
  // The gross printed is the sum of every line's amount (4,590.00), and
  // comes after the last line.
  const std::size_t grossAt = collapsed(all).find("Gross Amount " + grouped(gross));
  EXPECT_NE(grossAt, std::string::npos) << all;
  EXPECT_GT(grossAt, collapsed(all).find("LINE 14 OF 14"));
  // The invoice has no due date: the line shows none, not the blank date's dashes.
  {
    const std::size_t due = all.find("Due Date");
    ASSERT_NE(due, std::string::npos);
    const std::string rest = all.substr(due + 8, all.find('\n', due) - due - 8);
    EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos) << "Due Date" << rest;
  }
  // The heading repeats on the second page; the totals are not cut off.
  const std::string second = collapsed(pages[1]);
  EXPECT_NE(second.find("DEMO TRADERS"), std::string::npos) << second;
  EXPECT_NE(second.find("Description of Goods"), std::string::npos) << second;
  // The header's net (the fixture does not total the added lines) follows.
  EXPECT_GT(collapsed(all).find("Net Amount " + grouped(4050)), grossAt) << all;
  EXPECT_EQ(all.find("###"), std::string::npos) << "an amount does not fit its column:\n" << all;
  EXPECT_NE(collapsed(all).find("Authorised Signatory"), std::string::npos);
}

TEST_F(InvoicePaper, AFewLinesHideTheUnusedItemRows) {
  PrintResult result = printInvoice(session, request(), PrintMode::Show);
  ASSERT_TRUE(result.filled) << ::testing::PrintToString(messages());
  const std::string sheet = report::XlsxPackage::read(result.copy).part("xl/worksheets/sheet2.xml");
  // Three lines and one description row fill rows 14 to 17; 18 on are hidden.
  auto rowTag = [&](int r) {
    const std::size_t at = sheet.find("<row r=\"" + std::to_string(r) + "\"");
    return at == std::string::npos ? std::string() : sheet.substr(at, sheet.find('>', at) - at);
  };
  EXPECT_EQ(rowTag(17).find("hidden"), std::string::npos) << rowTag(17);
  EXPECT_NE(rowTag(18).find("hidden=\"1\""), std::string::npos) << rowTag(18);
  EXPECT_NE(rowTag(213).find("hidden=\"1\""), std::string::npos) << rowTag(213);
  EXPECT_EQ(rowTag(214).find("hidden"), std::string::npos) << rowTag(214);  // the gross
  // Quantities are number cells of the data sheet.
  const std::string data = report::XlsxPackage::read(result.copy).part("xl/worksheets/sheet1.xml");
  const std::size_t d52 = data.find("<c r=\"D52\"");
  ASSERT_NE(d52, std::string::npos);
  const std::string cell = data.substr(d52, data.find("</c>", d52) - d52);
  EXPECT_EQ(cell.find("inlineStr"), std::string::npos) << cell;
  EXPECT_NE(cell.find("<v>3</v>"), std::string::npos) << cell;
}

TEST_F(InvoicePaper, TemplatesThatCannotHoldTheDocumentAreRefusedWithTheirName) {
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // gives the template path to print from
    const char* says;
  };
  const fs::path templ = tmp.dir / "formats" / "DTINVG.xlsx";
  const Case cases[] = {
      {"an Excel 97-2003 template",
       [&] {
         const fs::path old = tmp.dir / "formats" / "OWN.XLS";
         std::ofstream(old) << "not a zip";
         return old.string();
       },
       "save it as an Excel workbook (.xlsx)"},
      {"item rows fewer than the document's",
       [&] {
         report::XlsxPackage pkg = report::XlsxPackage::read(templ);
         std::string wb = pkg.part("xl/workbook.xml");
         const std::string from = "sheet1!$14:$213";
         wb.replace(wb.find(from), from.size(), "sheet1!$14:$15");
         pkg.set("xl/workbook.xml", wb);
         const fs::path small = tmp.dir / "formats" / "SMALL.xlsx";
         pkg.write(small);
         return small.string();
       },
       "shows 2 item rows and the document fills 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.calls.clear();
    const std::string path = c.prepare();
    change("bk", "code", "S01", {{"filename", path}, {"gstbook", 0.0}});
    ASSERT_EQ(templateFor(session, request()), path);
    PrintResult result = printInvoice(session, request(), PrintMode::Print);
    EXPECT_FALSE(result.filled);
    EXPECT_TRUE(result.pdf.empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(path), std::string::npos) << messages()[0];
    EXPECT_NE(messages()[0].find(c.says), std::string::npos) << messages()[0];
    EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  }
}

struct NamedCase {
  const char* name;
  const char* want;
};

TEST_F(InvoicePaper, GstParticularsOfBothPartiesAndThePlaceOfSupply) {
  struct Case {
    const char* what;
    const char* account;
    std::vector<NamedCase> named;
  };
  // KAPOOR DISTRIBUTORS is in Delhi: the supply is inter-state.
  const Case cases[] = {
      {"buyer in the company's state", "A00001",
       {{"COMPCITY", "PUNE"}, {"CSTATE", "MAHARASHTRA"}, {"CSTCODE", "27"}, {"PSTATE", "MAHARASHTRA"},
        {"PSTCODE", "27"}, {"POS", "MAHARASHTRA (27)"}, {"RCM", "No"}, {"pgsTIN", "27AABFA5123K1ZO"}}},
      {"buyer in another state", "K00001",
       {{"CSTATE", "MAHARASHTRA"}, {"PSTATE", "DELHI"}, {"PSTCODE", "07"}, {"POS", "DELHI (07)"},
        {"pgsTIN", "07AAGFK4455R1ZO"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change("twslh", "unq", "000001", {{"f_mas", c.account}});
    PrintResult result = printInvoice(session, request(), PrintMode::Show);
    ASSERT_TRUE(result.filled) << ::testing::PrintToString(messages());
    report::xlobj x(session, report::CompanyHeading{});
    ASSERT_TRUE(x.openfile(result.copy));
    for (const NamedCase& n : c.named) EXPECT_EQ(x.namedtext(n.name), n.want) << n.name;
  }
  // The tax summary carries each category's rates: halves of the rate as
  // SGST and CGST within the state (GST 12% is the first row by name).
  report::xlobj x(session, report::CompanyHeading{});
  change("twslh", "unq", "000001", {{"f_mas", "A00001"}});
  ASSERT_TRUE(x.openfile(printInvoice(session, request(), PrintMode::Show).copy));
  ASSERT_TRUE(x.selectsheet("hdata"));
  const NamedCase cells[] = {{"R64", "GST 12%"}, {"AN64", "6"}, {"AO64", "6"}, {"AP64", ""},
                             {"R65", "GST 18%"}, {"AN65", "9"}, {"AO65", "9"},
                             {"R66", "TAX FREE"}, {"AN66", ""}};
  for (const NamedCase& c : cells) EXPECT_EQ(x.celltext(c.name), c.want) << c.name;
}

// The demo installation as `orv-admin demo` makes it, documents posted.
class DemoCompanyInvoice : public ::testing::Test {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    ::orv::programs::accounts::openDemoCompany(session, tmp.str());
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  orv::testing::TempDir tmp{"orv_demo_print"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(DemoCompanyInvoice, FirstInvoiceShowsWhatATaxInvoiceMust) {
  if (!orv::testing::pdfToolsPresent()) GTEST_SKIP() << "LibreOffice or poppler-utils missing";
  InvoicePrintRequest r;
  r.bookCode = "S01";
  r.unq = "000001";
  PrintResult result = printInvoice(session, r, PrintMode::Print);
  ASSERT_TRUE(result.filled);
  ASSERT_FALSE(result.pdf.empty());
  keep(result.pdf, "demo_invoice_1.pdf");
  std::string all;
  for (const auto& p : orv::testing::pdfPages(result.pdf)) all += p + "\n";
  const std::string text = collapsed(all);

  engine::Table& headers = *session.workspace().byAlias("twslh");
  ASSERT_TRUE(rows::find(headers, {{"unq", "000001"}}));
  const double net = headers.number("netamt");
  std::vector<std::string> wants = {
      // the supplier
      "DEMO TRADERS", "12 MARKET ROAD", "PUNE, State: MAHARASHTRA (Code 27)", "GSTIN: 27AAPFU0939F1ZV",
      "TAX INVOICE",
      // the buyer, with its own GSTIN, state and code
      "ANAND MOBILE CENTRE", "SHOP 4, FC ROAD", "SHIVAJINAGAR", "State: MAHARASHTRA (Code 27)",
      "GSTIN: 27AABFA5123K1ZO",
      // number, date, place of supply, reverse charge
      "Invoice No. 1", "Place of Supply MAHARASHTRA (27)", "Reverse Charge No",
      // the tax summary's headings and the total in figures and words
      "CGST % CGST SGST % SGST IGST % IGST", "Net Amount " + grouped(net),
      "Rupees " + collapsed(amountInWords(net))};
  engine::Table& lines = *session.workspace().byAlias("twsll");
  int count = 0;
  for (std::uint32_t recno : rows::findAll(lines, {{"unq", "000001"}})) {
    lines.go(recno);
    ++count;
    engine::Table& products = *session.workspace().byAlias("prd");
    ASSERT_TRUE(rows::find(products, {{"code", lines.trimmed("f_mprd")}}));
    char qty[32];
    std::snprintf(qty, sizeof qty, "%g", lines.number("qty"));
    // Per line: HSN, quantity with its unit, rate, taxable value.
    wants.push_back(products.trimmed("name") + " " + products.trimmed("hsncode") + " " + qty + " PCS " +
                    grouped(lines.number("rate")));
    wants.push_back(grouped(lines.number("amt")));
  }
  EXPECT_EQ(count, 2);
  engine::Table& taxes = *session.workspace().byAlias("twslh2");
  for (std::uint32_t recno : rows::findAll(taxes, {{"unq", "000001"}})) {
    taxes.go(recno);
    if (taxes.number("tsale") == 0) continue;
    // Per category: taxable value, CGST rate and amount, SGST rate and amount.
    engine::Table& categories = *session.workspace().byAlias("stc");
    ASSERT_TRUE(rows::find(categories, {{"code", taxes.trimmed("f_mstcat")}}));
    const double half = categories.number("strate") / 2;
    wants.push_back(categories.trimmed("name") + " " + grouped(taxes.number("tsale")) + " " + grouped(half) +
                    " " + grouped(taxes.number("cgstamt")) + " " + grouped(half) + " " +
                    grouped(taxes.number("sgstamt")));
  }
  for (const std::string& w : wants) EXPECT_NE(text.find(w), std::string::npos) << w << "\nnot in:\n" << all;
  EXPECT_EQ(all.find("###"), std::string::npos) << "an amount does not fit its column";
}

TEST_F(DemoCompanyInvoice, UnregisteredBuyerIsBilledByTheParticularsOnTheDocument) {
  // MEHTA TELECOM has no GSTIN: the bill goes to the name and address the
  // document carries, which the demo copies from the party as the entry does.
  InvoicePrintRequest r;
  r.bookCode = "S01";
  r.unq = "000002";
  PrintResult result = printInvoice(session, r, PrintMode::Show);
  ASSERT_TRUE(result.filled);
  report::xlobj x(session, report::CompanyHeading{});
  ASSERT_TRUE(x.openfile(result.copy));
  const NamedCase named[] = {{"pname", "MEHTA TELECOM"}, {"padd1", "22 LAMINGTON ROAD"},
                             {"padd2", "GRANT ROAD"},     {"PCITY", "MUMBAI"},
                             {"PSTATE", "MAHARASHTRA"},   {"POS", "MAHARASHTRA (27)"}};
  for (const NamedCase& n : named) EXPECT_EQ(x.namedtext(n.name), n.want) << n.name;
}

TEST_F(DemoCompanyInvoice, DeliveryChallanPrintsItsNumberPartyAndLines) {
  if (!orv::testing::pdfToolsPresent()) GTEST_SKIP() << "LibreOffice or poppler-utils missing";
  engine::Table& challans = *session.workspace().byAlias("topenh");
  challans.goTop();
  ASSERT_FALSE(challans.eof());
  const std::string unq = challans.trimmed("unq");
  const std::string number = challans.trimmed("psno");
  ASSERT_FALSE(number.empty());
  InvoicePrintRequest r;
  r.bookCode = challans.trimmed("f_mbook");
  r.unq = unq;
  r.kind = "SIP";
  r.family = {"topenh", "topenl", "topnld", "topnh2"};
  PrintResult result = printInvoice(session, r, PrintMode::Print);
  ASSERT_TRUE(result.filled) << ::testing::PrintToString(ui.calls.size());
  ASSERT_FALSE(result.pdf.empty());
  keep(result.pdf, "demo_challan.pdf");
  std::string all;
  for (const auto& p : orv::testing::pdfPages(result.pdf)) all += p + "\n";
  const std::string text = collapsed(all);
  for (const std::string& w : {std::string("DELIVERY CHALLAN"), collapsed("Challan No. " + number),
                               std::string("ANAND MOBILE CENTRE"), std::string("SHOP 4, FC ROAD")}) {
    EXPECT_NE(text.find(w), std::string::npos) << w << "\nnot in:\n" << all;
  }
  EXPECT_EQ(all.find("###"), std::string::npos);
}

}  // namespace
}  // namespace orv::programs::print::testing
