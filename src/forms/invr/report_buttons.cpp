/*
 * Makes the two-button row of an option screen, with the buttons as children of the screen, and
 * hands their pointers back through the reference parameters.
 */
#include "forms/invr/report_buttons.h"

#include <QHBoxLayout>

namespace orv::forms::invr {

void printAndExit(QWidget* screen, QBoxLayout* box, controls::btn*& print, controls::btn*& exit,
                  const std::function<void()>& onPrint, const std::function<void()>& onExit, const char* printName,
                  const char* printCaption) {
  print = new controls::btn(screen, printName, printCaption);
  exit = new controls::btn(screen, "cmdexit", "E&xit");
  print->setAutoDefault(true);
  exit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(print);
  row->addWidget(exit);
  row->addStretch(1);
  box->addLayout(row);
  box->addStretch(2);
  // With the screen as context, the connection ends when the screen is destroyed, so a callback
  // that captured it cannot run afterwards.
  QObject::connect(print, &QPushButton::clicked, screen, onPrint);
  QObject::connect(exit, &QPushButton::clicked, screen, onExit);
}

}  // namespace orv::forms::invr
