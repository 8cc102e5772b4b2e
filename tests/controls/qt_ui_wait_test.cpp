// The desktop's wait window of a long piece of work: it closes by itself
// when the work ends; Cancel and Esc end the wait early. The working
// indicator and the note while another program opens a document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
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

// The visible top-level note of that name (nullptr when none shows).
QWidget* note(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}
// The shape of the pointer the program sets over every window, or -1.
int pointerShape() {
  const QCursor* c = QApplication::overrideCursor();
  return c ? static_cast<int>(c->shape()) : -1;
}

TEST(QtUiBusy, ShowsFromTheFirstBusyToTheLastIdleAndStepsAsideForAMessage) {
  QtUi ui;
  ASSERT_EQ(note("orvbusy"), nullptr);
  ui.busy("Printing, please wait ...");
  ui.busy("inner work");  // nested: one window, the outer text
  QWidget* w = note("orvbusy");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->findChild<QLabel*>()->text(), "Printing, please wait ...");
  EXPECT_EQ(pointerShape(), Qt::WaitCursor);
  EXPECT_FALSE(w->isActiveWindow()) << "it never takes the keyboard";
  // A message meanwhile shows with the ordinary pointer and no note over it.
  bool noteDuringMessage = true;
  int shapeDuringMessage = 0;
  QTimer::singleShot(30, [&] {
    noteDuringMessage = note("orvbusy") != nullptr;
    shapeDuringMessage = pointerShape();
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  ui.message("Print file x Not Found !!", "ORV::Error");
  EXPECT_FALSE(noteDuringMessage);
  EXPECT_EQ(shapeDuringMessage, -1);
  EXPECT_NE(note("orvbusy"), nullptr) << "back after the message";
  EXPECT_EQ(pointerShape(), Qt::WaitCursor);
  ui.idle();
  EXPECT_NE(note("orvbusy"), nullptr) << "the outer work goes on";
  ui.idle();
  QApplication::processEvents();
  EXPECT_EQ(note("orvbusy"), nullptr);
  EXPECT_EQ(pointerShape(), -1);
  ui.idle();  // one too many: nothing changes
  EXPECT_EQ(pointerShape(), -1);
}

TEST(QtUiOpening, ANoteWithTheBusyArrowUntilItsTimeOnlyWhenTheDesktopTookTheFile) {
  struct Case {
    const char* what;
    bool handed;
  } cases[] = {{"handed to the desktop", true}, {"the desktop refused it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QtUi ui;
    std::vector<std::string> launched;
    ui.setLauncher([&](const std::string& path) {
      launched.push_back(path);
      return c.handed;
    });
    ui.openingMs = 150;
    ui.openDocument("/tmp/copy.xlsx");
    EXPECT_EQ(launched, std::vector<std::string>{"/tmp/copy.xlsx"});
    EXPECT_EQ(note("orvopening") != nullptr, c.handed);
    EXPECT_EQ(pointerShape(), c.handed ? Qt::BusyCursor : -1);
    // While the note shows, the program's own work shows the hourglass.
    ui.busy("Printing, please wait ...");
    EXPECT_EQ(pointerShape(), Qt::WaitCursor);
    ui.idle();
    EXPECT_EQ(pointerShape(), c.handed ? Qt::BusyCursor : -1);
    QElapsedTimer clock;
    clock.start();
    while (note("orvopening") != nullptr && clock.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(note("orvopening"), nullptr);
    EXPECT_EQ(pointerShape(), -1) << "the pointer is the user's again";
  }
}

}  // namespace
}  // namespace orv::controls
