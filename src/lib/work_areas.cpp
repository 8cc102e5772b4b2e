/*
 * Finds, selects and closes the numbered work areas of the session's workspace, and looks after
 * the tables open in them. The searches leave their answer in two places, the return value and the
 * workspace's current area, and they move that area even when nothing is found; BRNCHREPL works on
 * whatever table is current.
 */
#include "lib/work_areas.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/path.h"
#include "engine/query.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "lib/session.h"

namespace orv {

namespace {

constexpr int kFreeAreas = 505;
constexpr int kSearchedAreas = 225;

}  // namespace

int barea(Session& session) {
  engine::Workspace& ws = session.workspace();
  for (int area = 1; area <= kFreeAreas; ++area) {
    if (ws.at(area) == nullptr) {
      ws.select(area);
      return area;
    }
  }
  // With areas 1 to 505 all taken, 506 is selected and returned without a look at whether it is
  // free.
  ws.select(kFreeAreas + 1);
  return kFreeAreas + 1;
}

bool seledbf(Session& session, const engine::Value& path) {
  engine::Workspace& ws = session.workspace();
  if (path.isText()) {
    std::string wanted = engine::normalizePath(engine::trim(path.asText()));
    for (int area = 1; area <= kSearchedAreas; ++area) {
      const engine::Table* t = ws.at(area);
      if (t == nullptr || t->path().empty()) continue;
      if (engine::equalsIgnoreCase(engine::normalizePath(engine::trim(t->path())), wanted)) {
        ws.select(area);
        return true;
      }
    }
  }
  ws.select(kSearchedAreas);
  return false;
}

bool selealia(Session& session, const engine::Value& alias) {
  engine::Workspace& ws = session.workspace();
  if (alias.isText()) {
    std::string wanted(engine::trim(alias.asText()));
    for (int area = 1; area <= kSearchedAreas; ++area) {
      if (ws.at(area) == nullptr) continue;
      if (engine::equalsIgnoreCase(engine::trim(ws.alias(area)), wanted)) {
        ws.select(area);
        return true;
      }
    }
  }
  ws.select(kSearchedAreas);
  return false;
}

void unuse(Session& session, const engine::Value& alias) {
  // selealia has just made the found area current, which is why closing the current area closes
  // the right one; on a miss, area 225 is left current and nothing is closed.
  if (selealia(session, alias)) session.workspace().close(session.workspace().current());
}

void allclose(Session& session) { session.workspace().closeRange(1, 299); }

void fcls(Session& session) {
  session.workspace().close(18);
  session.workspace().closeRange(20, 50);
}

bool BRNCHREPL(Session& session) {
  engine::Table* t = session.workspace().table();
  if (t == nullptr || !t->hasField("F_MBRNCH")) return true;
  const int field = t->fieldIndex("F_MBRNCH");
  auto blank = [field](const engine::Record& r) { return engine::trimRight(r.raw(field)).empty(); };
  // The look for a blank branch runs at every opening over the whole table:
  // in record order on several threads (the fill does not depend on the
  // order; a walk in a tag's order would read the whole tag and visit the
  // rows at random). The table ends at its end, in its order, as before.
  std::atomic<bool> found{false};
  engine::query::scanRecords(*t, std::max(1u, std::thread::hardware_concurrency()),
                             [&](unsigned, const engine::Record& r) {
                               // Once one thread has found a blank, the others skip the test for
                               // their remaining records; relaxed order is enough, as the flag
                               // carries no other data with it.
                               if (!found.load(std::memory_order_relaxed) && blank(r))
                                 found.store(true, std::memory_order_relaxed);
                             });
  const std::string order = t->order();
  // The walk goes in record order, so that writing F_MBRNCH cannot shift a row within a tag being
  // followed; the order is kept aside and put back below.
  t->setOrder("");
  if (found.load()) {
    TableLock lock(session, *t);
    for (t->goTop(); !t->eof(); t->skip())
      if (blank(t->record())) t->replace("F_MBRNCH", engine::Value("000000"));
  }
  t->setOrder(order);
  return true;
}

void FLUSH(Session& session) {
  engine::Workspace& ws = session.workspace();
  for (int area = 1; area <= engine::Workspace::kMaxArea; ++area) {
    if (engine::Table* t = ws.at(area)) {
      t->flush();
      t->unlockAll();
    }
  }
}

}  // namespace orv
