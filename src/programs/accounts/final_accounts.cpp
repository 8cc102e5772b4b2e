/*
 * Splits schedule totals into the two sides of a trading account, profit and loss account or
 * balance sheet, finds the result that balances them, and prints the statement side by side.
 * Totals arrive credit positive; sides() turns them into unsigned amounts, so from there on the
 * side a figure stands on carries its sign. finalAccounts() builds the figures for the screen and
 * finalAccountsPrint() fills the workbook. The print takes the lists, the trading result and the
 * date from the finished FinalAccounts but works out its own totals and result line, so a change
 * to the result rules has to be made in both.
 */
#include "programs/accounts/final_accounts.h"

#include <algorithm>

#include "lib/date.h"
#include "programs/accounts/tbal_print.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

// A blank code gives ' ', which matches no head, so such a schedule enters neither a side nor the
// trading result.
char headOf(const std::string& code) { return code.empty() ? ' ' : code[0]; }

std::string first30(const std::string& s) { return s.substr(0, 30); }

// A figure as the workbook shows it (zero becomes an empty cell).
Value cellOf(Amount a) { return Value(a.toNumber()); }

// The two lists: which schedules each side takes, by statement.
void sides(FinalAccounts& f, const std::vector<TrialSchedule>& schedules) {
  // A continue inside the switch drops the schedule from this statement, while a break goes on to
  // the push_back below. Zero totals are dropped first, so the sign test has a real side to
  // choose.
  for (const TrialSchedule& s : schedules) {
    const Amount total = s.balance;
    if (total.isZero()) continue;
    const char head = headOf(s.code);
    bool left = false;
    switch (f.statement) {
      case FinalStatement::Trading:
        if (head != 'C') continue;
        // Debits stand on the left: a total of -700 is listed as 700 on the left, one of 1000 as
        // 1000 on the right.
        left = total.debit();
        break;
      case FinalStatement::ProfitAndLoss:
        if (head != 'D') continue;
        left = total.debit();
        break;
      case FinalStatement::BalanceSheet:
        if (head != 'A' && head != 'B') continue;
        // Credit totals are liabilities, debit totals assets, whatever the head.
        left = !total.debit();
        break;
    }
    (left ? f.left : f.right).push_back({s.code, s.name, s.anex, total.magnitude(), s.ord == 0 ? 99 : s.ord});
  }
  // Schedules without a print order carry 99 by now and sort after those numbered below it. Ties
  // go to the annexure letter, where a blank one comes first, then to the name.
  auto byOrder = [](const FinalSchedule& a, const FinalSchedule& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.anex != b.anex) return a.anex < b.anex;
    return a.name < b.name;
  };
  std::stable_sort(f.left.begin(), f.left.end(), byOrder);
  std::stable_sort(f.right.begin(), f.right.end(), byOrder);
}

// The plain sum of a side's unsigned amounts. It holds no gross or net result; both callers add
// the gross amount themselves.
Amount listed(const std::vector<FinalSchedule>& side) {
  Amount sum;
  for (const FinalSchedule& s : side) sum += s.amount;
  return sum;
}

// ---- the print

constexpr long kColumns = 11;

struct PrintLine {
  bool schedule = false;
  std::string name, anex;
  Amount amount;  // a schedule's total; an account's balance signed for the side
};

// Goes through the whole account list for each schedule without an annexure letter, so accounts
// print in the order `accounts` has; the caller sorts it first.
std::vector<PrintLine> printLines(const std::vector<FinalSchedule>& side, bool debitSide,
                                  const std::vector<TrialAccount>& accounts) {
  std::vector<PrintLine> out;
  for (const FinalSchedule& s : side) {
    out.push_back({true, first30(s.name), s.anex, s.amount});
    if (!s.anex.empty()) continue;
    for (const TrialAccount& a : accounts) {
      if (a.schedule != s.code || a.balance.isZero()) continue;
      // On a debit side a balance of -500 prints as 500 and a credit balance of 200 as -200.
      const Amount balance = a.balance;
      // The side's usual balance prints positive, the opposite one negative.
      out.push_back({false, first30(a.name), "", debitSide ? -balance : balance});
    }
  }
  return out;
}

// Writes the sheet row by row through the report object. start() has to be called first, as it
// sets the page and columns and puts out the heading; after that each public method ends its own
// rows with newline(). The report is held by reference and must outlive this object.
class StatementPrint {
 public:
  StatementPrint(report::xmlobj& x, bool landscape) : x_(x), landscape_(landscape) {}

  void start(const std::string& heading, const char* leftHeading, const char* rightHeading) {
    x_.nocolums = kColumns;
    x_.colhdngrows = 2;
    x_.sh = 7;
    x_.pagetitle_f = 1;
    x_.pagetitle_t = 7;
    x_.pgorient = landscape_ ? "Landscape" : "Portrait";
    if (landscape_) {
      x_.pmt = 0.75, x_.pmb = 0.25, x_.pml = 0.65, x_.pmr = 0.25;
    } else {
      x_.pmt = 0.25, x_.pmb = 0.25, x_.pml = 0.65, x_.pmr = 0;
    }
    // Widths and headings go into the report state between this call and pg_head(); keep that
    // order.
    x_.pg_varclear();
    report::ReportState& r = x_.state();
    // Both layouts need exactly kColumns widths: five for a side, one for the separator, five for
    // the other side. Portrait narrows the annexure column to 1 and leaves its heading blank.
    const std::vector<double> widths = landscape_
                                           ? std::vector<double>{40, 145, 70, 40, 65, 10, 40, 145, 70, 40, 65}
                                           : std::vector<double>{9, 110, 60, 1, 60, 9, 9, 110, 60, 1, 60};
    for (std::size_t i = 0; i < widths.size(); ++i) {
      r.colidx(static_cast<long>(i + 1), 1) = Value(static_cast<double>(i + 1));
      r.colidx(static_cast<long>(i + 1), 2) = Value(widths[i]);
    }
    r.hdng = heading;
    r.colhdng1[1] = leftHeading;
    r.colhdngs1[1] = "Str_Colh2-B,4";
    r.colhdngs1[6] = "Str_Colh2-LR";
    r.colhdng1[7] = rightHeading;
    r.colhdngs1[7] = "Str_Colh2-B,4";
    // The base is the column before a side: 0 reaches columns 1, 4 and 5, and 6 reaches 7, 10 and
    // 11.
    for (long base : {0L, 6L}) {
      r.colhdng2[base + 1] = "PARTICULARS";
      r.colhdngs2[base + 1] = "Str_Colh2-B,2";
      r.colhdng2[base + 4] = landscape_ ? "ANNEX" : "";
      r.colhdng2[base + 5] = "AMOUNT";
    }
    r.colhdngs2[6] = "Str_Colh2-LR";
    x_.pg_head();
  }

  // A label across the side's first four columns and its amount in the fifth.
  void resultRow(const std::string& label, Amount amount, bool left) {
    const long base = left ? 1 : 7;
    separator();
    cell(base, Value(label), "Str_Ar-B-10-Box", 3);
    cell(base + 4, cellOf(amount), "Str_Ar-B-10-Box");
    x_.newline();
  }

  // The loop runs one round past the longer list: sides of 5 and 3 lines give six rows, the last
  // with only the separator. Two empty sides still give that one row.
  void sideBySide(const std::vector<PrintLine>& left, const std::vector<PrintLine>& right) {
    const std::size_t rows = std::max(left.size(), right.size());
    for (std::size_t i = 0; i <= rows; ++i) {
      if (i < left.size()) line(left[i], 1);
      separator();
      if (i < right.size()) line(right[i], 7);
      x_.newline();
    }
  }

  // One figure closes both sides, which holds because the caller has already put the result row on
  // the smaller side.
  void totalRow(Amount total) {
    for (long c : {1L, 2L, 3L, 4L, 7L, 8L, 9L, 10L}) cell(c, Value(""), "Str_Colh2-B");
    cell(5, cellOf(total), "No_Colh1-B");
    separator();
    cell(11, cellOf(total), "No_Colh1-B");
    x_.newline();
  }

 private:
  // Read again for each cell, so both sides and the separator of a row must be written before
  // newline().
  long row() const { return x_.state().lastaddrow; }
  // `merge` counts the columns joined to the right of `col`: 3 from column 1 covers columns 1 to
  // 4, and 0 joins none.
  void cell(long col, const Value& v, const std::string& style, long merge = 0) {
    x_.setvalue(row(), col, v, style, merge ? Value(static_cast<double>(merge)) : Value());
  }
  void separator() { cell(6, Value(""), "Str_Colh2-LR"); }
  void line(const PrintLine& l, long base) {
    if (l.schedule) {
      cell(base, Value(l.name), "Str_Ar-B-10-Box", 2);
      cell(base + 3, Value(l.anex), "Str_Ar-B-10-Box");
      cell(base + 4, cellOf(l.amount), "Str_Ar-B-10-Box");
    } else {
      cell(base + 1, Value(l.name), "Lgr-Str_Cell2");
      cell(base + 2, cellOf(l.amount), "Lgr-No_Cell2");
    }
  }

  report::xmlobj& x_;
  bool landscape_;
};

}  // namespace

// The order matters: "B" on the left with "A" on the right gives nullopt.
std::optional<FinalStatement> statementOfHeads(const std::string& left, const std::string& right) {
  if (left == "C" && right == "C") return FinalStatement::Trading;
  if (left == "D" && right == "D") return FinalStatement::ProfitAndLoss;
  if (left == "A" && right == "B") return FinalStatement::BalanceSheet;
  return std::nullopt;
}

std::string headingWord(FinalStatement statement) {
  switch (statement) {
    case FinalStatement::Trading: return "TRADING A/C";
    case FinalStatement::ProfitAndLoss: return "PROFIT & LOSS A/C";
    case FinalStatement::BalanceSheet: return "BALANCE SHEET";
  }
  return {};
}

std::string statementHeading(FinalStatement statement, const std::string& asOn) {
  // Before any build there is no date to show.
  return headingWord(statement) + " AS ON " + (trim(asOn).empty() ? std::string() : c8toc(asOn));
}

FinalAccounts finalAccounts(FinalStatement statement, const std::vector<TrialSchedule>& schedules,
                            const std::string& asOn) {
  FinalAccounts f;
  f.statement = statement;
  f.asOn = asOn;
  sides(f, schedules);
  // The trading result counts every schedule of head "C", whichever
  // statement this is (the profit and loss account brings it in).
  for (const TrialSchedule& s : schedules)
    if (headOf(s.code) == 'C') f.trading += s.balance;
  Amount l = listed(f.left), r = listed(f.right);
  switch (statement) {
    case FinalStatement::Trading:
      // The result stands on the smaller side: 700 left and 1000 right give a gross profit of 300
      // on the left. Equal sides fall to a gross loss of 0 on the right.
      f.result = r - l > Amount() ? FinalResult{"GROSS PROFIT", r - l, true} : FinalResult{"GROSS LOSS", l - r, false};
      break;
    case FinalStatement::ProfitAndLoss:
      // The gross amount has to join its side before the net result is taken: with a trading
      // result of -200, the left grows by 200 first.
      if (f.trading < Amount()) {
        f.gross = {"GROSS LOSS", -f.trading, true};
        l += -f.trading;
      } else {
        f.gross = {"GROSS PROFIT", f.trading, false};
        r += f.trading;
      }
      f.result = r - l > Amount() ? FinalResult{"NET PROFIT", r - l, true} : FinalResult{"NET LOSS", l - r, false};
      break;
    case FinalStatement::BalanceSheet:
      // Left 900 against right 1000 puts a difference of 100 on the left.
      f.result = l - r < Amount() ? FinalResult{"DIFFERENCE IN BALANCE SHEET", r - l, true}
                                  : FinalResult{"DIFFERENCE IN BALANCE SHEET", l - r, false};
      break;
  }
  // These totals leave out f.result; adding its amount to its side brings that side up to f.total.
  f.leftTotal = l;
  f.rightTotal = r;
  f.total = std::max(l, r);
  return f;
}

FinalAccounts finalAccounts(Session& session, FinalStatement statement) {
  return finalAccounts(statement, trialSchedules(session), statementDate(session));
}

void finalAccountsPrint(report::xmlobj& x, const FinalAccounts& f, const std::vector<TrialAccount>& stored,
                        bool landscape) {
  // A copy, so that the caller's list keeps its order.
  std::vector<TrialAccount> accounts = stored;
  std::stable_sort(accounts.begin(), accounts.end(),
                   [](const TrialAccount& a, const TrialAccount& b) { return a.code < b.code; });
  const bool balanceSheet = f.statement == FinalStatement::BalanceSheet;
  StatementPrint p(x, landscape);
  p.start(statementHeading(f.statement, f.asOn), balanceSheet ? "LIABILITIES" : "DEBIT",
          balanceSheet ? "ASSETS" : "CREDIT");
  Amount lp = listed(f.left), rp = listed(f.right);
  // The gross line is written before the two lists and so heads the statement. lp and rp take it
  // in as finalAccounts() does, which keeps lp - rp equal to leftTotal - rightTotal.
  if (f.statement == FinalStatement::ProfitAndLoss) {
    // A trading result of exactly 0 prints as a gross loss with no amount.
    if (f.trading > Amount()) {
      p.resultRow("GROSS PROFIT", f.trading, false);
      rp += f.trading;
    } else {
      p.resultRow("GROSS LOSS", -f.trading, true);
      lp += -f.trading;
    }
  }
  // The debit sides (left of trading and profit and loss, right of the
  // balance sheet) show an account's balance negated.
  p.sideBySide(printLines(f.left, !balanceSheet, accounts), printLines(f.right, balanceSheet, accounts));
  // A positive difference means the left is larger, so the line goes on the right: 1200 against
  // 1000 in profit and loss prints a net loss of 200 there. Equal sides print no result line.
  const Amount d = lp - rp;
  if (!d.isZero()) {
    const char* label = f.statement == FinalStatement::Trading
                            ? (d > Amount() ? "GROSS LOSS" : "GROSS PROFIT")
                        : f.statement == FinalStatement::ProfitAndLoss ? (d > Amount() ? "NET LOSS" : "NET PROFIT")
                                                                       : "DIFFERENCE IN BALANCE SHEET";
    p.resultRow(label, d.magnitude(), d < Amount());
  }
  p.totalRow(std::max(lp, rp));
}

}  // namespace orv::programs::accounts
