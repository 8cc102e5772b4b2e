/*
 * Lays out a finished day book as a two-sided report, credit on the left and debit on the right,
 * one section per date. printDayBook gathers the dates, builds both sides' rows for each one with
 * narrations looked up in the voucher tables, and hands them to a Printer that writes cells into
 * the report object. The heading comes first, since it sets the column widths and page limit. The
 * dates must run in ascending order, because each section returns the balance the next one opens
 * with.
 */
#include "programs/accounts/day_book_print.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

constexpr long kPageLines = 52;
constexpr long kColumns = 7;

// One printed row of a side: an entry (with an amount) or a narration line.
struct SideRow {
  std::string ref, text;
  Amount amt;
  // False for a narration line: its amount cell is left empty, and its zero amt adds nothing when
  // the day's sums run over every row.
  bool entry = false;
};

// Cuts or blank-fills to exactly `width`, so that in a joined journal key the account starts at
// the seventh character: "AB" at width 6 becomes "AB" and four blanks.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// The narration lines of a row's voucher: a journal row's own line (by key
// and account), a cash or bank row's first voucher line.
class Narrations {
 public:
  explicit Narrations(Session& session) : session_(session) {}

  // The returned reference stays good as long as this object lives, because map entries do not
  // move when others are added. An empty result is cached too, so a voucher without narration is
  // looked up once.
  const std::vector<std::string>& of(const DayBookRow& r) {
    const bool journal = !r.book.empty() && r.book[0] == 'J';
    std::string key = journal ? padded(r.unq, 6) + padded(r.account, 6) : padded(r.unq, 6);
    const std::string cacheKey = (journal ? "J" : "B") + key;
    auto it = cache_.find(cacheKey);
    if (it != cache_.end()) return it->second;
    std::vector<std::string> lines;
    if (journal || (!r.book.empty() && (r.book[0] == 'B' || r.book[0] == 'C'))) {
      engine::Table& t = companyTable(session_, journal ? "tjll" : "tcbl");
      KeepPlace keep(t);
      t.setOrder(journal ? "unqmas" : "unq");
      if (t.seek(key, engine::CompareMode::Exact)) {
        for (const char* field : {"desa", "desb", "des3", "des4"}) {
          std::string line = t.trimmed(field);
          if (!line.empty()) lines.push_back(std::move(line));
        }
      }
    }
    return cache_.emplace(cacheKey, std::move(lines)).first->second;
  }

 private:
  Session& session_;
  std::map<std::string, std::vector<std::string>> cache_;
};

class Printer {
 public:
  Printer(Session& session, report::xmlobj& x) : session_(session), x_(x) {}

  void head(long lastPageNo) {
    const data::CompanyGlobals& g = data::companyGlobals(session_);
    x_.nocolums = kColumns;
    // Page numbers carry on from the caller's last page: 12 gives 13 as the first page here.
    x_.frstpg = lastPageNo + 1;
    x_.pml = 1;
    x_.pmr = 0.15;
    x_.sh = 5;
    x_.pagetitle_f = 1;
    x_.pagetitle_t = 5;
    x_.pagelmt = kPageLines;
    x_.pg_varclear();
    report::ReportState& r = x_.state();
    const double widths[] = {70, 35, 120, 10, 70, 35, 120};
    for (long i = 0; i < kColumns; ++i) {
      r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
      r.colidx(i + 1, 2) = Value(widths[i]);
    }
    full(g.compname, "Str_Comp");
    full(trim(g.compadd1) + " " + trim(g.compadd2), "Str_Head1");
    full(g.compcity, "Str_Head1");
    x_.newline();
    full("DAY BOOK (CASH/BANK/JOURNAL)", "Str_Head1");
  }

  // One day's section; returns the balance carried forward.
  Amount day(const std::string& date, const std::vector<SideRow>& left, const std::vector<SideRow>& right,
             Amount balance) {
    date_ = date;
    dayHeading();
    // One total serves both sides, since the closing balance evens them out. Opening 100, credits
    // 50 and debits 30 close at 120: 100 + 50 on the left equals 30 + 120 on the right, so 150.
    // Opening -20, credits 50 and debits 70 close at -40: 50 + 40 equals 20 + 70, so 90.
    Amount total;
    if (!balance.isZero()) {
      const bool inHand = balance.positive();
      cell(inHand ? 1 : 5, amount(balance.magnitude()), "Lgr-No_Cell4");
      cell(inHand ? 3 : 7, Value("BALANCE B/F"), "Lgr-Str_Cell3");
      if (inHand) total += balance;
      x_.newline();
    }
    Amount credits, debits;
    for (std::size_t i = 0;; ++i) {
      // A line count of zero means a fresh page, so a day that runs over repeats its date and
      // column headings there.
      if (lines() == 0) dayHeading();
      const bool l = i < left.size(), r = i < right.size();
      if (l) side(1, left[i]);
      cell(4, Value(""), "Str_Colh2-B");
      if (r) side(5, right[i]);
      x_.newline();
      if (l) credits += left[i].amt;
      if (r) debits += right[i].amt;
      if (!l && !r) break;
    }
    balance = balance + credits - debits;
    total += credits;
    if (!balance.isZero()) {
      // The closing balance goes on the side opposite to a brought-forward one of the same sign:
      // cash in hand on the debit side, an overdrawn balance on the credit side.
      const bool inHand = balance.positive();
      cell(inHand ? 5 : 1, amount(balance.magnitude()), "Lgr-No_Cell4");
      cell(inHand ? 7 : 3, Value(" CLOSING BALANCE C/F          "), "Lgr-Str_Cell3");
      if (!inHand) total += balance.magnitude();
    }
    // Runs for a zero balance too, which leaves the closing row blank.
    x_.newline();
    cell(1, amount(total), "Lgr-No_Cell4");
    cell(3, Value("Total"), "Lgr-Str_Cell2");
    cell(4, Value(""), "Str_Colh2-B");
    cell(5, amount(total), "Lgr-No_Cell4");
    cell(7, Value("Total"), "Lgr-Str_Cell2");
    x_.newline();
    return balance;
  }

  // What follows a day: a break before the next date when asked for or
  // when the page is nearly full, else two empty rows.
  void afterDay(bool anotherFollows, bool newPage) {
    // Nearly full means 46 lines or more, as 46 + 6 reaches the limit of 52; that test applies
    // after the last date as well.
    if (anotherFollows && newPage) {
      x_.addpgbreak = true;
      x_.rowbrk(row() - 1);
    } else if (lines() + 6 >= kPageLines) {
      x_.rowbrk(row() - 1);
    } else {
      x_.newline();
      x_.newline();
    }
  }

 private:
  static Value amount(const Amount& a) { return Value(a.toNumber()); }
  long row() const { return x_.state().lastaddrow; }
  long lines() const { return x_.state().nolns; }
  void cell(long col, const Value& v, const std::string& style, long merge = 0) {
    x_.setvalue(row(), col, v, style, merge ? Value(static_cast<double>(merge)) : Value());
  }
  void full(const std::string& text, const std::string& style) {
    cell(1, Value(text), style, kColumns - 1);
    x_.newline();
  }
  // `first` is 1 for credit and 5 for debit; column 4 between them is the separator.
  void side(long first, const SideRow& s) {
    if (s.entry) cell(first, amount(s.amt), "Lgr-No_Cell2");
    cell(first + 1, Value(s.ref), "Lgr-Str_Cell2");
    cell(first + 2, Value(s.text), "Lgr-Str_Cell2");
  }
  void dayHeading() {
    cell(1, Value("D A T E  : " + c8toc(date_)), "Str_Colh2-B", kColumns - 1);
    x_.newline();
    const char* texts[] = {"AMOUNT", "Ref", "CREDIT (JAMA)", "", "AMOUNT", "Ref", "DEBIT (NAME)"};
    for (long c = 0; c < kColumns; ++c) cell(c + 1, Value(texts[c]), "Str_Colh2-B");
    x_.newline();
  }

  Session& session_;
  report::xmlobj& x_;
  // Kept from day() so that dayHeading() can print the same date again in mid-section.
  std::string date_;
};

// The printed rows of one side for one date: each entry, then its narration.
std::vector<SideRow> sideRows(const std::vector<DayBookRow>& list, const std::string& date, Narrations& narrations) {
  std::vector<SideRow> out;
  for (const DayBookRow& r : list) {
    if (r.date != date) continue;
    const std::string ref = voucherNumberText(r.vn);
    out.push_back({ref, std::string(r.name), r.amt, true});
    for (const std::string& n : narrations.of(r)) out.push_back({ref, n, Amount(), false});
  }
  return out;
}

}  // namespace

void printDayBook(Session& session, report::xmlobj& x, const DayBook& book, const DayBookPrintOptions& options) {
  Printer p(session, x);
  p.head(options.lastPageNo);
  // A date found on just one side still gets its section, and yyyymmdd text sorts in calendar
  // order. With no rows at all, only the report heading is printed.
  std::set<std::string> dates;
  for (const DayBookRow& r : book.credit) dates.emplace(r.date);
  for (const DayBookRow& r : book.debit) dates.emplace(r.date);
  Narrations narrations(session);
  Amount balance = book.opening;
  for (auto it = dates.begin(); it != dates.end(); ++it) {
    balance = p.day(*it, sideRows(book.credit, *it, narrations), sideRows(book.debit, *it, narrations), balance);
    p.afterDay(std::next(it) != dates.end(), options.newPagePerDate);
  }
}

}  // namespace orv::programs::accounts
