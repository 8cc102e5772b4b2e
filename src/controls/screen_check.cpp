#include "controls/screen_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "controls/dropdownlst.h"
#include "controls/txt.h"

namespace orv::controls {

namespace {

std::string describe(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = "(unnamed)";
  return name + " [" + w->metaObject()->className() + "]";
}

std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

bool isSetupButton(const QWidget* w) { return qobject_cast<const txtbtn*>(w) != nullptr; }

// A control the user types in, picks from or presses.
bool isInput(const QWidget* w) {
  if (isSetupButton(w)) return false;
  return qobject_cast<const dropdownlst*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractButton*>(w);
}

bool isControl(const QWidget* w) { return isInput(w) || qobject_cast<const QLabel*>(w); }

// Parts of a composite control (the box of a drop-down, a spin box's
// editor, the header of a list) and the contents of scrolled areas are
// judged with their owner.
bool insideOwner(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    if (isInput(p)) return true;
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  }
  return false;
}

// The open list of a drop-down lives on the window; it belongs to its box.
bool isDropdownList(const QWidget* w) {
  return w->objectName() == "List1" && qobject_cast<const lst*>(w) &&
         !qobject_cast<const dropdownlst*>(w->parentWidget());
}

bool shownIn(const QWidget* w, const QWidget* window) {
  return w->isVisible() && w->isVisibleTo(window) && w->window() == window;
}

std::vector<QWidget*> checkedControls(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!shownIn(w, &window) || !isControl(w) || insideOwner(w, &window) || isDropdownList(w))
      continue;
    out.push_back(w);
  }
  return out;
}

QRect inWindow(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<std::string> layoutFaults(QWidget& window) {
  std::vector<std::string> faults;
  if (QScreen* screen = window.screen()) {
    const QRect area = screen->geometry();
    const QRect frame = window.frameGeometry();
    if (!area.contains(frame))
      faults.push_back("window " + rectText(frame) + " exceeds the screen " + rectText(area));
  }
  const QRect inside = window.rect();
  const std::vector<QWidget*> controls = checkedControls(window);
  std::vector<std::pair<QWidget*, QRect>> inputs;
  for (QWidget* w : controls) {
    const QRect r = inWindow(w, &window);
    if (!inside.adjusted(-1, -1, 1, 1).contains(r))
      faults.push_back(describe(w) + " at " + rectText(r) + " lies outside its window " +
                       rectText(inside));
    const QSize min = w->minimumSizeHint();
    if (min.isValid() && (w->width() + 2 < min.width() || w->height() + 2 < min.height()))
      faults.push_back(describe(w) + " is " + std::to_string(w->width()) + "x" +
                       std::to_string(w->height()) + ", below its minimum " +
                       std::to_string(min.width()) + "x" + std::to_string(min.height()));
    if (isInput(w)) inputs.emplace_back(w, r);
  }
  for (size_t i = 0; i < inputs.size(); ++i)
    for (size_t j = i + 1; j < inputs.size(); ++j) {
      const QRect both = inputs[i].second & inputs[j].second;
      if (both.width() > 1 && both.height() > 1)
        faults.push_back(describe(inputs[i].first) + " and " + describe(inputs[j].first) +
                         " overlap at " + rectText(both));
    }
  return faults;
}

std::vector<std::string> dropdownFaults(QWidget& window) {
  std::vector<std::string> faults;
  QPointer<QWidget> before = QApplication::focusWidget();
  for (dropdownlst* d : window.findChildren<dropdownlst*>()) {
    if (!shownIn(d, &window) || !d->isEnabled() || !d->Text1->isEnabled()) continue;
    const int height = d->height();
    d->Text1->setFocus(Qt::TabFocusReason);
    waitUntil([d] { return d->expanded(); }, 500);
    QApplication::processEvents();
    if (!d->expanded()) {
      faults.push_back(describe(d) + " does not open when it gets the focus");
      continue;
    }
    if (!d->inlineList() && d->height() != height)
      faults.push_back(describe(d) + " changes its height from " + std::to_string(height) +
                       " to " + std::to_string(d->height()) + " when it opens");
    const int rows = d->visibleRows();
    if (rows < dropdownlst::kMinRows)
      faults.push_back(describe(d) + " shows " + std::to_string(rows) +
                       " rows of its open list on the screen (at least " +
                       std::to_string(dropdownlst::kMinRows) + " wanted)");
    d->lostevent();
    QApplication::processEvents();
  }
  if (before && before->window() == &window) before->setFocus(Qt::OtherFocusReason);
  else window.setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  return faults;
}

bool ScreenProbe::realKeys() {
  static const bool real = QGuiApplication::platformName() == "xcb" &&
                           !QStandardPaths::findExecutable("xdotool").isEmpty();
  return real;
}

namespace {

// Counts the key presses that reach a widget of one window.
class KeyCounter : public QObject {
 public:
  explicit KeyCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~KeyCounter() override { qApp->removeEventFilter(this); }
  int count = 0;
  int key = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && window_ && w->window() == window_ &&
          static_cast<QKeyEvent*>(e)->key() == key)
        ++count;
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

// Sends one key: through the X server when it can, else posted in-process.
void sendKey(QWidget& screen, Qt::Key key, const char* xname) {
  if (ScreenProbe::realKeys()) {
    QProcess::execute("xdotool", {"key", "--clearmodifiers", xname});
    return;
  }
  QWidget* to = QApplication::focusWidget();
  if (!to || to->window() != &screen) to = &screen;
  QApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

}  // namespace

ScreenVerdict ScreenProbe::run(QDialog& screen, const std::string& name) {
  ScreenVerdict v{name, {}};
  QPointer<QDialog> alive(&screen);
  auto open = [&] { return alive && alive->isVisible(); };
  if (!waitUntil([&] { return open() && alive->windowHandle() && alive->windowHandle()->isExposed(); },
                 3000)) {
    v.faults.push_back("the screen is not shown within 3 seconds");
  }
  if (!open()) return v;
  if (!openedThroughOpenScreen(&screen))
    v.faults.push_back("not opened through openScreen (window state and modality set late)");
  screen.activateWindow();
  if (!waitUntil([&] { return !alive || alive->isActiveWindow(); }, 1000))
    v.faults.push_back("the screen does not become the active window");
  // Let the window manager settle its size.
  QRect last;
  waitUntil([&] {
    if (!alive) return true;
    const QRect now = alive->frameGeometry();
    const bool same = now == last;
    last = now;
    if (!same) QApplication::processEvents(QEventLoop::AllEvents, 100);
    return same;
  }, 1500);
  if (!open()) return v;

  for (std::string& f : layoutFaults(screen)) v.faults.push_back(std::move(f));
  for (std::string& f : dropdownFaults(screen)) v.faults.push_back(std::move(f));
  if (!open()) return v;

  {
    KeyCounter keys(&screen);
    keys.key = Qt::Key_Shift;
    sendKey(screen, Qt::Key_Shift, "shift");
    if (!waitUntil([&] { return keys.count > 0; }, 1000))
      v.faults.push_back("the screen does not answer a key within a second");
  }
  if (!open()) return v;

  if (!pictureDir.isEmpty()) {
    QDir().mkpath(pictureDir);
    QApplication::processEvents();
    const QString file = QDir(pictureDir).filePath(QString::fromStdString(name) + ".png");
    // From the X server where there is one: it holds what page views and
    // other GL content drew, which a widget's own rendering leaves out.
    QPixmap picture;
    if (QGuiApplication::platformName() == "xcb" && screen.screen())
      picture = screen.screen()->grabWindow(screen.winId());
    if (picture.isNull()) picture = screen.grab();
    if (!picture.save(file)) v.faults.push_back("the picture could not be saved");
  }

  sendKey(screen, Qt::Key_Escape, "Escape");
  const bool closed = waitUntil([&] { return !open(); }, 1000);
  if (escCloses && !closed) v.faults.push_back("Esc does not close the screen");
  if (!escCloses && closed) v.faults.push_back("Esc closes the screen");
  if (closeAfter && open()) alive->done(QDialog::Rejected);
  return v;
}

}  // namespace orv::controls
