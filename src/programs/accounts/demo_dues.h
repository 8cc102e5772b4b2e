#pragma once
// What the demo's customers carry for their dues: an agent, a party group
// and an area each, an interest rate and credit days, and one customer whose
// dues are kept bill by bill (`outvw`). Set before the demo's documents are
// posted, so that the bill-wise customer's invoices write their bill rows.
#include "lib/session.h"

namespace orv::programs::accounts {

// Adds the agent, group and area the demo customers are filed under and
// sets the customers' dues particulars. Leaves what is already there.
void prepareDemoCustomers(Session& session);

// The demo customers, in the order the demo bills them.
inline constexpr const char* kDemoCustomers[] = {"A00001", "M00001"};

}  // namespace orv::programs::accounts
