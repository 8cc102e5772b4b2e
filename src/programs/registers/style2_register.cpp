/*
 * Prints the cash sales detail: one line per bill of the chosen book, its category totals spread
 * over labour, three pairs of sales and VAT, and service tax, with a total line below. The bill
 * scan supplies the bills and their totals by category; two further table reads add the codes of
 * the service categories and the extra add and less amounts. Those amounts are matched to the
 * bills by position, so the bills must be filtered before the second read.
 */
#include <algorithm>
#include <array>
#include <unordered_set>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/registers.h"
#include "programs/vat/bill_scan.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;
using vat::HeaderAmount;
using vat::percent;

namespace {

// The columns a category's sales and tax go to.
enum class RateColumn { None, At5, At14, At15 };

// Rates are compared as exact values, so a category at 5.25 percent would fall in no column. The
// 5.5 and 14.5 columns also take the plain 5 and 14 percent.
RateColumn columnOf(vat::Rate rate) {
  if (rate == percent(5) || rate == percent(5, 50)) return RateColumn::At5;
  if (rate == percent(14) || rate == percent(14, 50)) return RateColumn::At14;
  if (rate == percent(15)) return RateColumn::At15;
  return RateColumn::None;
}

}  // namespace

Style2Run printStyle2(Session& session, report::xmlobj& x, const Style2Options& o, long lastRow) {
  vat::Selection sel;
  sel.from = o.from;
  sel.to = o.to;
  const std::string book(engine::trim(o.book));
  if (!book.empty()) sel.books = {book};
  sel.order = vat::BillOrder::DateThenNumber;
  vat::BillScan scan = vat::scanBills(session, Side::Sales, sel);
  const std::string branch(engine::trim(o.branch));
  // A whole book code only (a prefix set would take S01 for S0).
  std::erase_if(scan.bills, [&](const vat::Bill& b) {
    return std::string_view(b.book) != book || (!branch.empty() && std::string_view(b.branch) != branch);
  });

  // Service categories: `cstlst` beginning with S.
  std::unordered_set<std::string> service;
  {
    engine::Table& stc = vat::tables::whole(session, "stc");
    const int fCode = vat::tables::fieldOf(stc, "code"), fKind = vat::tables::fieldOf(stc, "cstlst");
    engine::query::scanRecords(stc, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view kind = vat::tables::bare(r.raw(fKind));
      if (!kind.empty() && kind.front() == 'S') service.emplace(vat::tables::bare(r.raw(fCode)));
    });
  }
  // The bill's extra "Add" and "Less", which the scan does not keep.
  std::vector<std::array<Amount, 2>> addLess(scan.bills.size());
  {
    engine::Table& h = vat::tables::whole(session, "twslh");
    const int fCr = vat::tables::fieldOf(h, "cramt1"), fDr = vat::tables::fieldOf(h, "dramt1");
    std::vector<std::uint32_t> recnos;
    recnos.reserve(scan.bills.size());
    for (const vat::Bill& b : scan.bills) recnos.push_back(b.recno);
    // The visitor gets the position `i` in `recnos`, which is the bill's place in `scan.bills`, so
    // each pair lands beside its own bill. Index 0 holds `cramt1`, which raises OTHER below, and
    // index 1 `dramt1`, which lowers it.
    engine::query::visitRecords(h, recnos, 1, [&](unsigned, std::size_t i, const engine::Record& r) {
      addLess[i] = {vat::tables::amountOf(r.raw(fCr)), vat::tables::amountOf(r.raw(fDr))};
    });
  }

  constexpr long n = 14;
  x.nocolums = n;
  x.colhdngrows = 2;
  x.pgorient = "Landscape";
  x.pagelmt = 30;
  x.sh = 8;
  x.pagetitle_f = 1;
  x.pagetitle_t = 8;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = "CASH SALES DETAIL ";
  r.hdng1 = periodText(o.from, o.to);
  static const char* kHeadings[n] = {"VAT BILL NO", "VAT BILL DATE", "GROSS AMOUNT", "LABOUR",    "SALES 5.5%",
                                     "VAT 5.5%",    "SALES 14.5%",   "VAT 14.5%",    "SALES 15%", "VAT 15%",
                                     "TOTAL TAX",   "SERVICE TAX",   "OTHER",        "NET AMOUNT"};
  static const long kWidths[n] = {60, 45, 45, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  for (long i = 1; i <= n; ++i) {
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value(std::to_string(kWidths[i - 1]));
    r.colhdng1[i] = kHeadings[i - 1];
    r.colhdng2[i] = std::to_string(i);
  }
  x.pg_head();
  r.xmlrows1.clear();

  Style2Run run;
  run.totals.assign(12, Amount());
  std::string lastDate;
  for (std::size_t i = 0; i < scan.bills.size(); ++i) {
    const vat::Bill& b = scan.bills[i];
    // Columns 3 to 14, index 0 is column 3.
    std::array<Amount, 12> c{};
    c[0] = b.header(HeaderAmount::amt);
    for (const vat::CategoryTotal& t : scan.totalsOf(b)) {
      const vat::TaxCategory& cat = scan.categories[t.category];
      const bool isService = service.count(cat.code) != 0;
      if (isService) {
        c[1] += t.value;   // LABOUR
        c[9] += t.vat;     // SERVICE TAX
        continue;          // a service category counts in no rate column
      }
      switch (columnOf(cat.rate)) {
        case RateColumn::At5: c[2] += t.value, c[3] += t.vat; break;
        case RateColumn::At14: c[4] += t.value, c[5] += t.vat; break;
        case RateColumn::At15: c[6] += t.value, c[7] += t.vat; break;
        // Tax at a rate without a column is in neither the rate columns nor the total tax, so it
        // is gathered by rate for the caller. A category with a value but no tax leaves no entry
        // here.
        case RateColumn::None:
          if (!t.vat.isZero()) run.rates.vatInNoColumn[cat.rate] += t.vat;
          break;
      }
    }
    // Sums the three VAT columns; the service tax in c[9] stays out. With VAT of 55, 145 and 30
    // the cell shows 230.
    c[8] = c[3] + c[5] + c[7];
    c[10] = b.header(HeaderAmount::cstamt) + b.header(HeaderAmount::octamt) + b.header(HeaderAmount::incdamt) +
            b.header(HeaderAmount::addamt) + b.header(HeaderAmount::labour) + b.header(HeaderAmount::roamt) -
            addLess[i][1] + addLess[i][0];
    c[11] = b.header(HeaderAmount::netamt);
    // Added before the row limit is tested, so the total line also covers the bills left out of
    // the sheet.
    for (std::size_t k = 0; k < c.size(); ++k) run.totals[k] += c[k];
    ++run.bills;
    const std::string date(b.date);
    const bool newDate = date != lastDate;
    // Moves on before the limit test too, so it follows the bills taken and not the lines written.
    lastDate = date;
    if (r.lastaddrow > lastRow) {
      ++run.leftOut;
      continue;
    }
    r.xmlrow1.clear();
    r.xmlrow1[1] = Value(vat::seriesBillNo(b.series(), std::string(b.bn)));
    r.xmlrow1[2] = Value(newDate ? c8toc(date) : std::string(10, ' '));
    // Columns 1 and 2 hold the bill number and the date, so c[0] goes to column 3 and c[11] to
    // column 14.
    for (std::size_t k = 0; k < c.size(); ++k) r.xmlrow1[static_cast<long>(k + 3)] = number(c[k]);
    r.nolnprint = 1;
    x.pg_line();
  }
  if (run.leftOut > 0) {
    const std::string note = report::rowLimitText(lastRow, run.leftOut);
    // The note is set at the current row and the line then advanced, so the total line comes below
    // it.
    x.setvalue(r.lastaddrow, 1, Value(note));
    x.newline();
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[2] = Value("Total");
  for (std::size_t k = 0; k < run.totals.size(); ++k) r.xmlrow1[static_cast<long>(k + 3)] = number(run.totals[k]);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::registers
