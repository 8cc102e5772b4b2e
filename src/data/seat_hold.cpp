/*
 * Swaps open tables between shared and exclusive use by closing each one and opening it again in
 * the same work area. The list of held areas drives this: take fills it, reopen and keepRows
 * accept only aliases found in it, and release empties it, at the latest in the destructor. Each
 * swap makes a new opening, so tags and order are set again from the table's spec.
 */
#include "data/seat_hold.h"

#include "data/fileload.h"
#include "data/schema.h"
#include "engine/error.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include "engine/text.h"
#include "engine/workspace.h"

namespace orv::data {

const TableSpec* specOfAlias(std::string_view alias) {
  for (const TableSpec* e : openingOrder()) {
    const std::string a = e->alias.empty() ? e->stem : e->alias;
    if (engine::upperAscii(a) == engine::upperAscii(alias)) return e;
  }
  return nullptr;
}

SeatHold::~SeatHold() { release(); }

// Clearing the list makes a second call, such as the destructor's after an explicit release, do
// nothing to the tables.
void SeatHold::release() {
  engine::Workspace& ws = session_.workspace();
  const int current = ws.current();
  for (const Area& a : areas_) {
    try {
      open(a, false);
    } catch (const engine::EngineError&) {
      // Left closed: the next use reports it.
    }
  }
  areas_.clear();
  if (current != 0) ws.select(current);
}

std::string SeatHold::take(const std::vector<Wanted>& wanted) {
  engine::Workspace& ws = session_.workspace();
  const int current = ws.current();
  for (const Wanted& w : wanted) {
    engine::Table* t = ws.byAlias(w.alias);
    if (t == nullptr) {
      if (w.optional) continue;
      throw engine::UsageError("table " + w.alias + " is not open");
    }
    Area a{w.alias, ws.areaOf(w.alias), t->path(), specOfAlias(w.alias)};
    try {
      open(a, true);
    } catch (const engine::InUseError&) {
      // The failed attempt had already closed the area, and this table is not yet in the list that
      // release works through, so it is opened shared again here.
      try {
        open(a, false);
      } catch (const engine::EngineError&) {
      }
      release();
      if (current != 0) ws.select(current);
      return a.path;
    }
    areas_.push_back(a);
  }
  if (current != 0) ws.select(current);
  return {};
}

void SeatHold::reopen(std::string_view alias) {
  for (const Area& a : areas_)
    if (engine::upperAscii(a.alias) == engine::upperAscii(alias)) open(a, true);
}

std::uint32_t SeatHold::keepRows(std::string_view alias, const std::function<bool(const engine::Record&)>& keep) {
  for (const Area& a : areas_)
    if (engine::upperAscii(a.alias) == engine::upperAscii(alias)) {
      engine::Table* t = session_.workspace().at(a.area);
      if (t == nullptr) throw engine::UsageError("table " + a.alias + " is not open");
      return engine::keepRows(*t, keep);
    }
  throw engine::UsageError("table " + std::string(alias) + " is not held for this seat alone");
}

void SeatHold::open(const Area& a, bool exclusive) {
  engine::Workspace& ws = session_.workspace();
  ws.close(a.area);
  ws.open(a.path, a.alias, a.area, exclusive ? engine::OpenMode::Exclusive : engine::OpenMode::Shared);
  engine::Table& t = *ws.at(a.area);
  if (a.spec != nullptr) {
    // Tags are defined before the order is set, since the order is one of them.
    if (!a.spec->tags.empty()) t.defineTags(tagDefs(*a.spec, t));
    if (!a.spec->currentOrder.empty()) t.setOrder(a.spec->currentOrder);
  }
}

}  // namespace orv::data
