/*
 * Works out, product by product, how much scheme and trade discount came in on purchases and went
 * out on sales, and prints it with opening and closing balances. Each side is scanned once, its
 * lines falling into sums before From and sums within the period. The four sets of sums are then
 * merged into one row per product, the order of merging fixing the order of the rows. Printing
 * takes those rows as they are and adds up its own total line.
 */
#include "programs/registers/analysis_scheme.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/analysis.h"
#include "programs/registers/party_sales.h"
#include "programs/registers/register_frame.h"
#include "programs/registers/registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;
using vat::tables::amountOf;
using vat::tables::bare;
using vat::tables::fieldOf;

namespace {

// One side's scheme and trade discount per product, before the period and
// in it.
struct SchemeSums {
  Amount scheme, trade;
};
struct SchemeSide {
  // A product enters a map only through a line with a scheme or trade discount, so one sold
  // without either gets no row.
  std::unordered_map<Code, SchemeSums> earlier, period;
  std::unordered_map<Code, std::string> codes;  // product -> code text
};

// Sums one side in a single scan. The discounts are not part of the scanned line itself, so they
// are collected beside it in `more`, at the same index as the line.
SchemeSide schemeSide(Session& session, Side side, const std::string& start, const std::string& from,
                      const std::string& to) {
  vat::LineSelection sel;
  sel.side = side;
  // The dates are yyyymmdd, so comparing text compares days. From 20240401 the scan begins at
  // 20100401 to gather the opening balance; a From before the scheme start begins at From and
  // leaves nothing to carry in.
  sel.from = start < from ? start : from;
  sel.to = to;
  sel.books = {""};  // every book
  sel.summaries = false;
  sel.particulars = false;
  struct LineMore {
    Amount scheme, trade;
    std::string product;
  };
  std::vector<LineMore> more;
  engine::Table& l = vat::tables::whole(session, side == Side::Sales ? "twsll" : "tpurl");
  const int fSch = fieldOf(l, "schamt"), fTd = fieldOf(l, "tdiscamt"), fPrd = fieldOf(l, "f_mprd");
  // Sizes the list before fields are stored, since the callback below writes straight to index i.
  sel.linesKept = [&](std::size_t n) { more.resize(n); };
  sel.lineFields = [&](unsigned, std::size_t i, const engine::Record& r) {
    more[i] = {amountOf(r.raw(fSch)), amountOf(r.raw(fTd)), std::string(bare(r.raw(fPrd)))};
  };
  const vat::LineScan scan = vat::scanLines(session, sel);
  // Brings the list to the length of the final lines, as both are read with the same index from
  // here on.
  more.resize(scan.lines.size());
  SchemeSide out;
  for (const vat::RegisterDoc& d : scan.docs) {
    const std::string_view date(d.date);
    // Before From only the lines since the scheme start carry in.
    if (date < from && date < start) continue;
    auto& sums = date < from ? out.earlier : out.period;
    for (std::uint32_t k = 0; k < d.lineCount; ++k) {
      const std::size_t at = d.firstLine + k;
      const LineMore& m = more[at];
      if (m.scheme.isZero() && m.trade.isZero()) continue;
      const vat::RegisterLine& line = scan.lines[at];
      SchemeSums& s = sums[line.product];
      // A return counts against its side, as its amount does.
      s.scheme += lineFigures(d.crdtype, line.qty, m.scheme).amt;
      s.trade += lineFigures(d.crdtype, line.qty, m.trade).amt;
      out.codes.try_emplace(line.product, m.product);
    }
  }
  return out;
}

}  // namespace

// Builds the rows in four passes, each adding to the row an earlier pass made or appending a new
// one.
SchemeDiscountRun schemeDiscountRows(Session& session, const SchemeDiscountOptions& o) {
  SchemeDiscountRun run;
  const bool kq1124 = engine::trim(o.installation) == "KQ1124";
  const std::string start = kq1124 ? kSchemeStartKQ1124 : kSchemeStart;
  run.from = kq1124 ? std::string(kSchemeStartKQ1124) : o.from;
  // For KQ1124 start and From are the same day, so no line falls before From and the opening
  // balances stay zero.
  const SchemeSide purchases = schemeSide(session, Side::Purchases, start, run.from, o.to);
  const SchemeSide sales = schemeSide(session, Side::Sales, start, run.from, o.to);
  std::unordered_map<Code, std::string> names;
  readMasterNames(session, "prd", names);

  // Holds positions rather than pointers, because a growing vector may move its rows.
  std::unordered_map<Code, std::size_t> rowOf;
  // Each grouping's products with a product row, by name.
  auto byName = [&](const std::unordered_map<Code, SchemeSums>& sums) {
    std::vector<std::pair<std::string, Code>> out;
    for (const auto& [code, s] : sums)
      if (auto it = names.find(code); it != names.end()) out.emplace_back(it->second, code);
    std::sort(out.begin(), out.end());
    return out;
  };
  // The reference holds only until the next new row is appended, so each pass uses it at once.
  // Both lookups by `at` rely on earlier steps: the code was stored along with the sums, the name
  // was checked by `byName`.
  auto rowFor = [&](Code code, const SchemeSide& side) -> SchemeDiscountRow& {
    auto [it, added] = rowOf.try_emplace(code, run.rows.size());
    if (added) {
      SchemeDiscountRow r;
      r.product = side.codes.at(code);
      r.name = names.at(code);
      run.rows.push_back(std::move(r));
    }
    return run.rows[it->second];
  };
  for (const auto& [name, code] : byName(purchases.period)) {
    SchemeDiscountRow& r = rowFor(code, purchases);
    r.schpur += purchases.period.at(code).scheme;
    r.trdpur += purchases.period.at(code).trade;
  }
  for (const auto& [name, code] : byName(sales.period)) {
    SchemeDiscountRow& r = rowFor(code, sales);
    r.schsal += sales.period.at(code).scheme;
    r.trdsal += sales.period.at(code).trade;
  }
  for (const auto& [name, code] : byName(purchases.earlier)) {
    SchemeDiscountRow& r = rowFor(code, purchases);
    r.schop += purchases.earlier.at(code).scheme;
    r.trdop += purchases.earlier.at(code).trade;
  }
  for (const auto& [name, code] : byName(sales.earlier)) {
    SchemeDiscountRow& r = rowFor(code, sales);
    // Earlier sales are taken off, making the opening what was received less what was given: 500
    // received and 200 given open at 300, and a period with 100 in and 50 out closes at 350.
    r.schop -= sales.earlier.at(code).scheme;
    r.trdop -= sales.earlier.at(code).trade;
  }
  return run;
}

SchemeDiscountRun printSchemeDiscount(Session& session, report::xmlobj& x, const SchemeDiscountOptions& o) {
  SchemeDiscountRun run = schemeDiscountRows(session, o);
  const std::vector<std::string> headings = {"PRODUCT",    "SCH. OPBAL", "PUR. SCHEME", "SALE SCHEME", "BAL. SCHEME",
                                            "TRD. OPBAL", "TRD. PUR",   "TRD. SALE",   "TRD. BAL"};
  // The heading shows the From actually used, which for KQ1124 differs from the one entered.
  analysisPage(x, headings, "Portrait",
               "Scheme & Trade Discount Distribution", analysisPeriod(run.from, o.to));
  report::ReportState& r = x.state();
  std::array<Amount, 8> total{};
  for (const SchemeDiscountRow& row : run.rows) {
    // The order must match the headings after PRODUCT; cell 0 goes to column 2, column 1 being the
    // name.
    const std::array<Amount, 8> cells = {row.schop, row.schpur, row.schsal, row.schemeBalance(),
                                         row.trdop, row.trdpur, row.trdsal, row.tradeBalance()};
    r.xmlrow1.clear();
    r.xmlrow1[1] = Value(row.name);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      r.xmlrow1[static_cast<long>(i + 2)] = number(cells[i]);
      total[i] += cells[i];
    }
    r.nolnprint = 1;
    x.pg_line();
  }
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[1] = Value("Total");
  for (std::size_t i = 0; i < total.size(); ++i) r.xmlrow1[static_cast<long>(i + 2)] = number(total[i]);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::registers
