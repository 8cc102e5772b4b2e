/*
 * Looks up, saves, counts and deletes packs, and supplies table helpers that the price code builds
 * on. Lookups by alias go through masterTable, so a table that is not open reads as a blank name,
 * no stock or no rows; saving and deleting go through requireTable and throw instead. savePack
 * keeps the table locked from the duplicate check to the flush, and deletePack hands its searches
 * to the guarded delete.
 */
#include "programs/masters/packs.h"

#include "engine/error.h"
#include "engine/query.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"

namespace orv::programs::masters {

engine::Table* masterTable(Session& session, std::string_view alias) {
  return session.workspace().byAlias(alias);
}

std::string masterName(Session& session, std::string_view alias, const std::string& code) {
  engine::Table* t = masterTable(session, alias);
  if (t == nullptr) return {};
  // The order and position set here are not put back, so a caller walking this same table would
  // lose its place.
  t->setOrder("code");
  return t->seek(code) ? t->trimmed("name") : std::string();
}

engine::Table& requireTable(Session& session, std::string_view alias) {
  engine::Table* table = masterTable(session, alias);
  if (table == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *table;
}

std::set<std::string> everyCode(engine::Table& table, std::string_view field) {
  std::set<std::string> codes;
  const bool shown = table.showDeleted();
  const std::string order = table.order();
  const std::uint32_t recno = table.recno();
  table.setShowDeleted(true);
  table.setOrder("");
  for (table.goTop(); !table.eof(); table.skip()) codes.insert(table.trimmed(field));
  // View and order go back before the position, so that go runs under the caller's own settings.
  table.setShowDeleted(shown);
  table.setOrder(order);
  if (recno >= 1 && recno <= table.recordCount()) table.go(recno);
  return codes;
}

std::string trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

int countRows(Session& session, std::string_view alias,
              const std::function<bool(const engine::Record&)>& where) {
  engine::Table* table = masterTable(session, alias);
  if (table == nullptr) return 0;
  return static_cast<int>(engine::query::count(*table, where));
}

namespace {

// Captures by value, so the test stays valid for a cursor that outlives this call's arguments.
auto ofProductPack(const std::string& product, const std::string& pack, const char* productField) {
  return [=](const engine::Record& r) {
    return r.trimmed(productField) == product && r.trimmed("f_mpack") == pack;
  };
}

}  // namespace

std::optional<std::string> savePack(Session& session, const std::string& code,
                                    const std::string& name, double rate) {
  engine::Table& packs = requireTable(session, "mpack");
  const std::string wanted = trimmedText(name);
  // Taken before the duplicate check, so two seats cannot both pass it with the same name or draw
  // the same new code.
  TableLock lock(session, packs);
  const int same = countRows(session, "mpack", [&](const engine::Record& r) {
    // Leaves out the pack being edited, which may keep its own name. The code is compared as given
    // with a trimmed one, so it must come without surrounding blanks.
    return r.trimmed("code") != code && trimmedText(r.text("name")) == wanted;
  });
  if (same > 0) {
    session.ui().message(wanted + " Already Exists", "Duplicate Entry");
    return std::nullopt;
  }
  std::string key = code;
  if (key.empty()) {
    const std::optional<std::string> next = nextCode(session, packs, "code", 6);
    // Nothing has been written yet; the caller sees the same nullopt as for a duplicate name.
    if (!next) return std::nullopt;
    key = *next;
    packs.appendRecord({{"code", key}, {"name", wanted}, {"rate", rate}});
  } else {
    packs.setOrder("code");
    if (!packs.seek(key)) throw engine::ValueError("mpack: no pack " + key);
    packs.replace({{"name", wanted}, {"rate", rate}});
  }
  packs.flush();
  return key;
}

double packStock(Session& session, const std::string& product, const std::string& pack) {
  engine::Table* rows = masterTable(session, "mprdp");
  if (rows == nullptr) return 0;
  Decimal stock;
  auto cursor = engine::query::filter(*rows, ofProductPack(product, pack, "code"), {"qty"});
  // Adds up every matching row from its stored text in Decimal, so 0.1 and 0.2 make 0.3 without
  // binary drift.
  for (cursor->goTop(); !cursor->eof(); cursor->skip()) stock = stock + Decimal::ofStored(cursor->text("qty"));
  return stock.toNumber();
}

bool packHoldsStock(Session& session, const std::string& product, const std::string& pack) {
  auto nonZero = [&](const char* alias, const char* productField) {
    return countRows(session, alias, [&](const engine::Record& r) {
             // Looks at each row, not at the total: rows of 5 and -5 count as stock held, although
             // packStock would give 0 for them. A negative quantity counts too.
             return ofProductPack(product, pack, productField)(r) && r.number("qty") != 0;
           }) > 0;
  };
  // The product sits in `code` in the first table and in `f_mprd` in the other two. The search
  // stops at the first table with a hit.
  return nonZero("mprdp", "code") || nonZero("tpkstk", "f_mprd") || nonZero("BATCH", "f_mprd");
}

int rowsNamingPack(Session& session, const std::string& product, const std::string& pack) {
  int count = 0;
  // Here a `tpkstk` row counts whatever its quantity, even 0, unlike in packHoldsStock.
  for (const char* alias : {"twsll", "topenl", "tjobl", "tpurl", "tslsl", "tsopl", "tpkstk"})
    count += countRows(session, alias, ofProductPack(product, pack, "f_mprd"));
  return count;
}

std::vector<LinkSearch> packSearches(const std::string& code) {
  // The order decides which message is shown: with 3 product rows and 2 batches naming the pack,
  // the refusal counts the 3 products and the batches are not mentioned.
  std::vector<LinkSearch> searches = {fieldSearch("mprdp", "f_mpack", code, " Products"),
                                      fieldSearch("mprdu", "f_mpack", code, " Product Units"),
                                      fieldSearch("tpkstk", "f_mpack", code, " Stock Entries"),
                                      fieldSearch("BATCH", "f_mpack", code, " Batches "),
                                      fieldSearch("rate", "f_mpack", code, " Prices")};
  for (const char* alias : {"twsll", "topenl", "tjobl", "tpurl", "tslsl", "tsopl"})
    searches.push_back(fieldSearch(alias, "f_mpack", code, " Entries"));
  return searches;
}

bool deletePack(Session& session, const std::string& code) {
  // Compared without blanks, so a padded code is caught as well, and before any lock is taken.
  if (trimmedText(code) == "000000") {
    session.ui().message("Z..Nil can't be Deleted", "Deletion Aborted");
    return false;
  }
  return deleteGuarded(session, requireTable(session, "mpack"), "code", code, packSearches(code));
}

}  // namespace orv::programs::masters
