/*
 * Works out what instalment accounts owe on a date, lays that out as a due list or as instalment
 * charts, and starts the reposting of their receipts from the ledger. Reading and printing are
 * kept apart: one step fills plain structures from the header, row and allocation tables, and the
 * print functions take those structures without touching a table. The printers share the state
 * inside the report object, so column setup comes first, then the titles, the page head, the lines
 * and the footer. Due figures as on a date are built from dated allocations, while the charts show
 * the received figures stored by the last rebuild.
 */
#include "programs/vouchers/instalment_reports.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/accounts/money.h"
#include "programs/posting/table_access.h"
#include "programs/vouchers/instalment_post.h"

namespace orv::programs::vouchers {

using engine::Table;
using engine::Value;
namespace detail = posting::detail;

namespace {

Amount amountOf(const engine::Record& r, const char* field) { return accounts::paiseOf(r.text(field)); }
// Without blanks either side.
std::string bare(const engine::Record& r, const char* field) { return engine::trimmed(r.text(field)); }

// `listed` comes from another flag than the one that makes an account an instalment account:
// instalmentAccounts picks by `instac`, and dueInstalments later leaves out accounts whose
// `instig` is off.
InstalmentAccount accountOf(const engine::Record& r) {
  InstalmentAccount a;
  a.code = bare(r, "code");
  a.name = bare(r, "name");
  a.add1 = bare(r, "add1");
  a.city = bare(r, "city");
  a.phone1 = bare(r, "phone1");
  a.reference = bare(r, "con_prsn");
  a.refphno = bare(r, "refphno");
  a.refadd1 = bare(r, "refadd1");
  a.listed = r.logical("instig");
  return a;
}

// Totals are summed as Amount and turned into a double here, at the cell, so binary fractions do
// not build up over a column.
Value number(const Amount& a) { return Value(a.toNumber()); }
Value whole(long n) { return Value(static_cast<double>(n)); }
Value dateCell(const std::string& stored) { return Value(c8toc(stored)); }

// `value` with two decimals right-aligned in `width` characters.
std::string figure(const Amount& value, int width) {
  const std::string t = value.text();
  // The length test must come first: width - t.size() is unsigned and would wrap to a huge count
  // for a text longer than the width. A seven-character text in width 12 gets five blanks; a
  // longer one is returned uncut.
  return t.size() >= static_cast<std::size_t>(width) ? t : std::string(width - t.size(), ' ') + t;
}

// Starts a report of these widths and headings; a heading of "" after a
// spanning one is left for its span.
void columns(report::xmlobj& x, const std::vector<double>& widths, const std::vector<const char*>& headings) {
  // The column count follows the widths, not the headings, as both charts pass one heading fewer
  // than widths. Columns are numbered from 1, hence the i + 1 below.
  x.nocolums = static_cast<long>(widths.size());
  x.colhdngrows = 1;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    r.colidx(c, 1) = whole(c);
    r.colidx(c, 2) = Value(widths[i]);
    if (i < headings.size()) r.colhdng1[c] = headings[i];
  }
}

// One line from `cells` (column → value) with `styles` (column → style).
void line(report::xmlobj& x, const std::map<long, Value>& cells, const std::map<long, std::string>& styles = {}) {
  report::ReportState& r = x.state();
  // The row buffers live in the report's state between calls. Without the clearing, a column
  // missing from `cells` would still hold the value of the line before.
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (const auto& [c, v] : cells) r.xmlrow1[c] = v;
  for (const auto& [c, s] : styles) r.xmlrows1[c] = s;
  r.nolnprint = 1;
  x.pg_line();
}

void footer(report::xmlobj& x, const std::map<long, Value>& cells) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  // The heading styles go too, which line() leaves alone: the charts set one for their receipt
  // heading.
  r.colhdngs1.clear();
  for (const auto& [c, v] : cells) r.xmlrow1[c] = v;
  r.nolnprint = 1;
  x.pg_ftline();
}

std::string partyLine(const InstalmentAccount& a) { return "Party " + a.name + ", " + a.add1 + ", " + a.city; }
std::string referenceLine(const InstalmentAccount& a) {
  return "Ref. " + a.reference + ", " + a.refadd1 + ", " + a.refphno;
}

}  // namespace

std::vector<InstalmentAccount> instalmentAccounts(Session& session) {
  std::vector<InstalmentAccount> out;
  Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return out;
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip()) {
    const engine::Record r = mas->record();
    if (r.logical("instac")) out.push_back(accountOf(r));
  }
  // Sorted by name for the reader; the code settles the order of accounts with the same name.
  std::stable_sort(out.begin(), out.end(), [](const InstalmentAccount& a, const InstalmentAccount& b) {
    return std::tie(a.name, a.code) < std::tie(b.name, b.code);
  });
  return out;
}

// The late fee for `lpDays` days, `fee` being the charge for a whole month of `monthDays` days, in
// whole rupees. A fee of 310.00 over 6 days of a 31-day month is 31000 × 6 / 3100 = 60.
Amount latePayAmount(const Amount& fee, long monthDays, long lpDays) {
  // A due date that could not be read arrives as zero month days; it earns no fee and must not
  // reach the division.
  if (monthDays <= 0) return Amount();
  // paise × days / (month days × 100) rupees, rounded once.
  const __int128 num = static_cast<__int128>(fee.paise()) * lpDays;
  const __int128 den = static_cast<__int128>(monthDays) * 100;
  // Division cuts toward zero, so the remainder decides the rounding, halves away from zero. A fee
  // of 45.00 for 1 day of 30 is 4500 / 3000: quotient 1, remainder 1500, twice that reaches 3000,
  // giving 2. The remainder is made positive first so that a negative amount rounds alike, -1.5 to
  // -2.
  __int128 q = num / den, rem = num % den;
  if (rem < 0) rem = -rem;
  if (rem * 2 >= den) q += (num < 0 ? -1 : 1);
  return Amount::rupees(static_cast<std::int64_t>(q));
}

// The received side is summed from allocations dated up to `asOn`, not read from the row's
// `recamt`, so a later receipt does not shrink the due. With nothing ticked the outcome keeps its
// default, which lets the caller tell that from nothing outstanding.
DueReport dueInstalments(Session& session, const std::vector<std::string>& ticked, const std::string& asOn) {
  DueReport rep;
  rep.asOn = asOn;
  if (ticked.empty()) return rep;
  rep.outcome = DueOutcome::NoOutstanding;
  Table* heads = session.workspace().byAlias("twslhi");
  Table* rows = session.workspace().byAlias("twshil");
  Table* allocs = session.workspace().byAlias("twslhr");
  if (heads == nullptr || rows == nullptr || allocs == nullptr) return rep;
  const Date asOnDate = Date::fromStored(asOn);

  std::map<std::string, InstalmentAccount> accounts;
  for (InstalmentAccount& a : instalmentAccounts(session)) accounts[a.code] = a;
  engine::TablePlace keepH(*heads), keepR(*rows), keepA(*allocs);
  std::map<std::string, Amount> fees;  // by header key
  // Many rows share a header, so its fee is looked up once and remembered. A key with no header is
  // remembered as a zero fee.
  auto feeOf = [&](const std::string& eunq) {
    auto it = fees.find(eunq);
    if (it != fees.end()) return it->second;
    Amount fee;
    detail::eachWith(*heads, "eunq", eunq, [&](const engine::Record& h) {
      fee = amountOf(h, "latefee");
      return false;
    });
    return fees[eunq] = fee;
  };
  // What the account's rows received as on the date, from its allocations
  // (which carry the account of their row), by row key.
  auto receivedOf = [&](const std::string& code) {
    std::map<std::string, Amount> got;
    for (std::uint32_t recno : instalmentRows(*allocs, "f_mas", code)) {
      allocs->go(recno);
      const engine::Record a = allocs->record();
      // Stored dates are yyyymmdd text, so comparing strings compares dates. A blank receipt date
      // sorts before any date and therefore counts as received.
      if (a.trimmed("recdate") <= asOn) got[a.trimmed("eiunq")] += amountOf(a, "recamt");
    }
    return got;
  };

  bool anyOutstanding = false;
  // The set drops repeated codes, which would otherwise enter the net total twice. Its order by
  // code does not reach the report, which is sorted by name at the end.
  for (const std::string& code : std::set<std::string>(ticked.begin(), ticked.end())) {
    struct Keyed {
      std::string eiunq;
      DueLine line;
    };
    std::vector<Keyed> found;
    const std::map<std::string, Amount> received = receivedOf(code);
    for (std::uint32_t recno : instalmentRows(*rows, "f_mas", code)) {
      rows->go(recno);
      const engine::Record r = rows->record();
      const std::string due = r.trimmed("instdate");
      // A row due on `asOn` itself is included; one without a due date is left out.
      if (due.empty() || due > asOn) continue;
      const std::string eiunq = r.trimmed("eiunq");
      DueLine l;
      const auto got = received.find(eiunq);
      l.due = amountOf(r, "instamt") - (got == received.end() ? Amount() : got->second);
      // Just an exact zero is dropped. A row that received more than its instalment stays with a
      // negative due and lowers the account's total.
      if (l.due.isZero()) continue;
      l.billDate = r.trimmed("bndt");
      l.billNo = bare(r, "bn").substr(0, 5);
      l.dueDate = due;
      const Date dueDate = Date::fromStored(due);
      // Both end days count: due on 5 March and as on 10 March gives 6 days, and a row due on
      // `asOn` gives 1. The month length is that of the due date's month, not of `asOn`.
      l.lpDays = (dueDate.empty() || asOnDate.empty()) ? 0 : asOnDate.daysSince(dueDate) + 1;
      const long monthDays = dueDate.empty() ? 0 : LastDateOfMonth(dueDate).day();
      l.lpAmount = latePayAmount(feeOf(r.trimmed("eunq")), monthDays, l.lpDays);
      found.push_back({eiunq, l});
    }
    if (found.empty()) continue;
    // Set before the `listed` test on purpose of the outcome: dues of an unlisted account still
    // make it Listed, though the account adds neither lines nor net. The report can thus be Listed
    // with no accounts in it.
    anyOutstanding = true;
    auto acc = accounts.find(code);
    if (acc == accounts.end() || !acc->second.listed) continue;
    std::stable_sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
      return std::tie(a.line.dueDate, a.eiunq) < std::tie(b.line.dueDate, b.eiunq);
    });
    DueAccount d;
    d.account = acc->second;
    for (const Keyed& k : found) {
      d.lines.push_back(k.line);
      d.total += k.line.due;
    }
    rep.net += d.total;
    rep.accounts.push_back(std::move(d));
  }
  if (!anyOutstanding) return rep;
  rep.outcome = DueOutcome::Listed;
  std::stable_sort(rep.accounts.begin(), rep.accounts.end(), [](const DueAccount& a, const DueAccount& b) {
    return std::tie(a.account.name, a.account.code) < std::tie(b.account.name, b.account.code);
  });
  return rep;
}

// The customer's details run down beside the dues: name on the first line, address on the second.
// An account with two dues takes two lines, a total line and a blank one.
void duePrint(report::xmlobj& x, const DueReport& rep) {
  x.pgorient = "Landscape";
  x.pagelmt = 33;
  columns(x, {150, 55, 60, 55, 65, 30, 45, 100, 150},
          {"CUSTOMER", "BILL DATE", "BILL NO", "DUE DATE", "DUE AMOUNT", "LP DAYS", "LP AMT", "PHONE NO",
           "REFERANCE"});
  report::ReportState& r = x.state();
  r.hdng = "Due/Installment Outstanding";
  r.hdng1 = "As on: " + c8toc(rep.asOn);
  x.pg_head();
  for (const DueAccount& d : rep.accounts) {
    const InstalmentAccount& a = d.account;
    const std::string refPhone = ("Ref:" + a.refphno).substr(0, 15);
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
      const DueLine& l = d.lines[i];
      std::map<long, Value> cells = {{2, dateCell(l.billDate)}, {3, Value(l.billNo)},  {4, dateCell(l.dueDate)},
                                     {5, number(l.due)},        {6, whole(l.lpDays)}, {7, number(l.lpAmount)}};
      if (i == 0) {
        cells[1] = Value(a.name);
        cells[8] = Value(a.phone1);
        cells[9] = Value(a.reference);
      } else if (i == 1) {
        cells[1] = Value(a.add1);
        cells[8] = Value(refPhone);
        cells[9] = Value(a.refadd1);
      }
      line(x, cells, {{6, "No_Cell8"}});
    }
    // A single due has no second line to carry the address, so one is added in place of a total
    // that would repeat the due. With more lines the total is printed unless the dues cancel out
    // to zero.
    if (d.lines.size() == 1) {
      line(x, {{1, Value(a.add1)}, {8, Value(refPhone)}, {9, Value(a.refadd1)}});
    } else if (!d.total.isZero()) {
      line(x, {{5, number(d.total)}}, {{5, "No_Colh1-B"}});
    }
    if (!d.total.isZero()) x.newline();
  }
  footer(x, {{1, Value("Net Due")}, {5, number(rep.net)}});
}

// The plans with their rows and receipts, figures as stored and not recalculated. Headers are read
// and sorted first, then the rows gathered by header key, then the receipts of each row.
std::vector<ChartPlan> accountPlans(Session& session, const std::string& account) {
  std::vector<ChartPlan> out;
  Table* heads = session.workspace().byAlias("twslhi");
  Table* rows = session.workspace().byAlias("twshil");
  Table* allocs = session.workspace().byAlias("twslhr");
  if (heads == nullptr || rows == nullptr || allocs == nullptr || account.empty()) return out;
  engine::TablePlace keepH(*heads), keepR(*rows), keepA(*allocs);
  std::map<std::string, std::size_t> planAt;  // by header key
  for (std::uint32_t recno : instalmentRows(*heads, "f_mas", account)) {
    heads->go(recno);
    const engine::Record h = heads->record();
    ChartPlan p;
    p.eunq = h.trimmed("eunq");
    p.book = h.trimmed("f_mbook");
    // The first three characters of the ledger key stand in for a blank book, the same cut newadj
    // makes when it writes a voucher's plan.
    if (p.book.empty()) p.book = h.trimmed("unq").substr(0, 3);
    p.bn = bare(h, "bn");
    p.billDate = h.trimmed("bndt");
    p.firstDue = h.trimmed("instdate");
    p.netAmount = amountOf(h, "netamt");
    p.downPayment = amountOf(h, "downpay");
    p.received = amountOf(h, "recamt");
    p.netDue = amountOf(h, "netdue");
    p.lateFee = amountOf(h, "latefee");
    p.instalments = static_cast<long>(h.number("noinst"));
    out.push_back(std::move(p));
  }
  std::stable_sort(out.begin(), out.end(), [](const ChartPlan& a, const ChartPlan& b) {
    return std::tie(a.billDate, a.bn) < std::tie(b.billDate, b.bn);
  });
  // The positions are noted after the sort; taken earlier they would point at the wrong plans.
  for (std::size_t i = 0; i < out.size(); ++i) planAt[out[i].eunq] = i;
  struct KeyedRow {
    std::string eiunq;
    ChartInstalment row;
  };
  std::map<std::string, std::vector<KeyedRow>> rowsOf;
  for (ChartPlan& p : out) {
    detail::eachWith(*rows, "eunq", p.eunq, [&](const engine::Record& r) {
      ChartInstalment ci;
      ci.dueDate = r.trimmed("instdate");
      ci.amount = amountOf(r, "instamt");
      ci.received = amountOf(r, "recamt");
      rowsOf[p.eunq].push_back({r.trimmed("eiunq"), ci});
      return true;
    });
  }
  for (auto& [eunq, list] : rowsOf) {
    for (KeyedRow& k : list) {
      std::vector<std::pair<std::string, ChartReceipt>> got;
      detail::eachWith(*allocs, "eiunq", k.eiunq, [&](const engine::Record& a) {
        // Date and key joined make one sort key: receipts run by date, and those of one date by
        // allocation key. The key serves the sort and is dropped when the receipts are copied to
        // the row.
        got.push_back({a.trimmed("recdate") + a.trimmed("erunq"), {amountOf(a, "recamt"), a.trimmed("recdate")}});
        return true;
      });
      std::stable_sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& g : got) k.row.receipts.push_back(g.second);
    }
    std::stable_sort(list.begin(), list.end(), [](const KeyedRow& a, const KeyedRow& b) {
      return std::tie(a.row.dueDate, a.eiunq) < std::tie(b.row.dueDate, b.eiunq);
    });
    ChartPlan& p = out[planAt[eunq]];
    for (KeyedRow& k : list) p.rows.push_back(std::move(k.row));
  }
  return out;
}

// Books not named here, those of voucher plans among them, fall to "S-". A voucher plan has a
// blank bill number, so its chart line shows the prefix alone.
std::string planPrefix(const std::string& book) {
  if (book == "SCR" || book == "SOR") return "C-";
  if (book == "SDR") return "D-";
  if (book == "OPB") return "O-";
  return "S-";
}

void allChartPrint(report::xmlobj& x, const InstalmentAccount& account, const std::vector<ChartPlan>& plans,
                   const std::string& today) {
  x.pgorient = "Portrait";
  x.pagelmt = 52;
  x.sh = 8;
  x.pagetitle_t = 8;
  columns(x, {65, 55, 55, 65, 65, 65, 65, 60},
          {"BILL NO", "BILL DATE", "DUE DATE", "DUE AMOUNT", "PAID AMOUNT", "NET DUE", "RECEIVED DETAILS"});
  report::ReportState& r = x.state();
  // The seventh heading stands over two columns, the receipt's amount and its date, which is why
  // the eighth has a width but no heading.
  r.colhdngs1[7] = "Str_Colh2-B,1";
  r.hdng = "Installment Chart  Date : " + c8toc(today);
  r.hdng1 = partyLine(account);
  r.hdng2 = referenceLine(account);
  x.pg_head();
  Amount due, paid, net;
  for (const ChartPlan& p : plans) {
    bool first = true;
    for (const ChartInstalment& i : p.rows) {
      std::map<long, Value> cells = {
          {3, dateCell(i.dueDate)}, {4, number(i.amount)}, {5, number(i.received)}, {6, number(i.amount - i.received)}};
      if (first) {
        cells[1] = Value(planPrefix(p.book) + p.bn);
        cells[2] = dateCell(p.billDate);
        first = false;
      }
      // Added once per instalment, outside the receipt loop, so an instalment paid in three parts
      // prints three lines but counts once in the footer.
      due += i.amount;
      paid += i.received;
      net += i.amount - i.received;
      for (std::size_t k = 0; k < i.receipts.size(); ++k) {
        // Later receipts of the same instalment print alone; repeating the amounts would make them
        // look like further dues.
        if (k > 0) cells.clear();
        cells[7] = number(i.receipts[k].amount);
        cells[8] = dateCell(i.receipts[k].date);
        line(x, cells);
      }
      if (i.receipts.empty()) line(x, cells);
    }
  }
  footer(x, {{4, number(due)}, {5, number(paid)}, {6, number(net)}});
}

void singleChartPrint(report::xmlobj& x, const InstalmentAccount& account, const ChartPlan& plan) {
  x.pgorient = "Portrait";
  x.pagelmt = 52;
  x.sh = 10;
  x.pagetitle_t = 10;
  columns(x, {65, 70, 50, 70, 70, 70, 65},
          {"DATE", "INST. AMT ", "LP DAYS", "PAID AMOUNT", "NET DUE", "RECEIVED DETAILS"});
  report::ReportState& r = x.state();
  r.colhdngs1[6] = "Str_Colh2-B,1";
  char count[8];
  std::snprintf(count, sizeof count, "%3ld", plan.instalments);
  r.hdng = "Installment Chart";
  r.hdng1 = "Bill No # " + plan.bn + "     Date # " + c8toc(plan.billDate) + "     Amount # " +
            figure(plan.netAmount, 12);
  // The title takes its figures from the header and adds the down payment to the receipts. The
  // footer sums the rows, so its paid total leaves the down payment out.
  r.hdng2 = std::string("I #") + count + "    LP Fee # " + figure(plan.lateFee, 7) + "    Rec.Amt # " +
            figure(plan.downPayment + plan.received, 12) + "    Net Due # " + figure(plan.netDue, 12);
  r.hdng3 = partyLine(account);
  r.hdng4 = referenceLine(account);
  x.pg_head();
  Amount amount, paid, net;
  const std::map<long, std::string> styles = {{3, "No_Cell8"}};
  for (const ChartInstalment& i : plan.rows) {
    std::map<long, Value> cells = {
        {1, dateCell(i.dueDate)}, {2, number(i.amount)}, {4, number(i.received)}, {5, number(i.amount - i.received)}};
    amount += i.amount;
    paid += i.received;
    net += i.amount - i.received;
    const Date due = Date::fromStored(i.dueDate);
    for (std::size_t k = 0; k < i.receipts.size(); ++k) {
      if (k > 0) cells.clear();
      const Date got = Date::fromStored(i.receipts[k].date);
      // Days from due date to receipt, without the extra day the due list adds: due on the 5th and
      // paid on the 8th is 3, and an early payment is negative. An instalment with no receipt
      // leaves the column empty.
      cells[3] = whole(got.empty() || due.empty() ? 0 : got.daysSince(due));
      cells[6] = number(i.receipts[k].amount);
      cells[7] = dateCell(i.receipts[k].date);
      line(x, cells, styles);
    }
    if (i.receipts.empty()) line(x, cells, styles);
  }
  footer(x, {{2, number(amount)}, {4, number(paid)}, {5, number(net)}});
}

// Checks the user's right before anything is written, then cleans up orphans and rebuilds. A
// cancelled lock wait is reported in the result instead of thrown, as instpost does, so the caller
// can name the accounts left over.
PostingRun postInstalments(Session& session, const std::vector<std::string>& accounts, const std::string& asOn) {
  PostingRun run;
  if (!data::getrights(session, data::companyGlobals(session).usercd, kInstalmentMenu, "1")) {
    run.refused = true;
    return run;
  }
  try {
    instchk(session);
  } catch (const LockCancelled&) {
    // Stopped during the clean-up, no rebuild has begun, so the whole list is handed back.
    run.notRebuilt = accounts;
    return run;
  }
  RebuildCount count;
  // rebuildAccounts catches the cancelled wait itself and returns how many accounts from the front
  // are done, so one cut splits the list. Of five accounts with the stop in a batch that began at
  // the fourth, three are rebuilt and two are not.
  const auto done = static_cast<long>(rebuildAccounts(session, accounts, asOn, count));
  run.rebuilt.assign(accounts.begin(), accounts.begin() + done);
  run.notRebuilt.assign(accounts.begin() + done, accounts.end());
  return run;
}

std::string notRebuiltText(Session& session, const PostingRun& run) {
  std::map<std::string, std::string> names;
  for (const InstalmentAccount& a : instalmentAccounts(session)) names[a.code] = a.name;
  std::string text = "Posting stopped; these accounts were not rebuilt:";
  for (const std::string& code : run.notRebuilt) {
    // The code stands in where the account is no longer among the instalment accounts or has a
    // blank name.
    auto it = names.find(code);
    text += "\r\n" + (it == names.end() || it->second.empty() ? code : it->second);
  }
  return text;
}

}  // namespace orv::programs::vouchers
