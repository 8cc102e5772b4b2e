/*
 * Reads, saves, deletes, snapshots and restores journal vouchers, keeping the `tjll` lines, the
 * ledger and the bill-wise outstanding rows in step. The save and delete functions share one path:
 * cheap checks first, then a JournalWrite that opens the unit and takes the locks, then a fresh
 * read of the voucher, since other seats may have changed it. They change `tjll`, plan the posting
 * from the lines that remain, pass it to post and commit last. A refusal returns before the
 * commit. Restoring skips the planner and puts the stored rows back as they were.
 */
#include "programs/journal/journal_save.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "data/company_globals.h"
#include "data/open_year.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/globals.h"
#include "lib/locks.h"
#include "lib/values.h"
#include "programs/posting/table_access.h"

namespace orv::programs::journal {
namespace {

using engine::Table;
using engine::Value;
using posting::detail::KeepPlace;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Dates compare as text, which for yyyymmdd is also date order. The lock date itself is locked:
// with a lock of 20240331, 20240331 is refused and 20240401 passes. A blank lock date or a blank
// date locks nothing.
bool locked(const std::string& lockDate, const std::string& date) {
  const std::string lock = trimmed(lockDate);
  const std::string d = trimmed(date);
  return !lock.empty() && !d.empty() && d <= lock;
}

// Exactly six digits, with no blanks around them. The cast matters because isdigit is undefined
// for a negative char.
bool allDigits(std::string_view key) {
  return key.size() == 6 &&
         std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool isNew(const std::string& key) { return trimmed(key).empty() || trimmed(key) == kNewVoucher; }

// What the account master says of one code. `found` is false for a blank code and also when no
// table is open under "mas"; the name is then empty. `outvw` decides in saveJournalLine whether
// the line needs bill allocations.
struct AccountFacts {
  bool found = false;
  std::string name;
  bool outvw = false;
};

AccountFacts accountFacts(Session& session, const std::string& code) {
  AccountFacts f;
  Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr || trimmed(code).empty()) return f;
  KeepPlace keep(*mas);
  posting::detail::eachWith(*mas, "code", code, [&](const engine::Record& r) {
    f.found = true;
    f.name = r.trimmed("name");
    f.outvw = r.logical("outvw");
    return false;
  });
  return f;
}

// The lines of `key` in record order (equal keys of the `unq` tag keep it).
JournalLine lineOf(const engine::Record& r) {
  // The record number is kept so that the save and the delete can go straight to the row. Amounts
  // are taken from the field's text, not through a double, so they stay exact. accountName stays
  // empty here; readFrom fills it.
  JournalLine l;
  l.recno = r.recno();
  l.account = r.trimmed("f_mas");
  l.amt = Amount::ofStored(r.text("amt"));
  l.vn = static_cast<std::int64_t>(r.number("vn"));
  l.disc = Amount::ofStored(r.text("disc"));
  l.intrs = Amount::ofStored(r.text("intrs"));
  l.tds = Amount::ofStored(r.text("tds"));
  l.discac = r.trimmed("discac");
  l.tdsac = r.trimmed("tdsac");
  const char* names[4] = {"desa", "desb", "des3", "des4"};
  for (int i = 0; i < 4; ++i) l.narration[i] = r.trimmed(names[i]);
  l.copy = r.trimmed("copy");
  return l;
}

// The date, daily number and branch come from the first line only, which is enough because
// saveJournalLine writes the same header to every line. A key without lines gives std::nullopt, so
// a voucher that is returned has at least one line.
std::optional<JournalVoucher> readFrom(Session& session, Table& tjll, const std::string& key) {
  JournalVoucher v;
  v.key = trimmed(key);
  {
    KeepPlace keep(tjll);
    posting::detail::eachWith(tjll, "unq", v.key, [&](const engine::Record& r) {
      if (v.lines.empty()) {
        v.date = r.trimmed("date");
        v.dvn = static_cast<std::int64_t>(r.number("dvn"));
        v.branch = r.trimmed("f_mbrnch");
      }
      v.lines.push_back(lineOf(r));
      return true;
    });
  }
  if (v.lines.empty()) return std::nullopt;
  // Looks each account up once, however many lines carry it. An account missing from the master
  // leaves the name empty, and with it the narration of the line's contra rows.
  std::map<std::string, std::string> names;
  for (JournalLine& l : v.lines) {
    auto it = names.find(l.account);
    if (it == names.end()) it = names.emplace(l.account, accountFacts(session, l.account).name).first;
    l.accountName = it->second;
  }
  return v;
}

// The next voucher key: the highest six-digit key, rows marked deleted
// included, plus one, raised while a row holds it. std::nullopt when the
// key space is full. REQUIRES: the `tjll` lock.
std::optional<std::string> nextJournalKey(Table& tjll) {
  KeepPlace keep(tjll);
  // Deleted rows count too, so the key of a deleted voucher is not handed out again while its rows
  // are still in the table.
  tjll.setShowDeleted(true);
  long highest = 0;
  const bool tagged = posting::detail::hasTag(tjll, "unq");
  // In key order the first six-digit key met from the bottom is the highest, and other keys are
  // stepped over. Without the tag every row has to be read.
  if (tagged) {
    tjll.setOrder("unq");
    for (tjll.goBottom(); !tjll.bof() && tjll.recno() != 0; tjll.skip(-1))
      if (const std::string k = tjll.record().text("unq"); allDigits(k)) {
        highest = std::stol(k);
        break;
      }
  } else {
    tjll.setOrder("");
    for (tjll.goTop(); !tjll.eof(); tjll.skip())
      if (const std::string k = tjll.record().text("unq"); allDigits(k)) highest = std::max(highest, std::stol(k));
  }
  auto taken = [&](const std::string& k) {
    if (tagged) return tjll.seek(k, engine::CompareMode::Exact);
    for (tjll.goTop(); !tjll.eof(); tjll.skip())
      if (tjll.record().text("unq") == k) return true;
    return false;
  };
  // From a highest key of 000123 the first candidate is 000124; a table without six-digit keys
  // starts at 000001. With 999999 in use the loop does not run and the result is std::nullopt,
  // even if lower keys are free.
  for (long n = highest + 1; n <= 999999; ++n) {
    const std::string candidate = ZeroCode(n, 6).text();
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

// The daily numbers of `date` held by vouchers other than `key`.
std::vector<std::int64_t> dailyNumbersOf(Table& tjll, const std::string& date, const std::string& key) {
  // Holds one entry for each line, not each voucher, so numbers repeat; the callers only search
  // the list or take its maximum. `date` must come in trimmed, as it is compared with trimmed
  // fields.
  std::vector<std::int64_t> out;
  KeepPlace keep(tjll);
  auto visit = [&](const engine::Record& r) {
    if (r.trimmed("unq") != trimmed(key)) out.push_back(static_cast<std::int64_t>(r.number("dvn")));
  };
  if (posting::detail::hasTag(tjll, "dvn")) {
    tjll.setOrder("dvn");
    if (tjll.seek(date, engine::CompareMode::Prefix))
      for (; !tjll.eof() && tjll.record().trimmed("date") == date; tjll.skip()) visit(tjll.record());
    return out;
  }
  tjll.setOrder("");
  for (tjll.goTop(); !tjll.eof(); tjll.skip())
    if (tjll.record().trimmed("date") == date) visit(tjll.record());
  return out;
}

JournalAccounts companyAccounts(Session& session) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  JournalAccounts a;
  a.chooseDiscountAccount = g.DISCINCBJ;
  a.discount = g.cddisc;
  a.interest = g.cdintr;
  a.tds = g.tdsac1;
  return a;
}

// Writes `plan` inside the caller's unit; the refusal, empty when written.
std::string post(Session& session, const posting::PostingPlan& plan) {
  // A refusal known from the plan alone is returned before anything is written. A bill settled
  // meanwhile shows up only while the plan is applied, so that exception becomes a refusal text as
  // well; other exceptions go on to the caller.
  if (std::string refusal = posting::refusalOf(plan); !refusal.empty()) return refusal;
  try {
    posting::applyPlan(session, plan);
  } catch (const posting::BillSettledMeanwhile& e) {
    return e.what();
  }
  return {};
}

// The unit and the locks every journal write takes, in this order, before
// it reads the voucher.
struct JournalWrite {
  // Members are built in the order they are declared, whatever the initializer list says, so
  // moving a declaration changes the order of the locks. Writers taking the same locks in
  // different orders could block each other. The callers that return a refusal build this inside
  // their try block, because waiting for a lock can end in LockCancelled.
  explicit JournalWrite(Session& session)
      : tjll(posting::detail::openTable(session, "tjll")),
        lgr(posting::detail::openTable(session, "lgr")),
        olgr(posting::detail::openTable(session, "olgr")),
        unit(tjll),
        tjllLock(session, tjll),
        lgrLock(session, lgr),
        olgrLock(session, olgr) {}
  Table& tjll;
  Table& lgr;
  Table& olgr;
  engine::Unit unit;
  TableLock tjllLock, lgrLock, olgrLock;
};

void deleteRows(Table& t, const std::string& key) {
  KeepPlace keep(t);
  // The record numbers are gathered before the first delete, so the search does not run over rows
  // while they are being deleted.
  for (std::uint32_t recno : posting::detail::recordsWith(t, "unq", key, [](const engine::Record&) { return true; })) {
    t.go(recno);
    t.deleteRecord();
  }
}

// Copies each row as pairs of field name and value, a form that appendRecord takes back and that
// two snapshots can be compared by.
std::vector<JournalSnapshot::Row> rowsOf(Table& t, const std::string& key) {
  std::vector<JournalSnapshot::Row> out;
  KeepPlace keep(t);
  const auto& fields = t.fields();
  posting::detail::eachWith(t, "unq", key, [&](const engine::Record& r) {
    JournalSnapshot::Row row;
    for (std::size_t i = 0; i < fields.size(); ++i) row.emplace_back(fields[i].name, r.value(static_cast<int>(i)));
    out.push_back(std::move(row));
    return true;
  });
  return out;
}

}  // namespace

// Blank text means zero, and std::nullopt means the text is refused. Only digits and one point are
// allowed, so a sign is refused: the side is chosen elsewhere. At most nine whole digits and two
// decimals pass: "12." and ".5" are accepted, "." and "1.234" are not.
std::optional<Amount> journalAmountField(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return Amount();
  if (t.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  const std::size_t point = t.find('.');
  if (point != std::string::npos && t.find('.', point + 1) != std::string::npos) return std::nullopt;
  const std::size_t whole = point == std::string::npos ? t.size() : point;
  const std::size_t decimals = point == std::string::npos ? 0 : t.size() - point - 1;
  if (whole > 9 || decimals > 2 || (whole == 0 && decimals == 0)) return std::nullopt;
  return Amount::parse(t);
}

std::optional<std::int64_t> dailyNumberField(const std::string& text) {
  const std::string t = trimmed(text);
  // The length is tested before the conversion, so stoll cannot overflow. Leading zeros are
  // allowed: "00007" gives 7, while "0" is refused below.
  if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::int64_t n = std::stoll(t);
  if (n < 1) return std::nullopt;
  return n;
}

// True when the first three characters are blank, and so for an empty key too. The key must come
// in untrimmed: "   123" is autoposted, but trimmed to "123" it would not be.
bool autoposted(const std::string& key) {
  const std::string head = key.substr(0, std::min<std::size_t>(3, key.size()));
  return trimmed(head).empty();
}

std::optional<JournalVoucher> readJournal(Session& session, const std::string& key) {
  if (isNew(key)) return std::nullopt;
  return readFrom(session, posting::detail::openTable(session, "tjll"), key);
}

// Takes no lock, so the number is only a proposal. Two seats can get the same one; saveJournalLine
// looks again under the locks when the entry says its number was proposed.
std::int64_t nextDailyNumber(Session& session, const std::string& date) {
  Table& tjll = posting::detail::openTable(session, "tjll");
  const std::string d = trimmed(date);
  KeepPlace keep(tjll);
  if (posting::detail::hasTag(tjll, "dvn")) {
    // The last key of the date: a soft seek past every key of it, one back.
    tjll.setOrder("dvn");
    (void)tjll.seek(d + "~", engine::CompareMode::Exact, true);  // never found: '~' sorts after every key of the date
    // At the end of the table the date is the last one stored, so the bottom row is the candidate;
    // otherwise it is the row before the one the seek stopped at. That row may belong to an
    // earlier date, hence the comparison below, and a date without vouchers starts at 1.
    if (tjll.eof()) tjll.goBottom();
    else tjll.skip(-1);
    if (!tjll.bof() && tjll.recno() != 0 && !tjll.eof() && tjll.record().trimmed("date") == d)
      return static_cast<std::int64_t>(tjll.record().number("dvn")) + 1;
    return 1;
  }
  std::int64_t highest = 0;
  for (std::int64_t n : dailyNumbersOf(tjll, d, "")) highest = std::max(highest, n);
  return highest + 1;
}

// Adds or edits one line, then posts the whole voucher again. A blank key or kNewVoucher makes a
// new voucher with this line as its first. On success the result carries the key and the daily
// number actually used, which can differ from those sent in; on refusal the key is cleared.
JournalSave saveJournalLine(Session& session, const JournalEntry& entry, std::string_view menuid) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  JournalSave out;
  auto refuse = [&](std::string message) {
    out.refusal = std::move(message);
    out.key.clear();
    return out;
  };
  if (!data::getrights(session, g.usercd, menuid, entry.adding ? "136" : "146")) return refuse(kNotAuthorized);
  const std::string date = trimmed(entry.date);
  if (std::string refusal = data::openYearDateRefusal(g, date); !refusal.empty()) return refuse(refusal);
  // A voucher is named by a key the journal drew: six digits.
  if (!isNew(entry.voucherKey) && !allDigits(trimmed(entry.voucherKey))) return refuse(kVoucherDeleted);
  if (entry.dvn < 1 || entry.dvn > 99999) return refuse(kDailyNumberRefusal);
  // The entry's amounts are unsigned, the side being in entry.credit. The limit of 99999999999
  // paise is 999999999.99, the largest figure journalAmountField lets through.
  for (const Amount* a : {&entry.amount, &entry.disc, &entry.intrs, &entry.tds})
    if (a->negative() || a->magnitude() > Amount::fromPaise(99999999999)) return refuse(kAmountRefusal);
  if (locked(g.ACCTLOCKDT, date)) return refuse(kCantEdit);
  const std::string account = trimmed(entry.account);
  const AccountFacts facts = accountFacts(session, account);
  if (!facts.found) return refuse(kNoAccount);

  try {
    JournalWrite w(session);
    const bool fresh = isNew(entry.voucherKey);
    const std::optional<JournalVoucher> stored = fresh ? std::nullopt : readFrom(session, w.tjll, entry.voucherKey);
    // Read under the locks: a voucher another seat deleted (or a key never
    // drawn) is not made again from this one line.
    if (!fresh && !stored) return refuse(kVoucherDeleted);
    // The new date was tested above and the stored one is tested here, so a voucher can be moved
    // neither into the locked period nor out of it.
    if (stored && locked(g.ACCTLOCKDT, stored->date)) return refuse(kCantEdit);
    std::string key = trimmed(entry.voucherKey);
    if (fresh) {
      // Drawn under the `tjll` lock, which is held until the row with this key is written, so two
      // seats cannot draw the same key.
      const auto drawn = nextJournalKey(w.tjll);
      if (!drawn) return refuse(kKeysUsedUp);
      key = *drawn;
    }
    const std::string branch = stored ? stored->branch : session.globals().branchcode;

    // The line edited, when it is still there (another seat may have
    // deleted it meanwhile: the save then adds the line).
    std::optional<JournalLine> old;
    if (!entry.adding && stored)
      for (const JournalLine& l : stored->lines)
        if (l.account == trimmed(entry.loadedAccount)) old = l;
    // Edits and deletes find a line by its account, so a second line for the same account could
    // not be told apart. The only match allowed is the edited line itself when it keeps its
    // account.
    if (stored)
      for (const JournalLine& l : stored->lines)
        if (l.account == account && !(old && old->account == account)) return refuse(kAccountTwice);
    const bool sameAccount = old && old->account == account;

    JournalLine line;
    line.account = account;
    line.amt = entry.credit ? entry.amount : -entry.amount;
    line.disc = entry.disc;
    line.intrs = entry.intrs;
    line.tds = entry.tds;
    line.discac = !entry.disc.isZero() && g.DISCINCBJ ? trimmed(entry.discac) : std::string();
    line.tdsac = !entry.tds.isZero() ? trimmed(entry.tdsac) : std::string();
    for (int i = 0; i < 4; ++i) line.narration[i] = entry.narration[i];
    if (sameAccount) {
      line.vn = old->vn;
      line.copy = old->copy;
    }

    BillChange bills;
    // When the edit changes the account, the allocations made for the earlier account have to go
    // as well.
    if (old && !sameAccount) bills.accounts.push_back(old->account);
    const bool billWise = !g.FIFO && facts.outvw;
    if (billWise && entry.settlements) {
      // The allocations must add up to the signed amount: a debit of 500.00 needs settlements
      // summing to -500.00. A bill-wise line with an amount but no settlements is refused below,
      // even if only its narration was edited.
      Amount adjusted;
      for (const posting::SettlementRow& s : *entry.settlements) adjusted += s.amt;
      if (adjusted != line.amt) return refuse(kAdjustFirst);
      bills.accounts.push_back(account);
      bills.settlements = *entry.settlements;
    } else if (billWise && !entry.amount.isZero()) {
      return refuse(kAdjustFirst);
    } else if (!billWise || !sameAccount) {
      // Nothing to allocate: a line of an account followed first in, first
      // out, or a new zero line. (A bill-wise line edited to zero without
      // the bill form keeps its earlier allocations.)
      bills.accounts.push_back(account);
    }

    // A proposed daily number another voucher of the date took meanwhile
    // moves to the date's next free one.
    std::int64_t dvn = entry.dvn;
    // The new number is one above the highest of the date, and gaps are not filled: with 2 and 5
    // taken, a proposed 2 becomes 6, while a proposed 3 stays. A number that was not proposed is
    // kept even if another voucher has it. The limit is tested again because the increase can pass
    // it.
    if (entry.dvnProposed) {
      const std::vector<std::int64_t> others = dailyNumbersOf(w.tjll, date, key);
      if (std::find(others.begin(), others.end(), dvn) != others.end())
        dvn = *std::max_element(others.begin(), others.end()) + 1;
      if (dvn > 99999) return refuse(kDailyNumberRefusal);
    }

    {
      KeepPlace keep(w.tjll);
      const std::vector<std::pair<std::string, Value>> fields = {
          {"f_mas", Value(line.account)},      {"amt", Value(line.amt.text())},
          {"cd", Value(line.side())},          {"disc", Value(line.disc.text())},
          {"intrs", Value(line.intrs.text())}, {"tds", Value(line.tds.text())},
          {"discac", Value(line.discac)},      {"tdsac", Value(line.tdsac)},
          {"desa", Value(line.narration[0])},  {"desb", Value(line.narration[1])},
          {"des3", Value(line.narration[2])},  {"des4", Value(line.narration[3])}};
      // With the same account the row is rewritten in place and keeps its `vn` and `copy`, which
      // are not among the fields. A changed account deletes the row and appends another, with `vn`
      // zero and without the `copy` mark.
      if (sameAccount) {
        w.tjll.go(old->recno);
        w.tjll.replace(fields);
      } else {
        if (old) {
          w.tjll.go(old->recno);
          w.tjll.deleteRecord();
        }
        auto row = fields;
        row.emplace_back("unq", Value(key));
        row.emplace_back("vn", Value(0.0));
        w.tjll.appendRecord(row);
      }
      // Every line of the voucher carries its date, number, book and branch.
      for (std::uint32_t recno :
           posting::detail::recordsWith(w.tjll, "unq", key, [](const engine::Record&) { return true; })) {
        w.tjll.go(recno);
        const engine::Record r = w.tjll.record();
        // Only rows that differ are written. A new date or number therefore reaches every line,
        // while an unchanged header leaves the other lines alone.
        if (r.trimmed("date") != date || static_cast<std::int64_t>(r.number("dvn")) != dvn ||
            r.trimmed("f_mbook") != kJournalBook || r.trimmed("f_mbrnch") != branch)
          w.tjll.replace({{"date", Value(date)},
                          {"dvn", Value(static_cast<double>(dvn))},
                          {"f_mbook", Value(std::string(kJournalBook))},
                          {"f_mbrnch", Value(branch)}});
      }
    }

    // Planned from the rows just written, not from the entry, because the plan replaces all ledger
    // rows of the voucher and needs its other lines and the account names too.
    const std::optional<JournalVoucher> now = readFrom(session, w.tjll, key);
    if (!now) throw std::logic_error("journal voucher " + key + " has no line after its save");
    if (std::string refusal = post(session, planJournal(*now, companyAccounts(session), bills)); !refusal.empty())
      return refuse(refusal);
    w.unit.commit();
    out.key = key;
    out.dvn = dvn;
    return out;
  } catch (const LockCancelled& e) {
    return refuse(e.what());
  }
}

// Removes every line of the voucher that carries `account`, then posts the rest again. An empty
// string means success, and also that the voucher was already gone.
std::string deleteJournalLine(Session& session, const std::string& key, const std::string& account) {
  if (autoposted(key)) return kAutoposted;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  try {
    JournalWrite w(session);
    const std::optional<JournalVoucher> stored = readFrom(session, w.tjll, key);
    if (!stored) return {};  // deleted meanwhile: nothing left to do
    if (locked(g.ACCTLOCKDT, stored->date)) return kCantDelete;
    // Keeps the voucher's key, date and branch while its lines are sorted out. If none remain, the
    // plan has no rows to write and still removes the earlier ledger rows.
    JournalVoucher rest = *stored;
    rest.lines.clear();
    for (const JournalLine& l : stored->lines) {
      if (l.account != trimmed(account)) {
        rest.lines.push_back(l);
        continue;
      }
      KeepPlace keep(w.tjll);
      w.tjll.go(l.recno);
      w.tjll.deleteRecord();
    }
    BillChange bills;
    bills.accounts.push_back(trimmed(account));
    if (std::string refusal = post(session, planJournal(rest, companyAccounts(session), bills)); !refusal.empty())
      return refusal;
    w.unit.commit();
    return {};
  } catch (const LockCancelled& e) {
    return e.what();
  }
}

std::string deleteJournalVoucher(Session& session, const std::string& key, std::string_view menuid) {
  if (autoposted(key)) return kAutoposted;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, menuid, "1")) return kNotAuthorized;
  try {
    JournalWrite w(session);
    const std::optional<JournalVoucher> stored = readFrom(session, w.tjll, key);
    if (stored && locked(g.ACCTLOCKDT, stored->date)) return kCantDelete;
    deleteRows(w.tjll, trimmed(key));
    // Without any line left the removal is still planned from the key, with a blank date and the
    // session's branch, so ledger or outstanding rows left under that key are still named for
    // removal.
    const std::string date = stored ? stored->date : std::string();
    const std::string branch = stored ? stored->branch : session.globals().branchcode;
    if (std::string refusal = post(session, planJournalRemoval(key, date, branch)); !refusal.empty()) return refusal;
    w.unit.commit();
    return {};
  } catch (const LockCancelled& e) {
    return e.what();
  }
}

// Replaces all lines marked `copy`, in whichever vouchers they stand, with one new voucher made of
// `lines`. The removal and the new voucher share one unit, and the commit comes after both.
// `lines` must not be empty: nothing would be appended and the read after it would throw.
JournalSave replaceMarkedVoucher(Session& session, const std::string& copy, const std::string& date,
                                 const std::string& branch, const std::vector<JournalLine>& lines) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  JournalSave out;
  auto refuse = [&](std::string message) {
    out.refusal = std::move(message);
    out.key.clear();
    return out;
  };
  const std::string d = trimmed(date);
  if (d.empty()) return refuse("Invalid Date");
  if (locked(g.ACCTLOCKDT, d)) return refuse(kCantEdit);
  for (const JournalLine& l : lines)
    if (!accountFacts(session, l.account).found) return refuse(kNoAccount);
  try {
    JournalWrite w(session);
    // The marked lines, by voucher.
    std::map<std::string, std::vector<std::uint32_t>> marked;
    {
      KeepPlace keep(w.tjll);
      w.tjll.setOrder("");
      for (w.tjll.goTop(); !w.tjll.eof(); w.tjll.skip())
        if (w.tjll.record().trimmed("copy") == trimmed(copy)) marked[w.tjll.record().trimmed("unq")].push_back(w.tjll.recno());
    }
    // A separate pass before any delete: one marked voucher under the lock date refuses the whole
    // replacement.
    for (const auto& [key, recnos] : marked) {
      const std::optional<JournalVoucher> old = readFrom(session, w.tjll, key);
      if (old && locked(g.ACCTLOCKDT, old->date)) return refuse(kCantEdit);
    }
    for (const auto& [key, recnos] : marked) {
      const std::optional<JournalVoucher> old = readFrom(session, w.tjll, key);
      if (!old) continue;
      {
        KeepPlace keep(w.tjll);
        for (std::uint32_t recno : recnos) {
          w.tjll.go(recno);
          w.tjll.deleteRecord();
        }
      }
      // A voucher can also hold unmarked lines. Those stay and are posted again; only when none
      // remain is the voucher removed whole, with the date and branch read before the delete.
      const std::optional<JournalVoucher> rest = readFrom(session, w.tjll, key);
      const posting::PostingPlan plan =
          rest ? planJournal(*rest, companyAccounts(session)) : planJournalRemoval(key, old->date, old->branch);
      if (std::string refusal = post(session, plan); !refusal.empty()) return refuse(refusal);
    }
    // The vouchers emptied above do not give their keys back, as nextJournalKey counts deleted
    // rows.
    const auto drawn = nextJournalKey(w.tjll);
    if (!drawn) return refuse(kKeysUsedUp);
    std::int64_t dvn = 1;
    for (std::int64_t n : dailyNumbersOf(w.tjll, d, *drawn)) dvn = std::max(dvn, n + 1);
    {
      KeepPlace keep(w.tjll);
      // Takes the account, the amount and the first two narrations of each line. Discount,
      // interest and TDS figures in `lines` are not stored. The `copy` mark is what lets the next
      // call find these rows.
      for (const JournalLine& l : lines)
        w.tjll.appendRecord({{"unq", Value(*drawn)},
                             {"f_mbook", Value(std::string(kJournalBook))},
                             {"date", Value(d)},
                             {"dvn", Value(static_cast<double>(dvn))},
                             {"f_mas", Value(trimmed(l.account))},
                             {"amt", Value(l.amt.text())},
                             {"cd", Value(l.side())},
                             {"desa", Value(l.narration[0])},
                             {"desb", Value(l.narration[1])},
                             {"copy", Value(trimmed(copy))},
                             {"f_mbrnch", Value(trimmed(branch))}});
    }
    const std::optional<JournalVoucher> now = readFrom(session, w.tjll, *drawn);
    if (!now) throw std::logic_error("journal voucher " + *drawn + " has no line after its save");
    if (std::string refusal = post(session, planJournal(*now, companyAccounts(session))); !refusal.empty())
      return refuse(refusal);
    w.unit.commit();
    out.key = *drawn;
    out.dvn = dvn;
    return out;
  } catch (const LockCancelled& e) {
    return refuse(e.what());
  }
}

// Copies the voucher's rows from all three tables for restoreJournal. The lines stand under the
// voucher key, the other two under the ledger key: 000123 and J01000123. A new voucher gives a
// snapshot without rows, which restoreJournal ignores.
JournalSnapshot takeJournalSnapshot(Session& session, const std::string& key) {
  JournalSnapshot s;
  s.key = trimmed(key);
  if (isNew(key)) return s;
  s.lines = rowsOf(posting::detail::openTable(session, "tjll"), s.key);
  s.bills = rowsOf(posting::detail::openTable(session, "olgr"), journalLedgerKey(s.key));
  s.ledger = rowsOf(posting::detail::openTable(session, "lgr"), journalLedgerKey(s.key));
  return s;
}

// Puts the three tables back to the snapshot. A snapshot without rows under a real key therefore
// deletes what is there now. LockCancelled is not caught here, so the caller has to deal with it.
void restoreJournal(Session& session, const JournalSnapshot& snapshot) {
  if (isNew(snapshot.key)) return;
  JournalWrite w(session);
  // Nothing changed since the snapshot: nothing is written (a voucher under
  // the lock date is never rewritten).
  const JournalSnapshot now = takeJournalSnapshot(session, snapshot.key);
  if (now.lines == snapshot.lines && now.bills == snapshot.bills && now.ledger == snapshot.ledger) return;
  const std::string ledgerKey = journalLedgerKey(snapshot.key);
  const std::pair<Table*, const std::vector<JournalSnapshot::Row>*> parts[] = {
      {&w.tjll, &snapshot.lines}, {&w.olgr, &snapshot.bills}, {&w.lgr, &snapshot.ledger}};
  // The rows are appended as new records, so record numbers read before the restore no longer lead
  // to the voucher's lines.
  for (const auto& [table, rows] : parts) {
    deleteRows(*table, table == &w.tjll ? snapshot.key : ledgerKey);
    KeepPlace keep(*table);
    for (const JournalSnapshot::Row& row : *rows) table->appendRecord(row);
  }
  w.unit.commit();
}

}  // namespace orv::programs::journal
