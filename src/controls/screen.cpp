/*
 * Runs dialogs modally and ties the controls on them to their screen's shared state. Opening a
 * screen fixes its geometry and modality, marks it with a property, queues the observer if one is
 * set, then enters the modal loop. Separately, an attached context is stored as a pointer in a
 * widget property, and controls find it by climbing their parents; look-store keys come from the
 * same climb. Attach must therefore come before a control asks for its context or key.
 */
#include "controls/screen.h"

#include <QColor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <stdexcept>

namespace orv::controls {

namespace {
constexpr const char* kContextProperty = "orvScreenContext";
constexpr const char* kOpenedProperty = "orvOpenedThroughOpenScreen";

ScreenObserver& observer() {
  static ScreenObserver o;
  return o;
}

QRect availableArea(const QWidget& w) {
  QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
}
}  // namespace

void prepareScreenWindow(QDialog& screen, ScreenSize size) {
  // Modality first: the window manager learns it with the first mapping.
  screen.setWindowModality(Qt::ApplicationModal);
  screen.setModal(true);
  const QRect area = availableArea(screen);
  if (size == ScreenSize::Maximized) {
    // As large as the screen also where no window manager maximises.
    screen.setMinimumSize(0, 0);
    // Lifts the limits an earlier fixed-size opening of the same dialog left, since setFixedSize()
    // sets both minimum and maximum.
    screen.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    screen.setGeometry(area);
    screen.setWindowState((screen.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  } else {
    QSize want = screen.size();
    // Each dimension takes the larger value: a 300x200 dialog with a 420x180 hint becomes 420x200.
    if (screen.layout()) want = want.expandedTo(screen.sizeHint());
    // Room for the window manager's frame and title.
    want = want.boundedTo(area.size() - QSize(8, 32));
    screen.setFixedSize(want);
    // On a 1366x768 area at 0,0 the centre is 682,383, so a 400x300 window goes to 482,233.
    screen.move(area.center() - QPoint(want.width() / 2, want.height() / 2));
    screen.setWindowState(screen.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  }
  screen.setProperty(kOpenedProperty, true);
}

bool openedThroughOpenScreen(const QWidget* screen) {
  return screen && screen->property(kOpenedProperty).toBool();
}

ScreenObserver setScreenObserver(ScreenObserver o) {
  ScreenObserver before = std::move(observer());
  observer() = std::move(o);
  return before;
}

int openScreen(QDialog& screen, ScreenSize size) {
  prepareScreenWindow(screen, size);
  if (observer()) {
    // The timer keeps its own copy, so replacing the observer meanwhile does not affect this
    // screen. With the screen as the timer's context object, the call is dropped if the screen is
    // destroyed first.
    ScreenObserver o = observer();
    QTimer::singleShot(0, &screen, [&screen, o] { o(screen); });
  }
  return screen.exec();
}


ScreenContext::ScreenContext(Session& session, data::CompanyGlobals& company, std::string scxfile,
                             MasterHandover* handover)
    : session_(&session),
      company_(&company),
      looks_(session),
      file_(std::move(scxfile)),
      handover_(handover ? handover : &masterHandover(session)) {}

void ScreenContext::attach(QWidget* screen) {
  screen_ = screen;
  screen->setProperty(kContextProperty, QVariant::fromValue(static_cast<void*>(this)));
}

ScreenContext& ScreenContext::of(const QWidget* widget) {
  // Starts at the widget itself, so the screen finds its own context; the nearest one wins.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    QVariant v = w->property(kContextProperty);
    if (v.isValid()) return *static_cast<ScreenContext*>(v.value<void*>());
  }
  throw std::logic_error("no screen context above the control " +
                         (widget ? widget->objectName().toStdString() : std::string("(none)")));
}

std::string objectPath(const QWidget* control) {
  QStringList names;
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    const QString n = w->objectName();
    // Containers Qt makes itself, and unnamed ones, are not part of the path.
    if (!n.isEmpty() && !n.startsWith("qt_")) names.prepend(n);
    // Tested after the name is added, so the path includes the attached screen but nothing above
    // it.
    if (w->property(kContextProperty).isValid()) break;
  }
  return names.join('.').toStdString();
}

LookKey lookKey(const QWidget* control, const std::string& classnm) {
  ScreenContext& ctx = ScreenContext::of(control);
  return {control->objectName().toStdString(), ctx.file(), objectPath(control), classnm};
}

void refreshScreen(QWidget* screen) {
  // Searches all levels below the screen, not the screen itself. The list is taken beforehand, so
  // a refresh() must not delete other widgets in it.
  for (QWidget* w : screen->findChildren<QWidget*>())
    if (auto* c = dynamic_cast<OwnControl*>(w)) c->refresh();
}

void prepareNewEntry(QWidget* screen) {
  for (QWidget* w : screen->findChildren<QWidget*>())
    if (auto* c = dynamic_cast<OwnControl*>(w)) c->prepareNewEntry();
}

QColor toQColor(int value) {
  if (value <= 0) return QColor();
  return QColor(redOf(value), greenOf(value), blueOf(value));
}

int fromQColor(const QColor& color) {
  return color.isValid() ? rgbValue(color.red(), color.green(), color.blue()) : 0;
}

}  // namespace orv::controls
