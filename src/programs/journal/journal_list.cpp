/*
 * Turns the stored rows of `tjll` into display lines, joined with names and addresses from `mas`,
 * and formats their columns. Both readers first load the accounts into a map, so a line costs a
 * hash lookup instead of a search in the master, and both build their lines through the same
 * function. The branch reader walks the whole table and sorts what it keeps; the voucher reader
 * fetches the rows of one key. The sign of the amount decides the side throughout: positive is
 * credit, anything else debit.
 */
#include "programs/journal/journal_list.h"

#include <algorithm>
#include <unordered_map>

#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "programs/posting/table_access.h"

namespace orv::programs::journal {
namespace {

using engine::Table;
using posting::detail::KeepPlace;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

struct AccountRow {
  std::string name, add1, add2, city;
};
using Accounts = std::unordered_map<std::string, AccountRow>;

// Keys are trimmed codes, so a lookup must trim its code the same way. When a code occurs twice,
// emplace keeps the row met first. Without an open master the map is empty and the lines fall back
// to showing codes.
Accounts accountsOf(Session& session) {
  Accounts out;
  Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return out;
  KeepPlace keep(*mas);
  mas->setOrder("");
  const int code = mas->fieldIndex("code"), name = mas->fieldIndex("name"), add1 = mas->fieldIndex("add1"),
            add2 = mas->fieldIndex("add2"), city = mas->fieldIndex("city");
  out.reserve(mas->recordCount());
  for (mas->goTop(); !mas->eof(); mas->skip()) {
    const engine::Record r = mas->record();
    out.emplace(trimmed(r.text(code)),
                AccountRow{trimmed(r.text(name)), trimmed(r.text(add1)), trimmed(r.text(add2)), trimmed(r.text(city))});
  }
  return out;
}

// Field positions of `tjll`, looked up once for the hot loop.
struct Fields {
  // The positions belong to the table given here. The four narration fields must stay in this
  // order, as they fill narration 0 to 3 by index.
  explicit Fields(const Table& t)
      : unq(t.fieldIndex("unq")), f_mas(t.fieldIndex("f_mas")), f_mbrnch(t.fieldIndex("f_mbrnch")),
        date(t.fieldIndex("date")), dvn(t.fieldIndex("dvn")), amt(t.fieldIndex("amt")), disc(t.fieldIndex("disc")),
        intrs(t.fieldIndex("intrs")), tds(t.fieldIndex("tds")), discac(t.fieldIndex("discac")),
        tdsac(t.fieldIndex("tdsac")), des{t.fieldIndex("desa"), t.fieldIndex("desb"), t.fieldIndex("des3"),
                                         t.fieldIndex("des4")} {}
  int unq, f_mas, f_mbrnch, date, dvn, amt, disc, intrs, tds, discac, tdsac;
  int des[4];
};

JournalListLine lineOf(const engine::Record& r, const Fields& f, const Accounts& accounts) {
  JournalListLine l;
  l.key = std::string(engine::trimRight(r.text(f.unq)));  // a key of automatic posting begins with blanks
  l.date = trimmed(r.text(f.date));
  l.dvn = static_cast<std::int64_t>(r.number(f.dvn));
  l.account = trimmed(r.text(f.f_mas));
  l.branch = trimmed(r.text(f.f_mbrnch));
  l.amt = Amount::ofStored(r.text(f.amt));
  l.disc = Amount::ofStored(r.text(f.disc));
  l.intrs = Amount::ofStored(r.text(f.intrs));
  l.tds = Amount::ofStored(r.text(f.tds));
  for (int i = 0; i < 4; ++i) l.narration[i] = trimmed(r.text(f.des[i]));
  // A line whose account is missing from the master is still listed: it is marked as not known and
  // its code stands in for the name.
  if (const auto it = accounts.find(l.account); it != accounts.end()) {
    l.name = it->second.name;
    l.add1 = it->second.add1;
    l.add2 = it->second.add2;
    l.city = it->second.city;
  } else {
    l.known = false;
    l.name = l.account;
  }
  // A blank field gives an empty name, and a code without an account gives the code itself.
  auto nameOf = [&](int field) {
    const std::string code = trimmed(r.text(field));
    if (code.empty()) return std::string();
    const auto it = accounts.find(code);
    return it != accounts.end() ? it->second.name : code;
  };
  // The name is filled in only beside an amount, so an account code left in a row with no discount
  // or tax does not show.
  if (!l.disc.isZero()) l.discountName = nameOf(f.discac);
  if (!l.tds.isZero()) l.tdsName = nameOf(f.tdsac);
  return l;
}

// Drops the sign and right-aligns to 12 characters: a text of 7 gets 5 blanks in front, while one
// of 13 is returned whole and widens the column rather than losing digits.
std::string column12(const Amount& a) {
  const std::string t = a.magnitude().text();
  return t.size() >= 12 ? t : std::string(12 - t.size(), ' ') + t;
}

}  // namespace

std::vector<JournalListLine> journalBranchLines(Session& session, const std::string& branch) {
  std::vector<JournalListLine> read;
  Table* tjll = session.workspace().byAlias("tjll");
  if (tjll == nullptr) return read;
  const Accounts accounts = accountsOf(session);
  KeepPlace keep(*tjll);
  tjll->setOrder("");
  const Fields f(*tjll);
  // Trimmed on both sides of the comparison, so padding in the stored field or in the argument
  // does not matter.
  const std::string wanted = trimmed(branch);
  read.reserve(tjll->recordCount());
  for (tjll->goTop(); !tjll->eof(); tjll->skip()) {
    const engine::Record r = tjll->record();
    if (trimmed(r.text(f.f_mbrnch)) != wanted) continue;
    read.push_back(lineOf(r, f, accounts));
  }
  // The lines are large: their order is sorted, and each is moved once.
  std::vector<std::uint32_t> order(read.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Dates compare as text and dvn as a number, so 9 comes before 10. The key keeps vouchers apart
  // that share both, and the stable sort leaves the lines of one voucher in the order they were
  // read.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const JournalListLine& a = read[x];
    const JournalListLine& b = read[y];
    if (a.date != b.date) return a.date < b.date;
    if (a.dvn != b.dvn) return a.dvn < b.dvn;
    return a.key < b.key;
  });
  std::vector<JournalListLine> out;
  out.reserve(read.size());
  // Must follow the sort, whose comparisons look into these lines; each index occurs once, so no
  // line is used after it was moved from.
  for (std::uint32_t i : order) out.push_back(std::move(read[i]));
  return out;
}

// A blank key gives no lines. The key is trimmed for that test alone and searched for as given,
// because leading blanks can be part of it. The lines come in the order the search delivers them,
// without sorting.
std::vector<JournalListLine> journalVoucherLines(Session& session, const std::string& key) {
  std::vector<JournalListLine> out;
  Table* tjll = session.workspace().byAlias("tjll");
  if (tjll == nullptr || trimmed(key).empty()) return out;
  const Accounts accounts = accountsOf(session);
  KeepPlace keep(*tjll);
  const Fields f(*tjll);
  posting::detail::eachWith(*tjll, "unq", key, [&](const engine::Record& r) {
    out.push_back(lineOf(r, f, accounts));
    return true;
  });
  return out;
}

// A zero amount falls on the debit side here and in the two columns below, so a line fills exactly
// one column.
std::string sideWord(const Amount& amt) { return amt.positive() ? "By" : "To"; }
std::string debitColumn(const Amount& amt) { return amt.positive() ? std::string() : column12(amt); }
std::string creditColumn(const Amount& amt) { return amt.positive() ? column12(amt) : std::string(); }

// Right-aligned to 3 characters: 7 becomes two blanks and 7, while 1234 stays whole.
std::string dvnColumn(std::int64_t dvn) {
  const std::string t = std::to_string(dvn);
  return t.size() >= 3 ? t : std::string(3 - t.size(), ' ') + t;
}

// Both totals are sums of magnitudes: lines of 1,250 and -1,250 give 1,250 on each side. Discount,
// interest and tax amounts are not added in.
JournalTotals journalTotals(const std::vector<JournalListLine>& lines) {
  JournalTotals t;
  for (const JournalListLine& l : lines) {
    if (l.amt.positive()) t.credit += l.amt;
    else t.debit += l.amt.magnitude();
  }
  return t;
}

// Gives the index of the first line with exactly this date, or -1 when there is none; a nearby
// date is not accepted. In a list sorted by date, that is where the day begins.
int firstLineOf(const std::vector<JournalListLine>& lines, const std::string& date) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].date == trimmed(date)) return static_cast<int>(i);
  return -1;
}

}  // namespace orv::programs::journal
