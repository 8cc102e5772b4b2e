// The accounts utilities' screens driven as a user drives them: the year
// end screen's proposals, the balance transfer's Continue and refusals,
// and the duplicate entry screen opened from the special activity menu,
// asking before it repairs and needing the full right.
#include <gtest/gtest.h>

#include <QApplication>
#include <ostream>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "forms/util/balancetransfer.h"
#include "forms/util/spcact.h"
#include "forms/util/util_cbkerrorlistdelete.h"
#include "forms/util/yearend.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::util {
namespace {

using engine::Value;

// Members are built top to bottom: the session takes the scripted ui by reference and the shell is
// made from the session, so company and ui must stay declared above them. Reordering them would
// hand the session a ui that is not yet constructed.
class AccountsUtilitiesScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    // The cash lines added further down carry this same branch in f_mbrnch, so session and rows
    // agree on "000000".
    session.globals().branchcode = "000000";
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // Returns only the Message calls, in the order shown; questions are recorded under a kind of
  // their own and have to be checked separately.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Counts by walking tcbl from its first row to the end, which leaves the table's record pointer
  // past the last row.
  int cashLines() {
    int n = 0;
    for (table("tcbl").goTop(); !table("tcbl").eof(); table("tcbl").skip()) ++n;
    return n;
  }

  orv::testing::TestCompany company{"orv_accounts_utilities"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// The year end date the screen proposes for the open year's first day.
struct YearEndScreenStart {
  const char* name;
  const char* start;
  const char* proposed;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const YearEndScreenStart& c, std::ostream* os) { *os << c.name; }

class YearEndScreenStarts : public AccountsUtilitiesScreen,
                            public ::testing::WithParamInterface<YearEndScreenStart> {};

TEST_P(YearEndScreenStarts, ProposesThe31stOfMarchOfTheNextYear) {
  // The start date goes in before the screen is built, because the proposal is read straight after
  // construction. The year always moves on by one, whatever the month: 20230401 gives 20240331,
  // and 20240101 gives 20250331 rather than the March of the same year.
  shell.company.dtbegfyr = GetParam().start;
  yearend s(shell);
  EXPECT_EQ(s.txtto->value().asText(), GetParam().proposed);
}

INSTANTIATE_TEST_SUITE_P(YearEndScreen, YearEndScreenStarts,
                         ::testing::Values(YearEndScreenStart{"FirstApril2023", "20230401", "20240331"},
                                           YearEndScreenStart{"FirstJanuary2024", "20240101", "20250331"}),
                         [](const auto& info) { return std::string(info.param.name); });

class YearEndScreenPath : public AccountsUtilitiesScreen {};

TEST_F(YearEndScreenPath, ProposesTheOpenYearsParentFolder) {
  yearend s(shell);
  EXPECT_EQ(s.txtpath->text().toStdString(), "./data/") << "the open year is data/TT2024";
  // The proposal alone is refused before anything is asked.
  EXPECT_FALSE(s.proceed());
  // No question may have been asked: the path is checked first, so a refused path never reaches
  // the confirmation.
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  ASSERT_EQ(messages().size(), 1u);
  // rfind with position 0 matches only at the very start, so this is a prefix test and the rest of
  // the message stays free.
  EXPECT_EQ(messages()[0].rfind("Invalid Path      ", 0), 0u) << messages()[0];
}

class BalanceTransferScreen : public AccountsUtilitiesScreen {};

TEST_F(BalanceTransferScreen, ContinueWaitsForAChoiceAndAnEmptyListSaysSo) {
  balancetransfer s(shell);
  EXPECT_EQ(s.windowTitle().toStdString(), "Previous Year Balance Transfer");
  EXPECT_TRUE(s.years().empty()) << "a company with one year";
  EXPECT_FALSE(s.cmdok->isEnabled());
  orv::testing::showAndActivate(s);
  // Tab enables Continue only by leaving the list, so the list must really hold the focus first;
  // the ASSERT stops the test here if it does not.
  ASSERT_EQ(orv::testing::focused(), s.lstyears->list1);
  orv::testing::press(Qt::Key_Tab);
  EXPECT_TRUE(s.cmdok->isEnabled()) << "leaving the list enables Continue";
  // Continue being enabled does not mean a year was chosen: with an empty list the transfer still
  // refuses and says why.
  EXPECT_FALSE(s.transfer());
  EXPECT_EQ(messages(), std::vector<std::string>{"No Prevoius Year Exist or selected, please check"});
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).at(0).title, "ORV:Error");
}

TEST_F(BalanceTransferScreen, NeedsTheFullRight) {
  // The clerk is created and granted level 6 on "lastbal" before the shell's user is switched, and
  // the screen is built last, so it sees the clerk from the start.
  data::setUser(company.dataFolder.string(), "TT", "CLERK", "CLERK", std::nullopt);
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "lastbal", 6);
  shell.company.usercd = "CLERK";
  balancetransfer s(shell);
  EXPECT_FALSE(s.transfer());
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
}

class CashDuplicatesScreen : public AccountsUtilitiesScreen {
 protected:
  // The base SetUp runs first because it opens the company whose tables are filled here. Both tcbl
  // rows are the same in every field given, so one counts as the copy of the other.
  void SetUp() override {
    AccountsUtilitiesScreen::SetUp();
    add("mas", {{"code", Value("S10001")}, {"name", Value("SHYAM STORES")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH")}});
    for (int i = 0; i < 2; ++i)
      add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"f_mas", Value("S10001")},
                   {"amt", Value(100.0)}, {"date", Value("20240610")}, {"f_mbrnch", Value("000000")}});
  }
};

TEST_F(CashDuplicatesScreen, TheSpecialActivityButtonOpensIt) {
  std::vector<std::string> opened;
  // Replaces the modal runner with one that notes the dialog's object name and returns, so the
  // click does not block the test waiting for someone to close the dialog.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) { opened.push_back(d.objectName().toStdString()); };
  spcact s(shell);
  s.cmdcbkerror->click();
  EXPECT_EQ(opened, std::vector<std::string>{"util_cbkerrorlistdelete"});
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(CashDuplicatesScreen, NoKeepsEveryLineAndYesDeletesTheCopy) {
  util_cbkerrorlistdelete s(shell);
  EXPECT_EQ(s.windowTitle().toStdString(), "Cash/Bank Error Entries List and Delete");
  // No answer is scripted yet, so the question comes back as No and both lines must survive.
  EXPECT_FALSE(s.generate()) << "the preselected answer is No";
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
  EXPECT_EQ(cashLines(), 2);
  // The same screen is asked again, now with Yes: the two equal lines become one, and the repair
  // result reports one deletion.
  ui.questionAnswers = {true};
  EXPECT_TRUE(s.generate());
  EXPECT_EQ(cashLines(), 1);
  EXPECT_EQ(s.repair().deleted, 1);
}

TEST_F(CashDuplicatesScreen, WithoutTheFullRightNothingIsListedOrAsked) {
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "spcact", 6);
  shell.company.usercd = "CLERK";
  util_cbkerrorlistdelete s(shell);
  // A Yes is queued on purpose: had the question been asked, it would have been accepted and the
  // count would fall to 1. Two lines left therefore shows that the right stopped it.
  ui.questionAnswers = {true};
  EXPECT_FALSE(s.generate());
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(cashLines(), 2);
}

}  // namespace
}  // namespace orv::forms::util
