#pragma once
// The figure boxes of the vehicle dealer's side entries (cover notes,
// registrations, receipts): exact amounts and percentages read from and
// shown in number boxes that refuse more digits than their field holds.
#include <QGridLayout>
#include <QWidget>
#include <string>

#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/vehicle_choice.h"
#include "forms/masters/master_list.h"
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

// The entry's form on `page`: captions in columns 0 and 2 with their boxes
// beside them, row by row, and a column of figures from column 4.
struct EntryGrid {
  explicit EntryGrid(QWidget* page);
  QWidget* page;
  QGridLayout* grid;
  int row = 0;        // the next row of the form
  int figureRow = 0;  // the next row of the figures' column

  void label(const char* name, const char* caption, int atRow, int column);
  // A caption in column 0 and `box` over columns 1 to 3; then the next row.
  void wide(const char* name, const char* caption, QWidget* box);
  // A caption in column 4 and `box` beside it, under the figures before.
  void figure(const char* name, const char* caption, QWidget* box);
};

// "Serial No." (seven digits) and "Date" on the form's first row.
void addSerialAndDate(EntryGrid& form, controls::txt*& slno, controls::txt*& date);
// An account list by name (name, city, code) over the cursor `alias`.
controls::dropdownlst* accountList(QWidget* page, const char* name, const char* alias);
// The vehicle's rows: "Make", "Modal", and "PDI" with the vehicle's line.
void addVehicleRows(EntryGrid& form, VehicleChoice& vehicles);
// The buyer's rows under "Customer": name, address and city.
void addCustomerRows(EntryGrid& form, controls::txt*& name, controls::txt*& address, controls::txt*& city);

// Opens the side entry `Screen` on `handOver` and gives back what it hands
// back; a screen that refused to open (the edit right) gives `handOver`.
template <class Screen, class HandOver>
HandOver openSideEntry(Shell& shell, const HandOver& handOver) {
  Screen screen(shell, handOver);
  if (screen.refused()) return handOver;
  masters::runModal(shell.session, screen);
  return screen.handOver();
}

}  // namespace orv::forms::inv::side_entry
