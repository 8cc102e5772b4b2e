#pragma once
// The lines of a book listing as the book browser and the negative-balance
// list show them, and the filling of a titled list with text rows.
#include <string>
#include <vector>

#include "controls/clist.h"
#include "programs/vouchers/book_view.h"

namespace orv::forms::acc {

// "Date", "V.No.", "Account", "Address", "City", "Receipts", "Payments", "Balance".
const std::vector<std::string>& bookColumns();
inline constexpr const char* kBookWidths = "76,56,180,130,80,88,88,96";

// One text row per listed row: the date as dd/mm/yyyy (`date` chooses the
// accounting or the clearing date), the number blank when 0, the account's
// name, address and city, the amount under "Receipts" when above zero or
// under "Payments" as a magnitude when below (neither when 0), the balance.
std::vector<std::vector<std::string>> bookLines(const programs::vouchers::BookListing& listing,
                                                bool clearingDate = false);

// Fills `list` with `headings`, `widths` and `rows`.
void fillList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
              const std::vector<std::vector<std::string>>& rows);

}  // namespace orv::forms::acc
