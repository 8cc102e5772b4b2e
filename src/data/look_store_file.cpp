/*
 * Leaves the control look store open and selected in a work area with at least the current number
 * of fields. A table wide enough is opened as it stands, a missing one is created from the
 * registry's layout, and a short one is rebuilt. The rebuild keeps a strict order: exclusive hold,
 * backup, filled staging table, rename, release, reopen.
 */
#include "data/look_store_file.h"

#include <filesystem>
#include <random>

#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/error.h"
#include "engine/path.h"

namespace orv::data {

namespace {

namespace fs = std::filesystem;
using engine::Table;

constexpr const char* kAlias = "csetup";

std::vector<engine::Field> storeFields() {
  const TableSpec* layout = findTable("csetup");
  if (!layout) throw engine::UsageError("the schema registry has no table csetup");
  return engineFields(*layout);
}

// Keeps the dot by cutting just three characters: `csetup.DBF` gives `csetup.old`. A shorter name
// has `old` added at its end.
std::string backupPath(const std::string& file) {
  return file.size() >= 3 ? file.substr(0, file.size() - 3) + "old" : file + "old";
}

// A free name beside `file` for the new table.
std::string stagingName(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  std::random_device rd;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = folder / ("~csu" + std::to_string(rd() % 100000000) + ".DBF");
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
  throw engine::FileError("no free temporary name beside " + file);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

void openLookStore(Session& session, const std::string& file, int area) {
  engine::Workspace& ws = session.workspace();
  ws.close(area);
  std::optional<std::string> existing = engine::resolvePath(file);
  if (!existing) {
    Table::create(engine::resolveForCreate(file), storeFields());  // closed again at once
    existing = engine::resolvePath(file);
    if (!existing) throw engine::FileError("cannot create the look store " + file);
  }
  ws.open(*existing, kAlias, area);
  // Compares the number of fields and not their names or types, so a table with 33 fields or more
  // counts as current.
  if (ws.at(area)->fields().size() >= static_cast<size_t>(kLookStoreFields)) {
    ws.select(area);
    return;
  }

  // A short table. Nobody may have it open while it is replaced: a seat
  // still writing into the old file would lose its rows with it.
  ws.close(area);
  std::unique_ptr<Table> old;
  try {
    old = Table::open(*existing, engine::OpenMode::Exclusive);
  } catch (const engine::InUseError&) {
    throw engine::InUseError(
        "The control look store " + fs::path(*existing).filename().string() +
        " must be brought up to date, but another seat has the company open. Every other seat "
        "must leave the company (close it in the company list) before it can be opened here.");
  }
  // Order and filter are cleared so that neither the backup nor the new table misses rows or takes
  // them in an index's order.
  old->setOrder("");
  old->setFilter({});
  old->copyTo(backupPath(*existing), false);

  const std::string staged = stagingName(*existing);
  try {
    {
      auto fresh = Table::create(staged, storeFields());
      fresh->appendFrom(*old);
      fresh->flush();
    }
    removeQuietly(engine::companionPath(staged, ".cdx"));
    std::error_code ec;
    fs::rename(staged, *existing, ec);
    if (ec) throw engine::FileError("cannot replace " + *existing + ": " + ec.message());
  } catch (...) {
    // The rename is the last step that can throw, so after a failure the store is still the old
    // table, and just the staged table and its memo have to go.
    removeQuietly(staged);
    removeQuietly(engine::companionPath(staged, ".fpt"));
    throw;
  }
  // The old file's memo and index describe the old layout.
  old.reset();
  ws.open(*existing, kAlias, area);
  ws.at(area)->goTop();
  ws.select(area);
}

}  // namespace orv::data
