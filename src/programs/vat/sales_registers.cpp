#include "programs/vat/sales_registers.h"

#include <algorithm>
#include <set>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::vat {

namespace {

using A = HeaderAmount;

// Returns null for an account missing from the map, which inPartySet and buyerOf both handle. The
// pointer is into `parties`, so the map must outlive it.
const DealerParty* partyOf(const std::unordered_map<std::string, DealerParty>& parties, const Bill& b) {
  auto it = parties.find(b.party);
  return it == parties.end() ? nullptr : &it->second;
}

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The rates of a layout with their column labels.
struct RateColumn {
  Rate rate;
  const char* label;
};

}  // namespace

std::string dealerHeading(DealerChoice choice) {
  switch (choice) {
    case DealerChoice::VatDealers: return "[See Rule 18(1)(b) & 36] SALES WITHIN STATE FOR VAT DEALERS";
    case DealerChoice::OtherThanVatDealers:
      return "[See Rule 18(1)(b) & 36] SALES WITHIN STATE FOR OTHER THAN VAT DEALERS";
    case DealerChoice::All: return "[See Rule 18(1)(b) & 36] SALES REGISTER";
  }
  return {};
}

bool inPartySet(const DealerParty* party, const Bill& bill, DealerChoice choice,
                const std::optional<std::string>& chosen) {
  // A chosen party overrides the dealer choice and is matched by code alone, so its bills are
  // listed even if the account is not in the party map; buyerOf then gives a blank name and TIN.
  if (chosen) return bill.party == engine::trim(*chosen);
  if (party == nullptr) return false;
  const bool tin = !engine::trim(party->rstno).empty();
  switch (choice) {
    case DealerChoice::VatDealers: return tin;
    case DealerChoice::OtherThanVatDealers: return !tin;
    case DealerChoice::All: return true;
  }
  return false;
}

Buyer buyerOf(const DealerParty* party, const Bill& bill) {
  if (party == nullptr) return {};
  // The bill's name and TIN are taken as a pair: a cash bill with a name but no TIN shows a blank
  // TIN, not the account's.
  if (party->atype == 11 && !engine::trim(bill.storedName).empty()) return {trimmed(bill.name), trimmed(bill.tin)};
  return {trimmed(party->name), trimmed(party->rstno)};
}

std::vector<Adjustments> salesAdjustments(Session& session, const std::vector<const Bill*>& bills) {
  std::vector<Adjustments> out(bills.size());
  if (bills.empty()) return out;
  engine::Table& h = tables::whole(session, "twslh");
  const int fDebit = tables::fieldOf(h, "dramt1"), fCredit = tables::fieldOf(h, "cramt1");
  std::vector<std::uint32_t> recnos(bills.size());
  for (std::size_t i = 0; i < bills.size(); ++i) recnos[i] = bills[i]->recno;
  // The index passed back is the position in `recnos`, which keeps `out` parallel to `bills`
  // whatever the order of the visit.
  engine::query::visitRecords(h, recnos, 1, [&](unsigned, std::size_t i, const engine::Record& r) {
    out[i] = {Amount::ofStored(r.raw(fDebit)), Amount::ofStored(r.raw(fCredit))};
  });
  return out;
}

std::string registerBillNo(const Bill& bill, bool bookKnown) {
  const std::string shown = seriesBillNo(bill.series(), bill.bn);
  // Dropping the two book characters turns a number like S1/00042 into /00042.
  return bookKnown ? shown : shown.substr(2);
}

std::unordered_set<std::string> bookCodes(Session& session) {
  engine::Table& bk = tables::whole(session, "bk");
  const int fCode = tables::fieldOf(bk, "code");
  std::unordered_set<std::string> out;
  engine::query::scanRecords(bk, 1, [&](unsigned, const engine::Record& r) { out.emplace(engine::trim(r.raw(fCode))); });
  return out;
}

Amount salesDiscount(const Bill& b) {
  return b.header(A::disc) + b.header(A::discount) + b.header(A::less) + b.header(A::schamt);
}

Amount salesOther(const Bill& b, const Adjustments& adj) {
  // A debit adjustment lowers the sum and a credit raises it: charges of 100 with debit 30 and
  // credit 10 give 80.
  return b.header(A::cstamt) + b.header(A::octamt) + b.header(A::incdamt) + b.header(A::addamt) +
         b.header(A::labour) + b.header(A::roamt) - adj.debit + adj.credit;
}

RegisterRun partOneRegister(Session& session, PartOneRegister which, const PartOneChoice& c) {
  const bool later = which == PartOneRegister::Later;
  // The earlier register turns All into OtherThanVatDealers, and its heading line follows this
  // adjusted value, not the caller's.
  const DealerChoice dealers =
      later || c.dealers == DealerChoice::VatDealers ? c.dealers : DealerChoice::OtherThanVatDealers;
  const std::optional<std::string> chosen = later ? c.party : std::nullopt;

  Selection sel;
  sel.from = c.from;
  sel.to = c.to;
  sel.books = later ? std::vector<std::string>{"SL", "S0", "S1", "S2", "S3", "S4"}
                    : std::vector<std::string>{"SL", "S0", "S1", "S2", "S3"};
  sel.order = BillOrder::DateThenNumber;
  const BillScan scan = scanBills(session, Side::Sales, sel);

  std::vector<RateColumn> rates;
  if (later) {
    rates = {{percent(5), "5"}, {percent(14), "14"}, {percent(14, 50), "14.5"}};
    // The column set depends on the rates found, so the scan has to come before the columns.
    if (scan.hasRate(percent(15))) rates.push_back({percent(15), "15"});
  } else {
    rates = {{percent(1), "1"}, {percent(4), "4"}, {percent(12, 50), "12.5"}};
  }

  RegisterRun out;
  Grid& g = out.grid;
  g.addColumn("VAT BILL NO", 40, CellKind::Text);
  g.addColumn("VAT BILL DATE", 60, CellKind::Text);
  g.addColumn(later ? "NAME OF DEALER" : "NAME OF PURCHASING DEALER", 150, CellKind::Text);
  g.addColumn("TIN", 60, CellKind::Text);
  if (c.printSchedule) {
    g.addColumn("NAME OF COMODITY", 50, CellKind::Text);
    g.addColumn("SCH NO", 50, CellKind::Text);
  }
  // Positions are taken while columns are added because the layout varies. The later register
  // without schedules or 15 % has gross at 4, the first rate at 7 and total tax at 13, 17 columns
  // in all; schedules move each of these by two.
  const std::size_t gross = g.columnCount();
  g.addColumn("GROSS AMOUNT", 50, CellKind::Amount);
  if (later) g.addColumn("VAT PAID", 50, CellKind::Amount);
  g.addColumn("EXEMPTED", 50, CellKind::Amount);
  const std::size_t firstRate = g.columnCount();
  for (const RateColumn& r : rates) {
    g.addColumn(std::string("SALES ") + r.label + "%", 50, CellKind::Amount);
    g.addColumn(std::string("VAT ") + r.label + "%", 50, CellKind::Amount);
  }
  const std::size_t totalTax = g.columnCount();
  g.addColumn("TOTAL TAX", 50, CellKind::Amount);
  g.addColumn("DISCOUNT", 50, CellKind::Amount);
  g.addColumn("OTHER", 50, CellKind::Amount);
  g.addColumn("NET AMOUNT", 50, CellKind::Amount);

  const auto parties = dealerParties(session);
  std::vector<const Bill*> listed;
  for (const Bill& b : scan.bills) {
    if (c.branch && b.branch != engine::trim(*c.branch)) continue;
    if (!inPartySet(partyOf(parties, b), b, dealers, chosen)) continue;
    // These pointers are into scan.bills, which must stay unchanged while `listed` is in use.
    listed.push_back(&b);
  }
  // The adjustments match `listed` by index, so no bill may be added or removed after this.
  const std::vector<Adjustments> adjustments = salesAdjustments(session, listed);
  std::unordered_map<std::string, std::vector<Schedule>> schedules;
  if (c.printSchedule) {
    std::set<std::string> unqs;
    for (const Bill* b : listed) unqs.insert(b->unq);
    schedules = billSchedules(session, unqs, "twsll");
  }

  const auto books = bookCodes(session);
  std::string lastDate;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Bill& b = *listed[i];
    const std::size_t row = g.addRow();
    const Buyer buyer = buyerOf(partyOf(parties, b), b);
    g.setText(row, 0, registerBillNo(b, books.count(b.book) != 0));
    // The date appears only on the first listed bill of each day, which relies on the scan's order
    // by date.
    g.setText(row, 1, b.date == lastDate ? std::string() : c8toc(b.date));
    lastDate = b.date;
    g.setText(row, 2, buyer.name);
    g.setText(row, 3, buyer.tin);
    const std::vector<Schedule>* groups = nullptr;
    if (auto it = schedules.find(b.unq); it != schedules.end()) groups = &it->second;
    // Without schedules the map is empty and this is skipped; columns 4 and 5 are then amount
    // columns, where setText would throw.
    if (groups != nullptr && !groups->empty()) {
      g.setText(row, 4, groups->front().name);
      g.setText(row, 5, groups->front().number);
    }
    // The steps of `col` must follow the order in which the columns were added, including the VAT
    // PAID column that only the later layout has.
    std::size_t col = gross;
    g.add(row, col++, b.header(A::amt));
    if (later) g.add(row, col++, scan.value(b, ofKind('P')));
    g.add(row, col++, scan.value(b, ofKind('F')));
    Amount tax;
    for (std::size_t r = 0; r < rates.size(); ++r) {
      const auto take = atRates({rates[r].rate});
      const Amount vat = scan.vat(b, take);
      // Each rate owns two neighbouring columns, sales then VAT: with firstRate 7, the second rate
      // fills 9 and 10.
      g.add(row, firstRate + 2 * r, scan.value(b, take));
      g.add(row, firstRate + 2 * r + 1, vat);
      tax += vat;
    }
    // Only VAT at the layout's own rates is in this sum. VAT at 12.5 % on a bill in the later
    // register is left out here and collected in vatInNoColumn below.
    g.add(row, totalTax, tax);
    g.add(row, totalTax + 1, salesDiscount(b));
    g.add(row, totalTax + 2, salesOther(b, adjustments[i]));
    g.add(row, totalTax + 3, b.header(A::netamt));
    for (const CategoryTotal& t : scan.totalsOf(b)) {
      const Rate rate = scan.categories[t.category].rate;
      const bool shown = std::any_of(rates.begin(), rates.end(), [rate](const RateColumn& r) { return r.rate == rate; });
      if (!shown && !t.vat.isZero()) out.run.vatInNoColumn[rate] += t.vat;
    }
    ++out.run.bills;
    // The bill's further commodities, a row each.
    if (groups != nullptr)
      for (std::size_t k = 1; k < groups->size(); ++k) {
        // The first commodity is already on the bill's row, so three commodities make three rows.
        // The bill's amounts must all be in before this, because the grid takes figures only on
        // its last row. These rows do not count as bills.
        const std::size_t more = g.addRow();
        g.setText(more, 4, (*groups)[k].name);
        g.setText(more, 5, (*groups)[k].number);
      }
  }
  out.run.columns = static_cast<long>(g.columnCount());

  GridPrint& p = out.print;
  p.titles = {"VAT FORM 08 (PART-I)", dealerHeading(dealers), registerPeriod(c.from, c.to)};
  p.numberRow = true;
  p.orientation = "Landscape";
  p.paper = 9;
  p.scale = 100;
  p.frozenRows = p.titleRows = 9;
  p.activeRow = 9;
  // Column 3 holds the dealer's name, a text, so no total overwrites the label.
  p.totalsColumn = 3;
  if (later) {
    p.autofit = true;
    for (std::size_t i = 0; i < g.columnCount(); ++i) {
      // The first style covers bill number, date, name and TIN; commodity columns, when present,
      // take the second style like the amounts.
      p.rowStyles.push_back(i < 4 ? "Str_Arn-9" : "No_Cell12");
      p.totalStyles.push_back("No_Colh3-B");
    }
  }
  return out;
}

BillRun printPartOneRegister(Session& session, report::xmlobj& x, PartOneRegister which, const PartOneChoice& c,
                             long lastRow) {
  RegisterRun r = partOneRegister(session, which, c);
  leaveRegisterPeriod(session, c.from, c.to);
  // The limit note speaks of rows because commodity rows count towards it as well.
  const GridRun written = printGrid(session, x, r.grid, r.print, lastRow, "row", "rows");
  // Known only after writing. The bill count still includes bills whose rows were left out.
  r.run.leftOut = written.leftOut;
  return r.run;
}

}  // namespace orv::programs::vat
