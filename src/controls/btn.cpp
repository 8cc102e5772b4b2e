/*
 * Shows the hand pointer while the mouse is over the button, and still hands both events on to
 * QPushButton.
 */
#include "controls/btn.h"

#include <QEnterEvent>

namespace orv::controls {

btn::btn(QWidget* parent, const QString& name, const QString& caption) : QPushButton(caption, parent) {
  setObjectName(name);
}

void btn::enterEvent(QEnterEvent* e) {
  setCursor(Qt::PointingHandCursor);
  QPushButton::enterEvent(e);
}

void btn::leaveEvent(QEvent* e) {
  unsetCursor();
  QPushButton::leaveEvent(e);
}

}  // namespace orv::controls
