/*
 * Draws each text as two stacked labels, the upper one in the text colour and the lower one in the
 * background colour. `flc` makes its text blink by hiding and showing the upper label alone on
 * timer ticks, while `shadowlbl` fixes both labels once, a pixel apart.
 */
#include "controls/flc.h"

namespace orv::controls {

flc::flc(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(700);
  curstatblack = new QLabel(".", this);
  curstatblack->setObjectName("curstatblack");
  curstatred = new QLabel("*", this);  // drawn above the copy
  curstatred->setObjectName("curstatred");
  connect(Timer1, &QTimer::timeout, this, &flc::tick);
  stop();
}

// `curstatred` is shown whatever `onoff` says. If the last run stopped with `onoff` true, the
// first tick only clears it, and the text stays up for two periods, 1400 ms, before it is first
// hidden.
void flc::run() {
  curstatblack->show();
  curstatred->show();
  show();
  Timer1->start();
}

void flc::stop() {
  curstatblack->hide();
  curstatred->hide();
  Timer1->stop();
  hide();
}

void flc::refresh() {
  curstatblack->setText(curstatred->text());
  curstatblack->setGeometry(curstatred->geometry());
  curstatblack->setFont(curstatred->font());
  QPalette black = curstatblack->palette();
  black.setColor(QPalette::WindowText, palette().color(QPalette::Window));
  curstatblack->setPalette(black);
  QPalette red = curstatred->palette();
  red.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  curstatred->setPalette(red);
}

void flc::tick() {
  if (onoff) {
    onoff = false;
    curstatred->show();
  } else {
    onoff = true;
    curstatred->hide();
  }
}

shadowlbl::shadowlbl(QWidget* parent, const QString& name, const QString& caption)
    : QWidget(parent) {
  setObjectName(name);
  shadow = new QLabel(".", this);
  shadow->setObjectName("shadow");
  label = new QLabel(caption, this);
  label->setObjectName("label");
  // The label must have its final size before the shadow copies it: with the label at (0,0), the
  // shadow lands at (1,1) in the same size.
  label->adjustSize();
  shadow->setText(label->text());
  shadow->setGeometry(label->geometry().translated(1, 1));
  shadow->setFont(label->font());
  QPalette sp = shadow->palette();
  sp.setColor(QPalette::WindowText, palette().color(QPalette::Window));
  shadow->setPalette(sp);
  QPalette lp = label->palette();
  lp.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  label->setPalette(lp);
}

}  // namespace orv::controls
