#pragma once
// Work-area procedures: the lowest free area, finding an open table or
// alias, closing sets of areas, the blank-branch fill and FLUSH.
// Arguments the system may pass as something other than a text are taken
// as engine values; a non-text finds nothing.
#include <string_view>

#include "engine/value.h"

namespace orv {

class Session;

// The lowest area from 1 to 505 with nothing open, made current; 506 when
// all are in use.
int barea(Session& session);
// True when a table of that file (the path compared trimmed, ignoring case,
// backslashes read as folders, a drive letter ignored) is open in areas 1 to
// 225; that area is made current. Otherwise false with area 225 current.
bool seledbf(Session& session, const engine::Value& path);
// True when the alias (trimmed, ignoring case; never a prefix) is open in
// areas 1 to 225; that area is made current. Otherwise false, 225 current.
bool selealia(Session& session, const engine::Value& alias);
// Closes what is open under the alias in areas 1 to 225; nothing otherwise.
void unuse(Session& session, const engine::Value& alias);
// Closes areas 1 to 299.
void allclose(Session& session);
// Closes area 18 and areas 20 to 50 (the account master and most masters
// and document tables: the company must be opened again afterwards).
void fcls(Session& session);

// On the current table: when it has a field F_MBRNCH, every row whose
// branch is blank gets "000000" (the head office), under the table lock.
// Always true.
bool BRNCHREPL(Session& session);

// Writes every open table to disk and releases every lock the seat holds.
void FLUSH(Session& session);

}  // namespace orv
