#pragma once
// `btn`: the system's command button, the platform's button with a hand
// pointer while the mouse is over it. Everything else a button does is its
// screen's clicked handler.
#include <QPushButton>

namespace orv::controls {

class btn : public QPushButton {
  Q_OBJECT
 public:
  explicit btn(QWidget* parent, const QString& name, const QString& caption = "Button");

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
};

}  // namespace orv::controls
