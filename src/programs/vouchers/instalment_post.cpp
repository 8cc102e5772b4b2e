#include "programs/vouchers/instalment_post.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "programs/posting/table_access.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }
Value stored(const Amount& a) { return Value(a.text()); }
Amount amountOf(const engine::Record& r, const char* field) { return Amount::ofStored(r.text(field)); }

bool voucherKey(const std::string& unq) { return !unq.empty() && (unq[0] == 'C' || unq[0] == 'B' || unq[0] == 'J'); }

// Keys drawn under the table's lock, the highest read at the first draw
// into `last`, which a run of several accounts in one unit shares: the
// locks stay held between them, so no other seat draws meanwhile, and the
// table is not read again for each account.
struct Counter {
  Table& t;
  const char* field;
  long& next;
  Counter(Table& table, const char* f, long& last) : t(table), field(f), next(last) {}
  std::string draw() {
    if (next < 0) next = highestKey(t, field);
    return nineDigits(++next);
  }
};

// The highest keys of the three tables as drawn so far in one unit; -1
// while not read.
struct DrawnKeys {
  long eunq = -1, eiunq = -1, erunq = -1;
};

RebuildCount rebuildOne(Session& session, const std::string& accountCode, const std::string& asOn, DrawnKeys& keys);

// The ledger's figures of one account, by voucher key.
struct Movement {
  std::string key, date, narration;
  Amount amount;  // signed: a credit positive
};

// The account's ledger rows that count, each voucher key once: the cash,
// bank and journal rows entered as vouchers (not the cash-sale summary,
// not rows a document's save posted), netted over the key's rows, and the
// credit notes' credits.
std::vector<Movement> movements(Table& lgr, const std::string& account, const std::string& asOn) {
  std::map<std::string, std::size_t> at;
  std::vector<Movement> out;
  engine::TablePlace keep(lgr);
  lgr.setOrder("code");
  if (!lgr.seek(engine::fitText(account, 6), engine::CompareMode::Prefix)) return out;
  for (; !lgr.eof(); lgr.skip()) {
    const engine::Record r = lgr.record();
    if (r.trimmed("f_mas") != account) break;
    const std::string date = r.trimmed("date");
    if (!asOn.empty() && date > asOn) continue;
    const std::string key = std::string(engine::trimRight(r.text("unq")));
    const Amount amt = amountOf(r, "amt");
    const bool creditNote = key.rfind("SCR", 0) == 0 || key.rfind("SOR", 0) == 0;
    bool counts = false;
    if (creditNote)
      counts = amt.positive();
    else if (voucherKey(key))
      counts = r.trimmed("pstunq").empty() && !(key.size() >= 3 && key.compare(key.size() - 3, 3, "CSP") == 0);
    if (!counts) continue;
    auto [it, fresh] = at.try_emplace(key, out.size());
    if (fresh) out.push_back({key, date, r.trimmed("desa"), Amount()});
    out[it->second].amount += amt;
  }
  std::stable_sort(out.begin(), out.end(), [](const Movement& a, const Movement& b) {
    return std::tie(a.date, a.key) < std::tie(b.date, b.key);
  });
  return out;
}

struct Allocation {
  std::string eunq, eiunq, unq, cbjunq, recdate, bn, book, bndt, cd;
  Amount amount;
};

// Blanks on either side do not count (bill numbers are stored right-aligned).
bool sameText(const engine::Record& r, const char* field, const std::string& v) { return trimmed(r.text(field)) == trimmed(v); }

}  // namespace

std::vector<std::uint32_t> instalmentRows(Table& t, const char* field, const std::string& value) {
  std::vector<std::uint32_t> out;
  engine::TablePlace keep(t);
  // An account's rows through the tag led by the account, a key's through
  // the tag of that name; a scan where the table has neither.
  const bool byAccount = std::string_view(field) == "f_mas" && posting::detail::hasTag(t, "mas");
  const char* tag = byAccount ? "mas" : posting::detail::hasTag(t, field) ? field : nullptr;
  if (tag == nullptr) {
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed(field) == value) out.push_back(t.recno());
    return out;
  }
  t.setOrder(tag);
  const int index = t.fieldIndex(field);
  const auto width = static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(index)].width);
  if (value.empty() || !t.seek(engine::fitText(value, width), byAccount ? engine::CompareMode::Prefix
                                                                         : engine::CompareMode::Exact))
    return out;
  for (; !t.eof() && t.record().trimmed(field) == value; t.skip()) out.push_back(t.recno());
  return out;
}

long highestKey(Table& table, const char* field) {
  engine::TablePlace keep(table);
  table.setOrder("");
  table.setShowDeleted(true);
  long highest = 0;
  for (table.goTop(); !table.eof(); table.skip()) {
    const std::string k = table.record().trimmed(field);
    if (!k.empty() && k.size() <= 9 && k.find_first_not_of("0123456789") == std::string::npos)
      highest = std::max(highest, std::stol(k));
  }
  return highest;
}

std::string nineDigits(long n) {
  std::string s = std::to_string(n);
  s.insert(0, 9 - std::min<std::size_t>(9, s.size()), '0');
  return s;
}

bool unpaidInstalments(Session& session, const std::string& account, const std::string& key,
                       std::vector<UnpaidInstalment>& out) {
  Table* heads = session.workspace().byAlias("twslhi");
  Table* lines = session.workspace().byAlias("twshil");
  Table* allocations = session.workspace().byAlias("twslhr");
  if (heads == nullptr || lines == nullptr) return false;
  const std::string code = trimmed(account);
  bool any = false;
  {
    engine::TablePlace keep(*heads);
    for (std::uint32_t recno : instalmentRows(*heads, "f_mas", code)) {
      heads->go(recno);
      any = any || !amountOf(heads->record(), "netamt").isZero();
    }
  }
  if (!any) return false;
  std::map<std::string, Amount> own;
  if (allocations != nullptr && !trimmed(key).empty()) {
    engine::TablePlace keep(*allocations);
    for (std::uint32_t recno : instalmentRows(*allocations, "cbjunq", trimmed(key))) {
      allocations->go(recno);
      own[allocations->record().trimmed("eiunq")] += amountOf(allocations->record(), "recamt");
    }
  }
  engine::TablePlace keep(*lines);
  std::vector<UnpaidInstalment> found;
  for (std::uint32_t recno : instalmentRows(*lines, "f_mas", code)) {
    lines->go(recno);
    const engine::Record r = lines->record();
    const Amount due = amountOf(r, "instamt") - (amountOf(r, "recamt") - own[r.trimmed("eiunq")]);
    if (due.isZero()) continue;
    found.push_back({r.trimmed("eunq"), r.trimmed("eiunq"), r.text("unq"), r.text("bn"), r.trimmed("f_mbook"),
                     r.trimmed("bndt"), r.trimmed("cd"), r.trimmed("instdate"), due});
  }
  std::stable_sort(found.begin(), found.end(), [](const UnpaidInstalment& a, const UnpaidInstalment& b) {
    return std::tie(a.instdate, a.eiunq) < std::tie(b.instdate, b.eiunq);
  });
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

void newadj(Table& heads, Table& lines, const VoucherDebit& d, const std::string& eunq, const std::string& eiunq) {
  const std::string book = d.key.substr(0, std::min<std::size_t>(3, d.key.size()));
  heads.appendRecord({{"eunq", Value(eunq)},
                      {"unq", Value(d.key)},
                      {"f_mbook", Value(book)},
                      {"bn", Value(std::string())},
                      {"bndt", Value(d.date)},
                      {"f_mas", Value(d.account)},
                      {"netamt", stored(d.amount)},
                      {"downpay", stored(Amount())},
                      {"dueamt", stored(d.amount)},
                      {"recamt", stored(Amount())},
                      {"netdue", stored(d.amount)},
                      {"instamt", stored(d.amount)},
                      {"noinst", Value(1.0)},
                      {"latefee", stored(Amount())},
                      {"instdate", Value(d.date)},
                      {"desa", Value(d.narration)},
                      {"instdue", Value(0.0)}});
  // The exact due: a rounded instalment (250.50 as 251) could never be
  // settled by the amount the party owes.
  lines.appendRecord({{"unq", Value(d.key)},
                      {"f_mbook", Value(book)},
                      {"eunq", Value(eunq)},
                      {"eiunq", Value(eiunq)},
                      {"bndt", Value(d.date)},
                      {"bn", Value(std::string())},
                      {"f_mas", Value(d.account)},
                      {"instamt", stored(d.amount)},
                      {"instdate", Value(d.date)},
                      {"recamt", stored(Amount())},
                      {"lpdays", Value(0.0)},
                      {"cd", Value(std::string())},
                      {"trec", stored(Amount())},
                      {"torec", stored(Amount())}});
}

RebuildCount rebuildAccount(Session& session, const std::string& accountCode, const std::string& asOn) {
  DrawnKeys keys;
  return rebuildOne(session, accountCode, asOn, keys);
}

namespace {

RebuildCount rebuildOne(Session& session, const std::string& accountCode, const std::string& asOn, DrawnKeys& drawn) {
  RebuildCount count;
  Table* headsP = session.workspace().byAlias("twslhi");
  Table* linesP = session.workspace().byAlias("twshil");
  Table* allocsP = session.workspace().byAlias("twslhr");
  Table* lgrP = session.workspace().byAlias("lgr");
  const std::string account = trimmed(accountCode);
  if (headsP == nullptr || linesP == nullptr || allocsP == nullptr || lgrP == nullptr || account.empty())
    return count;
  Table &heads = *headsP, &lines = *linesP, &allocs = *allocsP, &lgr = *lgrP;
  engine::TablePlace keepH(heads), keepL(lines), keepR(allocs), keepG(lgr);
  engine::Unit unit(heads);
  // The ledger's lock first, as every posting takes it, so a rebuild and a
  // voucher save never hold one lock each while waiting for the other's.
  TableLock lgrLock(session, lgr);
  TableLock headLock(session, heads);
  TableLock lineLock(session, lines);
  TableLock allocLock(session, allocs);

  const std::vector<Movement> moves = movements(lgr, account, asOn);
  std::vector<VoucherDebit> debits;
  for (const Movement& m : moves)
    if (m.amount.negative() && voucherKey(m.key)) debits.push_back({m.key, account, m.date, m.narration, m.amount.magnitude()});

  // Voucher plans: kept where one stands as the debit makes it, else made
  // again; plans of debits that are gone (or after the as-on date) go.
  std::map<std::string, const VoucherDebit*> wanted;
  for (const VoucherDebit& d : debits) wanted[d.key] = &d;
  std::set<std::string> standing;
  std::vector<std::string> dropHeads;  // eunq
  for (std::uint32_t recno : instalmentRows(heads, "f_mas", account)) {
    heads.go(recno);
    const engine::Record h = heads.record();
    const std::string unq = h.trimmed("unq");
    if (!voucherKey(unq)) continue;
    const std::string eunq = h.trimmed("eunq");
    auto it = wanted.find(unq);
    bool keepPlan = it != wanted.end() && !standing.count(unq);
    if (keepPlan) {
      const VoucherDebit& d = *it->second;
      keepPlan = amountOf(h, "netamt") == d.amount && amountOf(h, "dueamt") == d.amount &&
                 amountOf(h, "downpay").isZero() && sameText(h, "bndt", d.date) && sameText(h, "instdate", d.date) &&
                 sameText(h, "desa", d.narration.substr(0, 40));
      std::size_t rows = 0;
      for (std::uint32_t l : instalmentRows(lines, "eunq", eunq)) {
        lines.go(l);
        const engine::Record r = lines.record();
        ++rows;
        keepPlan = keepPlan && amountOf(r, "instamt") == d.amount && sameText(r, "instdate", d.date) &&
                   sameText(r, "unq", unq) && sameText(r, "f_mas", account);
      }
      keepPlan = keepPlan && rows == 1;
    }
    if (keepPlan)
      standing.insert(unq);
    else
      dropHeads.push_back(eunq);
  }
  for (const std::string& eunq : dropHeads) {
    for (std::uint32_t l : instalmentRows(lines, "eunq", eunq)) {
      lines.go(l);
      lines.deleteRecord();
      ++count.written;
    }
    for (std::uint32_t h : instalmentRows(heads, "eunq", eunq)) {
      heads.go(h);
      heads.deleteRecord();
      ++count.written;
    }
  }
  // Rows of the account's voucher plans whose header is not the account's
  // (a corrected party) are the rows of a plan made again below.
  {
    Counter headKeys(heads, "eunq", drawn.eunq), lineKeys(lines, "eiunq", drawn.eiunq);
    for (const VoucherDebit& d : debits) {
      if (standing.count(d.key)) continue;
      VoucherDebit cut = d;
      cut.narration = d.narration.substr(0, 40);
      newadj(heads, lines, cut, headKeys.draw(), lineKeys.draw());
      count.written += 2;
    }
  }

  // The open instalments as if nothing were received.
  struct Open {
    std::uint32_t recno;
    UnpaidInstalment u;
  };
  std::vector<Open> open;
  for (std::uint32_t recno : instalmentRows(lines, "f_mas", account)) {
    lines.go(recno);
    const engine::Record r = lines.record();
    const Amount due = amountOf(r, "instamt");
    if (due.isZero()) continue;
    open.push_back({recno,
                    {r.trimmed("eunq"), r.trimmed("eiunq"), r.text("unq"), r.text("bn"), r.trimmed("f_mbook"),
                     r.trimmed("bndt"), r.trimmed("cd"), r.trimmed("instdate"), due}});
  }
  std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) {
    return std::tie(a.u.instdate, a.u.eiunq) < std::tie(b.u.instdate, b.u.eiunq);
  });
  std::vector<UnpaidInstalment> unpaid;
  for (const Open& o : open) unpaid.push_back(o.u);

  // Every receipt in turn, over what the earlier ones left open; one
  // allocation row per receipt and instalment.
  std::map<std::pair<std::string, std::string>, Allocation> want;  // (eiunq, cbjunq)
  std::vector<std::pair<std::string, std::string>> wantOrder;
  for (const Movement& m : moves) {
    if (!m.amount.positive() || unpaid.empty()) continue;
    for (const posting::InstalmentAllocation& a : allocateInstalments(unpaid, m.amount, account, m.date)) {
      const auto k = std::make_pair(trimmed(a.eiunq), m.key);
      auto [it, fresh] = want.try_emplace(k);
      if (fresh) {
        wantOrder.push_back(k);
        it->second = {trimmed(a.eunq), trimmed(a.eiunq), a.unq, m.key, m.date, a.bn, a.book, a.bndt, a.cd, Amount()};
      }
      it->second.amount += a.amount;
      for (UnpaidInstalment& u : unpaid)
        if (u.eiunq == a.eiunq) u.due -= a.amount;
    }
    unpaid.erase(std::remove_if(unpaid.begin(), unpaid.end(), [](const UnpaidInstalment& u) { return u.due.isZero(); }),
                 unpaid.end());
  }

  // The account's allocation rows as they should stand: those that already
  // do are kept, the rest go, the missing ones are appended.
  std::set<std::pair<std::string, std::string>> kept;
  for (std::uint32_t recno : instalmentRows(allocs, "f_mas", account)) {
    allocs.go(recno);
    const engine::Record r = allocs.record();
    const auto k = std::make_pair(r.trimmed("eiunq"), std::string(engine::trimRight(r.text("cbjunq"))));
    auto it = want.find(k);
    const bool same = it != want.end() && !kept.count(k) && amountOf(r, "recamt") == it->second.amount &&
                      sameText(r, "recdate", it->second.recdate) && sameText(r, "eunq", it->second.eunq) &&
                      sameText(r, "unq", it->second.unq) && sameText(r, "bn", it->second.bn) &&
                      sameText(r, "f_mbook", it->second.book) && sameText(r, "bndt", it->second.bndt);
    if (same) {
      kept.insert(k);
      continue;
    }
    allocs.deleteRecord();
    ++count.written;
  }
  {
    Counter keys(allocs, "erunq", drawn.erunq);
    for (const auto& k : wantOrder) {
      if (kept.count(k)) continue;
      const Allocation& a = want[k];
      allocs.appendRecord({{"erunq", Value(keys.draw())}, {"eunq", Value(a.eunq)},     {"eiunq", Value(a.eiunq)},
                           {"unq", Value(a.unq)},          {"cbjunq", Value(a.cbjunq)}, {"recamt", stored(a.amount)},
                           {"recdate", Value(a.recdate)},  {"f_mas", Value(account)},   {"bn", Value(a.bn)},
                           {"f_mbook", Value(a.book)},     {"bndt", Value(a.bndt)},     {"cd", Value(a.cd)}});
      ++count.written;
    }
  }
  count.allocations = want.size();

  // Received figures: a row its allocations, a header its rows.
  std::map<std::string, Amount> byRow, byHead;
  for (const auto& [k, a] : want) byRow[a.eiunq] += a.amount;
  for (std::uint32_t recno : instalmentRows(lines, "f_mas", account)) {
    lines.go(recno);
    const engine::Record r = lines.record();
    const Amount received = byRow[r.trimmed("eiunq")];
    byHead[r.trimmed("eunq")] += received;
    if (amountOf(r, "recamt") != received) {
      lines.replace("recamt", stored(received));
      ++count.written;
    }
  }
  for (std::uint32_t recno : instalmentRows(heads, "f_mas", account)) {
    heads.go(recno);
    const engine::Record h = heads.record();
    const Amount received = byHead[h.trimmed("eunq")];
    const Amount due = amountOf(h, "dueamt") - received;
    if (amountOf(h, "recamt") != received || amountOf(h, "netdue") != due) {
      heads.replace({{"recamt", stored(received)}, {"netdue", stored(due)}});
      ++count.written;
    }
  }
  unit.commit();
  return count;
}

}  // namespace

RebuildCount ipost(Session& session, const std::string& account) { return rebuildAccount(session, account); }

RebuildCount instchk(Session& session) {
  RebuildCount count;
  Table* headsP = session.workspace().byAlias("twslhi");
  Table* linesP = session.workspace().byAlias("twshil");
  Table* allocsP = session.workspace().byAlias("twslhr");
  Table* bills = session.workspace().byAlias("twslh");
  Table* lgr = session.workspace().byAlias("lgr");
  if (headsP == nullptr || linesP == nullptr || allocsP == nullptr || bills == nullptr || lgr == nullptr) return count;
  Table &heads = *headsP, &lines = *linesP, &allocs = *allocsP;
  engine::TablePlace keepH(heads), keepL(lines), keepR(allocs), keepB(*bills);
  engine::Unit unit(heads);
  // The ledger's lock first, as the rebuild and every posting take it: a
  // voucher save holding it and the allocations never waits on this.
  TableLock lgrLock(session, *lgr);
  TableLock headLock(session, heads);
  TableLock lineLock(session, lines);
  TableLock allocLock(session, allocs);

  std::set<std::string> billKeys;
  {
    bills->setOrder("");
    for (bills->goTop(); !bills->eof(); bills->skip()) billKeys.insert(bills->record().trimmed("unq"));
  }
  std::set<std::string> gone, present;  // header keys
  heads.setOrder("");
  for (heads.goTop(); !heads.eof(); heads.skip()) {
    const engine::Record h = heads.record();
    const std::string unq = h.trimmed("unq");
    const std::string eunq = h.trimmed("eunq");
    if (!unq.empty() && unq[0] == 'S' && !billKeys.count(unq.size() > 6 ? unq.substr(unq.size() - 6) : unq)) {
      gone.insert(eunq);
      heads.deleteRecord();
      ++count.written;
    } else {
      present.insert(eunq);
    }
  }
  // Rows of a header that is gone (with it now or before), and then every
  // allocation of a removed row: none is left to count for anyone.
  std::set<std::string> removedRows;
  lines.setOrder("");
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    const engine::Record r = lines.record();
    if (present.count(r.trimmed("eunq"))) continue;
    removedRows.insert(r.trimmed("eiunq"));
    lines.deleteRecord();
    ++count.written;
  }
  allocs.setOrder("");
  for (allocs.goTop(); !allocs.eof(); allocs.skip()) {
    const engine::Record r = allocs.record();
    if (gone.count(r.trimmed("eunq")) || removedRows.count(r.trimmed("eiunq"))) {
      allocs.deleteRecord();
      ++count.written;
    }
  }
  unit.commit();
  return count;
}

std::size_t rebuildAccounts(Session& session, const std::vector<std::string>& accounts, const std::string& asOn,
                            RebuildCount& count) {
  // Each commit syncs the journal and the tables it wrote, tens of
  // milliseconds on a busy disk: a unit an account made a run of thousands
  // of accounts last a minute. The accounts are rebuilt a batch at a time in
  // one unit instead, each account whole inside one batch, and a batch
  // commits after about a quarter of a second, so other seats wait for the
  // locks no longer than that.
  constexpr auto kBatchTime = std::chrono::milliseconds(250);
  Table* heads = session.workspace().byAlias("twslhi");
  std::size_t i = 0;
  while (i < accounts.size()) {
    const std::size_t first = i;
    RebuildCount batch;
    DrawnKeys drawn;  // the batch's unit holds the locks: its keys run on
    try {
      std::optional<engine::Unit> unit;
      if (heads != nullptr) unit.emplace(*heads);
      const auto start = std::chrono::steady_clock::now();
      do {
        batch += rebuildOne(session, accounts[i], asOn, drawn);
        ++i;
      } while (i < accounts.size() && std::chrono::steady_clock::now() - start < kBatchTime);
      if (unit) unit->commit();
    } catch (const LockCancelled&) {
      return first;  // the batch's unit is rolled back: its accounts are not rebuilt
    }
    count += batch;
  }
  return accounts.size();
}

RebuildCount instpost(Session& session, const std::vector<std::string>& accounts, const std::string& asOn) {
  RebuildCount count = instchk(session);
  if (rebuildAccounts(session, accounts, asOn, count) < accounts.size())
    throw LockCancelled("the wait for the instalment tables' locks was cancelled");
  return count;
}

}  // namespace orv::programs::vouchers
