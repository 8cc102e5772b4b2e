#pragma once
// The boxes the insurance screens share: read-only figures of a browser,
// date boxes that take any day, lists that open when they get the focus.
#include <QComboBox>
#include <QWidget>
#include <string>

#include "controls/txt.h"

namespace orv::forms::insure {

// A read-only box that Tab passes by.
controls::txt* shownBox(QWidget* parent, const char* name, int width = 0);

// A date box bound to no year: any real day, or nothing. A text that names
// no day is refused at the box ("Invalid Date", title "ORV :: Error") and
// the focus stays in it.
controls::txt* anyDateBox(QWidget* parent, const char* name);
// The box's day in stored form; blank when it holds none.
std::string storedDate(const controls::txt* box);
// Shows a stored date (blank shows the empty date).
void showDate(controls::txt* box, const std::string& stored);

// The list opens by itself when the focus reaches it (not when it comes back
// from the list); Enter, or a row taken from the open list, moves on to the
// next control, Tab in the open list closes it and moves on.
void opensOnFocus(QComboBox* list);

}  // namespace orv::forms::insure
