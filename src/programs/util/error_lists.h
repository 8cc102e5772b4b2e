#pragma once
// The data error lists: checks that list suspect data without changing it.
// Here the purchase bill check list of `purchklst`: the bills of the
// purchase books P00 to P49 that carry a bill amount but have no tax-category
// summary row (lines totalling zero in every category, or no lines at all).
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::util {

struct PurchaseBillError {
  std::string unq, book, bn, date;  // date yyyymmdd
  std::string party;                // the account's name ("" when the account is gone)
  Amount billamt;
};

// The listed bills of `tpurh`, in date order (record order within a day).
// Summary rows marked deleted count as none. Reads only.
std::vector<PurchaseBillError> purchaseBillErrors(Session& session);

// One row of a list's cells by column (1-based), in the writer's default styles.
void writeListLine(report::xmlobj& x, const std::vector<engine::Value>& values);

// Writes the list as the workbook "PURCHASE BILL CHECK LIST": bill number,
// date dd/mm/yy, party name, bill amount, and a blank footer row.
void printPurchaseBillErrors(report::xmlobj& x, const std::vector<PurchaseBillError>& rows);

}  // namespace orv::programs::util
