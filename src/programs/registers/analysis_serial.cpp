/*
 * Prints two line-by-line analyses of sales or purchases that can show the serial numbers behind
 * each line. Both follow the same path: gather the lines that pass a filter, sort them by name,
 * read the serials of products kept by serial, then describe columns, subtotals and totals in a
 * layout that `analyse` prints. A `rowsOf` callback turns one line into several printed rows, one
 * per serial. The sort has to put the subtotal's dimension first, and the serials must be read
 * before `analyse` runs, because the callback looks them up while printing.
 */
#include "programs/registers/analysis_serial.h"

#include <algorithm>
#include <unordered_set>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;

namespace {

using vat::codeOf;
using vat::tables::bare;
using vat::tables::fieldOf;
constexpr auto whole = vat::tables::whole;

const std::vector<std::string> kSalesBooks = {"S0", "S1", "S2", "S3", "S4", "S5", "S6"};
const std::vector<std::string> kPurchaseBooks = {"P0", "P1", "P2", "P3", "P4", "P5", "P6"};

const std::vector<std::string>& numberedBooks(Side side) {
  return side == Side::Sales ? kSalesBooks : kPurchaseBooks;
}
const char* serialTable(Side side) { return side == Side::Sales ? "twsld" : "tpurld"; }
std::string sideWord(Side side) { return side == Side::Sales ? "Sales" : "Purchase"; }

// The company's own label wins; an empty one falls back to the general wording.
std::string serialWordOf(Session& session) {
  const std::string& w = data::companyGlobals(session).LBL_SERIAL;
  return w.empty() ? std::string("Serial No.") : w;
}

// Rows of equal keys: party code, product code and date, each descending.
int tieOrder(const AnalysisRecord& a, const AnalysisRecord& b) {
  if (int c = analysisCodeText(b.of(Dim::Party)).compare(analysisCodeText(a.of(Dim::Party)))) return c;
  if (int c = analysisCodeText(b.of(Dim::Product)).compare(analysisCodeText(a.of(Dim::Product)))) return c;
  return b.date.compare(a.date);
}

// `keys` answers below zero when a goes first and zero for a tie, which `tieOrder` then settles.
// Records equal in that too keep the order they were gathered in.
void sortRecords(std::vector<AnalysisRecord>& records,
                 const std::function<int(const AnalysisRecord&, const AnalysisRecord&)>& keys) {
  std::stable_sort(records.begin(), records.end(), [&](const AnalysisRecord& a, const AnalysisRecord& b) {
    if (int c = keys(a, b)) return c < 0;
    return tieOrder(a, b) < 0;
  });
}

// The dimension matters to callers with a name column; quantity, amount, empty and custom columns
// leave it at its default.
AnalysisColumn column(std::string heading, long width, Cell cell, Dim dim = Dim::Party) {
  AnalysisColumn c;
  c.heading = std::move(heading);
  c.width = width;
  c.cell = cell;
  c.dim = dim;
  return c;
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A run that printed no product rows is reported as having no transaction, its totals still filled
// in.
AnalysisRun written(const AnalysisTotals& t) {
  AnalysisRun run;
  run.totals = t;
  run.outcome = t.rows == 0 ? AnalysisOutcome::NoTransaction : AnalysisOutcome::Written;
  return run;
}

}  // namespace

// Only the exact lower-case word selects sales; anything else, an empty text included, means
// purchases.
Side analysisSide(const std::string& callfrm21) {
  return engine::trim(callfrm21) == "sales" ? Side::Sales : Side::Purchases;
}

// With no label set, the sales side gives "Product/Serial No. Wise Sales Analysis".
std::string serialAnalysisTitle(Session& session, Side side) {
  return "Product/" + serialWordOf(session) + " Wise " + sideWord(side) + " Analysis";
}

// Selects in two stages: first the documents with a matching serial row, then the lines of those
// documents. A line can therefore appear without a serial of its own.
AnalysisRun productSerialAnalysis(Session& session, report::xmlobj& x, const SerialAnalysisOptions& o) {
  const std::vector<std::string>& books = numberedBooks(o.side);
  const std::string_view model = engine::trim(o.model), make = engine::trim(o.make), branch = engine::trim(o.branch);
  const Code modelCode = codeOf(model), makeCode = codeOf(make);

  // The documents holding a serial row of the period, books, branch and
  // the chosen model or make.
  std::unordered_set<std::string> docs;
  // A From after To skips the scan, leaves the set empty and ends as no transaction.
  if (o.from <= o.to) {
    engine::Table& d = whole(session, serialTable(o.side));
    const int fUnq = fieldOf(d, "unq"), fDate = fieldOf(d, "date"), fBook = fieldOf(d, "f_mbook"),
              fBr = fieldOf(d, "f_mbrnch"), fPrd = fieldOf(d, "f_mprd"), fCmp = fieldOf(d, "f_mcmpny");
    engine::query::scanRecords(d, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view date = bare(r.raw(fDate));
      if (date < o.from || date > o.to || !inBookSet(bare(r.raw(fBook)), books)) return;
      if (!branch.empty() && bare(r.raw(fBr)) != branch) return;
      if (!model.empty() && bare(r.raw(fPrd)) != model) return;
      // The make counts only when no model is chosen; a model given together with a make decides
      // alone. The line filter below keeps the same precedence.
      if (model.empty() && !make.empty() && bare(r.raw(fCmp)) != make) return;
      // The set keeps a document once, however many serials it holds.
      docs.emplace(bare(r.raw(fUnq)));
    });
  }
  if (docs.empty()) return {AnalysisOutcome::NoTransaction, {}};

  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  q.books = books;
  q.branch = o.branch;
  q.side = o.side;
  q.asStored = true;
  // With neither model nor make chosen, every line offered from a kept document passes, products
  // without serials too.
  q.take = [&](const AnalysisRecord& r) {
    if (docs.count(r.unq) == 0) return false;
    if (!model.empty()) return r.of(Dim::Product) == modelCode;
    return make.empty() || r.of(Dim::Make) == makeCode;
  };
  AnalysisData data = gatherSalesLines(session, q);
  if (data.records.empty()) return {AnalysisOutcome::NoTransaction, {}};
  const AnalysisNames& names = data.names;
  // Make comes first so that the lines of one make stand together, as the ditto marks and the
  // subtotal by make require.
  sortRecords(data.records, [&](const AnalysisRecord& a, const AnalysisRecord& b) {
    if (int c = names.name(Dim::Make, a.of(Dim::Make)).compare(names.name(Dim::Make, b.of(Dim::Make)))) return c;
    return names.name(Dim::Product, a.of(Dim::Product)).compare(names.name(Dim::Product, b.of(Dim::Product)));
  });

  // Every serial row of each serial-kept line, whatever its date.
  const std::unordered_set<Code> serialKept = serialKeptProducts(session);
  // Lines are entered with empty lists first; these keys tell the reader which lines' serials are
  // wanted. One that stays empty is handled in `rowsOf`.
  LineSerials serialsOf;
  for (const AnalysisRecord& r : data.records)
    if (serialKept.count(r.of(Dim::Product)) > 0) serialsOf.try_emplace(r.eunq);
  readLineSerials(session, serialTable(o.side), serialsOf);

  AnalysisLayout l;
  AnalysisColumn company = column("COMPANY", 100, Cell::Name, Dim::Make);
  company.ditto = Ditto::D;
  l.columns = {company, column("PRODUCT", 150, Cell::Name, Dim::Product), column("QTY", 60, Cell::Qty),
               column(upper(serialWordOf(session)), 100, Cell::Empty), column("INV. NO.", 60, Cell::Empty),
               column("DATE", 50, Cell::Empty)};
  l.hdng = serialAnalysisTitle(session, o.side);
  l.hdng1 = analysisPeriod(o.from, o.to);
  l.subtotalOn = Dim::Make;
  // Counted from one, this is QTY; the cell indexes in `rowsOf` count from zero, so the serial,
  // bill number and date are 3, 4 and 5.
  l.subtotalColumn = 3;
  // One entry per column, in column order, with the quantity alone totalled.
  l.total = {{}, {}, {Cell::Qty, {}}, {}, {}, {}};
  l.rowsOf = [&](const AnalysisRecord& r, std::vector<Value> cells) {
    std::vector<std::vector<Value>> out;
    auto it = serialsOf.find(r.eunq);
    // A line not kept by serial, or kept by serial without serial rows:
    // one row with its serial columns empty, so the rows add up to the totals.
    if (serialKept.count(r.of(Dim::Product)) == 0 || it == serialsOf.end() || it->second.empty()) {
      out.push_back(std::move(cells));
      return out;
    }
    // A line of quantity 3 with three serials prints three rows: the first with all its cells, the
    // other two with the serial alone, so the 3 is not shown again.
    for (std::size_t k = 0; k < it->second.size(); ++k) {
      const LineSerial& s = it->second[k];
      if (k == 0) {
        cells[3] = Value(s.serial);
        // Number and date come from the serial row here, not from the line.
        cells[4] = Value(std::string(engine::trim(s.bn)));
        cells[5] = Value(c8toc8(s.date));
        // Copied, not moved, because the next rounds still take their width from `cells`.
        out.push_back(cells);
      } else {
        std::vector<Value> more(cells.size(), Value(std::string()));
        more[3] = Value(s.serial);
        out.push_back(std::move(more));
      }
    }
    return out;
  };
  return written(analyse(x, data, l));
}

// A list counts as soon as it is given, whatever it holds. Models and agents on the sales side
// make "Model Wise/Sales Man/Agent Wise/Sales Analysis"; no list leaves "Sales Analysis".
std::string multipleAnalysisTitle(const MultipleAnalysisOptions& o) {
  std::string t;
  if (o.models) t += "Model Wise/";
  if (o.parties) t += "Party Wise/";
  if (o.makes) t += "Make Wise/";
  if (o.agents) t += "Sales Man/Agent Wise/";
  return t + sideWord(o.side) + " Analysis";
}

// Filters by up to four lists at once; a line must pass each one given.
AnalysisRun multipleAnalysis(Session& session, report::xmlobj& x, const MultipleAnalysisOptions& o) {
  using Codes = std::optional<std::unordered_set<Code>>;
  // A list not given and an empty list differ: the first lets every code pass, the second none, so
  // the run then ends as no transaction.
  auto chosen = [](const std::optional<std::vector<std::string>>& list) -> Codes {
    if (!list) return std::nullopt;
    std::unordered_set<Code> out;
    for (const std::string& c : *list) out.insert(codeOf(engine::trim(c)));
    return out;
  };
  const Codes models = chosen(o.models), parties = chosen(o.parties), makes = chosen(o.makes),
              agents = chosen(o.agents);
  auto passes = [](const Codes& set, Code c) { return !set || set->count(c) > 0; };

  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  q.books = numberedBooks(o.side);
  q.branch = o.branch;
  q.side = o.side;
  q.asStored = true;
  q.take = [&](const AnalysisRecord& r) {
    return passes(models, r.of(Dim::Product)) && passes(parties, r.of(Dim::Party)) &&
           passes(makes, r.of(Dim::Make)) && passes(agents, r.of(Dim::Agent));
  };
  AnalysisData data = gatherSalesLines(session, q);
  if (data.records.empty()) return {AnalysisOutcome::NoTransaction, {}};
  // A line's quantity with its free goods, its amount with its tax.
  for (AnalysisRecord& r : data.records) {
    // Changed in the records themselves, before the layout reads them, so rows, subtotals and
    // totals share the same figures: 10 with 2 free counts as 12, and 1000 with 50 tax as 1050.
    r.qty = r.qty + r.qtyf;
    r.amt += r.tax;
  }
  const AnalysisNames& names = data.names;
  auto byName = [&](Dim d, const AnalysisRecord& a, const AnalysisRecord& b) {
    return names.name(d, a.of(d)).compare(names.name(d, b.of(d)));
  };
  sortRecords(data.records, [&](const AnalysisRecord& a, const AnalysisRecord& b) {
    if (int c = byName(Dim::Party, a, b)) return c;
    // Date-wise order goes by bill number first, compared as text, and by date only among equal
    // numbers; make and product then order the lines within a bill.
    if (o.dateWise) {
      if (int c = a.bn.compare(b.bn)) return c;
      if (int c = a.date.compare(b.date)) return c;
    }
    if (int c = byName(Dim::Make, a, b)) return c;
    // Products go by code here, not by the name that is printed.
    return analysisCodeText(a.of(Dim::Product)).compare(analysisCodeText(b.of(Dim::Product)));
  });

  LineSerials serialsOf;
  std::unordered_set<Code> serialKept;
  // Without serials asked for, neither table is read and both containers stay empty.
  if (o.serials) {
    serialKept = serialKeptProducts(session);
    for (const AnalysisRecord& r : data.records)
      if (serialKept.count(r.of(Dim::Product)) > 0) serialsOf.try_emplace(r.eunq);
    readLineSerials(session, serialTable(o.side), serialsOf);
  }

  AnalysisLayout l;
  auto titled = [](Dim d) {
    // Takes the dimension by value, since the returned function is used after this call has ended.
    return [d](const AnalysisRecord& r, const AnalysisNames& n) { return titleCase(n.name(d, r.of(d))); };
  };
  AnalysisColumn party = column("PARTY", 180, Cell::Name, Dim::Party);
  party.ditto = Ditto::D;
  party.shown = titled(Dim::Party);
  AnalysisColumn city = column("CITY", 90, Cell::Custom);
  city.custom = [](const AnalysisRecord& r, const AnalysisNames& n) { return titleCase(n.city(r.of(Dim::Party))); };
  AnalysisColumn makeColumn = column("MAKE", 90, Cell::Name, Dim::Make);
  makeColumn.ditto = Ditto::D;
  makeColumn.shown = titled(Dim::Make);
  AnalysisColumn modelColumn = column("MODEL", 130, Cell::Name, Dim::Product);
  modelColumn.shown = titled(Dim::Product);
  l.columns = {party,
               city,
               makeColumn,
               modelColumn,
               column("QTY", 60, Cell::Qty),
               column("ESN/IMEI", 100, Cell::Empty),
               column("INV. NO.", 60, Cell::Custom),
               column("DATE", 50, Cell::Custom),
               column("AMOUNT", 60, Cell::Amount)};
  // These indexes are the INV. NO. and DATE columns above; moving a column means changing them,
  // the serial index 5 and the totals list as well.
  l.columns[6].custom = [](const AnalysisRecord& r, const AnalysisNames&) { return std::string(engine::trim(r.bn)); };
  l.columns[7].custom = [](const AnalysisRecord& r, const AnalysisNames&) { return c8toc8(r.date); };
  l.hdng = multipleAnalysisTitle(o);
  l.hdng1 = analysisPeriod(o.from, o.to);
  // Party is also the first sort key, which keeps one party's lines together in either order.
  l.subtotalOn = Dim::Party;
  l.subtotalColumn = 5;
  l.total = {{}, {}, {}, {}, {Cell::Qty, {}}, {}, {}, {}, {Cell::Amount, {}}};
  // The city stands on a party's first row only.
  const AnalysisRecord* previous = nullptr;
  l.rowsOf = [&](const AnalysisRecord& r, std::vector<Value> cells) {
    // Ditto is set for the party but not for this custom column, so the repeat is blanked by hand.
    // Codes are compared, so two parties sharing a name each show their city.
    if (previous != nullptr && previous->of(Dim::Party) == r.of(Dim::Party)) cells[1] = Value(std::string());
    // Keeps the address of the record, so records must stay where they are while the rows are
    // being printed.
    previous = &r;
    std::vector<std::vector<Value>> out;
    auto it = serialsOf.find(r.eunq);
    if (!o.serials || serialKept.count(r.of(Dim::Product)) == 0 || it == serialsOf.end() || it->second.empty()) {
      out.push_back(std::move(cells));
      return out;
    }
    for (std::size_t k = 0; k < it->second.size(); ++k) {
      if (k == 0) {
        // Only the serial is filled in; bill number and date already stand in the cells through
        // their custom columns.
        cells[5] = Value(it->second[k].serial);
        out.push_back(cells);
      } else {
        std::vector<Value> more(cells.size(), Value(std::string()));
        more[5] = Value(it->second[k].serial);
        out.push_back(std::move(more));
      }
    }
    return out;
  };
  x.pgorient = "Landscape";
  const AnalysisTotals t = analyse(x, data, l);
  // Set back after printing, so that the next report on the same workbook object does not come out
  // in landscape. The early return for no lines comes before the switch.
  x.pgorient = "Portrait";
  return written(t);
}

}  // namespace orv::programs::registers
