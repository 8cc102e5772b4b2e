/*
 * Prints three lists from the bills of one sales book: scheme amounts by party, one party's bills
 * split into cash and credit, and one party's product lines. Each gathers the bills once through
 * bookBills, looks up the accounts, sets up the sheet with analysisPage and writes its rows
 * through line, which stops printing at the row limit but counts what it leaves out. The run
 * totals grow whether or not a row is printed, so the closing total covers the full selection.
 * closeAtLimit runs after the last data row and before that total.
 */
#include "programs/registers/party_sales.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/register_frame.h"
#include "programs/registers/registers.h"

namespace orv::programs::registers {

using engine::Value;

namespace {


// The bills of the chosen book dated from..to, without their texts unless
// asked; no book chosen takes none.
RegisterGather bookBills(Session& session, const std::string& book, const std::string& from, const std::string& to,
                         bool lines, bool texts) {
  // The two flags decide what the gather loads: a caller that reads g.lines must pass lines, and
  // one that reads cscr from g.bills must pass texts.
  RegisterRequest q;
  q.side = Side::Sales;
  q.from = from;
  q.to = to;
  // The request selects books by the start of their code, so S1 would bring in S10 as well; take
  // then narrows the choice to the equal code.
  if (!engine::trim(book).empty()) q.books = {trimmed(book)};
  const std::string code = trimmed(book);
  // A whole code: the list's book, not every book it begins.
  q.take = [code](std::string_view b, const BillMore&) { return engine::trim(b) == code; };
  q.billFields = texts;
  q.lines = lines;
  return gatherRegister(session, q);
}

// A data row unless the list is past the row limit.
bool line(report::xmlobj& x, long lastRow, long& leftOut) {
  report::ReportState& r = x.state();
  if (r.lastaddrow > lastRow) {
    ++leftOut;
    return false;
  }
  r.nolnprint = 1;
  x.pg_line();
  return true;
}

// The closing row in the footer style: "Total" and the amounts by column.
void totalRow(report::xmlobj& x, std::initializer_list<std::pair<long, Amount>> amounts) {
  // Clears the last data row first, so columns without a total stay empty rather than repeating
  // that row's values.
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[1] = Value("Total");
  for (const auto& [column, amount] : amounts) r.xmlrow1[column] = number(amount);
  r.nolnprint = 1;
  x.pg_ftline();
}

}  // namespace

void analysisPage(report::xmlobj& x, const std::vector<std::string>& headings, const char* orientation,
                  std::string title, std::string subtitle) {
  // The column count follows the headings, so a caller must fill its cells in the order of that
  // list.
  const long n = static_cast<long>(headings.size());
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = orientation;
  x.sh = 7;
  x.sv = 5;
  x.pagetitle_f = 1;
  x.pagetitle_t = 5;
  x.autofit = true;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = std::move(title);
  r.hdng1 = std::move(subtitle);
  r.hdng2.clear();
  widths(r, std::vector<long>(headings.size(), 40));
  for (long i = 1; i <= n; ++i) r.colhdng1[i] = headings[static_cast<std::size_t>(i - 1)];
  x.pg_head();
  r.xmlrows1.clear();
}

// ---- scheme distributed in sales

SchemeRun printSchemeSales(Session& session, report::xmlobj& x, const SchemeOptions& o, long lastRow) {
  RegisterGather g = bookBills(session, o.book, o.from, o.to, false, false);
  const AccountMore accounts = accountMore(session);
  const vat::LineScan& scan = g.scan;
  // Bills with a scheme amount of either sign whose party has an account.
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    if (d.header(vat::DocAmount::schamt).isZero() || !accounts.of(d.party).known) continue;
    taken.push_back(i);
  }
  auto nameOf = [&](std::size_t i) -> const std::string& { return accounts.of(scan.docs[i].party).name; };
  // By party name; the gather's order (date, then number) within one name.
  std::stable_sort(taken.begin(), taken.end(), [&](std::size_t a, std::size_t b) { return nameOf(a) < nameOf(b); });

  // Both forms end with the scheme and net columns; the total row relies on this by placing its
  // amounts in the last two.
  const std::vector<std::string> headings =
      o.summary ? std::vector<std::string>{"PARTY", "ADD1", "SCHEME AMOUNT", "NET AMOUNT"}
                : std::vector<std::string>{"DATE", "B.NO.", "PARTY", "ADD1", "SCHEME AMOUNT", "NET AMOUNT"};
  analysisPage(x, headings, "Portrait", "Scheme Distribution in Sales Book :" + trimmed(o.bookName),
               analysisPeriod(o.from, o.to));
  report::ReportState& r = x.state();
  SchemeRun run;
  auto put = [&](const AccountFields& a, const Amount& scheme, const Amount& net, const vat::RegisterDoc* d) {
    // Added before the limit is tested, so rows left out still count in the totals, while run.rows
    // counts printed rows only.
    run.scheme += scheme;
    run.net += net;
    r.xmlrow1.clear();
    long c = 1;
    // A summary row passes no document, so the party name starts in column 1 instead of column 3.
    if (d != nullptr) {
      r.xmlrow1[c++] = Value(c8toc(d->date));
      r.xmlrow1[c++] = Value(std::string(d->bn));
    }
    r.xmlrow1[c++] = Value(a.name);
    r.xmlrow1[c++] = Value(a.add1);
    r.xmlrow1[c++] = number(scheme);
    r.xmlrow1[c++] = number(net);
    if (line(x, lastRow, run.leftOut)) ++run.rows;
  };
  // The loop header has no step: the detail branch moves k by one, the summary branch by a whole
  // group of one name. That group holds at least the bill at k, so the loop always advances.
  for (std::size_t k = 0; k < taken.size();) {
    const vat::RegisterDoc& d = scan.docs[taken[k]];
    const AccountFields& a = accounts.of(d.party);
    if (!o.summary) {
      put(a, d.header(vat::DocAmount::schamt), d.header(vat::DocAmount::netamt), &d);
      ++run.bills;
      ++k;
      continue;
    }
    // One row per party code: its bills follow one another unless another
    // account of the same name lies between, so gather the code's bills
    // among those of the name.
    std::size_t end = k;
    while (end < taken.size() && nameOf(taken[end]) == a.name) ++end;
    std::vector<std::size_t> sameName(taken.begin() + static_cast<long>(k), taken.begin() + static_cast<long>(end));
    // With codes A, B, A under one name the sort gives A, A, B, and the loop below puts out two
    // rows, one for each code.
    std::stable_sort(sameName.begin(), sameName.end(), [&](std::size_t p, std::size_t q) {
      return std::string_view(scan.docs[p].party) < std::string_view(scan.docs[q].party);
    });
    for (std::size_t s = 0; s < sameName.size();) {
      const std::string_view code(scan.docs[sameName[s]].party);
      Amount sch, nt;
      for (; s < sameName.size() && std::string_view(scan.docs[sameName[s]].party) == code; ++s) {
        sch += scan.docs[sameName[s]].header(vat::DocAmount::schamt);
        nt += scan.docs[sameName[s]].header(vat::DocAmount::netamt);
        ++run.bills;
      }
      put(accounts.of(code), sch, nt, nullptr);
    }
    k = end;
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  // The six columns of the bill list put the totals in 5 and 6, the four of the summary in 3 and
  // 4.
  const long last = static_cast<long>(headings.size());
  totalRow(x, {{last - 1, run.scheme}, {last, run.net}});
  return run;
}

// ---- party bill-wise sales

namespace {

std::string partyLine(const AccountFields& a, const std::string& from, const std::string& to) {
  return joined({a.name, a.add1, a.city, analysisPeriod(from, to)});
}

}  // namespace

PartySalesRun printPartyBillSales(Session& session, report::xmlobj& x, const PartySalesOptions& o, long lastRow) {
  RegisterGather g = bookBills(session, o.book, o.from, o.to, false, true);
  const AccountMore accounts = accountMore(session);
  const AccountFields& a = accounts.of(o.party);
  const std::string party = trimmed(o.party);
  analysisPage(x, {"DATE", "B.NO.", "PARTY", "ADD1", "NET AMOUNT", "MODE"}, "Portrait",
               "Party Wise Sales of :" + trimmed(o.bookName), partyLine(a, o.from, o.to));
  report::ReportState& r = x.state();
  PartySalesRun run;
  const vat::LineScan& scan = g.scan;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    // An unknown party takes no bill, yet the page, the total and the two closing rows are still
    // written.
    if (!a.known || std::string_view(d.party) != party) continue;
    const Amount net = d.header(vat::DocAmount::netamt);
    // Only the value 2 counts as cash and any other goes to credit, so the total equals cash plus
    // credit: 100 cash and 250 credit give 350.
    const bool cash = g.bills[i].cscr == 2;
    run.total += net;
    (cash ? run.cash : run.credit) += net;
    ++run.bills;
    r.xmlrow1.clear();
    r.xmlrow1[1] = Value(c8toc(d.date));
    r.xmlrow1[2] = Value(std::string(d.bn));
    r.xmlrow1[3] = Value(a.name);
    r.xmlrow1[4] = Value(a.add1);
    r.xmlrow1[5] = number(net);
    r.xmlrow1[6] = Value(cash ? "Cash" : "Credit");
    line(x, lastRow, run.leftOut);
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  totalRow(x, {{5, run.total}});
  // The two parts follow below the total as ordinary rows, label in column 1 and amount in column
  // 2, and are not held to the row limit.
  for (const auto& [label, amount] : {std::pair{"Cash Sales", run.cash}, std::pair{"Credit Sales", run.credit}}) {
    r.xmlrow1.clear();
    r.colhdngs1.clear();
    r.xmlrow1[1] = Value(label);
    r.xmlrow1[2] = number(amount);
    r.nolnprint = 1;
    x.pg_line();
  }
  return run;
}

PartySalesRun printPartyProductSales(Session& session, report::xmlobj& x, const PartySalesOptions& o,
                                     long lastRow) {
  // Lines are asked for here, and g.lines runs parallel to scan.lines: the same place finds a
  // line's eunq.
  RegisterGather g = bookBills(session, o.book, o.from, o.to, true, false);
  const AccountMore accounts = accountMore(session);
  const AccountFields& a = accounts.of(o.party);
  const std::string party = trimmed(o.party);
  const vat::Code product = vat::codeOf(o.product);
  const vat::LineScan& scan = g.scan;
  // The party's bills by date, then document key.
  std::vector<std::size_t> bills;
  if (a.known)
    for (std::size_t i = 0; i < scan.docs.size(); ++i)
      if (std::string_view(scan.docs[i].party) == party) bills.push_back(i);
  std::stable_sort(bills.begin(), bills.end(), [&](std::size_t p, std::size_t q) {
    const vat::RegisterDoc &dp = scan.docs[p], &dq = scan.docs[q];
    if (std::string_view(dp.date) != std::string_view(dq.date)) return std::string_view(dp.date) < std::string_view(dq.date);
    return std::string_view(dp.unq) < std::string_view(dq.unq);
  });

  analysisPage(x, {"DATE", "B.NO.", "PARTY", "ITEM", "QTY", "RATE", "AMT"}, "Landscape",
               "Party Wise Sales of :" + trimmed(o.bookName), partyLine(a, o.from, o.to));
  report::ReportState& r = x.state();
  PartySalesRun run;
  std::vector<std::size_t> places;
  for (std::size_t i : bills) {
    const vat::RegisterDoc& d = scan.docs[i];
    // The bill's lines of a known product (the chosen one with Product
    // Wise), in line-key order.
    places.clear();
    for (std::size_t k = 0; k < d.lineCount; ++k) {
      // A bill's lines sit together in scan.lines from firstLine on; sorting their places orders
      // them without moving the lines themselves.
      const std::size_t place = d.firstLine + k;
      const vat::RegisterLine& l = scan.lines[place];
      if (scan.products.count(l.product) == 0) continue;
      if (o.productWise && l.product != product) continue;
      places.push_back(place);
    }
    std::stable_sort(places.begin(), places.end(),
                     [&](std::size_t p, std::size_t q) { return g.lines[p].eunq < g.lines[q].eunq; });
    bool first = true;
    for (std::size_t place : places) {
      const vat::RegisterLine& l = scan.lines[place];
      r.xmlrow1.clear();
      // Date, number and party name go on the first line of a bill only; the clear above leaves
      // them blank on the others.
      if (first) {
        r.xmlrow1[1] = Value(c8toc(d.date));
        r.xmlrow1[2] = Value(std::string(d.bn));
        r.xmlrow1[3] = Value(a.name);
      }
      first = false;
      r.xmlrow1[4] = Value(scan.product(l.product).name);
      r.xmlrow1[5] = number(l.qty);
      r.xmlrow1[6] = number(l.rate);
      r.xmlrow1[7] = number(l.amt);
      // Sums line amounts, not the bill's net amount, so this total can differ from the bill list
      // of the same party.
      run.total += l.amt;
      ++run.lines;
      line(x, lastRow, run.leftOut);
    }
    // A bill whose lines were all filtered out is not counted.
    if (!places.empty()) ++run.bills;
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  totalRow(x, {{7, run.total}});
  return run;
}

}  // namespace orv::programs::registers
