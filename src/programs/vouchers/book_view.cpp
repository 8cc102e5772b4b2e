#include "programs/vouchers/book_view.h"

#include <algorithm>
#include <charconv>
#include <thread>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "programs/accounts/money.h"

namespace orv::programs::vouchers {
namespace {

using engine::Record;
using engine::Table;

std::string_view trimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::int64_t wholeNumber(std::string_view raw) {
  const std::string_view t = trimView(raw);
  std::int64_t n = 0;
  const auto dot = t.find('.');
  const std::string_view digits = dot == std::string_view::npos ? t : t.substr(0, dot);
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n;
}

Table& cashBook(Session& session) { return accounts::companyTable(session, "tcbl"); }

bool lockedOn(const std::string& lockDate, const std::string& date) {
  const std::string_view lock = trimView(lockDate);
  const std::string_view d = trimView(date);
  return !lock.empty() && !d.empty() && d <= lock;
}

// The field positions a scan of `tcbl` reads.
struct Fields {
  int unq, book, mas, date, clrdate, branch, pstunq, vn, amt;
  explicit Fields(const Table& t)
      : unq(t.fieldIndex("unq")),
        book(t.fieldIndex("f_mbook")),
        mas(t.fieldIndex("f_mas")),
        date(t.fieldIndex("date")),
        clrdate(t.fieldIndex("clrdate")),
        branch(t.fieldIndex("f_mbrnch")),
        pstunq(t.fieldIndex("pstunq")),
        vn(t.fieldIndex("vn")),
        amt(t.fieldIndex("amt")) {}
};

BookRow rowOf(const Record& r, const Fields& f) {
  BookRow b;
  b.recno = r.recno();
  b.key = std::string(r.raw(f.unq));
  b.account = std::string(trimView(r.raw(f.mas)));
  b.date = std::string(trimView(r.raw(f.date)));
  b.clearingDate = std::string(trimView(r.raw(f.clrdate)));
  b.branch = std::string(trimView(r.raw(f.branch)));
  b.pstunq = std::string(trimView(r.raw(f.pstunq)));
  b.number = wholeNumber(r.raw(f.vn));
  b.amt = accounts::paiseOf(r.raw(f.amt));
  return b;
}

bool keyLess(const BookRow& a, const BookRow& b) {
  if (a.cd() != b.cd()) return a.cd() < b.cd();
  return a.key < b.key;
}

// The account facts of every code in `rows`, from one pass over `mas`.
std::vector<AccountFacts> accountsOf(Session& session, const std::vector<BookRow>& rows) {
  std::unordered_map<std::string, AccountFacts> byCode;
  for (const BookRow& r : rows) byCode.try_emplace(r.account);
  if (Table* mas = session.workspace().byAlias("mas")) {
    const int code = mas->fieldIndex("code"), name = mas->fieldIndex("name"), add1 = mas->fieldIndex("add1"),
              city = mas->fieldIndex("city");
    std::unordered_map<std::string, bool> seen;
    engine::query::scanRecords(*mas, 1, [&](unsigned, const Record& r) {
      const auto it = byCode.find(std::string(trimView(r.raw(code))));
      if (it == byCode.end() || seen[it->first]) return;
      seen[it->first] = true;
      it->second.name = std::string(trimView(r.raw(name)));
      it->second.address = add1 >= 0 ? std::string(trimView(r.raw(add1))) : std::string();
      it->second.city = city >= 0 ? std::string(trimView(r.raw(city))) : std::string();
    });
    for (auto& [c, facts] : byCode)
      if (!seen[c]) facts = {c, "", "", true};
  } else {
    for (auto& [c, facts] : byCode) facts = {c, "", "", true};
  }
  std::vector<AccountFacts> out;
  out.reserve(rows.size());
  for (const BookRow& r : rows) out.push_back(byCode[r.account]);
  return out;
}

}  // namespace

std::string listingBranch(const std::string& book, const std::string& workingBranch) {
  const std::string_view b = trimView(book);
  return !b.empty() && b.front() == 'C' ? std::string(trimView(workingBranch)) : std::string();
}

std::vector<BookRow> readBookRows(Session& session, const std::string& book, const std::string& branch) {
  Table& tcbl = cashBook(session);
  const Fields f(tcbl);
  const std::string code(trimView(book));
  const std::string own(trimView(branch));
  const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::vector<BookRow>> partial(parts);
  engine::query::scanRecords(tcbl, parts, [&](unsigned part, const Record& r) {
    if (trimView(r.raw(f.book)) != code) return;
    if (!own.empty() && trimView(r.raw(f.branch)) != own) return;
    partial[part].push_back(rowOf(r, f));
  });
  // The parts are consecutive runs of records: joined in part order they
  // stand in record order.
  std::vector<BookRow> out;
  std::size_t n = 0;
  for (const auto& p : partial) n += p.size();
  out.reserve(n);
  for (auto& p : partial) std::move(p.begin(), p.end(), std::back_inserter(out));
  return out;
}

void runningBalances(std::vector<BookRow>& rows, BookOrder order) {
  if (order == BookOrder::ClearingDate) {
    std::erase_if(rows, [](const BookRow& r) { return r.clearingDate.empty(); });
    std::stable_sort(rows.begin(), rows.end(), [](const BookRow& a, const BookRow& b) {
      if (a.clearingDate != b.clearingDate) return a.clearingDate < b.clearingDate;
      return keyLess(a, b);
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [](const BookRow& a, const BookRow& b) {
      if (a.date != b.date) return a.date < b.date;
      return keyLess(a, b);
    });
  }
  Amount sum;
  for (BookRow& r : rows) {
    sum += r.amt;
    r.bal = sum;
  }
}

std::vector<BookRow> negativeRows(const std::vector<BookRow>& rows) {
  std::vector<BookRow> out;
  for (const BookRow& r : rows)
    if (r.bal.negative()) out.push_back(r);
  return out;
}

BookListing bookListing(Session& session, const std::string& book, const std::string& branch, BookOrder order,
                        const BookFilter& filter) {
  std::vector<BookRow> rows = readBookRows(session, book, branch);
  runningBalances(rows, order);
  const std::string from(trimView(filter.from)), to(trimView(filter.to)), account(trimView(filter.account));
  std::erase_if(rows, [&](const BookRow& r) {
    if (!from.empty() && r.date < from) return true;
    if (!to.empty() && r.date > to) return true;
    return !account.empty() && r.account != account;
  });
  BookListing out;
  out.accounts = accountsOf(session, rows);
  out.rows = std::move(rows);
  return out;
}

BookListing negativeBalanceListing(Session& session, const std::string& book, const std::string& workingBranch) {
  std::vector<BookRow> rows = readBookRows(session, book, listingBranch(book, workingBranch));
  runningBalances(rows, BookOrder::AccountsDate);
  BookListing out;
  out.rows = negativeRows(rows);
  out.accounts = accountsOf(session, out.rows);
  return out;
}

bool automaticRow(const BookRow& row, const std::string& book) {
  return row.key.starts_with("   ") || row.account == std::string(trimView(book)) + "BBB" || !row.pstunq.empty();
}

std::optional<ActionRefusal> actionRefusal(BookAction action, const BookRow& row, const std::string& book,
                                           const std::string& lockDate) {
  const bool locked = lockedOn(lockDate, row.date);
  switch (action) {
    case BookAction::Edit:
    case BookAction::SetClearing:
      if (automaticRow(row, book)) return ActionRefusal{"Autoposted Entry found, Cann't Edit", "ORV:Error"};
      if (locked) return ActionRefusal{"Cant Edit          ", "ORV::Info"};
      return std::nullopt;
    case BookAction::Delete:
      if (locked) return ActionRefusal{"Cant Delete          ", "ORV::Info"};
      if (automaticRow(row, book)) return ActionRefusal{"Autoposted Entry found, Cann't Delete", "ORV:Error"};
      return std::nullopt;
    case BookAction::Print:
      if (row.key.starts_with("   ") || row.account.starts_with(std::string(trimView(book))))
        return ActionRefusal{"Autoposted Entry found, Cann't Edit", "ORV:Error"};
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<ActionRefusal> setClearingDate(Session& session, const std::string& book, const std::string& key,
                                             const std::string& date, const std::string& lockDate) {
  Table& tcbl = cashBook(session);
  engine::TablePlace keep(tcbl);
  engine::Unit unit(tcbl);
  TableLock lock(session, tcbl);
  // Read again under the lock: the voucher may have gone or changed since
  // the list was made.
  const Fields f(tcbl);
  const std::string code(trimView(book));
  std::vector<std::uint32_t> keyed;
  std::optional<BookRow> own;
  tcbl.setOrder("unq");
  if (tcbl.seek(key, engine::CompareMode::Exact))
    for (; !tcbl.eof() && tcbl.record().text("unq") == key; tcbl.skip()) {
      const Record r = tcbl.record();
      keyed.push_back(r.recno());
      if (!own && trimView(r.raw(f.book)) == code) own = rowOf(r, f);
    }
  if (!own) return ActionRefusal{"Entry not found, it was deleted meanwhile", "ORV:Error"};
  if (auto refusal = actionRefusal(BookAction::SetClearing, *own, book, lockDate)) return refusal;
  const engine::Value cleared = engine::Value::date(std::string(trimView(date)));
  for (std::uint32_t recno : keyed) {
    tcbl.go(recno);
    tcbl.replace("clrdate", cleared);
  }
  unit.commit();
  return std::nullopt;
}

}  // namespace orv::programs::vouchers
