/*
 * Lays out two registers as report rows: journal entries with their To/By lines, and sales bills
 * with the receipts against them. Each print function fetches its data first and returns false
 * after a message when it finds no transaction; otherwise it sets the page, columns and titles,
 * writes the headings with pg_head and then sends the rows. The rows share the one ReportState
 * held by `x`, so each row clears the cells of the row before.
 */
#include "programs/accounts/registers_print.h"

#include <vector>

#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

// One line of cells by column (1-based), the writer's default styles.
void line(report::xmlobj& x, const std::vector<Value>& values) {
  // Without the clearing, a three-cell narration line could still carry the debit or credit figure
  // of the line above it.
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  x.pg_line();
}

void columns(report::xmlobj& x, const std::vector<std::string>& headings, const std::vector<double>& widths) {
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < headings.size(); ++i) r.colhdng1[static_cast<long>(i + 1)] = headings[i];
  for (std::size_t i = 0; i < widths.size(); ++i) {
    r.colidx(static_cast<long>(i + 1), 1) = Value(static_cast<double>(i + 1));
    r.colidx(static_cast<long>(i + 1), 2) = Value(widths[i]);
  }
}

// An amount as the cell's number (the writer keeps two decimals).
Value number(const Amount& a) { return Value(a.toNumber()); }

}  // namespace

bool printJournalRegister(Session& session, report::xmlobj& x, const JournalPrintOptions& options) {
  const JournalRegister reg = journalRegister(session, options.from, options.to);
  if (!reg.anyOnOrAfter) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
    return false;
  }
  x.nocolums = 6;
  x.colhdngrows = 1;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.ar = 6;
  x.pagelmt = 52;
  x.pml = 1.25;
  x.frstpg = options.lastPageNo + 1;
  x.pg_varclear();
  columns(x, {"DATE", "To/By", "PARTICULARS", "DEBIT ", "CREDIT"}, {60, 30, 200, 70, 70});
  x.state().hdng = "JOURNAL REGISTER";
  x.state().hdng1 = "From: " + c8toc(options.from) + " To: " + c8toc(options.to);
  x.pg_head();
  std::size_t written = 0;
  for (const JournalEntry& e : reg.lines) {
    // Tested once per entry, so an entry is never cut in two: one begun while the last row is
    // still within the limit may run past it with its address and narration lines.
    if (x.state().lastaddrow > options.lastRow) break;
    ++written;
    // An entry of zero amount gives just the blank line below, yet it counts as written and not as
    // left out.
    if (!e.amt.isZero()) {
      // A negative amount is a debit: -500 prints as "To" with 500 under DEBIT and CREDIT empty.
      const bool debit = e.amt.negative();
      line(x, {Value(c8toc(e.date)), Value(debit ? "To" : "By"), Value(e.name),
               debit ? number(e.amt.magnitude()) : Value(), debit ? Value() : number(e.amt)});
      if (options.withAddress) {
        if (!e.add1.empty()) line(x, {Value(), Value(), Value(e.add1)});
        if (!e.add2.empty()) line(x, {Value(), Value(), Value(e.add2)});
      }
      if (!e.city.empty()) line(x, {Value(), Value(), Value(e.city)});
      for (const std::string& n : e.narration) line(x, {Value(), Value(), Value(n)});
    }
    line(x, {});
  }
  // With 100 entries and the loop stopped after 90, the note speaks of 10.
  if (const long leftOut = static_cast<long>(reg.lines.size() - written); leftOut > 0) {
    const std::string note = report::rowLimitText(options.lastRow, leftOut, "entry", "entries");
    line(x, {Value(), Value(), Value(note)});
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }
  return true;
}

bool printBillReceipts(Session& session, report::xmlobj& x, const std::string& from, const std::string& to) {
  const std::vector<ReceiptBill> bills = billReceipts(session, from, to);
  if (bills.empty()) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
    return false;
  }
  x.nocolums = 8;
  x.colhdngrows = 1;
  x.pagelmt = 52;
  x.pg_varclear();
  columns(x, {"DATE   ", "INVOICE ", "PARTY", "ADDRESS", "BILL AMOUNT", "REC. DATE", "REC. AMT", "DAYS"},
          {45, 50, 150, 100, 45, 55, 55, 30});
  x.state().hdng = "Bill Receipt Details";
  x.state().hdng1 = "From " + c8toc(from) + " To " + c8toc(to);
  x.pg_head();
  for (const ReceiptBill& b : bills) {
    std::vector<Value> row{Value(c8toc8(b.date)), Value(trim(b.bn)), Value(b.name), Value(b.add1), number(b.netamt)};
    if (b.receipts.empty()) {
      line(x, row);
      continue;
    }
    bool first = true;
    for (const BillReceipt& r : b.receipts) {
      // A bill's own five cells show on its first receipt's line only. The assign also drops the
      // three receipt cells added in the turn before, so a second receipt fills columns 6 to 8
      // alone.
      if (!first) row.assign(5, Value());
      first = false;
      row.resize(5);
      row.push_back(Value(c8toc8(r.date)));
      row.push_back(number(r.amt));
      row.push_back(Value(static_cast<double>(r.days)));
      line(x, row);
    }
  }
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.nolnprint = 1;
  x.pg_ftline();
  return true;
}

}  // namespace orv::programs::accounts
