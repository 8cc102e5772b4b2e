/*
 * Lists the open tables first, then reopens them one by one for exclusive use, and undoes the
 * whole set at the first one in use. The `exclusive` flag of each entry tells `giveBack` what is
 * still to be returned.
 */
#include "lib/seat_hold.h"

#include "engine/error.h"
#include "engine/table.h"
#include "engine/workspace.h"

namespace orv {

SeatHold::SeatHold(Session& session, const std::vector<std::string>& aliases) : session_(session) {
  engine::Workspace& ws = session.workspace();
  for (const std::string& alias : aliases) {
    const int area = ws.areaOf(alias);
    engine::Table* t = ws.byAlias(alias);
    if (area == 0 || t == nullptr || t->path().empty()) continue;
    entries_.push_back({alias, t->path(), area, false});
  }
  const int current = ws.current();
  for (Entry& e : entries_) {
    try {
      ws.open(e.path, e.alias, e.area, engine::OpenMode::Exclusive);
      e.exclusive = true;
    } catch (const engine::InUseError&) {
      // This entry's flag stays false, so it is reopened shared here and `giveBack` passes over
      // it.
      ws.open(e.path, e.alias, e.area, engine::OpenMode::Shared);
      busy_ = e.alias;
      break;
    }
  }
  if (!busy_.empty()) giveBack();
  if (current != 0) ws.select(current);
}

SeatHold::~SeatHold() {
  try {
    giveBack();
  } catch (...) {
    // A table that cannot be reopened is reported when next used.
  }
}

void SeatHold::giveBack() {
  engine::Workspace& ws = session_.workspace();
  const int current = ws.current();
  for (Entry& e : entries_) {
    if (!e.exclusive) continue;
    ws.open(e.path, e.alias, e.area, engine::OpenMode::Shared);
    // Cleared only after the shared reopening succeeds, so the destructor's call does nothing more
    // for tables already returned.
    e.exclusive = false;
  }
  if (current != 0) ws.select(current);
}

}  // namespace orv
