/*
 * Turns an agent's challans and ledger entries into dated rows and prints them as a running
 * ledger, a FIFO interest sheet or a list of challan and bill differences. Gathering reads the
 * open tables: challans become debit rows, with their invoice's RTO and insurance amounts beside
 * them, and the account's receipts and other debits follow. The same rows then go either to
 * challanStatement, which sorts them and carries a balance, or to interestSheet, which settles
 * bills against receipts. In the rows a debit is negative and a credit positive, and interest
 * stays an undivided whole number until it is shown. The print functions only lay out figures
 * already worked out, and the two run functions at the end tie the steps together and tell the
 * user when there is nothing to print.
 */
#include "programs/stock/agent_challans.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/stock/fifo_adjust.h"

namespace orv::programs::stock {

using engine::Record;
using engine::Table;
using engine::Value;

namespace {

// Throws instead of returning null, for the tables the work cannot go on without. `mas` and `bk`
// are looked up directly, because their absence only leaves figures at their defaults.
Table& tableOf(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(std::string(alias));
  if (t == nullptr) throw std::runtime_error("the table " + std::string(alias) + " is not open");
  return *t;
}

// Fills up with blanks and never cuts: "AB" at width 6 becomes "AB" and four blanks, and a code
// longer than the width comes back whole. Keys are compared with raw field contents, so they need
// this padding.
std::string padded(std::string code, std::size_t width) {
  code.resize(std::max(code.size(), width), ' ');
  return code;
}

std::string trimmed(std::string_view text) { return std::string(engine::trim(text)); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The numeric value of a number text, as a challan or bill number is read:
// leading blanks, an optional sign, the digits up to the first other
// character; 0 when there are none.
long long numberOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // At most 17 digits are taken in, which a long long holds without overflow. Digits after that
    // are dropped, so a longer text gives its first 17 digits.
    if (n > 99'999'999'999'999'999LL / 10) break;  // beyond any stored width
    n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

// Days from `from` to `to` (yyyymmdd); 0 when either is no date.
long daysBetween(std::string_view to, std::string_view from) {
  const Date t = Date::fromStored(to), f = Date::fromStored(from);
  if (t.empty() || f.empty()) return 0;
  return t.daysSince(f);
}

// The billing invoice of a challan as the statement shows it.
struct Invoice {
  bool found = false;
  std::string key;  // the invoice's `unq`, trimmed
  long long bn = 0;
  std::string bndt, name;
  Amount rto, insurance, netamt;
};

// One agent's gathering, meant for a single run: the given list is moved out and the invoices
// already charged stay marked. It keeps a reference to the session and the agent, so both must
// outlive it. With `dpOf_` set, DP values and invoices come from that other gathering's stores,
// which must outlive this one too.
class Gathering {
 public:
  Gathering(Session& session, const ChallanAgent& agent, std::string to)
      : session_(session), agent_(agent), to_(std::move(to)) {}

  AgentRows run(ChallanGrouping grouping);
  // The agent's challans up to To in order of date and challan number.
  struct Challan {
    std::string unq, date, bunq, psnoText;
    long long psno = 0, pono = 0;
    Amount netamt;
  };
  std::vector<Challan> challans();
  Invoice invoice(const std::string& bunq);
  // The challans given rather than read (several agents gathered at once),
  // their DP values taken from `dpOf` (which holds them all).
  void preset(std::vector<Challan> list, const Gathering* dpOf) {
    given_ = std::move(list);
    // A flag of its own, because an empty list can be given: that agent has no challans and the
    // table must not be read for it again.
    hasGiven_ = true;
    dpOf_ = dpOf;
  }
  // The DP values of the challans in one pass, when they are many.
  void dpValues(const std::vector<Challan>& list);

 private:
  Amount dpValue(const std::string& unq);
  std::set<std::string> vehicleBooks();
  void challanRows(AgentRows& out, ChallanGrouping grouping);
  void ledgerRows(AgentRows& out);

  // The lines and invoices in `unq` order for the whole gathering; their
  // places are given back when it ends.
  Table& byKey(std::optional<engine::TablePlace>& place, Table*& table, const char* alias);

  Session& session_;
  const ChallanAgent& agent_;
  std::string to_;
  // Invoices whose RTO and insurance rows are in already.
  std::set<std::string> charged_;
  Table *lines_ = nullptr, *invoices_ = nullptr;
  // By the challan's key, blank padded, its bytes packed in a number; a
  // bit per key hash turns most other challans' lines away before a look-up.
  std::unordered_map<std::uint64_t, Decimal> dp_;
  std::vector<std::uint64_t> dpSeen_;
  bool passed_ = false;
  // Empty until byKey first needs the table. Their destruction together with the gathering is what
  // gives the places back.
  std::optional<engine::TablePlace> linesPlace_, invoicesPlace_;
  std::vector<Challan> given_;
  bool hasGiven_ = false;
  // Mutable because gatherings that share a holder reach it through a const pointer and still add
  // to its cache. There is no lock, so invoices must be looked up from one thread at a time.
  mutable std::unordered_map<std::string, Invoice> invoiceCache_;  // by `bunq`, trimmed
  const Gathering* dpOf_ = nullptr;
};

// The first call finds the table, notes its place and sets the order; later calls only hand the
// table back. The place is taken before setOrder, so that what is given back is the state from
// before this gathering.
Table& Gathering::byKey(std::optional<engine::TablePlace>& place, Table*& table, const char* alias) {
  if (table == nullptr) {
    table = &tableOf(session_, alias);
    place.emplace(*table);
    table->setOrder("unq");
  }
  return *table;
}

// Reads the whole table instead of seeking, then sorts the agent's few challans by date and number
// text. The result owns its strings, so the caller may move it on freely.
std::vector<Gathering::Challan> Gathering::challans() {
  Table& h = tableOf(session_, "topenh");
  const int fDate = h.fieldIndex("date"), fAgent = h.fieldIndex("f_magt"), fUnq = h.fieldIndex("unq"),
            fPsno = h.fieldIndex("psno"), fPono = h.fieldIndex("pono"), fNet = h.fieldIndex("netamt"),
            fBunq = h.fieldIndex("bunq");
  const std::string agent = padded(agent_.code, 6);
  const std::string_view to(to_);
  // Stored order, in parts on threads of their own (the rows are many, the
  // agent's few); the parts join in record order and the few are sorted.
  constexpr unsigned kParts = 8;
  struct Found {
    std::vector<Challan> challans;
    std::vector<std::string> keys;  // date + challan number text, as the `date` tag keys them
  };
  // One slot a part: each thread adds only to its own, so the scan needs no lock.
  std::vector<Found> found(kParts);
  engine::query::scanRecords(h, kParts, [&](unsigned part, const Record& r) {
    // Raw text is compared on both sides: the agent code padded to 6, and dates as yyyymmdd, where
    // text order is date order. A blank date sorts before any digit, so such a challan is taken
    // in.
    if (r.raw(fAgent) != agent || r.raw(fDate) > to) return;
    Challan c;
    c.unq = trimmed(r.raw(fUnq));
    c.date = std::string(r.raw(fDate));
    c.bunq = trimmed(r.raw(fBunq));
    c.psno = numberOf(r.raw(fPsno));
    c.psnoText = trimmed(r.raw(fPsno));
    c.pono = numberOf(r.raw(fPono));
    c.netamt = Amount::ofStored(r.raw(fNet));
    // The key is built before the challan is moved away on the next step, as it still needs
    // c.date.
    found[part].keys.push_back(c.date + std::string(r.raw(fPsno)));
    found[part].challans.push_back(std::move(c));
  });
  std::vector<std::pair<std::string, Challan*>> order;
  // The order holds pointers into `found`, which does not change once the scan is over. Sorting
  // pointers leaves the challans where they are until the final move.
  for (Found& f : found)
    for (std::size_t i = 0; i < f.challans.size(); ++i) order.emplace_back(std::move(f.keys[i]), &f.challans[i]);
  // Stable, so challans with the same date and number text keep their record order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Challan> sorted;
  sorted.reserve(order.size());
  for (auto& o : order) sorted.push_back(std::move(*o.second));
  return sorted;
}

// Looks in the holder's cache first, then seeks by key. The caller gets a copy, so changing it
// leaves the cache as it was.
Invoice Gathering::invoice(const std::string& bunq) {
  Invoice inv;
  if (bunq.empty()) return inv;
  // An invoice billing several challans is read once (once for every agent
  // of a gathering of several).
  const Gathering& holder = dpOf_ != nullptr ? *dpOf_ : *this;
  if (const auto it = holder.invoiceCache_.find(bunq); it != holder.invoiceCache_.end()) return it->second;
  Table& s = byKey(invoicesPlace_, invoices_, "twslh");
  if (!s.seek(bunq, engine::CompareMode::Exact)) {
    // A miss is remembered as well, so other challans with the same dead key do not seek again.
    holder.invoiceCache_.emplace(bunq, inv);
    return inv;
  }
  const Record r = s.record();
  inv.found = true;
  inv.key = bunq;
  inv.bn = numberOf(r.raw(s.fieldIndex("bn")));
  const std::string date(r.raw(s.fieldIndex("date")));
  inv.bndt = engine::trim(date).empty() ? std::string() : c8toc8(date);
  inv.name = r.trimmed("name");
  inv.rto = Amount::ofStored(r.raw(s.fieldIndex("rtoamt")));
  inv.insurance = Amount::ofStored(r.raw(s.fieldIndex("insuramt")));
  inv.netamt = Amount::ofStored(r.raw(s.fieldIndex("netamt")));
  holder.invoiceCache_.emplace(bunq, inv);
  return inv;
}

namespace {

// A key of up to eight bytes as one number; longer keys have none.
std::optional<std::uint64_t> packedKey(std::string_view key) {
  if (key.size() > 8) return std::nullopt;
  std::uint64_t v = 0;
  for (unsigned char c : key) v = v << 8 | c;
  return v << 8 | key.size();
}

constexpr std::size_t kSeenBits = 1 << 16;

// The shift by 48 leaves the top 16 bits, a number from 0 to 65535, which is exactly the range of
// kSeenBits. The two must be changed together, or the index runs past dpSeen_ or leaves part of it
// unused.
std::size_t seenBit(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 48; }

}  // namespace

// Sums price times quantity for all listed challans in one scan. Each early return leaves passed_
// false, and dpValue then seeks challan by challan, so the result is the same and only the speed
// differs.
void Gathering::dpValues(const std::vector<Challan>& list) {
  dp_.clear();
  Table& l = tableOf(session_, "topenl");
  // Many challans: one pass over the lines in stored order beats a seek a
  // challan.
  if (list.size() * 16 < l.recordCount()) return;
  for (const Challan& c : list) {
    if (!packedKey(padded(c.unq, 6))) return;  // a long key: seek each
  }
  dpSeen_.assign(kSeenBits / 64, 0);
  dp_.reserve(list.size());
  for (const Challan& c : list) {
    // The length is part of the packed number, so a trimmed and a padded key do not match. dpValue
    // pads to the same width when it looks the sum up.
    const std::uint64_t key = *packedKey(padded(c.unq, 6));
    // A challan listed twice keeps one entry, so its lines are not added twice.
    dp_.emplace(key, Decimal());
    dpSeen_[seenBit(key) / 64] |= std::uint64_t{1} << seenBit(key) % 64;
  }
  const int fUnq = l.fieldIndex("unq"), fPrice = l.fieldIndex("sprice"), fQty = l.fieldIndex("qty");
  // In parts on threads of their own; each part's lines are added after,
  // in record order (exact sums, so the order cannot change them).
  constexpr unsigned kParts = 8;
  // The threads only read dp_ and note pointers to its sums here. No key is added after this
  // point, and the map's elements do not move, so the pointers hold until the sums are made.
  std::vector<std::vector<std::pair<Decimal*, Decimal>>> hits(kParts);
  engine::query::scanRecords(l, kParts, [&](unsigned part, const Record& r) {
    const auto key = packedKey(r.raw(fUnq));
    // A clear bit proves the line belongs to no listed challan. A set bit may come from another
    // key with the same hash, so the map look-up below still decides.
    if (!key || !(dpSeen_[seenBit(*key) / 64] >> seenBit(*key) % 64 & 1)) return;
    const auto it = dp_.find(*key);
    if (it != dp_.end())
      hits[part].emplace_back(&it->second, Decimal::ofStored(r.raw(fPrice)) * Decimal::ofStored(r.raw(fQty)));
  });
  // Added on the calling thread, since the lines of one challan can fall into several parts and
  // two threads must not write the same sum.
  for (const auto& part : hits)
    for (const auto& [dp, value] : part) *dp = *dp + value;
  passed_ = true;
}

// Takes the sum from the pass when one was made, here or in the shared holder, and otherwise seeks
// the first line of the challan and adds up from there. A challan without lines has a DP value of
// zero either way.
Amount Gathering::dpValue(const std::string& unq) {
  const Gathering& d = dpOf_ != nullptr ? *dpOf_ : *this;
  if (d.passed_) {
    const auto key = packedKey(padded(unq, 6));
    const auto it = key ? d.dp_.find(*key) : d.dp_.end();
    return it == d.dp_.end() ? Amount() : Amount::of(it->second);
  }
  Table& l = byKey(linesPlace_, lines_, "topenl");
  const std::string key = padded(unq, 6);
  // The products are added as Decimal and turned into an Amount once at the end, so a fraction of
  // a paisa is not rounded line by line.
  Decimal dp;
  if (!l.seek(key, engine::CompareMode::Exact)) return Amount();
  const int fUnq = l.fieldIndex("unq"), fPrice = l.fieldIndex("sprice"), fQty = l.fieldIndex("qty");
  // Stops at the first line of another challan, which works because the `unq` order keeps the
  // lines of one challan together.
  l.scanWhile([&](const Record& r) { return engine::trimRight(r.raw(fUnq)) == engine::trimRight(key); },
              [&](const Record& r) { dp = dp + Decimal::ofStored(r.raw(fPrice)) * Decimal::ofStored(r.raw(fQty)); });
  return Amount::of(dp);
}

std::set<std::string> Gathering::vehicleBooks() { return vehicleSaleBooks(session_); }

void Gathering::challanRows(AgentRows& out, ChallanGrouping grouping) {
  // Moving empties given_, so a second run on a preset gathering would find no challans.
  const std::vector<Challan> list = hasGiven_ ? std::move(given_) : challans();
  out.anyChallan = !list.empty();
  // With a shared holder the pass has been tried there for all agents' challans, so it is not
  // repeated for each agent.
  if (dpOf_ == nullptr) dpValues(list);
  auto add = [&](ChallanRow row) {
    // The sequence counts from 1 across challan and ledger rows alike. interestSheet finds a row
    // again as rows[rc - 1], so no row may be put in out of turn.
    row.rc = static_cast<long>(out.rows.size()) + 1;
    out.rows.push_back(std::move(row));
  };
  // One challan row for challans [first, last], then its invoice's RTO and
  // insurance rows when that invoice has not brought them in yet.
  auto emit = [&](std::size_t first, std::size_t last) {
    // The last challan of the run gives the row its date, numbers and invoice, while the amounts
    // are summed over the whole run.
    const Challan& c = list[last];
    const Invoice inv = invoice(c.bunq);
    ChallanRow row;
    row.kind = ChallanRowKind::Challan;
    row.date = c.date;
    row.psno = c.psno;
    row.psnoText = c.psnoText;
    row.pono = c.pono;
    row.unq = c.unq;
    row.bunq = inv.found ? c.bunq : std::string();
    row.bn = inv.bn;
    row.bndt = inv.bndt;
    row.desa = inv.name;
    Amount net, dp;
    for (std::size_t i = first; i <= last; ++i) {
      net += list[i].netamt;
      dp += dpValue(list[i].unq);
    }
    // A challan is owed by the agent, so it is stored as a debit with a minus sign. The DP value
    // keeps its own sign.
    row.amt = -net;
    row.dpamt = dp;
    add(row);
    // The insert succeeds only for the first row that brings an invoice in. An invoice billing
    // three challans therefore charges its RTO and insurance once, beside the first of them.
    if (!inv.found || !charged_.insert(upper(inv.key)).second) return;
    for (const auto& [kind, text, amount] : {std::tuple{ChallanRowKind::Rto, "RTO AMOUNT", inv.rto},
                                             std::tuple{ChallanRowKind::Insurance, "INSURANCE AMOUNT", inv.insurance}}) {
      if (amount.isZero()) continue;
      ChallanRow extra = row;
      extra.kind = kind;
      extra.desa = text;
      extra.amt = -amount;
      // The DP value belongs to the challan row alone; copied here it would count again in the DP
      // total. Interest on DP falls back to the row's own amount when this is zero.
      extra.dpamt = Amount();
      add(extra);
    }
  };
  std::size_t first = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (grouping == ChallanGrouping::EachChallan) {
      emit(i, i);
      continue;
    }
    // A run is a stretch of neighbouring challans with the same PO number, not all challans of
    // that number. PO numbers 5, 5, 7, 5 give three runs, of two, one and one challans.
    const bool runEnds = i + 1 == list.size() || list[i + 1].pono != list[i].pono;
    if (!runEnds) continue;
    emit(first, i);
    first = i + 1;
  }
}

// Adds the account's ledger entries up to To after the challan rows: first the receipts, then the
// debits that are not postings of challans or sales. An agent without an account has none.
void Gathering::ledgerRows(AgentRows& out) {
  if (agent_.account.empty()) return;
  Table& lgr = tableOf(session_, "lgr");
  engine::TablePlace keep(lgr);
  lgr.setOrder("code");
  const std::string key = padded(agent_.account, 6);
  if (!lgr.seek(key, engine::CompareMode::Prefix)) return;
  struct Entry {
    std::string date;
    std::uint32_t recno;
    Amount amt;
    std::string desa, unq, bn;
  };
  std::vector<Entry> entries;
  entries.reserve(lgr.keyCount(key));
  const int fMas = lgr.fieldIndex("f_mas"), fDate = lgr.fieldIndex("date"), fAmt = lgr.fieldIndex("amt"),
            fDesa = lgr.fieldIndex("desa"), fUnq = lgr.fieldIndex("unq"), fBn = lgr.fieldIndex("bn");
  const std::string_view to(to_);
  // The scan ends at the first row dated after To, so it counts on the `code` order keeping an
  // account's rows by date.
  lgr.scanWhile([&](const Record& r) { return r.raw(fMas) == key && r.raw(fDate) <= to; },
                [&](const Record& r) {
                  const Amount amt = Amount::ofStored(r.raw(fAmt));
                  if (amt.isZero()) return;
                  entries.push_back({std::string(r.raw(fDate)), r.recno(), amt, trimmed(r.text(fDesa)),
                                     std::string(r.raw(fUnq)), trimmed(r.text(fBn))});
                });
  // Rows of one date in the order they were stored.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.date != b.date ? a.date < b.date : a.recno < b.recno;
  });
  const std::set<std::string> vehicles = vehicleBooks();
  auto add = [&](const Entry& e, ChallanRowKind kind) {
    ChallanRow row;
    row.kind = kind;
    row.rc = static_cast<long>(out.rows.size()) + 1;
    row.date = e.date;
    row.desa = e.desa;
    row.amt = e.amt;
    row.unq = trimmed(e.unq);
    row.lgrbn = e.bn;
    out.rows.push_back(std::move(row));
  };
  for (const Entry& e : entries)
    if (e.amt.positive()) add(e, ChallanRowKind::Receipt);
  for (const Entry& e : entries) {
    if (!e.amt.negative()) continue;
    // Postings from these books are left out because the challan rows already bring those debits
    // in; with both, the agent would be charged twice.
    if (challanPosting(e.unq, vehicles)) continue;
    add(e, ChallanRowKind::Debit);
  }
}

AgentRows Gathering::run(ChallanGrouping grouping) {
  AgentRows out;
  challanRows(out, grouping);
  ledgerRows(out);
  return out;
}

// Gives the agent back in every case. Without an account, without the `mas` table or without a
// matching record, the opening balance, interest rate and credit days keep their defaults.
std::optional<ChallanAgent> agentOf(Session& session, const Record& r) {
  ChallanAgent a;
  a.code = r.trimmed("code");
  a.name = r.trimmed("name");
  a.account = r.trimmed("f_mas");
  if (a.account.empty()) return a;
  Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return a;
  engine::TablePlace keep(*mas);
  mas->setOrder("code");
  if (!mas->seek(padded(a.account, 6), engine::CompareMode::Exact)) return a;
  const Record m = mas->record();
  a.opbal = Amount::ofStored(m.raw(mas->fieldIndex("opbal")));
  a.intrate = Decimal::ofStored(m.raw(mas->fieldIndex("intrate")));
  a.crday = static_cast<int>(numberOf(m.raw(mas->fieldIndex("crday"))));
  return a;
}

Value money(const Amount& a) { return Value(a.toNumber()); }
Value interestValue(ChallanInterest i) { return Value(interestShown(i).toNumber()); }
Value wholeOrBlank(long long n) { return n == 0 ? Value("") : Value(std::to_string(n)); }
Value shortDate(const std::string& stored) {
  return engine::trim(stored).empty() ? Value("") : Value(c8toc8(stored));
}

// Writes one line of `values` with `styles` (blank: the writer's default).
void line(report::xmlobj& x, const std::vector<Value>& values, const std::vector<std::string>& styles, bool total) {
  report::ReportState& r = x.state();
  // These maps live in the report's state and outlast the call, so values and styles of the
  // previous line must be cleared before the new ones go in.
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  if (total) r.colhdngs1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    r.xmlrow1[c] = values[i];
    if (i < styles.size()) (total ? r.colhdngs1 : r.xmlrows1)[c] = styles[i];
  }
  r.nolnprint = 1;
  if (total) x.pg_ftline();
  else x.pg_line();
}

// The setup both challan sheets share, the columns and their headings.
void startSheet(report::xmlobj& x, const std::vector<std::pair<const char*, double>>& columns, std::string title) {
  x.nocolums = static_cast<long>(columns.size());
  x.colhdngrows = 1;
  x.pagelmt = 52;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.sh = 6;
  x.sv = 0;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The report counts columns from 1 and the list from 0. line() numbers its values the same
    // way, so the headings and figures meet in one column.
    const long c = static_cast<long>(i + 1);
    r.colhdng1[c] = columns[i].first;
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(columns[i].second);
  }
  r.hdng = std::move(title);
  x.pg_head();
}

std::string ledgerTitle(const ChallanAgent& agent, const ChallanOptions& o) {
  return "Challan Wise Ledger : " + c8toc(o.from) + " To " + c8toc(o.to) + " For Party/Agent " + agent.name;
}

}  // namespace

// ---- interest figures

ChallanInterest challanInterest(const Amount& amount, std::int64_t rate, long days) {
  return static_cast<ChallanInterest>(amount.magnitude().paise()) * rate * days;
}

namespace {
// Rounds halves away from zero, alike on both sides: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives
// -4. The divisor must be positive.
ChallanInterest roundedQuotient(ChallanInterest n, ChallanInterest d) {
  const bool negative = n < 0;
  const ChallanInterest m = negative ? -n : n;
  const ChallanInterest q = (m + d / 2) / d;
  return negative ? -q : q;
}
}  // namespace

Decimal interestShown(ChallanInterest interest) {
  // Paise × 100 are rupees to four decimals.
  return Decimal(static_cast<std::int64_t>(roundedQuotient(interest * 100, kChallanInterestDivisor)), 4);
}

Amount interestPaise(ChallanInterest interest) {
  return Amount::fromPaise(static_cast<std::int64_t>(roundedQuotient(interest, kChallanInterestDivisor)));
}

std::int64_t rateHundredths(const Decimal& rate) {
  const Decimal r = rate.rounded(2);
  std::int64_t units = r.units();
  for (int s = r.scale(); s < 2; ++s) units *= 10;
  return units;
}

// Right-aligned in 12 places; a longer text is left whole. The statement's sort uses this text as
// a key as well, so changing the format also changes the order of rows.
std::string amountText12(const Amount& amount) {
  std::string t = amount.text();
  if (t.size() < 12) t.insert(0, 12 - t.size(), ' ');
  return t;
}

// ---- agents and the gathering

bool challanPosting(std::string_view unq, const std::set<std::string>& vehicleBooks) {
  const std::string book = trimmed(unq.substr(0, std::min<std::size_t>(3, unq.size())));
  return book == "SIP" || book == "SCH" || book == "CHP" || book == "RTO" || vehicleBooks.count(book) > 0;
}

// The books whose code starts with S and whose type is 4. Without the `bk` table the set is empty
// and challanPosting knows only its four fixed books.
std::set<std::string> vehicleSaleBooks(Session& session) {
  std::set<std::string> out;
  Table* bk = session.workspace().byAlias("bk");
  if (bk == nullptr) return out;
  engine::TablePlace keep(*bk);
  bk->setOrder("");
  for (bk->goTop(); !bk->eof(); bk->skip()) {
    const std::string code = bk->trimmed("code");
    if (!code.empty() && code.front() == 'S' && static_cast<long>(bk->number("bktype")) == 4) out.insert(code);
  }
  return out;
}


// Codes are matched without regard to case or outer blanks, a code given twice counts once, and an
// unknown code is passed over silently. The result is sorted by name and then code, not in the
// order asked for.
std::vector<ChallanAgent> challanAgents(Session& session, const std::vector<std::string>& codes) {
  std::set<std::string> wanted;
  for (const std::string& c : codes) wanted.insert(upper(trimmed(c)));
  std::vector<ChallanAgent> out;
  Table& agt = tableOf(session, "agt");
  engine::TablePlace keep(agt);
  agt.setOrder("");
  for (agt.goTop(); !agt.eof(); agt.skip()) {
    const Record r = agt.record();
    if (!wanted.count(upper(r.trimmed("code")))) continue;
    if (auto a = agentOf(session, r)) out.push_back(std::move(*a));
  }
  std::stable_sort(out.begin(), out.end(), [](const ChallanAgent& a, const ChallanAgent& b) {
    return a.name != b.name ? a.name < b.name : a.code < b.code;
  });
  return out;
}

std::optional<ChallanAgent> challanAgent(Session& session, const std::string& code) {
  std::vector<ChallanAgent> one = challanAgents(session, {code});
  if (one.empty()) return std::nullopt;
  return one.front();
}

AgentRows gatherAgentRows(Session& session, const ChallanAgent& agent, const std::string& to,
                          ChallanGrouping grouping) {
  return Gathering(session, agent, to).run(grouping);
}

// Gives the same rows as calling gatherAgentRows for each agent by single challans, but scans the
// challans once for all. The result has one entry for each agent, in the order of `agents`, even
// for an agent with no challans.
std::vector<AgentRows> gatherAgentsRows(Session& session, const std::vector<ChallanAgent>& agents,
                                        const std::string& to) {
  std::vector<AgentRows> out;
  if (agents.empty()) return out;
  std::unordered_map<std::string, std::size_t> indexOf;  // the agent's code, blank padded
  // When two entries have the same code, emplace keeps the first index, and the challans go to
  // that entry.
  for (std::size_t i = 0; i < agents.size(); ++i) indexOf.emplace(padded(agents[i].code, 6), i);
  Table& h = tableOf(session, "topenh");
  const int fDate = h.fieldIndex("date"), fAgent = h.fieldIndex("f_magt"), fUnq = h.fieldIndex("unq"),
            fPsno = h.fieldIndex("psno"), fPono = h.fieldIndex("pono"), fNet = h.fieldIndex("netamt"),
            fBunq = h.fieldIndex("bunq");
  const std::string_view limit(to);
  // Every agent's challans in one pass, in parts on threads of their own;
  // each agent's are joined in record order and sorted as the `date` tag
  // keys them (date + challan number text), as one agent's gathering does.
  constexpr unsigned kParts = 8;
  using Keyed = std::pair<std::string, Gathering::Challan>;
  std::vector<std::vector<std::vector<Keyed>>> found(kParts, std::vector<std::vector<Keyed>>(agents.size()));
  engine::query::scanRecords(h, kParts, [&](unsigned part, const Record& r) {
    if (r.raw(fDate) > limit) return;
    const auto it = indexOf.find(std::string(r.raw(fAgent)));
    if (it == indexOf.end()) return;
    Gathering::Challan c;
    c.unq = trimmed(r.raw(fUnq));
    c.date = std::string(r.raw(fDate));
    c.bunq = trimmed(r.raw(fBunq));
    c.psno = numberOf(r.raw(fPsno));
    c.psnoText = trimmed(r.raw(fPsno));
    c.pono = numberOf(r.raw(fPono));
    c.netamt = Amount::ofStored(r.raw(fNet));
    std::string key = c.date + std::string(r.raw(fPsno));
    found[part][it->second].emplace_back(std::move(key), std::move(c));
  });
  std::vector<std::vector<Gathering::Challan>> lists(agents.size());
  std::vector<Gathering::Challan> all;
  for (std::size_t a = 0; a < agents.size(); ++a) {
    std::vector<Keyed*> order;
    for (unsigned p = 0; p < kParts; ++p)
      for (Keyed& k : found[p][a]) order.push_back(&k);
    std::stable_sort(order.begin(), order.end(), [](const Keyed* x, const Keyed* y) { return x->first < y->first; });
    for (Keyed* k : order) {
      // The copy for the joint DP pass must be taken before the challan is moved into its agent's
      // list.
      all.push_back(k->second);
      lists[a].push_back(std::move(k->second));
    }
  }
  // Serves only as the shared store of DP values and invoices and is never run, so which agent it
  // is given does not matter. It is declared outside the loop because each gathering below points
  // to it.
  Gathering dp(session, agents.front(), to);
  dp.dpValues(all);
  out.reserve(agents.size());
  for (std::size_t a = 0; a < agents.size(); ++a) {
    Gathering g(session, agents[a], to);
    g.preset(std::move(lists[a]), &dp);
    // Each gathering marks charged invoices for itself, so an invoice that bills challans of two
    // agents brings its RTO and insurance rows to both.
    out.push_back(g.run(ChallanGrouping::EachChallan));
  }
  return out;
}

// ---- the statement

void orderStatementRows(std::vector<ChallanRow>& rows) {
  // The keys once a row (date and amount text), then the rows moved into
  // their places.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(rows.size());
  // Within a date the amounts compare as text, not as numbers. A text of 6 characters gets 6
  // leading blanks and sorts before one of 7, which gets 5.
  for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(padded(rows[i].date, 8) + amountText12(rows[i].amt), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ChallanRow> ordered;
  ordered.reserve(rows.size());
  for (const auto& k : keys) ordered.push_back(std::move(rows[k.second]));
  rows = std::move(ordered);
}

// Runs the balance over all rows from the opening balance on, but shows and totals only those from
// From onwards. What came before is folded into `carried`, the opening line of the statement.
ChallanStatement challanStatement(const ChallanAgent& agent, std::vector<ChallanRow> rows,
                                  const ChallanOptions& o) {
  ChallanStatement s;
  s.agent = agent;
  orderStatementRows(rows);
  const std::int64_t rate = rateHundredths(o.rate);
  Amount balance = agent.opbal;
  s.carried = agent.opbal;
  // The row count stands for "none found yet". If it stays so, all rows lie before From and only
  // the opening line is printed.
  s.firstShown = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ChallanRow& row = rows[i];
    balance += row.amt;
    row.bal = balance;
    // Both end days count, less the credit days, and never below zero. With 10 credit days, a row
    // 30 days before To counts 30 - 10 + 1 = 21 days, and one 5 days before counts 0 instead of
    // -4.
    row.days = std::max(0L, daysBetween(o.to, row.date) - o.creditDays + 1);
    const Amount base = o.interestFromDp && !row.dpamt.isZero() ? row.dpamt : row.amt;
    const ChallanInterest interest = challanInterest(base, rate, row.days);
    (row.amt.positive() ? row.intcr : row.intdr) = interest;
    // Relies on the rows being in date order: those before From come first, so the last balance
    // stored here is the one at the start of the period.
    if (row.date < o.from) s.carried = balance;
    else if (s.firstShown == rows.size()) s.firstShown = i;
  }
  // One day fewer than a row dated From would get, as there is no + 1 here: 30 days with 10 credit
  // days count 20.
  s.openingDays = std::max(0L, daysBetween(o.to, o.from) - o.creditDays);
  s.openingInterest = challanInterest(s.carried, rate, s.openingDays);
  (s.carried.negative() ? s.drTotal : s.crTotal) += s.carried.magnitude();
  (s.carried.positive() ? s.intCrTotal : s.intDrTotal) += s.openingInterest;
  for (std::size_t i = s.firstShown; i < rows.size(); ++i) {
    const ChallanRow& row = rows[i];
    if (row.amt.negative()) {
      // A debit without a DP value counts with its own amount. The printed DP column follows the
      // same rule, so the column adds up to this total.
      s.dpTotal += row.dpamt.isZero() ? row.amt.magnitude() : row.dpamt;
      s.drTotal += row.amt.magnitude();
    } else {
      s.dpTotal += row.dpamt;
      s.crTotal += row.amt;
    }
    s.intCrTotal += row.intcr;
    s.intDrTotal += row.intdr;
  }
  s.rows = std::move(rows);
  return s;
}

// The two sides are netted before rounding, so the figure is rounded once. Equal sides read as a
// receivable of zero.
std::string ChallanStatement::interestLine() const {
  if (intCrTotal > intDrTotal) return "Interest Payable :" + amountText12(interestPaise(intCrTotal - intDrTotal));
  return "Interest Receivable :" + amountText12(interestPaise(intDrTotal - intCrTotal));
}

void printChallanLedger(report::xmlobj& x, const ChallanStatement& s, const ChallanOptions& o) {
  std::vector<std::pair<const char*, double>> columns = {
      {"DATE", 40}, {"CHALLAN", 30}, {"BILL NO", 30}, {"B.DATE", 40}, {"PO NO", 30},
      {"DESCRIPTION", 100}, {"DP.AMT ", 50}, {"DR ", 50}, {"CR ", 50}, {"BAL ", 50}};
  if (o.withInterest) columns.insert(columns.end(), {{"DAYS", 30}, {"INT.DR", 40}, {"INT.CR", 40}});
  startSheet(x, columns, ledgerTitle(s.agent, o));
  // Six text columns and four figures, plus three when interest is shown. Columns, styles, row
  // values and totals are matched by position only, so a new column has to be added to each of
  // these lists.
  std::vector<std::string> styles(6, "Str_Cell2");
  styles.insert(styles.end(), 4, "No_Cell12");
  if (o.withInterest) styles.insert(styles.end(), {"No_Cell7", "No_Cell12", "No_Cell12"});

  auto row = [&](std::vector<Value> values, long days, ChallanInterest intdr, ChallanInterest intcr) {
    if (o.withInterest)
      values.insert(values.end(), {Value(days), interestValue(intdr), interestValue(intcr)});
    line(x, values, styles, false);
  };
  const Amount& c = s.carried;
  // The balance carried to From stands on the side of its sign, with its interest on the same
  // side. Its DP value is zero, as the DP total leaves it out.
  row({Value(""), Value(""), Value(""), Value(""), Value(""), Value("Opening"), Value(0.0),
       c.negative() ? money(c.magnitude()) : Value(0.0), c.positive() ? money(c) : Value(0.0), money(c)},
      s.openingDays, c.positive() ? 0 : s.openingInterest, c.positive() ? s.openingInterest : 0);
  for (std::size_t i = s.firstShown; i < s.rows.size(); ++i) {
    const ChallanRow& r = s.rows[i];
    const bool debit = r.amt.negative();
    row({shortDate(r.date), wholeOrBlank(r.psno), wholeOrBlank(r.bn), Value(r.bndt), wholeOrBlank(r.pono),
         Value(r.desa), money(debit && r.dpamt.isZero() ? r.amt.magnitude() : r.dpamt),
         debit ? money(r.amt.magnitude()) : Value(0.0), debit ? Value(0.0) : money(r.amt), money(r.bal)},
        r.days, r.intdr, r.intcr);
  }
  std::vector<Value> totals = {Value(""), Value(""), Value(""), Value(""), Value(""), Value(""),
                               money(s.dpTotal), money(s.drTotal), money(s.crTotal), Value("")};
  std::vector<std::string> totalStyles(6, "");
  totalStyles.insert(totalStyles.end(), 4, "No_Colh3");
  if (o.withInterest) {
    totals.insert(totals.end(), {Value(""), interestValue(s.intDrTotal), interestValue(s.intCrTotal)});
    totalStyles.insert(totalStyles.end(), 3, "No_Colh3");
  }
  line(x, totals, totalStyles, true);
  if (o.withInterest) {
    x.setvalue(x.state().lastaddrow, 1, Value(s.interestLine()), "Str_Cell1", Value(8L));
    x.newline();
  }
}

// ---- the FIFO interest sheet

InterestSheet interestSheet(const ChallanAgent& agent, std::vector<ChallanRow> rows, const ChallanOptions& o) {
  InterestSheet sheet;
  sheet.agent = agent;
  sheet.rows = std::move(rows);
  const std::int64_t rate = rateHundredths(o.rate);
  // The opening balance is the row of sequence 0: the first bill when it
  // is a debit, the first receipt when it is a credit.
  ChallanRow opening;
  opening.rc = 0;
  // Dated From so that the opening balance passes the period test below and is listed when it is a
  // bill.
  opening.date = o.from;
  opening.desa = "OPENING BALANCE";
  opening.amt = agent.opbal;
  std::vector<FifoBill> bills;
  std::vector<FifoReceipt> receipts;
  // A zero amount is neither bill nor receipt, so a zero opening balance leaves no line.
  auto take = [&](const ChallanRow& r) {
    if (r.amt.negative()) bills.push_back({r.rc, r.date, r.desa, r.amt, Amount()});
    else if (r.amt.positive()) receipts.push_back({r.date, r.desa, r.amt});
  };
  take(opening);
  for (const ChallanRow& r : sheet.rows) take(r);
  const FifoSettlement settled = genfifoadj(std::move(bills), std::move(receipts));
  // Groups the matched parts by bill. Entries with the same key keep the order they were put in,
  // so a bill's receipts appear as the settlement gave them.
  std::multimap<long, const FifoAdjustment*> paidBy;
  for (const FifoAdjustment& a : settled.adjustments) paidBy.emplace(a.linkrc, &a);

  // Applied after the settlement, not before: bills dated before From still use up their receipts,
  // though they are not listed.
  auto inPeriod = [&](const std::string& date) { return date >= o.from && date <= o.to; };
  for (const FifoBill& b : settled.bills) {
    if (!inPeriod(b.date)) continue;
    const ChallanRow* row = b.rc == 0 ? nullptr : &sheet.rows[static_cast<std::size_t>(b.rc - 1)];
    InterestSheetLine first;
    if (row != nullptr) first.bill = *row;
    first.opening = b.rc == 0;
    first.date = b.date;
    first.desa = b.desa;
    first.drAmt = b.amt;
    sheet.drTotal += b.amt;
    if (row != nullptr) sheet.dpTotal += row->dpamt;
    const auto [lo, hi] = paidBy.equal_range(b.rc);
    // Nothing was paid on this bill, so the whole amount bears interest up to To, with both end
    // days counted.
    if (lo == hi) {
      first.hasDays = true;
      first.days = daysBetween(o.to, b.date) + 1;
      first.interest = challanInterest(b.amt, rate, first.days);
      sheet.interestTotal += first.interest;
      sheet.lines.push_back(first);
      continue;
    }
    bool isFirst = true;
    for (auto it = lo; it != hi; ++it) {
      const FifoAdjustment& a = *it->second;
      // Only the first receipt's line carries the bill's details and amount; the lines after it
      // start blank, so the bill is not shown twice. The totals add the bill once, outside this
      // loop.
      InterestSheetLine l = isFirst ? first : InterestSheetLine{};
      isFirst = false;
      l.crDate = a.date;
      l.crAmt = a.amt;
      l.hasDays = true;
      // No credit days and no floor: a receipt dated before the bill it
      // pays gives zero or negative days, and interest that lowers the total.
      l.days = daysBetween(a.date, b.date) + 1;
      l.interest = challanInterest(a.amt, rate, l.days);
      sheet.crTotal += a.amt;
      sheet.interestTotal += l.interest;
      sheet.lines.push_back(l);
    }
    // Partly paid: a bill of 1000 with 600 received gets one line of interest on 600 up to the
    // receipt, and this one on the open 400 up to To.
    if (b.adjamt < b.amt) {
      // What the receipts left open runs on to the To date.
      InterestSheetLine l;
      l.remainder = true;
      l.open = b.amt - b.adjamt;
      l.hasDays = true;
      l.days = daysBetween(o.to, b.date) + 1;
      l.interest = challanInterest(l.open, rate, l.days);
      sheet.interestTotal += l.interest;
      sheet.lines.push_back(l);
    }
  }
  // Advances have no bill to count days from, so they are listed without days or interest, yet
  // their amount goes into the debit column and its total.
  for (const FifoAdvance& a : settled.advances) {
    if (!inPeriod(a.date)) continue;
    InterestSheetLine l;
    l.advance = true;
    l.date = a.date;
    l.desa = a.desa;
    l.drAmt = a.amt;
    sheet.drTotal += a.amt;
    sheet.lines.push_back(l);
  }
  return sheet;
}

void printInterestSheet(report::xmlobj& x, const InterestSheet& sheet, const ChallanOptions& o) {
  startSheet(x,
             {{"DATE", 40}, {"CHALLAN", 30}, {"BILL NO", 30}, {"B.DATE", 40}, {"PO NO", 30}, {"DESCRIPTION", 100},
              {"DP.AMT ", 50}, {"DR AMT", 50}, {"CR Date", 50}, {"Cr.Amt", 50}, {"DAYS", 30}, {"INT.DR", 40}},
             ledgerTitle(sheet.agent, o));
  std::vector<std::string> styles(6, "Str_Cell2");
  styles.insert(styles.end(), {"No_Cell12", "No_Cell12", "Str_Cell2", "No_Cell12", "No_Cell7", "No_Cell12"});
  for (const InterestSheetLine& l : sheet.lines) {
    std::vector<Value> v(12, Value(""));
    // A line that starts an entry. Lines for further receipts and for the remainder leave the
    // bill's columns blank or zero.
    const bool head = l.bill || l.opening || l.advance;
    if (head) {
      v[0] = shortDate(l.date);
      if (l.bill) {
        v[1] = wholeOrBlank(l.bill->psno);
        v[2] = wholeOrBlank(l.bill->bn);
        v[3] = Value(l.bill->bndt);
        v[4] = wholeOrBlank(l.bill->pono);
        v[6] = money(l.bill->dpamt);
      } else {
        v[6] = Value(0.0);
      }
      v[5] = Value(l.desa);
      v[7] = money(l.drAmt);
    } else {
      v[6] = Value(0.0);
      v[7] = Value(0.0);
    }
    // Not a head line, so the description column is still free for the open amount.
    if (l.remainder) v[5] = Value("UNPAID BALANCE " + l.open.text());
    v[8] = shortDate(l.crDate);
    v[9] = money(l.crAmt);
    v[10] = l.hasDays ? Value(l.days) : Value("");
    v[11] = l.hasDays ? interestValue(l.interest) : Value(0.0);
    line(x, v, styles, false);
  }
  std::vector<std::string> totalStyles(6, "");
  totalStyles.insert(totalStyles.end(), 6, "No_Colh3");
  line(x,
       {Value(""), Value(""), Value(""), Value(""), Value(""), Value(""), money(sheet.dpTotal), money(sheet.drTotal),
        Value(""), money(sheet.crTotal), Value(""), interestValue(sheet.interestTotal)},
       totalStyles, true);
}

// ---- the difference list

std::optional<std::vector<ChallanDifference>> challanDifferences(Session& session, const ChallanAgent& agent,
                                                                 const std::string& to) {
  Gathering g(session, agent, to);
  const auto list = g.challans();
  if (list.empty()) return std::nullopt;
  std::vector<ChallanDifference> out;
  for (const auto& c : list) {
    // Without an invoice key the challan is not billed yet, so there is nothing to compare it
    // with.
    if (c.bunq.empty()) continue;
    const Invoice inv = g.invoice(c.bunq);
    if (inv.found && inv.netamt == c.netamt) continue;
    ChallanDifference d;
    d.date = c.date;
    d.psno = c.psno;
    d.pono = c.pono;
    d.bn = inv.bn;
    d.amt = c.netamt;
    // Zero when the key leads to no invoice, so the whole challan amount then shows as the
    // difference.
    d.bamt = inv.netamt;
    d.diff = d.amt - d.bamt;
    if (d.diff.isZero()) continue;  // a missing invoice of a zero challan
    out.push_back(d);
  }
  return out;
}

void printChallanDifferences(report::xmlobj& x, const ChallanAgent& agent, const std::vector<ChallanDifference>& rows,
                             const ChallanOptions& o) {
  startSheet(x,
             {{"DATE", 60}, {"CHALLAN", 60}, {"BILL NO", 60}, {"CHALLAN AMOUNT", 60}, {"BILL AMOUNT", 60}, {"DIFF", 60}},
             "Challan And Bill Amount Diff. List: " + c8toc(o.from) + " To " + c8toc(o.to) + " For Party/Agent " +
                 agent.name);
  // The totals are added up while printing, so they cover exactly the lines shown.
  Amount amt, bamt, diff;
  for (const ChallanDifference& d : rows) {
    line(x, {Value(c8toc(d.date)), wholeOrBlank(d.psno), wholeOrBlank(d.bn), money(d.amt), money(d.bamt), money(d.diff)},
         {}, false);
    amt += d.amt;
    bamt += d.bamt;
    diff += d.diff;
  }
  line(x, {Value(""), Value(""), Value(""), money(amt), money(bamt), money(diff)}, {}, true);
}

// ---- the runs

std::vector<std::string> challanRun(Session& session, report::xmlobj& x, const std::vector<std::string>& ticked,
                                    const ChallanOptions& o, ChallanOutput output) {
  std::vector<std::string> written;
  Ui& ui = session.ui();
  if (ticked.empty()) {
    ui.message("Please select at least one agent", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return written;
  }
  for (const ChallanAgent& agent : challanAgents(session, ticked)) {
    const ChallanGrouping grouping =
        output == ChallanOutput::PoSummary ? ChallanGrouping::PoRuns : ChallanGrouping::EachChallan;
    AgentRows rows = gatherAgentRows(session, agent, o.to, grouping);
    // Only challans count here: an agent with ledger entries but no challan is reported as having
    // no transactions.
    if (!rows.anyChallan) {
      ui.message("No Transaction Found : " + agent.name, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      continue;
    }
    if (output == ChallanOutput::InterestSheet)
      printInterestSheet(x, interestSheet(agent, std::move(rows.rows), o), o);
    else
      printChallanLedger(x, challanStatement(agent, std::move(rows.rows), o), o);
    written.push_back(x.xmlshow());
  }
  return written;
}

std::string challanDifferenceRun(Session& session, report::xmlobj& x, const std::string& code,
                                 const ChallanOptions& o) {
  const std::optional<ChallanAgent> agent = challanAgent(session, code);
  std::optional<std::vector<ChallanDifference>> rows;
  if (agent) rows = challanDifferences(session, *agent, o.to);
  // Covers an unknown agent as well as one without challans. Past this point the agent is known to
  // be set, since the list is only filled when it was found. An empty list goes on and prints a
  // sheet with zero totals.
  if (!rows) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return {};
  }
  printChallanDifferences(x, *agent, *rows, o);
  return x.xmlshow();
}

}  // namespace orv::programs::stock
