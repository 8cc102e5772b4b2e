// The HSN and price list import screen driven as a user drives it: the
// import buttons wait for a loaded workbook, each unreadable or unsuitable
// workbook says why and loads nothing, and two runs on one workbook mark
// one copy (G, then F) that opens after each run.
#include "forms/util/exclimporthsnpricelist_new.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <fstream>
#include <ostream>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "programs/stock/inventory_import.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"
#include "report/xlsx_package.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::util {
namespace {

using engine::Value;
namespace pu = programs::util;

// The one product starts in G12 with no HSN code, while the workbook gives its item code AB12 a
// rate of 18 percent. A successful import thus shows in two product fields, and a refused one
// leaves hsncode empty.
class HsnImportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    // Both tax categories must exist, since the import picks the product's new one by rate: 18.0
    // leads to G18.
    add("stc", {{"code", Value("G18")}, {"name", Value("GST 18")}, {"strate", Value(18.0)}});
    add("stc", {{"code", Value("G12")}, {"name", Value("GST 12")}, {"strate", Value(12.0)}});
    add("prd", {{"code", Value("000001")}, {"name", Value("SYRUP")}, {"icode", Value("AB12")},
                {"f_mstcat", Value("G12")}});
    add("rate", {{"code", Value("000000001")}, {"f_mprd", Value("000001")}, {"f_mpack", Value("001")},
                 {"f_mstcat", Value("G12")}, {"sprice", Value(50.0)}, {"svatpaid", Value(56.0)}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // A workbook of our writer: headings in row 1, one item in row 2.
  std::filesystem::path workbook(const std::string& name, const std::string& firstHeading = "Part No") {
    // The file lands in the test company's own folder, and the name given decides the name of the
    // marked copy later.
    const auto file = company.dir / name;
    report::xlobj x(session, data::companyGlobals(session));
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns a path.
    EXPECT_TRUE(x.openfile(file.string()));
    // An empty heading leaves A1 unwritten, which is how the "No Data found" case is made.
    if (!firstHeading.empty()) x.setvalue("A1", Value(firstHeading));
    x.setvalue("B1", Value("HSN"));
    x.setvalue("C1", Value("GST"));
    x.setvalue("D1", Value("MRP"));
    x.setvalue("A2", Value("AB12"));
    x.setvalue("B2", Value("H3004"));
    // The rate is written as a fraction, as a percent cell holds it; the import shows it as 18.00.
    x.setvalue("C2", Value(0.18));
    x.setvalue("D2", Value(118.0));
    // Saved before the path is returned, so callers can load, cut or rewrite the file at once.
    x.save();
    return file;
  }
  // Index 0 is the blank entry in each box, so 1 to 4 mean columns A to D and choose(s, 1, 2, 3,
  // 4) matches the headings written by workbook().
  void choose(exclimporthsnpricelist_new& s, int item, int hsn, int gst, int mrp) {
    s.cmbpartno->setCurrentIndex(item);
    s.cmbhsn->setCurrentIndex(hsn);
    s.cmbgst->setCurrentIndex(gst);
    s.cmbmrp->setCurrentIndex(mrp);
  }
  // Sets the code order before seeking, since the seek runs on the current order, and leaves the
  // table on that product. The value is trimmed, so an unfilled field compares equal to "".
  std::string productField(const char* field) {
    engine::Table& t = table("prd");
    t.setOrder("code");
    EXPECT_TRUE(t.seek("000001"));
    return t.trimmed(field);
  }

  orv::testing::TestCompany company{"orv_hsnimport_screen"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(HsnImportScreen, ImportsWaitForALoadedWorkbookAndTwoRunsMarkOneCopy) {
  exclimporthsnpricelist_new s(shell);
  orv::testing::showAndActivate(s);
  EXPECT_FALSE(s.cmdhsnimport->isEnabled());
  EXPECT_FALSE(s.cmdpricelist->isEnabled());
  EXPECT_TRUE(s.cmdload->hasFocus());

  // A nullopt answer plays the user closing the file dialog without a choice.
  ui.fileAnswers = {std::nullopt};
  EXPECT_FALSE(s.loadWorkbook());
  EXPECT_EQ(messages(), std::vector<std::string>{"No File Selected to Import Data"});
  EXPECT_FALSE(s.cmdhsnimport->isEnabled());

  const auto file = workbook("list.xlsx");
  ui.fileAnswers = {file.string()};
  ASSERT_TRUE(s.loadWorkbook());
  EXPECT_TRUE(s.cmdhsnimport->isEnabled());
  EXPECT_EQ(s.txtpath->text().toStdString(), programs::stock::shownPath(file.string()));
  ASSERT_EQ(s.cmbgst->count(), 5);  // a blank entry, then the four headings
  EXPECT_EQ(s.cmbgst->itemText(3).toStdString(), "GST");

  // Columns left unchosen: nothing is run.
  ui.calls.clear();
  // The run is called with a workbook loaded but all four boxes on their blank entry, so the
  // column check alone refuses it.
  EXPECT_TRUE(s.runImport(pu::HsnRunKind::Hsn).refused);
  EXPECT_EQ(messages(), std::vector<std::string>{"Choose the four columns"});
  EXPECT_EQ(productField("hsncode"), "");

  choose(s, 1, 2, 3, 4);
  // Earlier calls are dropped so that the messages and opened documents counted below belong to
  // this run only.
  ui.calls.clear();
  const pu::HsnRun first = s.runImport(pu::HsnRunKind::Hsn);
  EXPECT_EQ(messages(), std::vector<std::string>{"Process Updated"});
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).front().title, "ORVAlert");
  // The cell held "H3004"; the leading H is dropped before the code is stored.
  EXPECT_EQ(productField("hsncode"), "3004");
  // 0.18 becomes 18.00, which matches the strate of G18, so the product leaves G12.
  EXPECT_EQ(productField("f_mstcat"), "G18");
  // The progress text starts with the sheet row, 2, as row 1 holds the headings, and still shows
  // the HSN as the cell had it.
  EXPECT_EQ(s.txtprogress->text().toStdString(), "2, H3004,AB12,18.00");
  // The copy goes to the excel subfolder with "-ok" added to the stem: list.xlsx gives
  // list-ok.xlsx.
  const auto copy = company.dir / "excel" / "list-ok.xlsx";
  ASSERT_EQ(first.marked, copy);
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).front().text, copy.string());

  // The second run reuses the loaded workbook and the chosen columns, with no new load in between.
  EXPECT_FALSE(s.runImport(pu::HsnRunKind::PriceList).refused);
  EXPECT_EQ(s.txtprogress->text().toStdString(), "2, AB12");
  report::WorkbookReader marked(copy);
  ASSERT_TRUE(marked.selectSheet("sheet1"));
  // G2 comes from the first run and F2 from the second. Finding both in one file shows that the
  // second run added to the copy instead of making it afresh.
  EXPECT_EQ(marked.cell("G2").asText(), "Ok");
  EXPECT_EQ(marked.cell("F2").asText(), "Ok");
  report::WorkbookReader user(file);
  EXPECT_TRUE(user.cell("G2").empty()) << "the user's file is never written";
}

struct HsnBadWorkbookCase {
  const char* name;
  const char* message;  // the start of the one message shown
};
// Lets GoogleTest print the case's name instead of the struct's bytes.
void PrintTo(const HsnBadWorkbookCase& c, std::ostream* os) { *os << c.name; }

// Each name does two jobs: it is the suffix of the test's name and it selects the branch that
// builds the bad file. A name changed here must change in the test body too, or the case would run
// without its file being made.
const HsnBadWorkbookCase kHsnBadWorkbooks[] = {
    {"NotAWorkbook", "Error Opening Excell File\nEither the Excel file is not in proper format\n"},
    {"DamagedZip", "Error Opening Excell File\n"},
    {"HeldByLibreOffice", "Error Opening Excell File\nEither the Excel file is not in proper format\n"
                          "or the file is Used by Another Program\n\nPlease Check!!"},
    {"NoSheetOne", "No sheet named Sheet1 in "},
    {"EmptyFirstHeading", "No Data found"},
};

class HsnImportBadWorkbooks : public HsnImportScreen, public ::testing::WithParamInterface<HsnBadWorkbookCase> {};

TEST_P(HsnImportBadWorkbooks, SaysWhyAndLoadsNothing) {
  const std::string name = GetParam().name;
  std::filesystem::path file = company.dir / (name + ".xlsx");
  if (name == "NotAWorkbook") {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the screen reads it.
    std::ofstream(file) << "Part No,HSN\nAB12,3004\n";
  } else if (name == "DamagedZip") {
    workbook(file.filename().string());
    // A zip keeps its central directory at the end, so cutting the file in half loses it while the
    // start still looks like a zip.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  } else if (name == "HeldByLibreOffice") {
    workbook(file.filename().string());
    // The workbook itself is sound; only LibreOffice's lock file beside it, here
    // ".~lock.HeldByLibreOffice.xlsx#", marks it as in use.
    std::ofstream(company.dir / (".~lock." + file.filename().string() + "#")) << "user";
  } else if (name == "NoSheetOne") {
    workbook(file.filename().string());
    report::XlsxPackage pkg = report::XlsxPackage::read(file);
    std::string wb = pkg.part("xl/workbook.xml");
    // 13 is the length of name="Sheet1" with its quotes. If the text were not found, replace would
    // throw, so the case cannot go on with an unchanged workbook.
    wb.replace(wb.find("name=\"Sheet1\""), 13, "name=\"Items\"");
    pkg.set("xl/workbook.xml", wb);
    pkg.write(file);
  } else if (name == "EmptyFirstHeading") {
    workbook(file.filename().string(), "");
  }
  exclimporthsnpricelist_new s(shell);
  ui.fileAnswers = {file.string()};
  EXPECT_FALSE(s.loadWorkbook());
  const std::vector<std::string> said = messages();
  // Exactly one message is required before said[0] is read; a second one for the same file would
  // fail here.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind(GetParam().message, 0), 0u) << said[0];
  EXPECT_FALSE(s.cmdhsnimport->isEnabled());
  EXPECT_FALSE(s.cmdpricelist->isEnabled());
  // Zero entries, not even the blank one, so the boxes were never filled from the refused file.
  EXPECT_EQ(s.cmbpartno->count(), 0);
  // Called directly, past the disabled button, to show that the run itself refuses when nothing is
  // loaded.
  EXPECT_TRUE(s.runImport(pu::HsnRunKind::Hsn).refused);
  EXPECT_EQ(productField("hsncode"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, HsnImportBadWorkbooks, ::testing::ValuesIn(kHsnBadWorkbooks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HsnImportScreen, WithoutTheFullRightOfSpecialActivityNothingIsWritten) {
  // A user of the company with no row in its rights table.
  data::companyGlobals(session).usercd = "CLERK";
  exclimporthsnpricelist_new s(shell);
  ui.fileAnswers = {workbook("list.xlsx").string()};
  // Loading works without the right; only the run checks it. The columns are chosen as well, so
  // the refusal can come from nothing but the right.
  ASSERT_TRUE(s.loadWorkbook());
  choose(s, 1, 2, 3, 4);
  ui.calls.clear();
  EXPECT_TRUE(s.runImport(pu::HsnRunKind::Hsn).refused);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(productField("hsncode"), "");
  // The refusal comes before the marked copy is made, so no list-ok.xlsx is left behind.
  EXPECT_FALSE(std::filesystem::exists(company.dir / "excel" / "list-ok.xlsx"));
}

}  // namespace
}  // namespace orv::forms::util
