/*
 * Keeps a session's open tables in a fixed array indexed by area number, together with their
 * aliases and the current area. An area counts as open exactly when its table pointer is set, and
 * lookups scan from area 1 upwards and answer 0 for not found. Opening checks the area and the
 * alias, empties the target and hands the table to place(), which stores it and makes it current.
 */
#include "engine/workspace.h"

#include "engine/path.h"

namespace orv::engine {

struct Workspace::Area {
  std::unique_ptr<Table> table;
  std::string alias;
};

// One slot more than kMaxArea lets the area number be the index; slot 0 stays empty because 0
// means "lowest free" or "none".
Workspace::Workspace() : areas_(new Area[kMaxArea + 1]) {}
Workspace::~Workspace() = default;

int Workspace::lowestFree() const {
  for (int a = 1; a <= kMaxArea; ++a)
    if (!areas_[a].table) return a;
  // When all areas are taken this number fails the range check in open() and place(), while
  // select() accepts it as an area with nothing in it.
  return kMaxArea + 1;
}

namespace {

std::string stemAlias(const std::string& path) {
  std::string p = normalizePath(path);
  size_t slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = base.rfind('.');
  // Only the last extension goes: a base name mas.01.dbf gives mas.01, and a name whose only dot
  // comes first is kept whole.
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

int Workspace::place(std::unique_ptr<Table> table, std::string_view alias, int area) {
  std::string name(trim(alias));
  if (name.empty()) name = table->name();
  if (area == 0) area = lowestFree();
  if (area < 1 || area > kMaxArea) throw UsageError("work area " + std::to_string(area) + " is out of range or none is free");
  int other = areaOf(name);
  // The same alias in the target area itself is allowed, since that table is about to be replaced.
  if (other != 0 && other != area) throw UsageError("alias " + name + " is already in use in work area " + std::to_string(other));
  areas_[area].table = std::move(table);
  areas_[area].alias = name;
  current_ = area;
  return area;
}

int Workspace::open(const std::string& path, std::string_view alias, int area, OpenMode mode) {
  std::string name(trim(alias));
  if (name.empty()) name = stemAlias(path);
  if (area == 0) area = lowestFree();
  if (area < 1 || area > kMaxArea) throw UsageError("no free work area for " + path);
  int other = areaOf(name);
  if (other != 0 && other != area) throw UsageError("alias " + name + " is already in use in work area " + std::to_string(other));
  // The checks above come first, so a refusal leaves the area as it was. From here on the old
  // table is gone: if Table::open throws, the area stays empty and the selection does not move.
  close(area);
  return place(Table::open(path, mode), name, area);
}

void Workspace::select(int area) {
  if (area == 0) area = lowestFree();
  if (area < 1 || area > kMaxArea + 1) throw UsageError("work area " + std::to_string(area) + " is out of range");
  current_ = area;
}

bool Workspace::select(std::string_view alias) {
  int a = areaOf(alias);
  if (a == 0) return false;
  current_ = a;
  return true;
}

int Workspace::current() const { return current_; }

int Workspace::areaOf(std::string_view alias) const {
  std::string_view name = trim(alias);
  if (name.empty()) return 0;
  for (int a = 1; a <= kMaxArea; ++a)
    if (areas_[a].table && equalsIgnoreCase(areas_[a].alias, name)) return a;
  return 0;
}

int Workspace::areaOfFile(std::string_view path) const {
  std::string wanted = normalizePath(path);
  auto resolved = resolvePath(wanted);
  for (int a = 1; a <= kMaxArea; ++a) {
    const Table* t = areas_[a].table.get();
    if (!t || t->inMemory()) continue;
    // Either match is enough: the normalized path ignoring case, or the resolved path exactly.
    // Cursors were skipped above, as they live in memory.
    if (equalsIgnoreCase(t->path(), wanted) || (resolved && *resolved == t->path())) return a;
  }
  return 0;
}

Table* Workspace::at(int area) const {
  if (area < 1 || area > kMaxArea) return nullptr;
  return areas_[area].table.get();
}

Table* Workspace::byAlias(std::string_view alias) const { return at(areaOf(alias)); }

Table& Workspace::currentTable() const {
  Table* t = table();
  if (!t) throw UsageError("nothing is open in work area " + std::to_string(current_));
  return *t;
}

std::string Workspace::alias(int area) const {
  if (area < 1 || area > kMaxArea || !areas_[area].table) return {};
  return areas_[area].alias;
}

void Workspace::close(int area) {
  if (area < 1 || area > kMaxArea) return;
  areas_[area].table.reset();
  areas_[area].alias.clear();
}

// An unknown alias gives area 0, which close(int) ignores.
void Workspace::close(std::string_view alias) { close(areaOf(alias)); }

void Workspace::closeRange(int first, int last) {
  // Declared before the loop so that it spans every close in the range.
  SweepBatch batch;
  for (int a = std::max(first, 1); a <= std::min(last, kMaxArea); ++a) close(a);
}

void Workspace::closeAll() { closeRange(1, kMaxArea); }

bool Workspace::textEquals(std::string_view left, std::string_view right) const {
  return engine::textEquals(left, right, mode_);
}

bool Workspace::seek(std::string_view key, bool soft) { return currentTable().seek(key, mode_, soft); }

}  // namespace orv::engine
