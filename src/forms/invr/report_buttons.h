#pragma once
// The Print and Exit buttons of a report's option screen, centred under its
// options with room below: Print runs `onPrint`, Exit `onExit`.
#include <QBoxLayout>
#include <functional>

#include "controls/btn.h"

namespace orv::forms::invr {

void printAndExit(QWidget* screen, QBoxLayout* box, controls::btn*& print, controls::btn*& exit,
                  const std::function<void()>& onPrint, const std::function<void()>& onExit);

}  // namespace orv::forms::invr
