#include "controls/screen_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFontMetrics>
#include <QTreeWidget>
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
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QWindow>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "controls/dropdownlst.h"
#include "controls/txt.h"

namespace orv::controls {

namespace {

constexpr const char* kOwnKeyProperty = "orvOwnKey";
// Rounds of Tab from the first control before one not reached is a fault.
constexpr int kTabRounds = 5;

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
    // A layout that needs more than the screen gives is squeezed, or cut,
    // by the window manager even when the window itself fits.
    const QSize needed = window.minimumSizeHint();
    const QSize edges = frame.size() - window.size();
    if (needed.isValid() && (needed.width() + edges.width() > area.width() || needed.height() + edges.height() > area.height()))
      faults.push_back("window needs " + std::to_string(needed.width()) + "x" + std::to_string(needed.height()) +
                       ", more than the screen " + rectText(area));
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
  // A list's figures shown whole: a cell whose text is wider than its
  // column is cut ("12500.00…", "402" for 4,020.00).
  for (QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
    if (!shownIn(list, &window)) continue;
    const QFontMetrics metrics(list->font());
    bool cut = false;
    for (int row = 0; row < list->topLevelItemCount() && row < 200 && !cut; ++row) {
      const QTreeWidgetItem* item = list->topLevelItem(row);
      for (int column = 0; column < list->columnCount() && !cut; ++column) {
        if (list->isColumnHidden(column) || list->columnWidth(column) <= 0) continue;
        const QString text = item->text(column).trimmed();
        bool figure = false;
        QString(text).remove(',').toDouble(&figure);
        if (text.isEmpty() || !figure) continue;  // names may be cut; figures never
        if (metrics.horizontalAdvance(text) + 6 > list->columnWidth(column)) {
          faults.push_back(describe(list) + " cuts \"" + text.toStdString() + "\" in column " +
                           std::to_string(column + 1) + " (" + std::to_string(list->columnWidth(column)) + " px)");
          cut = true;
        }
      }
    }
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
    // Open, and shown at its place on the screen (a busy window manager may
    // place its own window late).
    waitUntil([d] { return d->expanded() && d->visibleRows() >= dropdownlst::kMinRows; }, kScreenPatienceMs);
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

namespace {

// A caption with a mnemonic: "&Save" (Alt+S), not "R&&D".
bool hasMnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

// The input control a focused widget belongs to: the drop-down list of its
// box or of its open list, else the outermost input control holding it.
QWidget* inputOwner(QWidget* w, QWidget* window) {
  if (!w) return nullptr;
  for (dropdownlst* d : window->findChildren<dropdownlst*>())
    if (d == w || d->isAncestorOf(w) || (d->List1 && (d->List1 == w || d->List1->isAncestorOf(w)))) return d;
  QWidget* owner = w;
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (isInput(p)) owner = p;
  return owner;
}

// A widget of the screen: on its window, or on a window of its own that the
// screen holds (the open list of a drop-down on a small screen).
bool ofScreen(const QWidget* w, const QWidget* window) {
  if (!w) return false;
  const QWidget* top = w->window();
  if (top != window && top->parentWidget()) top = top->parentWidget()->window();
  return top == window;
}

bool readOnlyBox(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->isReadOnly();
  return false;
}

}  // namespace

bool hasOwnKey(const QWidget* w) {
  if (w->property(kOwnKeyProperty).isValid()) return true;
  if (auto* b = qobject_cast<const QAbstractButton*>(w))
    if (hasMnemonic(b->text()) || !b->shortcut().isEmpty()) return true;
  const QWidget* window = w->window();
  for (const QLabel* l : window->findChildren<QLabel*>()) {
    const QWidget* buddy = l->buddy();
    if (!buddy || !hasMnemonic(l->text())) continue;
    if (buddy == w || w->isAncestorOf(buddy) || buddy->focusProxy() == w) return true;
  }
  return false;
}

void giveOwnKey(QWidget* control, const QKeySequence& key) {
  control->setProperty(kOwnKeyProperty, key.toString());
}

namespace {

// One round of Tab from the control that has the focus, until the focus
// comes back, stands still or leaves the screen: the input controls it
// reached in order (`order`, `focusedAt` their focused parts) and the check
// boxes and lists whose focus does not show (`unseen`).
void tabRound(QWidget& window, std::vector<QWidget*>& order, std::vector<QPointer<QWidget>>& focusedAt,
              std::vector<std::string>& unseen) {
  QWidget* start = QApplication::focusWidget();
  if (!ofScreen(start, &window)) return;  // the focus did not come back to the screen
  auto note = [&](QWidget* focused) {
    QWidget* owner = inputOwner(focused, &window);
    if (order.empty() || order.back() != owner) {
      order.push_back(owner);
      focusedAt.emplace_back(focused);
    }
  };
  note(start);
  const int limit = 3 * static_cast<int>(window.findChildren<QWidget*>().size()) + 10;
  int still = 0;
  auto shot = [](QWidget* w) { return w ? w->grab().toImage() : QImage(); };
  QWidget* before = start;
  QImage focusedLook = shot(inputOwner(start, &window));
  for (int i = 0; i < limit; ++i) {
    QWidget* at = QApplication::focusWidget();
    if (!ofScreen(at, &window)) break;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(at, &release);
    QApplication::processEvents();
    // A drop-down list closes its list as its box is left and the focus
    // moves a moment later, its screen perhaps activated again first with
    // the focus on no widget meanwhile: wait for the focus to land, so a busy
    // machine does not read the list as a control that keeps the focus.
    if (qobject_cast<dropdownlst*>(inputOwner(at, &window)))
      waitUntil([&] {
        QWidget* f = QApplication::focusWidget();
        return f != nullptr && f != at && ofScreen(f, &window);
      }, kScreenPatienceMs);
    // The focus moved while the screen was not the active window (the window
    // manager of a busy machine hands the activation back late, or to the
    // window behind when a list's own window closes): Qt shows it on the
    // screen once the window is active again, as a click on it would make it.
    if (!ofScreen(QApplication::focusWidget(), &window) && !window.isActiveWindow()) window.activateWindow();
    waitUntil([&] { return ofScreen(QApplication::focusWidget(), &window); }, kScreenPatienceMs);
    QWidget* now = QApplication::focusWidget();
    if (!ofScreen(now, &window)) break;
    // A check box or list that looks the same with and without the focus.
    QWidget* left = inputOwner(before, &window);
    QWidget* entered = inputOwner(now, &window);
    if (left != entered && left && (qobject_cast<QCheckBox*>(left) || qobject_cast<QRadioButton*>(left) ||
                                    qobject_cast<QAbstractItemView*>(left))) {
      if (shot(left) == focusedLook) unseen.push_back(describe(left));
    }
    if (entered) focusedLook = shot(entered);
    if (now == before) {
      if (++still >= 3) break;
    } else {
      still = 0;
    }
    before = now;
    if (inputOwner(now, &window) == order.front() && order.size() > 1) break;
    note(now);
  }
}

// The enabled input controls of the screen that no Tab of `reached` came
// to and that have no key of their own.
std::vector<QWidget*> unreachedControls(QWidget& window, const std::set<QWidget*>& reached) {
  std::vector<QWidget*> out;
  for (QWidget* w : checkedControls(window)) {
    if (!isInput(w) || !w->isEnabled() || readOnlyBox(w) || reached.count(w)) continue;
    if (qobject_cast<QTabBar*>(w->parentWidget()) || w->objectName().startsWith("qt_")) continue;
    bool inside = false;  // a part of a control that was reached
    for (QWidget* r : reached)
      if (r && r->isAncestorOf(w)) inside = true;
    // A radio button of a group the focus reached is chosen with the arrows.
    if (qobject_cast<QRadioButton*>(w))
      for (QWidget* r : reached)
        if (qobject_cast<QRadioButton*>(r) && r->parentWidget() == w->parentWidget()) inside = true;
    if (inside || hasOwnKey(w)) continue;
    out.push_back(w);
  }
  return out;
}

}  // namespace

std::vector<std::string> keyboardFaults(QWidget& window) {
  std::vector<std::string> faults;
  QWidget* start = QApplication::focusWidget();
  if (!start || start->window() != &window) {
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    // A busy machine may hand the focus over a moment later.
    waitUntil([&] {
      QWidget* f = QApplication::focusWidget();
      return f != nullptr && f->window() == &window;
    }, kScreenPatienceMs);
    start = QApplication::focusWidget();
  }
  if (!start || start->window() != &window) {
    faults.push_back("no control of the screen has the focus when it opens");
    return faults;
  }
  const QPointer<QWidget> first = start;
  std::vector<QWidget*> order;
  std::vector<QPointer<QWidget>> focusedAt;
  std::vector<std::string> unseen;
  tabRound(window, order, focusedAt, unseen);
  for (const std::string& u : unseen) faults.push_back(u + " shows no visible focus");

  // Every enabled input control: reached, or a key of its own. A round cut
  // short by a busy machine (the window manager taking the activation away
  // for a moment) is taken again from the start, a few times, before a
  // control counts as unreached: a control no round reaches is a fault.
  std::set<QWidget*> reached(order.begin(), order.end());
  std::vector<QWidget*> unreached = unreachedControls(window, reached);
  const bool closed = order.size() > 1 && inputOwner(QApplication::focusWidget(), &window) == order.front();
  for (int round = 1; round < kTabRounds && !unreached.empty() && first; ++round) {
    if (!window.isActiveWindow()) window.activateWindow();
    waitUntil([&] { return window.isActiveWindow(); }, kScreenPatienceMs);
    first->setFocus(Qt::OtherFocusReason);
    waitUntil([&] { return QApplication::focusWidget() == first; }, kScreenPatienceMs);
    std::vector<QWidget*> again;
    std::vector<QPointer<QWidget>> againAt;
    std::vector<std::string> againUnseen;
    tabRound(window, again, againAt, againUnseen);
    reached.insert(again.begin(), again.end());
    unreached = unreachedControls(window, reached);
  }
  for (QWidget* w : unreached) faults.push_back(describe(w) + " is reached by neither Tab/Enter nor a key of its own");

  // The order: a step up that does not move to the right goes against the
  // layout (a step up and right is the next column). Every round of Tab
  // has one such step, its wrap back to the top: the one that lands
  // highest is taken for it, every other is a fault.
  struct Step {
    QWidget *from, *to;
    int top;  // where it lands
  };
  std::vector<Step> upward;
  for (std::size_t i = 1; i <= order.size(); ++i) {
    if (i == order.size() && !closed) break;
    QWidget* from = order[i - 1];
    QWidget* to = i == order.size() ? order.front() : order[i];
    if (!from || !to) continue;
    const QPoint a = from->mapTo(&window, QPoint(0, 0));
    const QPoint b = to->mapTo(&window, QPoint(0, 0));
    if (b.y() < a.y() - 10 && b.x() <= a.x() + 10) upward.push_back({from, to, b.y()});
  }
  if (!upward.empty()) {
    auto wrap = std::min_element(upward.begin(), upward.end(),
                                 [](const Step& x, const Step& y) { return x.top < y.top; });
    upward.erase(wrap);
  }
  for (std::size_t i = 0; i < upward.size() && i < 3; ++i)
    faults.push_back("the focus jumps back against the layout from " + describe(upward[i].from) + " to " +
                     describe(upward[i].to));
  if (first && first->window() == &window) first->setFocus(Qt::OtherFocusReason);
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
      // The open list of a drop-down in a window of its own is the screen's.
      QWidget* top = w ? w->window() : nullptr;
      if (top && top != window_ && top->parentWidget()) top = top->parentWidget()->window();
      if (w && window_ && top == window_ &&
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
  const std::string patience = std::to_string(kScreenPatienceMs / 1000) + " seconds";
  if (!waitUntil([&] { return open() && alive->windowHandle() && alive->windowHandle()->isExposed(); },
                 kScreenPatienceMs)) {
    v.faults.push_back("the screen is not shown within " + patience);
  }
  if (!open()) return v;
  if (!openedThroughOpenScreen(&screen))
    v.faults.push_back("not opened through openScreen (window state and modality set late)");
  screen.activateWindow();
  if (!waitUntil([&] { return !alive || alive->isActiveWindow(); }, kScreenPatienceMs))
    v.faults.push_back("the screen does not become the active window within " + patience);
  // The window manager settles the window's size and place: the frame read
  // twice, with the events between, is the same.
  QRect last;
  waitUntil([&] {
    if (!alive) return true;
    const QRect now = alive->frameGeometry();
    const bool same = now == last;
    last = now;
    if (!same) QApplication::processEvents(QEventLoop::AllEvents, 100);
    return same;
  }, kScreenPatienceMs);
  if (!open()) return v;

  // A layout fault that a late move of the window manager mends is none;
  // one that stays is.
  std::vector<std::string> layout;
  waitUntil([&] {
    if (!open()) return true;
    layout = layoutFaults(screen);
    return layout.empty();
  }, kScreenPatienceMs);
  if (!open()) return v;
  for (std::string& f : layout) v.faults.push_back(std::move(f));
  for (std::string& f : dropdownFaults(screen)) v.faults.push_back(std::move(f));
  if (!open()) return v;
  for (std::string& f : keyboardFaults(screen)) v.faults.push_back(std::move(f));
  if (!open()) return v;

  {
    KeyCounter keys(&screen);
    keys.key = Qt::Key_Shift;
    sendKey(screen, Qt::Key_Shift, "shift");
    if (!waitUntil([&] { return keys.count > 0; }, kScreenPatienceMs))
      v.faults.push_back("the screen does not answer a key within " + patience);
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

  // Esc: the screen closes, or (where it must stay) it took the key and is
  // still open once the events the key caused have run.
  bool closed = false;
  {
    KeyCounter keys(&screen);
    keys.key = Qt::Key_Escape;
    sendKey(screen, Qt::Key_Escape, "Escape");
    if (escCloses) {
      closed = waitUntil([&] { return !open(); }, kScreenPatienceMs);
    } else {
      if (!waitUntil([&] { return keys.count > 0 || !open(); }, kScreenPatienceMs))
        v.faults.push_back("the screen does not get Esc within " + patience);
      QApplication::processEvents();
      closed = !open();
    }
  }
  if (escCloses && !closed) v.faults.push_back("Esc does not close the screen");
  if (!escCloses && closed) v.faults.push_back("Esc closes the screen");
  if (closeAfter && open()) alive->done(QDialog::Rejected);
  return v;
}

}  // namespace orv::controls
