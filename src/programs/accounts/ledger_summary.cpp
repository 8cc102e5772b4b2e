/*
 * Sums one account's ledger rows into monthly or daily periods and lays them out as a nine-column
 * workbook. ledgerSummary walks the rows and yields the opening, periods, closing and total;
 * ledgerSummaryPrint feeds these to Writer, which writes at the workbook's current last row.
 * Writer's calls must therefore come in page order: heading, account line, opening, periods,
 * closing, totals. Amounts are credit positive, so a negative balance prints as Dr. The tables
 * walked here are the company's shared ones, so KeepPlace guards their order and record.
 */
#include "programs/accounts/ledger_summary.h"

#include <algorithm>

#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/closing_caption.h"
#include "programs/accounts/ledger.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

constexpr long kColumns = 9;
constexpr long kPageLines = 52;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Apr 2017" of a stored date's month, dd/mm/yyyy of the date.
std::string periodText(std::string_view date, bool daily) {
  if (daily) return c8toc(date);
  const int month = (date[4] - '0') * 10 + (date[5] - '0');
  const std::string year(date.substr(0, 4));
  return (month >= 1 && month <= 12 ? std::string(kMonths[month - 1]) : std::string("???")) + " " + year;
}

Value magnitude(Amount a) { return Value(a.magnitude().toNumber()); }

class Writer {
 public:
  Writer(report::xmlobj& x, std::string accountLine) : x_(x), accountLine_(std::move(accountLine)) {}

  void head(const data::CompanyGlobals& g, const std::string& period) {
    const std::string address = trim(trim(g.compadd1) + " " + trim(g.compadd2));
    const std::string city = trim(g.compcity);
    // The print titles and the frozen rows end at the column headings,
    // however many rows the company's address takes.
    const long titleRows = 5 + (address.empty() ? 0 : 1) + (city.empty() ? 0 : 1);
    // With both an address and a city this is 7: company, address, city, a blank row, the title,
    // the period and the column headings. A row added to the heading must be counted in titleRows
    // too.
    x_.nocolums = kColumns;
    x_.sh = titleRows;
    x_.pagetitle_f = 1;
    x_.pagetitle_t = titleRows;
    x_.frstpg = 1;
    x_.pagelmt = kPageLines;
    x_.ar = 4;
    x_.pml = 1.25;
    x_.pg_varclear();
    report::ReportState& r = x_.state();
    // The loop below reads kColumns entries, so this list and kColumns must change together.
    const double widths[] = {40, 20, 45, 45, 45, 70, 70, 70, 20};
    for (long i = 0; i < kColumns; ++i) {
      r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
      r.colidx(i + 1, 2) = Value(widths[i]);
    }
    full(g.compname, "Str_Comp");
    if (!address.empty()) full(address, "Str_Head1");
    if (!city.empty()) full(city, "Str_Head1");
    x_.newline();
    full("ACCOUNT STATEMENT", "Str_Head1");
    full(period, "Str_Head1");
    cell(1, Value("DATE"), "Str_Colh2-B");
    cell(2, Value(""), "Str_Colh2-B");
    cell(3, Value(""), "Str_Colh2-B", 2);
    const char* texts[] = {"Dr AMOUNT", "Cr AMOUNT", "BALANCE", "C/D"};
    for (int c = 0; c < 4; ++c) cell(6 + c, Value(texts[c]), "Str_Colh2-B");
    x_.newline();
  }

  void accountRow() {
    cell(1, Value(accountLine_), "Lgr-Str_Head1", kColumns - 1);
    endRow();
  }

  // A zero opening would come out as a credit, so the caller leaves the row out then. An opening
  // of -1500 prints "To", 1500 in the debit column, 1500 as balance and "Dr".
  void opening(const std::string& from, Amount opening) {
    const bool debit = opening.negative();
    cell(1, Value(c8toc(from)), "Lgr-Str_Cell2");
    cell(2, Value(debit ? "To" : "By"), "Lgr-Str_Cell2");
    cell(3, Value("OPENING BALANCE B/F"), "Lgr-Str_Cell2", 2);
    cell(debit ? 6 : 7, magnitude(opening), "Lgr-No_Cell2");
    cell(8, magnitude(opening), "Lgr-No_Cell2");
    cell(9, Value(debit ? "Dr" : "Cr"), "Lgr-Str_Cell2");
    endRow();
  }

  void period(const SummaryPeriod& p) {
    cell(1, Value(p.period), "Lgr-Str_Cell2");
    if (!p.debits.isZero()) cell(6, magnitude(p.debits), "Lgr-No_Cell2");
    if (!p.credits.isZero()) cell(7, magnitude(p.credits), "Lgr-No_Cell2");
    cell(8, p.balance.isZero() ? Value("Nil") : magnitude(p.balance), "Lgr-No_Cell2");
    cell(9, Value(p.balance.negative() ? "Dr" : p.balance.positive() ? "Cr" : ""), "Lgr-Str_Cell2");
    endRow();
  }

  // The amount goes to the side opposite its own, which brings the two columns to the same sum,
  // while column 9 still names the real side. After debits of 700 against credits of 1200, the
  // closing credit of 500 lands under Dr and makes 1200 there.
  void closing(Amount closing, const std::string& schedule) {
    cell(3, Value(closingCaption(schedule)), "Lgr-Str_Cell2", 2);
    cell(closing.positive() ? 6 : 7, magnitude(closing), "Lgr-No_Cell2");
    cell(8, magnitude(closing), "Lgr-No_Cell2");
    cell(9, Value(closing.negative() ? "Dr" : "Cr"), "Lgr-Str_Cell2");
    endRow();
  }

  void totals(Amount total) {
    cell(6, magnitude(total), "Lgr-No_Colh1-B");
    cell(7, magnitude(total), "Lgr-No_Colh1-B");
    endRow();
  }

 private:
  long row() const { return x_.state().lastaddrow; }
  // `merge` counts the further columns the cell covers to its right: 2 at column 3 spans columns 3
  // to 5, and 0 passes an empty Value for no merge.
  void cell(long col, const Value& v, const std::string& style, long merge = 0) {
    x_.setvalue(row(), col, v, style, merge ? Value(static_cast<double>(merge)) : Value());
  }
  void full(const std::string& text, const std::string& style) {
    cell(1, Value(text), style, kColumns - 1);
    x_.newline();
  }
  // A page the writer has just begun by line count starts with the
  // account line again.
  void endRow() {
    x_.newline();
    // accountRow ends through endRow as well; the repeat stops once its own newline leaves `nolns`
    // above zero.
    if (x_.state().nolns == 0) accountRow();
  }

  report::xmlobj& x_;
  std::string accountLine_;
};

}  // namespace

// Relies on the `code` order keeping an account's rows together with their dates ascending: the
// scan stops at the first row past the range, and a period is opened whenever the month or date
// changes. A blank account skips the scan.
LedgerSummary ledgerSummary(Session& session, const std::string& account, const std::string& from,
                            const std::string& to, bool daily) {
  LedgerSummary s;
  s.opening = yearOpening(session, account, "");
  const std::string code = trim(account);
  if (!code.empty()) {
    engine::Table& ledger = companyTable(session, "lgr");
    KeepPlace keep(ledger);
    ledger.setOrder("code");
    const std::string key = engine::fitText(code, 6);
    if (ledger.seek(key, engine::CompareMode::Prefix)) {
      const int fMas = ledger.fieldIndex("f_mas"), fDate = ledger.fieldIndex("date"), fAmt = ledger.fieldIndex("amt");
      const std::string_view f(from), t(to);
      // Monthly groups compare yyyymm, daily ones the whole date.
      const std::size_t width = daily ? 8 : 6;
      std::string current;
      SummaryPeriod* open = nullptr;
      Amount running;
      ledger.scanWhile(
          [&](const engine::Record& r) {
            const std::string_view date = r.raw(fDate);
            // The second date test matters when To lies before From. From 20170501 and To
            // 20170331, a row of 20170415 still passes and goes into the opening, and the first
            // row from 20170501 on ends the scan.
            return r.raw(fMas) == key && (date <= t || date < f);
          },
          [&](const engine::Record& r) {
            const std::string_view date = r.raw(fDate);
            const Amount amt = Amount::ofStored(r.raw(fAmt));
            if (date < f) {
              s.opening += amt;
              return;
            }
            // The running balance can start only here, when the opening has taken in the rows
            // dated before From.
            if (!s.anyRow) {
              s.anyRow = true;
              running = s.opening;
            }
            if (open == nullptr || date.substr(0, width) != current) {
              current = std::string(date.substr(0, width));
              // The pointer is set anew each time the vector grows, so it doesn't outlive a
              // reallocation.
              open = &s.periods.emplace_back();
              open->period = periodText(date, daily);
            }
            (amt.negative() ? open->debits : open->credits) += amt.magnitude();
            running += amt;
            open->balance = running;
          });
    }
  }
  // The opening joins the column of its own side. A credit opening of 1000 with debits of 700 and
  // credits of 200 gives 700 against 1200, so the total is 1200 and the closing a credit of 500.
  Amount debits = s.opening.negative() ? s.opening.magnitude() : Amount();
  Amount credits = s.opening.positive() ? s.opening : Amount();
  for (const SummaryPeriod& p : s.periods) {
    debits += p.debits;
    credits += p.credits;
  }
  s.closing = s.periods.empty() ? s.opening : s.periods.back().balance;
  s.total = std::max(debits, credits);
  return s;
}

std::vector<SummaryAccount> ledgerSummaryAccounts(Session& session) {
  std::vector<SummaryAccount> out;
  engine::Table& accounts = companyTable(session, "mas");
  KeepPlace keep(accounts);
  // Record order is enough, as the list is sorted below; accounts with equal name and city stay in
  // record order.
  accounts.setOrder("");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    SummaryAccount a;
    a.code = accounts.trimmed("code");
    if (a.code.empty() || isBookAccount(a.code)) continue;
    a.name = accounts.trimmed("name");
    a.pfx = accounts.trimmed("pfx");
    a.add1 = accounts.trimmed("add1");
    a.city = accounts.trimmed("city");
    a.schedule = accounts.trimmed("f_msch");
    out.push_back(std::move(a));
  }
  std::stable_sort(out.begin(), out.end(), [](const SummaryAccount& a, const SummaryAccount& b) {
    return a.name != b.name ? a.name < b.name : a.city < b.city;
  });
  return out;
}

bool ledgerSummaryPrint(Session& session, report::xmlobj& x, const SummaryAccount& account,
                        const std::string& from, const std::string& to, bool daily) {
  const LedgerSummary s = ledgerSummary(session, account.code, from, to, daily);
  // Decided before the workbook or `frmto` is touched. An account with an opening but no rows in
  // the period still prints.
  if (s.opening.isZero() && !s.anyRow) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
    return false;
  }
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.frmto = "From :" + c8toc(from) + " To:" + c8toc(to);
  std::string line = account.pfx.empty() ? account.name : account.pfx + " " + account.name;
  if (!account.add1.empty()) line += ",  " + account.add1;
  if (!account.city.empty()) line += ", " + account.city;
  Writer w(x, line);
  w.head(g, g.frmto);
  w.accountRow();
  if (!s.opening.isZero()) w.opening(from, s.opening);
  for (const SummaryPeriod& p : s.periods) w.period(p);
  // A zero closing needs no row, since the two columns are equal already.
  if (!s.closing.isZero()) w.closing(s.closing, account.schedule);
  w.totals(s.total);
  return true;
}

}  // namespace orv::programs::accounts
