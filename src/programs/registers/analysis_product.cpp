/*
 * Prints one book's sales by product and pack, or by product, pack and batch with MRP, cartons and
 * an average rate. Both reports share one gather, which scans the book once, filters by date, bill
 * number and branch, and returns the lines together with a summary of the bill headers. The lines
 * are then ranked by name, sorted so that those of one row stand together, and folded into rows by
 * a loop that closes a row when its key changes. Quantities are summed in small units and turned
 * into the printed notation only afterwards, for rows and total alike.
 */
#include "programs/registers/analysis_product.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/analysis.h"
#include "programs/registers/register_frame.h"
#include "programs/registers/registers.h"
#include "programs/stock/stock_units.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;
using vat::codeOf;
using vat::tables::amountOf;
using vat::tables::bare;
using vat::tables::fieldOf;

namespace {

// A count of zero or less gives 1; above 18 the result no longer fits 64 bits.
std::int64_t pow10(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The lines and bills of one book that the options' filter takes.
struct ProductLine {
  Code product = 0, pack = 0, group = 0, make = 0;
  std::string unit;   // f_ucmas as stored, trimmed
  std::string batch;  // f_mbatch, trimmed
  std::uint32_t makeRank = 0, nameRank = 0;  // the make's and product's names in name order
  Decimal qty, mrp;
  Amount amount;  // amt + lstamt
};
struct ProductGather {
  std::vector<ProductLine> lines;
  ProductSalesSummary summary;
  std::unordered_map<Code, std::string> products, makes, packs;
  std::unordered_map<Code, std::string> productCodes;  // code -> the code's text
};

// The scan hands over extra fields through callbacks, which fill `docs` and `more` at the same
// indexes as `scan.docs` and `scan.lines`. The loop afterwards joins each pair by index, adds
// headers to the summary and copies the lines that pass.
ProductGather gatherProductSales(Session& session, const ProductSalesOptions& o) {
  vat::LineSelection sel;
  sel.side = Side::Sales;
  // Without the date tick the range spans every yyyymmdd date, so only the bill numbers limit the
  // report.
  sel.from = o.dateWise ? o.from : std::string("00000000");
  sel.to = o.dateWise ? o.to : std::string("99999999");
  const std::string book = trimmed(o.book);
  sel.books = {book};
  // Asks for the whole trimmed code, so a longer book code that merely begins with this one is not
  // taken.
  sel.take = [book](std::string_view b, int) { return engine::trim(b) == book; };
  sel.summaries = false;
  sel.particulars = false;
  struct DocMore {
    std::string branch;
    int cscr = 0;
  };
  struct LineMore {
    Code pack = 0, group = 0, make = 0;
    std::string unit, branch, product, batch;
    Decimal mrp;
  };
  std::vector<DocMore> docs;
  std::vector<LineMore> more;
  engine::Table& h = vat::tables::whole(session, "twslh");
  const int hBr = fieldOf(h, "f_mbrnch"), hCscr = fieldOf(h, "cscr");
  engine::Table& l = vat::tables::whole(session, "twsll");
  const int fPack = fieldOf(l, "f_mpack"), fGrp = fieldOf(l, "f_mgrp"), fCmp = fieldOf(l, "f_mcmpny"),
            fBatch = fieldOf(l, "f_mbatch"), fUnit = fieldOf(l, "f_ucmas"), fBr = fieldOf(l, "f_mbrnch"),
            fMrp = fieldOf(l, "mrp"), fPrd = fieldOf(l, "f_mprd");
  // The field callbacks write by index without a check, so the vector must have its size before
  // the first of them runs.
  sel.docsKept = [&](std::size_t n) { docs.resize(n); };
  sel.docFields = [&](unsigned, std::size_t i, const engine::Record& r) {
    docs[i].branch = std::string(bare(r.raw(hBr)));
    docs[i].cscr = static_cast<int>(numericValue(bare(r.raw(hCscr))));
  };
  sel.linesKept = [&](std::size_t n) { more.resize(n); };
  sel.lineFields = [&](unsigned, std::size_t i, const engine::Record& r) {
    LineMore& m = more[i];
    m.pack = codeOf(r.raw(fPack));
    m.group = codeOf(r.raw(fGrp));
    m.make = codeOf(r.raw(fCmp));
    m.batch = std::string(bare(r.raw(fBatch)));
    m.unit = std::string(bare(r.raw(fUnit)));
    m.branch = std::string(bare(r.raw(fBr)));
    m.product = std::string(bare(r.raw(fPrd)));
    m.mrp = decimalOf(r.raw(fMrp));
  };
  const vat::LineScan scan = vat::scanLines(session, sel);
  // Brings both vectors to the scan's final sizes, so the indexes used below exist in them.
  docs.resize(scan.docs.size());
  more.resize(scan.lines.size());

  const std::string branch = trimmed(o.branch);
  // Bill numbers are compared as numbers with both ends included: 9 comes before 10, which as text
  // it would not.
  const std::int64_t bn1 = numericValue(o.bn1), bn2 = numericValue(o.bn2);
  ProductGather g;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    if (o.billWise) {
      const std::int64_t n = numericValue(std::string_view(d.bn));
      // Leaves out the whole document, its header amounts as well as its lines.
      if (n < bn1 || n > bn2) continue;
    }
    // The header and its lines pass the branch each by its own field.
    const bool headerIn = branch.empty() || docs[i].branch == branch;
    if (headerIn) {
      const Amount net = d.header(vat::DocAmount::netamt);
      // Kind 2 counts as cash and any other value as credit, so cash and credit together always
      // make up the total.
      g.summary.total += net;
      (docs[i].cscr == 2 ? g.summary.cash : g.summary.credit) += net;
      g.summary.addamt += d.header(vat::DocAmount::addamt);
      g.summary.labour += d.header(vat::DocAmount::labour);
      g.summary.discount += d.header(vat::DocAmount::discount);
      g.summary.less += d.header(vat::DocAmount::less);
    }
    for (std::uint32_t k = 0; k < d.lineCount; ++k) {
      // A document's lines lie in one run of `scan.lines`, starting at `firstLine`.
      const std::size_t at = d.firstLine + k;
      const LineMore& m = more[at];
      if (!branch.empty() && m.branch != branch) continue;
      const vat::RegisterLine& line = scan.lines[at];
      ProductLine p;
      p.product = line.product;
      p.pack = m.pack;
      p.group = m.group;
      p.make = m.make;
      p.unit = m.unit;
      p.batch = m.batch;
      p.qty = line.qty;
      p.mrp = m.mrp;
      p.amount = line.amt + line.lstamt;
      g.lines.push_back(std::move(p));
      // Keeps the code's text from the first line of a product, since the unit tables are looked
      // up by text and not by number.
      g.productCodes.try_emplace(line.product, m.product);
    }
  }
  for (const auto& [code, prd] : scan.products) g.products.try_emplace(code, prd.name);
  g.makes = scan.makes;
  readMasterNames(session, "mpack", g.packs);
  return g;
}

// A missing code gives a reference to one lasting empty string, so callers may hold the result
// without testing it.
const std::string& nameIn(const std::unordered_map<Code, std::string>& m, Code c) {
  static const std::string kNone;
  auto it = m.find(c);
  return it == m.end() ? kNone : it->second;
}

// The title rows both reports print: the heading and the filter line.
std::string titleOf(const std::string& heading) { return trimmed(heading) + "."; }
std::string filterLine(const ProductSalesOptions& o) {
  std::string bn1 = o.bn1, bn2 = o.bn2;
  std::erase(bn1, ' ');
  std::erase(bn2, ' ');
  return "Date From: " + c8toc(o.from) + " To:" + c8toc(o.to) + " " + "Bill No. From:" + bn1 + " To:" + bn2;
}

// The order matters: page settings, `pg_varclear`, then titles, widths and headings, and `pg_head`
// last, which prints them. The style maps are emptied afterwards so that no heading style is left
// for the first row.
void startPage(report::xmlobj& x, const ProductSalesOptions& o, const std::vector<std::string>& headings,
               const std::vector<long>& w, long paper, bool autofit) {
  x.nocolums = static_cast<long>(headings.size());
  x.colhdngrows = 1;
  x.pgorient = "Portrait";
  x.page = paper;
  x.sh = 7;
  x.sv = 5;
  x.pagetitle_f = 1;
  x.pagetitle_t = 5;
  x.autofit = autofit;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = titleOf(o.heading);
  r.hdng1 = filterLine(o);
  r.hdng2.clear();
  widths(r, w);
  for (std::size_t i = 0; i < headings.size(); ++i) r.colhdng1[static_cast<long>(i + 1)] = headings[i];
  x.pg_head();
  r.xmlrows1.clear();
  r.colhdngs1.clear();
}

// Writes one row from cells counted from 0 into columns counted from 1. A total row takes its
// styles from `colhdngs1` and goes out through `pg_ftline`, other rows use `xmlrows1` and
// `pg_line`. `styles` may be shorter than `cells`; a missing or empty one sets no style.
void put(report::xmlobj& x, const std::vector<Value>& cells, const std::vector<std::string>& styles, bool total) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  (total ? r.colhdngs1 : r.xmlrows1).clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    r.xmlrow1[static_cast<long>(i + 1)] = cells[i];
    if (i < styles.size() && !styles[i].empty()) (total ? r.colhdngs1 : r.xmlrows1)[static_cast<long>(i + 1)] = styles[i];
  }
  r.nolnprint = 1;
  total ? x.pg_ftline() : x.pg_line();
}

// No figure prints as an empty text, which keeps it apart from a real zero.
Value cellOf(const std::optional<Decimal>& d) { return d ? number(*d) : Value(std::string()); }

// Unit rows of `mprdu` (product|pack|unit -> base unit) and the unit
// master's piece and carton figures, read once.
struct UnitFacts {
  std::unordered_map<std::string, std::string> baseOf;
  std::unordered_map<std::string, std::pair<Decimal, Decimal>> unitFigures;  // code -> piece, cs
  // The bars keep the parts apart: "A" with "BC" and "AB" with "C" would otherwise give the same
  // key.
  static std::string key(const std::string& product, const std::string& pack, const std::string& unit) {
    return product + '|' + pack + '|' + unit;
  }
  // Null when the product and pack have no row for this unit. The pointer leads into the map and
  // holds as long as the map is unchanged.
  const std::string* base(const std::string& product, const std::string& pack, const std::string& unit) const {
    auto it = baseOf.find(key(product, pack, unit));
    return it == baseOf.end() ? nullptr : &it->second;
  }
  const std::pair<Decimal, Decimal>* figures(const std::string& unit) const {
    auto it = unitFigures.find(unit);
    return it == unitFigures.end() ? nullptr : &it->second;
  }
};

// A table that is not open leaves its map empty, and the reports then treat the units as having no
// figures. Of several records with one key the first counts.
UnitFacts readUnitFacts(Session& session) {
  UnitFacts u;
  if (engine::Table* t = session.workspace().byAlias("mprdu")) {
    vat::tables::whole(session, "mprdu");
    const int fCode = fieldOf(*t, "code"), fPack = fieldOf(*t, "f_mpack"), fUnit = fieldOf(*t, "f_ucmas"),
              fBase = fieldOf(*t, "baseunit");
    engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
      u.baseOf.try_emplace(UnitFacts::key(std::string(bare(r.raw(fCode))), std::string(bare(r.raw(fPack))),
                                          std::string(bare(r.raw(fUnit)))),
                           std::string(bare(r.raw(fBase))));
    });
  }
  if (engine::Table* t = session.workspace().byAlias("ucmas")) {
    vat::tables::whole(session, "ucmas");
    const int fCode = fieldOf(*t, "code"), fPiece = fieldOf(*t, "piece"), fCs = fieldOf(*t, "cs");
    engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
      u.unitFigures.try_emplace(std::string(bare(r.raw(fCode))),
                                std::pair{decimalOf(r.raw(fPiece)), decimalOf(r.raw(fCs))});
    });
  }
  return u;
}

std::string codeTextOf(const ProductGather& g, Code product) { return nameIn(g.productCodes, product); }
// Takes the text back out of the number's own bytes. A code that fills all of them has no closing
// zero, so the length search stops at the size.
std::string codeText(Code c) {
  char b[sizeof c];
  std::memcpy(b, &c, sizeof c);
  return std::string(b, strnlen(b, sizeof c));
}

std::int64_t wholeOf(const Decimal& d) { return d.rounded(0).units(); }

// A code's bytes as a number that orders as its text.
std::uint64_t textOrder(Code c) { return __builtin_bswap64(c); }

// Each line's make and product names as their ranks in name order (equal
// names one rank, a code without a name the rank of the empty name), so
// that the sort compares numbers.
void rankNames(ProductGather& g) {
  // Sorts the distinct names behind an empty one and uses each name's place as its rank: BETA,
  // ALFA, BETA gives ALFA 1 and BETA 2 for both codes. Rank 0 is thus the empty name, which the
  // lookups below also give to an unknown code.
  auto ranks = [](const std::unordered_map<Code, std::string>& names) {
    std::vector<std::string> sorted{std::string()};
    for (const auto& [code, name] : names) sorted.push_back(name);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::unordered_map<Code, std::uint32_t> out;
    for (const auto& [code, name] : names)
      out.emplace(code, static_cast<std::uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), name) - sorted.begin()));
    return out;
  };
  const auto makes = ranks(g.makes), products = ranks(g.products);
  for (ProductLine& l : g.lines) {
    auto m = makes.find(l.make);
    auto p = products.find(l.product);
    l.makeRank = m == makes.end() ? 0 : m->second;
    l.nameRank = p == products.end() ? 0 : p->second;
  }
}
// A figure in units of 10^-decimals, rounded half away from zero.
std::int64_t unitsOf(const Decimal& d, int decimals) { return wholeOf(d * Decimal::whole(pow10(decimals))); }

}  // namespace

// Writes whole cases before the point and loose pieces after it: 125 pieces at 12 a case are 10
// cases and 5 pieces, shown as 10.05. The result is a notation and not a quantity, so two of them
// must not be added.
Decimal casesAndPieces(const Decimal& pieces, std::int64_t factor) {
  if (factor < 1) factor = 1;
  // The sign is taken off before dividing and put back on the whole figure, so -125 pieces give
  // -10.05.
  const bool negative = pieces.negative();
  // Pieces rounded to whole ones; the loose pieces are whole.
  std::int64_t p = wholeOf(negative ? -pieces : pieces);
  std::int64_t whole = p / factor, loose = p % factor;
  if (factor == 1) return Decimal::whole(negative ? -whole : whole);
  // The loose pieces need a fixed width, or 5 and 50 would look alike. Factors below 100 get two
  // digits, those to 999 three, and larger ones as many as the largest remainder has: 1000 leaves
  // at most 999, so three, and 1001 needs four.
  int digits = factor < 100 ? 2 : 3;
  if (factor >= 1000) digits = static_cast<int>(std::to_string(factor - 1).size());
  const std::int64_t units = whole * pow10(digits) + loose;
  return Decimal(negative ? -units : units, digits);
}

// Whole cartons stand before the point and the remainder in four digits after it: 27 at 10 a
// carton gives 2.0007.
std::optional<Decimal> cartonsValue(const Decimal& quantity, const Decimal& factor) {
  // A zero quantity or a factor that is not above zero gives no figure, and the cell stays empty.
  if (quantity.isZero() || !(factor > Decimal())) return std::nullopt;
  const bool negative = quantity.negative();
  // Both in hundred-thousandths: whole cartons, the remainder rounded whole.
  const std::int64_t q = unitsOf(negative ? -quantity : quantity, 5), f = unitsOf(factor, 5);
  const std::int64_t cartons = q / f;
  const std::int64_t rest = wholeOf(Decimal(q - cartons * f, 5));
  const std::int64_t units = cartons * 10000 + rest;
  return Decimal(negative ? -units : units, 4);
}

// ---- anaprdsal

ProductSalesRun productSales(Session& session, report::xmlobj& x, const ProductSalesOptions& o) {
  ProductSalesRun run;
  if (!o.dateWise && !o.billWise) {
    run.outcome = ProductSalesOutcome::NoTick;
    return run;
  }
  ProductGather g = gatherProductSales(session, o);
  // Set before the test for lines, so the caller gets the header sums even when no line qualified.
  run.summary = g.summary;
  if (g.lines.empty()) {
    run.outcome = ProductSalesOutcome::NoTransaction;
    return run;
  }
  // The sort below reads the ranks, so they must be filled first.
  rankNames(g);
  // Lines of one product and pack must come together, because the row loop ends a row when either
  // changes. Equal lines keep the scan's order, which decides whose unit is the row's first.
  std::stable_sort(g.lines.begin(), g.lines.end(), [](const ProductLine& a, const ProductLine& b) {
    if (a.makeRank != b.makeRank) return a.makeRank < b.makeRank;
    if (a.nameRank != b.nameRank) return a.nameRank < b.nameRank;
    // Codes are compared with their bytes turned round, as the number holds the first character
    // lowest: unturned, "B1" would come before "A2".
    if (a.group != b.group) return textOrder(a.group) < textOrder(b.group);
    if (a.product != b.product) return textOrder(a.product) < textOrder(b.product);
    return textOrder(a.pack) < textOrder(b.pack);
  });
  const UnitFacts units = readUnitFacts(session);

  if (o.compact)
    startPage(x, o, {"PRODUCT", "QTY", "AMOUNT"}, {100, 70, 100}, 11, true);
  else
    startPage(x, o, {"PRODUCT", "", "", "", "QTY", "AMOUNT"}, {100, 70, 100, 100, 70, 70}, 9, false);

  // The total quantity: the rows' pieces in the notation of their one
  // factor; rows of different factors have no total.
  Decimal totalPieces;
  std::optional<std::int64_t> oneFactor;
  bool mixed = false;
  // Has no step of its own: the inner loop takes at least the first line, and `i = j` moves on to
  // the next row.
  for (std::size_t i = 0; i < g.lines.size();) {
    const ProductLine& first = g.lines[i];
    const std::string prd = codeTextOf(g, first.product), pack = codeText(first.pack);
    // Stays 1, which shows plain pieces, when the unit has no base unit or the base unit has no
    // piece figure above zero.
    std::int64_t factor = 1;
    if (const std::string* base = units.base(prd, pack, first.unit))
      if (const auto* f = units.figures(*base); f != nullptr && f->first > Decimal()) factor = wholeOf(f->first);
    if (factor < 1) factor = 1;
    Decimal pieces;
    Amount amount;
    std::size_t j = i;
    for (; j < g.lines.size() && g.lines[j].product == first.product && g.lines[j].pack == first.pack; ++j) {
      const ProductLine& l = g.lines[j];
      const std::string* base = units.base(prd, pack, l.unit);
      // Only a line sold in the base unit itself is multiplied. With 12 pieces to the base unit, 3
      // of them add 36 pieces, while 5 in another unit add 5.
      const auto* f = base != nullptr && *base == l.unit ? units.figures(*base) : nullptr;
      pieces = pieces + (f != nullptr ? l.qty * f->first : l.qty);
      amount += l.amount;
    }
    i = j;
    const Decimal shown = casesAndPieces(pieces, factor);
    // Comparing with the row before is enough, since `mixed` is never taken back once two rows
    // differ.
    if (oneFactor && *oneFactor != factor) mixed = true;
    oneFactor = factor;
    totalPieces = totalPieces + pieces;
    run.amount += amount;
    ++run.rows;
    const std::string name = trimmed(nameIn(g.products, first.product)) + " " + trimmed(nameIn(g.packs, first.pack));
    if (o.compact)
      put(x, {Value(name), number(shown), number(amount)}, {"", "No_Cell13", ""}, false);
    else
      put(x, {Value(name), Value(), Value(), Value(), number(shown), number(amount)}, {",3", "", "", "", "No_Cell13", ""},
          false);
  }
  // Converts the summed pieces and not the printed figures: 10.05 and 2.09 at 12 a case are 125
  // and 33 pieces, together 158 or 13.02, where adding the figures would give 12.14.
  if (!mixed && oneFactor) run.quantity = casesAndPieces(totalPieces, *oneFactor);
  // The summary comes from the bill headers and the Total row from the lines, so TOTAL SALES is a
  // separate sum from the amount above it.
  const ProductSalesSummary& s = run.summary;
  if (o.compact) {
    put(x, {Value("Total"), cellOf(run.quantity), number(run.amount)}, {"", "No_Cell13", ""}, true);
    const std::pair<const char*, Amount> rows[] = {{"CASH SALES", s.cash},   {"CREDIT SALES", s.credit},
                                                   {"ADD AMOUNT", s.addamt}, {"Labour", s.labour},
                                                   {"DISCOUNT", s.discount}, {"LESS", s.less}};
    for (const auto& [label, value] : rows) put(x, {Value(label), Value(), number(value)}, {}, false);
    put(x, {Value("TOTAL SALES"), Value(), number(s.total)}, {}, true);
  } else {
    put(x, {Value("Total"), Value(), Value(), Value(), cellOf(run.quantity), number(run.amount)},
        {"", "", "", "", "No_Cell13", ""}, true);
    put(x, {Value("CASH SALES"), number(s.cash), Value("ADD AMOUNT"), number(s.addamt), Value("Labour"), number(s.labour)},
        {}, false);
    put(x, {Value("CREDIT SALES"), number(s.credit), Value("DISCOUNT"), number(s.discount), Value("LESS"),
            number(s.less)},
        {}, false);
    put(x, {Value("TOTAL SALES"), number(s.total), Value(), Value(), Value(), Value()}, {}, true);
  }
  return run;
}

// ---- anaprdsal2

ProductSalesRun productSalesWithBatch(Session& session, report::xmlobj& x, const ProductSalesOptions& given) {
  ProductSalesRun run;
  if (!given.dateWise && !given.billWise) {
    run.outcome = ProductSalesOutcome::NoTick;
    return run;
  }
  ProductGather g = gatherProductSales(session, given);
  run.summary = g.summary;
  if (g.lines.empty()) {
    run.outcome = ProductSalesOutcome::NoTransaction;
    return run;
  }
  rankNames(g);
  // The make plays no part in this order, and the batch comes last because it belongs to the row's
  // key: each batch of a product and pack prints its own row.
  std::stable_sort(g.lines.begin(), g.lines.end(), [](const ProductLine& a, const ProductLine& b) {
    if (a.nameRank != b.nameRank) return a.nameRank < b.nameRank;
    if (a.group != b.group) return textOrder(a.group) < textOrder(b.group);
    if (a.product != b.product) return textOrder(a.product) < textOrder(b.product);
    if (a.pack != b.pack) return textOrder(a.pack) < textOrder(b.pack);
    return a.batch < b.batch;
  });
  const UnitFacts units = readUnitFacts(session);
  stock::units::ProductUnits conversions;
  conversions.read(session, "");

  startPage(x, given, {"PRODUCT", "MRP", "CASES", "QTY", "PACK", "AMOUNT"}, {230, 55, 55, 55, 60, 60}, 9, false);

  // Minor units summed per row and over the rows; the total in the one
  // notation of all rows (none when they differ).
  std::int64_t totalMinor = 0;
  std::optional<StockNotation> oneNotation;
  bool mixed = false;
  ConversionBasis totalBasis;
  for (std::size_t i = 0; i < g.lines.size();) {
    const ProductLine& first = g.lines[i];
    const std::string prd = codeTextOf(g, first.product), pack = codeText(first.pack);
    std::int64_t minor = 0;
    Amount amount;
    Decimal mrp;
    std::size_t j = i;
    for (; j < g.lines.size() && g.lines[j].product == first.product && g.lines[j].pack == first.pack &&
           g.lines[j].batch == first.batch;
         ++j) {
      const ProductLine& l = g.lines[j];
      // Each line is converted from its own unit to whole minor units before adding, so lines sold
      // in different units can share a row.
      minor += conversions.minor(prd, pack, l.unit, unitsOf(l.qty, stock::units::kQtyDecimals));
      amount += l.amount;
      // Overwritten by each line, so the row shows the MRP of its last line in scan order.
      mrp = l.mrp;
    }
    i = j;
    // The row is shown in the notation that belongs to its first line's unit.
    const ConversionBasis basis = conversions.basis(prd, pack, first.unit);
    const Decimal quantity = stock::units::notationOf(basis, minor);
    const StockNotation n = basis.notation();
    // Two rows share a notation only when all three of its fields agree; otherwise their sum could
    // not be written in one form.
    if (oneNotation && (oneNotation->minorPerBase != n.minorPerBase || oneNotation->decimals != n.decimals ||
                        oneNotation->plain != n.plain))
      mixed = true;
    oneNotation = n;
    totalBasis = basis;
    totalMinor += minor;
    // Stays zero when the unit or its base has no figures, and `cartonsValue` then leaves the
    // CASES cell empty.
    Decimal factor;
    if (const std::string* base = units.base(prd, pack, first.unit))
      if (const auto* f = units.figures(*base)) factor = f->second;
    const std::optional<Decimal> cases = cartonsValue(quantity, factor);
    // A quantity of zero, as when returns cancel the sales, has no average and must not be divided
    // by.
    const std::optional<Decimal> average =
        quantity.isZero() ? std::nullopt : std::optional(Decimal::quotient(amount.toDecimal(), quantity, 2));
    run.amount += amount;
    ++run.rows;
    // The cartons go under CASES and the average amount per quantity under PACK.
    put(x, {Value(trimmed(nameIn(g.products, first.product))), number(mrp), cellOf(cases), number(quantity),
            cellOf(average), number(amount)},
        {"Str_Arn-9", "", "No_Cell13", "", "", ""}, false);
  }
  // Without mixed notations the last row's basis writes quantities just as every other row's does,
  // so it can serve for the total.
  if (!mixed && oneNotation) run.quantity = stock::units::notationOf(totalBasis, totalMinor);
  // Worked out from the totals and not from the rows' averages: 100 for 10 and 600 for 30 give 700
  // / 40 = 17.50, not the 15 between 10 and 20.
  const std::optional<Decimal> average = run.quantity && !run.quantity->isZero()
                                             ? std::optional(Decimal::quotient(run.amount.toDecimal(), *run.quantity, 2))
                                             : std::nullopt;
  put(x, {Value("Total"), Value(), Value(), cellOf(run.quantity), cellOf(average), number(run.amount)}, {}, true);
  const ProductSalesSummary& s = run.summary;
  put(x, {Value("CASH SALES"), number(s.cash), Value("ADD AMOUNT"), number(s.addamt), Value("Labour"), number(s.labour)},
      {}, false);
  put(x, {Value("CREDIT SALES"), number(s.credit), Value("DISCOUNT"), number(s.discount), Value("LESS"), number(s.less)},
      {}, false);
  put(x, {Value("TOTAL SALES"), number(s.total), Value(), Value(), Value(), Value()}, {}, true);
  return run;
}

}  // namespace orv::programs::registers
