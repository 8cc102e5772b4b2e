/*
 * Keeps a bill's instalment plan in three tables: a header, its dated rows, and the allocations of
 * receipts to those rows. Header and rows are found by the source key, book code plus bill key,
 * while allocations hang on the keys of the header (eunq) and of the row (eiunq). Opening a
 * schedule settles the header from the bill, saving generates or corrects the rows, and the Exit
 * check compares the two as stored. The Schedule in memory is only a copy, refreshed by reread
 * after a write. Writers take the unit, then the locks, and only then look up record numbers, so
 * what they act on cannot change under them.
 */
#include "programs/vouchers/instalment_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "data/open_year.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/vouchers/instalment_post.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;
using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }
// Amounts are stored as text and read back through Amount::ofStored, so comparisons are made on
// Amount and not on the stored text.
Value stored(const Amount& a) { return Value(a.text()); }
Amount amountOf(const engine::Record& r, const char* field) { return Amount::ofStored(r.text(field)); }

// A plan can be worked on only when all four tables are open. The ledger counts too, although it
// is not written directly here, because PlanLocks locks it.
struct Tables {
  Table *heads = nullptr, *lines = nullptr, *allocs = nullptr, *lgr = nullptr;
  bool ok() const { return heads != nullptr && lines != nullptr && allocs != nullptr && lgr != nullptr; }
};

Tables tablesOf(Session& session) {
  engine::Workspace& w = session.workspace();
  return {w.byAlias("twslhi"), w.byAlias("twshil"), w.byAlias("twslhr"), w.byAlias("lgr")};
}

// The locks of a plan's write, in the rebuild's order: the ledger, then
// headers, rows and allocations.
struct PlanLocks {
  // C++ builds members in the order they are declared here, whatever the initialiser list says.
  // Reordering this line would change the lock order and could deadlock against a rebuild.
  TableLock lgr, heads, lines, allocs;
  PlanLocks(Session& s, const Tables& t) : lgr(s, *t.lgr), heads(s, *t.heads), lines(s, *t.lines), allocs(s, *t.allocs) {}
};

// Deletes the rows of `t` whose `field` is one of `values`.
std::size_t deleteWhere(Table& t, const char* field, const std::set<std::string>& values) {
  engine::TablePlace keep(t);
  t.setOrder("");
  std::size_t n = 0;
  // Field values are trimmed before the lookup, so `values` must hold trimmed keys. An empty set
  // deletes nothing.
  for (t.goTop(); !t.eof(); t.skip())
    if (values.count(t.record().trimmed(field))) {
      t.deleteRecord();
      ++n;
    }
  return n;
}

struct Bill {
  std::string book, unq, bn, date, party;
  Amount net, cash;
};

// Finds the first bill with this key and copies out what the plan needs. A blank `book` falls back
// to the book code on the bill itself, and a header table without a cashrec field counts as no
// down payment. Only the right end of bn is trimmed, so leading blanks in it survive.
std::optional<Bill> billOf(Session& session, const std::string& alias, const std::string& book, const std::string& unq) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return std::nullopt;
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    if (r.trimmed("unq") != trimmed(unq)) continue;
    Bill b;
    b.book = trimmed(book).empty() ? r.trimmed("f_mbook") : trimmed(book);
    b.unq = r.trimmed("unq");
    b.bn = engine::trimRight(r.text("bn"));
    b.date = r.trimmed("date");
    b.party = r.trimmed("f_mas");
    b.net = amountOf(r, "netamt");
    b.cash = t->hasField("cashrec") ? amountOf(r, "cashrec") : Amount();
    return b;
  }
  return std::nullopt;
}

// Pads on the left so that the two amounts in the mismatch message line up: a text of 7 characters
// gets 5 blanks, and one of 12 or more is left as it is.
std::string twelve(const Amount& a) {
  std::string s = a.text();
  if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
  return s;
}

}  // namespace

std::string mismatchMessage(const Amount& due, const Amount& total) {
  return "Intsallment Amount & Due Amount mismatch, Please Check\r\nDue   Amt => " + twelve(due) +
         "\r\nInst. Amt => " + twelve(total);
}

std::string productSummary(Session& session, const std::string& linesAlias, const std::string& billKey) {
  Table* lines = session.workspace().byAlias(linesAlias);
  if (lines == nullptr) return {};
  // The map gives the code order and counts lines, not quantities: two lines of one product give
  // (2) whatever their qty.
  std::map<std::string, int> perProduct;
  {
    engine::TablePlace keep(*lines);
    lines->setOrder("");
    for (lines->goTop(); !lines->eof(); lines->skip())
      if (lines->record().trimmed("unq") == trimmed(billKey)) ++perProduct[lines->record().trimmed("f_mprd")];
  }
  Table* products = session.workspace().byAlias("prd");
  std::string out;
  for (const auto& [code, n] : perProduct) {
    // The code stands in for the name when the product table is not open or has no such product.
    std::string name = code;
    if (products != nullptr) {
      engine::TablePlace keep(*products);
      products->setOrder("");
      for (products->goTop(); !products->eof(); products->skip())
        if (products->record().trimmed("code") == code) {
          name = products->record().trimmed("name");
          break;
        }
    }
    if (!out.empty()) out += ",";
    out += name + "(" + std::to_string(n) + ")";
  }
  return out;
}

// A count of 0 is taken as 1, which also avoids dividing by zero, and -3 counts as 3. The rounding
// can leave a difference: 10,000.00 over 3 gives 3,333.00 each, 1.00 short in total, which has to
// be put right by editing a row.
Amount instalmentOf(const Amount& due, long count) {
  const long n = count == 0 ? 1 : std::labs(count);
  return Amount::of(Decimal::quotient(due.toDecimal(), Decimal::whole(n), 0));
}

// The first date is the start itself, so 3 instalments from 20240115 fall on 20240115, 20240215
// and 20240315. An empty start gives no dates, and the loop ends early if a date comes back empty.
std::vector<std::string> dueDates(const std::string& start, long count) {
  const long n = count == 0 ? 1 : std::labs(count);
  std::vector<std::string> out;
  Date d = Date::fromStored(start);
  for (long i = 0; i < n && !d.empty(); ++i) {
    out.push_back(d.stored());
    d = nextMonth(d);
  }
  return out;
}

// The first failing check wins, in the order count, fee, date. A count of 999 or -999 passes and
// 1000 does not; the fee limit of 9999999 paise is 99,999.99. The date must come back from Date
// exactly as it was typed, so a text that is merely close to a date is refused.
EntryRefusal entryRefusal(const ScheduleEntry& e) {
  if (std::labs(e.count) > 999) return {kCountRefusal, "count"};
  if (e.lateFee.magnitude() > Amount::fromPaise(9999999)) return {kFeeRefusal, "fee"};
  const Date d = Date::fromStored(e.start);
  if (d.empty() || d.stored() != trimmed(e.start)) return {data::kInvalidDate, "start"};
  return {};
}

// Refreshes header fields, rows and total by s.source, which must already be set. The figures
// taken only from the bill (net, downPayment, bn, billDate) are left alone. Without a header the
// old header fields stay as they were, while rows and total are always cleared first.
void reread(Session& session, Schedule& s) {
  Tables t = tablesOf(session);
  s.rows.clear();
  s.total = Amount();
  if (!t.ok()) return;
  {
    engine::TablePlace keep(*t.heads);
    for (std::uint32_t recno : instalmentRows(*t.heads, "unq", s.source)) {
      t.heads->go(recno);
      const engine::Record h = t.heads->record();
      s.eunq = h.trimmed("eunq");
      s.instalment = amountOf(h, "instamt");
      s.lateFee = amountOf(h, "latefee");
      s.received = amountOf(h, "recamt");
      s.count = static_cast<int>(h.number("noinst"));
      s.start = h.trimmed("instdate");
      s.due = amountOf(h, "dueamt");
      s.party = h.trimmed("f_mas");
      s.product = h.trimmed("desa");
      // Only the first header is read; openSchedule is where several headers are reduced to one.
      break;
    }
  }
  engine::TablePlace keep(*t.lines);
  for (std::uint32_t recno : instalmentRows(*t.lines, "unq", s.source)) {
    t.lines->go(recno);
    const engine::Record r = t.lines->record();
    ScheduleRow row{r.trimmed("eiunq"), r.trimmed("instdate"), amountOf(r, "instamt"), amountOf(r, "recamt"),
                    static_cast<int>(r.number("lpdays"))};
    s.total += row.amount;
    s.rows.push_back(row);
  }
  // Callers rely on this order, since rows.back() is taken as the last instalment. The key decides
  // between rows with the same date.
  std::stable_sort(s.rows.begin(), s.rows.end(), [](const ScheduleRow& a, const ScheduleRow& b) {
    return std::tie(a.date, a.eiunq) < std::tie(b.date, b.eiunq);
  });
}

std::optional<Schedule> openSchedule(Session& session, const std::string& headerAlias, const std::string& linesAlias,
                                     const std::string& book, const std::string& billKey) {
  Tables t = tablesOf(session);
  if (!t.ok()) return std::nullopt;
  const std::optional<Bill> bill = billOf(session, headerAlias, book, billKey);
  if (!bill) return std::nullopt;
  Schedule s;
  s.book = engine::fitText(bill->book, 3);
  s.billKey = bill->unq;
  // This key ties header and rows to the bill, so it must be built the same way wherever it is
  // looked up.
  s.source = s.book + bill->unq;
  s.bn = bill->bn;
  s.billDate = bill->date;
  s.party = bill->party;
  s.net = bill->net;
  s.downPayment = bill->cash;
  // A bill of 12,500.00 with 2,000.00 paid down leaves 10,500.00 to spread.
  s.due = bill->net - bill->cash;
  s.product = productSummary(session, linesAlias, bill->unq).substr(0, 40);

  engine::TablePlace keepH(*t.heads), keepL(*t.lines), keepR(*t.allocs);
  engine::Unit unit(*t.heads);
  PlanLocks locks(session, t);
  // Looked up under the locks, so two users opening the same bill cannot both find no header and
  // each add one.
  std::vector<std::uint32_t> heads = instalmentRows(*t.heads, "unq", s.source);
  if (heads.size() > 1) {
    // Surplus headers go with their rows and allocations: none of them may
    // count for the bill any more.
    std::set<std::string> keys;
    for (std::uint32_t recno : heads) {
      t.heads->go(recno);
      keys.insert(t.heads->record().trimmed("eunq"));
      t.heads->deleteRecord();
    }
    deleteWhere(*t.lines, "eunq", keys);
    deleteWhere(*t.allocs, "eunq", keys);
    // Emptying the list sends the code into the branch below that makes one fresh header, with
    // nothing received.
    heads.clear();
  }
  const std::vector<std::pair<std::string, Value>> fromBill = {
      {"bndt", Value(s.billDate)},   {"bn", Value(s.bn)},         {"f_mas", Value(s.party)},
      {"netamt", stored(s.net)},     {"downpay", stored(s.downPayment)}, {"dueamt", stored(s.due)},
      {"desa", Value(s.product)}};
  if (heads.empty()) {
    // The next key is the highest one plus 1, which stays unique only while the header lock is
    // held. Until a plan is generated, the whole due stands as one amount with a count of 0.
    std::vector<std::pair<std::string, Value>> v = {{"eunq", Value(nineDigits(highestKey(*t.heads, "eunq") + 1))},
                                                    {"unq", Value(s.source)},
                                                    {"f_mbook", Value(s.book)},
                                                    {"instamt", stored(s.due)},
                                                    {"recamt", stored(Amount())},
                                                    {"netdue", stored(s.due)},
                                                    {"noinst", Value(0.0)},
                                                    {"latefee", stored(Amount())},
                                                    {"instdue", Value(0.0)}};
    v.insert(v.end(), fromBill.begin(), fromBill.end());
    t.heads->appendRecord(v);
  } else {
    t.heads->go(heads.front());
    const engine::Record h = t.heads->record();
    // Money already received is kept when the bill changes: a due cut from 10,500.00 to 9,500.00
    // with 3,500.00 received leaves 6,000.00. The rows are not touched here, so their total then
    // differs from the due and saveSchedule asks about it.
    const Amount netdue = s.due - amountOf(h, "recamt");
    // Written only when the bill changed something.
    bool same = amountOf(h, "netdue") == netdue;
    for (const auto& [field, value] : fromBill) {
      // Amount fields are compared as amounts so that a difference in format alone causes no
      // write. A new amount field added to fromBill belongs in this test as well.
      if (field == "netamt" || field == "downpay" || field == "dueamt")
        same = same && amountOf(h, field.c_str()) == Amount::ofStored(value.asText());
      else
        same = same && h.trimmed(field) == trimmed(value.asText());
    }
    if (!same) {
      std::vector<std::pair<std::string, Value>> v = fromBill;
      v.emplace_back("netdue", stored(netdue));
      t.heads->replace(v);
    }
  }
  unit.commit();
  reread(session, s);
  return s;
}

// Works on the stored header and rows, not on the caller's copy, which is read again at the start
// and the end. `addMode` must be true only for a plan without rows, because generating in that
// mode appends rows without deleting earlier ones.
SaveOutcome saveSchedule(Session& session, Schedule& s, const ScheduleEntry& entry, bool& addMode) {
  SaveOutcome out;
  out.refusal = entryRefusal(entry);
  if (out.refusal.refused()) return out;
  Tables t = tablesOf(session);
  if (!t.ok()) return out;
  reread(session, s);
  const long n = entry.count == 0 ? 1 : std::labs(entry.count);
  const Amount amount = instalmentOf(s.due, entry.count);
  const std::string start = trimmed(entry.start);
  // The questions come before any lock is taken.
  bool generate = addMode, regenerate = false;
  if (!addMode) {
    // An edited last row does not trigger the question: with 10,000.00 over 3, the header still
    // holds 3,333.00 and the rows 3,333.00 + 3,333.00 + 3,334.00 add up to the due.
    if (amount != s.instalment || start != s.start || s.total != s.due)
      regenerate = session.ui().question(kRegenerate, "ORV::Confirm", false);
    if (regenerate)
      generate = true;
    else if (s.rows.empty())
      generate = session.ui().question(kAddNew, "ORV::Confirm", false);
  }

  std::set<std::string> formerParties;
  {
    engine::TablePlace keepH(*t.heads), keepL(*t.lines), keepR(*t.allocs);
    engine::Unit unit(*t.heads);
    PlanLocks locks(session, t);
    const std::vector<std::uint32_t> heads = instalmentRows(*t.heads, "unq", s.source);
    // Leaves without a commit and before anything has been written; addMode keeps its value.
    if (heads.empty()) return out;  // removed meanwhile; the caller opens it again
    t.heads->go(heads.front());
    const std::string eunq = t.heads->record().trimmed("eunq");
    const std::string party = t.heads->record().trimmed("f_mas");
    if (generate) {
      if (regenerate) {
        // The row keys are gathered while the rows are deleted, because the allocations can be
        // found only through them. The rebuild further down applies the receipts to the new rows.
        std::set<std::string> keys;
        for (std::uint32_t recno : instalmentRows(*t.lines, "unq", s.source)) {
          t.lines->go(recno);
          keys.insert(t.lines->record().trimmed("eiunq"));
          t.lines->deleteRecord();
        }
        deleteWhere(*t.allocs, "eiunq", keys);
      }
      t.heads->go(heads.front());
      t.heads->replace({{"instamt", stored(amount)},
                        {"noinst", Value(static_cast<double>(n))},
                        {"latefee", stored(entry.lateFee)},
                        {"instdate", Value(start)}});
      // Read once and counted up in the loop, under the row lock: if the highest key is 41, three
      // new rows get 42, 43 and 44.
      long next = highestKey(*t.lines, "eiunq");
      const engine::Record h = t.heads->record();
      // Every row gets the same rounded amount, so a rounding difference remains until a row is
      // edited, and exitRefusal holds the screen until then.
      for (const std::string& due : dueDates(start, n))
        t.lines->appendRecord({{"unq", Value(s.source)},
                               {"f_mbook", Value(h.trimmed("f_mbook"))},
                               {"eunq", Value(eunq)},
                               {"eiunq", Value(nineDigits(++next))},
                               {"bndt", Value(h.trimmed("bndt"))},
                               {"bn", Value(engine::trimRight(h.text("bn")))},
                               {"f_mas", Value(party)},
                               {"instamt", stored(amount)},
                               {"instdate", Value(due)},
                               {"recamt", stored(Amount())},
                               {"lpdays", Value(0.0)},
                               {"cd", Value(std::string())},
                               {"trec", stored(Amount())},
                               {"torec", stored(Amount())}});
      out.generated = true;
    } else if (amountOf(t.heads->record(), "latefee") != entry.lateFee) {
      t.heads->replace("latefee", stored(entry.lateFee));
    }
    // Rows of another party: the bill's party changed after the plan was
    // made. They take the header's, and the former party's allocations to
    // them go (its rebuild below makes its own again).
    std::set<std::string> moved;
    // Rows just generated already carry the header's party, so only rows from before this save can
    // be moved here.
    for (std::uint32_t recno : instalmentRows(*t.lines, "unq", s.source)) {
      t.lines->go(recno);
      const std::string rowParty = t.lines->record().trimmed("f_mas");
      if (rowParty == party) continue;
      formerParties.insert(rowParty);
      moved.insert(t.lines->record().trimmed("eiunq"));
      t.lines->replace("f_mas", Value(party));
    }
    if (!moved.empty()) {
      deleteWhere(*t.allocs, "eiunq", moved);
      out.corrected = true;
    }
    // The rebuild runs inside the same unit, before the commit, so the deleted allocations and
    // their replacements are stored together. A first generation in add mode, with no rows moved,
    // does not rebuild.
    if (regenerate || out.corrected) {
      for (const std::string& former : formerParties) rebuildAccount(session, former);
      rebuildAccount(session, party);
      out.rebuilt = true;
    }
    unit.commit();
  }
  // Changed only after the commit, so a save stopped by an exception leaves the screen in the mode
  // it was in.
  if (out.generated) addMode = false;
  reread(session, s);
  return out;
}

// Uses only s.source and reads the rest from the tables, so unsaved changes in the caller's copy
// do not count. Without the instalment tables there is nothing to check and the screen may close.
std::string exitRefusal(Session& session, const Schedule& s) {
  Tables t = tablesOf(session);
  if (!t.ok()) return {};
  std::string headerParty;
  Amount due;
  {
    engine::TablePlace keep(*t.heads);
    const std::vector<std::uint32_t> heads = instalmentRows(*t.heads, "unq", s.source);
    if (!heads.empty()) {
      t.heads->go(heads.front());
      headerParty = t.heads->record().trimmed("f_mas");
      due = amountOf(t.heads->record(), "dueamt");
    }
  }
  engine::TablePlace keep(*t.lines);
  Amount total;
  std::size_t rows = 0;
  std::string firstParty;
  for (std::uint32_t recno : instalmentRows(*t.lines, "unq", s.source)) {
    t.lines->go(recno);
    if (rows++ == 0) firstParty = t.lines->record().trimmed("f_mas");
    total += amountOf(t.lines->record(), "instamt");
  }
  // The order decides which message is seen: a plan without rows is reported as such, not as a
  // total of zero. Rows of 3,333.00 three times against 10,000.00 fail the second test until one
  // becomes 3,334.00.
  if (rows == 0) return kNoInstalment;
  if (total != due) return mismatchMessage(due, total);
  if (firstParty != headerParty) return kPartyChanged;
  return {};
}

// The caller's Schedule is not changed, so it has to call reread to see the new figures. The
// header keeps its own amount and start date, which saveSchedule later compares with the entry.
EntryRefusal saveInstalment(Session& session, const std::string& eiunq, const std::string& date,
                            const Amount& amount) {
  const Date d = Date::fromStored(date);
  if (d.empty() || d.stored() != trimmed(date)) return {data::kInvalidDate, "date"};
  // The limit is in paise, 999,999,999.99 in rupees, and applies to the size of the amount
  // whatever its sign.
  if (amount.magnitude() > Amount::fromPaise(99999999999)) return {kInstalmentAmountRefusal, "amount"};
  Tables t = tablesOf(session);
  if (!t.ok()) return {};
  engine::TablePlace keepH(*t.heads), keepL(*t.lines), keepR(*t.allocs);
  engine::Unit unit(*t.lines);
  PlanLocks locks(session, t);
  // A key that no row carries writes nothing and still returns no refusal.
  for (std::uint32_t recno : instalmentRows(*t.lines, "eiunq", trimmed(eiunq))) {
    t.lines->go(recno);
    t.lines->replace({{"instdate", Value(d.stored())}, {"instamt", stored(amount)}});
  }
  unit.commit();
  return {};
}

}  // namespace orv::programs::vouchers
