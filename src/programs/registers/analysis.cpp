/*
 * Builds sales and collection analyses in three stages: gather, total, write. A gather turns bill
 * lines or receipts into `AnalysisRecord`s that carry packed codes, with the names kept apart in
 * `AnalysisNames`. `totalled` merges and sorts the records as an `AnalysisLayout` asks, and the
 * writer prints them with dittos, group subtotals and a final total. Each report fills in a
 * request and a layout and mostly hands both to `analyse`; the collection and area reports call
 * the stages themselves because they group by a text, not a code. The writer sees a group only as
 * a run of neighbouring rows, so a layout's order must keep each subtotalled group together.
 */
#include "programs/registers/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;

namespace {

using vat::codeOf;
using vat::tables::amountOf;
using vat::tables::bare;
using vat::tables::fieldOf;
using vat::tables::textOf;
constexpr auto whole = vat::tables::whole;

// `name` and `city` return references, so an unknown code needs an empty string that outlives the
// call.
const std::string kNone;

std::size_t at(Dim d) { return static_cast<std::size_t>(d); }

// A code's text back from its number (the codes are packed as their bytes,
// so the numbers do not order as the texts do).
std::string codeText(Code c) {
  // A code that fills all the bytes has no zero at its end, so the length is bounded by the size
  // of the code rather than found by a terminator.
  char b[sizeof c];
  std::memcpy(b, &c, sizeof c);
  return std::string(b, strnlen(b, sizeof c));
}

// code -> name of a master, the whole table once; a master that is not
// open gives none.
void readNames(Session& session, const char* alias, std::unordered_map<Code, std::string>& out) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return;
  whole(session, alias);
  const int fCode = fieldOf(*t, "code"), fName = fieldOf(*t, "name");
  engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
    // The first row of a code gives its name; later rows with the same code change nothing.
    out.try_emplace(codeOf(r.raw(fCode)), textOf(r, fName));
  });
}

// Adds to what is there and does not overwrite it. The sales gather and the area report both fill
// their party names and cities this way.
void partyNames(const vat::LineScan& scan, AnalysisNames& names) {
  for (const auto& [code, p] : scan.parties) {
    names.names[at(Dim::Party)].try_emplace(code, p.name);
    names.cities.try_emplace(code, p.city);
  }
}

Value number(const Amount& a) { return Value(a.toNumber()); }
Value number(const Decimal& d) { return Value(d.toNumber()); }

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

std::string ddmmyyyy(const std::string& yyyymmdd) { return c8toc(yyyymmdd); }

// The company's word for a serial number.
std::string serialWordOf(Session& session) {
  // A company that has set no word of its own gets "Serial No.".
  const std::string& w = data::companyGlobals(session).LBL_SERIAL;
  return w.empty() ? std::string("Serial No.") : w;
}

}  // namespace

// An unknown code gives an empty name, so reports print a blank cell for it and sort it first. The
// reference lasts as long as this object's maps do.
const std::string& AnalysisNames::name(Dim d, Code c) const {
  const auto& m = names[at(d)];
  auto it = m.find(c);
  return it == m.end() ? kNone : it->second;
}

const std::string& AnalysisNames::city(Code party) const {
  auto it = cities.find(party);
  return it == cities.end() ? kNone : it->second;
}

void readMasterNames(Session& session, const char* alias, std::unordered_map<Code, std::string>& out) {
  readNames(session, alias, out);
}

std::string analysisPeriod(const std::string& from, const std::string& to) {
  return "From:" + ddmmyyyy(from) + " To:" + ddmmyyyy(to);
}

// ---- the gathers

AnalysisData gatherSalesLines(Session& session, const LineRequest& q) {
  // The line scan does the selecting and the documents; the callbacks below collect, for each line
  // it keeps, the extra fields the analyses need. Both are joined afterwards by the line's place.
  vat::LineSelection sel;
  sel.side = q.side;
  sel.from = q.from;
  sel.to = q.to;
  // Every book: the empty prefix begins every code.
  sel.books = q.books.empty() ? std::vector<std::string>{""} : q.books;
  sel.summaries = false;
  sel.particulars = false;
  struct More {
    Code group = 0, make = 0, pack = 0, agent = 0, party = 0;
    std::string branch;
    std::uint64_t eunq = 0;
    Amount tdisc, sch;
    Decimal qtyf;
  };
  // Runs parallel to `scan.lines`: entry i belongs to line i.
  std::vector<More> more;
  engine::Table& l = whole(session, q.side == Side::Sales ? "twsll" : "tpurl");
  // Field places are looked up once, before the scan, so the callback does no search by name for
  // each record.
  const int fGrp = fieldOf(l, "f_mgrp"), fCmp = fieldOf(l, "f_mcmpny"), fPack = fieldOf(l, "f_mpack"),
            fAgt = fieldOf(l, "f_magt"), fMas = fieldOf(l, "f_mas"), fBr = fieldOf(l, "f_mbrnch"),
            fEunq = fieldOf(l, "eunq"), fTd = fieldOf(l, "tdiscamt"), fSch = fieldOf(l, "schamt"), fQtyf = fieldOf(l, "qtyf");
  // Gives `more` its size before `lineFields` writes into it by index.
  sel.linesKept = [&](std::size_t n) { more.resize(n); };
  sel.lineFields = [&](unsigned, std::size_t i, const engine::Record& r) {
    More& m = more[i];
    m.group = codeOf(r.raw(fGrp));
    m.make = codeOf(r.raw(fCmp));
    m.pack = codeOf(r.raw(fPack));
    m.agent = codeOf(r.raw(fAgt));
    m.party = codeOf(r.raw(fMas));
    m.branch = std::string(bare(r.raw(fBr)));
    m.eunq = keyNumber(r.raw(fEunq));
    m.tdisc = amountOf(r.raw(fTd));
    m.sch = amountOf(r.raw(fSch));
    m.qtyf = decimalOf(r.raw(fQtyf));
  };
  const vat::LineScan scan = vat::scanLines(session, sel);
  // Makes both lists equally long whatever the callbacks did, so that the index below is valid for
  // each line.
  more.resize(scan.lines.size());

  AnalysisData out;
  // A blank branch takes every branch.
  const std::string_view branch = engine::trim(q.branch);
  for (const vat::RegisterDoc& d : scan.docs) {
    for (std::uint32_t k = 0; k < d.lineCount; ++k) {
      // A document's lines lie next to each other, starting at `firstLine`.
      const std::size_t place = d.firstLine + k;
      const vat::RegisterLine& line = scan.lines[place];
      const More& m = more[place];
      if (!branch.empty() && m.branch != branch) continue;
      AnalysisRecord rec;
      rec.code[at(Dim::Group)] = m.group;
      rec.code[at(Dim::Party)] = m.party;
      rec.code[at(Dim::Product)] = line.product;
      rec.code[at(Dim::Make)] = m.make;
      rec.code[at(Dim::Pack)] = m.pack;
      rec.code[at(Dim::Agent)] = m.agent;
      rec.date = std::string(d.date);
      rec.bn = std::string(d.bn);
      rec.ttype = line.ttype;
      rec.eunq = m.eunq;
      rec.branch = m.branch;
      rec.unq = std::string(d.unq);
      rec.book = std::string(d.book);
      rec.crdtype = d.crdtype;
      rec.qtyf = m.qtyf;
      rec.tax = line.lstamt;
      // Kind 0 stands in for the document's own type when figures are wanted as stored.
      const int kind = q.asStored ? 0 : d.crdtype;
      LineFigures f = lineFigures(kind, line.qty, line.amt);
      // The net goes through the same rule as the amount, after both discounts are taken off: 100
      // with discounts of 5 and 3 goes in as 92.
      const LineFigures n = lineFigures(kind, line.qty, line.amt - m.tdisc - m.sch);
      if (q.asStored) f = {line.qty, line.amt};
      rec.qty = f.qty;
      rec.amt = f.amt;
      rec.net = n.amt;
      // The caller's filter sees a filled record, codes and figures included, before it is kept;
      // `extra` is not worked out until `totalled`.
      if (q.take && !q.take(rec)) continue;
      out.records.push_back(std::move(rec));
    }
  }
  partyNames(scan, out.names);
  // Names from the scan are used where it has them; groups and packs come from their own masters.
  for (const auto& [code, p] : scan.products) out.names.names[at(Dim::Product)].try_emplace(code, p.name);
  for (const auto& [code, name] : scan.makes) out.names.names[at(Dim::Make)].try_emplace(code, name);
  readNames(session, "grp", out.names.names[at(Dim::Group)]);
  readNames(session, "mpack", out.names.names[at(Dim::Pack)]);
  return out;
}

void readLineSerials(Session& session, const char* table, LineSerials& of) {
  // Without lines to look up, neither the serial rows nor the serial master is read.
  if (of.empty()) return;
  engine::Table& d = whole(session, table);
  const int fEunq = fieldOf(d, "eunq"), fBatch = fieldOf(d, "f_mbatch"), fBn = fieldOf(d, "bn"),
            fDate = fieldOf(d, "date");
  // Serial codes are nine characters: looked up by serialCode (a Code holds eight).
  std::unordered_map<Code, std::vector<LineSerial*>> wanted;
  // Holds line key and serial code, not addresses: each `push_back` into a line's list may move
  // the rows already in it.
  std::vector<std::pair<std::uint64_t, Code>> found;
  engine::query::scanRecords(d, 1, [&](unsigned, const engine::Record& r) {
    auto it = of.find(keyNumber(r.raw(fEunq)));
    if (it == of.end()) return;
    // The serial text stays empty until the master is read, and for good when the master does not
    // know the code.
    it->second.push_back({std::string(), std::string(bare(r.raw(fBn))), std::string(bare(r.raw(fDate)))});
    found.emplace_back(it->first, serialCode(bare(r.raw(fBatch))));
  });
  // The rows are in place now: point each serial code at the rows naming it.
  std::unordered_map<std::uint64_t, std::size_t> next;
  for (const auto& [eunq, code] : found) wanted[code].push_back(&of[eunq][next[eunq]++]);
  engine::Table& b = whole(session, "BATCH");
  const int bCode = fieldOf(b, "code"), bText = fieldOf(b, "batch");
  engine::query::scanRecords(b, 1, [&](unsigned, const engine::Record& r) {
    auto it = wanted.find(serialCode(bare(r.raw(bCode))));
    if (it == wanted.end()) return;
    // One serial code can stand on several rows, for instance when it was sold twice, and all of
    // them get the text.
    for (LineSerial* s : it->second) s->serial = textOf(r, bText);
    // Removing the code makes the first master row decide and ends the work for that code.
    wanted.erase(it);
  });
}

std::string analysisCodeText(Code c) { return codeText(c); }

// The codes of the products whose `lotwise` is true; `partySerialSales` prints these by serial.
std::unordered_set<Code> serialKeptProducts(Session& session) {
  std::unordered_set<Code> out;
  engine::Table& prd = whole(session, "prd");
  const int fCode = fieldOf(prd, "code"), fLot = fieldOf(prd, "lotwise");
  engine::query::scanRecords(prd, 1, [&](unsigned, const engine::Record& r) {
    if (vat::tables::logicalByte(r.raw(fLot))) out.insert(codeOf(r.raw(fCode)));
  });
  return out;
}

AnalysisData gatherCollection(Session& session, const std::string& from, const std::string& to,
                              const std::string& agent, const std::string& branch) {
  AnalysisData out;
  engine::Table& mas = whole(session, "mas");
  {
    const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fCity = fieldOf(mas, "city");
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      const Code c = codeOf(r.raw(fCode));
      // The names are read before the period is looked at, so they are filled even when the period
      // is reversed and no record follows.
      out.names.names[at(Dim::Party)].try_emplace(c, textOf(r, fName));
      out.names.cities.try_emplace(c, textOf(r, fCity));
    });
  }
  // Dates are yyyymmdd texts, for which text order is date order.
  if (from > to) return out;
  engine::Table& cb = whole(session, "tcbl");
  const int fDate = fieldOf(cb, "date"), fAgt = fieldOf(cb, "f_magt"), fBr = fieldOf(cb, "f_mbrnch"),
            fMas = fieldOf(cb, "f_mas"), fAmt = fieldOf(cb, "amt");
  const std::string_view wantAgent = engine::trim(agent), wantBranch = engine::trim(branch);
  const auto& parties = out.names.names[at(Dim::Party)];
  engine::query::scanRecords(cb, 1, [&](unsigned, const engine::Record& r) {
    const std::string_view date = bare(r.raw(fDate));
    if (date < from || date > to) return;
    // Agent and branch differ when blank: a blank agent takes just the rows without an agent, a
    // blank branch takes every branch.
    if (bare(r.raw(fAgt)) != wantAgent) return;
    if (!wantBranch.empty() && bare(r.raw(fBr)) != wantBranch) return;
    const Code party = codeOf(r.raw(fMas));
    // A receipt without a party, or with one that the account master lacks, is left out of the
    // rows and so out of the total.
    if (bare(r.raw(fMas)).empty() || parties.find(party) == parties.end()) return;
    AnalysisRecord rec;
    rec.code[at(Dim::Party)] = party;
    rec.date = std::string(date);
    rec.amt = amountOf(r.raw(fAmt));
    out.records.push_back(std::move(rec));
  });
  return out;
}

// ---- the writer

std::vector<AnalysisRecord> totalled(const AnalysisData& data, const AnalysisLayout& layout) {
  // The steps build on each other: merge, then `extra` from the merged figures, then the sort.
  // Without a grouping each record stays a row of its own.
  std::vector<AnalysisRecord> rows;
  if (layout.grouping.empty()) {
    rows = data.records;
  } else {
    // One row per distinct set of the grouping's codes, in the order first met.
    using Key = std::array<Code, kDims>;
    struct KeyHash {
      std::size_t operator()(const Key& k) const {
        std::size_t h = 0;
        for (Code c : k) h = h * 1000003u ^ std::hash<Code>()(c);
        return h;
      }
    };
    std::unordered_map<Key, std::size_t, KeyHash> rowOf;
    for (const AnalysisRecord& r : data.records) {
      // Dimensions outside the grouping stay 0 in the key, so they do not split a row.
      Key key{};
      for (Dim d : layout.grouping) key[at(d)] = r.of(d);
      auto [it, added] = rowOf.try_emplace(key, rows.size());
      if (added) {
        AnalysisRecord row;
        // A merged row carries just the grouping's codes and the date of its first record. Bill
        // number, line key and the other codes stay at their defaults, so a layout that prints
        // those must not group.
        for (Dim d : layout.grouping) row.code[at(d)] = r.of(d);
        row.date = r.date;
        rows.push_back(std::move(row));
      }
      // Fetched again after the `push_back` above, which may have moved the rows.
      AnalysisRecord& row = rows[it->second];
      row.qty = row.qty + r.qty;
      row.amt += r.amt;
      row.net += r.net;
    }
  }
  // Computed from the merged totals, so a commission is worked out once for each printed row.
  if (layout.extra)
    for (AnalysisRecord& r : rows) r.extra = layout.extra(r);
  const AnalysisNames& names = data.names;
  // The first key that differs decides. Most layouts put the code after the name, so that two
  // codes with one name do not mix.
  auto before = [&](const AnalysisRecord& a, const AnalysisRecord& b) {
    for (const OrderKey& k : layout.order) {
      int c = 0;
      switch (k.by) {
        case OrderKey::By::Code: c = codeText(a.of(k.dim)).compare(codeText(b.of(k.dim))); break;
        case OrderKey::By::Name: c = names.name(k.dim, a.of(k.dim)).compare(names.name(k.dim, b.of(k.dim))); break;
        case OrderKey::By::City:
          // A city belongs to a party, so the key's own dimension is not used here.
          c = names.city(a.of(Dim::Party)).compare(names.city(b.of(Dim::Party)));
          break;
        // The operands are swapped, which puts the later date first.
        case OrderKey::By::DateNewest: c = b.date.compare(a.date); break;
      }
      if (c != 0) return c < 0;
    }
    return false;
  };
  // Rows equal in all keys keep the order of the gather, which the area report relies on for date
  // and bill number.
  std::stable_sort(rows.begin(), rows.end(), before);
  return rows;
}

// Page settings first, then `pg_varclear`, then the widths and headings, and `pg_head` last, since
// it writes what the state holds by then. Rows may follow only after this call.
void startAnalysis(report::xmlobj& x, const AnalysisLayout& layout) {
  const long n = static_cast<long>(layout.columns.size());
  x.nocolums = n;
  x.colhdngrows = 1;
  x.sh = layout.frozen;
  x.pagetitle_f = 1;
  x.pagetitle_t = layout.titleRows;
  x.autofit = layout.autofit;
  x.pg_varclear();
  report::ReportState& r = x.state();
  // The report state counts columns from 1, the layout's list from 0.
  for (long i = 1; i <= n; ++i) {
    const AnalysisColumn& c = layout.columns[static_cast<std::size_t>(i - 1)];
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value(std::to_string(c.width));
    r.colhdng1[i] = c.heading;
  }
  r.hdng = layout.hdng;
  r.hdng1 = layout.hdng1;
  r.hdng2 = layout.hdng2;
  x.pg_head();
  r.xmlrows1.clear();
}

namespace {

Value figure(Cell cell, const Decimal& qty, const Amount& amt, const Amount& net, const Decimal& extra) {
  switch (cell) {
    case Cell::Qty: return number(qty);
    case Cell::Amount: return number(amt);
    case Cell::Net: return number(net);
    case Cell::Extra: return number(extra);
    // A cell that is not a figure comes out as empty text, which keeps the columns in step.
    default: return Value(std::string());
  }
}

void writeLine(report::xmlobj& x, const std::vector<Value>& cells, std::string_view style = {}) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    r.xmlrow1[static_cast<long>(i + 1)] = cells[i];
    // The style goes to cells with content; empty texts stay plain, so a subtotal marks its own
    // cell and not the whole line.
    if (!style.empty() && !(cells[i].isText() && cells[i].asText().empty()))
      r.xmlrows1[static_cast<long>(i + 1)] = std::string(style);
  }
  r.nolnprint = 1;
  x.pg_line();
  // Clears the style again so that the next line written does not inherit it.
  r.xmlrows1.clear();
}

}  // namespace

AnalysisTotals writeAnalysisRows(report::xmlobj& x, const AnalysisNames& names, const AnalysisLayout& layout,
                                 const std::vector<AnalysisRecord>& rows) {
  AnalysisTotals t;
  const std::size_t n = layout.columns.size();
  Decimal groupQty, groupExtra;
  Amount groupAmt, groupNet;
  long groupRows = 0;
  // Points at the previous record in `rows`, which does not change during the loop; null means
  // that no row has been written yet.
  const AnalysisRecord* above = nullptr;
  auto closeGroup = [&] {
    // With `subtotalOnlyOfSeveral` a group of one row gets no subtotal, as it would repeat the row
    // just above.
    if (layout.subtotalOn && layout.subtotalColumn > 0 && !(layout.subtotalOnlyOfSeveral && groupRows < 2)) {
      std::vector<Value> cells(n, Value(std::string()));
      cells[static_cast<std::size_t>(layout.subtotalColumn - 1)] =
          figure(layout.subtotalOf, groupQty, groupAmt, groupNet, groupExtra);
      writeLine(x, cells, "No_Colh1");
    }
    // Outside the test above: the blank row follows a group even when its subtotal was left out.
    if (layout.blankAfterGroup) x.newline();
    groupQty = groupExtra = Decimal();
    groupAmt = groupNet = Amount();
    groupRows = 0;
  };
  const bool grouped = layout.subtotalOn.has_value();
  for (const AnalysisRecord& rec : rows) {
    // Compares with the row directly above. Rows sorted as A, B, A would give three groups and
    // split A's subtotal in two.
    if (grouped && above != nullptr && above->of(*layout.subtotalOn) != rec.of(*layout.subtotalOn)) closeGroup();
    std::vector<Value> cells;
    cells.reserve(n);
    for (const AnalysisColumn& c : layout.columns) {
      switch (c.cell) {
        case Cell::Name: {
          // The ditto compares codes, not names, so two parties of one name are both printed in
          // full.
          if (c.ditto && above != nullptr && above->of(c.dim) == rec.of(c.dim)) {
            cells.emplace_back(dittoText(*c.ditto));
            break;
          }
          std::string name = c.shown ? c.shown(rec, names) : names.name(c.dim, rec.of(c.dim));
          // Cuts by bytes and after `shown`, so a text built by the layout is cut as well.
          if (c.chars > 0 && name.size() > c.chars) name.resize(c.chars);
          cells.emplace_back(std::move(name));
          break;
        }
        case Cell::City: cells.emplace_back(names.city(rec.of(Dim::Party))); break;
        case Cell::Date: cells.emplace_back(ddmmyyyy(rec.date)); break;
        case Cell::BillNo: cells.emplace_back(rec.bn); break;
        case Cell::Text: cells.emplace_back(c.heading); break;
        case Cell::Custom: cells.emplace_back(c.custom ? c.custom(rec, names) : std::string()); break;
        case Cell::Empty: cells.emplace_back(std::string()); break;
        default: cells.push_back(figure(c.cell, rec.qty, rec.amt, rec.net, rec.extra)); break;
      }
    }
    // `rowsOf` may turn one record into several lines or none. The totals below add the record
    // once in either case, so they follow the records and not the printed lines.
    if (layout.rowsOf) {
      for (const std::vector<Value>& row : layout.rowsOf(rec, std::move(cells))) writeLine(x, row);
    } else {
      writeLine(x, cells);
    }
    ++t.rows;
    ++groupRows;
    t.qty = t.qty + rec.qty;
    t.extra = t.extra + rec.extra;
    t.amt += rec.amt;
    t.net += rec.net;
    groupQty = groupQty + rec.qty;
    groupExtra = groupExtra + rec.extra;
    groupAmt += rec.amt;
    groupNet += rec.net;
    // Set last, because the group test and the dittos of the next record need this one.
    above = &rec;
  }
  // The last group has no following record to end it, so it is closed here.
  if (grouped && above != nullptr) closeGroup();
  return t;
}

// Cell i of `total` goes to column i, so a layout must keep the list in step with its columns; an
// empty list prints no total line.
void writeAnalysisTotal(report::xmlobj& x, const AnalysisLayout& layout, const AnalysisTotals& t) {
  if (layout.total.empty()) return;
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  r.colhdngs1.clear();
  for (std::size_t i = 0; i < layout.total.size(); ++i) {
    const TotalCell& c = layout.total[i];
    r.xmlrow1[static_cast<long>(i + 1)] =
        c.cell == Cell::Text ? Value(c.text) : figure(c.cell, t.qty, t.amt, t.net, t.extra);
  }
  r.nolnprint = 1;
  x.pg_ftline();
}

AnalysisTotals analyse(report::xmlobj& x, const AnalysisData& data, const AnalysisLayout& layout) {
  const std::vector<AnalysisRecord> rows = totalled(data, layout);
  // Returns before `startAnalysis`, so nothing is written when there is nothing to show. The zero
  // row count is what `ran` turns into the "none" outcome.
  if (rows.empty()) return {};
  startAnalysis(x, layout);
  const AnalysisTotals t = writeAnalysisRows(x, data.names, layout, rows);
  writeAnalysisTotal(x, layout, t);
  return t;
}

// ---- the reports

namespace {

using B = OrderKey::By;

AnalysisColumn name(std::string heading, long width, Dim dim, std::optional<Ditto> ditto = std::nullopt,
                    std::size_t chars = 0) {
  AnalysisColumn c;
  c.heading = std::move(heading);
  c.width = width;
  c.cell = Cell::Name;
  c.dim = dim;
  c.ditto = ditto;
  c.chars = chars;
  return c;
}
// Also serves for city, date, bill number and empty columns: it sets just heading, width and kind
// of cell.
AnalysisColumn figureColumn(std::string heading, long width, Cell cell) {
  AnalysisColumn c;
  c.heading = std::move(heading);
  c.width = width;
  c.cell = cell;
  return c;
}

// The count of records decides the outcome; `none` is what the report says when there were none.
AnalysisRun ran(const AnalysisTotals& t, AnalysisOutcome none) {
  AnalysisRun run;
  run.totals = t;
  run.outcome = t.rows == 0 ? none : AnalysisOutcome::Written;
  return run;
}

std::string partyHeading(Session& session, const std::string& party) {
  engine::Table& mas = whole(session, "mas");
  const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fAdd = fieldOf(mas, "add1"),
            fCity = fieldOf(mas, "city");
  std::string out;
  const std::string_view want = engine::trim(party);
  engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
    // `out` is still empty until the first match, so the first row of the code gives the heading.
    // An unknown party leaves the bare label.
    if (out.empty() && bare(r.raw(fCode)) == want)
      out = "PARTY :" + textOf(r, fName) + " " + textOf(r, fAdd) + " " + textOf(r, fCity);
  });
  return out.empty() ? std::string("PARTY :  ") : out;
}

}  // namespace

AnalysisRun groupSales(Session& session, report::xmlobj& x, const GroupSalesOptions& o) {
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  // A blank book gives the empty prefix, which again means every book.
  q.books = {trimmed(o.book)};
  q.branch = o.branch;
  const Code group = codeOf(engine::trim(o.group));
  const bool oneGroup = !engine::trim(o.group).empty();
  // A blank group takes all lines. The filter holds references to locals, which is fine as the
  // gather runs before they go.
  q.take = [&](const AnalysisRecord& r) { return !oneGroup || r.of(Dim::Group) == group; };
  const AnalysisData data = gatherSalesLines(session, q);
  AnalysisLayout l;
  // One row per product within a group. Products sort by the text of their code here, not by name
  // as in the reports that follow.
  l.grouping = {Dim::Group, Dim::Product};
  l.order = {{B::Code, Dim::Group}, {B::Code, Dim::Product}};
  l.columns = {name("GROUP", 150, Dim::Group, Ditto::A), name("MODEL", 200, Dim::Product),
               figureColumn("QTY", 70, Cell::Qty), figureColumn("AMOUNT", 100, Cell::Amount)};
  l.hdng = "Form wise sale in Sales Book :" + trimmed(o.bookName);
  l.hdng1 = analysisPeriod(o.from, o.to);
  l.total = {{Cell::Text, "Total"}, {}, {Cell::Qty, {}}, {Cell::Amount, {}}};
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

AnalysisRun accountGroupSales(Session& session, report::xmlobj& x, const AccountGroupOptions& o) {
  std::set<Code> members;
  {
    // The members of the account group are found first, so that the line filter is a lookup in a
    // set. A blank group has no members and ends as NoParty without a scan of the sales lines.
    engine::Table& mas = whole(session, "mas");
    const int fCode = fieldOf(mas, "code"), fAgm = fieldOf(mas, "f_magm");
    const std::string_view want = engine::trim(o.accountGroup);
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      if (!want.empty() && bare(r.raw(fAgm)) == want) members.insert(codeOf(r.raw(fCode)));
    });
  }
  if (members.empty()) return {AnalysisOutcome::NoParty, {}};
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  q.books = {trimmed(o.book)};
  q.branch = o.branch;
  q.take = [&](const AnalysisRecord& r) {
    // Other line types are left out of this report.
    return (r.ttype == ' ' || r.ttype == 'R') && members.count(r.of(Dim::Party)) > 0;
  };
  const AnalysisData data = gatherSalesLines(session, q);
  AnalysisLayout l;
  // One row per party code and product code (parties of one name stay apart).
  l.grouping = {Dim::Party, Dim::Product};
  // The code follows the name so that two parties with the same name are not interleaved, which
  // would break both the party subtotal and the ditto.
  l.order = {{B::Name, Dim::Party}, {B::Code, Dim::Party}, {B::Name, Dim::Product}, {B::Code, Dim::Product}};
  l.columns = {name("PARTY NAME", 150, Dim::Party, Ditto::B), name("PRODUCT", 200, Dim::Product, Ditto::C, 20),
               figureColumn("QTY", 70, Cell::Qty), figureColumn("AMOUNT", 100, Cell::Amount)};
  l.hdng = "Party A/c Group Wise Sales ";
  l.hdng1 = "A/c Group : " + trimmed(o.accountGroupName) + " Sales Book :" + trimmed(o.bookName);
  l.hdng2 = analysisPeriod(o.from, o.to);
  l.subtotalOn = Dim::Party;
  // Counted from 1: column 4 is AMOUNT.
  l.subtotalColumn = 4;
  l.subtotalOf = Cell::Amount;
  l.total = {{}, {}, {}, {Cell::Amount, {}}};
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

AnalysisRun makePartySales(Session& session, report::xmlobj& x, const MakeSalesOptions& o) {
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  // No book is set, so the lines of every book count.
  q.branch = o.branch;
  const Code make = codeOf(engine::trim(o.make));
  q.take = [&](const AnalysisRecord& r) { return r.of(Dim::Make) == make; };
  const AnalysisData data = gatherSalesLines(session, q);
  AnalysisLayout l;
  l.grouping = {Dim::Party, Dim::Product};
  l.order = {{B::Name, Dim::Party}, {B::Code, Dim::Party}, {B::Name, Dim::Product}, {B::Code, Dim::Product}};
  AnalysisColumn party = name("PARTY", 250, Dim::Party, Ditto::D);
  const Code cash = codeOf("CASH");
  // Sales under the code CASH print a fixed text whatever the account master says. This changes
  // the cell alone; the sort still uses the master's name.
  party.shown = [cash](const AnalysisRecord& r, const AnalysisNames& n) {
    return r.of(Dim::Party) == cash ? std::string("CASH SALES") : n.name(Dim::Party, r.of(Dim::Party));
  };
  l.columns = {party, name("PRODUCT", 200, Dim::Product), figureColumn("QTY", 70, Cell::Qty)};
  l.hdng = "Company/Party/Product Wise Sles";
  l.hdng1 = "Company :" + o.makeName + " " + analysisPeriod(o.from, o.to);
  l.subtotalOn = Dim::Party;
  l.subtotalColumn = 3;
  l.total = {{}, {}, {Cell::Qty, {}}};
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

AnalysisRun partyMakeSales(Session& session, report::xmlobj& x, const PartyAnalysisOptions& o) {
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  const Code party = codeOf(engine::trim(o.party));
  // The party's lines of all books and branches, as neither is set in the request.
  q.take = [&](const AnalysisRecord& r) { return r.of(Dim::Party) == party; };
  const AnalysisData data = gatherSalesLines(session, q);
  AnalysisLayout l;
  // The mirror of `makePartySales`: the party is fixed and the make leads, so the make carries the
  // ditto and the subtotal.
  l.grouping = {Dim::Make, Dim::Product};
  l.order = {{B::Name, Dim::Make}, {B::Code, Dim::Make}, {B::Name, Dim::Product}, {B::Code, Dim::Product}};
  l.columns = {name("COMPANY", 250, Dim::Make, Ditto::D), name("PRODUCT", 200, Dim::Product),
               figureColumn("QTY", 70, Cell::Qty)};
  l.hdng = "Party/Company/Product Wise Sles";
  l.hdng1 = partyHeading(session, o.party);
  l.hdng2 = analysisPeriod(o.from, o.to);
  l.subtotalOn = Dim::Make;
  l.subtotalColumn = 3;
  l.total = {{}, {}, {Cell::Qty, {}}};
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

AnalysisRun partySerialSales(Session& session, report::xmlobj& x, const PartyAnalysisOptions& o) {
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  const Code party = codeOf(engine::trim(o.party));
  // A blank model takes all the party's products.
  const Code model = codeOf(engine::trim(o.model));
  const bool oneModel = !engine::trim(o.model).empty();
  q.take = [&](const AnalysisRecord& r) {
    return r.of(Dim::Party) == party && (!oneModel || r.of(Dim::Product) == model);
  };
  const AnalysisData data = gatherSalesLines(session, q);
  // Leaves before the product and serial tables are read.
  if (data.records.empty()) return {AnalysisOutcome::NoTransaction, {}};

  // Products kept by serial, and the serial rows of the lines, once each.
  const std::unordered_set<Code> serialKept = serialKeptProducts(session);
  LineSerials serialsOf;
  // Collects just the keys of lines whose product is kept by serial; `readLineSerials` fills in
  // these keys and ignores other serial rows. A line without a key has nothing to look up.
  for (const AnalysisRecord& r : data.records)
    if (r.eunq != 0 && serialKept.count(r.of(Dim::Product)) > 0) serialsOf.try_emplace(r.eunq);
  readLineSerials(session, "twsld", serialsOf);

  AnalysisLayout l;
  // No grouping is set, so each bill line stays a row, and lines of one product run from the
  // newest date to the oldest.
  l.order = {{B::Name, Dim::Make}, {B::Code, Dim::Make}, {B::Name, Dim::Product}, {B::Code, Dim::Product},
             {B::DateNewest, Dim::Product}};
  l.columns = {name("COMPANY", 100, Dim::Make, Ditto::D), name("PRODUCT", 150, Dim::Product),
               figureColumn("QTY", 60, Cell::Qty), figureColumn(serialWordOf(session), 100, Cell::Empty),
               figureColumn("INV. NO.", 60, Cell::Empty), figureColumn("DATE", 50, Cell::Empty)};
  l.hdng = "Party/Company/Product Wise Sles";
  l.hdng1 = partyHeading(session, o.party);
  l.hdng2 = analysisPeriod(o.from, o.to);
  l.frozen = 8;
  l.titleRows = 8;
  l.subtotalOn = Dim::Make;
  l.subtotalColumn = 3;
  l.total = {{}, {}, {Cell::Qty, {}}, {}, {}, {}};
  // Stored in the layout with references to `serialKept` and `serialsOf`; both live until
  // `analyse` returns.
  l.rowsOf = [&](const AnalysisRecord& r, std::vector<Value> cells) {
    std::vector<std::vector<Value>> out;
    if (serialKept.count(r.of(Dim::Product)) == 0) {
      out.push_back(std::move(cells));
      return out;
    }
    // A serial-kept line prints a row per serial row, none without them.
    auto it = serialsOf.find(r.eunq);
    if (it == serialsOf.end()) return out;
    for (std::size_t k = 0; k < it->second.size(); ++k) {
      const std::string& serial = it->second[k].serial;
      // The first serial shares the line's own row with its quantity, bill number and date; the
      // others get a row with the serial alone. A line of 3 pieces with 3 serials prints 3 rows
      // and shows the quantity once.
      if (k == 0) {
        cells[3] = Value(serial);
        cells[4] = Value(trimmed(r.bn));
        cells[5] = Value(c8toc8(r.date));
        out.push_back(cells);
      } else {
        std::vector<Value> more(cells.size(), Value(std::string()));
        more[3] = Value(serial);
        out.push_back(std::move(more));
      }
    }
    return out;
  };
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

// Type 1 pays the rate for each piece: 2.50 on 10 pieces is 25. Type 2 takes the rate as a
// percentage of the net: 2.50 on 1000 is also 25. Other types pay nothing.
Decimal commissionOf(int agcommtyp, const Decimal& rate, const Decimal& qty, const Amount& net) {
  switch (agcommtyp) {
    case 1: return rate * qty;
    case 2: return net.toDecimal() * rate * Decimal(1, 2);
    default: return Decimal();
  }
}

std::string commissionRateText(int agcommtyp, const Decimal& rate) {
  if (agcommtyp != 1 && agcommtyp != 2) return {};
  char buf[32];
  // Rounded as a decimal before it becomes a double, so the printing does not decide how a half is
  // rounded. 2.5 gives "  2.50 Pcs" or "  2.50 %".
  std::snprintf(buf, sizeof buf, "%6.2f", rate.rounded(2).toNumber());
  return std::string(buf) + (agcommtyp == 1 ? " Pcs" : " %");
}

AnalysisRun salesmanSales(Session& session, report::xmlobj& x, const SalesmanOptions& o) {
  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  q.branch = o.branch;
  const Code agent = codeOf(engine::trim(o.agent));
  q.take = [&](const AnalysisRecord& r) { return r.of(Dim::Agent) == agent; };
  const AnalysisData data = gatherSalesLines(session, q);

  struct Rate {
    int type = 0;
    Decimal rate;
  };
  std::unordered_map<Code, Rate> rates;
  {
    engine::Table& prd = whole(session, "prd");
    const int fCode = fieldOf(prd, "code"), fComm = fieldOf(prd, "agcomm"), fType = fieldOf(prd, "agcommtyp");
    engine::query::scanRecords(prd, 1, [&](unsigned, const engine::Record& r) {
      // The commission type and rate of each product, from its first row in `prd`.
      rates.try_emplace(codeOf(r.raw(fCode)),
                        Rate{static_cast<int>(numericValue(r.raw(fType))), decimalOf(r.raw(fComm))});
    });
  }
  auto rateOf = [&](const AnalysisRecord& r) {
    auto it = rates.find(r.of(Dim::Product));
    // A product without a row there has type 0, which gives an empty rate text and no commission.
    return it == rates.end() ? Rate{} : it->second;
  };

  AnalysisLayout l;
  // The pack is part of the grouping because the product cell shows it: one product in two packs
  // is two rows.
  l.grouping = {Dim::Make, Dim::Product, Dim::Pack};
  l.order = {{B::Name, Dim::Make}, {B::Code, Dim::Make}, {B::Name, Dim::Product},
             {B::Code, Dim::Product}, {B::Name, Dim::Pack}, {B::Code, Dim::Pack}};
  AnalysisColumn product = name("PRODUCT", 250, Dim::Product);
  product.shown = [](const AnalysisRecord& r, const AnalysisNames& n) {
    return trimmed(n.name(Dim::Product, r.of(Dim::Product))) + " " + trimmed(n.name(Dim::Pack, r.of(Dim::Pack)));
  };
  l.columns = {name("MAKE", 250, Dim::Make, Ditto::D), product, figureColumn("QTY", 250, Cell::Qty),
               figureColumn("AMOUNT", 250, Cell::Net)};
  l.total = {{}, {}, {Cell::Qty, {}}, {Cell::Net, {}}};
  if (o.commission) {
    AnalysisColumn rate = figureColumn("Comm.Rate", 250, Cell::Custom);
    rate.custom = [&](const AnalysisRecord& r, const AnalysisNames&) {
      const Rate k = rateOf(r);
      return commissionRateText(k.type, k.rate);
    };
    l.columns.push_back(rate);
    l.columns.push_back(figureColumn("Commission", 250, Cell::Extra));
    // Runs on merged rows. All the lines in a row are of one product and so of one rate, so the
    // commission on the sum is right for the row.
    l.extra = [&](const AnalysisRecord& r) {
      const Rate k = rateOf(r);
      return commissionOf(k.type, k.rate, r.qty, r.net);
    };
    // Two columns were added, so the total line needs two more cells to stay in step.
    l.total.push_back({});
    l.total.push_back({Cell::Extra, {}});
  }
  l.hdng = "Agent/Sales Man Company,Product Wise Sles";
  l.hdng1 = "Sales Man/Agent: " + o.agentName;
  l.hdng2 = analysisPeriod(o.from, o.to);
  l.frozen = 8;
  l.titleRows = 8;
  l.autofit = true;
  l.subtotalOn = Dim::Make;
  l.subtotalColumn = 3;
  return ran(analyse(x, data, l), AnalysisOutcome::NoTransaction);
}

AnalysisRun salesmanCollection(Session& session, report::xmlobj& x, const SalesmanOptions& o) {
  const AnalysisData data = gatherCollection(session, o.from, o.to, o.agent, o.branch);
  AnalysisLayout l;
  l.grouping = {Dim::Party};
  // City first, because the loop below takes each run of equal cities as one group.
  l.order = {{B::City, Dim::Party}, {B::Name, Dim::Party}, {B::Code, Dim::Party}};
  l.columns = {name("PARTY", 300, Dim::Party), figureColumn("CITY", 150, Cell::City),
               figureColumn("AMOUNT", 100, Cell::Amount)};
  l.hdng = "Sales Man Wise Collection";
  l.hdng1 = "Sales Man:" + o.agentName;
  l.hdng2 = analysisPeriod(o.from, o.to);
  l.total = {{}, {}, {Cell::Amount, {}}};
  // Cities group the rows: the subtotal and blank row follow each city.
  // The city is a party's attribute, so rows of one city are kept together
  // by their order and grouped here by the city's text.
  std::vector<AnalysisRecord> rows = totalled(data, l);
  if (rows.empty()) return {AnalysisOutcome::NoTransaction, {}};
  startAnalysis(x, l);
  AnalysisLayout city = l;
  city.subtotalOn = Dim::Party;  // replaced per city below
  city.subtotalColumn = 3;
  city.subtotalOf = Cell::Amount;
  city.subtotalOnlyOfSeveral = true;
  city.blankAfterGroup = true;
  AnalysisTotals all;
  // Cuts the sorted rows into runs of one city. With cities A, A, B the first part has 2 rows and
  // gets a subtotal and a blank row; the second has 1 row and gets the blank row alone.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    const std::string& c = data.names.city(rows[i].of(Dim::Party));
    while (j < rows.size() && data.names.city(rows[j].of(Dim::Party)) == c) ++j;
    // One city's parties, as one group: a common code marks them.
    std::vector<AnalysisRecord> part(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(j));
    AnalysisLayout one = city;
    // Equal codes keep the writer from breaking inside the part, so its one group closes at the
    // part's end.
    one.subtotalOn = Dim::Group;  // every row of a collection has group code 0
    const AnalysisTotals t = writeAnalysisRows(x, data.names, one, part);
    // Just rows and amount are summed, as this report has no quantity column.
    all.rows += t.rows;
    all.amt += t.amt;
    i = j;
  }
  writeAnalysisTotal(x, l, all);
  return ran(all, AnalysisOutcome::NoTransaction);
}

AnalysisRun areaSales(Session& session, report::xmlobj& x, const AreaSalesOptions& o) {
  if (o.areas.empty()) return {AnalysisOutcome::NoArea, {}};
  // The parties who bought the make in the numbered books S0 to S4.
  std::set<Code> buyers;
  {
    LineRequest q;
    q.from = o.from;
    q.to = o.to;
    q.books = {"S0", "S1", "S2", "S3", "S4"};
    const Code make = codeOf(engine::trim(o.make));
    q.take = [&](const AnalysisRecord& r) { return r.of(Dim::Make) == make; };
    // A set, so a party with many lines of the make counts once in the test of the bills below.
    for (const AnalysisRecord& r : gatherSalesLines(session, q).records) buyers.insert(r.of(Dim::Party));
  }
  if (buyers.empty()) return {AnalysisOutcome::NoTransaction, {}};

  // The chosen areas by name.
  std::vector<std::string> areas;
  {
    engine::Table& ara = whole(session, "ara");
    const int fCode = fieldOf(ara, "code"), fName = fieldOf(ara, "name");
    std::set<std::string> chosen;
    // Trimmed to match the stored codes, which are compared without their padding.
    for (const std::string& c : o.areas) chosen.insert(trimmed(c));
    engine::query::scanRecords(ara, 1, [&](unsigned, const engine::Record& r) {
      if (chosen.count(std::string(bare(r.raw(fCode)))) > 0) areas.push_back(textOf(r, fName));
    });
    // The areas print in order of name, whatever order they were chosen in.
    std::sort(areas.begin(), areas.end());
  }

  // The bills of the sales books the step above counts (S0 to S4) of those
  // parties: a credit note or stock-out memo is no sale.
  vat::LineSelection sel;
  sel.side = Side::Sales;
  sel.from = o.from;
  sel.to = o.to;
  sel.books = {"S0", "S1", "S2", "S3", "S4"};
  sel.summaries = false;
  sel.particulars = false;
  const vat::LineScan scan = vat::scanLines(session, sel);
  AnalysisData data;
  partyNames(scan, data.names);
  for (const vat::RegisterDoc& d : scan.docs) {
    const Code party = codeOf(std::string_view(d.party));
    // The make decides which parties are listed, but all their bills in these books follow, also
    // those without that make.
    if (buyers.count(party) == 0) continue;
    AnalysisRecord rec;
    rec.code[at(Dim::Party)] = party;
    rec.date = std::string(d.date);
    rec.bn = std::string(d.bn);
    // The net amount of the whole bill, not of the lines of the chosen make.
    rec.amt = d.header(vat::DocAmount::netamt);
    data.records.push_back(std::move(rec));
  }

  AnalysisLayout l;
  l.order = {{B::Name, Dim::Party}, {B::Code, Dim::Party}};  // then date and number, the gather's order
  l.columns = {name("Party Name", 200, Dim::Party), figureColumn("City", 120, Cell::City),
               figureColumn("Date", 60, Cell::Date), figureColumn("Inv. No.", 60, Cell::BillNo),
               figureColumn("Net Amount", 80, Cell::Amount)};
  l.hdng = "Area Wise Sales for : " + trimmed(o.makeName);
  l.hdng1 = "Date From : " + ddmmyyyy(o.from) + "  To : " + ddmmyyyy(o.to);
  l.frozen = 7;
  l.titleRows = 8;
  l.subtotalOn = Dim::Party;
  l.subtotalColumn = 5;
  l.subtotalOf = Cell::Amount;
  l.blankAfterGroup = true;
  // Sorted once for all areas; each area then picks its rows in this order, so the bills of a
  // party stay together.
  const std::vector<AnalysisRecord> rows = totalled(data, l);
  startAnalysis(x, l);
  AnalysisTotals all;
  int areasWithBills = 0;
  report::ReportState& r = x.state();
  for (const std::string& area : areas) {
    std::vector<AnalysisRecord> mine;
    // An area takes the parties whose city text equals the area's name exactly; a party whose city
    // matches no chosen area is not printed.
    for (const AnalysisRecord& rec : rows)
      if (trimmed(data.names.city(rec.of(Dim::Party))) == area) mine.push_back(rec);
    if (mine.empty()) continue;
    ++areasWithBills;
    x.setvalue(r.lastaddrow, 1, Value("Area : " + area), "Str_Ar-B-10", Value(1));
    x.newline();
    const AnalysisTotals t = writeAnalysisRows(x, data.names, l, mine);
    // A copy with a total line. `l` itself has none, so the rows are written without one and each
    // area's total follows them here.
    AnalysisLayout areaTotal = l;
    areaTotal.total = {{}, {}, {}, {}, {Cell::Amount, {}}};
    writeAnalysisTotal(x, areaTotal, t);
    all.rows += t.rows;
    all.amt += t.amt;
  }
  // With a single area the grand total would repeat the total just above it.
  if (areasWithBills > 1) {
    AnalysisLayout grand = l;
    grand.total = {{}, {}, {}, {}, {Cell::Amount, {}}};
    writeAnalysisTotal(x, grand, all);
  }
  AnalysisRun run;
  run.totals = all;
  return run;
}

}  // namespace orv::programs::registers
