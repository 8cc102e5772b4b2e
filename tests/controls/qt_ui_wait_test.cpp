// The desktop's wait window of a long piece of work: it closes by itself
// when the work ends; Cancel and Esc end the wait early.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "controls/qt_ui.h"

namespace orv::controls {
namespace {

TEST(QtUiWorkWindow, ClosesWhenTheWorkEndsAndCancelOrEscEndTheWaitEarly) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> user;  // what the user does in the window (nothing: null)
    int pollsUntilDone;                  // -1: the work never ends by itself
    bool ended;
  } cases[] = {
      {"the work ends", nullptr, 3, true},
      {"Cancel is clicked", [](QWidget* w) { w->findChild<QPushButton*>("cmdcancel")->click(); }, -1, false},
      {"Enter presses Cancel",
       [](QWidget* w) {
         QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(w, &enter);
       },
       -1, false},
      {"Esc", [](QWidget* w) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(w, &esc);
       },
       -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QtUi ui;
    int polls = 0;
    if (c.user) {
      QTimer::singleShot(50, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), "orvworkwait");
        c.user(w);
      });
    }
    const bool ended = ui.waitWhile("Converting to PDF ...", [&] {
      ++polls;
      return c.pollsUntilDone < 0 || polls < c.pollsUntilDone;
    });
    EXPECT_EQ(ended, c.ended);
  }
}

TEST(QtUiWorkWindow, WorkAlreadyDoneShowsNoWindow) {
  QtUi ui;
  bool shown = false;
  QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
  EXPECT_TRUE(ui.waitWhile("Working ...", [] { return false; }));
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace orv::controls
