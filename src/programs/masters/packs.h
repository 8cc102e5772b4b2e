#pragma once
// Packs (`mpack`) and what the other masters ask about a product's pack:
// whether it holds stock or is named by lines and stock rows.
#include <optional>
#include <string>

#include "lib/session.h"

namespace orv::programs::masters {

// Saves a pack (adding when `code` is blank): a name another pack has,
// trimmed and exact, is refused with name + " Already Exists" ("Duplicate
// Entry"). A new pack takes the next six-digit code, drawn under the table's
// lock. Returns the code, nullopt when refused.
std::optional<std::string> savePack(Session& session, const std::string& code,
                                    const std::string& name, double rate);

// The running stock of a product's pack as its `mprdp` row holds it (0 when
// the row is missing).
double packStock(Session& session, const std::string& product, const std::string& pack);

// Whether any stock of the product in this pack is held anywhere: the pack
// row, the pack stock per branch (`tpkstk`) or its serials (`mbatch`).
bool packHoldsStock(Session& session, const std::string& product, const std::string& pack);

// Rows of the document line tables (sales, challans, job cards, purchases,
// the legacy and production line tables) and of the pack stock per branch
// that name the product in this pack.
int rowsNamingPack(Session& session, const std::string& product, const std::string& pack);

}  // namespace orv::programs::masters
