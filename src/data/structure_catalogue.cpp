#include "data/structure_catalogue.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "engine/error.h"
#include "engine/path.h"
#include "engine/text.h"

namespace orv::data {

namespace fs = std::filesystem;
using engine::Field;
using engine::FileError;
using engine::Table;

const std::vector<Field>& catalogueFields() {
  static const std::vector<Field> fields = {
      {"field_name", 'C', 10, 0}, {"field_type", 'C', 1, 0}, {"field_len", 'N', 3, 0},
      {"field_dec", 'N', 3, 0},   {"okstat", 'C', 2, 0},     {"seq", 'N', 3, 0},
      {"fl", 'C', 6, 0},
  };
  return fields;
}

namespace {

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A name in `folder` that no file has, for a file built there and then moved
// into place (a rename within one folder never crosses file systems).
std::string stagingName(const std::string& besides, std::string_view tag) {
  fs::path target(besides);
  fs::path folder = target.parent_path();
  std::random_device rd;
  std::mt19937_64 rng(rd());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = "~" + std::string(tag) + std::to_string(rng() % 100000000) + ".DBF";
    fs::path candidate = folder / name;
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
  throw FileError("no free temporary name beside " + besides);
}

// The memo file of a table, when it has one.
std::string memoOf(const std::string& tablePath) {
  for (const char* ext : {".fpt", ".dbt"}) {
    std::string memo = engine::companionPath(tablePath, ext);
    std::error_code ec;
    if (fs::exists(memo, ec)) return memo;
  }
  return {};
}

void removeIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void renameOrThrow(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) throw FileError("cannot rename " + from + " to " + to + ": " + ec.message());
}

// Renames `from` to `to` only when no file is called `to`: false (nothing
// moved) when one is. Two seats that pick the same backup name therefore
// never overwrite each other's backup.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the flag: a hard link is refused just as well
    // when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return true;
    }
    if (errno == EEXIST) return false;
  }
  throw FileError("cannot rename " + from + " to " + to + ": " + std::strerror(errno));
}

enum class Placed { Done, Taken, NoLinks };

// Makes `to` a second name of `from` only when no file is called `to`.
Placed linkNoReplace(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return Placed::Done;
  if (errno == EEXIST) return Placed::Taken;
  if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS || errno == EXDEV ||
      errno == EMLINK)
    return Placed::NoLinks;
  throw FileError("cannot make the backup " + to + " of " + from + ": " + std::strerror(errno));
}

// The extensions of backup number n (0 = ".OLD"/".OLM").
std::pair<std::string, std::string> backupExtensions(int n) {
  if (n == 0) return {".OLD", ".OLM"};
  if (n < 10) return {".OL" + std::to_string(n), ".OM" + std::to_string(n)};
  std::string two = std::to_string(n);
  return {".O" + two, ".M" + two};
}

constexpr int kBackups = 100;

bool fileThere(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

// Opens the catalogue, waiting a little while another seat's verification
// stores its marks (it holds the file for exclusive use for that moment).
std::unique_ptr<Table> openCatalogue(const std::string& path, engine::OpenMode mode) {
  for (int attempt = 0;; ++attempt) {
    try {
      return Table::open(path, mode);
    } catch (const engine::InUseError&) {
      if (attempt >= 200) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
}

}  // namespace

StructureCatalogue::StructureCatalogue(std::vector<TableStructure> tables)
    : tables_(std::move(tables)) {}

StructureCatalogue StructureCatalogue::read(const std::string& path) {
  auto resolved = engine::resolvePath(path);
  if (!resolved) throw FileError("structure catalogue not found: " + path);
  auto table = openCatalogue(*resolved, engine::OpenMode::Shared);
  for (const char* name : {"field_name", "field_type", "field_len", "field_dec", "fl"})
    if (!table->hasField(name))
      throw FileError("not a structure catalogue (no field " + std::string(name) + "): " + path);

  std::vector<TableStructure> tables;
  for (table->goTop(); !table->eof(); table->skip()) {
    auto rec = table->record();
    std::string stem = lowerAscii(rec.trimmed("fl"));
    if (stem.empty()) continue;
    if (tables.empty() || tables.back().stem != stem) {
      auto known = std::find_if(tables.begin(), tables.end(),
                                [&](const TableStructure& t) { return t.stem == stem; });
      if (known == tables.end()) {
        tables.push_back({stem, {}});
      } else {
        // Rows of one table that are not adjacent still belong to it.
        std::rotate(known, known + 1, tables.end());
      }
    }
    Field field;
    field.name = engine::upperAscii(rec.trimmed("field_name"));
    std::string type = rec.trimmed("field_type");
    field.type = type.empty() ? 'C' : static_cast<char>(std::toupper(type[0]));
    field.width = static_cast<int>(rec.number("field_len"));
    field.decimals = static_cast<int>(rec.number("field_dec"));
    tables.back().fields.push_back(field);
  }
  return StructureCatalogue(std::move(tables));
}

StructureCatalogue StructureCatalogue::fromCompany(const std::string& dataFolder,
                                                   const std::string& compcode,
                                                   const std::vector<std::string>& stems) {
  std::vector<TableStructure> tables;
  for (const auto& stem : stems) {
    std::string file = tableFile(dataFolder, compcode, stem);
    auto resolved = engine::resolvePath(file);
    if (!resolved) throw FileError("cannot build the structure catalogue: " + file + " is missing");
    auto table = Table::open(*resolved);
    tables.push_back({lowerAscii(stem), table->fields()});
  }
  return StructureCatalogue(std::move(tables));
}

void StructureCatalogue::write(const std::string& path) const {
  std::string target = engine::resolveForCreate(path);
  std::string staged = stagingName(target, "str");
  try {
    auto out = Table::create(staged, catalogueFields());
    for (const auto& table : tables_) {
      int seq = 0;
      for (const auto& field : table.fields) {
        out->appendBlank();
        out->replace({{"field_name", engine::upperAscii(field.name)},
                      {"field_type", std::string(1, field.type)},
                      {"field_len", field.width},
                      {"field_dec", field.decimals},
                      {"seq", ++seq},
                      {"fl", lowerAscii(table.stem)}});
      }
    }
    out->flush();
    out.reset();
    removeIfThere(engine::companionPath(staged, ".cdx"));
    // The character set note (.cpg) goes with the table, as a rebuild's does.
    const std::string stagedCpg = engine::companionPath(staged, ".cpg");
    std::error_code cpgError;
    if (fs::exists(stagedCpg, cpgError)) renameOrThrow(stagedCpg, engine::companionPath(target, ".cpg"));
    renameOrThrow(staged, target);
  } catch (...) {
    removeIfThere(engine::companionPath(staged, ".cpg"));
    removeIfThere(engine::companionPath(staged, ".cdx"));
    removeIfThere(staged);
    throw;
  }
}

const TableStructure* StructureCatalogue::find(std::string_view stem) const {
  for (const auto& table : tables_)
    if (engine::equalsIgnoreCase(table.stem, stem)) return &table;
  return nullptr;
}

// ---- comparison

namespace {
std::vector<std::string> namesMarked(const std::vector<FieldMark>& marks, std::string_view mark) {
  std::vector<std::string> names;
  for (const auto& m : marks)
    if (m.mark == mark) names.push_back(m.name);
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

std::vector<std::string> StructureDiff::missing() const { return namesMarked(catalogueSide, "NF"); }
std::vector<std::string> StructureDiff::mismatched() const { return namesMarked(catalogueSide, "TM"); }
std::vector<std::string> StructureDiff::extra() const { return namesMarked(tableSide, "EF"); }

bool StructureDiff::same() const {
  auto ok = [](const FieldMark& m) { return m.mark == "OK"; };
  return std::all_of(catalogueSide.begin(), catalogueSide.end(), ok) &&
         std::all_of(tableSide.begin(), tableSide.end(), ok);
}

StructureDiff compareStructure(const std::vector<Field>& catalogue,
                               const std::vector<Field>& table) {
  StructureDiff diff;
  std::vector<bool> tableOk(table.size(), false);
  for (const auto& want : catalogue) {
    std::string name = engine::upperAscii(want.name);
    auto found = std::find_if(table.begin(), table.end(), [&](const Field& f) {
      return engine::equalsIgnoreCase(f.name, name);
    });
    std::string mark;
    if (found == table.end()) {
      mark = "NF";
    } else if (std::toupper(found->type) != std::toupper(want.type) ||
               found->width != want.width || found->decimals != want.decimals) {
      mark = "TM";
    } else {
      mark = "OK";
      tableOk[static_cast<size_t>(found - table.begin())] = true;
    }
    diff.catalogueSide.push_back({name, mark});
  }
  for (size_t i = 0; i < table.size(); ++i)
    diff.tableSide.push_back({engine::upperAscii(table[i].name), tableOk[i] ? "OK" : "EF"});
  return diff;
}

void storeMarks(const std::string& cataloguePath, std::string_view stem, const StructureDiff& diff) {
  auto resolved = engine::resolvePath(cataloguePath);
  if (!resolved) throw FileError("structure catalogue not found: " + cataloguePath);
  // One verification runs at a time per installation; exclusive use keeps
  // a second one from interleaving its marks with ours.
  auto table = openCatalogue(*resolved, engine::OpenMode::Exclusive);
  std::string want = lowerAscii(stem);
  for (table->goTop(); !table->eof(); table->skip()) {
    if (lowerAscii(table->trimmed("fl")) != want) continue;
    std::string name = engine::upperAscii(table->trimmed("field_name"));
    std::string mark;
    for (const auto& m : diff.catalogueSide)
      if (m.name == name) mark = m.mark;
    table->replace({{"field_name", name}, {"okstat", mark}});
  }
  table->flush();
}

// ---- rebuild

std::string tableFile(const std::string& dataFolder, std::string_view compcode,
                      std::string_view stem) {
  std::string folder = engine::normalizePath(dataFolder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + std::string(engine::trim(compcode)) + engine::upperAscii(stem) + ".DBF";
}

PendingRebuild::PendingRebuild(PendingRebuild&& other) noexcept { *this = std::move(other); }

PendingRebuild& PendingRebuild::operator=(PendingRebuild&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    staged_ = std::move(other.staged_);
    backup_ = std::move(other.backup_);
    held_ = std::move(other.held_);
    issues_ = std::move(other.issues_);
    rows_ = other.rows_;
    committed_ = other.committed_;
    other.committed_ = true;
  }
  return *this;
}

PendingRebuild::~PendingRebuild() { discard(); }

void PendingRebuild::discard() noexcept {
  if (committed_) return;
  std::string memo = memoOf(staged_);
  removeIfThere(staged_);
  if (!memo.empty()) removeIfThere(memo);
  removeIfThere(engine::companionPath(staged_, ".cpg"));
  committed_ = true;
  held_.reset();
}

void PendingRebuild::commit() {
  if (committed_) throw engine::UsageError("rebuild of " + target_ + " already finished");
  std::string stagedMemo = memoOf(staged_);
  bool hadTable = fileThere(target_);
  std::string liveMemo = hadTable ? memoOf(target_) : std::string();
  std::string backup, memoBackup;
  // With hard links the backup is made beside the live file, which stays
  // under its name until the new one replaces it in one rename: a seat
  // opening the table meanwhile never finds it missing. File systems without
  // links get the backup by rename.
  bool linked = true;

  if (hadTable) {
    // The first backup number whose table and memo names are both free; a
    // name taken meanwhile (another seat's backup) moves on to the next.
    for (int n = 0; n < kBackups && backup.empty(); ++n) {
      auto [ext, memoExt] = backupExtensions(n);
      std::string candidate = engine::companionPath(target_, ext);
      std::string memoCandidate = engine::companionPath(target_, memoExt);
      if (fileThere(candidate) || (!liveMemo.empty() && fileThere(memoCandidate))) continue;
      const Placed table = linked ? linkNoReplace(target_, candidate) : Placed::NoLinks;
      if (table == Placed::Taken) continue;
      if (table == Placed::NoLinks) {
        linked = false;
        if (!renameNoReplace(target_, candidate)) continue;
      }
      if (!liveMemo.empty()) {
        bool placed = false;
        try {
          placed = linked ? linkNoReplace(liveMemo, memoCandidate) == Placed::Done
                          : renameNoReplace(liveMemo, memoCandidate);
        } catch (...) {
          if (linked) removeIfThere(candidate);
          else renameOrThrow(candidate, target_);
          throw;
        }
        if (!placed) {
          if (linked) removeIfThere(candidate);
          else renameOrThrow(candidate, target_);
          continue;
        }
      }
      backup = candidate;
      memoBackup = memoCandidate;
    }
    if (backup.empty())
      throw FileError("every backup name of " + target_ + " is taken (.OLD to .O" +
                      std::to_string(kBackups - 1) + "); move old backups away and try again");
  }

  // The memo first: the live table is still held for exclusive use, so no
  // seat reads the new memo through the old table; then the table.
  std::string newMemo;
  if (!stagedMemo.empty()) {
    newMemo = engine::companionPath(target_, fs::path(stagedMemo).extension().string());
    try {
      renameOrThrow(stagedMemo, newMemo);
    } catch (...) {
      if (hadTable) {
        if (linked) {
          removeIfThere(backup);
          if (!memoBackup.empty() && !liveMemo.empty()) removeIfThere(memoBackup);
        } else {
          renameOrThrow(backup, target_);
          if (!liveMemo.empty()) renameOrThrow(memoBackup, liveMemo);
        }
      }
      throw;
    }
  }
  try {
    renameOrThrow(staged_, target_);
  } catch (...) {
    if (!newMemo.empty() && newMemo != liveMemo) removeIfThere(newMemo);
    if (hadTable) {
      if (!liveMemo.empty()) renameOrThrow(memoBackup, liveMemo);  // the old memo back
      if (linked) removeIfThere(backup);
      else renameOrThrow(backup, target_);
    }
    throw;
  }
  // The new table's character set note (.cpg) goes with it.
  std::string stagedCpg = engine::companionPath(staged_, ".cpg");
  std::error_code cpgError;
  if (fs::exists(stagedCpg, cpgError)) renameOrThrow(stagedCpg, engine::companionPath(target_, ".cpg"));
  // An old memo the new table does not use stays in the backup only.
  if (linked && !liveMemo.empty() && liveMemo != newMemo) removeIfThere(liveMemo);
  // The old index describes the old rows; the reindex that follows builds
  // the new one.
  removeIfThere(engine::companionPath(target_, ".cdx"));
  backup_ = backup;
  committed_ = true;
  // The new file is in place under the table's name: other seats may open
  // it now.
  held_.reset();
}

PendingRebuild prepareRebuild(const StructureCatalogue& catalogue, std::string_view stem,
                              const std::string& path, bool keepRows) {
  const TableStructure* structure = catalogue.find(stem);
  if (!structure) throw FileError("table " + std::string(stem) + " is not in the structure catalogue");

  PendingRebuild pending;
  auto existing = engine::resolvePath(path);
  pending.target_ = existing ? *existing : engine::resolveForCreate(path);
  pending.staged_ = stagingName(pending.target_, "crt");
  pending.committed_ = false;

  if (existing) {
    // Held until commit or drop, so that no seat writes into the old file
    // while the user looks at the differences.
    try {
      pending.held_ = Table::open(*existing, engine::OpenMode::Exclusive);
    } catch (const engine::InUseError&) {
      pending.committed_ = true;  // nothing staged yet
      throw engine::InUseError("The table " + fs::path(*existing).filename().string() +
                               " is open on another seat; it cannot be rebuilt until every "
                               "other seat has closed the company.");
    }
  }
  auto fresh = Table::create(pending.staged_, structure->fields);
  if (existing && keepRows) {
    Table& old = *pending.held_;
    std::size_t expected = old.count();
    pending.issues_ = fresh->appendFrom(old);
    if (fresh->recordCount() != expected)
      throw FileError("rebuilding " + *existing + ": " + std::to_string(expected) +
                      " rows expected, " + std::to_string(fresh->recordCount()) + " written");
  }
  pending.rows_ = fresh->recordCount();
  fresh->flush();
  fresh.reset();
  removeIfThere(engine::companionPath(pending.staged_, ".cdx"));
  return pending;
}

std::vector<engine::AppendIssue> crtdbf(const StructureCatalogue& catalogue, std::string_view fl1,
                                        const std::string& fl2, bool apnd) {
  if (!catalogue.find(fl1)) return {};
  PendingRebuild pending = prepareRebuild(catalogue, fl1, fl2, apnd);
  std::vector<engine::AppendIssue> issues = pending.issues();
  pending.commit();
  return issues;
}

}  // namespace orv::data
