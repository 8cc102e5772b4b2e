#include "programs/vouchers/book_view.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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
#include "programs/posting/stored_figures.h"

namespace orv::programs::vouchers {
namespace {

using engine::Record;
using engine::Table;

std::string_view trimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Two short fields' bytes alike, compared in line (a library call a row
// cost more than the compare).
bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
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
  b.key = r.raw(f.unq);
  b.account = trimView(r.raw(f.mas));
  b.date = trimView(r.raw(f.date));
  b.clearingDate = trimView(r.raw(f.clrdate));
  b.branch = trimView(r.raw(f.branch));
  b.pstunq = trimView(r.raw(f.pstunq));
  b.number = wholeNumber(r.raw(f.vn));
  // The plain stored form read in line; any other text as paiseOf reads it.
  const std::string_view amt = r.raw(f.amt);
  const std::optional<std::int64_t> plain = posting::plainPaise(amt);
  b.amt = plain ? Amount::fromPaise(*plain) : accounts::paiseOf(amt);
  return b;
}

// A code of up to eight characters as one number (blank padded).
std::uint64_t codeNumber(std::string_view code) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 8; ++i) n = (n << 8) | static_cast<unsigned char>(i < code.size() ? code[i] : ' ');
  return n;
}

// The facts of each account of `rows` once, from one pass over `mas`, and
// each row's place among them.
void attachAccounts(Session& session, BookListing& listing) {
  // Account codes are six characters: each is held as one number.
  std::unordered_map<std::uint64_t, std::uint32_t> index;
  listing.accountOf.reserve(listing.rows.size());
  std::uint64_t last = ~0ull;
  std::uint32_t lastAt = 0;
  for (const BookRow& r : listing.rows) {
    const std::uint64_t code = codeNumber(r.account);
    if (code != last) {
      const auto [it, added] = index.try_emplace(code, static_cast<std::uint32_t>(listing.accounts.size()));
      if (added) listing.accounts.push_back({r.account, "", "", true});
      last = code;
      lastAt = it->second;
    }
    listing.accountOf.push_back(lastAt);
  }
  Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr || index.empty()) return;
  const int code = mas->fieldIndex("code"), name = mas->fieldIndex("name"), add1 = mas->fieldIndex("add1"),
            city = mas->fieldIndex("city");
  engine::query::scanRecords(*mas, 1, [&](unsigned, const Record& r) {
    const std::string_view c = trimView(r.raw(code));
    if (c.size() > 8) return;
    const auto it = index.find(codeNumber(c));
    if (it == index.end()) return;
    AccountFacts& f = listing.accounts[it->second];
    if (!f.missing) return;  // the first row of a code counts
    f.missing = false;
    f.name = std::string(trimView(r.raw(name)));
    f.address = add1 >= 0 ? std::string(trimView(r.raw(add1))) : std::string();
    f.city = city >= 0 ? std::string(trimView(r.raw(city))) : std::string();
  });
}

// The listing's order as a small key per row, so that the sort moves and
// compares a few bytes rather than whole rows: the date (or clearing date)
// as a number, the side, the key's six bytes.
struct OrderKey {
  std::uint64_t dateSide = 0;  // date * 256 + side
  std::uint64_t key = 0;       // the key's six bytes, big-endian: byte order
  std::uint32_t row = 0;       // equal keys keep their record order
  bool operator<(const OrderKey& o) const {
    if (dateSide != o.dateSide) return dateSide < o.dateSide;
    if (key != o.key) return key < o.key;
    return row < o.row;
  }
};

std::uint64_t keyBytes(std::string_view key) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 6; ++i) n = (n << 8) | static_cast<unsigned char>(i < key.size() ? key[i] : ' ');
  return n;
}

std::uint32_t dateNumber(std::string_view yyyymmdd) {
  std::uint32_t n = 0;
  for (char c : yyyymmdd) n = n * 10 + static_cast<std::uint32_t>(c >= '0' && c <= '9' ? c - '0' : 0);
  return n;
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
  // A cache line each: the parts' threads grow their own lists side by side.
  struct alignas(64) Part {
    std::vector<BookRow> rows;
  };
  std::vector<Part> partial(parts);
  // Compared as stored (blank padded), so the scan trims nothing of the
  // rows it passes over.
  std::string bookField = code, branchField = own;
  bookField.resize(tcbl.fields()[static_cast<std::size_t>(f.book)].width, ' ');
  branchField.resize(tcbl.fields()[static_cast<std::size_t>(f.branch)].width, ' ');
  engine::query::scanRecords(tcbl, parts, [&](unsigned part, const Record& r) {
    const std::string_view b = r.raw(f.book);
    // Most rows are another book's: their first byte tells.
    if (!code.empty() && !b.empty() && b[0] != code[0] && b[0] != ' ') return;
    if (!sameBytes(b, bookField) && trimView(b) != code) return;
    if (!own.empty()) {
      const std::string_view br = r.raw(f.branch);
      if (!sameBytes(br, branchField) && trimView(br) != own) return;
    }
    partial[part].rows.push_back(rowOf(r, f));
  });
  // The parts are consecutive runs of records: joined in part order they
  // stand in record order.
  std::vector<BookRow> out;
  std::size_t n = 0;
  for (const auto& p : partial) n += p.rows.size();
  out.reserve(n);
  for (auto& p : partial) std::move(p.rows.begin(), p.rows.end(), std::back_inserter(out));
  return out;
}

namespace {

// Orders `rows` as `order` asks, runs the balance over all of them, and
// keeps those `keep` passes, moving each kept row once.
template <class Keep>
void orderAndKeep(std::vector<BookRow>& rows, BookOrder order, const Keep& keep);

}  // namespace

void runningBalances(std::vector<BookRow>& rows, BookOrder order) {
  orderAndKeep(rows, order, [](const BookRow&) { return true; });
}

namespace {

template <class Keep>
void orderAndKeep(std::vector<BookRow>& rows, BookOrder order, const Keep& keep) {
  const bool clearing = order == BookOrder::ClearingDate;
  if (clearing) std::erase_if(rows, [](const BookRow& r) { return r.clearingDate.empty(); });
  std::vector<OrderKey> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    OrderKey& k = keys[i];
    k.dateSide = static_cast<std::uint64_t>(dateNumber(clearing ? rows[i].clearingDate : rows[i].date)) * 256 +
                 static_cast<unsigned char>(rows[i].cd());
    k.key = keyBytes(rows[i].key);
    k.row = static_cast<std::uint32_t>(i);
  }
  std::sort(keys.begin(), keys.end());
  // The balances in that order, and whether each row stays.
  std::vector<char> kept(rows.size());
  Amount sum;
  std::size_t staying = 0;
  for (const OrderKey& k : keys) {
    BookRow& r = rows[k.row];
    sum += r.amt;
    r.bal = sum;
    kept[k.row] = keep(r) ? 1 : 0;
    staying += static_cast<std::size_t>(kept[k.row]);
  }
  std::vector<BookRow> ordered;
  ordered.reserve(staying);
  for (const OrderKey& k : keys)
    if (kept[k.row]) ordered.push_back(std::move(rows[k.row]));
  rows.swap(ordered);
}

}  // namespace

std::vector<BookRow> negativeRows(const std::vector<BookRow>& rows) {
  std::vector<BookRow> out;
  for (const BookRow& r : rows)
    if (r.bal.negative()) out.push_back(r);
  return out;
}

BookListing bookListing(Session& session, const std::string& book, const std::string& branch, BookOrder order,
                        const BookFilter& filter) {
  std::vector<BookRow> rows = readBookRows(session, book, branch);
  const std::string from(trimView(filter.from)), to(trimView(filter.to)), account(trimView(filter.account));
  orderAndKeep(rows, order, [&](const BookRow& r) {
    if (!from.empty() && r.date < from) return false;
    if (!to.empty() && r.date > to) return false;
    return account.empty() || r.account == account;
  });
  BookListing out;
  out.rows = std::move(rows);
  attachAccounts(session, out);
  return out;
}

BookListing negativeBalanceListing(Session& session, const std::string& book, const std::string& workingBranch) {
  std::vector<BookRow> rows = readBookRows(session, book, listingBranch(book, workingBranch));
  orderAndKeep(rows, BookOrder::AccountsDate, [](const BookRow& r) { return r.bal.negative(); });
  BookListing out;
  out.rows = std::move(rows);
  attachAccounts(session, out);
  return out;
}

bool automaticRow(const BookRow& row, const std::string& book) {
  return row.key.view().starts_with("   ") || row.account == std::string(trimView(book)) + "BBB" || !row.pstunq.empty();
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
      if (row.key.view().starts_with("   ") || row.account.view().starts_with(trimView(book)))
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
