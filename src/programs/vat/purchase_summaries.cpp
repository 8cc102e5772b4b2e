/*
 * Builds two purchase reports in memory and prints them: a within-state register with a row per
 * dealer and VAT split by rate, and a request list of C forms for bills of out-of-state suppliers.
 * Each report has a building function that scans the tables, sorts what it kept and fills a grid
 * with its print settings, and a printing function that calls it. The printing functions leave the
 * period in the session before handing the grid to printGrid, then copy back the count of rows
 * left out. A C form choice that yields nothing comes back as a refusal instead of a grid.
 */
#include "programs/vat/purchase_summaries.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/dealer_list.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::vat {

namespace {

using A = HeaderAmount;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The pointer leads into the caller's map, so it holds only while that map lives unchanged. Null
// means the code is not in the map, and callers must test for it.
const DealerParty* partyOf(const std::unordered_map<std::string, DealerParty>& parties, const std::string& code) {
  auto it = parties.find(code);
  return it == parties.end() ? nullptr : &it->second;
}

// substr cuts at the end of a short code, so "P01" matches the prefix "P0" while "P" does not. An
// empty prefix would match every code.
bool beginsWithAny(std::string_view code, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [code](const std::string& p) { return code.substr(0, p.size()) == p; });
}

}  // namespace

// ---- VAT 07-A tax-wise

RegisterRun vat07aTaxWise(Session& session, const std::string& from, const std::string& to) {
  Selection sel;
  sel.from = from;
  sel.to = to;
  sel.books = {"PU", "P0", "P1", "P2", "P3"};
  sel.order = BillOrder::DateThenNumber;
  const BillScan scan = scanBills(session, Side::Purchases, sel);
  // Decides the width of the grid: 14 columns, or 16 when the scan holds the 15% rate. Later
  // positions are therefore computed, not fixed.
  const bool with15 = scan.hasRate(percent(15));
  const auto parties = dealerParties(session);

  // The bills marked within the state on their own header, by the party's
  // name, city and code, then date and number.
  struct Keyed {
    // Both pointers lead into `scan` and `parties`, which must outlive the sorted list. `party` is
    // null when the bill's code has no dealer record.
    const Bill* bill;
    const DealerParty* party;
  };
  std::vector<Keyed> bills;
  for (const Bill& b : scan.bills)
    if (!b.outofst) bills.push_back({&b, partyOf(parties, b.party)});
  // Static, so the two lambdas can return a reference to it. Bills without a dealer record get
  // blank keys and sort to the front.
  static const std::string kBlank;
  auto nameOf = [](const Keyed& k) -> const std::string& { return k.party ? k.party->name : kBlank; };
  auto cityOf = [](const Keyed& k) -> const std::string& { return k.party ? k.party->city : kBlank; };
  std::stable_sort(bills.begin(), bills.end(), [&](const Keyed& a, const Keyed& b) {
    // The party code comes before the date so that two dealers sharing name and city do not
    // interleave. The loop below opens a row whenever the code changes, and would otherwise split
    // a dealer over several rows.
    return std::tie(nameOf(a), cityOf(a), a.bill->party, a.bill->date, a.bill->bn) <
           std::tie(nameOf(b), cityOf(b), b.bill->party, b.bill->date, b.bill->bn);
  });

  RegisterRun out;
  Grid& g = out.grid;
  g.addColumn("S.NO.", 40, CellKind::Count);
  g.addColumn("NAME OF DEALER", 120, CellKind::Text);
  g.addColumn("TIN", 50, CellKind::Text);
  struct Bucket {
    const char* value;
    const char* vat;
    std::vector<Rate> rates;
  };
  // Rates with and without the half percent share one pair of columns: 5 and 5.5 add up under 5%,
  // 14 and 14.5 under 14%.
  std::vector<Bucket> buckets = {{"PURS 5%", "VAT 5%", {percent(5), percent(5, 50)}},
                                 {"PURS 14%", "VAT 14%", {percent(14), percent(14, 50)}}};
  if (with15) buckets.push_back({"PURS 15%", "VAT 15%", {percent(15)}});
  for (const char* h : {"GROSS AMOUNT", "VAT PAID", "EXEMPTED"}) g.addColumn(h, 47, CellKind::Amount);
  for (const Bucket& b : buckets) {
    g.addColumn(b.value, 47, CellKind::Amount);
    g.addColumn(b.vat, 47, CellKind::Amount);
  }
  // Taken before the closing columns are added, so it is the index of TOTAL TAX: 10 with two
  // buckets, 12 with three.
  const std::size_t totalTax = g.columnCount();
  for (const char* h : {"TOTAL TAX", "DISCOUNT", "OTHER", "NET AMOUNT"}) g.addColumn(h, 47, CellKind::Amount);

  std::vector<Rate> shown;
  for (const Bucket& b : buckets) shown.insert(shown.end(), b.rates.begin(), b.rates.end());
  std::size_t row = 0;
  const decltype(Bill::party)* lastParty = nullptr;
  for (const Keyed& k : bills) {
    const Bill& b = *k.bill;
    if (lastParty == nullptr || *lastParty != b.party) {
      row = g.addRow();
      g.setCount(row, 0, static_cast<long>(row + 1));
      if (k.party != nullptr) {
        g.setText(row, 1, trimmed(k.party->name));
        g.setText(row, 2, trimmed(k.party->rstno));
      }
      lastParty = &b.party;
    }
    g.add(row, 3, b.header(A::amt));
    g.add(row, 4, scan.value(b, ofKind('P')));
    g.add(row, 5, scan.value(b, ofKind('F')));
    // Sums the VAT of the bucket columns alone. For a bill with VAT 50 at 5% and 25 at a rate
    // without a column, TOTAL TAX gains 50 and the 25 goes to vatInNoColumn below.
    Amount tax;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      const auto take = atRates(buckets[i].rates);
      const Amount vat = scan.vat(b, take);
      // Buckets start at column 6 in pairs of value and VAT: bucket 0 fills 6 and 7, bucket 1
      // fills 8 and 9, bucket 2 fills 10 and 11. The order must match the loop that added the
      // headings.
      g.add(row, 6 + 2 * i, scan.value(b, take));
      g.add(row, 7 + 2 * i, vat);
      tax += vat;
    }
    g.add(row, totalTax, tax);
    g.add(row, totalTax + 1, b.header(A::disc));
    // With roamt 0.40, addamt 100, less 20 and frtamt 30, OTHER gains 50.40.
    g.add(row, totalTax + 2, b.header(A::roamt) + b.header(A::addamt) - b.header(A::less) - b.header(A::frtamt));
    g.add(row, totalTax + 3, b.header(A::billamt));
    for (const CategoryTotal& t : scan.totalsOf(b)) {
      const Rate rate = scan.categories[t.category].rate;
      // Zero VAT is skipped first, so a rate that carries no tax does not create an entry in the
      // map.
      if (!t.vat.isZero() && std::find(shown.begin(), shown.end(), rate) == shown.end())
        out.run.vatInNoColumn[rate] += t.vat;
    }
    ++out.run.bills;
  }
  out.run.columns = static_cast<long>(g.columnCount());

  GridPrint& p = out.print;
  p.titles = {"PURCHASE REGISTER WITHIN STATE", registerPeriod(from, to)};
  p.numberRow = true;
  p.orientation = "Landscape";
  p.scale = 90;
  p.pageLines = 32;
  p.frozenRows = p.titleRows = 8;
  p.totalsColumn = 2;
  // Styles go by position, one per column, so the loop runs over the real column count and covers
  // the optional 15% pair.
  for (std::size_t i = 0; i < g.columnCount(); ++i) {
    p.rowStyles.push_back(i == 0 ? "No_Cell8" : i < 3 ? "Str_Arn-9" : "No_Cell12");
    p.totalStyles.push_back(i < 3 ? "" : "No_Colh3-B");
  }
  return out;
}

BillRun printVat07aTaxWise(Session& session, report::xmlobj& x, const std::string& from, const std::string& to,
                           long lastRow) {
  RegisterRun r = vat07aTaxWise(session, from, to);
  leaveRegisterPeriod(session, from, to);
  const GridRun written = printGrid(session, x, r.grid, r.print, lastRow, "party", "parties");
  r.run.leftOut = written.leftOut;
  return r.run;
}

// ---- C form request list

std::string cformRefusalText(CFormRefusal refusal) {
  switch (refusal) {
    case CFormRefusal::None: return {};
    case CFormRefusal::NoWay: return "Select any one of the Options : Tax Wise / A/c Wise";
    case CFormRefusal::NoCategory: return "No Tax Cat. Selected, Please Select One";
    case CFormRefusal::NoTransaction: return "No Transaction !! ";
  }
  return {};
}

std::string cformRefusalTitle(CFormRefusal refusal) {
  return refusal == CFormRefusal::NoTransaction ? "ORV" : refusal == CFormRefusal::None ? "" : "ORV::Error";
}

// Refusals are tested in order: no way chosen, no category ticked, then no bill found. When both
// ways are set, the category way wins and the account is ignored.
CFormList cformList(Session& session, const CFormChoice& c) {
  CFormList out;
  const bool byCategory = c.byCategory;
  if (!byCategory && !c.byAccount) {
    out.refusal = CFormRefusal::NoWay;
    return out;
  }
  std::vector<std::string> ticked;
  // Blank codes are dropped before the test below, so a list holding nothing but blanks is refused
  // like an empty one.
  for (const std::string& code : c.categories)
    if (!engine::trim(code).empty()) ticked.emplace_back(engine::trim(code));
  if (byCategory && ticked.empty()) {
    out.refusal = CFormRefusal::NoCategory;
    return out;
  }

  // By category: every account that stands as party on a line of a ticked
  // category, whatever the line's book or date.
  std::unordered_set<std::string> suppliers;
  if (byCategory) {
    engine::Table& l = tables::whole(session, "tpurl");
    const int fParty = tables::fieldOf(l, "f_mas"), fCategory = tables::fieldOf(l, "f_mstcat");
    // Read in parts on threads of their own, each keeping its own set and
    // passing over the party it met last (a bill's lines come together).
    constexpr unsigned kParts = 4;
    struct Last {
      // Tells "nothing met yet" from a blank party code. Without it, a first line with a blank
      // party would equal the empty string and never enter the set.
      bool met = false;
      std::string party;
    };
    tables::PerPart<std::unordered_set<std::string>> found(kParts);
    tables::PerPart<Last> last(kParts);
    // The callback writes only to the slots of its own part and just reads `ticked`, so the
    // threads need no lock.
    engine::query::scanRecords(l, kParts, [&](unsigned part, const engine::Record& r) {
      const std::string_view category = tables::bare(r.raw(fCategory));
      if (std::find(ticked.begin(), ticked.end(), category) == ticked.end()) return;
      const std::string_view party = tables::bare(r.raw(fParty));
      Last& seen = last[part];
      if (seen.met && seen.party == party) return;
      seen.met = true;
      seen.party.assign(party);
      found[part].emplace(party);
    });
    // Runs after the scan, on one thread. A party found by several parts ends up once in
    // `suppliers`.
    for (unsigned p = 0; p < kParts; ++p) suppliers.merge(found[p]);
  }
  const std::string account(engine::trim(c.account));
  const auto parties = dealerParties(session);
  const std::vector<std::string> books = {"P0", "P1", "P2", "P3", "P4"};

  struct Found {
    std::string party, bn, bdate;
    Amount billamt;
  };
  std::vector<Found> found;
  {
    engine::Table& h = tables::whole(session, "tpurh");
    const int fDate = tables::fieldOf(h, "date"), fBook = tables::fieldOf(h, "f_mbook"),
              fParty = tables::fieldOf(h, "f_mas"), fDebit = tables::fieldOf(h, "drcode"),
              fBn = tables::fieldOf(h, "bn"), fBdate = tables::fieldOf(h, "bdate"),
              fAmount = tables::fieldOf(h, "billamt");
    // One part only, because the callback appends to the single vector `found`.
    engine::query::scanRecords(h, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view date = engine::trim(r.raw(fDate));
      // Dates compare as text, both ends included. From after To lets nothing through and ends as
      // NoTransaction.
      if (date < std::string_view(c.from) || date > std::string_view(c.to)) return;
      if (!beginsWithAny(engine::trim(r.raw(fBook)), books)) return;
      const std::string party(engine::trim(r.raw(fParty)));
      if (byCategory ? suppliers.count(party) == 0 : engine::trim(r.raw(fDebit)) != account) return;
      const DealerParty* p = partyOf(parties, party);
      // Dropping unknown parties here is what allows the row loop to dereference partyOf without a
      // test.
      if (p == nullptr || !p->outofstat) return;
      // The bill number loses only its trailing blanks, so leading ones still count in the sort: "
      // 9" comes before "10". They are trimmed off when the cell is filled.
      found.push_back({party, std::string(engine::trimRight(r.raw(fBn))), std::string(engine::trim(r.raw(fBdate))),
                       Amount::ofStored(r.raw(fAmount))});
    });
  }
  if (found.empty()) {
    out.refusal = CFormRefusal::NoTransaction;
    return out;
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return std::tie(a.bdate, a.bn) < std::tie(b.bdate, b.bn); });

  Grid& g = out.reg.grid;
  const std::pair<const char*, long> columns[] = {
      {"Form Type", 70},  {"Purchase Order No", 60}, {"Purchase Order Dt", 60}, {"Bill No", 90},
      {"Bill Date", 60},  {"Party Tin", 70},         {"State", 100},            {"Party", 150},
      {"Comm.Desc Act.2003", 150}, {"Commodity Desc", 150}, {"Purpose", 100}};
  // The eleven text columns take indexes 0 to 10, which puts the amount at 11, the index used when
  // rows are filled.
  for (const auto& [heading, width] : columns) g.addColumn(heading, width, CellKind::Text);
  g.addColumn("Bill Amount", 90, CellKind::Amount);
  for (const Found& f : found) {
    const DealerParty& p = *partyOf(parties, f.party);
    const std::size_t row = g.addRow();
    g.setText(row, 0, "CST Form - C");
    g.setText(row, 1, "Verbal");
    // A blank bill date stays a blank cell and is not passed to c8toc. Column 4 copies this cell.
    g.setText(row, 2, f.bdate.empty() ? std::string() : c8toc(f.bdate));
    g.setText(row, 3, trimmed(f.bn));
    g.setText(row, 4, g.text(row, 2));
    g.setText(row, 5, trimmed(p.rstno));
    g.setText(row, 6, trimmed(p.city));
    g.setText(row, 7, trimmed(p.name));
    g.add(row, 11, f.billamt);
    ++out.reg.run.bills;
  }
  out.reg.run.columns = static_cast<long>(g.columnCount());

  std::string head = "C form Request Purcase List";
  if (byCategory) {
    head += " (Tax Cat. Wise)";
  } else {
    const DealerParty* a = partyOf(parties, account);
    head += " of Head : " + (a ? trimmed(a->name) : std::string());
  }
  GridPrint& p = out.reg.print;
  p.titles = {head, "From:" + c8toc(c.from) + " To:" + c8toc(c.to)};
  p.orientation = "Portrait";
  p.pageLines = 52;
  p.frozenRows = p.titleRows = 7;
  p.totalsColumn = 1;
  return out;
}

CFormList printCFormList(Session& session, report::xmlobj& x, const CFormChoice& c, long lastRow) {
  CFormList list = cformList(session, c);
  // A refusal shows its message and returns before the period is left in the session or anything
  // is printed. The caller can tell from `refusal`.
  if (list.refusal != CFormRefusal::None) {
    session.ui().message(cformRefusalText(list.refusal), cformRefusalTitle(list.refusal), MsgIcon::Stop, MsgButtons::Ok);
    return list;
  }
  leaveRegisterPeriod(session, c.from, c.to);
  const GridRun written = printGrid(session, x, list.reg.grid, list.reg.print, lastRow);
  list.reg.run.leftOut = written.leftOut;
  return list;
}

}  // namespace orv::programs::vat
