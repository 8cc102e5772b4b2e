#pragma once
// `lbl`: the system's label, the caption of nearly every field. It reacts to
// the pointer like a link (hand pointer, bold flipped, underlined) and a
// right click opens its setup popup: font, caption, colours, border, move,
// calculator and the "Set Looking For All" and "Set Default Setting" bars.
// The choices live in the look store; the stored caption, font, colours,
// border and enabled state are applied when the label is first shown and at
// every refresh() of its screen. The stored position is recorded when the
// label is clicked, never applied.
//
// "Move" lets the user drag the label with the mouse; releasing the button
// ends it and records the new place (the screen opens at its designed
// places next time).
#include <QLabel>

#include "controls/screen.h"
#include "controls/txt.h"

namespace orv::controls {

// The label's setup button: never shown; its click is the label's popup.
class lblbtn : public txtbtn {
  Q_OBJECT
 public:
  using txtbtn::txtbtn;
};

class lbl : public QLabel, public OwnControl {
  Q_OBJECT
 public:
  lbl(QWidget* parent, const QString& name, const QString& caption = "Label1");

  void refresh() override;
  void setupPopup();
  bool moving() const { return moving_; }
  LookKey key() const { return lookKey(this, "lbl"); }
  lblbtn* setupButton() const { return button_; }

  bool oldbold = false;  // the designed boldness

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void init();
  void initsetup();
  void recordPosition();
  void pickColor(int LookRow::*field, int preset);
  bool initialised_ = false;
  bool moving_ = false;
  QPoint grab_;
  lblbtn* button_;
};

}  // namespace orv::controls
