#include "lib/scripted_ui.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

using Kind = ScriptedUi::Kind;

TEST(ScriptedUiAnswers, QueuedAnswersFirstThenTheDefaults) {
  ScriptedUi ui;
  Ui& shown = ui;
  ui.messageAnswers = {MsgAnswer::No};
  ui.questionAnswers = {false};
  EXPECT_EQ(shown.message("Delete?", "orvalert", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
  // The one queued No is used up, so this No comes from the default button 2 of Yes and No. The
  // next call names no default and gets the first button, Yes.
  EXPECT_EQ(shown.message("Delete?", "orvalert", MsgIcon::Question, MsgButtons::YesNo, 2), MsgAnswer::No);
  EXPECT_EQ(shown.message("Save?", "orvalert", MsgIcon::Question, MsgButtons::YesNoCancel), MsgAnswer::Yes);
  EXPECT_EQ(shown.message("Failed", "ORV:Error", MsgIcon::Stop, MsgButtons::RetryCancel, 2), MsgAnswer::Cancel);
  EXPECT_FALSE(shown.question("Print?", "ORV::Info", true));
  EXPECT_TRUE(shown.question("Print?", "ORV::Info", true));
  EXPECT_FALSE(shown.question("Print?", "ORV::Info", false));
  EXPECT_EQ(shown.chooseFile({"Import", "/tmp", {"xls"}, false}), std::nullopt);

  // Four messages, three questions and one file choice.
  ASSERT_EQ(ui.calls.size(), 8u);
  EXPECT_EQ(ui.calls[0].kind, Kind::Message);
  EXPECT_EQ(ui.calls[0].title, "orvalert");
  EXPECT_EQ(ui.calls[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui.callsOf(Kind::Question).size(), 3u);
  EXPECT_EQ(ui.count(Kind::Message, "Delete?"), 2);
}

TEST(ScriptedUiAnswers, StrictModeRefusesAnUnexpectedQuestion) {
  ScriptedUi ui;
  ui.strict = true;
  ui.questionAnswers = {true};
  EXPECT_TRUE(ui.question("Sure?", "orvalert"));
  EXPECT_THROW(ui.question("Sure?", "orvalert"), std::logic_error);
  EXPECT_THROW(ui.message("Oops", "ORV:Error"), std::logic_error);
}

TEST(ScriptedUiAnswers, WaitRecordsItsSecondsAndRunsTheHook) {
  ScriptedUi ui;
  // A pause of zero keeps the test from really waiting the two seconds it asks for.
  ui.waitPause = std::chrono::milliseconds(0);
  ui.waitKeyPresses = {true};
  std::string seen;
  ui.onWait = [&](const std::string& text) { seen = text; };
  EXPECT_TRUE(ui.wait("Please Wait File Locking", 2));
  // The queued key press is spent, so this wait ends as if no key was pressed.
  EXPECT_FALSE(ui.wait("Please Wait File Locking", 2));
  EXPECT_EQ(seen, "Please Wait File Locking");
  EXPECT_EQ(ui.callsOf(Kind::Wait)[0].seconds, 2);
}

}  // namespace
}  // namespace orv
