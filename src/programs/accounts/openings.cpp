/*
 * Keeps account openings in step across the company figure in `mas`, the rows per account and
 * branch in `tmas` (opened as `masot`) and the opening bills in `olgr`, and edits the interest,
 * folio and bill-wise settings. Record changes run inside a Unit under table locks, find their
 * records after locking, and commit last, so a cancelled lock leaves before the commit. Adding,
 * editing or deleting a bill changes `olgr` alone; closeOpeningBills must follow to carry the sums
 * to the other two tables. Amounts are credit positive. Screens share these tables, so walks
 * restore order and record through TablePlace.
 */
#include "programs/accounts/openings.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/rights.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/error.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "programs/masters/accounts.h"

namespace orv::programs::accounts {

namespace {

using engine::Table;
using engine::Value;

constexpr const char* kError = "ORV:Error";
constexpr int kOpeningsArea = 74;  // the work area the catalogue gives `tmas`

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

Table& tableOf(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

// The per-branch openings. A company made before the table existed gets it
// now (made exclusively: a table another seat made meanwhile is opened).
Table& branchOpenings(Session& session) {
  // Once the table is open under this alias the steps below are skipped, so callers can ask for it
  // freely.
  if (Table* t = session.workspace().byAlias("masot")) return *t;
  const data::TableSpec* spec = data::findTable("tmas");
  if (spec == nullptr) throw engine::UsageError("the catalogue has no table tmas");
  const std::string file = data::companyTableFile(data::companyGlobals(session), "tmas");
  // The file has to exist before the workspace opens it by name below, so it is made or found here
  // and flushed first.
  Table::openOrCreate(file, data::engineFields(*spec))->flush();
  engine::Workspace& ws = session.workspace();
  const int keep = ws.current();
  // The catalogue's area is used when it is free; otherwise 0 leaves the choice to the workspace,
  // which is why the returned number is used from here on.
  const int area = ws.open(file, "masot", ws.at(kOpeningsArea) ? 0 : kOpeningsArea);
  Table& t = *ws.at(area);
  t.defineTags(data::tagDefs(*spec, t));
  // Selects the area that was current before the open, so the caller's selection is unchanged; 0
  // means there was none.
  if (keep != 0) ws.select(keep);
  return t;
}

bool allowed(Session& session, const char* menuid, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, menuid, levels);
}

void stop(Session& session, const std::string& text) { session.ui().message(text, kError, MsgIcon::Stop); }

// Both parts are brought to six characters, so the branch starts at the seventh whatever the
// length of the account code. The seek in openingRecord depends on this layout.
std::string openingKey(std::string_view account, std::string_view branch) {
  return engine::fitText(engine::trim(account), 6) + engine::fitText(engine::trim(branch), 6);
}

// The record of `account` in `mas`, 0 when none.
std::uint32_t accountRecord(Table& accounts, std::string_view account) {
  const std::string code = trimmed(account);
  // A blank code is turned away before the seek, where its padded key could match a record without
  // a code.
  if (code.empty()) return 0;
  engine::TablePlace keep(accounts);
  accounts.setOrder("code");
  if (!accounts.seek(engine::fitText(code, 6))) return 0;
  // The place is restored on return, so the table no longer stands on this record; callers must go
  // to the number themselves, under a TablePlace of their own.
  return accounts.recno();
}

// The record of the account's row for `branch` in `tmas`, 0 when none.
std::uint32_t openingRecord(Table& openings, std::string_view account, std::string_view branch) {
  engine::TablePlace keep(openings);
  openings.setOrder("code");
  if (!openings.seek(openingKey(account, branch))) return 0;
  return openings.recno();
}

// Every `tmas` row of the account (all branches).
std::vector<std::uint32_t> openingRecords(Table& openings, std::string_view account) {
  // Record numbers are gathered before anything is written, so a caller can change the rows
  // without disturbing this walk.
  std::vector<std::uint32_t> out;
  engine::TablePlace keep(openings);
  openings.setOrder("code");
  const std::string prefix = engine::fitText(engine::trim(account), 6);
  if (openings.seek(prefix, engine::CompareMode::Prefix))
    for (; !openings.eof() && openings.currentKey().compare(0, prefix.size(), prefix) == 0; openings.skip())
      out.push_back(openings.recno());
  return out;
}

bool isOpeningBill(const engine::Record& r) { return trimmed(r.text("unq")) == kOpeningBillKey; }

// The records of the account's opening bills in `branch` (every branch
// when `branch` is empty), read through the `date` tag.
std::vector<std::uint32_t> billRecords(Table& olgr, std::string_view account, std::string_view branch) {
  std::vector<std::uint32_t> out;
  engine::TablePlace keep(olgr);
  olgr.setOrder("date");
  const std::string prefix = engine::fitText(engine::trim(account), 6);
  // A branch of blanks alone counts as empty after trimming, and so means every branch too.
  const std::string wantedBranch = trimmed(branch);
  if (olgr.seek(prefix, engine::CompareMode::Prefix))
    for (; !olgr.eof() && olgr.currentKey().compare(0, prefix.size(), prefix) == 0; olgr.skip()) {
      const engine::Record r = olgr.record();
      // A filled `idxkey` marks a settlement made against a bill, so only rows without one are the
      // bills themselves. Dropping this test would add settlements into the openings.
      if (!isOpeningBill(r) || !r.trimmed("idxkey").empty()) continue;
      if (!wantedBranch.empty() && r.trimmed("f_mbrnch") != wantedBranch) continue;
      out.push_back(olgr.recno());
    }
  return out;
}

// The opening bill of that number and date in `branch`, 0 when none.
std::uint32_t billRecord(Table& olgr, std::string_view account, std::string_view branch, std::string_view bn,
                         std::string_view bndt) {
  // Number and date identify a bill together: the same number on two dates is two bills. If
  // several rows match, the first in the `date` order is returned.
  engine::TablePlace keep(olgr);
  for (std::uint32_t rec : billRecords(olgr, account, branch)) {
    olgr.go(rec);
    const engine::Record r = olgr.record();
    if (r.trimmed("bn") == trimmed(bn) && r.trimmed("bndt") == trimmed(bndt)) return rec;
  }
  return 0;
}

// Whether any settlement row was made against the bill (of any voucher,
// any branch): it shares the bill's account, date and number.
bool hasSettlements(Table& olgr, std::string_view account, std::string_view bn, std::string_view bndt) {
  engine::TablePlace keep(olgr);
  olgr.setOrder("date");
  // Account, date and number take 6 + 8 + 10 = 24 characters of the key. The bill's own row
  // matches this prefix as well and is passed over because its `idxkey` is blank.
  const std::string prefix = engine::fitText(engine::trim(account), 6) + engine::fitText(engine::trim(bndt), 8) +
                             engine::fitText(engine::trim(bn), 10);
  if (olgr.seek(prefix, engine::CompareMode::Prefix))
    for (; !olgr.eof() && olgr.currentKey().compare(0, prefix.size(), prefix) == 0; olgr.skip())
      if (!olgr.record().trimmed("idxkey").empty()) return true;
  return false;
}

// The checks every save of an opening bill makes, in the order the screen
// puts its focus: the amount signed by its side, or the fault.
struct CheckedBill {
  BillFault fault = BillFault::None;
  Amount amt;
};

// Edits pass `checkNumber` as false, because there the number and date only find the bill and stay
// as they are. The first fault ends the checks, so the user sees one message at a time.
CheckedBill checkBill(Session& session, const BillEntry& entry, bool checkNumber) {
  const std::string bn = trimmed(entry.bn);
  if (checkNumber) {
    if (bn.empty()) {
      stop(session, "Bill Blank Not Allowed ");
      return {BillFault::BlankNumber, {}};
    }
    if (bn.size() > 10) {
      stop(session, "Bill No. can not be more than 10 characters");
      return {BillFault::LongNumber, {}};
    }
    if (trimmed(entry.bndt).size() != 8) {
      stop(session, "Bill Date Blank Not Allowed");
      return {BillFault::BadDate, {}};
    }
  }
  // sideAllowed and openingAmount put up their own messages, so these two faults go back without
  // another one.
  if (!sideAllowed(session, entry.side)) return {BillFault::BadSide, {}};
  const std::optional<Amount> typed = openingAmount(session, entry.amount);
  if (!typed) return {BillFault::BadAmount, {}};
  if (typed->isZero()) {
    stop(session, "Bill Amount is Zero");
    return {BillFault::ZeroAmount, {}};
  }
  // The typed amount has no sign; the side supplies it. 250 with "D" becomes -250, and a blank
  // side, which sideAllowed lets through, counts as credit.
  const bool debit = trimmed(entry.side) == "D" || trimmed(entry.side) == "d";
  return {BillFault::None, debit ? -*typed : *typed};
}

Amount storedAmount(const engine::Record& r, const char* field) { return Amount::ofStored(r.text(field)); }

}  // namespace

// Tells whether branch openings can differ from the company's. Counting stops at the second row,
// since a larger number changes nothing, and a missing branch table counts as a single branch.
bool moreThanOneBranch(Session& session) {
  Table* branches = session.workspace().byAlias("mbrnch");
  if (branches == nullptr) return false;
  engine::TablePlace keep(*branches);
  int rows = 0;
  for (branches->goTop(); !branches->eof() && rows < 2; branches->skip()) ++rows;
  return rows > 1;
}

// The company's FIFO setting overrides the account's own `outvw` flag: with it on, no account is
// bill-wise. An unknown account isn't either.
bool billWiseAccount(Session& session, std::string_view account) {
  if (data::companyGlobals(session).FIFO) return false;
  Table& accounts = tableOf(session, "mas");
  const std::uint32_t rec = accountRecord(accounts, account);
  if (rec == 0) return false;
  engine::TablePlace keep(accounts);
  accounts.go(rec);
  return accounts.logical("outvw");
}

// ---- opening bills

std::vector<OpeningBill> openingBills(Session& session, std::string_view account, std::string_view branch) {
  Table& olgr = tableOf(session, "olgr");
  std::vector<OpeningBill> out;
  if (trimmed(account).empty()) return out;
  engine::TablePlace keep(olgr);
  // An empty branch is replaced by "000000" because billRecords would take it to mean every branch
  // and mix their bills into one list.
  for (std::uint32_t rec : billRecords(olgr, account, branch.empty() ? "000000" : branch)) {
    olgr.go(rec);
    const engine::Record r = olgr.record();
    out.push_back({r.trimmed("bn"), r.trimmed("bndt"), storedAmount(r, "amt")});
  }
  // The dates are yyyymmdd text, so comparing them as text puts the bills in date order, and those
  // of one date by number.
  std::stable_sort(out.begin(), out.end(), [](const OpeningBill& a, const OpeningBill& b) {
    return a.bndt != b.bndt ? a.bndt < b.bndt : a.bn < b.bn;
  });
  return out;
}

// Adds sizes and not balances: a credit of 300 and a debit of 200 give 500, where the net would be
// 100.
Amount unsignedTotal(const std::vector<OpeningBill>& bills) {
  Amount total;
  for (const OpeningBill& b : bills) total += b.amt.magnitude();
  return total;
}

bool sideAllowed(Session& session, std::string_view side) {
  const std::string s = trimmed(side);
  if (s.empty() || s == "C" || s == "D" || s == "c" || s == "d") return true;
  stop(session, "Only C or D Allowed,C=Credit,D=Debit");
  return false;
}

// Rights and input are settled before the lock, so a refused entry doesn't hold up other seats.
// The openings in `mas` and `tmas` stay as they were until closeOpeningBills runs.
BillFault addOpeningBill(Session& session, std::string_view account, std::string_view branch,
                         const BillEntry& entry) {
  if (!allowed(session, kOpeningsMenu, "136")) return BillFault::NotAuthorized;
  const CheckedBill bill = checkBill(session, entry, true);
  if (bill.fault != BillFault::None) return bill.fault;
  Table& olgr = tableOf(session, "olgr");
  try {
    engine::Unit unit(olgr);
    TableLock lock(session, olgr);
    // Checked again under the lock: another seat may have added it meanwhile.
    if (billRecord(olgr, account, branch, entry.bn, entry.bndt) != 0) {
      stop(session, "Bill No. " + trimmed(entry.bn) + " of this Date already Entered");
      return BillFault::Duplicate;
    }
    const std::string date = trimmed(entry.bndt);
    // `amt` and `cd` both come from the signed amount and must be written together, or the row
    // would contradict itself. `idxkey` is left out on purpose of the tests above: a row without
    // it is read as the bill and not as a settlement.
    olgr.appendRecord({{"unq", Value(kOpeningBillKey)},
                       {"f_mas", Value(trimmed(account))},
                       {"bn", Value(trimmed(entry.bn))},
                       {"bndt", Value(date)},
                       {"date", Value(date)},
                       {"amt", Value(bill.amt.text())},
                       {"cd", Value(bill.amt.cd())},
                       {"f_mbrnch", Value(trimmed(branch))}});
    unit.commit();
  } catch (const LockCancelled&) {
    // Reached when a lock was given up, which happens before the commit.
    return BillFault::Cancelled;
  }
  return BillFault::None;
}

// Changes the amount and side of a bill found by its present number and date; the number and date
// in `entry` are ignored. To change those, the bill has to be deleted and added again.
BillFault editOpeningBill(Session& session, std::string_view account, std::string_view branch,
                          std::string_view bn, std::string_view bndt, const BillEntry& entry) {
  if (!allowed(session, kOpeningsMenu, "146")) return BillFault::NotAuthorized;
  const CheckedBill bill = checkBill(session, entry, false);
  if (bill.fault != BillFault::None) return bill.fault;
  Table& olgr = tableOf(session, "olgr");
  try {
    engine::Unit unit(olgr);
    TableLock lock(session, olgr);
    // Looked up under the lock, since another seat may have deleted the bill while this one was
    // editing it.
    const std::uint32_t rec = billRecord(olgr, account, branch, bn, bndt);
    if (rec == 0) {
      stop(session, "Bill not found, it may have been deleted by another user");
      return BillFault::Missing;
    }
    engine::TablePlace keep(olgr);
    olgr.go(rec);
    olgr.replace({{"amt", Value(bill.amt.text())}, {"cd", Value(bill.amt.cd())}});
    unit.commit();
  } catch (const LockCancelled&) {
    return BillFault::Cancelled;
  }
  return BillFault::None;
}

BillFault deleteOpeningBill(Session& session, std::string_view account, std::string_view branch,
                            std::string_view bn, std::string_view bndt) {
  if (!allowed(session, kOpeningsMenu, "1")) return BillFault::NotAuthorized;
  // Asked before the lock is taken, so other seats don't wait while the question stands open.
  if (!session.ui().question("Are You Sure ", "ORV:Confirmation", false)) return BillFault::Declined;
  Table& olgr = tableOf(session, "olgr");
  try {
    engine::Unit unit(olgr);
    TableLock lock(session, olgr);
    const std::uint32_t rec = billRecord(olgr, account, branch, bn, bndt);
    if (rec == 0) {
      stop(session, "Bill not found, it may have been deleted by another user");
      return BillFault::Missing;
    }
    // Tested under the same lock as the deletion, so a settlement saved just before by another
    // seat is seen. Deleting a settled bill would leave settlement rows with no bill behind them.
    if (hasSettlements(olgr, account, bn, bndt)) {
      stop(session, "Bill is Adjusted in Receipt/Payment, Cann't Delete");
      return BillFault::Settled;
    }
    engine::TablePlace keep(olgr);
    olgr.go(rec);
    olgr.deleteRecord();
    unit.commit();
  } catch (const LockCancelled&) {
    return BillFault::Cancelled;
  }
  return BillFault::None;
}

// Recomputes both openings of an account from its bills. A credit of 500 in this branch and a
// debit of 200 in another give a branch opening of 500 and a company opening of 300. A blank
// account returns zeros and writes nothing; an empty result means that a lock was cancelled.
std::optional<BillOpenings> closeOpeningBills(Session& session, std::string_view account, std::string_view branch) {
  const std::string code = trimmed(account);
  if (code.empty()) return BillOpenings{};
  Table& olgr = tableOf(session, "olgr");
  Table& accounts = tableOf(session, "mas");
  Table& openings = branchOpenings(session);
  BillOpenings out;
  try {
    engine::Unit unit(olgr);
    // The locks go bills, accounts, openings. saveNetOpening and deleteAllOpenings also lock
    // accounts before openings; a different order could leave two seats each holding the table the
    // other wants.
    TableLock lockBills(session, olgr);
    TableLock lockAccounts(session, accounts);
    TableLock lockOpenings(session, openings);
    engine::TablePlace keepBills(olgr);
    // billRecords returns a finished list, so deleting inside this loop doesn't upset the walk.
    for (std::uint32_t rec : billRecords(olgr, code, "")) {
      olgr.go(rec);
      const engine::Record r = olgr.record();
      const Amount amt = storedAmount(r, "amt");
      const bool here = r.trimmed("f_mbrnch") == trimmed(branch);
      // Zero bills add nothing to either sum. Those of this branch are removed here, while those
      // of other branches are left for a close made in their own branch.
      if (amt.isZero()) {
        if (here) olgr.deleteRecord();
        continue;
      }
      out.company += amt;
      if (here) out.branch += amt;
    }
    const std::uint32_t accountRec = accountRecord(accounts, code);
    std::string schedule;
    if (accountRec != 0) {
      engine::TablePlace keep(accounts);
      accounts.go(accountRec);
      schedule = accounts.trimmed("f_msch");
      accounts.replace("opbal", Value(out.company.text()));
    }
    engine::TablePlace keepOpenings(openings);
    const std::uint32_t openingRec = openingRecord(openings, code, branch);
    if (openingRec != 0) {
      openings.go(openingRec);
      openings.replace("opbal", Value(out.branch.text()));
    } else if (accountRec != 0) {
      openings.appendRecord({{"code", Value(code)},
                             {"f_msch", Value(schedule)},
                             {"f_mbrnch", Value(trimmed(branch))},
                             {"opbal", Value(out.branch.text())}});
    }
    unit.commit();
  } catch (const LockCancelled&) {
    return std::nullopt;
  }
  return out;
}

// ---- account openings

OpeningList openingList(Session& session, std::string_view branch) {
  Table& accounts = tableOf(session, "mas");
  Table& openings = branchOpenings(session);
  const std::string wanted = trimmed(branch);
  std::unordered_map<std::string, Amount> branchOf;
  {
    engine::TablePlace keep(openings);
    openings.setOrder("");
    // Field positions are looked up once before the loop, so that the walk over the whole table
    // reads by index instead of by name.
    const int fCode = openings.fieldIndex("code"), fBranch = openings.fieldIndex("f_mbrnch"),
              fOp = openings.fieldIndex("opbal");
    for (openings.goTop(); !openings.eof(); openings.skip()) {
      const engine::Record r = openings.record();
      if (engine::trim(r.raw(fBranch)) != wanted) continue;
      // emplace keeps the first row it meets, so a second row of the same account and branch
      // doesn't change the figure shown.
      branchOf.emplace(std::string(engine::trim(r.raw(fCode))), Amount::ofStored(r.raw(fOp)));
    }
  }
  OpeningList list;
  {
    engine::TablePlace keep(accounts);
    accounts.setOrder("");
    const int fCode = accounts.fieldIndex("code"), fName = accounts.fieldIndex("name"),
              fCity = accounts.fieldIndex("city"), fOp = accounts.fieldIndex("opbal"),
              fOut = accounts.fieldIndex("outvw");
    list.rows.reserve(accounts.recordCount());
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
      const engine::Record r = accounts.record();
      OpeningRow row;
      row.code = std::string(engine::trim(r.raw(fCode)));
      row.name = std::string(engine::trim(r.raw(fName)));
      row.city = std::string(engine::trim(r.raw(fCity)));
      row.company = Amount::ofStored(r.raw(fOp));
      const std::string_view out = engine::trim(r.raw(fOut));
      row.billWise = out == "T" || out == "t" || out == "Y" || out == "y";
      // An account with no row for the branch keeps `branch` empty, which is not the same as an
      // opening of zero: it is left out of the branch totals and isn't starred below.
      if (auto it = branchOf.find(row.code); it != branchOf.end()) row.branch = it->second;
      list.rows.push_back(std::move(row));
    }
  }
  std::stable_sort(list.rows.begin(), list.rows.end(), [](const OpeningRow& a, const OpeningRow& b) {
    return a.name != b.name ? a.name < b.name : a.city < b.city;
  });
  // Must come after the sort, because the star put before a name would move the account out of its
  // alphabetical place. The star marks a branch opening that differs from the company's, say 600
  // against 1000.
  for (OpeningRow& row : list.rows) {
    (row.company.debit() ? list.debit : list.credit) += row.company.magnitude();
    if (row.branch) {
      (row.branch->debit() ? list.branchDebit : list.branchCredit) += row.branch->magnitude();
      if (*row.branch != row.company) row.name = "*" + row.name;
    }
  }
  return list;
}

// The difference goes to the side that is short. Credits of 5000 against debits of 4200 put 800 in
// the debit field; the reverse puts 800 in the credit field. Equal totals leave `shown` false.
OpeningDifference openingDifference(const Amount& debit, const Amount& credit) {
  const Amount diff = credit - debit;
  OpeningDifference out;
  out.shown = !diff.isZero();
  if (diff.negative()) out.creditField = diff.magnitude();
  else out.debitField = diff;
  return out;
}

namespace {

// Adds the missing `tmas` rows of one branch, for the account `only` or for all accounts when it
// is empty, and leaves existing rows alone. Returns the number made, which may be 0, or nothing
// when the lock was cancelled.
std::optional<int> makeBranchRows(Session& session, std::string_view only, std::string_view branch) {
  Table& accounts = tableOf(session, "mas");
  Table& openings = branchOpenings(session);
  const std::string wanted = trimmed(branch);
  const bool several = moreThanOneBranch(session);
  int made = 0;
  try {
    engine::Unit unit(openings);
    TableLock lock(session, openings);
    // Re-read under the lock: the rows another seat has made count.
    std::unordered_set<std::string> have;
    {
      engine::TablePlace keep(openings);
      openings.setOrder("");
      for (openings.goTop(); !openings.eof(); openings.skip()) {
        const engine::Record r = openings.record();
        if (r.trimmed("f_mbrnch") == wanted) have.insert(r.trimmed("code"));
      }
    }
    struct NewRow {
      std::string code, schedule;
      Amount opening;
    };
    std::vector<NewRow> rows;
    {
      engine::TablePlace keep(accounts);
      accounts.setOrder("");
      for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
        const engine::Record r = accounts.record();
        const std::string code = r.trimmed("code");
        if (code.empty() || have.count(code) != 0) continue;
        if (!only.empty() && code != only) continue;
        // Noted at once, so a code that occurs twice in `mas` gets a single row.
        have.insert(code);
        // With one branch its opening is the company's, so that figure is copied. With several,
        // the new row starts at zero, because copying would count the company opening once for
        // each branch.
        rows.push_back({code, r.trimmed("f_msch"), several ? Amount() : storedAmount(r, "opbal")});
      }
    }
    engine::TablePlace keep(openings);
    for (const NewRow& row : rows) {
      openings.appendRecord({{"code", Value(row.code)},
                             {"f_msch", Value(row.schedule)},
                             {"f_mbrnch", Value(wanted)},
                             {"opbal", Value(row.opening.text())}});
      ++made;
    }
    unit.commit();
  } catch (const LockCancelled&) {
    return std::nullopt;
  }
  return made;
}

}  // namespace

std::optional<int> ensureBranchRows(Session& session, std::string_view branch) {
  return makeBranchRows(session, "", branch);
}

std::optional<int> ensureBranchRow(Session& session, std::string_view account, std::string_view branch) {
  const std::string code = trimmed(account);
  if (code.empty()) return 0;
  Table& openings = branchOpenings(session);
  // A first look without a lock spares the usual case, where the row is there, from waiting.
  // makeBranchRows looks again under the lock, so a row made in between isn't doubled.
  if (openingRecord(openings, code, branch) != 0) return 0;
  return makeBranchRows(session, code, branch);
}

OpeningEntry openingEntryFor(Session& session, std::string_view account) {
  const std::string code = trimmed(account);
  if (code.empty() || accountRecord(tableOf(session, "mas"), code) == 0) return OpeningEntry::None;
  // Tested before the bill-wise flag, so the account of a book is turned away whatever its `outvw`
  // says.
  if (masters::isBookAccount(session, code)) {
    stop(session, "Opening of a book is set in the Book Master");
    return OpeningEntry::BookAccount;
  }
  return billWiseAccount(session, code) ? OpeningEntry::Bills : OpeningEntry::NetBalance;
}

// Missing records are no error here: an unknown account leaves name, city and company figure at
// their defaults, and a missing branch row does the same for the branch figure.
NetOpening netOpening(Session& session, std::string_view account, std::string_view branch) {
  NetOpening out;
  Table& accounts = tableOf(session, "mas");
  if (const std::uint32_t rec = accountRecord(accounts, account); rec != 0) {
    engine::TablePlace keep(accounts);
    accounts.go(rec);
    const engine::Record r = accounts.record();
    out.name = r.trimmed("name");
    out.city = r.trimmed("city");
    out.company = storedAmount(r, "opbal");
  }
  Table& openings = branchOpenings(session);
  if (const std::uint32_t rec = openingRecord(openings, account, branch); rec != 0) {
    engine::TablePlace keep(openings);
    openings.go(rec);
    out.branch = storedAmount(openings.record(), "opbal");
  }
  return out;
}

std::optional<Amount> openingAmount(Session& session, std::string_view typed) {
  const std::string text = trimmed(typed);
  if (text.empty()) return Amount();
  const std::optional<Decimal> exact = Decimal::parse(text);
  // A minus sign is refused because the side carries the sign. Comparing with the value rounded to
  // two decimals finds extra digits: 12.345 rounds to another number and is refused, where
  // rounding it silently would store an amount nobody typed.
  if (!exact || exact->negative() || exact->rounded(2) != *exact) {
    stop(session, "Enter the Amount as a Number with at most 2 Decimals");
    return std::nullopt;
  }
  const Amount amount = Amount::of(*exact);
  if (amount.paise() > kMaxOpeningPaise) {
    stop(session, "Amount can not be more than 999999999.99");
    return std::nullopt;
  }
  return amount;
}

// Saves openings that are already signed. With several branches the company and branch figures are
// stored as given, independently of each other; with one branch `branchOpening` is checked for
// size but not stored, and the company figure goes to both tables.
OpeningFault saveNetOpening(Session& session, std::string_view account, std::string_view branch,
                            const Amount& company, const Amount& branchOpening) {
  if (!allowed(session, kOpeningsMenu, "146")) return OpeningFault::NotAuthorized;
  const std::string code = trimmed(account);
  if (masters::isBookAccount(session, code)) {
    stop(session, "Opening of a book is set in the Book Master");
    return OpeningFault::BookAccount;
  }
  // Compared by magnitude, so the limit holds for debits, which are negative, as well as for
  // credits.
  if (company.magnitude().paise() > kMaxOpeningPaise || branchOpening.magnitude().paise() > kMaxOpeningPaise) {
    stop(session, "Amount can not be more than 999999999.99");
    return OpeningFault::TooLarge;
  }
  Table& accounts = tableOf(session, "mas");
  Table& openings = branchOpenings(session);
  const bool several = moreThanOneBranch(session);
  try {
    engine::Unit unit(accounts);
    TableLock lockAccounts(session, accounts);
    TableLock lockOpenings(session, openings);
    const std::uint32_t rec = accountRecord(accounts, code);
    // Leaves before the first write, so an account deleted meanwhile changes nothing.
    if (rec == 0) return OpeningFault::NoAccount;
    engine::TablePlace keepAccounts(accounts);
    accounts.go(rec);
    const std::string schedule = accounts.trimmed("f_msch");
    accounts.replace("opbal", Value(company.text()));
    engine::TablePlace keepOpenings(openings);
    const std::uint32_t own = openingRecord(openings, code, branch);
    // A missing row is appended with zero, and the steps below then fill it like one that was
    // there before.
    if (own == 0)
      openings.appendRecord({{"code", Value(code)},
                             {"f_msch", Value(schedule)},
                             {"f_mbrnch", Value(trimmed(branch))},
                             {"opbal", Value(Amount().text())}});
    if (several) {
      // Searched again because `own` is 0 when the row has just been appended.
      openings.go(openingRecord(openings, code, branch));
      openings.replace("opbal", Value(branchOpening.text()));
    } else {
      // Every row of the account is set, also one left under another branch code, so that no stale
      // figure differs from the company's.
      for (std::uint32_t r : openingRecords(openings, code)) {
        openings.go(r);
        openings.replace("opbal", Value(company.text()));
      }
    }
    unit.commit();
  } catch (const LockCancelled&) {
    return OpeningFault::Cancelled;
  }
  return OpeningFault::None;
}

// Deletes the `tmas` rows but keeps the accounts, whose openings go to zero. The bills in `olgr`
// stay, so a later closeOpeningBills writes their sums back. False covers missing rights, a
// declined question and a cancelled lock alike.
bool deleteAllOpenings(Session& session) {
  if (!allowed(session, kOpeningsMenu, "1")) return false;
  if (!session.ui().question("Are You Sure ", "ORV:Confirmation", false)) return false;
  Table& accounts = tableOf(session, "mas");
  Table& openings = branchOpenings(session);
  try {
    engine::Unit unit(accounts);
    TableLock lockAccounts(session, accounts);
    TableLock lockOpenings(session, openings);
    {
      engine::TablePlace keep(openings);
      openings.setOrder("");
      // The numbers are collected first and deleted afterwards, so the walk doesn't depend on how
      // a deletion moves the current record.
      std::vector<std::uint32_t> rows;
      for (openings.goTop(); !openings.eof(); openings.skip()) rows.push_back(openings.recno());
      for (std::uint32_t r : rows) {
        openings.go(r);
        openings.deleteRecord();
      }
    }
    {
      engine::TablePlace keep(accounts);
      // Record order doesn't depend on `opbal`, so the field can be replaced during the walk.
      // Accounts already at zero are not rewritten.
      accounts.setOrder("");
      const std::string zero = Amount().text();
      for (accounts.goTop(); !accounts.eof(); accounts.skip())
        if (!Amount::ofStored(accounts.text("opbal")).isZero()) accounts.replace("opbal", Value(zero));
    }
    unit.commit();
  } catch (const LockCancelled&) {
    return false;
  }
  return true;
}

// ---- interest rate, folio and bill-to-bill flag

namespace {

// Fills AccountSetting by position, so these values must keep the order of its fields.
AccountSetting settingOf(const engine::Record& r) {
  return {r.trimmed("code"), r.trimmed("name"), r.trimmed("city"), r.trimmed("f_msch"),
          Decimal::ofStored(r.text("intrate")), r.trimmed("lfno"), r.logical("outvw")};
}

}  // namespace

std::vector<AccountSetting> accountSettings(Session& session) {
  Table& accounts = tableOf(session, "mas");
  std::vector<AccountSetting> out;
  engine::TablePlace keep(accounts);
  accounts.setOrder("");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) out.push_back(settingOf(accounts.record()));
  std::stable_sort(out.begin(), out.end(), [](const AccountSetting& a, const AccountSetting& b) {
    return a.name != b.name ? a.name < b.name : a.city < b.city;
  });
  return out;
}

// A blank or unknown code gives no setting. The record is copied out before the table's place is
// restored.
std::optional<AccountSetting> accountSetting(Session& session, std::string_view code) {
  Table& accounts = tableOf(session, "mas");
  const std::uint32_t rec = accountRecord(accounts, code);
  if (rec == 0) return std::nullopt;
  engine::TablePlace keep(accounts);
  accounts.go(rec);
  return settingOf(accounts.record());
}

// Right-aligns the rate in twelve characters: a text of five characters gets seven blanks in
// front, and one of twelve or more is returned uncut.
std::string rateText(const Decimal& rate) {
  const Decimal r = rate.rounded(2);
  std::string text = Amount::of(r).text();
  return text.size() >= 12 ? text : std::string(12 - text.size(), ' ') + text;
}

SettingFault saveAccountSetting(Session& session, std::string_view code, std::string_view rate,
                                std::string_view lfno, bool outvw) {
  const std::string account = trimmed(code);
  if (account.empty()) return SettingFault::NoAccount;
  if (!allowed(session, kSettingsMenu, "146")) return SettingFault::NotAuthorized;
  const std::string rateTyped = trimmed(rate);
  // A blank rate counts as zero, while unreadable text leaves `parsed` empty and is refused below.
  const std::optional<Decimal> parsed = rateTyped.empty() ? Decimal() : Decimal::parse(rateTyped);
  // The upper bound itself is excluded, so 99.99 passes and 100 doesn't; a third decimal, as in
  // 12.345, fails the rounding comparison.
  if (!parsed || parsed->negative() || parsed->rounded(2) != *parsed || *parsed >= Decimal::whole(100)) {
    stop(session, "Interest Rate must be between 0 and 99.99");
    return SettingFault::BadRate;
  }
  // Only trailing blanks are cut: leading ones are kept, stored, and counted towards the ten
  // characters.
  const std::string folio = std::string(engine::trimRight(lfno));
  if (folio.size() > 10) {
    stop(session, "Ledger Folio can not be more than 10 characters");
    return SettingFault::LongFolio;
  }
  Table& accounts = tableOf(session, "mas");
  try {
    engine::Unit unit(accounts);
    TableLock lock(session, accounts);
    // The account is looked up again by code under the lock, as it may have gone since the screen
    // read it.
    const std::uint32_t rec = accountRecord(accounts, account);
    if (rec == 0) return SettingFault::NoAccount;
    engine::TablePlace keep(accounts);
    accounts.go(rec);
    accounts.replace({{"intrate", Value(parsed->text())}, {"lfno", Value(folio)}, {"outvw", Value(outvw)}});
    unit.commit();
  } catch (const LockCancelled&) {
    return SettingFault::Cancelled;
  }
  return SettingFault::None;
}

}  // namespace orv::programs::accounts
