/*
 * Works out simple interest on one account's ledger rows between two dates and prints the
 * statement. interestStatement() checks the input, finds the account, gathers opening and rows in
 * one ledger scan, may store the typed terms on the account, and only then counts days and
 * interest. Interest stays in whole units (days × hundredths of a per cent × paise) until shown()
 * divides by the statement's divisor, so totals add up exactly and are rounded once. Amounts are
 * credit positive, and the sign picks the credit or debit column. interestPrint() works from the
 * finished statement and reads no table.
 */
#include "programs/accounts/interest_statement.h"

#include <cstdio>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

constexpr const char* kMenu = "intcalc";

// The rate in hundredths of a per cent (18 -> 1800).
std::int64_t hundredths(const Decimal& rate) {
  // The scale may be below 2 after rounding, so the units are padded: 18.5 held as 185 at scale 1
  // becomes 1850.
  const Decimal r = rate.rounded(2);
  std::int64_t units = r.units();
  for (int s = r.scale(); s < 2; ++s) units *= 10;
  return units;
}

// numerator / divisor rounded half away from zero.
InterestUnits roundedQuotient(InterestUnits numerator, InterestUnits divisor) {
  // Works on magnitudes and puts the sign back, as integer division cuts towards zero: 5 / 2 gives
  // (10 + 2) / 4 = 3, and -5 / 2 gives -3. The divisor must not be 0; the input check on
  // daysInYear and the perDay test below see to that.
  const bool negative = (numerator < 0) != (divisor < 0);
  const InterestUnits n = numerator < 0 ? -numerator : numerator, d = divisor < 0 ? -divisor : divisor;
  const InterestUnits q = (2 * n + d) / (2 * d);
  return negative ? -q : q;
}

// Hundredths as text with two decimals ("235.56").
std::string twoDecimals(InterestUnits hundredthsValue) {
  // The sign is written apart from the digits because -5 / 100 is 0 and would lose it; -5 has to
  // read "-0.05".
  const bool negative = hundredthsValue < 0;
  const auto v = static_cast<long long>(negative ? -hundredthsValue : hundredthsValue);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative ? "-" : "", v / 100, v % 100);
  return buf;
}

// Text longer than the width comes back whole.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Gives 0 when either date is empty, and a negative count if `later` is in fact the earlier one.
long daysBetween(std::string_view later, std::string_view earlier) {
  const Date a = Date::fromStored(later), b = Date::fromStored(earlier);
  if (a.empty() || b.empty()) return 0;
  return a.daysSince(b);
}

// Looks for the code between commas so that "A1" does not match inside "A12". Only the closing
// comma is added here, so the list must begin with a comma for its first code to be found.
bool listed(const std::string& list, const std::string& schedule) {
  return !schedule.empty() && (list + ",").find("," + schedule + ",") != std::string::npos;
}

// Without an open udata table the answer is no, and the statement is still made but nothing is
// stored.
bool canEdit(Session& session) {
  engine::Table* udata = session.workspace().byAlias("udata");
  return udata != nullptr && data::hasRight(*udata, data::companyGlobals(session).usercd, kMenu, "146");
}

}  // namespace

// For example 1000.00 for 30 days at 18% over 365 days: 30 × 1800 × 100000 = 5400000000 units,
// divided by 3650000 gives 1479 paise, or 14.79.
Amount InterestStatement::shown(InterestUnits units) const {
  return Amount::fromPaise(static_cast<std::int64_t>(roundedQuotient(units, divisor)));
}

InterestResult interestStatement(Session& session, const InterestInput& in) {
  InterestResult result;
  if (in.from > in.to) {
    session.ui().message("Starting Date is Greater than upto Date ", "ORV:error", MsgIcon::Stop);
    result.fault = InterestFault::StartAfterEnd;
    return result;
  }
  const Date fromDate = Date::fromStored(in.from), toDate = Date::fromStored(in.to);
  // No message is shown here, so the caller has only the fault to go by. A rate such as 18.125 is
  // refused, not rounded, and a year of at least 1 day keeps the divisor above 0.
  if (fromDate.empty() || toDate.empty() || in.rate.negative() || in.rate.rounded(2) != in.rate ||
      in.rate >= Decimal::whole(100) || in.creditDays < 0 || in.creditDays > 99 || in.daysInYear < 1 ||
      in.daysInYear > 999) {
    result.fault = InterestFault::BadInput;
    return result;
  }
  const std::string code = trim(in.account);
  engine::Table& accounts = companyTable(session, "mas");
  std::uint32_t record = 0;
  std::string schedule;
  InterestStatement& s = result.statement;
  {
    KeepPlace keep(accounts);
    accounts.setOrder("code");
    if (!code.empty() && accounts.seek(engine::fitText(code, 6), engine::CompareMode::Exact)) {
      // The record number outlives this block; the store further down goes back to the row by it.
      record = accounts.recno();
      s.name = accounts.trimmed("name");
      s.city = accounts.trimmed("city");
      schedule = accounts.trimmed("f_msch");
    }
  }
  if (record == 0) {
    result.fault = InterestFault::NoAccount;
    return result;
  }

  // The account's rows: those before From make the opening, those from
  // From to To the lines; later rows are passed over.
  const Amount yearOpen = yearOpening(session, code, "");
  // Rows before From are added to this: a year opening of 500 with earlier rows of 200 and -100
  // opens the statement at 600.
  Amount opening = yearOpen;
  bool anyRow = false;
  std::vector<InterestLine> rows;
  {
    engine::Table& ledger = companyTable(session, "lgr");
    KeepPlace keep(ledger);
    ledger.setOrder("code");
    const std::string key = engine::fitText(code, 6);
    if (ledger.seek(key, engine::CompareMode::Prefix)) {
      const int fMas = ledger.fieldIndex("f_mas"), fDate = ledger.fieldIndex("date"), fAmt = ledger.fieldIndex("amt"),
                fDesa = ledger.fieldIndex("desa");
      // In "code" order an account's rows stand together, so the scan can stop at the first row of
      // another account. The key is padded to 6 characters because it is compared with the raw
      // field.
      ledger.scanWhile([&](const engine::Record& r) { return r.raw(fMas) == key; },
                       [&](const engine::Record& r) {
                         // Set for rows after To as well, so an account with only later rows gets
                         // an empty statement instead of a fault.
                         anyRow = true;
                         const std::string_view date = r.raw(fDate);
                         const Amount amt = Amount::ofStored(r.raw(fAmt));
                         if (date < std::string_view(in.from)) {
                           opening += amt;
                         } else if (date <= std::string_view(in.to)) {
                           InterestLine& l = rows.emplace_back();
                           l.date = std::string(date);
                           l.text = std::string(engine::trimRight(r.text(fDesa)));
                           l.amount = amt;
                         }
                       });
    }
  }
  // Tests the year's opening, not `opening`, which earlier rows may have brought to 0.
  if (yearOpen.isZero() && !anyRow) {
    session.ui().message("No transaction found", "ORV:error", MsgIcon::Stop);
    result.fault = InterestFault::NoTransaction;
    return result;
  }

  // Every check has passed: the typed rate and credit days become the
  // account's, for a user who may edit them.
  // A user who gives up waiting for another seat's lock on the row gets
  // the statement at the typed values, and nothing is stored.
  if (canEdit(session)) {
    // The commit comes while the row lock is still held, and `stored` is set only after it.
    try {
      engine::Unit unit(accounts);
      RecordLock lock(session, accounts, record);
      KeepPlace keep(accounts);
      accounts.go(record);
      accounts.replace(
          {{"intrate", Value(in.rate.rounded(2).text())}, {"crday", Value(std::to_string(in.creditDays))}});
      unit.commit();
      result.stored = true;
    } catch (const LockCancelled&) {
      result.stored = false;
    }
  }

  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::int64_t rate = hundredths(in.rate);
  // The 10000 undoes the rate's scale: 100 for the per cent and 100 for its hundredths.
  s.divisor = static_cast<std::int64_t>(in.daysInYear) * 10000;
  s.leap = toDate.year() % 4 == 0;
  // The cast comes first so that the whole product is worked out in InterestUnits. The amount's
  // sign is dropped here, and add() chooses the side by it.
  auto interestOf = [&](long days, Amount amount) {
    return static_cast<InterestUnits>(days) * rate * amount.magnitude().paise();
  };
  auto add = [&](InterestLine& l) {
    if (l.amount.positive()) {
      s.creditTotal += l.amount;
      s.creditInterest += l.interest;
    } else {
      s.debitTotal += l.amount.magnitude();
      s.debitInterest += l.interest;
    }
  };

  if (!opening.isZero()) {
    // Both end dates count: 1 to 30 April is 29 + 1 = 30 days, or 20 after 10 credit days. Credit
    // days beyond the period give 0, not negative interest.
    long days = toDate.daysSince(fromDate) + 1;
    if (in.creditDays != 0 && in.lessCreditDaysInOpening) days -= in.creditDays;
    if (days < 0) days = 0;
    InterestLine& l = s.lines.emplace_back();
    l.date = in.from;
    l.text = "Opening Balance";
    l.amount = opening;
    l.days = days;
    l.interest = interestOf(days, opening);
    l.opening = true;
    add(l);
  }
  // Credit days shorten only one side of an account: debit rows where its schedule is in the
  // debtors' list, credit rows where it is in the creditors' list.
  const bool debtor = listed(g.debsch, schedule), creditor = listed(g.crdsch, schedule);
  for (InterestLine& l : rows) {
    long days = daysBetween(in.to, l.date);
    const bool shortened = l.amount.positive() ? creditor : debtor;
    if (shortened && in.creditDays != 0 && in.creditDaysOnLines) {
      days -= in.creditDays;
      if (days < 0) days = 0;
    }
    // Added after the credit days and the floor at 0, so in such a year even a fully shortened row
    // bears one day. The opening line does not get this day.
    if (s.leap) ++days;
    l.days = days;
    l.interest = interestOf(days, l.amount);
    add(s.lines.emplace_back(std::move(l)));
  }

  // Interest per day on the chosen side and the days it takes to earn the
  // net interest: |net| / (base × rate / divisor) = |net| / (base × rate).
  const Amount base = s.payable() ? s.creditTotal : s.debitTotal;
  // With a base of 1000.00 at 18%, perDay is 100000 × 1800 = 180000000. A net of 5400000000 units
  // then gives 30.00 days, and perDay / 3650000 gives 49 paise, shown as 0.49. At a rate or base
  // of 0 there is nothing to divide by and the text stays blank.
  const InterestUnits perDay = static_cast<InterestUnits>(base.paise()) * rate;
  if (perDay != 0) {
    const InterestUnits net = s.net() < 0 ? -s.net() : s.net();
    s.average = "A.Days " + twoDecimals(roundedQuotient(net * 100, perDay)) + " P.Day Int." +
                twoDecimals(roundedQuotient(perDay, s.divisor));
  }
  return result;
}

// Needs a statement that interestStatement() finished without a fault, as shown() divides by its
// divisor. `in` must be the input it was built from, since rate, credit days and dates in the
// heading come from there.
void interestPrint(report::xmlobj& x, const InterestInput& in, const InterestStatement& s) {
  x.nocolums = 7;
  x.colhdngrows = 1;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const double widths[] = {70, 150, 60, 60, 40, 60, 60};
  const char* headings[] = {"DATE", "DESCRIPTION", "CR.AMOUNT", "DR.AMOUNT", "DAYS", "CR.INTEREST", "DR.INTEREST"};
  for (long i = 0; i < 7; ++i) {
    r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
    r.colidx(i + 1, 2) = Value(widths[i]);
    r.colhdng1[i + 1] = headings[i];
  }
  char rate[32], days[32];
  // Padded to fixed widths so the heading keeps its spacing: a rate of 9.5 prints as " 9.50".
  const std::string rateText = twoDecimals(hundredths(in.rate));
  std::snprintf(rate, sizeof rate, "%5s", rateText.c_str());
  std::snprintf(days, sizeof days, "%9s", twoDecimals(static_cast<InterestUnits>(in.creditDays) * 100).c_str());
  r.hdng = std::string(" STATEMENT FOR INTEREST ") + "@" + rate + "% P.A. Credit Days : " + days;
  r.hdng1 = s.name + ", " + s.city + "     FROM " + c8toc(in.from) + " UPTO " + c8toc(in.to);
  x.pg_head();

  auto number = [](Amount a) { return Value(a.toNumber()); };
  // The row is cleared first, so a call with fewer than seven values leaves nothing of the
  // previous row in the other columns.
  auto line = [&](const std::vector<Value>& values) {
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
    r.nolnprint = 1;
    x.pg_line();
  };
  // Unlike line(), this clears the heading styles, so it may run only after pg_head() has put the
  // headings out.
  auto footer = [&](const std::vector<Value>& values) {
    r.xmlrow1.clear();
    r.colhdngs1.clear();
    for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
    r.nolnprint = 1;
    x.pg_ftline();
  };
  for (const InterestLine& l : s.lines) {
    const bool credit = l.amount.positive();
    // Each line is rounded by itself while the total rounds the exact sum, so the two can differ
    // by paise: three lines of 0.4 paise print as 0, their total as 1 paisa.
    const Value interest = number(s.shown(l.interest));
    line({Value(c8toc(l.date)), Value(l.text), credit ? number(l.amount) : Value(0.0),
          credit ? Value(0.0) : number(l.amount.magnitude()), Value(static_cast<double>(l.days)),
          credit ? interest : Value(0.0), credit ? Value(0.0) : interest});
  }
  footer({Value("T O T A L"), Value(""), number(s.creditTotal), number(s.debitTotal), Value(""),
          number(s.shown(s.creditInterest)), number(s.shown(s.debitInterest))});
  const Amount difference = (s.creditTotal - s.debitTotal).magnitude();
  // The closing balance goes under the smaller side, where it evens out the columns: credits of
  // 1000.00 and debits of 1500.00 print "500.00 Dr" under the credits. Equal totals leave both
  // cells blank.
  const std::string balance = rightAligned(twoDecimals(difference.paise()), 10);
  Value underCredit(""), underDebit("");
  if (s.creditTotal > s.debitTotal) underDebit = Value(balance + " Cr");
  if (s.debitTotal > s.creditTotal) underCredit = Value(balance + " Dr");
  footer({Value("Closing Balance"), Value(""), underCredit, underDebit});
  const Amount net = s.shown(s.net()).magnitude();
  line({Value(""), Value("Closing Balance    "), number(difference)});
  line({Value(""), Value(s.payable() ? "Interest Payable" : "Interest Receivable"), number(net)});
  line({Value(""), Value("Total"), number(difference + net)});
  if (!s.average.empty()) line({Value(""), Value(s.average)});
}

}  // namespace orv::programs::accounts
