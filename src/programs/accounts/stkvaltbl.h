#pragma once
// The closing-stock valuation the trial balance build runs while the
// setting AUTOCLSTK is on: the value of every tax category's products in
// stock as on a date, at the running purchase rate of the year so far.
//
// This is the valuation's least form: a product and pack's closing quantity
// is its opening and inward lines less its outward lines (the quantities as
// the lines hold them, without unit conversion), valued at the purchase
// rate of the period (the opening rate when it had no purchase, the
// product's stored `pprice` when neither), or 0 when it had neither opening
// nor purchase value. The stock reports' full engine replaces it.
#include <map>
#include <string>

#include "lib/session.h"

namespace orv::programs::accounts {

// Tax category code -> closing stock in rupees (two decimals) as on
// `asOn` (yyyymmdd), from the first day of the year. Writes nothing.
std::map<std::string, double> closingStockValues(Session& session, const std::string& asOn);

// Sets every tax category's `clstock` to 0 and then to its value as on
// `asOn`; shows nothing. The caller holds the tax category master's lock.
void stkvaltbl(Session& session, const std::string& asOn);

}  // namespace orv::programs::accounts
