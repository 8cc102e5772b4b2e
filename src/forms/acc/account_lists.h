#pragma once
// The account lists of the voucher screens: every account of the master by
// name with its first address line, city and code, as the drop-down lists
// show them.
#include <memory>
#include <string>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::forms::acc {

// A book's own account: its code followed by "BBB".
bool bookAccount(const std::string& code);

// Accounts by name (name, add1, city, code); `except` left out, and with
// `noBooks` every book's own account. `alias` names the cursor.
std::unique_ptr<engine::Cursor> accountsByName(Session& session, const std::string& except, bool noBooks,
                                               const char* alias = "vchaccounts");

}  // namespace orv::forms::acc
