#pragma once
// The Print and Exit buttons of a report's option screen, centred under its
// options with room below: Print runs `onPrint`, Exit `onExit`. A screen
// whose button is "View" names it so.
#include <QBoxLayout>
#include <functional>

#include "controls/btn.h"

namespace orv::forms::invr {

void printAndExit(QWidget* screen, QBoxLayout* box, controls::btn*& print, controls::btn*& exit,
                  const std::function<void()>& onPrint, const std::function<void()>& onExit,
                  const char* printName = "cmdprint", const char* printCaption = "&Print");

}  // namespace orv::forms::invr
