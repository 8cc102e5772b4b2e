#pragma once
// The keyboard of the screen tests that go by keys alone: each key goes to
// the control that has the focus, as it would from a keyboard, and the
// screens opened on the way are found as the desktop shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <string>

#include "controls/dropdownlst.h"

// Qt's own route of a key to the shortcuts of the focused window (as Qt
// Test sends keys): true when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace orv::testing {

inline QWidget* focused() { return QApplication::focusWidget(); }

// One key, pressed and released on the focused control; a shortcut of the
// screen (a mnemonic, Ctrl+W) takes it first, as from a keyboard.
inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QWidget* to = focused();
  ASSERT_NE(to, nullptr) << "no control has the focus";
  if (qt_sendShortcutOverrideEvent(to, 0, key, mods, text, false, 1)) {
    QApplication::processEvents();
    return;
  }
  QKeyEvent down(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(to, &down);
  if (QWidget* still = focused()) {
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(still, &up);
  }
  QApplication::processEvents();
}

// Types `text` character by character.
inline void type(const std::string& text) {
  for (char c : text) {
    int key = c;
    if (c >= 'a' && c <= 'z') key = Qt::Key_A + (c - 'a');
    press(key, Qt::NoModifier, QString(QChar(c)));
  }
}

// Replaces what the focused box holds.
inline void retype(const std::string& text) {
  press(Qt::Key_A, Qt::ControlModifier);
  type(text);
}

// `w` is `control` or a part of it (the box or the open list of a
// drop-down list).
inline bool holds(QWidget* control, QWidget* w) {
  if (!w || !control) return false;
  if (w == control || control->isAncestorOf(w)) return true;
  if (auto* d = qobject_cast<controls::dropdownlst*>(control))
    return d->List1 && (w == d->List1 || d->List1->isAncestorOf(w));
  return false;
}

inline std::string focusName() {
  QWidget* f = focused();
  if (!f) return "none";
  return f->objectName().toStdString() + "/" + (f->parentWidget() ? f->parentWidget()->objectName().toStdString() : "");
}

// Presses `key` (Tab unless told) until `control` has the focus; false,
// with the road taken, when it is never reached.
inline bool keyTo(QWidget* control, int key = Qt::Key_Tab) {
  std::string path;
  for (int i = 0; i < 80 && !holds(control, focused()); ++i) {
    press(key);
    path += " " + focusName();
  }
  if (!holds(control, focused()))
    ADD_FAILURE() << (key == Qt::Key_Tab ? "Tab" : "the key") << " never reaches " << control->objectName().toStdString()
                  << ":" << path;
  return holds(control, focused());
}
inline bool tabTo(QWidget* control) { return keyTo(control, Qt::Key_Tab); }

// A screen opened over `w` has closed: the window manager makes `w` the
// active window again, and its focus comes back.
inline void backTo(QWidget& w) {
  if (!w.isVisible()) return;
  w.activateWindow();
  QApplication::processEvents();
}

// A screen as the desktop opens it: shown and the active window.
inline void showAndActivate(QWidget& w) {
  w.show();
  w.activateWindow();
  QApplication::processEvents();
}

// The modal screen on top, as the desktop shows it (nullptr: none).
inline QDialog* activeScreen() {
  if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return d;
  return qobject_cast<QDialog*>(QApplication::activeWindow());
}

}  // namespace orv::testing
