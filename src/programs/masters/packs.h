#pragma once
// Packs (`mpack`) and what the other masters ask about a product's pack:
// whether it holds stock or is named by lines and stock rows.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::masters {

// Field values of one row, by field name, written as one record write.
using FieldValues = std::vector<std::pair<std::string, engine::Value>>;

// The open table under `alias`; nullptr when the company has no such table
// (optional tables whose file is missing are not opened).
engine::Table* masterTable(Session& session, std::string_view alias);
// The same, throwing engine::UsageError naming the alias when it is not open.
engine::Table& requireTable(Session& session, std::string_view alias);
// The trimmed `name` of the row whose `code` is `code` in the master under
// `alias` (its tag `code` made current); blank when there is none.
std::string masterName(Session& session, std::string_view alias, const std::string& code);
// Every trimmed value of `field` in the table, rows marked deleted
// included, so that a code once given is not given again while its row may
// still be recalled. The table's order, filter view and position are kept.
std::set<std::string> everyCode(engine::Table& table, std::string_view field);
// A text without leading and trailing blanks.
std::string trimmedText(std::string_view text);
// Visible rows of the table under `alias` passing `where`; 0 when the table
// is not open. The table's position is kept.
int countRows(Session& session, std::string_view alias,
              const std::function<bool(const engine::Record&)>& where);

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

// The pack list's delete: the fixed pack "000000" is never deleted
// ("Z..Nil can't be Deleted", title "Deletion Aborted"); otherwise refused
// while products' packs (" Products"), pack units (" Product Units"), pack
// stock (" Stock Entries"), serials (" Batches "), price rows (" Prices") or
// document lines (" Entries") name the pack. True when deleted.
std::vector<LinkSearch> packSearches(const std::string& code);
bool deletePack(Session& session, const std::string& code);

}  // namespace orv::programs::masters
