#pragma once
// The figure boxes of the vehicle dealer's side entries (cover notes,
// registrations, receipts): exact amounts and percentages read from and
// shown in number boxes that refuse more digits than their field holds.
#include <QWidget>
#include <string>

#include "controls/txt.h"
#include "lib/amount.h"

namespace orv::forms::inv::side_entry {

// A number box of `digits` whole digits and `decimals` decimals.
controls::txt* numberBox(QWidget* parent, const char* name, int digits, int decimals);
// A read-only figure (a total), skipped by Tab.
controls::txt* shownNumber(QWidget* parent, const char* name);

// The box's text as an exact figure (0 for blank or unreadable).
Amount amountOf(const controls::txt* box);
Decimal decimalOf(const controls::txt* box);
std::int64_t wholeOf(const controls::txt* box);
void showAmount(controls::txt* box, const Amount& amount);
// `value` with exactly `decimals` decimals.
void showDecimal(controls::txt* box, const Decimal& value, int decimals);

}  // namespace orv::forms::inv::side_entry
