#pragma once
// A session's numbered work areas. Area numbers run from 1 to
// Workspace::kMaxArea; 0 passed to open/select means the lowest free area.
// Aliases are compared ignoring case. The workspace also holds the session's
// text-comparison mode, which its seek and comparison calls use.
// Single-threaded, owned by the session.
#include <memory>
#include <string>
#include <string_view>

#include "engine/table.h"
#include "engine/text.h"

namespace orv::engine {

class Workspace {
 public:
  static constexpr int kMaxArea = 1000;

  Workspace();
  ~Workspace();

  // Opens the table in `area` (0 = lowest free) under `alias` (blank: the
  // file's stem), closing what was open there, and makes it current.
  // Returns the area. Throws as Table::open; throws UsageError when the alias
  // is open in another area or no area is free.
  int open(const std::string& path, std::string_view alias = {}, int area = 0,
           OpenMode mode = OpenMode::Shared);
  // Puts an already open table or cursor in an area (same rules as open).
  int place(std::unique_ptr<Table> table, std::string_view alias, int area = 0);

  // The lowest area in 1..kMaxArea with nothing open (kMaxArea+1 when full).
  int lowestFree() const;
  // Current area: select by number (0 = lowest free) or by alias.
  void select(int area);
  bool select(std::string_view alias);  // false (selection kept) when absent
  int current() const;
  // The area holding an alias, 0 when none.
  int areaOf(std::string_view alias) const;
  // The area holding a table file (path compared trimmed, ignoring case), 0 when none.
  int areaOfFile(std::string_view path) const;

  // The table in an area / under an alias / current; nullptr when empty.
  Table* at(int area) const;
  Table* byAlias(std::string_view alias) const;
  Table* table() const { return at(current()); }
  // As table(), but throws UsageError naming the area when nothing is open.
  Table& currentTable() const;
  std::string alias(int area) const;

  void close(int area);
  void close(std::string_view alias);
  void closeRange(int first, int last);
  void closeAll();

  CompareMode compareMode() const { return mode_; }
  void setCompareMode(CompareMode mode) { mode_ = mode; }
  bool textEquals(std::string_view left, std::string_view right) const;
  // Seek on the current area with the session's comparison mode.
  bool seek(std::string_view key, bool soft = false);

 private:
  struct Area;
  std::unique_ptr<Area[]> areas_;
  int current_ = 1;
  CompareMode mode_ = CompareMode::Prefix;
};

}  // namespace orv::engine
