#pragma once
// The closing-stock valuation the trial balance build runs while the
// setting AUTOCLSTK is on: the value of every tax category's products in
// stock as on a date, at the running purchase rate of the year so far.
//
// It is the stock summary engine's run (programs/stock/stock_summary.h)
// over every product and pack of the company, from the first day of the
// year, all branches, at price choice 4: each product and pack's closing
// quantity in base units times the landed amount per base unit of its
// purchases of the period (of its opening stock when the opening row came
// last), held to five decimals; a category's sum is taken to the paisa once.
#include <map>
#include <string>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::accounts {

// Tax category code -> closing stock, exact to the paisa, as on `asOn`
// (yyyymmdd), from the first day of the year. Writes nothing.
std::map<std::string, Amount> closingStockAmounts(Session& session, const std::string& asOn);

// Sets every tax category's `clstock` to its value as on `asOn` (while the
// setting AUTOCLSTK is on; otherwise the categories stay as they are) and
// leaves each product's running purchase rate (`pprice`) and last price row
// (`f_mrate`) where the run changes them, in one unit of work; shows
// nothing. The caller holds the tax category master's lock.
void stkvaltbl(Session& session, const std::string& asOn);

}  // namespace orv::programs::accounts
