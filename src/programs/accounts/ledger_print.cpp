/*
 * Prints account statements into a report::xmlobj workbook, either in one list with running
 * balances or with credits on the left and debits on the right. ledgerPrintAccounts picks and
 * sorts the accounts; ledgerPrint chooses which of them to print and drives one Statement, calling
 * heading once and then account for each. account takes its figures from accountLedger and passes
 * them to singleBlock or doubleBlock. The current row and line count live in the writer's state,
 * so rows must be written strictly from top to bottom.
 */
#include "programs/accounts/ledger_print.h"

#include <algorithm>

#include "data/company_globals.h"
#include "lib/date.h"
#include "programs/accounts/closing_caption.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

// Given to the writer as its page limit, and used by account to see whether a block still has room
// to begin.
constexpr long kPageLines = 55;

// Drops the sign; the side is shown by the column or by Dr and Cr.
Value magnitude(Paise p) { return Value(rupees(p.magnitude())); }

// Keeps the session, the writer and the options by reference, so all three must outlive it.
class Statement {
 public:
  Statement(Session& session, report::xmlobj& x, const LedgerPrintOptions& o)
      : session_(session), x_(x), o_(o), columns_(o.doubleColumn ? 7 : 9) {}

  void heading() {
    const data::CompanyGlobals& g = data::companyGlobals(session_);
    // Blank confirmation texts are left out before counting, because the count goes into the
    // number of title rows.
    std::vector<std::string> confirmations;
    if (o_.confirmation)
      for (const std::string* c : {&g.CONFIRM1, &g.CONFIRM2, &g.CONFIRM3, &g.CONFIRM4, &g.CONFIRM5, &g.CONFIRM6})
        if (!trim(*c).empty()) confirmations.push_back(*c);
    const long n = static_cast<long>(confirmations.size());
    // Must equal the rows written below: five for company, address, city, blank and period, plus
    // one or two of column headings. Confirmation adds its caption and n texts, so the double
    // layout with two texts has 7 + 1 + 2 = 10.
    const long titleRows = (o_.doubleColumn ? 7 : 6) + (o_.confirmation ? 1 + n : 0);
    x_.nocolums = columns_;
    x_.pagelmt = kPageLines;
    x_.ar = 4;
    x_.pml = 1;
    x_.pmr = 0;
    // Page numbers carry on from the last page already used.
    x_.frstpg = o_.lastPageNo + 1;
    x_.sh = titleRows;
    x_.pagetitle_f = 1;
    x_.pagetitle_t = titleRows;
    x_.colhdngrows = o_.doubleColumn ? 2 : 1;
    x_.pg_varclear();
    report::ReportState& r = x_.state();
    // One width for each column, so the lists must keep 7 and 9 entries in step with columns_.
    const std::vector<double> widths = o_.doubleColumn ? std::vector<double>{35, 135, 63, 8, 35, 135, 63}
                                                       : std::vector<double>{40, 20, 45, 45, 45, 70, 70, 70, 20};
    for (std::size_t i = 0; i < widths.size(); ++i) {
      r.colidx(static_cast<long>(i + 1), 1) = Value(static_cast<double>(i + 1));
      r.colidx(static_cast<long>(i + 1), 2) = Value(widths[i]);
    }
    // ledgerPrint sets g.frmto before it calls heading; in the other order the title would show
    // whatever period the globals still held.
    const std::string period = "ACCOUNT STATEMENT " + g.frmto;
    full(g.compname, "Str_Comp");
    full(trim(g.compadd1) + " " + trim(g.compadd2), "Str_Head1");
    full(g.compcity, "Str_Head1");
    x_.newline();
    if (o_.confirmation) {
      full(":: CONFIRMATION OF ACCOUNT ::", "Str_Head1");
      for (const std::string& c : confirmations) full(c, "Str_Cell1");
      full(period, "Str_Cell1");
    } else {
      full(period, "Str_Head1");
    }
    if (o_.doubleColumn) {
      // The last argument counts the extra columns merged in: 2 from column 1 covers 1 to 3,
      // column 4 is the gap, and 2 from column 5 covers 5 to 7.
      cell(1, Value("CREDIT (JAMA)"), "Str_Colh2-B", 2);
      cell(4, Value(""), "Str_Colh2-B");
      cell(5, Value("DEBIT (NAME)"), "Str_Colh2-B", 2);
      x_.newline();
      const char* texts[] = {"DATE", "PARTICULARS", "AMOUNT", "", "DATE", "PARTICULAR", "AMOUNT"};
      for (int c = 0; c < 7; ++c) cell(c + 1, Value(texts[c]), "Str_Colh2-B");
      x_.newline();
    } else {
      cell(1, Value("DATE"), "Str_Colh2-B");
      cell(2, Value(""), "Str_Colh2-B");
      cell(3, Value("PARTICULARS"), "Str_Colh2-B", 2);
      const char* texts[] = {"Dr AMOUNT", "Cr AMOUNT", "BALANCE", "C/D"};
      for (int c = 0; c < 4; ++c) cell(6 + c, Value(texts[c]), "Str_Colh2-B");
      x_.newline();
    }
  }

  // Writes the account's block; false when it has nothing to print.
  bool account(const LedgerPrintAccount& a) {
    const AccountLedger l = accountLedger(session_, {a.code, o_.from, o_.to, o_.branch}, o_.temporary);
    // An account without rows in the period is still printed when it has an opening balance.
    if (l.opening.isZero() && l.lines.empty()) return false;
    // Kept in a member because endRow repeats it at the top of a page begun in the middle of the
    // block.
    nameLine_ = a.name;
    if (o_.addressPrint) {
      if (!a.add1.empty()) nameLine_ += ",  " + a.add1;
      if (!a.city.empty()) nameLine_ += ", " + a.city;
    }
    // From 53 lines on, the block starts on a new page, so that the name does not stand alone at
    // the foot. row() is the row about to be written, hence the break at row() - 1.
    if (lines() + 2 >= kPageLines) x_.rowbrk(row() - 1);
    if (o_.doubleColumn)
      doubleBlock(a, l);
    else
      singleBlock(a, l);
    // Near the foot of the page a break takes the place of the two blank rows between accounts.
    if (lines() + 2 >= kPageLines) {
      x_.rowbrk(row() - 1);
    } else {
      x_.newline();
      x_.newline();
    }
    return true;
  }

  long row() const { return x_.state().lastaddrow; }
  long lines() const { return x_.state().nolns; }

 private:
  void cell(long col, const Value& v, const std::string& style, long merge = 0) {
    x_.setvalue(row(), col, v, style, merge ? Value(static_cast<double>(merge)) : Value());
  }
  void full(const std::string& text, const std::string& style) {
    cell(1, Value(text), style, columns_ - 1);
    x_.newline();
  }
  // Ends a row of a block; a page the writer has just begun by line count
  // starts with the account's name line again.
  void endRow() {
    x_.newline();
    if (lines() == 0) nameRow();
  }
  // Calls endRow, which can call back here; this ends once the line count after the name row is no
  // longer 0.
  void nameRow() {
    cell(1, Value(nameLine_), "Lgr-Str_Head1", columns_ - 1);
    endRow();
  }

  void singleBlock(const LedgerPrintAccount& a, const AccountLedger& l) {
    nameRow();
    Paise debits, credits;
    if (!l.opening.isZero()) {
      const bool debit = l.opening.negative();
      cell(1, Value(c8toc(o_.from)), "Lgr-Str_Cell2");
      cell(2, Value(debit ? "To" : "By"), "Lgr-Str_Cell2");
      cell(3, Value("OPENING BALANCE B/F"), "Lgr-Str_Cell3", 2);
      // A debit opening goes to column 6, a credit one to column 7, and it counts in that side's
      // total.
      cell(debit ? 6 : 7, magnitude(l.opening), "Lgr-No_Cell4");
      cell(8, magnitude(l.opening), "Lgr-No_Cell4");
      cell(9, Value(debit ? "Dr" : "Cr"), "Lgr-Str_Cell2");
      (debit ? debits : credits) += debit ? -l.opening : l.opening;
      endRow();
    }
    for (const LedgerLine& line : l.lines) {
      // A zero amount is worded "By" but fills neither amount column.
      const bool debit = line.amt.negative();
      cell(1, Value(c8toc(line.date)), "Lgr-Str_Cell2");
      cell(2, Value(debit ? "To" : "By"), "Lgr-Str_Cell2");
      cell(3, Value(line.desa), "Lgr-Str_Cell2", 2);
      if (debit) cell(6, magnitude(line.amt), "Lgr-No_Cell2");
      if (line.amt.positive()) cell(7, magnitude(line.amt), "Lgr-No_Cell2");
      cell(8, line.bal.isZero() ? Value("Nil") : magnitude(line.bal), "Lgr-No_Cell2");
      cell(9, Value(line.bal.negative() ? "Dr" : line.bal.positive() ? "Cr" : ""), "Lgr-Str_Cell2");
      (debit ? debits : credits) += debit ? -line.amt : line.amt;
      endRow();
      // Each further narration that is not empty gets a row of its own, without date or amounts.
      for (const std::string* more : {&line.desb, &line.des3, &line.des4})
        if (!more->empty()) {
          cell(3, Value(*more), "Lgr-Str_Cell2", 2);
          endRow();
        }
    }
    const Paise c = l.closing;
    if (!c.isZero()) {
      cell(3, Value(closingCaption(a.schedule)), "Lgr-Str_Cell3", 2);
      // The closing goes on the side opposite to its sign so that both columns add up alike.
      // Credits of 100.00 and debits of 30.00 close at 70.00 Cr, printed under debits.
      cell(c.positive() ? 6 : 7, magnitude(c), "Lgr-No_Cell4");
      cell(8, magnitude(c), "Lgr-No_Cell4");
      cell(9, Value(c.negative() ? "Dr" : "Cr"), "Lgr-Str_Cell2");
      endRow();
    } else {
      // No row is ended here: with a zero closing, the totals below go into this same row.
      cell(1, Value(""), "Lgr-Str_Cell2");
      cell(2, Value(""), "Lgr-Str_Cell2");
    }
    // The larger side equals the smaller one plus the closing balance, so one figure serves both
    // columns: 100.00 against 30.00 + 70.00 prints 100.00 twice.
    const Paise total = std::max(debits, credits);
    cell(6, Value(rupees(total)), "Lgr-No_Cell4");
    cell(7, Value(rupees(total)), "Lgr-No_Cell4");
    endRow();
    if (o_.confirmation) {
      const std::string& company = data::companyGlobals(session_).compname;
      cell(1, Value("Remarks if any..."), "Str_Cell1", 3);
      endRow();
      for (int i = 0; i < 3; ++i) endRow();
      cell(1, Value("I/We do hereby confirm, the above statement of account."), "Str_Cell1", 4);
      cell(6, Value("For " + company), "Str_Cell7", 3);
      endRow();
      endRow();
      endRow();
      cell(6, Value("Authorised Signatory"), "Str_Cell7", 3);
      endRow();
    }
  }

  // One printed row of one side. Further narrations repeat the date and key of their line with a
  // zero amount, which leaves the totals unchanged.
  struct SideRow {
    std::string date, unq, text;
    Paise amount;
    bool opening = false;
  };

  void doubleBlock(const LedgerPrintAccount& a, const AccountLedger& l) {
    nameRow();
    std::vector<SideRow> credit, debit;
    // The key "OPB" differs from the 9-character ledger keys, so a first line dated on the From
    // date still shows its date.
    if (!l.opening.isZero())
      (l.opening.positive() ? credit : debit).push_back({o_.from, "OPB", "OPENING BALANCE B/F", l.opening, true});
    for (const LedgerLine& line : l.lines) {
      // Only amounts above zero go to the credit side; a zero amount falls to the debit side.
      std::vector<SideRow>& side = line.amt.positive() ? credit : debit;
      side.push_back({line.date, line.unq, line.desa, line.amt, false});
      for (const std::string* more : {&line.desb, &line.des3, &line.des4})
        if (!more->empty()) side.push_back({line.date, line.unq, *more, Paise(), false});
    }
    Paise creditTotal, debitTotal;
    for (const SideRow& s : credit) creditTotal += s.amount;
    // Debit amounts are negative, so subtracting them gives a positive total.
    for (const SideRow& s : debit) debitTotal -= s.amount;
    // The sides are filled independently and share rows only by position; the shorter one leaves
    // its cells unwritten.
    const std::size_t rows = std::max(credit.size(), debit.size());
    for (std::size_t i = 0; i < rows; ++i) {
      auto put = [&](const std::vector<SideRow>& side, long base) {
        if (i >= side.size()) return;
        const SideRow& s = side[i];
        // The date is left blank when the row above on the same side has the same date and key, as
        // with further narrations.
        const bool repeat = i > 0 && side[i - 1].date == s.date && side[i - 1].unq == s.unq;
        const std::string text = s.opening ? "Lgr-Str_Cell3" : "Lgr-Str_Cell2";
        cell(base, Value(repeat ? std::string() : c8toc8(s.date)), text);
        cell(base + 1, Value(s.text), text);
        cell(base + 2, magnitude(s.amount), s.opening ? "Lgr-No_Cell4" : "Lgr-No_Cell2");
      };
      put(credit, 1);
      put(debit, 5);
      endRow();
    }
    const Paise c = l.closing;
    // Put opposite to its sign to balance the sides: credits of 100.00 and debits of 130.00 leave
    // 30.00 on the credit side, and both totals read 130.00.
    if (c.positive()) {
      cell(6, Value(closingCaption(a.schedule)), "Lgr-Str_Cell3");
      cell(7, magnitude(c), "Lgr-No_Cell4");
    } else if (c.negative()) {
      cell(2, Value(closingCaption(a.schedule)), "Lgr-Str_Cell3");
      cell(3, magnitude(c), "Lgr-No_Cell4");
    }
    endRow();
    // The sign of the closing tells which side is larger; at zero both totals are equal and either
    // would do.
    const Paise total = c.negative() ? debitTotal : creditTotal;
    cell(3, magnitude(total), "Lgr-No_Cell4");
    cell(7, magnitude(total), "Lgr-No_Cell4");
    endRow();
    if (o_.confirmation) {
      const std::string& company = data::companyGlobals(session_).compname;
      cell(1, Value("Remarks if any..."), "Str_Cell1", 2);
      endRow();
      endRow();
      endRow();
      cell(4, Value("For " + company), "Str_Cell7", 3);
      endRow();
      cell(1, Value("I/We confirm, the above."), "Str_Cell1", 4);
      endRow();
      endRow();
      endRow();
      cell(5, Value("Authorised Signatory"), "Str_Cell7", 2);
      endRow();
    }
  }

  Session& session_;
  report::xmlobj& x_;
  const LedgerPrintOptions& o_;
  long columns_;
  std::string nameLine_;
};

}  // namespace

std::vector<LedgerPrintAccount> ledgerPrintAccounts(Session& session, const std::string& schedule, bool byCity) {
  std::vector<LedgerPrintAccount> out;
  engine::Table& accounts = companyTable(session, "mas");
  KeepPlace keep(accounts);
  accounts.setOrder("");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    LedgerPrintAccount a;
    a.code = accounts.trimmed("code");
    if (isBookAccount(a.code)) continue;
    a.schedule = accounts.trimmed("f_msch");
    // An empty schedule takes the accounts of every schedule.
    if (!schedule.empty() && a.schedule != schedule) continue;
    a.name = accounts.trimmed("name");
    a.add1 = accounts.trimmed("add1");
    a.city = accounts.trimmed("city");
    out.push_back(std::move(a));
  }
  // The other field breaks ties, and accounts equal in both name and city stay in the order they
  // were read.
  std::stable_sort(out.begin(), out.end(), [byCity](const LedgerPrintAccount& a, const LedgerPrintAccount& b) {
    if (byCity) return a.city != b.city ? a.city < b.city : a.name < b.name;
    return a.name != b.name ? a.name < b.name : a.city < b.city;
  });
  return out;
}

LedgerPrintResult ledgerPrint(Session& session, report::xmlobj& x, const LedgerPrintOptions& o,
                              const std::vector<LedgerPrintAccount>& accounts, long current) {
  LedgerPrintResult result;
  data::CompanyGlobals& g = data::companyGlobals(session);
  // Written into the company globals, where heading reads it, so it has to come before the
  // heading.
  g.frmto = "From :" + c8toc(o.from) + " To:" + c8toc(o.to);
  const long count = static_cast<long>(accounts.size());
  // Finds the first account to print at or after i: a ticked one under multiSelect, otherwise
  // simply i. `count` means none is left.
  auto nextFrom = [&](long i) {
    for (long k = i; k < count; ++k)
      if (!o.multiSelect || accounts[static_cast<std::size_t>(k)].ticked) return k;
    return count;
  };
  // Multi-select starts at the first ticked account and ignores `current`; otherwise a `current`
  // outside the list falls back to 0.
  long i = o.multiSelect ? nextFrom(0) : (current >= 0 && current < count ? current : 0);
  Statement statement(session, x, o);
  statement.heading();
  // Set as soon as the heading is written, and taken back below when a single requested account
  // has nothing to print.
  result.workbook = true;
  while (i < count) {
    const bool printed = statement.account(accounts[static_cast<std::size_t>(i)]);
    const long next = nextFrom(i + 1);
    if (!printed && !o.allAccounts) {
      // Points to the account for the next call, staying on this one at the end of the list: with
      // three accounts and i = 2, next is 3 and nextIndex stays 2.
      result.nextIndex = next < count ? next : i;
      result.workbook = false;
      session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
      return result;
    }
    if (printed) {
      ++result.printed;
      result.lastRow = statement.row() - 1;
    }
    if (!o.allAccounts) {
      result.nextIndex = next < count ? next : i;
      break;
    }
    if (next >= count) break;
    // Tested between accounts only, so no account's block is cut short and the sheet may run past
    // the limit by part of one block.
    if (statement.row() > o.rowLimit) {
      long left = 0;
      // Counts the accounts not reached, stepping over unticked ones: without multi-select, next =
      // 5 and count = 8 give 3.
      for (long k = next; k < count; k = nextFrom(k + 1)) ++left;
      const std::string note = report::rowLimitText(statement.row() - 1, left, "account", "accounts");
      x.setvalue(statement.row(), 1, Value(note), "Str_Cell1", Value(static_cast<double>(x.nocolums - 1)));
      x.newline();
      result.lastRow = statement.row() - 1;
      session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
      break;
    }
    result.nextIndex = next;
    // Reached only when another account follows, so the last one gets no break here; an account
    // that printed nothing adds none either.
    if (o.newPagePerAccount && printed) {
      x.addpgbreak = true;
      x.rowbrk(statement.row() - 1);
    }
    i = next;
  }
  return result;
}

}  // namespace orv::programs::accounts
