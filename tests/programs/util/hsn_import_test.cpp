// The HSN code, GST category and price list import: the GST rate forms, the
// HSN and item code rules, the prices a row's MRP gives (net price and net
// tax-inclusive price included, as the price master stores a row), the stop
// rules and the rows passed over, on workbooks written by our own writer, by
// libxlsxwriter and by LibreOffice (.xlsx and .xls); the marks go into the
// copy "<name>-ok.xlsx" in `excel`, never into the user's file.
#include "programs/util/hsn_import.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/accounts.h"
#include "programs/print/outside_program.h"
#include "report/cell_reference.h"
#include "report/xlobj.h"
#include "support/test_company.h"

namespace orv::programs::util {
namespace {

using engine::Value;

// ---- the GST cell's rate forms

struct HsnRateCase {
  const char* name;
  // Kept as text and parsed to a Decimal, so that 0.025 is exact and not the nearest binary
  // fraction.
  const char* cell;
  const char* percent;
};
void PrintTo(const HsnRateCase& c, std::ostream* os) { *os << c.name; }

// One rate can be written in several ways: 18 may come as 0.18, 0.09, 9 or 18, and 5 also as 500.
// Halves are doubled, so 6, 9 and 14 mean 12, 18 and 28 and are not rates of their own. Values
// that fit none of the forms, such as 3, 0 and 0.5, stay as they are.
const HsnRateCase kHsnRates[] = {
    {"Fraction5", "0.05", "5"},        {"Fraction12", "0.12", "12"},     {"Fraction18", "0.18", "18"},
    {"Fraction28", "0.28", "28"},      {"HalfFraction5", "0.025", "5"},  {"HalfFraction12", "0.06", "12"},
    {"HalfFraction18", "0.09", "18"},  {"HalfFraction28", "0.14", "28"}, {"Half5", "2.5", "5"},
    {"Half12", "6", "12"},             {"Half18", "9", "18"},            {"Half28", "14", "28"},
    {"Hundredfold5", "500", "5"},      {"Hundredfold12", "1200", "12"},  {"HalfPercentBackAgain", "0.5", "0.5"},
    {"Zero", "0", "0"},                {"Three", "3", "3"},              {"Twelve", "12", "12"},
    {"TwentyEightStays", "28", "28"},
};

class HsnImportRates : public ::testing::TestWithParam<HsnRateCase> {};

TEST_P(HsnImportRates, GstCellBecomesItsPercentage) {
  const Decimal got = gstPercent(*Decimal::parse(GetParam().cell));
  EXPECT_EQ(got, *Decimal::parse(GetParam().percent)) << got.text();
}

INSTANTIATE_TEST_SUITE_P(Forms, HsnImportRates, ::testing::ValuesIn(kHsnRates),
                         [](const auto& i) { return std::string(i.param.name); });

// The price is the MRP without its tax, rounded to two decimals, and the tax is what is left. For
// 100 at 12 per cent, 100 / 1.12 = 89.2857 gives 89.29 and leaves 10.71.
TEST(HsnImportPrices, MrpGivesPriceAndTaxToThePaisa) {
  const struct {
    const char *mrp, *rate, *sprice, *sv;
  } cases[] = {{"118", "18", "100", "18"}, {"105", "5", "100", "5"}, {"100", "12", "89.29", "10.71"},
               {"99.99", "28", "78.12", "21.87"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mrp) + " at " + c.rate);
    const HsnPrices p = pricesFromMrp(*Decimal::parse(c.mrp), *Decimal::parse(c.rate));
    EXPECT_EQ(p.sprice, *Decimal::parse(c.sprice)) << p.sprice.text();
    EXPECT_EQ(p.sv, *Decimal::parse(c.sv)) << p.sv.text();
    // Price and tax must add up to the MRP exactly. For 99.99 at 28 per cent that is 78.12 +
    // 21.87, with no paisa lost to rounding.
    EXPECT_EQ(p.sprice + p.sv, *Decimal::parse(c.mrp));
  }
}

// ---- whole runs on workbooks

// A cell of a fixture sheet: a number given by its text, a text, or none.
struct HsnCell {
  enum Kind { None, Number, Text } kind = None;
  // Numbers are kept as text too, so that the same fixture can be written to a CSV unchanged. An
  // empty cell has an empty value and leaves a gap between the commas.
  std::string value;
};
HsnCell num(const char* v) { return {HsnCell::Number, v}; }
HsnCell txt(const char* v) { return {HsnCell::Text, v}; }
const HsnCell kNone{};
using HsnRow = std::vector<HsnCell>;  // columns A (item), B (HSN), C (GST), D (MRP)

// One run: the rows of the sheet, and what product AB12, its price rows and the list of skipped
// rows must look like afterwards.
struct HsnRunCase {
  const char* name;
  HsnRunKind kind;
  std::vector<HsnRow> rows;  // from row 2
  // Product AB12 afterwards (its category starts as G12, its HSN blank).
  const char* hsn;
  const char* category;
  const char* sprice;  // its price rows' sprice ("" for unchanged)
  const char* sv;
  // Marked and skipped do not exclude each other: a row with an empty MRP is marked for its HSN
  // and category and still listed for its price.
  bool marked;         // row 2 marked "Ok" (and AB12 ticked)
  const char* skipped; // a part of the reason listed for row 2, "" for none
};
void PrintTo(const HsnRunCase& c, std::ostream* os) { *os << c.name; }

// A valid row for the other product. It follows a row that is passed over, which shows that the
// run goes on, and it gives the run an update, so that a marked copy exists in which row 2 can be
// seen to be blank.
const HsnRow kAnother = {txt("CD34"), txt("8471"), num("18"), num("236")};

// Rates 3 and 0 change the category but leave the prices. In the cases that end the run, the
// second row is a good one for AB12, so an unchanged AB12 proves that it was not reached. A price
// list run ignores the HSN and the rate of the sheet: with 18 in the GST cell, an MRP of 112 is
// still split at the 12 per cent of the product's category G12, into 100 and 12.
const HsnRunCase kHsnRuns[] = {
    {"FractionRateAt18", HsnRunKind::Hsn, {{txt("AB12"), txt("H3004"), num("0.18"), num("118")}},
     "3004", "G18", "100", "18", true, ""},
    {"WholeRateAt5", HsnRunKind::Hsn, {{txt("AB12"), txt("h3004"), num("5"), num("105")}},
     "3004", "G05", "100", "5", true, ""},
    {"Rate3KeepsPrices", HsnRunKind::Hsn, {{txt("AB12"), txt("3004"), num("3"), num("103")}},
     "3004", "G03", "", "", true, ""},
    {"Rate0KeepsPrices", HsnRunKind::Hsn, {{txt("AB12"), txt("3004"), num("0"), num("100")}},
     "3004", "G00", "", "", true, ""},
    {"HsnNumberGetsItsLeadingZero", HsnRunKind::Hsn, {{txt("AB12"), num("401"), num("0.05"), num("105")}},
     "0401", "G05", "100", "5", true, ""},
    {"ItemCodeMatchedTrimmedAndAnyCase", HsnRunKind::Hsn, {{txt("ab12"), txt("3004"), num("9"), num("118")}},
     "3004", "G18", "100", "18", true, ""},
    {"TextInTheGstCellIsListed", HsnRunKind::Hsn, {{txt("AB12"), txt("3004"), txt("N/A"), num("118")}, kAnother},
     "", "G12", "", "", false, "ERROR IN GST TYPE"},
    {"RateNoCategoryHasIsListedNotBlanked", HsnRunKind::Hsn,
     {{txt("AB12"), txt("3004"), num("7"), num("107")}, kAnother}, "", "G12", "", "", false, "rate 7"},
    {"HsnOfTooManyDigitsIsListed", HsnRunKind::Hsn,
     {{txt("AB12"), txt("H123456789"), num("18"), num("118")}, kAnother}, "", "G12", "", "", false, "2 to 8 digits"},
    {"EmptyMrpKeepsPricesAndIsListed", HsnRunKind::Hsn, {{txt("AB12"), txt("3004"), num("18"), kNone}},
     "3004", "G18", "", "", true, "MRP"},
    {"UnknownItemIsListed", HsnRunKind::Hsn, {{txt("ZZ99"), txt("3004"), num("18"), num("118")}, kAnother},
     "", "G12", "", "", false, "ZZ99"},
    {"EmptyItemCodeEndsTheRun", HsnRunKind::Hsn,
     {{kNone, txt("3004"), num("18"), num("118")}, {txt("AB12"), txt("3004"), num("18"), num("118")}},
     "", "G12", "", "", false, ""},
    {"EmptyHsnEndsTheRun", HsnRunKind::Hsn,
     {{txt("CD34"), kNone, num("18"), num("118")}, {txt("AB12"), txt("3004"), num("18"), num("118")}},
     "", "G12", "", "", false, ""},
    {"PriceListAtTheProductsOwnRate", HsnRunKind::PriceList, {{txt("AB12"), txt("3004"), num("18"), num("112")}},
     "", "G12", "100", "12", true, ""},
    {"PriceListEndsAtAnEmptyMrp", HsnRunKind::PriceList,
     {{txt("CD34"), kNone, kNone, kNone}, {txt("AB12"), kNone, kNone, num("112")}}, "", "G12", "", "", false, ""},
};

enum class HsnWriter { Ours, LibXlsxWriter, LibreOfficeXlsx, LibreOfficeXls };
// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
std::string writerName(HsnWriter w) {
  switch (w) {
    case HsnWriter::Ours: return "Ours";
    case HsnWriter::LibXlsxWriter: return "LibXlsxWriter";
    case HsnWriter::LibreOfficeXlsx: return "LibreOfficeXlsx";
    case HsnWriter::LibreOfficeXls: return "LibreOfficeXls";
  }
  return "?";
}

void PrintTo(HsnWriter w, std::ostream* os) { *os << writerName(w); }

const std::vector<std::string> kHsnHeadings = {"Part No", "HSN", "GST", "MRP"};

// The headings take row 1, so the first row of a case is row 2 of the sheet, the row that the
// reasons and marks are checked against.
std::vector<HsnRow> withHeadings(const std::vector<HsnRow>& rows) {
  std::vector<HsnRow> all{{txt("Part No"), txt("HSN"), txt("GST"), txt("MRP")}};
  all.insert(all.end(), rows.begin(), rows.end());
  return all;
}

void writeOurs(const std::filesystem::path& file, const std::vector<HsnRow>& rows, Session& session) {
  report::xlobj x(session, data::companyGlobals(session));
  // A failed assertion in a helper like this leaves only the helper; the test goes on and then
  // stops when the workbook does not load.
  ASSERT_TRUE(x.openfile(file.string()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const HsnCell& cell = rows[r][c];
      // Both counts start at 0 here and at 1 in the sheet, so r = 0 and c = 0 give A1.
      const std::string ref = report::colno(static_cast<long>(c) + 1) + std::to_string(r + 1);
      if (cell.kind == HsnCell::Number) x.setvalue(ref, Value(std::stod(cell.value)));
      // Empty cells are not written at all, so the import meets cells that are truly missing.
      if (cell.kind == HsnCell::Text) x.setvalue(ref, Value(cell.value));
    }
  x.save();
}

void writeLibXlsxWriter(const std::filesystem::path& file, const std::vector<HsnRow>& rows) {
  lxw_workbook* wb = workbook_new(file.c_str());
  ASSERT_NE(wb, nullptr);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const HsnCell& cell = rows[r][c];
      // libxlsxwriter counts rows and columns from 0, so the indexes go in without a shift.
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      if (cell.kind == HsnCell::Number) worksheet_write_number(ws, row, col, std::stod(cell.value), nullptr);
      if (cell.kind == HsnCell::Text) worksheet_write_string(ws, row, col, cell.value.c_str(), nullptr);
    }
  // Closing writes the file and frees the workbook, so wb must not be used after this.
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// A CSV converted by LibreOffice, as a user saves a list typed into Calc.
// Returns "" when it is done, else why not.
std::string writeLibreOffice(const std::filesystem::path& file, const std::vector<HsnRow>& rows) {
  // LibreOffice names the sheet of a CSV after the file.
  const std::filesystem::path csv = file.parent_path() / "Sheet1.csv";
  // The converter keeps the base name of the CSV and changes only the extension; the result is
  // renamed to the wanted file afterwards.
  const std::filesystem::path made = file.parent_path() / ("Sheet1" + file.extension().string());
  {
    // The inner block closes the stream, so the CSV is complete on disk before soffice reads it.
    std::ofstream out(csv);
    for (const HsnRow& row : rows) {
      // Values are written without quoting, so a fixture value must hold no comma, quote or line
      // break. A CSV has no cell types either: the text 3004 can arrive as a number, and the
      // import has to give the same result.
      for (std::size_t c = 0; c < row.size(); ++c) out << (c ? "," : "") << row[c].value;
      out << "\n";
    }
  }
  // A profile of its own keeps the conversion apart from a LibreOffice that is already running
  // under the user's profile.
  const std::filesystem::path profile = file.parent_path() / "lo-profile";
  const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                              " --headless --convert-to " + file.extension().string().substr(1) + " --outdir '" +
                              file.parent_path().string() + "' '" + csv.string() + "' >/dev/null 2>&1";
  // The exit status alone is not relied on; the converted file must exist as well.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(made)) return "conversion failed: " + command;
  std::filesystem::rename(made, file);
  std::filesystem::remove(csv);
  return {};
}

// Each test gets a fresh company with two products and the price rows of one of them. The test
// writes a workbook into the company's directory, imports it, and reads the tables back through
// product() and priceRows(). Like the other fixtures, it declares the session last because it
// depends on the two members before it.
class HsnImportRuns : public ::testing::TestWithParam<std::tuple<HsnRunCase, HsnWriter>> {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    auto add = [&](const char* alias, const masters::RowValues& row) {
      engine::Table& t = masters::openMaster(session, alias);
      t.appendRecord(row);
      t.flush();
    };
    // G18 and G99 both carry the rate 18, and the expected result is G18. No category has the rate
    // 7, which one of the cases relies on.
    for (const auto& [code, rate] : std::vector<std::pair<const char*, double>>{
             {"G12", 12}, {"G05", 5}, {"G18", 18}, {"G28", 28}, {"G03", 3}, {"G00", 0}, {"G99", 18}})
      add("stc", {{"code", Value(code)}, {"name", Value(std::string("GST ") + code)}, {"strate", Value(rate)}});
    add("prd", {{"code", Value("000001")}, {"name", Value("SYRUP")}, {"icode", Value("AB12")},
                {"f_mstcat", Value("G12")}, {"tik", Value("")}});
    // The laptop starts with a tick, so a run that leaves it out must be seen to clear it.
    add("prd", {{"code", Value("000002")}, {"name", Value("LAPTOP")}, {"icode", Value("CD34")},
                {"f_mstcat", Value("G12")}, {"tik", Value("#")}});
    // Two price rows of the syrup (two dates), one with a scheme less.
    for (const auto& [code, date, less] : std::vector<std::tuple<const char*, const char*, double>>{
             {"000000001", "20240401", 0}, {"000000002", "20240901", 2}})
      add("rate", {{"code", Value(code)}, {"f_mprd", Value("000001")}, {"f_mpack", Value("001")},
                   {"effdate", Value(date)}, {"f_mstcat", Value("G12")}, {"sprice", Value(50.0)},
                   {"sv", Value(6.0)}, {"svatpaid", Value(56.0)}, {"schless", Value(less)},
                   {"netprice", Value(50.0 - less)}, {"netsv", Value(56.0 - less)}, {"mrp", Value(56.0)}});
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The order has to be set before seek, which looks the code up in that order. A product that is
  // not found fails the test.
  engine::Record product(const char* code) {
    engine::Table& t = masters::openMaster(session, "prd");
    t.setOrder("code");
    EXPECT_TRUE(t.seek(code));
    return t.record();
  }
  // Walks the whole table, so the rows of both dates are checked and not just the latest one.
  std::vector<engine::Record> priceRows() {
    engine::Table& t = masters::openMaster(session, "rate");
    t.setOrder("");
    std::vector<engine::Record> out;
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.record());
    return out;
  }

  orv::testing::TestCompany company{"orv_hsnimport"};
  ScriptedUi ui;
  Session session{ui};
};

Decimal stored(const engine::Record& r, const char* field) { return Decimal::ofStored(r.text(field)); }

TEST_P(HsnImportRuns, RowUpdatesTheProductAndItsPricesOrIsListed) {
  const auto& [c, writer] = GetParam();
  // Only the old format changes the extension of the input; the marked copy is an .xlsx file in
  // either case.
  const bool binary = writer == HsnWriter::LibreOfficeXls;
  const std::filesystem::path file = company.dir / (std::string("items") + (binary ? ".xls" : ".xlsx"));
  const std::vector<HsnRow> rows = withHeadings(c.rows);
  switch (writer) {
    case HsnWriter::Ours: writeOurs(file, rows, session); break;
    case HsnWriter::LibXlsxWriter: writeLibXlsxWriter(file, rows); break;
    case HsnWriter::LibreOfficeXlsx:
    case HsnWriter::LibreOfficeXls: {
      // Without LibreOffice only the cases of its two writers are skipped; the others still run.
      if (print::findProgram("soffice").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
      const std::string why = writeLibreOffice(file, rows);
      ASSERT_TRUE(why.empty()) << why;
      break;
    }
  }
  // The bytes are read before the import, to be compared with the file afterwards.
  std::ifstream before(file, std::ios::binary);
  const std::string userBytes((std::istreambuf_iterator<char>(before)), {});

  HsnWorkbook wb = HsnWorkbook::load(file, company.dir / "excel");
  ASSERT_EQ(wb.outcome, HsnWorkbook::Outcome::Loaded) << wb.reason;
  EXPECT_EQ(wb.headings, kHsnHeadings);
  std::vector<std::string> shown;
  // The numbers are the columns of item code, HSN, GST and MRP, which the fixtures put in A to D.
  const HsnRun run = runHsnImport(session, wb, {1, 2, 3, 4}, c.kind, [&](const std::string& p) { shown.push_back(p); });
  ASSERT_FALSE(run.refused) << run.refusal;

  const engine::Record syrup = product("000001");
  EXPECT_EQ(syrup.trimmed("hsncode"), c.hsn);
  EXPECT_EQ(syrup.trimmed("f_mstcat"), c.category);
  EXPECT_EQ(syrup.trimmed("tik"), c.marked ? "#" : "");
  EXPECT_EQ(stored(syrup, "maxstk"), Decimal::whole(c.marked ? 2 : 0));
  // The laptop's old tick is cleared by every run that it does not update.
  if (c.rows.size() < 2 || c.rows[1].front().value != "CD34" || c.kind != HsnRunKind::Hsn) {
    EXPECT_EQ(product("000002").trimmed("tik"), "");
  }

  for (const engine::Record& r : priceRows()) {
    SCOPED_TRACE(r.trimmed("code"));
    const Decimal less = stored(r, "schless");
    // Without an expected price the row must still hold the 50 and the tax of 6 that SetUp gave
    // it.
    const Decimal sprice = *c.sprice ? *Decimal::parse(c.sprice) : Decimal::whole(50);
    const Decimal sv = *c.sv ? *Decimal::parse(c.sv) : Decimal::whole(6);
    EXPECT_EQ(stored(r, "sprice"), sprice);
    EXPECT_EQ(stored(r, "sv"), sv);
    // For an MRP of 118 at 18 per cent this is 100 + 18 = 118. The scheme does not lower it.
    EXPECT_EQ(stored(r, "svatpaid"), sprice + sv);
    // An invoice line takes netprice: it moves with the price.
    EXPECT_EQ(stored(r, "netprice"), sprice - less);
    // The scheme comes off the price but the tax stays whole: with 2 less, 100 gives a netprice of
    // 98 and a netsv of 98 + 18 = 116.
    EXPECT_EQ(stored(r, "netsv"), sprice - less + sv);
    EXPECT_EQ(r.trimmed("f_mstcat"), "G12") << "the row's own category stays";
  }

  const std::string reasons = hsnRunReport(run);
  // A position of 0 means that the report begins with the closing message, and the reasons come
  // after it.
  EXPECT_EQ(reasons.rfind(kHsnDone, 0), 0u);
  if (*c.skipped) {
    ASSERT_FALSE(run.skipped.empty());
    // Rows are reported as the user sees them in the sheet, with the headings as row 1.
    EXPECT_EQ(run.skipped.front().row, 2);
    EXPECT_NE(run.skipped.front().why.find(c.skipped), std::string::npos) << reasons;
  } else {
    EXPECT_TRUE(run.skipped.empty()) << reasons;
  }

  // The user's file is as it was; the marks are in the copy.
  std::ifstream after(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), userBytes);
  // A run that updated nothing leaves no copy and an empty path, so there is nothing more to read.
  if (run.updated == 0) {
    EXPECT_TRUE(run.marked.empty()) << "no copy without a mark";
    return;
  }
  EXPECT_EQ(run.marked, company.dir / "excel" / "items-ok.xlsx");
  report::WorkbookReader copy(run.marked);
  ASSERT_TRUE(copy.selectSheet("sheet1"));
  // The mark goes to column G in an HSN run and to column F in a price list run.
  const long markColumn = c.kind == HsnRunKind::Hsn ? 7 : 6;
  EXPECT_EQ(copy.cell(markColumn, 2).asText(), c.marked ? "Ok" : "");
  // The copy still has the user's own content around the marks, starting with the first heading.
  EXPECT_EQ(copy.cell(1, 1).asText(), "Part No");
}

std::string hsnRunName(const ::testing::TestParamInfo<std::tuple<HsnRunCase, HsnWriter>>& i) {
  return std::string(std::get<0>(i.param).name) + "_" + writerName(std::get<1>(i.param));
}

// Each run case is combined with each writer, so the same rows must give the same result however
// the workbook was made. A name reads like FractionRateAt18_Ours.
INSTANTIATE_TEST_SUITE_P(Sheets, HsnImportRuns,
                         ::testing::Combine(::testing::ValuesIn(kHsnRuns),
                                            ::testing::Values(HsnWriter::Ours, HsnWriter::LibXlsxWriter,
                                                              HsnWriter::LibreOfficeXlsx,
                                                              HsnWriter::LibreOfficeXls)),
                         hsnRunName);

}  // namespace
}  // namespace orv::programs::util
