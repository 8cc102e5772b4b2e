#pragma once
// Whole-file writes of a table beside the row-by-row ones: cutting a table
// to the rows a test keeps by writing a new file, and binding the index of
// a table copied file by file to the copy. For tables no other seat uses:
// a rebuild's work file, a staged copy of a company folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/table.h"

namespace orv::engine {

// Keeps the rows of `table` that `keep` chooses, as pack does: the header
// and those rows (never the ones marked deleted, which `keep` is not shown)
// go to a new file beside the table, which is synced and renamed in; then
// the tags keep the kept rows' entries, renumbered (no key is computed
// again: the rows' bytes are the same), and are saved. A kill leaves the old file
// (and at worst a staging copy, which the next sole opener sweeps) or the
// new one without its .cdx, which the next opening rebuilds; never a mix.
// The memo file stays as it is: the kept rows' blocks are where they were.
// The rows kept get new numbers, as after pack. Needs exclusive use
// (InUseError); refused inside a unit of work, which could not undo it
// (UsageError). Returns how many rows went.
std::uint32_t keepRows(Table& table, const std::function<bool(const Record&)>& keep);

// After the table at `from` was copied file by file to `to` (the table, its
// memo file and its .cdx, while no seat wrote it): binds the copy's .cdx
// to the copy when it was bound to `from`, so the copy's first opening
// loads its tags instead of building them from the rows (a .cdx names the
// file it was made for, and one found beside another file is rebuilt).
// Returns whether it did; false leaves the copy's .cdx as it was (it is
// then rebuilt as before). Throws FileError when the .cdx cannot be written.
bool adoptCopiedIndex(const std::string& from, const std::string& to);

// Whether the eight stored bytes of a date field are a calendar date
// yyyymmdd, as Record::date reads it (anything else reads as blank): lets a
// scan compare a date field's stored bytes without decoding the row.
bool storedCalendarDay(std::string_view bytes);

}  // namespace orv::engine
