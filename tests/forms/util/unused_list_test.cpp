// The unused-masters screens driven as a user drives them: Process lists
// every unused row ticked, Space flips a tick and the delete button follows
// the ticks, the delete asks first and No changes nothing, and both need
// the full right of the special activity menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <ostream>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/dispatch.h"
#include "forms/util/delacs.h"
#include "forms/util/delbch.h"
#include "forms/util/delbchtran.h"
#include "forms/util/delprdcmp.h"
#include "support/keyboard.h"
#include "support/test_company.h"

namespace orv::forms::util {
namespace {

using engine::Value;

// The two ZED accounts are added with no entries that use them, so Process has at least these two
// to list. As elsewhere, ui, session and shell depend on each other in the order declared.
class UnusedAccountsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    company.openAsAdministrator(session);
    add("mas", {{"code", Value("Z00001")}, {"name", Value("ZED ONE")}});
    add("mas", {{"code", Value("Z00002")}, {"name", Value("ZED TWO")}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // Scans row by row and needs no index. It leaves the table on the row found, or at the end when
  // there is none.
  bool present(const char* alias, const std::string& code) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return true;
    return false;
  }
  // Gives the position in the screen's rows, which is also the row number used for the list, or -1
  // when the code is not listed. Callers check for -1 before selecting.
  int rowOf(const delacs& s, const std::string& code) {
    const auto& rows = s.rows();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.code == code; });
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  }
  // Sends the key straight to the widget and returns once it is handled, so the tick can be
  // checked on the next line. sendEvent does not take ownership, which is why the event may live
  // on the stack.
  void space(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(w, &press);
  }

  orv::testing::TestCompany company{"orv_unused_screen"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(UnusedAccountsScreen, UntickingEveryRowDisablesTheDeleteAndTickingOneEnablesIt) {
  delacs s(shell);
  orv::testing::showAndActivate(s);
  EXPECT_FALSE(s.cmddelete->isEnabled()) << "before Process";
  ASSERT_TRUE(s.process());
  // At least two, not exactly two, because the test company may hold other unused accounts; the
  // loops therefore run over rowCount().
  ASSERT_GE(s.rowCount(), 2);
  for (int i = 0; i < s.rowCount(); ++i) EXPECT_TRUE(s.ticked(i));
  EXPECT_TRUE(s.cmddelete->isEnabled());
  s.lstunused->list1->setFocus();
  for (int i = 0; i < s.rowCount(); ++i) {
    s.lstunused->list1->setCurrentRowIndex(i);
    space(s.lstunused->list1);
    // A flip must not move the selection, or the next Space in a user's hands would change another
    // row.
    EXPECT_EQ(s.lstunused->list1->currentRowIndex(), i) << "the same row stays selected";
  }
  for (int i = 0; i < s.rowCount(); ++i) EXPECT_FALSE(s.ticked(i));
  EXPECT_FALSE(s.cmddelete->isEnabled());
  // Looked up by code because the account's place in the list is not fixed.
  const int zed = rowOf(s, "Z00002");
  ASSERT_GE(zed, 0);
  s.lstunused->list1->setCurrentRowIndex(zed);
  space(s.lstunused->list1);
  EXPECT_TRUE(s.cmddelete->isEnabled());

  // Answers are used in order: Yes for the warning, then Ok for the closing notice.
  ui.messageAnswers = {MsgAnswer::Yes, MsgAnswer::Ok};
  EXPECT_TRUE(s.removeTicked());
  // Z00001 is as unused as Z00002 but its tick was taken off, so it has to survive the delete.
  EXPECT_TRUE(present("mas", "Z00001"));
  EXPECT_FALSE(present("mas", "Z00002"));
  const auto calls = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "Are You Sure to Delete Selected A/cs,\nThe process cant be Rolled Back");
  EXPECT_EQ(calls[0].title, "ORV::Alert");
  EXPECT_EQ(calls[1].text, "Process Completed .......");
}

TEST_F(UnusedAccountsScreen, NoToTheQuestionLeavesTheListAndTheAccounts) {
  delacs s(shell);
  ASSERT_TRUE(s.process());
  const int rows = s.rowCount();
  ui.messageAnswers = {MsgAnswer::No};
  EXPECT_FALSE(s.removeTicked());
  // After No the list keeps its rows, so the user can change the ticks and try again without a new
  // Process.
  EXPECT_EQ(s.rowCount(), rows);
  EXPECT_TRUE(present("mas", "Z00001"));
  EXPECT_TRUE(present("mas", "Z00002"));
}

TEST_F(UnusedAccountsScreen, WithoutTheFullRightNothingIsScanned) {
  // Here the administrator's own right is lowered to 5 instead of switching to another user, and
  // before the screen is built.
  data::grantRights(company.dataFolder.string(), orv::testing::TestCompany::kCode, "ADMIN", "spcact", 5);
  delacs s(shell);
  EXPECT_FALSE(s.process());
  EXPECT_EQ(s.rowCount(), 0);
}

// Each screen has a dispatch row of its own, opened under the special
// activity menu's right.
TEST_F(UnusedAccountsScreen, EachScreenHasItsDispatchRow) {
  for (const char* name : {"delacs", "delprdcmp", "delbch", "delbchtran"}) {
    const DispatchEntry* entry = findDispatch(name, shell.company);
    // The ASSERT guards the reads through entry below; a missing row would otherwise crash the
    // test instead of naming the screen.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_NE(entry->open, nullptr) << name;
    // Checked for null first, as the string comparison after it is meant for a real name.
    ASSERT_NE(entry->rightsOf, nullptr) << name;
    EXPECT_STREQ(entry->rightsOf, "spcact") << name;
  }
}

TEST_F(UnusedAccountsScreen, SerialsAskAsProductsDo) {
  // Nothing else added here refers to serial 000000801, so Process should list it as unused.
  add("BATCH", {{"code", Value("000000801")}, {"batch", Value("SN-801")}, {"f_mprd", Value("M00001")}});
  delbch s(shell);
  ASSERT_TRUE(s.process());
  const auto& rows = s.rows();
  // Searches for the one serial instead of comparing the whole list, which may hold others.
  ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.code == "000000801"; }));
  EXPECT_TRUE(present("BATCH", "000000801")) << "Process alone deletes nothing";
  // The same two answers as for accounts; only the wording of the question differs, with "Items"
  // in place of "A/cs".
  ui.messageAnswers = {MsgAnswer::Yes, MsgAnswer::Ok};
  EXPECT_TRUE(s.removeTicked());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text,
            "Are You Sure to Delete Selected Items,\nThe process cant be Rolled Back");
  EXPECT_FALSE(present("BATCH", "000000801"));
}

TEST_F(UnusedAccountsScreen, OrphanRowsAskWithTheirCountThenGo) {
  // The row points to batch 000000999, which this test never adds to BATCH; that makes it an
  // orphan.
  add("topnld", {{"erunq", Value("0000000001")}, {"f_mbatch", Value("000000999")}, {"bn", Value("C1")}});
  delbchtran s(shell);
  ui.messageAnswers = {MsgAnswer::No};
  // This screen finds, asks and deletes in a single call. It returns -1 when the answer is No,
  // which keeps a refusal apart from a run that deleted 0 rows.
  EXPECT_EQ(s.process(), -1);
  engine::Table& rows = table("topnld");
  EXPECT_EQ(rows.count(), 1u);
  const std::string question = ui.callsOf(ScriptedUi::Kind::Message)[0].text;
  // The question counts the orphans by kind of document, and the topnld row is counted under
  // Challan.
  EXPECT_NE(question.find("Challan: 1"), std::string::npos) << question;
  ui.messageAnswers = {MsgAnswer::Yes};
  // After Yes the result is the number of rows deleted, and the same table now counts 0.
  EXPECT_EQ(s.process(), 1);
  EXPECT_EQ(rows.count(), 0u);
}

}  // namespace
}  // namespace orv::forms::util
