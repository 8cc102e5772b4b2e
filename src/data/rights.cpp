/*
 * Grants an action when a row of the rights table matches the user and the menu id with an allowed
 * level; getrights takes the table from the session's workspace, leaves the scan to hasRight and
 * adds the message on refusal.
 */
#include "data/rights.h"

#include <cmath>

#include "engine/error.h"

namespace orv::data {

bool hasRight(engine::Table& udata, std::string_view user, std::string_view menuid,
              std::string_view levels) {
  const std::string_view wanted = engine::trim(user);
  if (wanted.empty()) return false;
  const std::uint32_t keep = udata.recno();
  const std::string keepOrder = udata.order();
  udata.setOrder("");
  bool found = false;
  for (udata.goTop(); !udata.eof() && !found; udata.skip()) {
    const engine::Record r = udata.record();
    // Exact: under prefix comparison a blank user or "AD" would take
    // ADMIN's rights.
    if (engine::trim(r.text("ucode")) != wanted) continue;
    if (engine::trim(r.text("fcd")) != engine::trim(menuid)) continue;
    const double lv = r.number("lv");
    // Only a single-digit level can stand in a level string.
    if (lv < 1 || lv > 9 || lv != std::floor(lv)) continue;
    const char digit = static_cast<char>('0' + static_cast<int>(lv));
    // A matching row whose level is not listed does not end the scan, so a later row for the same
    // user and menu id can still grant.
    found = levels.find(digit) != std::string_view::npos;
  }
  udata.setOrder(keepOrder);
  // A table that stood past its last row, or has no rows, has no record to return to and is put
  // past the end again.
  if (keep >= 1 && keep <= udata.recordCount()) udata.go(keep);
  else udata.goBottom(), udata.skip();
  return found;
}

bool getrights(Session& session, std::string_view user, std::string_view menuid,
               std::string_view levels) {
  engine::Workspace& ws = session.workspace();
  engine::Table* udata = ws.byAlias("udata");
  if (!udata) throw engine::UsageError("rights table udata is not open");
  if (hasRight(*udata, user, menuid, levels)) return true;
  session.ui().message("You are not authorized", "Authorization", MsgIcon::Stop, MsgButtons::Ok);
  return false;
}

}  // namespace orv::data
