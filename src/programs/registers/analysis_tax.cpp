/*
 * Adds up sales value and tax per product over the sales lines of a period and writes them as a
 * four-column sheet with a total row. Product and make texts are loaded first; then one line scan
 * fills scan.lines while its callbacks collect the branch and deductions of the same lines into a
 * parallel vector. A loop over both builds one row per product, and the rows are sorted by their
 * texts and printed. When no line qualifies, the sheet is left untouched.
 */
#include "programs/registers/analysis_tax.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/query.h"
#include "engine/text.h"
#include "programs/registers/analysis.h"
#include "programs/registers/register_frame.h"
#include "programs/registers/registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;
using vat::codeOf;
using vat::tables::amountOf;
using vat::tables::bare;
using vat::tables::fieldOf;
using vat::tables::textOf;

namespace {

struct TaxProductRow {
  Code product = 0;
  std::string make, name;  // cut to 15 and 40 characters
  Amount sales, tax;
};

// The length is counted in bytes; a shorter text comes back as it is, without padding.
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

}  // namespace

TaxCategoryRun productTaxSales(Session& session, report::xmlobj& x, const TaxCategoryOptions& o) {
  // The product master's texts, and with a group the group's products.
  struct ProductFacts {
    std::string make, name;
    bool inGroup = false;
  };
  std::unordered_map<Code, ProductFacts> products;
  std::unordered_map<Code, std::string> makes;
  // The make names must be loaded before the product scan, which looks each one up and copies it
  // into the product's facts.
  readMasterNames(session, "cmp", makes);
  {
    engine::Table& prd = vat::tables::whole(session, "prd");
    const int fCode = fieldOf(prd, "code"), fName = fieldOf(prd, "name"), fPack = fieldOf(prd, "pack"),
              fCmp = fieldOf(prd, "f_mcmpny"), fGrp = fieldOf(prd, "f_mgrp");
    const std::string group = trimmed(o.code);
    engine::query::scanRecords(prd, 1, [&](unsigned, const engine::Record& r) {
      ProductFacts f;
      f.name = cut(textOf(r, fName) + " " + textOf(r, fPack), 40);
      auto mk = makes.find(codeOf(r.raw(fCmp)));
      f.make = cut(mk == makes.end() ? std::string() : mk->second, 15);
      f.inGroup = bare(r.raw(fGrp)) == group;
      // A code that occurs twice keeps the facts of the record scanned first.
      products.try_emplace(codeOf(r.raw(fCode)), std::move(f));
    });
  }

  vat::LineSelection sel;
  sel.side = Side::Sales;
  sel.from = o.from;
  sel.to = o.to;
  sel.books = bookPrefixes(BookSet::SalesBooks);
  sel.summaries = false;
  sel.particulars = false;
  struct LineMore {
    std::string branch;
    Amount less;  // trade discount and scheme
  };
  std::vector<LineMore> more;
  engine::Table& l = vat::tables::whole(session, "twsll");
  const int fBr = fieldOf(l, "f_mbrnch"), fTd = fieldOf(l, "tdiscamt"), fSch = fieldOf(l, "schamt");
  // Makes room before lineFields writes more[i]; the vector starts empty, so without this the
  // indexed writes would fall outside it.
  sel.linesKept = [&](std::size_t n) { more.resize(n); };
  sel.lineFields = [&](unsigned, std::size_t i, const engine::Record& r) {
    more[i].branch = std::string(bare(r.raw(fBr)));
    more[i].less = amountOf(r.raw(fTd)) + amountOf(r.raw(fSch));
  };
  const vat::LineScan scan = vat::scanLines(session, sel);
  // Entry i of more must belong to entry i of scan.lines, because the loop below reads both by the
  // same index.
  more.resize(scan.lines.size());

  const Code category = codeOf(o.code);
  const std::string branch = trimmed(o.branch);
  std::vector<TaxProductRow> rows;
  std::unordered_map<Code, std::size_t> rowOf;
  for (std::size_t i = 0; i < scan.lines.size(); ++i) {
    const vat::RegisterLine& line = scan.lines[i];
    if (!branch.empty() && more[i].branch != branch) continue;
    auto p = products.find(line.product);
    // By tax category the line's own category decides, so a product absent from the master still
    // gets a row, with blank texts. By group the master decides, so such a product is skipped.
    if (o.limit == ProductLimit::TaxCategory ? line.category != category : p == products.end() || !p->second.inGroup)
      continue;
    // rowOf holds positions, not pointers, since rows may move its elements as it grows.
    auto [it, added] = rowOf.try_emplace(line.product, rows.size());
    if (added) {
      TaxProductRow r;
      r.product = line.product;
      if (p != products.end()) {
        r.make = p->second.make;
        r.name = p->second.name;
      }
      rows.push_back(std::move(r));
    }
    TaxProductRow& r = rows[it->second];
    // An amount of 100 with a trade discount of 5 and a scheme of 3 adds 92 to the sales value;
    // the tax is added as the line carries it.
    r.sales += line.amt - more[i].less;
    r.tax += line.lstamt;
  }
  TaxCategoryRun run;
  if (rows.empty()) return run;
  std::stable_sort(rows.begin(), rows.end(), [](const TaxProductRow& a, const TaxProductRow& b) {
    return a.make != b.make ? a.make < b.make : a.name < b.name;
  });

  x.nocolums = 4;
  x.colhdngrows = 1;
  x.pgorient = "Portrait";
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = o.limit == ProductLimit::TaxCategory ? std::string("TAX WISE PRODUCT SALES DETAIL")
                                                : "PRODUCT GROUP SALES DETAIL :" + trimmed(o.name);
  r.hdng1 = analysisPeriod(o.from, o.to);
  r.hdng2.clear();
  widths(r, {150, 150, 100, 100});
  const char* headings[] = {"COMPANY", "PRODUCT", "SALES VALUE", "TAX VALUE"};
  for (long i = 1; i <= 4; ++i) r.colhdng1[i] = headings[i - 1];
  x.pg_head();
  r.xmlrows1.clear();
  for (const TaxProductRow& row : rows) {
    r.xmlrow1.clear();
    r.xmlrow1[1] = Value(row.make);
    r.xmlrow1[2] = Value(row.name);
    r.xmlrow1[3] = number(row.sales);
    r.xmlrow1[4] = number(row.tax);
    r.nolnprint = 1;
    x.pg_line();
    // The totals are summed from the printed rows, so the footer agrees with the columns above it.
    run.sales += row.sales;
    run.tax += row.tax;
    ++run.rows;
  }
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[3] = number(run.sales);
  r.xmlrow1[4] = number(run.tax);
  r.nolnprint = 1;
  x.pg_ftline();
  run.written = true;
  return run;
}

}  // namespace orv::programs::registers
