/*
 * Prints the trial balance from a list of accounts with signed balances, negative for debit and
 * positive for credit. The list comes from the caller or is read from the stored masters by
 * trialAccounts; the style then picks a single list with debit and credit columns, or two lists
 * side by side with credits on the left and debits on the right. Both layouts sort their own copy
 * of the list, call start and then headings, send the rows through line, and close with totalLine.
 * Where the two sides differ, a difference row makes the printed totals agree.
 */
#include "programs/accounts/tbal_print.h"

#include <algorithm>
#include <unordered_map>

#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

// Cuts at 30 bytes; a shorter name comes back whole.
std::string first30(const std::string& s) { return s.substr(0, 30); }

// The prefix is added after the cut, so the printed text can be longer than 30.
std::string printedName(const TrialAccount& a) {
  return a.pfx.empty() ? first30(a.name) : a.pfx + " " + first30(a.name);
}

// A magnitude in rupees: the prints show amounts without sign, zero empty.
Value magnitude(Paise p) { return Value(rupees(p.magnitude())); }

// Writes one line: cell values and styles by column (1-based, "" default).
void line(report::xmlobj& x, const std::vector<Value>& values, const std::vector<std::string>& styles = {}) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  for (std::size_t i = 0; i < styles.size(); ++i) r.xmlrows1[static_cast<long>(i + 1)] = styles[i];
  r.nolnprint = 1;
  x.pg_line();
}

// The closing row goes out through pg_ftline, not pg_line, and first drops the column heading
// styles that headings() may have left in the shared state.
void totalLine(report::xmlobj& x, const std::vector<Value>& values) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  x.pg_ftline();
}

// Sets up the page but writes no heading row: headings() must follow, since its pg_head call comes
// after the title and widths are in place. `widths` should have one entry for each of the
// `columns`.
void start(report::xmlobj& x, long columns, const std::vector<double>& widths, bool landscape, double leftMargin,
           const std::string& asOn) {
  x.nocolums = columns;
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.pgorient = landscape ? "Landscape" : "Portrait";
  x.pml = leftMargin;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    r.colidx(static_cast<long>(i + 1), 1) = Value(static_cast<double>(i + 1));
    r.colidx(static_cast<long>(i + 1), 2) = Value(widths[i]);
  }
  r.hdng = "TRIAL BALANCE AS ON " + c8toc(asOn);
}

void headings(report::xmlobj& x, const std::vector<std::string>& texts, const std::vector<std::string>& styles = {}) {
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < texts.size(); ++i) r.colhdng1[static_cast<long>(i + 1)] = texts[i];
  for (std::size_t i = 0; i < styles.size(); ++i) r.colhdngs1[static_cast<long>(i + 1)] = styles[i];
  x.pg_head();
}

// `accounts` is taken by value because the sort reorders it. City order applies only within a
// schedule; the name-wise print ignores `cityWise`.
void singleColumn(std::vector<TrialAccount> accounts, report::xmlobj& x, bool bySchedule, bool cityWise,
                  const std::string& asOn) {
  if (bySchedule) {
    std::stable_sort(accounts.begin(), accounts.end(), [&](const TrialAccount& a, const TrialAccount& b) {
      // The schedule code leads the sort so that a schedule's accounts stand together; the heading
      // and sub total tests below look only at the neighbouring row.
      if (a.schedule != b.schedule) return a.schedule < b.schedule;
      if (cityWise && a.city != b.city) return a.city < b.city;
      return a.name < b.name;
    });
  } else {
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const TrialAccount& a, const TrialAccount& b) { return a.name < b.name; });
  }
  start(x, 5, {40, 150, 100, 90, 90}, false, 1, asOn);
  headings(x, {"ACCOUNT NAME ", "", "CITY", "Dr.AMOUNT", "Cr.Amount"}, {"Str_Colh2-B,1"});
  Paise debit, credit, groupDebit, groupCredit;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const TrialAccount& a = accounts[i];
    // A new schedule code opens a group: its name is printed and the group sums start again from
    // zero. A code without a known name gives an empty heading.
    if (bySchedule && (i == 0 || accounts[i - 1].schedule != a.schedule)) {
      line(x, {Value(a.scheduleName)}, {"Str_Cell3,1"});
      groupDebit = groupCredit = Paise();
    }
    // Both running sums are kept positive: a balance of -250 prints 250 under debit and adds 250
    // to `debit` and `groupDebit`.
    const bool isDebit = a.balance.negative();
    line(x, {Value(), Value(printedName(a)), Value(a.city), isDebit ? magnitude(a.balance) : Value(0.0),
             isDebit ? Value(0.0) : magnitude(a.balance)});
    (isDebit ? debit : credit) += isDebit ? -a.balance : a.balance;
    (isDebit ? groupDebit : groupCredit) += isDebit ? -a.balance : a.balance;
    if (bySchedule && (i + 1 == accounts.size() || accounts[i + 1].schedule != a.schedule))
      line(x, {Value(), Value("Sub Total...."), Value(), magnitude(groupDebit), magnitude(groupCredit)},
           {"", "Str_Cell3", "", "No_Colh1-B", "No_Colh1-B"});
  }
  // The difference goes to the smaller side. With credit 900 and debit 1000, `t` is -100, so 100
  // is printed under credit and both grand totals read 1000.
  const Paise t = credit - debit;
  if (!t.isZero())
    line(x, {Value(), Value("Difference In Trial Balance"), Value(), t.positive() ? magnitude(t) : Value(0.0),
             t.negative() ? magnitude(t) : Value(0.0)});
  totalLine(x, {Value(), Value("GRAND TOTAL"), Value(), magnitude(debit + (t.positive() ? t : Paise())),
                magnitude(credit + (t.negative() ? -t : Paise()))});
}

// One row of a side of the double-column prints.
struct SideRow {
  std::string text, city;
  // Held without sign, as the side already tells debit from credit; zero on a heading row.
  Paise amount;
  bool heading = false;  // a schedule's name
};

// Groups by schedule name, where singleColumn groups by code, so two codes sharing one name come
// under a single heading here.
void doubleColumn(std::vector<TrialAccount> accounts, report::xmlobj& x, bool bySchedule, bool cityWise,
                  const std::string& asOn) {
  std::stable_sort(accounts.begin(), accounts.end(), [&](const TrialAccount& a, const TrialAccount& b) {
    if (bySchedule && a.scheduleName != b.scheduleName) return a.scheduleName < b.scheduleName;
    return a.name < b.name;
  });
  // The schedule-wise layout uses the column beside the heading for the account name and has none
  // for a city.
  if (bySchedule) cityWise = false;
  std::vector<SideRow> left, right;  // credits, debits
  Paise credit, debit;
  // Each side remembers its own last schedule, because one schedule can hold both debit and credit
  // accounts and then needs its heading on both sides. The pointers refer to strings inside
  // `accounts`, which must not be reordered or resized from here on.
  const std::string* lastLeft = nullptr;
  const std::string* lastRight = nullptr;
  for (const TrialAccount& a : accounts) {
    const bool isDebit = a.balance.negative();
    std::vector<SideRow>& side = isDebit ? right : left;
    const std::string*& last = isDebit ? lastRight : lastLeft;
    if (bySchedule && (last == nullptr || *last != a.scheduleName)) {
      side.push_back({first30(a.scheduleName), "", Paise(), true});
      last = &a.scheduleName;
    }
    side.push_back({first30(a.name), cityWise ? a.city : std::string(), isDebit ? -a.balance : a.balance, false});
    (isDebit ? debit : credit) += isDebit ? -a.balance : a.balance;
  }
  // All three layouts have seven columns, with the left side starting at index 0, the right side
  // at 4 and the amount two further on. put() and the totals below rely on these positions.
  if (bySchedule) {
    start(x, 7, {10, 150, 80, 10, 10, 150, 80}, false, 0.75, asOn);
    headings(x, {" ", "ACCOUNT NAME ", "AMOUNT", " ", " ", "ACCOUNT NAME ", "AMOUNT"});
  } else if (cityWise) {
    start(x, 7, {150, 80, 80, 10, 150, 80, 80}, true, 1, asOn);
    headings(x, {"ACCOUNT NAME ", "CITY", "AMOUNT", " ", "ACCOUNT NAME ", "CITY", "AMOUNT"});
  } else {
    start(x, 7, {150, 10, 80, 10, 150, 10, 80}, false, 0.75, asOn);
    headings(x, {"ACCOUNT NAME ", "", "AMOUNT", " ", "ACCOUNT NAME ", "", "AMOUNT"});
  }
  const std::size_t rows = std::max(left.size(), right.size());
  // Runs one turn past the longer side; that last turn finds no row on either side and leaves a
  // blank line before the totals.
  for (std::size_t i = 0; i <= rows; ++i) {
    std::vector<Value> v(7, Value());
    std::vector<std::string> st(7);
    auto put = [&](const std::vector<SideRow>& side, int base) {
      // The shorter side has run out: with 3 credits and 5 debits, the last two rows fill the
      // right half only.
      if (i >= side.size()) return;
      const SideRow& s = side[i];
      if (bySchedule) {
        if (s.heading) {
          v[base] = Value(s.text);
          st[base] = "Str_Ar-N-B-10,1";
          v[base + 2] = Value(0.0);
        } else {
          v[base + 1] = Value(s.text);
          st[base + 1] = "Str_Arn-9";
          v[base + 2] = Value(rupees(s.amount));
        }
      } else {
        v[base] = Value(s.text);
        st[base] = "Str_Arn-9";
        v[base + 1] = Value(s.city);
        st[base + 1] = "Str_Arn-9";
        v[base + 2] = Value(rupees(s.amount));
      }
    };
    put(left, 0);
    put(right, 4);
    line(x, v, st);
  }
  const Paise t = credit - debit;
  const int nameColumn = bySchedule ? 1 : 0;
  if (!t.isZero()) {
    std::vector<Value> v(7, Value());
    // More credits than debits puts the difference on the right, the debit side, and fewer puts it
    // on the left.
    const int base = t.positive() ? 4 : 0;
    v[base + nameColumn] = Value("Difference In Trial Balance");
    v[base + 2] = magnitude(t);
    line(x, v);
  }
  std::vector<Value> v(7, Value());
  v[nameColumn] = Value("TOTAL");
  v[4 + nameColumn] = Value("TOTAL");
  // The larger sum equals the smaller one plus the difference row, so one figure serves both
  // sides.
  v[2] = v[6] = magnitude(std::max(credit, debit));
  totalLine(x, v);
}

}  // namespace

std::vector<TrialAccount> trialAccounts(Session& session) {
  std::unordered_map<std::string, std::string> scheduleNames;
  {
    engine::Table& schedules = companyTable(session, "sch");
    KeepPlace keep(schedules);
    schedules.setOrder("");
    // Names are gathered once so that each account needs only a lookup; of rows repeating a code,
    // the first gives the name.
    for (schedules.goTop(); !schedules.eof(); schedules.skip())
      scheduleNames.emplace(schedules.trimmed("code"), schedules.trimmed("name"));
  }
  std::vector<TrialAccount> out;
  engine::Table& accounts = companyTable(session, "mas");
  KeepPlace keep(accounts);
  accounts.setOrder("");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    const Paise balance = paiseOf(accounts.text("clbal"));
    if (balance.isZero()) continue;
    TrialAccount a;
    a.code = accounts.trimmed("code");
    a.name = accounts.trimmed("name");
    a.city = accounts.trimmed("city");
    a.pfx = accounts.trimmed("pfx");
    a.add1 = accounts.trimmed("add1");
    a.schedule = accounts.trimmed("f_asch");
    auto it = scheduleNames.find(a.schedule);
    // An account whose schedule code is not in the schedule table is still listed, with an empty
    // schedule name.
    if (it != scheduleNames.end()) a.scheduleName = it->second;
    a.balance = balance;
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<TrialSchedule> trialSchedules(Session& session) {
  std::vector<TrialSchedule> out;
  engine::Table& schedules = companyTable(session, "sch");
  KeepPlace keep(schedules);
  schedules.setOrder("");
  for (schedules.goTop(); !schedules.eof(); schedules.skip()) {
    const Paise balance = paiseOf(schedules.text("clbal"));
    // A build keeps a code's total on its first row and zero on any repeated rows, so this test
    // also leaves out the repeats.
    if (balance.isZero()) continue;
    out.push_back({schedules.trimmed("code"), schedules.trimmed("name"), schedules.trimmed("anex"), balance,
                   static_cast<int>(schedules.number("ord"))});
  }
  return out;
}

void trialBalancePrint(report::xmlobj& x, TrialPrintStyle style, bool cityWise, const std::string& asOn,
                       const std::vector<TrialAccount>& accounts) {
  switch (style) {
    case TrialPrintStyle::NameWise: singleColumn(accounts, x, false, cityWise, asOn); break;
    case TrialPrintStyle::ScheduleWise: singleColumn(accounts, x, true, cityWise, asOn); break;
    case TrialPrintStyle::DoubleColumn: doubleColumn(accounts, x, false, cityWise, asOn); break;
    case TrialPrintStyle::DoubleColumnScheduleWise: doubleColumn(accounts, x, true, cityWise, asOn); break;
  }
}

void trialBalancePrint(Session& session, report::xmlobj& x, TrialPrintStyle style, bool cityWise,
                       const std::string& asOn) {
  trialBalancePrint(x, style, cityWise, asOn, trialAccounts(session));
}

}  // namespace orv::programs::accounts
