#pragma once
// New codes of the masters. Every new code is the highest (or a count) + 1,
// so two seats adding at once would draw the same one: the caller takes the
// table's lock (lib's TableLock) before it draws and keeps it until the new
// row is appended. The drawing reads every row, those marked deleted
// included, so a deleted row's code is never given out again while the row
// may still be recalled, and re-checks the candidate is free. A full code
// space is refused with a message through the session's ui (title
// "ORV:Error"), never given as stars; the functions then return nullopt.
#include <optional>
#include <string>
#include <string_view>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::programs::masters {

// Whether `code` is held by a row of `table` in `field` (trimmed, exact),
// rows marked deleted included. The table's position is kept.
bool codeTaken(engine::Table& table, std::string_view field, std::string_view code);

// The code masters: the highest all-digit code of `field` + 1, zero-filled to
// `width` ("001", "000001" for an empty table). Codes that are not all
// digits (letter codes of imports) are skipped for the highest but never
// handed out. Refuses a full space ("No more codes are free in <table>").
// The caller holds the table's lock.
std::optional<std::string> nextCode(Session& session, engine::Table& table,
                                    std::string_view field, int width);

// An account (`mas`): the first character of the trimmed name (upper case as
// typed) followed by five digits, starting at the row count + 10001 (rows
// marked deleted counted) and going up while the code is taken. A name whose
// number would pass 99999 is refused ("No more account codes are free for
// <letter>"). Blank names are the caller's to refuse first.
std::optional<std::string> nextAccountCode(Session& session, engine::Table& accounts,
                                           std::string_view name);

// A schedule (`msch`): the head letter (A, B, C, D) followed by the highest
// two-digit part of all schedules' codes, whatever their head, + 1; "01" for
// the first. The 100th is refused ("No more schedule codes are free").
std::optional<std::string> nextScheduleCode(Session& session, engine::Table& schedules,
                                            char head);

// A book (`mbook`): the kind letter (C, B, S, P) followed by the highest
// two-digit part of all books' codes + 1; the 100th is refused ("No more
// book codes are free").
std::optional<std::string> nextBookCode(Session& session, engine::Table& books, char kind);

// A demat account (`smbook`): X followed by the highest two-digit part of
// all the accounts' codes + 1 ("X01" first); the 100th is refused ("No more
// Demat A/c codes are free"), since the code holds three characters.
std::optional<std::string> nextDematCode(Session& session, engine::Table& accounts);

}  // namespace orv::programs::masters
