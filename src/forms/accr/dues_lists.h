#pragma once
// The pieces the dues screens' lists share: amounts and days as the lists
// show them, titled lists over cursors of text columns, and the total boxes.
#include <string>
#include <vector>

#include "controls/clist.h"
#include "controls/txt.h"
#include "engine/table.h"
#include "lib/amount.h"

namespace orv::forms::accr::dues_lists {

// An amount as the lists show it: two decimals (0.00 for zero), right
// aligned in `width`.
std::string shown(const Amount& a, int width = 12);

// Days, right aligned in four places.
std::string days(int d);

controls::clist* titledList(QWidget* parent, const char* name, const std::string& title, int columns,
                            const std::string& widths, const std::string& headings);

// A cursor of text columns for a list.
engine::Cursor textRows(int columns, const char* name);

// Shows `rows` in the list from its first row.
void fill(controls::clist* list, engine::Cursor& rows);

// A row of `texts`, column by column.
void append(engine::Cursor& rows, const std::vector<std::string>& texts);

// A display-only amount box ("99999999.99").
controls::txt* totalBox(QWidget* parent, const char* name);

}  // namespace orv::forms::accr::dues_lists
