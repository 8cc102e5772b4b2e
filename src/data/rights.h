#pragma once
// The rights check: whether the user's rights rows in `udata` allow an
// action on a menu id.
//
// Levels of a rights row: 1 all, 2 none, 3 add, 4 edit, 5 view, 6 add and
// edit. An action states the levels that allow it as a text of digits:
// "13456" open a screen, "136" add, "146" edit, "1" delete.
#include <string_view>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/session.h"

namespace orv::data {

// True when some row of `udata` has `ucode` equal to `user` and `fcd` equal
// to `menuid`, both trimmed and compared exactly (same letters, same case,
// never as a prefix, whatever the session's comparison mode), and a level
// whose digit stands in `levels`. A blank user has no rights. The table's
// current record is kept. Shows nothing.
bool hasRight(engine::Table& udata, std::string_view user, std::string_view menuid,
              std::string_view levels);

// The rights check every guarded action calls: true when the session's
// `udata` (the company's rights table, open under that alias) holds a row
// of `user` for `menuid` with one of `levels`; otherwise the message "You
// are not authorized" (stop icon, title "Authorization") and false. Throws
// engine::UsageError when `udata` is not open.
bool getrights(Session& session, std::string_view user, std::string_view menuid,
               std::string_view levels);

}  // namespace orv::data
