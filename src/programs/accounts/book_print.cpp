/*
 * Prints a cash or bank book in three styles, and registers of its receipts, its payments and its
 * transfers with other books. Each print function takes the rows from posting::bookRows, keeps
 * those of the period, sets columns and headings, and then writes line by line through Sheet,
 * which wraps the report writer's shared state. A positive amount is a receipt and a negative one
 * a payment throughout. The single-column and plain styles follow the rows as they come, while the
 * double-column style first has doubleColumnBook arrange them into balanced days.
 */
#include "programs/accounts/book_print.h"

#include <algorithm>
#include <unordered_map>

#include "data/company_globals.h"
#include "lib/date.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;
using posting::BookNarration;
using posting::BookRow;

struct Particulars {
  std::string name, add1, add2, city;
};

// The account master by code, the name cut to the 30 characters a book
// prints. An account the master lacks is named by its code.
class AccountNames {
 public:
  // The whole master is read up front, so that a print needs one pass over it and not a search for
  // each row; emplace keeps the first of two rows with the same code.
  explicit AccountNames(Session& session) {
    engine::Table& mas = companyTable(session, "mas");
    KeepPlace keep(mas);
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      const engine::Record r = mas.record();
      byCode_.emplace(r.trimmed("code"), Particulars{r.trimmed("name").substr(0, 30), r.trimmed("add1"),
                                                     r.trimmed("add2"), r.trimmed("city")});
    }
  }
  Particulars of(const std::string& code) const {
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? Particulars{code, "", "", ""} : it->second;
  }
  // A special account's name; empty when the company has not set it.
  std::string special(const std::string& code) const {
    const std::string c = trim(code);
    if (c.empty()) return "";
    const auto it = byCode_.find(c);
    return it == byCode_.end() ? "" : it->second.name;
  }
  bool has(const std::string& code) const { return byCode_.count(code) != 0; }

 private:
  std::unordered_map<std::string, Particulars> byCode_;
};

std::string bookName(Session& session, const std::string& book) {
  engine::Table& bk = companyTable(session, "bk");
  KeepPlace keep(bk);
  bk.setOrder("");
  for (bk.goTop(); !bk.eof(); bk.skip())
    if (bk.record().trimmed("code") == trim(book)) return bk.record().trimmed("name");
  return "";
}

bool isCashBook(const std::string& book) { return !book.empty() && book[0] == 'C'; }
// Dates are texts with the year first, so the first six characters are the year and month, and two
// dates compare in order as plain texts.
bool sameMonth(const std::string& a, const std::string& b) { return a.substr(0, 6) == b.substr(0, 6); }
Value number(const Amount& a) { return Value(a.toNumber()); }
Value magnitude(const Amount& a) { return Value(a.magnitude().toNumber()); }

std::string periodText(const std::string& from, const std::string& to) {
  return "From: " + c8toc(from) + " To: " + c8toc(to);
}

// The writer of one report: column headings, lines, total lines and the
// row limit's note.
class Sheet {
 public:
  explicit Sheet(report::xmlobj& x) : x_(x) {}

  void columns(const std::vector<std::string>& headings, const std::vector<double>& widths) {
    report::ReportState& r = x_.state();
    for (std::size_t i = 0; i < headings.size(); ++i) r.colhdng1[static_cast<long>(i + 1)] = headings[i];
    for (std::size_t i = 0; i < widths.size(); ++i) {
      r.colidx(static_cast<long>(i + 1), 1) = Value(static_cast<double>(i + 1));
      r.colidx(static_cast<long>(i + 1), 2) = Value(widths[i]);
    }
  }
  void line(const std::vector<Value>& values) { write(values, false); }
  void total(const std::vector<Value>& values) { write(values, true); }
  void blank() { write({}, false); }
  // A cell of the current row; end() moves to the next row.
  void cell(long col, const Value& v, const std::string& style) { x_.setvalue(row(), col, v, style); }
  void end() { x_.newline(); }
  long row() const { return x_.state().lastaddrow; }
  bool past(long lastRow) const { return row() > lastRow; }

 private:
  // Puts the values into the report's current-row state and has it printed. That state outlives
  // the call, so both maps are cleared first, or a short line could show cells of the line before;
  // a vector shorter than the columns leaves the rest unset.
  void write(const std::vector<Value>& values, bool totals) {
    report::ReportState& r = x_.state();
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
    r.nolnprint = 1;
    if (totals)
      x_.pg_ftline();
    else
      x_.pg_line();
  }
  report::xmlobj& x_;
};

// The note and the message of a print stopped at its last row.
void stopped(Session& session, Sheet& sheet, long column, long lastRow, long leftOut) {
  if (leftOut <= 0) return;
  const std::string note = report::rowLimitText(lastRow, leftOut, "entry", "entries");
  // The note goes into the last cell of a row of `column` cells, so `column` must be at least 1;
  // callers pass the column of the particulars.
  std::vector<Value> row(static_cast<std::size_t>(column));
  row.back() = Value(note);
  sheet.line(row);
  session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
}

// The report writer's settings of each style; the properties not named here
// are left at the writer's defaults by every style.
void setUp(report::xmlobj& x, long columns, long headingRows, double leftMargin, bool autofit, long lastPageNo) {
  x.nocolums = columns;
  x.colhdngrows = headingRows;
  // The title block is six rows plus the column heading rows: 7 with one heading row, 8 with two.
  x.sh = 6 + headingRows;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6 + headingRows;
  x.pml = leftMargin;
  x.autofit = autofit;
  // Page numbers carry on from an earlier print: with lastPageNo 12 this one starts at 13.
  x.frstpg = lastPageNo + 1;
  x.pg_varclear();
}

std::vector<std::string> subLines(const Particulars& p, const BookNarration& narration, bool withAddress) {
  std::vector<std::string> out;
  if (withAddress) {
    if (!p.add1.empty()) out.push_back(p.add1);
    if (!p.add2.empty()) out.push_back(p.add2);
  }
  if (!p.city.empty()) out.push_back(p.city);
  for (const std::string& n : narration)
    if (!n.empty()) out.push_back(n);
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

std::string rightAligned(std::int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The narrations of a print's rows, read a block of rows at a time as the
// print reaches them: a print stopped at its last row reads no further.
class NarrationsAhead {
 public:
  NarrationsAhead(Session& session, const std::vector<BookRow>& rows) : session_(session), rows_(rows) {}
  // Answers from the loaded block, or loads a new one that begins at i: 40000 rows read in order
  // take three loads, at 0, 16384 and 32768. The first call loads too, as the block starts empty.
  // The index must lie within the rows, the rows must not change while the object lives, and the
  // reference returned holds only until a later call loads another block.
  const BookNarration& of(std::size_t i) {
    if (i < first_ || i >= first_ + block_.size()) {
      constexpr std::size_t kBlock = 16384;
      first_ = i;
      const std::size_t count = std::min(kBlock, rows_.size() - i);
      block_ = posting::bookNarrations(session_, std::span<const BookRow>(rows_).subspan(i, count));
    }
    return block_[i - first_];
  }

 private:
  Session& session_;
  const std::vector<BookRow>& rows_;
  std::size_t first_ = 0;
  std::vector<BookNarration> block_;
};

// ---- the styles

struct Print {
  Session& session;
  report::xmlobj& x;
  const BookPrintOptions& o;
  const AccountNames& names;
  Sheet sheet;
};

// Writes each row as a small journal: the entry with the running balance, its address and
// narration lines, then separate lines for discount and commission, a blank line, and a total at
// the end of each month. The row limit is tested between rows, so an entry once begun is written
// whole, even beyond the last row.
void singleColumn(Print& p, const std::vector<BookRow>& rows, const Amount& opening) {
  NarrationsAhead narrations(p.session, rows);
  const data::CompanyGlobals& g = data::companyGlobals(p.session);
  const std::string discountName = p.names.special(g.cddisc), commissionName = p.names.special(g.cdcomm);
  Sheet& s = p.sheet;
  s.line({Value(), Value(), Value("Opening Balance ..."), Value(), Value(), magnitude(opening),
          Value(balanceSide(opening))});
  Amount monthReceipts, monthPayments;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (s.past(p.o.lastRow)) {
      stopped(p.session, s, 3, p.o.lastRow, static_cast<long>(rows.size() - i));
      return;
    }
    const BookRow& r = rows[i];
    const bool receipt = r.amt.positive();
    // A row without an amount prints no entry but still goes on to the month check below: it may
    // be the last row of its month, and the month's total would be missed if it were skipped
    // outright.
    if (!r.amt.isZero()) {
      const Particulars a = p.names.of(r.account);
      const Value received = receipt ? number(r.amt) : Value();
      const Value paid = receipt ? Value() : number(r.amt.magnitude() - r.commi);
      s.line({Value(c8toc(r.date)), Value(receipt ? "To" : "By"), Value(a.name), received, paid, magnitude(r.bal),
              Value(balanceSide(r.bal))});
      for (const std::string& l : subLines(a, narrations.of(i), p.o.withAddress)) s.line({Value(), Value(), Value(l)});
      // A discount is written on both sides, once against the account and once against the
      // discount account, so the pair cancels out and the balance is not touched.
      if (!r.disc.isZero()) {
        if (receipt) {
          s.line({Value(), Value("To"), Value(a.name), number(r.disc)});
          s.line({Value(), Value(), Value("Being discount given.")});
          s.line({Value(), Value("By"), Value(discountName), Value(), magnitude(r.disc)});
        } else {
          s.line({Value(), Value("By"), Value(a.name), Value(), number(r.disc)});
          s.line({Value(), Value(), Value("Being discount taken.")});
          s.line({Value(), Value("To"), Value(discountName), number(r.disc)});
        }
      }
      if (!receipt && !r.commi.isZero()) {
        s.line({Value(), Value("By"), Value(commissionName), Value(), number(r.commi)});
        s.line({Value(), Value(), Value("Commission Charge")});
      }
    }
    s.blank();
    // The month's sums take the row's full amount, commission included, and leave out the discount
    // pairs, so the totals printed can be less than the sum of the lines above.
    if (receipt)
      monthReceipts += r.amt;
    else
      monthPayments += r.amt.magnitude();
    if (i + 1 == rows.size() || !sameMonth(rows[i + 1].date, r.date)) {
      s.total({Value(), Value(), Value("Total Transaction"), number(monthReceipts), number(monthPayments)});
      s.blank();
      monthReceipts = monthPayments = Amount();
    }
  }
}

// Writes one line a row, with name and address joined in one cell and the four narrations in
// another. A payment shows its full amount, with no separate lines for commission or discount.
void plain(Print& p, const std::vector<BookRow>& rows, const Amount& opening) {
  NarrationsAhead narrations(p.session, rows);
  Sheet& s = p.sheet;
  s.line({Value(), Value(), Value("Opening Balance ..."), Value(), Value(), Value(), magnitude(opening),
          Value(balanceSide(opening))});
  // The totals run from the start of the period: they do not restart monthly.
  // The plain format has no row limit: a busy year's bank book prints whole.
  Amount receipts, payments;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BookRow& r = rows[i];
    const Particulars a = p.names.of(r.account);
    const bool receipt = r.amt.positive();
    const BookNarration& n = narrations.of(i);
    s.line({Value(c8toc(r.date)), Value(rightAligned(r.vn, 10)), Value(joined({a.name, a.add1, a.add2, a.city})),
            Value(joined({n[0], n[1], n[2], n[3]})),
            receipt ? number(r.amt) : Value(), receipt ? Value() : magnitude(r.amt), magnitude(r.bal),
            Value(balanceSide(r.bal))});
    if (receipt)
      receipts += r.amt;
    else
      payments += r.amt.magnitude();
    // Printed at each month's end but not reset: with 500 received in the first month and 300 in
    // the second, the second total shows 800.
    if (i + 1 == rows.size() || !sameMonth(rows[i + 1].date, r.date)) {
      s.total({Value(), Value(), Value("Total Transaction"), Value(), number(receipts), number(payments)});
      s.blank();
    }
  }
}

// Sets the days made by doubleColumnBook side by side, receipts in columns 1 to 3 and payments in
// 5 to 7, with column 4 as the gap. Each day opens with the balance brought forward, runs both
// lists down together and ends with the closing balance and the two totals. When the row limit is
// reached, the writing of days stops and the loop goes on only to count what is left.
void doubleColumn(Print& p, const std::vector<BookRow>& rows, const Amount& opening) {
  const DoubleColumnBook book =
      doubleColumnBook(p.session, rows, opening, p.o.withAddress, data::companyGlobals(p.session).INT_LESPST);
  Sheet& s = p.sheet;
  // firstCol is 1 or 5. Only a head line has date and amount; the lines under it carry text alone.
  // A null entry means that this side has run out while the other goes on.
  auto entry = [&](long firstCol, const SideEntry* e) {
    if (e == nullptr) return;
    if (e->head) {
      s.cell(firstCol, Value(c8toc(e->date)), "");
      s.cell(firstCol + 2, magnitude(e->amt), "");
    }
    s.cell(firstCol + 1, Value(e->text), "");
  };
  long leftOut = 0;
  bool stop = false;
  for (std::size_t d = 0; d < book.days.size(); ++d) {
    const BookDay& day = book.days[d];
    if (stop) {
      // What is left is counted in head lines, and one book row can give several: a receipt with a
      // discount has three.
      for (const auto* side : {&day.receipts, &day.payments})
        leftOut += std::count_if(side->begin(), side->end(), [](const SideEntry& e) { return e.head; });
      continue;
    }
    // A negative balance stands on the payment side, so the opening then goes to column 5. The
    // closing balance below goes to the opposite side, where it makes the two totals equal.
    const long col = day.opening.negative() ? 5 : 1;
    s.cell(col, Value(c8toc(day.date)), "Str_Arn-9");
    s.cell(col + 1, Value(d == 0 ? "Opening Balance ..." : "Balance B/F ...    "), "Str_Arn-9");
    s.cell(col + 2, magnitude(day.opening), "No_Cell12");
    s.end();
    const std::size_t n = std::max(day.receipts.size(), day.payments.size());
    for (std::size_t k = 0; k < n; ++k) {
      if (s.past(p.o.lastRow)) {
        // The day is cut at line k; the shorter side may already have ended, and min keeps its
        // start from passing its end.
        for (const auto* side : {&day.receipts, &day.payments})
          leftOut += std::count_if(side->begin() + static_cast<long>(std::min(k, side->size())), side->end(),
                                   [](const SideEntry& e) { return e.head; });
        stop = true;
        break;
      }
      entry(1, k < day.receipts.size() ? &day.receipts[k] : nullptr);
      entry(5, k < day.payments.size() ? &day.payments[k] : nullptr);
      s.end();
    }
    if (stop) continue;
    s.end();
    const long closingCol = day.closing.negative() ? 2 : 6;
    s.cell(closingCol, Value("CLOSING BALANCE C/F"), "");
    s.cell(closingCol + 1, magnitude(day.closing), "No_Colh3");
    s.end();
    s.cell(1, Value(), "Footer");
    s.cell(2, Value(), "Footer");
    s.cell(3, number(day.receiptTotal), "No_Colh3");
    s.cell(4, Value(), "Footer");
    s.cell(5, Value(), "Footer");
    s.cell(6, Value(), "Footer");
    s.cell(7, number(day.paymentTotal), "No_Colh3");
    s.end();
    s.end();
  }
  if (stop) stopped(p.session, s, 2, p.o.lastRow, leftOut);
  for (long c = 1; c <= 7; ++c)
    s.cell(c, c == 3 ? number(book.receiptTotal) : c == 7 ? number(book.paymentTotal) : Value(), "Footer");
  s.end();
}

}  // namespace

std::string balanceSide(const Amount& balance) {
  if (balance.isZero()) return "  ";
  return balance.positive() ? "Dr" : "Cr";
}

// Works in two passes. The first turns each book row into head and sub lines on the receipt side
// (left) or the payment side (right); the second merges the two lists into days, carrying the
// balance from one to the next, and relies on the rows being in date order. What a row adds to one
// side less what it adds to the other must equal its amount, or the closing balances would drift
// from the book.
DoubleColumnBook doubleColumnBook(Session& session, const std::vector<BookRow>& rows, const Amount& opening,
                                  bool withAddress, bool interestLess) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const AccountNames names(session);
  const std::string discountName = names.special(g.cddisc), commissionName = names.special(g.cdcomm),
                    interestName = names.special(g.cdintr);
  const std::vector<BookNarration> narrations = posting::bookNarrations(session, rows);
  std::vector<SideEntry> left, right;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BookRow& r = rows[i];
    const bool receipt = r.amt.positive();
    std::vector<SideEntry>& own = receipt ? left : right;
    std::vector<SideEntry>& other = receipt ? right : left;
    const Particulars a = names.of(r.account);
    auto head = [&](std::vector<SideEntry>& side, const std::string& text, const Amount& amt) {
      side.push_back({r.date, true, text, amt});
    };
    auto sub = [&](std::vector<SideEntry>& side, const std::string& text) { side.push_back({r.date, false, text, {}}); };
    // The head line shows what is left after the parts that get their own line on the same side: a
    // payment of 1000 with 10 commission gives 990 and 10.
    Amount amount = r.amt.magnitude();
    if (!receipt) amount -= r.commi;
    if (interestLess) amount -= r.intrs;
    head(own, a.name, amount);
    for (const std::string& l : subLines(a, narrations[i], withAddress)) sub(own, l);
    if (!r.disc.isZero()) {
      head(own, a.name, r.disc);
      sub(own, receipt ? "Being discount given." : "Being discount taken.");
      head(other, discountName, r.disc.magnitude());
      sub(other, a.name);
    }
    // A receipt's commission is no part of the book's balance (its amount
    // is what the bank received), so it is not shown beside it.
    if (!receipt && !r.commi.isZero()) {
      head(right, commissionName, r.commi);
      sub(right, "Commission Charge");
    }
    // With interestLess, a receipt of 1000 holding 50 interest shows 950 and 50 on its own side,
    // 1000 in all. Without it, that side shows 1000 and 50, and the other side takes 50 to bring
    // the net back to 1000.
    if (!r.intrs.isZero()) {
      head(own, interestName, r.intrs);
      sub(own, "Interest Charge");
      if (!interestLess) {
        head(other, a.name, r.intrs);
        sub(other, "Interest Charge");
      }
    }
  }

  DoubleColumnBook out;
  out.opening = opening;
  // Adds a balance, without its sign, to the side it belongs to. Calling it with the two totals
  // swapped adds a closing balance to the lighter side.
  auto counted = [](const Amount& balance, Amount& receiptSide, Amount& paymentSide) {
    if (balance.negative())
      paymentSide += balance.magnitude();
    else
      receiptSide += balance;
  };
  counted(opening, out.receiptTotal, out.paymentTotal);
  Amount balance = opening;
  std::size_t li = 0, ri = 0;
  // Each turn takes the earliest date still waiting on either side and moves its lines into one
  // day, so a turn uses up at least one line and the loop ends. Dates without entries make no day.
  while (li < left.size() || ri < right.size()) {
    std::string date = li < left.size() ? left[li].date : right[ri].date;
    if (ri < right.size() && right[ri].date < date) date = right[ri].date;
    BookDay day;
    day.date = date;
    day.opening = balance;
    counted(balance, day.receiptTotal, day.paymentTotal);
    Amount received, paid;
    for (; li < left.size() && left[li].date == date; ++li) {
      received += left[li].amt.magnitude();
      day.receipts.push_back(left[li]);
    }
    for (; ri < right.size() && right[ri].date == date; ++ri) {
      paid += right[ri].amt.magnitude();
      day.payments.push_back(right[ri]);
    }
    day.receiptTotal += received;
    day.paymentTotal += paid;
    out.receiptTotal += received;
    out.paymentTotal += paid;
    // Opening 100, received 50 and paid 30 make 150 against 30, closing at 120; added to the
    // payment side, that gives 150 on both. The difference must be taken before the closing is
    // added, as afterwards it is zero.
    day.closing = day.receiptTotal - day.paymentTotal;
    counted(day.closing, day.paymentTotal, day.receiptTotal);
    balance = day.closing;
    out.days.push_back(std::move(day));
  }
  out.closing = balance;
  counted(out.closing, out.paymentTotal, out.receiptTotal);
  return out;
}

// False, with a message, means that no row lies on or after the first date. When such rows exist
// but they are later than the last date, the page head is still printed, without lines, and the
// result is true.
bool printFinancialBook(Session& session, report::xmlobj& x, const BookPrintOptions& o) {
  const std::vector<BookRow> all = posting::bookRows(session, o.book, o.branch);
  const std::size_t first = posting::firstOnOrAfter(all, o.from);
  if (first == all.size()) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
    return false;
  }
  std::vector<BookRow> period;
  for (std::size_t i = first; i < all.size() && all[i].date <= o.to; ++i) period.push_back(all[i]);
  // bal is the balance after its row, so the opening is found by taking the first row's amount
  // off: 1200 after a receipt of 200 gives 1000.
  const Amount opening = period.empty() ? Amount() : period.front().bal - period.front().amt;

  const bool cash = isCashBook(o.book);
  const std::string receipts = cash ? "RECEIPT" : "DEPOSITES", payments = cash ? "PAYMENT" : "WITHDRAWLS";
  data::companyGlobals(session).frmto = periodText(o.from, o.to);
  const AccountNames names(session);
  Print p{session, x, o, names, Sheet(x)};
  switch (o.style) {
    case BookStyle::SingleColumn:
      setUp(x, 7, 1, 1.25, false, o.lastPageNo);
      p.sheet.columns({"DATE", " ", "PARTICULARS", receipts, payments, "BALANCE", "C/D"}, {60, 20, 150, 70, 70, 70, 20});
      break;
    case BookStyle::DoubleColumn: {
      setUp(x, 7, 2, 0.45, false, o.lastPageNo);
      p.sheet.columns({"DATE", "PARTICULARS", "AMOUNT", " ", "DATE", "PARTICULARS", "AMOUNT"},
                      {45, 135, 60, 5, 45, 135, 60});
      // The first heading row names the two sides over their three columns.
      report::ReportState& r = x.state();
      r.colhdng2 = r.colhdng1;
      r.colhdng1.clear();
      r.colhdng1[1] = receipts;
      r.colhdngs1[1] = "Str_Colh2-B,2";
      r.colhdng1[4] = " ";
      r.colhdng1[5] = payments;
      r.colhdngs1[5] = "Str_Colh2-B,2";
      break;
    }
    case BookStyle::Plain:
      setUp(x, 8, 1, 1.25, true, o.lastPageNo);
      p.sheet.columns({"DATE", "V.N.", "PARTICULARS", "NARATION", receipts, payments, "BALANCE", "C/D"},
                      {60, 55, 150, 150, 70, 70, 70, 20});
      break;
  }
  x.state().hdng = trim(bookName(session, o.book));
  x.state().hdng1 = periodText(o.from, o.to);
  x.pg_head();
  if (period.empty()) return true;
  switch (o.style) {
    case BookStyle::SingleColumn: singleColumn(p, period, opening); break;
    case BookStyle::DoubleColumn: doubleColumn(p, period, opening); break;
    case BookStyle::Plain: plain(p, period, opening); break;
  }
  return true;
}

// ---- registers

bool printReceiptPaymentRegister(Session& session, report::xmlobj& x, RegisterKind kind, const RegisterOptions& o) {
  std::vector<BookRow> rows;
  for (BookRow& r : posting::bookRows(session, o.book, o.branch)) {
    if (r.date < o.from || r.date > o.to) continue;
    // Rows with a zero amount belong to neither register.
    if (kind == RegisterKind::Receipts ? r.amt.positive() : r.amt.negative()) rows.push_back(std::move(r));
  }
  if (rows.empty()) {
    session.ui().message("No Transaction Found", "ORV:Report", MsgIcon::Stop);
    return false;
  }
  const bool cash = isCashBook(o.book);
  const bool receipts = kind == RegisterKind::Receipts;
  const std::string title = cash ? (receipts ? "    RECEIPTS" : "    PAYMENTS") : (receipts ? "    DEPOSITS" : "   WITHDRAWS");
  data::companyGlobals(session).frmto = periodText(o.from, o.to);
  const AccountNames names(session);
  setUp(x, 8, 1, 0.25, false, o.lastPageNo);
  Sheet s(x);
  s.columns({"DATE", " ", "PARTICULARS", "NET AMOUNT", "DISCOUNT", "INTEREST", "BANK COMM.", title},
            {55, 2, 150, 70, 60, 60, 60, 70});
  x.state().hdng = title + " REGISTOR (" + trim(bookName(session, o.book)) + ")";
  NarrationsAhead narrations(session, rows);
  x.state().hdng1 = periodText(o.from, o.to);
  x.pg_head();
  Amount net, disc, intrs, commi, amt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (s.past(o.lastRow)) {
      stopped(session, s, 3, o.lastRow, static_cast<long>(rows.size() - i));
      return true;
    }
    const BookRow& r = rows[i];
    const Particulars a = names.of(r.account);
    std::string particulars = a.name;
    // The name is brought to exactly 30 characters, so that the cities start at the same place in
    // each row.
    particulars.resize(30, ' ');
    particulars += ' ' + a.city.substr(0, std::min<std::size_t>(a.city.size(), 15));
    const bool firstOfDay = i == 0 || rows[i - 1].date != r.date;
    // Works back from the book amount to the net: 1000 with 20 discount, 50 interest and 10
    // commission gives 1000 + 20 - 50 - 10 = 960.
    const Amount rowNet = r.amt.magnitude() + r.disc - r.intrs - r.commi;
    s.line({Value(firstOfDay ? c8toc(r.date) : std::string(10, ' ')), Value(), Value(particulars), number(rowNet),
            number(r.disc), number(r.intrs), number(r.commi), magnitude(r.amt)});
    for (const std::string& n : narrations.of(i))
      if (!n.empty()) s.line({Value(), Value(), Value(n)});
    net += rowNet;
    disc += r.disc;
    intrs += r.intrs;
    commi += r.commi;
    amt += r.amt.magnitude();
    if (i + 1 == rows.size() || !sameMonth(rows[i + 1].date, r.date)) {
      s.total({Value(), Value(), Value("Monthly Total:"), number(net), number(disc), number(intrs), number(commi),
               number(amt)});
      net = disc = intrs = commi = amt = Amount();
    }
  }
  return true;
}

bool printContraRegister(Session& session, report::xmlobj& x, const RegisterOptions& o) {
  std::vector<BookRow> rows;
  // Every branch: a transfer between books is the company's, whichever seat
  // entered it.
  for (BookRow& r : posting::bookRows(session, o.book, ""))
    if (r.date >= o.from && r.date <= o.to && isBookAccount(r.account)) rows.push_back(std::move(r));
  if (rows.empty()) {
    session.ui().message("No Transaction Found", "ORV:Report", MsgIcon::Stop);
    return false;
  }
  const std::string name = trim(bookName(session, o.book));
  data::companyGlobals(session).frmto = periodText(o.from, o.to);
  const AccountNames names(session);
  setUp(x, 5, 1, 0.25, false, o.lastPageNo);
  Sheet s(x);
  s.columns({"DATE", " ", "PARTICULARS", "RECEIPT", "PAYMENT"}, {65, 10, 250, 80, 80});
  x.state().hdng = "CONTRA REGISTOR (" + name + ")";
  NarrationsAhead narrations(session, rows);
  x.state().hdng1 = name + " " + periodText(o.from, o.to);
  x.pg_head();
  Amount received, paid;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (s.past(o.lastRow)) {
      stopped(session, s, 3, o.lastRow, static_cast<long>(rows.size() - i));
      break;
    }
    const BookRow& r = rows[i];
    // The other book's own account is named by the book when the account
    // master has no row for it.
    std::string other = names.has(r.account) ? names.of(r.account).name : trim(bookName(session, r.account.substr(0, 3)));
    // Reached with an empty name when the account is not in the master and its first three
    // characters, tried as a book code, gave no name either; the account's code then stands in, so
    // that the row still names something.
    if (other.empty()) other = r.account;
    s.line({Value(c8toc(r.date)), Value(), Value(other.substr(0, 30)), r.amt.positive() ? number(r.amt) : Value(),
            r.amt.negative() ? magnitude(r.amt) : Value()});
    for (const std::string& n : narrations.of(i))
      if (!n.empty()) s.line({Value(), Value(), Value(n)});
  }
  // The totals are the whole register's, also when the rows stopped early.
  for (const BookRow& r : rows) (r.amt.positive() ? received : paid) += r.amt.magnitude();
  s.total({Value(), Value(), Value("Total:"), number(received), number(paid)});
  return true;
}

}  // namespace orv::programs::accounts
