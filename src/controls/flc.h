#pragma once
// `flc`: the blinking text. Hidden until run(); while running, every 700 ms
// the text switches between the container's fore colour (`curstatred`
// shown) and its back colour (the copy `curstatblack` beneath it). The phase
// `onoff` carries over from one run to the next. Screens set the text on
// `curstatred` and call refresh() so the copy beneath takes it.
//
// `shadowlbl`: a title whose text has a one-pixel shadow, set up once when
// built; later changes of the label's caption are not copied to the shadow.
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace orv::controls {

class flc : public QWidget {
  Q_OBJECT
 public:
  explicit flc(QWidget* parent, const QString& name = "flc");

  void run();   // shows the labels and the container, starts the blink
  void stop();  // hides both labels and the container, stops the blink
  // The copy beneath takes the caption, geometry and font of `curstatred`;
  // the colours are the container's fore (text) and back colours.
  void refresh();
  // One blink (the timer's tick).
  void tick();

  bool onoff = false;
  QTimer* Timer1;
  QLabel* curstatblack;
  QLabel* curstatred;
};

class shadowlbl : public QWidget {
  Q_OBJECT
 public:
  shadowlbl(QWidget* parent, const QString& name, const QString& caption = "Label1");
  QLabel* shadow;
  QLabel* label;
};

}  // namespace orv::controls
