/*
 * Builds focus, key and mouse events on the stack and hands them to one widget through sendEvent,
 * which runs the handlers before it returns, so a test can check the outcome on its next line.
 */
#pragma once
// Events sent straight to a widget, so tests need no window focus.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace orv::controls::testing {

inline void focusIn(QWidget* w) {
  QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(w, &e);
}

inline void focusOut(QWidget* w) {
  QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(w, &e);
}

inline void key(QWidget* w, int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, code, mods, text);
  QCoreApplication::sendEvent(w, &press);
}

inline void typeText(QWidget* w, const QString& text) {
  // The key code is 0, so the character reaches the widget through the event's text alone.
  for (QChar c : text) key(w, 0, Qt::NoModifier, QString(c));
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint at,
                  Qt::MouseButton button = Qt::LeftButton) {
  // The buttons argument is the state after the event: none for a release, while a MouseMove
  // reports the button still held and so counts as a drag.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace orv::controls::testing
