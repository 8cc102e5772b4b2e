#pragma once
// The two support runs of `orv` over an opened company:
//   --open MENUID       goes from the company straight to that menu id's
//                       screen, as if chosen from the main menu, and stays
//                       in the main menu afterwards;
//   --check-screens DIR opens the main menu, every screen the main menu's
//                       dispatch opens and every registered master entry
//                       screen, checks each (controls/screen_check.h),
//                       writes DIR/<screen>.png and prints one line a screen
//                       and "N passed, N failed". The result is the exit code.
#include <QString>
#include <string>

#include "forms/mainmenu.h"

namespace orv::app {

// Runs the main menu with `menuid` chosen as soon as it shows.
void runMenuOpening(forms::mainmenu& menu, const std::string& menuid);

// Runs the screen check over the open main menu; returns the number of
// screens that failed and were not expected to.
int runScreenCheck(forms::mainmenu& menu, forms::Shell& shell, const QString& dir);

}  // namespace orv::app
