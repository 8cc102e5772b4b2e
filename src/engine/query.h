#pragma once
// Query helpers that make a report read like its description: each takes the
// visible rows of a table or cursor (deleted rows hidden, its filter applied,
// in its current order), leaves the source's position as it was, and gives a
// new in-memory Cursor (or a count). Field lists name fields of the source,
// ignoring case; an unknown name is a ValueError naming the table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/table.h"

namespace orv::engine::query {

using Predicate = std::function<bool(const Record&)>;
using KeyFunction = std::function<std::string(const Record&)>;

// Rows passing `where` (all when empty), with `fields` (all when empty).
std::unique_ptr<Cursor> filter(Table& source, const Predicate& where = {},
                               const std::vector<std::string>& fields = {});

// The same rows ordered by `key` (byte order; equal keys keep their order).
std::unique_ptr<Cursor> orderBy(Table& source, const KeyFunction& key, bool descending = false,
                                const Predicate& where = {}, const std::vector<std::string>& fields = {});

// One row per distinct combination of `groupFields`, ordered by them, holding
// those fields and the sums of `sumFields` (number fields widened to 20
// characters, decimals kept). The sums are rounded to the field's decimals.
std::unique_ptr<Cursor> groupSum(Table& source, const std::vector<std::string>& groupFields,
                                 const std::vector<std::string>& sumFields, const Predicate& where = {});

// Visits every visible row of `source` in record order, split into at most
// `parts` runs of consecutive record numbers that run on threads of their
// own, `body(part, record)` being called on the thread of its part (rows of
// one part in record order). The current order and position are neither
// used nor changed. A filter set on the table keeps the scan on the calling
// thread, since a filter need not be safe to call from several threads.
// REQUIRES: nothing writes the table (from this Table object) until the
// call returns; the records handed out are valid only inside `body`.
// The first exception a body throws is rethrown once every part has ended.
void scanRecords(Table& source, unsigned parts, const std::function<void(unsigned part, const Record&)>& body);

// Visits the records numbered `recnos` (rows scanRecords handed out, say,
// in an order of the caller's), split into at most `parts` runs of the list
// that run on threads of their own: `body(part, i, record)` for recnos[i].
// The same requirements as scanRecords; a number past the table's last
// record is passed over.
void visitRecords(Table& source, const std::vector<std::uint32_t>& recnos, unsigned parts,
                  const std::function<void(unsigned part, std::size_t i, const Record&)>& body);

// scanRecords, with `ahead(part, stage, record)` called on the part's
// thread before the bodies, for a body to have what its later rows will
// need fetched into the cache: stage 0 for the record 2 * `distance`
// records on (to ask for its bytes), stage 1 for the record `distance` on
// (its bytes there by then, to ask for what they lead to). A hint only:
// `ahead` may see a deleted or filtered-out row, and the part's first
// records are not seen at every stage. The bodies are called exactly as
// scanRecords calls them.
void scanRecordsAhead(Table& source, unsigned parts, std::uint32_t distance,
                      const std::function<void(unsigned part, int stage, const Record&)>& ahead,
                      const std::function<void(unsigned part, const Record&)>& body);

// scanRecords with the least rows a part takes given by the caller (1 or
// more), for a scan whose rows cost much more than their reading.
void scanRecordsSplit(Table& source, unsigned parts, std::uint32_t rowsPerPart,
                      const std::function<void(unsigned part, const Record&)>& body);

// One row per distinct combination of `fields`, ordered by them.
std::unique_ptr<Cursor> distinct(Table& source, const std::vector<std::string>& fields,
                                 const Predicate& where = {});

// Rows passing `where`.
std::size_t count(Table& source, const Predicate& where = {});

// For each row of `left`: seeks `key(row)` (exact mode) in `right`'s current
// order and gives the left row's fields followed by `rightFields` of the
// first match (a right field whose name the left has is skipped). Rows
// without a match are dropped, or kept with blank right fields.
std::unique_ptr<Cursor> joinBySeek(Table& left, Table& right, const KeyFunction& key,
                                   const std::vector<std::string>& rightFields, bool keepUnmatched = false);

}  // namespace orv::engine::query
