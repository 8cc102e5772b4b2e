/*
 * Finds cash and bank lines that share one voucher key, tells true copies from different vouchers
 * that merely have the same key, and repairs both cases. findCashDuplicates builds the list,
 * duplicatesQuestion and printCashDuplicates present it, and repairCashDuplicates works from that
 * same list. The list refers to lines by record number, so the repair compares each copy with the
 * stored record before deleting it. Backups are written first, then copies and their ledger rows
 * are deleted in one unit, and renumbering comes last, when only different vouchers still share a
 * key.
 */
#include "programs/util/cash_duplicates.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/test_hooks.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/posting/posting_keys.h"
#include "programs/util/error_lists.h"
#include "programs/vouchers/ledger_repair.h"
#include "report/workbook_xlsx.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

// Throws instead of returning null, so the callers can use the table without a test of their own.
engine::Table& cashTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

// A book's own account: its code and "BBB".
bool ownAccount(std::string_view account) {
  // "C01BBB" passes, while a text shorter than three characters does not.
  const std::string_view a = engine::trim(account);
  return a.size() >= 3 && a.substr(a.size() - 3) == "BBB";
}

// Two lines under one key count as copies when these fields agree after trimming. The separator
// keeps neighbouring fields apart, so "AB" and "C" do not read the same as "A" and "BC". A field
// the table lacks is left out.
std::string sameLine(const engine::Record& r) {
  std::string k;
  for (const char* f : {"f_mbook", "f_mas", "amt", "date", "vn", "desa", "desb", "des3", "des4"})
    if (r.table().hasField(f)) k += r.trimmed(f) + '\x1f';
  return k;
}

// A name in `dir` for today's backup that no file holds yet.
fs::path freshBackupName(const fs::path& dir, const std::string& stem, const std::string& ext) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char day[32];
  std::strftime(day, sizeof day, "%Y%m%d-%H%M%S", &tm);
  fs::path p = dir / (stem + "-" + day + ext);
  // The time in the name goes down to the second, so a second run within that second needs the
  // suffix; numbering starts at -2.
  for (int n = 2; fs::exists(p); ++n) p = dir / (stem + "-" + day + "-" + std::to_string(n) + ext);
  return p;
}

}  // namespace

// Counts party lines per key over the whole table, with order and filter cleared so that no row is
// hidden.
std::vector<std::string> duplicateCashKeys(Table& tcbl) {
  engine::TablePlace keep(tcbl);
  tcbl.setOrder("");
  tcbl.setFilter({});
  const int fUnq = tcbl.fieldIndex("unq"), fMas = tcbl.fieldIndex("f_mas");
  std::unordered_map<std::string, int> count;
  count.reserve(tcbl.recordCount());
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    const engine::Record r = tcbl.record();
    // A book's own rows do not count towards a duplicate: a key held by one such row and one party
    // line is counted once and not reported.
    if (ownAccount(r.raw(fMas))) continue;
    ++count[std::string(engine::trim(r.raw(fUnq)))];
  }
  std::vector<std::string> keys;
  for (const auto& [k, n] : count)
    if (n > 1) keys.push_back(k);
  // The hash map yields its keys in no fixed order, so they are sorted to give the same list on
  // each run.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Two passes over the table: the first finds the shared keys, the second collects the lines that
// hold them, in record order, so that the first of several equal lines is the one kept.
CashDuplicates findCashDuplicates(Session& session) {
  CashDuplicates out;
  Table& tcbl = cashTable(session, "tcbl");
  out.keys = duplicateCashKeys(tcbl);
  if (out.keys.empty()) return out;
  const std::set<std::string> keys(out.keys.begin(), out.keys.end());
  std::map<std::string, std::set<std::string>> seen;  // key -> lines met so far
  std::map<std::string, int> kept;                     // key -> party lines kept
  {
    engine::TablePlace keep(tcbl);
    tcbl.setOrder("");
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
      const engine::Record r = tcbl.record();
      const std::string unq = r.trimmed("unq");
      if (!keys.count(unq)) continue;
      CashDuplicateLine l;
      l.recno = tcbl.recno();
      l.unq = unq;
      l.date = r.trimmed("date");
      l.cd = r.trimmed("cd");
      l.book = r.trimmed("f_mbook");
      l.account = r.trimmed("f_mas");
      l.amt = Amount::ofStored(r.text("amt"));
      l.vn = static_cast<std::int64_t>(r.number("vn"));
      l.desa = r.text("desa");
      l.desb = r.text("desb");
      // A book's own rows are listed for information but are neither marked as copies nor counted
      // as kept.
      if (!ownAccount(l.account)) {
        // The insert fails when an equal line was already met under this key, and that makes it a
        // copy. Party lines A, A, B under one key give one copy and two kept lines.
        l.copy = !seen[unq].insert(sameLine(r)).second;
        if (l.copy) ++out.copies;
        else ++kept[unq];
      }
      out.lines.push_back(std::move(l));
    }
  }
  // A key with more than one kept line still belongs to different vouchers after the copies are
  // gone, and needs renumbering.
  for (const auto& [k, n] : kept)
    if (n > 1) ++out.differing;
  // Sorted for reading only; the copy marks were set before, in record order. Lines equal in all
  // three values stay in that order.
  std::stable_sort(out.lines.begin(), out.lines.end(), [](const CashDuplicateLine& a, const CashDuplicateLine& b) {
    return std::tie(a.date, a.cd, a.unq) < std::tie(b.date, b.cd, b.unq);
  });
  // Names of the books and accounts, one pass each.
  std::unordered_map<std::string, std::string> books, accounts;
  // Enters the codes in use with blank names, so that the lookup below fills in those alone.
  for (const CashDuplicateLine& l : out.lines) {
    books.emplace(l.book, "");
    accounts.emplace(l.account, "");
  }
  // The first record with a name wins for each code. If the table is not open, the names stay
  // blank and the list is still made.
  auto names = [&session](const char* alias, std::unordered_map<std::string, std::string>& into) {
    Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) return;
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (auto it = into.find(t->trimmed("code")); it != into.end() && it->second.empty()) it->second = t->trimmed("name");
  };
  names("bk", books);
  names("mas", accounts);
  for (CashDuplicateLine& l : out.lines) {
    l.bookName = books[l.book];
    l.accountName = accounts[l.account];
  }
  return out;
}

// The first figure counts all listed lines, including the books' own rows, so it can exceed the
// number of party lines.
std::string duplicatesQuestion(const CashDuplicates& f) {
  return std::to_string(f.lines.size()) + " cash and bank lines share " + std::to_string(f.keys.size()) +
         " voucher numbers.\n" + std::to_string(f.copies) +
         " of them copy an earlier line of their number and will be deleted with their ledger rows; " +
         std::to_string(f.differing) +
         " numbers hold different vouchers, which get numbers of their own.\nThe list is kept in the "
         "company's backup folder first. Proceed?";
}

void printCashDuplicates(report::xmlobj& x, const CashDuplicates& found) {
  x.nocolums = 7;
  x.colhdngrows = 1;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.ar = 7;
  x.autofit = true;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const char* headings[] = {"DATE   ", "BOOK NAME", "PARTY", "PAYMENT", "RECEIPT", "CHQ/RECNO", "NARATION"};
  // The report arrays count from 1, hence the i + 1.
  for (long i = 0; i < 7; ++i) {
    r.colhdng1[i + 1] = headings[i];
    r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
    r.colidx(i + 1, 2) = Value(55.0);
  }
  r.hdng = "Cash/Bank Error List";
  r.hdng1 = ".";
  x.pg_head();
  for (const CashDuplicateLine& l : found.lines) {
    // The sign picks the column: -250 is printed as 250 under PAYMENT, 250 under RECEIPT, and 0
    // leaves both blank.
    const bool payment = l.amt.negative();
    char vn[16];
    std::snprintf(vn, sizeof vn, "%7lld", static_cast<long long>(l.vn));
    writeListLine(x, {Value(c8toc(l.date)), Value(l.bookName), Value(l.accountName),
                  payment ? Value(l.amt.magnitude().toNumber()) : Value(),
                  payment || l.amt.isZero() ? Value() : Value(l.amt.toNumber()), Value(std::string(vn)),
                  Value(l.desa + l.desb)});
  }
  writeListLine(x, {Value(), Value(), Value(), Value(), Value(), Value(), Value()});
}

// Runs in three steps that do not share a unit: backup, deletion, renumbering. A failure while the
// backup is written ends the repair before anything is deleted.
CashRepairResult repairCashDuplicates(Session& session, const CashDuplicates& found) {
  CashRepairResult result;
  // An empty list counts as done, and no backup files are made.
  if (found.lines.empty()) {
    result.done = true;
    return result;
  }
  data::CompanyGlobals& g = data::companyGlobals(session);
  Table& tcbl = cashTable(session, "tcbl");
  Table& lgr = cashTable(session, "lgr");

  // The backup: every listed line as stored, and the list's workbook.
  const fs::path dir = g.folder / "backup";
  fs::create_directories(dir);
  result.backupTable = freshBackupName(dir, "cbkerrlst", ".dbf");
  {
    engine::TablePlace keep(tcbl);
    // Created with the cash table's own fields, so each listed line is stored whole, including
    // those that will not be deleted.
    auto copy = Table::create(result.backupTable.string(), tcbl.fields());
    for (const CashDuplicateLine& l : found.lines) {
      tcbl.go(l.recno);
      const engine::Record r = tcbl.record();
      std::vector<std::pair<std::string, Value>> row;
      for (const engine::Field& f : tcbl.fields()) row.emplace_back(f.name, r.value(f.name));
      copy->appendRecord(row);
    }
    copy->flush();
  }
  {
    report::xmlobj x(session, report::CompanyHeading{g.compname, g.compadd1, g.compadd2, g.compcity});
    printCashDuplicates(x, found);
    // The workbook shares the table's stem, so the two files of one run can be recognised as a
    // pair.
    result.backupWorkbook = result.backupTable;
    result.backupWorkbook.replace_extension(".xlsx");
    report::writeWorkbookXlsx(x.finishedWorkbook(), result.backupWorkbook);
  }

  // The copies and the ledger rows their saves posted, in one unit.
  {
    engine::Unit unit(tcbl);
    TableLock ledgerLock(session, lgr);
    TableLock cashLock(session, tcbl);
    engine::TablePlace keepCash(tcbl), keepLedger(lgr);
    // Ledger records already assigned to a copy. Copies share their key with the line that is
    // kept, so without this set two copies would both match the same ledger rows.
    std::set<std::uint32_t> claimed;
    for (const CashDuplicateLine& l : found.lines) {
      if (!l.copy) continue;
      tcbl.go(l.recno);
      // The line as it stands now must still be the copy that was listed.
      if (tcbl.deleted() || tcbl.trimmed("unq") != l.unq || tcbl.trimmed("f_mas") != l.account) continue;
      // Works out the ledger rows this line would post; the stored rows to delete are then looked
      // for by key, account and amount.
      const std::vector<posting::LedgerRow> planned = vouchers::plannedLedger(session, tcbl, l.recno);
      const std::string key = posting::documentKey(l.book, l.unq);
      std::vector<std::pair<std::uint32_t, std::pair<std::string, Amount>>> candidates;
      lgr.setOrder("");
      for (lgr.goTop(); !lgr.eof(); lgr.skip())
        if (lgr.trimmed("unq") == key && !claimed.count(lgr.recno()))
          candidates.push_back({lgr.recno(), {lgr.trimmed("f_mas"), Amount::ofStored(lgr.text("amt"))}});
      // Each planned row claims at most one stored row. If a voucher and its two copies posted two
      // rows each, six candidates exist: the first copy claims two, the second two more, and two
      // remain for the line that is kept. A planned row without a match claims nothing.
      for (const posting::LedgerRow& p : planned)
        for (const auto& [recno, row] : candidates)
          if (!claimed.count(recno) && row.first == std::string(engine::trim(p.account)) && row.second == p.amt) {
            claimed.insert(recno);
            break;
          }
      // Positions on the copy again, so the delete does not depend on where the calls above left
      // the table.
      tcbl.go(l.recno);
      tcbl.deleteRecord();
      ++result.deleted;
    }
    // Done after all copies are handled, and once per record since the set holds no number twice.
    for (std::uint32_t recno : claimed) {
      lgr.go(recno);
      lgr.deleteRecord();
    }
    result.ledgerRowsDeleted = static_cast<int>(claimed.size());
    engine::crashStep("cashduplicates:deleted");
    unit.commit();
  }

  // The genuine vouchers that share a key: each to a key of its own.
  if (found.differing > 0) {
    // Runs after the deletions are committed. If it is refused, the result carries the message and
    // `done` stays false, but the deleted copies and their ledger rows remain deleted.
    const vouchers::RenumberResult r = vouchers::updtcblunq(session);
    if (r.refused) {
      result.message = r.message;
      return result;
    }
    result.renumbered = r.renumbered;
  }
  result.done = true;
  return result;
}

}  // namespace orv::programs::util
