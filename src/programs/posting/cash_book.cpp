/*
 * Numbers vouchers in `tcbl`, appends their rows, and sums a book's amounts to one figure or row
 * by row into the table. The functions share one open table and its current record, so those that
 * walk it hold a KeepPlace meanwhile. appendVoucher takes the table lock, asks nextVoucherKey for
 * the key and appends under it before letting go.
 */
#include "programs/posting/cash_book.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "engine/number.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "lib/values.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Table;
using engine::Value;
using detail::KeepPlace;

Table& cashBook(Session& session) { return detail::openTable(session, "tcbl"); }

// Keeps std::stol to text it can read and to at most 999999; a key beginning with a blank fails
// here.
bool allDigits(std::string_view key) {
  return key.size() == 6 && std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string nextVoucherKey(Table& tcbl) {
  KeepPlace keep(tcbl);
  tcbl.setShowDeleted(true);
  const bool tagged = detail::hasTag(tcbl, "unq");
  long highest = 0;
  if (tagged) {
    // Digits sort after the blank that begins the keys of posted rows, so
    // the highest voucher key is the last six-digit key in key order.
    tcbl.setOrder("unq");
    // Keys with letters can sort after the digits, so the walk goes back from the last key to the
    // first one made of digits.
    for (tcbl.goBottom(); !tcbl.bof() && tcbl.recno() != 0; tcbl.skip(-1)) {
      const std::string key = tcbl.record().text("unq");
      if (allDigits(key)) {
        highest = std::stol(key);
        break;
      }
    }
  } else {
    tcbl.setOrder("");
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
      const std::string key = tcbl.record().text("unq");
      if (allDigits(key)) highest = std::max(highest, std::stol(key));
    }
  }
  auto taken = [&](const std::string& key) {
    if (tagged) return tcbl.seek(key, engine::CompareMode::Exact);
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
      if (tcbl.record().text("unq") == key) return true;
    return false;
  };
  // A highest of 41 gives "000042"; with no six-digit key `highest` stays 0 and the first
  // candidate is "000001".
  ZeroCode candidate = ZeroCode(highest, 6).next();
  while (taken(candidate.text())) candidate = candidate.next();
  return candidate.text();
}

std::vector<std::string> nextVoucherKeys(Table& tcbl, std::size_t count) {
  std::vector<std::string> keys;
  if (count == 0) return keys;
  keys.push_back(nextVoucherKey(tcbl));
  KeepPlace keep(tcbl);
  tcbl.setShowDeleted(true);
  const bool tagged = detail::hasTag(tcbl, "unq");
  if (tagged) tcbl.setOrder("unq");
  // Counts on from the first key in memory: none of these keys is in the table yet, so asking
  // nextVoucherKey again would give the same one.
  ZeroCode candidate = ZeroCode::parse(keys.front(), 6);
  while (keys.size() < count) {
    candidate = candidate.next();
    bool taken = false;
    if (tagged) {
      taken = tcbl.seek(candidate.text(), engine::CompareMode::Exact);
    } else {
      for (tcbl.goTop(); !tcbl.eof() && !taken; tcbl.skip()) taken = tcbl.record().text("unq") == candidate.text();
    }
    if (!taken) keys.push_back(candidate.text());
  }
  return keys;
}

std::string appendVoucher(Session& session, const std::vector<VoucherRow>& rows) {
  Table& tcbl = cashBook(session);
  // Held from before the key is read until return, past the last append. With `rows` empty nothing
  // is appended, and the key returned stays free for the next voucher.
  TableLock lock(session, tcbl);
  const std::string key = nextVoucherKey(tcbl);
  for (const VoucherRow& r : rows) {
    const Amount& amt = r.amt;
    tcbl.appendRecord({{"unq", Value(key)},
                       {"f_mbook", Value(r.f_mbook)},
                       {"f_mas", Value(r.f_mas)},
                       {"date", Value(r.date)},
                       {"vn", Value(r.vn)},
                       {"amt", Value(amt.text())},
                       {"cd", Value(amt.cd())},
                       {"desa", Value(r.desa)},
                       {"desb", Value(r.desb)},
                       {"des3", Value(r.des3)},
                       {"des4", Value(r.des4)},
                       {"f_mbrnch", Value(r.f_mbrnch)}});
  }
  return key;
}

Amount bookBalance(Session& session, std::string_view book, std::string_view date) {
  Table& tcbl = cashBook(session);
  KeepPlace keep(tcbl);
  tcbl.setOrder("");
  const std::string_view wanted = engine::trim(book);
  const std::string_view upTo = engine::trim(date);
  Amount sum;
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    const engine::Record r = tcbl.record();
    // Dates compare as text, which for yyyymmdd is calendar order: "20240331" comes before
    // "20240401". A row with a blank date sorts before both and is counted.
    if (engine::trim(r.text("f_mbook")) == wanted && engine::trim(r.text("date")) <= upTo)
      sum += Amount::ofStored(r.text("amt"));
  }
  return sum;
}

// Collects and sorts the matching rows before writing any back by record number. Rows left out
// keep the `cd` and `bal` they had; a `clearedOnly` run writes the same `bal` field as a full one.
void writeRunningBalances(Session& session, std::string_view book, std::string_view branch, bool clearedOnly) {
  Table& tcbl = cashBook(session);
  KeepPlace keep(tcbl);
  tcbl.setOrder("");
  const std::string_view wanted = engine::trim(book);
  const std::string_view seat = engine::trim(branch);
  struct Line {
    std::string date, cd, unq;
    std::uint32_t recno;
    Amount amt;
  };
  std::vector<Line> lines;
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    const engine::Record r = tcbl.record();
    if (engine::trim(r.text("f_mbook")) != wanted) continue;
    if (!seat.empty() && engine::trim(r.text("f_mbrnch")) != seat) continue;
    const std::string cleared = r.date("clrdate");
    if (clearedOnly && engine::trim(cleared).empty()) continue;
    const Amount amt = Amount::ofStored(r.text("amt"));
    // The clearing date takes the date's place, so one sort serves both orders. The side comes
    // from the amount's sign, not the stored `cd`.
    lines.push_back({clearedOnly ? cleared : r.text("date"), amt.cd(), r.text("unq"), r.recno(), amt});
  }
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    // std::sort may reorder equal elements, so the record number settles ties and fixes which row
    // gets which balance.
    return std::tie(a.date, a.cd, a.unq, a.recno) < std::tie(b.date, b.cd, b.unq, b.recno);
  });
  Amount running;
  for (const Line& l : lines) {
    // Amounts of 500.00, -200.00 and 50.00 leave balances of 500.00, 300.00 and 350.00.
    running += l.amt;
    tcbl.go(l.recno);
    tcbl.replace({{"cd", Value(l.cd)}, {"bal", Value(running.text())}});
  }
}

}  // namespace orv::programs::posting
