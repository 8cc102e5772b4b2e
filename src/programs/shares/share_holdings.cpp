/*
 * Keeps each share's stored quantity in step with its document lines, and can check one against
 * the other. moveHolding takes a stored line's quantity off its old share and adds the new
 * quantity to the new share, both inside one unit, then flushes and commits. holdingMismatches
 * changes no quantity: it sums the lines by share and compares the sums with the master. Both walk
 * tables the caller may be standing in, so they note the record numbers first and go back to them
 * at the end.
 */
#include "programs/shares/share_holdings.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"

namespace orv::programs::shares {

namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

engine::Table& needed(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  return *t;
}

// Rounds to the nearest whole number instead of cutting off, so a stored 99.9999 counts as 100.
std::int64_t wholeOf(double stored) { return static_cast<std::int64_t>(std::llround(stored)); }

// The record of the first visible row whose `field` is `value`; 0 when none.
std::uint32_t rowOf(engine::Table& t, const char* field, const std::string& value) {
  const int index = t.fieldIndex(field);
  // The walk leaves the table on the row it found, or at the end, so a caller that needs its old
  // position must save it first.
  for (t.goTop(); !t.eof(); t.skip())
    if (trimmed(t.record().raw(index)) == value) return t.recno();
  return 0;
}

// Adds `delta` to the holding of share `code`, read again under the row's
// lock. A share that is not in the master takes nothing.
void addToHolding(Session& session, engine::Table& shares, const std::string& code, std::int64_t delta) {
  if (delta == 0 || code.empty()) return;
  const std::uint32_t recno = rowOf(shares, "code", code);
  if (recno == 0) return;
  // The row was found without a lock and may have changed since. With 100 stored, seats adding 10
  // and 5 must end at 115; two unlocked reads of 100 would lose one of them.
  RecordLock lock(session, shares, recno);
  shares.go(recno);
  const std::int64_t now = wholeOf(shares.number("qty"));
  shares.replace("qty", engine::Value(static_cast<double>(now + delta)));
}

}  // namespace

void moveHolding(Session& session, const HoldingChange& change) {
  engine::Table& lines = needed(session, "stpl");
  engine::Table& shares = needed(session, "shrmas");
  const std::uint32_t savedLine = lines.recno(), savedShare = shares.recno();
  engine::Unit unit(shares);
  if (!change.newLine) {
    const std::uint32_t recno = rowOf(lines, "eunq", trimmed(change.eunq));
    if (recno != 0) {
      lines.go(recno);
      // Changing a line from 10 to 15 on the same share adds -10 here and 15 below, a net 5. A
      // stored -4 gives 4 back.
      addToHolding(session, shares, trimmed(change.oldShare), -wholeOf(lines.number("qty")));
    }
  }
  if (!change.deleting) addToHolding(session, shares, trimmed(change.newShare), change.newQty);
  shares.flush();
  unit.commit();
  // One past the last record is accepted, as that is where a table at its end stands.
  if (savedLine >= 1 && savedLine <= lines.recordCount() + 1) lines.go(savedLine);
  if (savedShare >= 1 && savedShare <= shares.recordCount() + 1) shares.go(savedShare);
}

std::vector<HoldingMismatch> holdingMismatches(Session& session) {
  std::vector<HoldingMismatch> out;
  engine::Table* lines = session.workspace().byAlias("stpl");
  engine::Table* shares = session.workspace().byAlias("shrmas");
  if (lines == nullptr || shares == nullptr) return out;
  std::unordered_map<std::string, std::int64_t> sums;
  {
    const std::string order = lines->order();
    const std::uint32_t saved = lines->recno();
    lines->setOrder("");
    const int share = lines->fieldIndex("f_smas"), qty = lines->fieldIndex("qty");
    for (lines->goTop(); !lines->eof(); lines->skip()) {
      const engine::Record r = lines->record();
      sums[trimmed(r.raw(share))] += wholeOf(r.number(qty));
    }
    lines->setOrder(order);
    if (saved >= 1 && saved <= lines->recordCount() + 1) lines->go(saved);
  }
  std::map<std::string, HoldingMismatch> byCode;
  const std::uint32_t saved = shares->recno();
  for (shares->goTop(); !shares->eof(); shares->skip()) {
    const std::string code = shares->trimmed("code");
    const std::int64_t stored = wholeOf(shares->number("qty"));
    auto it = sums.find(code);
    const std::int64_t summed = it == sums.end() ? 0 : it->second;
    // Matched codes leave the map, so what remains after this loop is sums for codes with no share
    // row.
    if (it != sums.end()) sums.erase(it);
    if (stored != summed) byCode[code] = {code, shares->trimmed("name"), stored, summed};
  }
  if (saved >= 1 && saved <= shares->recordCount() + 1) shares->go(saved);
  for (const auto& [code, summed] : sums)
    if (summed != 0) byCode.emplace(code, HoldingMismatch{code, "", 0, summed});
  for (auto& [code, m] : byCode) out.push_back(std::move(m));
  return out;
}

}  // namespace orv::programs::shares
