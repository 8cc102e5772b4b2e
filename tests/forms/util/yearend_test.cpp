// The year-end screen: the path check and the question come before the
// year end, Cancel leaves everything as it was, Ok runs it and the screen
// closes; the menu item needs the full right.
#include "forms/util/yearend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "data/rights.h"
#include "forms/dispatch.h"
#include "support/test_company.h"

namespace orv::forms::util::testing {
namespace {

namespace fs = std::filesystem;

// Opens a test company as administrator and drives the screen by calling proceed() directly. The
// scripted UI supplies the answers to messages and questions and records what was shown, so the
// tests can check both the wording and the order of the dialogs.
class YearEndScreen : public ::testing::Test {
 protected:
  void SetUp() override { company.openAsAdministrator(session); }
  // Closes the tables while the session and the company are still alive; members are destroyed
  // only after TearDown.
  void TearDown() override { session.workspace().closeAll(); }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  orv::testing::TestCompany company{"orv_yearend_screen"};
  // Declaration order matters: the session is built on ui and the shell on the session, so neither
  // may move above what it uses.
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(YearEndScreen, OffersTheYearAndChecksThePathBeforeAsking) {
  yearend s(shell);
  EXPECT_EQ(s.windowTitle().toStdString(), "Year End Process");
  EXPECT_EQ(s.txtfrom->value().asText(), "20240401");
  EXPECT_EQ(s.txtto->value().asText(), "20250331");
  s.txtpath->setText("data/TT25");  // ten characters
  EXPECT_FALSE(s.proceed());
  // The message names the rule it applies.
  EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Path      \nThe new year's path must have at least 11 "
                                                 "characters, for example data/DT2027."});
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).at(0).title, "Error");
  EXPECT_NE(s.result(), QDialog::Accepted) << "the screen stays for another path";
  EXPECT_FALSE(fs::exists(company.dir / "data/TT25"));
}

TEST_F(YearEndScreen, CancelOnTheQuestionChangesNothingAndOkRunsTheYearEnd) {
  yearend s(shell);
  // The same folder as above, but the leading "./" brings the text to 2 + 5 + 4 = 11 characters,
  // the shortest the path check accepts.
  s.txtpath->setText("./data/TT25");
  ui.messageAnswers = {MsgAnswer::Cancel};
  EXPECT_FALSE(s.proceed());
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].title, "ORV::Confirmation");
  // The confirmation message comes before the yes/no questions, so Cancel there must end the run
  // with no question asked.
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_FALSE(fs::exists(company.dir / "data/TT25"));

  // Forgets the cancelled attempt, so the count of two messages below covers the second run alone:
  // the confirmation, then the closing note.
  ui.calls.clear();
  ui.messageAnswers = {MsgAnswer::Ok};
  ui.questionAnswers = {true, true};
  EXPECT_TRUE(s.proceed());
  EXPECT_TRUE(s.done());
  // The new year starts the day after the old one ends: 31 March 2025 gives 1 April 2025.
  EXPECT_EQ(s.yearEndResult().newStart, "20250401");
  EXPECT_TRUE(fs::exists(company.dir / "data/TT25"));
  EXPECT_EQ(s.result(), QDialog::Accepted);
  // The closing note names the new year and its folder.
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("01/04/2025 - 31/03/2026"), std::string::npos) << shown[1];
  EXPECT_EQ(session.workspace().byAlias("lgr"), nullptr) << "the company is to be opened again";
}

// The note is built from the result record alone, so these cases need no company on disk.
TEST(YearEndNote, SaysByHowMuchTheOpeningsDiffer) {
  programs::accounts::YearEndResult r;
  r.newStart = "20250401";
  r.newEnd = "20260331";
  r.newFolder = "/x/TT25";
  r.backupFolder = "/x/TT2024.before-20250331";
  EXPECT_EQ(yearEndNote(r).find("differ"), std::string::npos);
  // Amounts are in paise and a negative one is a debit: -123456 reads as 1234.56 Dr, while 500
  // below reads as 5.00 Cr. With no year's result set, the difference is put down to the old trial
  // balance.
  r.openingDifference = Amount::fromPaise(-123456);
  EXPECT_NE(yearEndNote(r).find("differ by 1234.56 Dr"), std::string::npos) << yearEndNote(r);
  EXPECT_NE(yearEndNote(r).find("the difference the old year's trial balance had"), std::string::npos) << yearEndNote(r);
  EXPECT_EQ(yearEndNote(r).find("result"), std::string::npos) << "a difference is not called the year's result";
  r.openingDifference = Amount::fromPaise(500);
  EXPECT_NE(yearEndNote(r).find("differ by 5.00 Cr"), std::string::npos) << yearEndNote(r);
}

TEST(YearEndNote, NamesTheYearsResultAndWhereItWent) {
  // result, stock and difference are in paise, credit positive and debit negative; an empty
  // capital means that no capital account was found to take the result.
  struct Case {
    const char* name;
    std::int64_t result, stock, difference;
    const char* capital;
    std::vector<const char*> says;
  } cases[] = {
      {"a profit carried to capital", 133838066, -107010800, 0, "K00001",
       {"The year's profit 1338380.66 Cr (trading and profit and loss accounts) is carried to the capital account K00001",
        "The closing stock, 1070108.00 Dr, opens the new year on the opening-stock accounts."}},
      {"a loss carried to capital", -70000, 0, 0, "K00001", {"The year's loss 700.00 Dr"}},
      {"a profit with no capital account", 55000, 0, -55000, "",
       {"is carried nowhere", "differ by 550.00 Dr: the year's result carried nowhere"}},
  };
  // In the last case a profit of 55000 paise has no account to go to, so the openings lack that
  // credit and differ by 550.00 Dr. Where the difference is zero, the note must not speak of one.
  for (const Case& c : cases) {
    programs::accounts::YearEndResult r;
    r.newStart = "20250401";
    r.newEnd = "20260331";
    r.yearResult = Amount::fromPaise(c.result);
    r.openingStock = Amount::fromPaise(c.stock);
    r.openingDifference = Amount::fromPaise(c.difference);
    r.capitalAccount = c.capital;
    const std::string note = yearEndNote(r);
    for (const char* part : c.says) EXPECT_NE(note.find(part), std::string::npos) << c.name << ": " << note;
    if (c.difference == 0) { EXPECT_EQ(note.find("differ"), std::string::npos) << c.name << ": " << note; }
  }
}

TEST_F(YearEndScreen, TheMenuItemNeedsTheFullRight) {
  data::setUser(company.dataFolder.string(), "TT", "CLERK", "CLERK", std::nullopt);
  // Level 4 is enough to run reindex and vfiles, but not the year end.
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "yend", 4);
  shell.company.usercd = "CLERK";
  EXPECT_EQ(dispatch(shell, "yend").result, DispatchResult::Refused);
  // dispatch() goes by the user code in the shell at the moment of the call, so changing it is
  // enough to switch users.
  shell.company.usercd = "ADMIN";
  EXPECT_EQ(dispatch(shell, "yend").result, DispatchResult::Utility);
}

}  // namespace
}  // namespace orv::forms::util::testing
