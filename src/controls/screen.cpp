#include "controls/screen.h"

#include <QColor>
#include <QVariant>
#include <stdexcept>

namespace orv::controls {

namespace {
constexpr const char* kContextProperty = "orvScreenContext";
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
    if (w->property(kContextProperty).isValid()) break;
  }
  return names.join('.').toStdString();
}

LookKey lookKey(const QWidget* control, const std::string& classnm) {
  ScreenContext& ctx = ScreenContext::of(control);
  return {control->objectName().toStdString(), ctx.file(), objectPath(control), classnm};
}

void refreshScreen(QWidget* screen) {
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
