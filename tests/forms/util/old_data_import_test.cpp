// The old data import's screen: the folder proposed from DATAPATH.TXT, the
// blank panel and a disabled Start until the old files load, a bad folder
// named, No to the question writing nothing, and Yes importing and closing
// the screen after "Process Over".
#include "forms/util/old_data_import.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "programs/util/old_import_demo.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::util {
namespace {

using engine::Value;

// The session refers to ui and the shell is made from the session, so the members must keep this
// order.
class OldImportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    // Writes a small set of old files for company TT with a single account. Its name and city come
    // back later in the log as "NEW PARTY AKOLA".
    programs::util::writeOldTables(company.dir / "old", "TT",
                                   {{"mas",
                                     {{{"code", Value("N00001")}, {"name", Value("NEW PARTY")}, {"add1", Value("ROAD")},
                                       {"city", Value("AKOLA")}}}}});
    // The row for firm TT gives "old/", which the screen proposes when it is built; the file must
    // therefore exist before any test constructs the screen.
    std::ofstream(company.dir / "DATAPATH.TXT") << "firmcode,PATH\nTT,old/\n";
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Each comparison adds 0 or 1, so the result is the number of accounts with that name, and a
  // double import would show as 2.
  int accountsNamed(const char* name) {
    engine::Table& mas = *session.workspace().byAlias("mas");
    int n = 0;
    for (mas.goTop(); !mas.eof(); mas.skip()) n += mas.trimmed("name") == name;
    return n;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  orv::testing::TestCompany company{"orv_old_import_screen"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(OldImportScreen, ProposesTheFolderAndWaitsForTheLoad) {
  old_data_import s(shell);
  EXPECT_EQ(s.txtpath->text().toStdString(), "old/");
  EXPECT_FALSE(s.cmdstart->isEnabled());
  EXPECT_EQ(s.panel->currentIndex(), 0) << "the blank panel";
  // start() is called past the disabled button and must still refuse, without asking anything.
  EXPECT_FALSE(s.start());
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
}

TEST_F(OldImportScreen, ABadFolderIsNamedAndStartStaysOff) {
  old_data_import s(shell);
  // Overwrites the proposed folder, so load() is seen to use what the field holds now and not what
  // DATAPATH.TXT gave.
  s.txtpath->setValue(Value("nowhere/"));
  EXPECT_FALSE(s.load());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("nowhere/ does not exist"), std::string::npos) << messages()[0];
  EXPECT_FALSE(s.cmdstart->isEnabled());
  EXPECT_EQ(s.panel->currentIndex(), 0);
}

TEST_F(OldImportScreen, NoWritesNothingAndYesImportsAndCloses) {
  old_data_import s(shell);
  orv::testing::showAndActivate(s);
  ASSERT_TRUE(s.load()) << ::testing::PrintToString(messages());
  EXPECT_TRUE(s.cmdstart->isEnabled());
  EXPECT_EQ(s.panel->currentIndex(), 1);
  // With no answer scripted the question returns No. The screen stays loaded, so the later start()
  // needs no second load().
  EXPECT_FALSE(s.start()) << "the preselected answer is No";
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
  // The question gives the counts found by the load: one account, the one written in SetUp.
  EXPECT_NE(ui.callsOf(ScriptedUi::Kind::Question)[0].text.find("Accounts: 1"), std::string::npos);
  EXPECT_EQ(accountsNamed("NEW PARTY"), 0);
  ui.questionAnswers = {true};
  EXPECT_TRUE(s.start());
  EXPECT_EQ(messages(), std::vector<std::string>{"Process Over"});
  EXPECT_EQ(accountsNamed("NEW PARTY"), 1);
  EXPECT_NE(s.edtlog->toPlainText().toStdString().find("NEW PARTY AKOLA"), std::string::npos);
  // The progress list is checked by its length and its last entry, so a run that stopped early
  // would show here.
  EXPECT_EQ(s.lstprogress->count(), 8);
  EXPECT_EQ(s.lstprogress->item(s.lstprogress->count() - 1)->text().toStdString(), "BK");
  EXPECT_FALSE(s.isVisible()) << "closed after Process Over";
}

}  // namespace
}  // namespace orv::forms::util
