/*
 * Prints one make's sales as a grid of parties against products, with each party's closing ledger
 * balance at the end of its row. The parties of the ticked groups are loaded first, and the line
 * gather then keeps only lines of those parties, so later lookups by party cannot miss. The lines
 * are summed into each party's product map and into one shared column map, whose order fixes the
 * headings, the cells and the total row alike. The refusals are all decided before the workbook is
 * started.
 */
#include "programs/registers/analysis_ledger.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/query.h"
#include "engine/text.h"
#include "programs/accounts/ledger.h"
#include "programs/registers/analysis.h"
#include "programs/vat/tax_type_registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;

namespace {

using vat::codeOf;
using vat::tables::bare;
using vat::tables::fieldOf;
using vat::tables::textOf;
constexpr auto whole = vat::tables::whole;

const std::vector<std::string> kCrossTableBooks = {"S0", "S1", "S2", "S3", "S4", "S5"};

struct CrossTableParty {
  std::string code, name, city, groupName;
  Amount amt;
  std::map<std::string, Decimal> qty;  // product code -> quantity
};

Value thousands(const Amount& a) { return Value(inThousands(a).toNumber()); }

}  // namespace

// The 5 are party, city, amount, balance and the balance's side: 252 products need 257 columns.
std::string tooManyProductColumnsText(long products) {
  return "The make's " + std::to_string(products) + " products sold need " + std::to_string(products + 5) +
         " columns; a workbook holds at most " + std::to_string(vat::kMostColumns) + ". Nothing printed.";
}

// Paise read as a number with five decimals are divided by 100 to rupees and by 1,000 to thousands
// in one step: 85050 paise become 0.85050, and no digit is lost.
Decimal inThousands(const Amount& a) { return Decimal(a.paise(), 5); }

LedgerCrossTableRun ledgerCrossTable(Session& session, report::xmlobj& x, const LedgerCrossTableOptions& o) {
  LedgerCrossTableRun run;
  std::unordered_set<std::string> groups;
  // Blank codes are dropped, so a list of blanks counts as no group; otherwise accounts without a
  // group would match.
  for (const std::string& g : o.groups)
    if (!engine::trim(g).empty()) groups.emplace(engine::trim(g));
  if (groups.empty()) return {LedgerCrossTableOutcome::NoGroup};

  // The parties: the accounts of the ticked groups.
  std::unordered_map<Code, CrossTableParty> parties;
  {
    std::unordered_map<std::string, std::string> groupNames;
    engine::Table& agm = whole(session, "agm");
    const int gCode = fieldOf(agm, "code"), gName = fieldOf(agm, "name");
    engine::query::scanRecords(agm, 1, [&](unsigned, const engine::Record& r) {
      groupNames.try_emplace(std::string(bare(r.raw(gCode))), textOf(r, gName));
    });
    engine::Table& mas = whole(session, "mas");
    const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fCity = fieldOf(mas, "city"),
              fAgm = fieldOf(mas, "f_magm");
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      const std::string group(bare(r.raw(fAgm)));
      if (groups.count(group) == 0) return;
      CrossTableParty p;
      p.code = std::string(bare(r.raw(fCode)));
      p.name = textOf(r, fName);
      p.city = textOf(r, fCity);
      // A ticked group that has no `agm` record gets an empty name here, and its parties sort
      // first.
      p.groupName = groupNames[group];
      parties.try_emplace(codeOf(p.code), std::move(p));
    });
  }
  if (parties.empty()) return {LedgerCrossTableOutcome::NoParty};

  LineRequest q;
  q.from = o.from;
  q.to = o.to;
  const Code make = codeOf(engine::trim(o.make));
  // The note kind is an alternative to the book test only; make and party must match in either
  // case.
  q.take = [&](const AnalysisRecord& r) {
    return r.of(Dim::Make) == make && parties.count(r.of(Dim::Party)) > 0 &&
           (inBookSet(r.book, kCrossTableBooks) || r.crdtype == 1);
  };
  const AnalysisData data = gatherSalesLines(session, q);
  if (data.records.empty()) return {LedgerCrossTableOutcome::NoTransaction};

  // Sums per party and product code; the products sold are the columns, by code.
  std::map<std::string, Decimal> columns;
  std::vector<CrossTableParty*> rows;
  for (const AnalysisRecord& r : data.records) {
    CrossTableParty& p = parties.at(r.of(Dim::Party));
    // An empty map marks a party's first line. The quantity is entered just below, even when it is
    // zero, so each party gets one row.
    if (p.qty.empty()) rows.push_back(&p);
    // The product's text is the key because the columns must run in the order of the code's text,
    // which its number does not follow.
    const std::string code = analysisCodeText(r.of(Dim::Product));
    p.qty[code] = p.qty[code] + r.qty;
    p.amt += r.amt;
    columns.try_emplace(code);
  }
  const long n = static_cast<long>(columns.size());
  if (n > kMostCrossTableProducts) {
    run.outcome = LedgerCrossTableOutcome::TooManyColumns;
    run.products = n;
    return run;
  }
  // The code as last key settles parties of equal name and city, so the order does not depend on
  // the gather. The pointers stay valid because `parties` no longer changes.
  std::stable_sort(rows.begin(), rows.end(), [](const CrossTableParty* a, const CrossTableParty* b) {
    if (int c = a->groupName.compare(b->groupName)) return c < 0;
    if (int c = a->city.compare(b->city)) return c < 0;
    if (int c = a->name.compare(b->name)) return c < 0;
    return a->code < b->code;
  });

  AnalysisLayout l;
  auto column = [](std::string heading, long width) {
    AnalysisColumn c;
    c.heading = std::move(heading);
    c.width = width;
    return c;
  };
  l.columns.push_back(column("PARTY", 150));
  l.columns.push_back(column("CITY", 65));
  for (const auto& [code, qty] : columns) {
    std::string heading = data.names.name(Dim::Product, codeOf(code));
    if (heading.size() > 10) heading.resize(10);
    l.columns.push_back(column(heading, 30));
  }
  l.columns.push_back(column("TOTAL AMT", 45));
  l.columns.push_back(column("LEDGER", 45));
  l.columns.push_back(column("  ", 12));
  std::string makeName = o.makeName;
  // Pads a short make name and cuts a long one to 30 characters, so the period starts at the same
  // place.
  makeName.resize(30, ' ');
  l.hdng = "MAKE/MODEL/PARTY WISE SALES";
  l.hdng1 = "Company :" + makeName + " " + analysisPeriod(o.from, o.to);
  l.hdng2 = "ALL AMOUNT & BALANCE IN THOUSANDS";
  l.frozen = 8;
  l.titleRows = 8;
  // Orientation and split belong to the caller's `x`; they are changed for the start only and then
  // put back.
  const std::string orient = x.pgorient;
  const long split = x.sv;
  x.pgorient = "Landscape";
  x.sv = 8;
  startAnalysis(x, l);
  x.pgorient = orient;
  x.sv = split;

  report::ReportState& s = x.state();
  // With 4 products these stand in columns 3 to 6, the amount in 7, the balance in 8 and its side
  // in 9.
  const long last = n + 5;
  for (CrossTableParty* p : rows) {
    s.xmlrow1.clear();
    s.xmlrows1.clear();
    s.xmlrow1[1] = Value(p->name);
    s.xmlrow1[2] = Value(p->city);
    long c = 3;
    // Walks the same map as the headings, so a product the party did not buy still fills its
    // column, with zero. The map's values, zero until now, become the column totals.
    for (auto& [code, total] : columns) {
      auto it = p->qty.find(code);
      const Decimal q = it == p->qty.end() ? Decimal() : it->second;
      total = total + q;
      run.qty = run.qty + q;
      s.xmlrow1[c] = Value(q.toNumber());
      s.xmlrows1[c] = "No_Cell8";
      ++c;
    }
    run.amt += p->amt;
    // Only the closing balance is used, so the ledger is asked for the To day alone. It prints
    // without sign, its side in the next column.
    const accounts::AccountLedger ledger = accounts::accountLedger(session, {p->code, o.to, o.to, ""});
    s.xmlrow1[last - 2] = thousands(p->amt);
    s.xmlrow1[last - 1] = thousands(ledger.closing.magnitude());
    s.xmlrow1[last] = Value(ledger.closing.cd());
    s.nolnprint = 1;
    x.pg_line();
    ++run.parties;
  }
  // The last party's cells must go first, or its name, city and balance would stay in the total
  // row, which fills only quantities and amount.
  s.xmlrow1.clear();
  s.xmlrows1.clear();
  s.colhdngs1.clear();
  long c = 3;
  for (const auto& [code, total] : columns) {
    s.xmlrow1[c] = Value(total.toNumber());
    s.colhdngs1[c] = "No_Colh5-B";
    ++c;
  }
  s.xmlrow1[last - 2] = thousands(run.amt);
  s.nolnprint = 1;
  x.pg_ftline();
  s.colhdngs1.clear();
  s.xmlrows1.clear();
  run.products = n;
  return run;
}

}  // namespace orv::programs::registers
