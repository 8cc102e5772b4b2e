// The SIM activation screen and the count sheet import worked by keys on a
// company opened as the desktop opens it: an activation sheet imported,
// listed, edited and saved; the report viewed; and a count sheet chosen,
// imported and marked, the screen closing after.
#include "forms/invr/activationlog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <string>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "forms/invr/inventoryexcelimport.h"
#include "report/cell_reference.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;
using orv::testing::press;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

// Works three screens by key presses against a company built anew for each test. Answers to file
// dialogs and questions are queued in the scripted ui before the key that raises them, and the
// messages and opened documents it records are checked afterwards. Workbooks for import are
// written into the company's own folder by sheet(). Results are read from the tasch table or the
// saved workbook as well as from the screen, so a screen that only looks right does not pass.
class ActivationScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The company is opened first because the tables fetched by alias below are dereferenced
    // without a check.
    company.open(session);
    engine::Table& rights = *session.workspace().byAlias("udata");
    rights.appendRecord({{"ucode", "ADMIN"}, {"fcd", programs::registers::kActivationMenu}, {"lv", 1}});
    rights.flush();
    // The report test stores this code in schto and sold of its own row, so the party has to be in
    // the masters before a screen opens.
    engine::Table& mas = *session.workspace().byAlias("mas");
    mas.appendRecord({{"code", "P00001"}, {"name", "RAVI MOBILES"}, {"city", "PUNE"}});
    mas.flush();
  }
  // Runs before the members are destroyed, so the tables close while session and company still
  // exist.
  void TearDown() override { session.workspace().closeAll(); }

  // Writes cells to a new workbook in the company's folder and returns its path; the first inner
  // vector becomes row 1, the heading.
  std::filesystem::path sheet(const std::string& name, const std::vector<std::vector<Value>>& cells) {
    const auto file = company.dir / name;
    report::xlobj x(session, data::companyGlobals(session));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function returning a path.
    EXPECT_TRUE(x.openfile(file.string()));
    // Indexes count from 0 and cell addresses from 1: cells[1][2] of act.xlsx, 45383, goes to
    // column 3, row 2, which is C2.
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t c = 0; c < cells[r].size(); ++c)
        x.setvalue(report::colno(static_cast<long>(c) + 1) + std::to_string(r + 1), cells[r][c]);
    // Saved before the path is handed back, since the screens open the file by that path.
    x.save();
    return file;
  }
  // Gives all messages since the test began, oldest first, so back() is the latest. Title and text
  // are joined by a colon: "ORV:Report" with "No Transaction Found" reads "ORV:Report: No
  // Transaction Found".
  std::vector<std::string> said() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  std::size_t held() { return session.workspace().byAlias("tasch")->count(); }

  // The order of these members matters: session is built on ui and shell on session. Destruction
  // runs backwards, so company goes last.
  orv::testing::TestCompany company{"orv_activation_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(ActivationScreens, SheetImportedListedAndEditedByKeys) {
  // As spreadsheet day numbers 45383 and 45384 are 1 and 2 April 2024, inside the period typed
  // below, so both rows must be listed.
  const auto file = sheet("act.xlsx", {{Value("ST"), Value("MDN"), Value("DOA")},
                                       {Value("A"), Value(9876543210.0), Value(45383.0)},
                                       {Value("A"), Value(9876543211.0), Value(45384.0)}});
  activationlog screen(shell);
  showAndActivate(screen);
  // With no period the list stays empty and the edit stays closed.
  EXPECT_FALSE(screen.cmdsave->isEnabled());
  EXPECT_FALSE(screen.cmbsold->isEnabled());
  screen.period->Date1->setFocus();
  type("01/04/2024");
  ASSERT_TRUE(tabTo(screen.period->date2));
  type("30/04/2024");
  ui.fileAnswers.push_back(file.string());
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  ASSERT_TRUE(tabTo(screen.cmdactimport));
  press(Qt::Key_Space);
  EXPECT_EQ(held(), 2u) << ::testing::PrintToString(said());
  ASSERT_EQ(screen.rows().size(), 2u) << ::testing::PrintToString(said());
  EXPECT_TRUE(screen.cmdsave->isEnabled());

  // Down the list to the second row, a retailer typed, saved.
  ASSERT_TRUE(tabTo(screen.lstact->list1));
  press(Qt::Key_Down);
  ASSERT_EQ(screen.picked(), screen.rows()[1].unq);
  // Copied before the save, to find the row in the table and to compare with the pick afterwards.
  const std::string unq = screen.picked();
  ASSERT_TRUE(tabTo(screen.txtretailer));
  type("SHREE TELECOM");
  ASSERT_TRUE(tabTo(screen.cmdsave));
  press(Qt::Key_Space);
  engine::Table& t = *session.workspace().byAlias("tasch");
  // Without this flag a table lacking the row would pass, as the check inside the loop would never
  // run.
  bool found = false;
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("unq") == unq) {
      found = true;
      EXPECT_EQ(t.trimmed("retailer"), "SHREE TELECOM");
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(screen.picked(), unq) << "the saved row is picked again";

  // A cancelled file dialog imports nothing.
  ui.fileAnswers.push_back(std::nullopt);
  ASSERT_TRUE(tabTo(screen.cmdretimport));
  press(Qt::Key_Space);
  EXPECT_EQ(held(), 2u);

  // F4 on the list deletes the picked row after "Are you Sure".
  ASSERT_TRUE(tabTo(screen.lstact->list1));
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  press(Qt::Key_F4);
  EXPECT_EQ(held(), 1u) << ::testing::PrintToString(said());
}

TEST_F(ActivationScreens, ReportOfAnEmptyPeriodSaysSoAndOfAFullOneOpensTheWorkbook) {
  engine::Table& t = *session.workspace().byAlias("tasch");
  // Dated 5 April 2024: outside the first period, 1 to 31 May, and inside the second, 1 April to
  // 31 May. One row thus serves both the empty and the full report.
  t.appendRecord({{"unq", "0000000001"}, {"mdnno", 9876543210.0}, {"doa", Value::date("20240405")},
                  {"schto", "P00001"}, {"sold", "P00001"}});
  t.flush();
  activationreport screen(shell);
  showAndActivate(screen);
  EXPECT_EQ(screen.txtageing->text(), "999");
  screen.period->Date1->setFocus();
  type("01/05/2024");
  ASSERT_TRUE(tabTo(screen.period->date2));
  type("31/05/2024");
  ASSERT_TRUE(tabTo(screen.cmdview));
  press(Qt::Key_Space);
  ASSERT_FALSE(said().empty());
  EXPECT_EQ(said().back(), "ORV:Report: No Transaction Found");
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  screen.period->Date1->setFocus();
  orv::testing::retype("01/04/2024");
  ASSERT_TRUE(tabTo(screen.cmdview));
  press(Qt::Key_Space);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u) << ::testing::PrintToString(said());
}

TEST_F(ActivationScreens, CountSheetChosenImportedAndMarkedByKeys) {
  const auto file = sheet("count.xlsx", {{Value("SNO"), Value("CODE"), Value("NAME")},
                                         {Value(1.0), Value("A100"), Value("FAN")},
                                         {Value(2.0), Value("A200"), Value("LAMP")}});
  inventoryexcelimport screen(shell);
  showAndActivate(screen);
  EXPECT_FALSE(screen.cmdimport->isEnabled());
  // A cancelled choice says so and keeps Import disabled.
  ui.fileAnswers.push_back(std::nullopt);
  ASSERT_TRUE(tabTo(screen.cmdselect));
  press(Qt::Key_Space);
  EXPECT_EQ(said().back(), "ORV::Error: No File Selected to Import Data");
  EXPECT_FALSE(screen.cmdimport->isEnabled());
  ui.fileAnswers.push_back(file.string());
  ASSERT_TRUE(tabTo(screen.cmdselect));
  press(Qt::Key_Space);
  // Fatal, because a disabled button takes no focus and the Tab walk to it could not succeed.
  ASSERT_TRUE(screen.cmdimport->isEnabled());
  ASSERT_TRUE(tabTo(screen.cmdimport));
  press(Qt::Key_Space);
  EXPECT_EQ(said().back(), "ORV::Info: Upload Completed...");
  EXPECT_FALSE(screen.isVisible()) << "the screen closes after the import";
  // Read back from disk, so the marks must have been saved into the imported sheet itself: column
  // O of data rows 2 and 3, with the heading row left blank.
  report::WorkbookReader book(file);
  EXPECT_EQ(book.cell("O2").asText(), "OK");
  EXPECT_EQ(book.cell("O3").asText(), "OK");
  EXPECT_EQ(book.cell("O1").asText(), "");
}

}  // namespace
}  // namespace orv::forms::invr::testing
