/*
 * Filters voucher rows already in memory by party name, and reads or writes the two remark fields
 * of one item line. The search touches no table. The remark functions find their line by `eunq` in
 * the table the context names, which must already be open, and put that table's place back when
 * they return. A save passes the rights check, the look-up, the record lock, a second read and the
 * lock-date test before it writes.
 */
#include "programs/inv/side_party_search.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/inv/side_place.h"

namespace orv::programs::inv {

std::vector<PartyHit> searchParties(const std::vector<VoucherRow>& vouchers, DocumentKind kind,
                                    std::string_view text) {
  std::vector<PartyHit> hits;
  const std::string_view wanted = engine::trim(text);
  if (wanted.empty()) return hits;
  for (const VoucherRow& v : vouchers) {
    if (v.name.find(wanted) == std::string::npos) continue;
    PartyHit h;
    h.date = v.date;
    h.no = std::string(engine::trim(kind == DocumentKind::SIP ? v.psno : v.bn));
    h.name = v.name;
    h.amount = v.netamt;
    h.unq = v.unq;
    hits.push_back(std::move(h));
  }
  // Stable, so the vouchers of one party keep the order they had in the caller's list.
  std::stable_sort(hits.begin(), hits.end(), [](const PartyHit& a, const PartyHit& b) { return a.name < b.name; });
  return hits;
}

std::string remarkText(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (out.size() >= kRemarkWidth) break;
    // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

namespace {

engine::Table& lineTable(Session& session, const DocumentContext& context) {
  engine::Table* t = session.workspace().byAlias(context.invfll);
  if (t == nullptr) throw engine::UsageError("table " + context.invfll + " is not open");
  return *t;
}

}  // namespace

LineRemark readRemark(Session& session, const DocumentContext& context, std::string_view eunq) {
  engine::Table& l = lineTable(session, context);
  KeepPlace keep(l);
  LineRemark out;
  const std::string key(engine::trim(eunq));
  if (key.empty() || !rows::find(l, {{"eunq", key}}, "eunq")) return out;
  out.found = true;
  out.desa = l.trimmed("desa");
  out.desb = l.trimmed("desb");
  return out;
}

RemarkStore saveRemark(Session& session, const DocumentContext& context, std::string_view eunq,
                       std::string_view desa, std::string_view desb) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, context.menuid1, "146")) return RemarkStore::NotAuthorized;
  engine::Table& l = lineTable(session, context);
  KeepPlace keep(l);
  const std::string key(engine::trim(eunq));
  if (key.empty() || !rows::find(l, {{"eunq", key}}, "eunq")) return RemarkStore::Missing;
  bool dateLocked = false;
  {
    std::optional<RecordLock> lock;
    try {
      lock.emplace(session, l, l.recno());
    } catch (const LockCancelled&) {
      return RemarkStore::Cancelled;
    }
    // The row was found before the lock was held, so it is read again here: another seat may have
    // deleted or changed it in between.
    l.go(l.recno());
    if (l.deleted() || l.trimmed("eunq") != key) return RemarkStore::Missing;
    const std::string lockDate(engine::trim(g.INVTLOCKDT));
    const std::string date = l.hasField("date") ? l.trimmed("date") : std::string();
    // The dates compare as text and the lock date itself is closed: with 20240331, a line of
    // 20240331 is refused and one of 20240401 is written. A blank lock date, a blank line date or
    // a table without a `date` field leaves the line open.
    if (!lockDate.empty() && !date.empty() && date <= lockDate) {
      dateLocked = true;
    } else {
      l.replace({{"desa", engine::Value(remarkText(desa))}, {"desb", engine::Value(remarkText(desb))}});
      l.flush();
    }
  }
  // Shown after the inner block has released the record lock, so the record is not held while the
  // message is on screen.
  if (dateLocked) {
    session.ui().message("Invalid Date Invoked !!     ", "ORV::Info", MsgIcon::Exclamation);
    return RemarkStore::DateLocked;
  }
  return RemarkStore::Stored;
}

}  // namespace orv::programs::inv
