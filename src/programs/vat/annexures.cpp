/*
 * Sums the bills of a period into VAT purchase and sales annexures by dealer, a purchase list by
 * bill and category summaries, and writes them as workbook reports. The computing function of a
 * report scans the bills, drops those its choices refuse and adds up the rest; it writes no
 * report, so its figures can be used alone. The printing function calls it first, then stores the
 * period in the company globals, sets up the writer, puts the lines and ends with the footer.
 * Lines stop at the row limit while totals come from the computed result, so a cut list still
 * shows full totals.
 */
#include "programs/vat/annexures.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/inv/side_purchase_register.h"

namespace orv::programs::vat {

using engine::Value;

namespace {

// The books vat08a scans, and the ones vat08Summary scans when no single book is chosen.
const std::vector<std::string> kSalesBooks = {"SL", "S0", "S1", "S2", "S3", "S4"};

// No branch chosen keeps every bill, while a chosen but blank branch keeps just the bills whose
// branch is empty. The choice is trimmed here and the bill's branch is compared as it stands.
bool branchKeeps(const std::optional<std::string>& branch, const Bill& b) {
  return !branch || b.branch == engine::trim(*branch);
}

// The account master's rows by code, a bill's party found once a party of
// the scan (not once a bill).
class PartyOf {
 public:
  // The map is held by reference and the answers are pointers into it, so `parties` must outlive
  // this object and stay unchanged while it is used.
  PartyOf(const std::unordered_map<std::string, DealerParty>& parties, const BillScan& scan)
      : parties_(parties), found_(scan.partyCount(), nullptr), looked_(scan.partyCount(), false) {}
  // A bill without party info, or with an index past the scan's count, has no slot to remember an
  // answer in, so it is looked up afresh.
  const DealerParty* operator()(const Bill& b) {
    const PartyInfo* info = b.partyInfo();
    if (info == nullptr || info->index >= found_.size()) return find(b);
    // `looked_` is kept apart from `found_` because null is itself an answer: a party missing from
    // the master is then searched for once and not again at its next bill.
    if (!looked_[info->index]) {
      found_[info->index] = find(b);
      looked_[info->index] = true;
    }
    return found_[info->index];
  }

 private:
  const DealerParty* find(const Bill& b) const {
    auto it = parties_.find(std::string(b.party.view()));
    return it == parties_.end() ? nullptr : &it->second;
  }
  const std::unordered_map<std::string, DealerParty>& parties_;
  std::vector<const DealerParty*> found_;
  std::vector<bool> looked_;
};

// Gathers both the party's and the bill's own name, city and TIN; the key function given to
// DealerSums::add makes the dealer text from them. For a party missing from the master `atype` and
// the party texts keep their defaults.
DealerSource sourceOf(const DealerParty* p, const Bill& b) {
  DealerSource s;
  if (p != nullptr) {
    s.atype = p->atype;
    s.partyName = p->name;
    s.partyCity = p->city;
    s.partyTin = p->rstno;
  }
  s.billName = b.storedName;
  s.billCity = b.city;
  s.billTin = b.tin;
  return s;
}

// A bill's buyer counts as a VAT dealer: the bill's own TIN for the cash
// sales account, the party's `rstno` otherwise; a party missing from the
// master has none.
bool hasTin(const DealerParty* p, const Bill& b) {
  if (p == nullptr) return false;
  return !engine::trim(p->atype == 11 ? std::string_view(b.tin) : std::string_view(p->rstno)).empty();
}

bool dealerKeeps(DealerChoice choice, bool tin) {
  switch (choice) {
    case DealerChoice::VatDealers: return tin;
    case DealerChoice::OtherThanVatDealers: return !tin;
    case DealerChoice::All: return true;
  }
  // Reached just by a value outside the enumeration, which keeps no bill.
  return false;
}

// A bill's category sums, adjusted for labour and freight when VATONLBR is
// on; an amount no category takes is noted.
std::span<const CategoryTotal> salesTotals(const BillScan& scan, const Bill& b, bool vatOnLabour, RunNotes& notes,
                                           std::vector<CategoryTotal>& totals) {
  // The span returned points either into the scan or into the caller's `totals`. The caller must
  // therefore keep `totals` alive while reading it and be done before the next call, which
  // overwrites it.
  const auto span = scan.totalsOf(b);
  if (!vatOnLabour) return span;
  // Worked on as a copy, so the scan's own sums stay as read and a second pass over them would not
  // add the labour twice.
  totals.assign(span.begin(), span.end());
  const Amount extra = labourAmount(b);
  if (extra.isZero()) return totals;
  // The target is an index into `totals`, not into the categories. The amount raises that entry's
  // value and leaves its VAT alone: 1000 with VAT 50 and labour of 100 becomes 1100 with VAT 50.
  if (const auto target = labourTarget(totals, scan.categories)) {
    totals[*target].value += extra;
  } else {
    ++notes.labourBills;
    notes.labourAmount += extra;
  }
  return totals;
}

// The dealer rows of a run, summed per party as they come: a party's bills
// share one dealer text (built once), a bill with a typed name has its own;
// groupDealers then merges the rows of equal text and TIN.
class DealerSums {
 public:
  // `typed` marks a bill that must not join its party's row, since the cash account stands for
  // many dealers. `key` turns a DealerSource into the dealer text, and for untyped bills it runs
  // just when the party's row is opened.
  template <class Key>
  void add(const DealerParty* p, bool typed, const Bill& b, Key key, const Amount& value, const Amount& vat) {
    if (!typed) {
      // The size before the push is the index the new row will get. Indexes are stored rather than
      // pointers because `rows_` may move its elements when it grows.
      auto [it, added] = byParty_.try_emplace(p, rows_.size());
      if (added) rows_.push_back(DealerRow{b.party, key(sourceOf(p, b)), {}, {}});
      rows_[it->second].value += value;
      rows_[it->second].vat += vat;
      return;
    }
    rows_.push_back(DealerRow{b.party, key(sourceOf(p, b)), value, vat});
  }
  // Moves the rows out while `byParty_` keeps its indexes, so nothing may be added afterwards;
  // call it once, after the last bill.
  std::vector<DealerRow> take() { return std::move(rows_); }

 private:
  std::unordered_map<const DealerParty*, std::size_t> byParty_;
  std::vector<DealerRow> rows_;
};

// A bill of the cash account `atype` with a name typed on it.
bool typedCash(const DealerParty* p, const Bill& b, int atype) {
  // The purchase annexures pass 12 as the account type and the sales annexure 11. A name of blanks
  // counts as not typed.
  return p != nullptr && p->atype == atype && !engine::trim(b.storedName).empty();
}

// Sets the session's shared period, as text and as values, and it stays set after the report ends.
// The printing functions call it once the figures are computed and before the report's head is
// written.
void leavePeriod(Session& session, const std::string& from, const std::string& to) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.date1 = from;
  g.date2 = to;
  g.cdate1 = Value(from);
  g.cdate2 = Value(to);
  g.frmto = "FROM :" + c8toc(from) + " To " + c8toc(to);
}

// Called for a bill about to be left out because its counted value is zero. The VAT lost with it
// is noted so the user can account for the difference; a bill with no VAT either changes no total
// and is passed over.
void noteZeroValue(RunNotes& notes, const Amount& vat) {
  if (vat.isZero()) return;
  ++notes.zeroValueBills;
  notes.zeroValueVat += vat;
}

// The totals are added from the grouped rows before any printing, so the row limit cannot change
// them.
DealerAnnexure finish(std::vector<DealerRow> rows, RunNotes notes) {
  DealerAnnexure a;
  a.rows = groupDealers(std::move(rows));
  for (const DealerRow& r : a.rows) {
    a.value += r.value;
    a.vat += r.vat;
  }
  a.notes = notes;
  return a;
}

std::string shown(const std::string& s) { return std::string(engine::trim(s)); }

struct Heading {
  std::string text;
  long width;
};

// The writer's settings and head shared by these reports.
void startReport(report::xmlobj& x, const std::vector<std::string>& titles, const std::vector<Heading>& columns,
                 long frozen, long activeRow, long pageLines) {
  // Titles go to three heading lines at most, and further ones are ignored. The settings, titles
  // and column heads must be in place before `pg_head`, which comes after them for that reason.
  const long n = static_cast<long>(columns.size());
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.page = 9;
  x.scale = 100;
  x.sh = frozen;
  x.pagetitle_f = 1;
  x.pagetitle_t = 8;
  x.ar = activeRow;
  x.ac = 1;
  x.pagelmt = pageLines;
  x.addpgbreak = false;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  std::string* lines[] = {&r.hdng, &r.hdng1, &r.hdng2};
  for (std::size_t i = 0; i < titles.size() && i < 3; ++i) *lines[i] = titles[i];
  // The writer's columns count from 1 and the vector from 0, so column 1 takes `columns[0]`.
  // Number and width are handed over as text.
  for (long i = 1; i <= n; ++i) {
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value(std::to_string(columns[static_cast<std::size_t>(i - 1)].width));
    r.colhdng1[i] = columns[static_cast<std::size_t>(i - 1)].text;
  }
  x.pg_head();
  r.xmlrows1.clear();
}

void line(report::xmlobj& x, const std::vector<std::pair<long, Value>>& cells) {
  report::ReportState& r = x.state();
  // Cleared first so that a column not named in `cells` stays blank instead of repeating the
  // previous line's value; the extra schedule lines of printVat07new name two columns and rely on
  // this.
  r.xmlrow1.clear();
  for (const auto& [column, value] : cells) r.xmlrow1[column] = value;
  r.nolnprint = 1;
  x.pg_line();
}

// The lines of one report up to the row limit: a line past `lastRow` is
// counted, not written, and `close` ends the list with the limit's line and
// says so on the screen (the totals stay those of every row).
class Lines {
 public:
  Lines(Session& session, report::xmlobj& x, long lastRow) : session_(session), x_(x), lastRow_(lastRow) {}
  void operator()(const std::vector<std::pair<long, Value>>& cells) {
    // Tested before each line against the writer's current row. With a limit of 100 a line is
    // still written when `lastaddrow` is 100 and is counted as left out at 101.
    if (x_.state().lastaddrow > lastRow_) {
      ++leftOut_;
      return;
    }
    line(x_, cells);
  }
  // Call it after the last line and before the footer, so the note stands between the cut list and
  // its totals. `one` and `many` name the thing counted; when nothing was left out neither note
  // nor message appears.
  void close(std::string_view one, std::string_view many) {
    if (leftOut_ == 0) return;
    const std::string note = report::rowLimitText(lastRow_, leftOut_, one, many);
    x_.setvalue(x_.state().lastaddrow, 1, Value(note), "", Value(3.0));
    x_.newline();
    session_.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }

 private:
  Session& session_;
  report::xmlobj& x_;
  long lastRow_;
  long leftOut_ = 0;
};

// Writes the totals line without asking the row limit, so a cut list gets its footer too. Columns
// not named in `cells` are left blank.
void footer(report::xmlobj& x, const std::vector<std::pair<long, Value>>& cells) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  for (const auto& [column, value] : cells) r.xmlrow1[column] = value;
  r.nolnprint = 1;
  x.pg_ftline();
}

// Sums are kept as Amount and turned into a number just here, when a cell is filled, so that no
// rounding of doubles builds up over the bills.
Value money(const Amount& a) { return Value(a.toNumber()); }

// A type other than the two states gives the register title. Capital goods bought within the state
// read "PURCHASE WITHIN STATE ( CAPITAL GOODS)".
std::string purchaseTitle(PurchaseType type, bool capital) {
  std::string t = "PURCHASE ";
  t += type == PurchaseType::WithinState ? "WITHIN STATE" : type == PurchaseType::OutOfState ? "OUT OF STATE" : "REGISTER";
  if (capital) t += " ( CAPITAL GOODS)";
  return t;
}

// The purchase bills of `books` in the period (and branch), every state:
// the reports test the bill's and the party's marks themselves.
BillScan purchaseScan(Session& session, const std::string& from, const std::string& to,
                      std::vector<std::string> books, BillOrder order = BillOrder::Date, bool headerVat = false) {
  // No branch goes into the selection; a report with a branch choice must filter the bills itself
  // with branchKeeps. `headerVat` is passed on to the scan and is set by vat07new.
  Selection sel;
  sel.from = from;
  sel.to = to;
  sel.books = std::move(books);
  sel.state = StateChoice::Any;
  sel.order = order;
  sel.headerVat = headerVat;
  return scanBills(session, Side::Purchases, sel);
}

}  // namespace

// Gives an empty text when there is nothing to tell. With both kinds of note they stand on two
// lines, the zero-value bills first.
std::string runNotesText(const RunNotes& n) {
  std::string out;
  if (n.zeroValueBills > 0)
    out += "Bills of no counted value left out with their VAT: " + std::to_string(n.zeroValueBills) +
           (n.zeroValueBills == 1 ? " bill, VAT " : " bills, VAT ") + n.zeroValueVat.text();
  if (n.labourBills > 0) {
    if (!out.empty()) out += "\n";
    out += "Labour and freight in no tax category (not counted): " + std::to_string(n.labourBills) +
           (n.labourBills == 1 ? " bill, " : " bills, ") + n.labourAmount.text();
  }
  return out;
}

// ---- VAT 07-A

DealerAnnexure vat07a(Session& session, const Vat07aChoice& c) {
  // Declared before `partyOf` and alive to the end of the function, because `partyOf` and the row
  // sums hold pointers into it.
  const auto parties = dealerParties(session);
  const BillScan scan = purchaseScan(session, c.from, c.to, purchaseBooks(session, c.goods));
  PartyOf partyOf(parties, scan);
  DealerSums rows;
  RunNotes notes;
  for (const Bill& b : scan.bills) {
    if (!branchKeeps(c.branch, b)) continue;
    const DealerParty* p = partyOf(b);
    // Both the bill's and the party's out-of-state marks are handed over; a party missing from the
    // master counts as not marked.
    if (!vat07aKeeps(c.type, b.outofst, p != nullptr && p->outofstat)) continue;
    // Exempted goods (kind 'F') enter the value on request, but the VAT below is taken over every
    // category. A bill of 1000 taxed and 200 exempted has the value 1000, or 1200 with exempted
    // included, and the same VAT both times. A bill of exempted goods alone drops to zero when
    // they are not included and is left out.
    const Amount value =
        scan.value(b, [&](const TaxCategory& t) { return t.kind() != 'F' || c.includeExempted; });
    const Amount vat = scan.vat(b, anyCategory);
    if (value.isZero()) {
      noteZeroValue(notes, vat);
      continue;
    }
    rows.add(p, typedCash(p, b, 12), b, vat07aDealer, value, vat);
  }
  return finish(rows.take(), notes);
}

DealerAnnexure printVat07a(Session& session, report::xmlobj& x, const Vat07aChoice& c, long lastRow) {
  DealerAnnexure a = vat07a(session, c);
  leavePeriod(session, c.from, c.to);
  const bool capital = c.goods == GoodsKind::Capital;
  // Built before the report's head is set up, which is harmless to the limit because the writer's
  // row is read at each line.
  Lines put(session, x, lastRow);
  startReport(x, {"VAT FORM 07-A", purchaseTitle(c.type, capital), inv::purchaseRegisterPeriod(c.from, c.to)},
              {{"SR.No.", 30},
               {"Goods Type", 120},
               {"Name of Selling Dealer", 160},
               {"Registration No. (TIN)", 100},
               {"Purchase Value", 100},
               {"VAT Paid", 100}},
              8, 7, 30);
  const char* goods = capital ? "Capital Goods" : "Other Than Capital Goods";
  long n = 0;
  // The serial number goes up for lines past the limit as well, so the numbers shown match the
  // dealers' places in the full list.
  for (const DealerRow& r : a.rows)
    put({{1, Value(std::to_string(++n))},
             {2, Value(goods)},
             {3, Value(shown(r.key.name))},
             {4, Value(shown(r.key.tin))},
             {5, money(r.value)},
             {6, money(r.vat)}});
  put.close("dealer", "dealers");
  footer(x, {{2, Value("TOTAL")}, {5, money(a.value)}, {6, money(a.vat)}});
  return a;
}

// ---- VAT 07-A of 14-7-2014

DealerAnnexure vat07a140714(Session& session, const Vat07a140714Choice& c) {
  const auto parties = dealerParties(session);
  const BillScan scan = purchaseScan(session, c.from, c.to, purchaseBooks(session, c.goods));
  PartyOf partyOf(parties, scan);
  DealerSums rows;
  RunNotes notes;
  auto counts = [&](const TaxCategory& t) { return t.kind() != 'F' || c.includeExempted; };
  for (const Bill& b : scan.bills) {
    if (!branchKeeps(c.branch, b)) continue;
    const DealerParty* p = partyOf(b);
    // Unlike vat07a this looks at the party's marks alone and not at the bill's own out-of-state
    // mark. A party missing from the master passes as in-state and not a VAT dealer.
    if (!vat07a140714Keeps(c.type, c.credit, p != nullptr && p->outofstat, p != nullptr && p->vatdealer)) continue;
    Amount value, vat;
    if (c.type == PurchaseType::OutOfState) {
      // The whole bill, net of CST, on the category of its first row.
      const auto totals = scan.totalsOf(b);
      // Without a first row of a known category both amounts stay zero, and the bill is left out
      // with no note.
      if (!totals.empty() && !b.firstRowOutsideMaster) {
        const TaxCategory& first = scan.categories[totals.front().category];
        vat = b.header(HeaderAmount::cstamt);
        // With a net amount of 1020 and CST of 20 the value is 1000 and the VAT column gets 20.
        // When the first category is exempted and not asked for, the value stays zero, so the bill
        // is left out and its 20 goes to the notes.
        if (counts(first)) value = b.header(HeaderAmount::netamt) - b.header(HeaderAmount::cstamt);
      }
    } else {
      value = scan.value(b, counts);
      vat = scan.vat(b, anyCategory);
    }
    if (value.isZero()) {
      noteZeroValue(notes, vat);
      continue;
    }
    rows.add(p, typedCash(p, b, 12), b, vat07a140714Dealer, value, vat);
  }
  return finish(rows.take(), notes);
}

DealerAnnexure printVat07a140714(Session& session, report::xmlobj& x, const Vat07a140714Choice& c, long lastRow) {
  DealerAnnexure a = vat07a140714(session, c);
  leavePeriod(session, c.from, c.to);
  Lines put(session, x, lastRow);
  startReport(x,
              {"VAT FORM 07-A", purchaseTitle(c.type, c.goods == GoodsKind::Capital),
               inv::purchaseRegisterPeriod(c.from, c.to)},
              {{"SR.No.", 30},
               {"Registration No. (TIN)", 120},
               {"Name of Selling Dealer", 160},
               {"Purchase Value", 100},
               {"VAT Paid", 100}},
              8, 7, 30);
  long n = 0;
  // The serial is right-aligned in ten characters; the writer trims a
  // cell's text, so the cell holds the number alone.
  for (const DealerRow& r : a.rows)
    put({{1, Value(std::to_string(++n))},
             {2, Value(shown(r.key.tin))},
             {3, Value(shown(r.key.name))},
             {4, money(r.value)},
             {5, money(r.vat)}});
  put.close("dealer", "dealers");
  footer(x, {{2, Value("TOTAL")}, {4, money(a.value)}, {5, money(a.vat)}});
  return a;
}

// ---- VAT 08 A

DealerAnnexure vat08a(Session& session, const Vat08aChoice& c) {
  const bool vatOnLabour = data::companyGlobals(session).VATONLBR;
  const auto parties = dealerParties(session);
  Selection sel;
  sel.from = c.from;
  sel.to = c.to;
  sel.books = kSalesBooks;
  const BillScan scan = scanBills(session, Side::Sales, sel);
  PartyOf partyOf(parties, scan);
  DealerSums rows;
  RunNotes notes;
  // One buffer serves all bills; the totals of a bill may point into it and are used up before the
  // next bill overwrites it.
  std::vector<CategoryTotal> buffer;
  for (const Bill& b : scan.bills) {
    if (!branchKeeps(c.branch, b)) continue;
    const DealerParty* p = partyOf(b);
    // Tested before salesTotals, which counts labour it cannot place, so the notes cover just the
    // bills this report keeps.
    if (!dealerKeeps(c.dealers, hasTin(p, b))) continue;
    const auto totals = salesTotals(scan, b, vatOnLabour, notes, buffer);
    Amount taxable, exempted, vat;
    for (const CategoryTotal& t : totals) {
      const TaxCategory& cat = scan.categories[t.category];
      // Kinds 'F' and 'P' add to the exempted value and their VAT is not counted; kind 'T' counts
      // when its rate is not zero, and the rest goes nowhere. Take 1000 of 'T' at 5 with VAT 50,
      // 200 of 'F' and 300 of 'T' at rate 0: taxable is 1000, exempted 200 and VAT 50. The value
      // is then 1200 with exempted included and 1000 without.
      if (cat.kind() == 'F' || cat.kind() == 'P') exempted += t.value;
      else if (cat.kind() == 'T' && cat.rate != 0) {
        taxable += t.value;
        vat += t.vat;
      }
    }
    const Amount value = c.includeExempted ? taxable + exempted : taxable;
    if (value.isZero()) {
      noteZeroValue(notes, vat);
      continue;
    }
    rows.add(p, typedCash(p, b, 11), b, vat08aBuyer, value, vat);
  }
  return finish(rows.take(), notes);
}

DealerAnnexure printVat08a(Session& session, report::xmlobj& x, const Vat08aChoice& c, long lastRow) {
  DealerAnnexure a = vat08a(session, c);
  leavePeriod(session, c.from, c.to);
  // The choice's number less one picks the title, so the values of DealerChoice must run from 1 to
  // 3 in the order of these texts.
  static const char* kTitles[] = {
      "[See Rule 19 & 19(A)] Sale within State against VAT Invoice to VAT Dealers",
      "[See Rule 19 & 19(A)] Sale within State against VAT Invoice to Non-VAT Dealers",
      "[See Rule 19 & 19(A)] Sale within State against VAT Invoice",
  };
  Lines put(session, x, lastRow);
  startReport(x, {"VAT FORM 08 A", kTitles[static_cast<int>(c.dealers) - 1], inv::purchaseRegisterPeriod(c.from, c.to)},
              {{"SR.No.", 30},
               {"Name of Purchasing Dealer", 160},
               {"Registration No. (TIN)", 100},
               {"Sales Value", 100},
               {"VAT Amount", 100}},
              8, 9, 50);
  long n = 0;
  for (const DealerRow& r : a.rows)
    put({{1, Value(std::to_string(++n))},
             {2, Value(shown(r.key.name))},
             {3, Value(shown(r.key.tin))},
             {4, money(r.value)},
             {5, money(r.vat)}});
  put.close("dealer", "dealers");
  footer(x, {{2, Value("TOTAL")}, {4, money(a.value)}, {5, money(a.vat)}});
  return a;
}

// ---- VAT 07 NEW

std::unordered_map<std::string, std::vector<Schedule>> billSchedules(Session& session,
                                                                     const std::set<std::string>& unqs,
                                                                     const char* linesAlias) {
  // Opens a table for a whole read: an earlier filter would hide rows, and deleted rows must not
  // count. The settings stay on the shared table afterwards, and a table not open throws instead
  // of giving an empty result.
  auto table = [&](const char* alias) -> engine::Table& {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
    t->setFilter({});
    t->setShowDeleted(false);
    return *t;
  };
  // Throws on a missing field, so the scans below never read with an index of -1.
  auto field = [](const engine::Table& t, const char* name) {
    const int i = t.fieldIndex(name);
    if (i < 0) throw engine::UsageError(t.name() + " has no field " + name);
    return i;
  };
  // When a code stands on several rows the first one scanned wins, as `try_emplace` leaves an
  // existing entry alone; the product map below does the same.
  std::map<std::string, Schedule> groups;  // by code
  {
    engine::Table& g = table("grp");
    const int fCode = field(g, "code"), fName = field(g, "schname"), fNo = field(g, "schno");
    engine::query::scanRecords(g, 1, [&](unsigned, const engine::Record& r) {
      groups.try_emplace(std::string(engine::trim(r.raw(fCode))),
                         Schedule{engine::trimmed(r.text(fName)), engine::trimmed(r.text(fNo))});
    });
  }
  std::unordered_map<std::string, std::string> groupOf;  // product -> group
  {
    engine::Table& p = table("prd");
    const int fCode = field(p, "code"), fGroup = field(p, "f_mgrp");
    engine::query::scanRecords(p, 1, [&](unsigned, const engine::Record& r) {
      groupOf.try_emplace(std::string(engine::trim(r.raw(fCode))), std::string(engine::trim(r.raw(fGroup))));
    });
  }
  std::unordered_map<std::string, std::set<std::string>> codes;
  {
    engine::Table& l = table(linesAlias);
    const int fUnq = field(l, "unq"), fPrd = field(l, "f_mprd");
    engine::query::scanRecords(l, 1, [&](unsigned, const engine::Record& r) {
      const std::string unq(engine::trim(r.raw(fUnq)));
      // The key read from the line is trimmed, so `unqs` must hold trimmed keys or its bills find
      // no lines.
      if (unqs.count(unq) == 0) return;
      // A line whose product is unknown, or whose product's group is not in the master, adds no
      // schedule. This check also guarantees that `groups.at` below finds its code.
      auto g = groupOf.find(std::string(engine::trim(r.raw(fPrd))));
      if (g == groupOf.end() || groups.count(g->second) == 0) return;
      // The set keeps a group once a bill and in code order: lines of groups 02, 01 and 02 give
      // the schedules 01 and 02. A bill with no usable line gets no entry at all.
      codes[unq].insert(g->second);
    });
  }
  std::unordered_map<std::string, std::vector<Schedule>> out;
  for (const auto& [unq, set] : codes)
    for (const std::string& code : set) out[unq].push_back(groups.at(code));
  return out;
}

Vat07New vat07new(Session& session, const Vat07NewChoice& c) {
  const auto parties = dealerParties(session);
  const BillScan scan =
      purchaseScan(session, c.from, c.to, purchaseBooks(session, c.goods), BillOrder::Date, /*headerVat=*/true);
  PartyOf partyOf(parties, scan);
  Vat07New out;
  // One row a bill, not a dealer, and no bill is dropped for a zero value as in the annexures
  // above. Value and VAT take every category, exempted goods included.
  for (const Bill& b : scan.bills) {
    if (!branchKeeps(c.branch, b)) continue;
    const DealerParty* p = partyOf(b);
    if (!vat07aKeeps(c.type, b.outofst, p != nullptr && p->outofstat)) continue;
    Vat07NewBill v;
    v.unq = b.unq;
    v.bn = shown(b.bn);
    v.date = b.date;
    v.supplier = vat07newSupplier(sourceOf(p, b));
    v.gross = scan.value(b, anyCategory);
    v.vat = scan.vat(b, anyCategory);
    v.billamt = b.header(HeaderAmount::billamt);
    out.gross += v.gross;
    out.vat += v.vat;
    out.billamt += v.billamt;
    out.bills.push_back(std::move(v));
  }
  // Reading the groups, products and bill lines is spared when schedules are not asked for or no
  // bill was kept. The keys are collected first so that one pass over the lines serves all the
  // bills.
  if (c.printSchedule && !out.bills.empty()) {
    std::set<std::string> unqs;
    for (const Vat07NewBill& b : out.bills) unqs.insert(b.unq);
    auto schedules = billSchedules(session, unqs);
    for (Vat07NewBill& b : out.bills)
      if (auto it = schedules.find(b.unq); it != schedules.end()) b.schedules = it->second;
  }
  return out;
}

Vat07New printVat07new(Session& session, report::xmlobj& x, const Vat07NewChoice& c, long lastRow) {
  Vat07New v = vat07new(session, c);
  leavePeriod(session, c.from, c.to);
  std::vector<Heading> columns = {{"VAT BILL NO", 50}, {"VAT BILL DATE", 50}, {"NAME OF SUPPLIER", 150}, {"TIN", 60}};
  if (c.printSchedule) {
    columns.push_back({"SCHEDULE NAME", 60});
    columns.push_back({"SCHEDULE NO", 60});
  }
  columns.push_back({"GROSS AMOUNT", 60});
  columns.push_back({"VAT PAID", 60});
  columns.push_back({"BILL AMOUNT", 60});
  // The first amount column: four fixed columns come before it, and two more when schedules are
  // printed. VAT and bill amount follow it, so this must change along with `columns`.
  const long gross = c.printSchedule ? 7 : 5;
  Lines put(session, x, lastRow);
  startReport(x, {"VAT FORM 07", purchaseTitle(c.type, c.goods == GoodsKind::Capital),
                  inv::purchaseRegisterPeriod(c.from, c.to)},
              columns, 8, 7, 30);
  std::string lastDate;
  for (const Vat07NewBill& b : v.bills) {
    // The date is printed on the first bill of a day and left blank on the next ones. This works
    // because the scan is in date order; in another order the same date would show up again.
    std::vector<std::pair<long, Value>> cells = {{1, Value(b.bn)},
                                                 {2, Value(b.date == lastDate ? std::string() : c8toc(b.date))},
                                                 {3, Value(shown(b.supplier.name))},
                                                 {4, Value(shown(b.supplier.tin))},
                                                 {gross, money(b.gross)},
                                                 {gross + 1, money(b.vat)},
                                                 {gross + 2, money(b.billamt)}};
    // The first schedule shares the bill's line and each further one gets a line of its own below,
    // so a bill with three schedules takes three lines. A bill with none leaves both cells blank.
    if (c.printSchedule && !b.schedules.empty()) {
      cells.emplace_back(5, Value(b.schedules.front().name));
      cells.emplace_back(6, Value(b.schedules.front().number));
    }
    put(cells);
    lastDate = b.date;
    if (c.printSchedule)
      for (std::size_t i = 1; i < b.schedules.size(); ++i)
        put({{5, Value(b.schedules[i].name)}, {6, Value(b.schedules[i].number)}});
  }
  put.close("bill", "bills");
  footer(x, {{2, Value("TOTAL")}, {gross, money(v.gross)}, {gross + 1, money(v.vat)}, {gross + 2, money(v.billamt)}});
  return v;
}

// ---- the summaries

namespace {

// The sums of one category; a run holds one entry a category, at the same index as in the scan's
// `categories`.
struct CategoryRun {
  Amount value, vat, addLess;
};

// Indexes are sorted instead of rows, because `run` and `categories` are matched by position. A
// category is listed when its value or its VAT is not zero; add/less alone does not list it, and
// the totals are those of the listed lines. Categories of equal name keep their order.
CategorySummary linesOf(const std::vector<TaxCategory>& categories, const std::vector<CategoryRun>& run) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < categories.size(); ++i)
    if (!run[i].value.isZero() || !run[i].vat.isZero()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return categories[a].name < categories[b].name; });
  CategorySummary s;
  for (std::size_t i : order) {
    s.lines.push_back(CategoryLine{categories[i].name, run[i].value, run[i].vat, run[i].addLess});
    s.value += run[i].value;
    s.vat += run[i].vat;
    s.addLess += run[i].addLess;
  }
  return s;
}

}  // namespace

CategorySummary vat07Summary(Session& session, const Vat07SummaryChoice& c) {
  // When set, the add/less difference is neither worked out nor shown, and the report has three
  // columns instead of five.
  const bool apart = data::companyGlobals(session).OPURSEPPST;
  const BillScan scan = purchaseScan(session, c.from, c.to, purchaseBooks(session, c.goods));
  std::vector<CategoryRun> run(scan.categories.size());
  for (const Bill& b : scan.bills) {
    const Amount billamt = b.header(HeaderAmount::billamt);
    if (billamt.isZero()) continue;
    const auto totals = scan.totalsOf(b);
    // The bill's value counts every summary row, those of a category gone
    // from the master too, or their value would turn into add/less.
    Amount value = b.outsideValue;
    for (const CategoryTotal& t : totals) {
      run[t.category].value += t.value;
      run[t.category].vat += t.vat;
      value += t.value;
    }
    // What the bill amount holds beyond value and tax goes whole to the category of the bill's
    // first row. With a bill of 1065, tax of 50 and values of 1000 the add/less is 1065 - (50 +
    // 1000) = 15; a bill rounded down gives a negative one.
    if (!apart && !totals.empty() && !b.firstRowOutsideMaster)
      run[totals.front().category].addLess += billamt - (b.header(HeaderAmount::lstamt) + value);
  }
  CategorySummary s = linesOf(scan.categories, run);
  s.addLessColumns = !apart;
  if (apart) {
    for (CategoryLine& l : s.lines) l.addLess = Amount();
    s.addLess = Amount();
  }
  return s;
}

CategorySummary printVat07Summary(Session& session, report::xmlobj& x, const Vat07SummaryChoice& c, long lastRow) {
  CategorySummary s = vat07Summary(session, c);
  leavePeriod(session, c.from, c.to);
  std::vector<Heading> columns = {{"CATEGORY", 200}, {"VALUE", 100}, {"TAX", 100}};
  if (s.addLessColumns) {
    columns.push_back({"ADD/LESS", 100});
    columns.push_back({"TRADING A/C (B+D)", 100});
  }
  Lines put(session, x, lastRow);
  startReport(x, {"VAT FORM 07 (SUMMARY)", c.goods == GoodsKind::Capital ? "PURCHASE ( CAPITAL GOODS)" : "PURCHASE ",
                  inv::purchaseRegisterPeriod(c.from, c.to)},
              columns, 8, 7, 30);
  for (const CategoryLine& l : s.lines) {
    std::vector<std::pair<long, Value>> cells = {{1, Value(l.name)}, {2, money(l.value)}, {3, money(l.vat)}};
    if (s.addLessColumns) {
      cells.emplace_back(4, money(l.addLess));
      cells.emplace_back(5, money(l.trading()));
    }
    put(cells);
  }
  // The total of the last column is value plus add/less, columns B and D of the sheet: 1000 and 15
  // give 1015. The number of cells must follow `addLessColumns` just as the headings do.
  std::vector<std::pair<long, Value>> cells = {{1, Value("TOTAL")}, {2, money(s.value)}, {3, money(s.vat)}};
  if (s.addLessColumns) {
    cells.emplace_back(4, money(s.addLess));
    cells.emplace_back(5, money(s.value + s.addLess));
  }
  put.close("category", "categories");
  footer(x, cells);
  return s;
}

CategorySummary vat08Summary(Session& session, const Vat08SummaryChoice& c) {
  const bool vatOnLabour = data::companyGlobals(session).VATONLBR;
  const auto parties = dealerParties(session);
  Selection sel;
  sel.from = c.from;
  sel.to = c.to;
  sel.books = c.book ? std::vector<std::string>{std::string(engine::trim(*c.book))} : kSalesBooks;
  const BillScan scan = scanBills(session, Side::Sales, sel);
  PartyOf partyOf(parties, scan);
  std::vector<CategoryRun> run(scan.categories.size());
  RunNotes notes;
  std::vector<CategoryTotal> buffer;
  for (const Bill& b : scan.bills) {
    // The bill must carry exactly the chosen book; with no book chosen the scan's selection
    // decides alone.
    if (c.book && b.book != engine::trim(*c.book)) continue;
    if (!branchKeeps(c.branch, b)) continue;
    if (!dealerKeeps(c.dealers, hasTin(partyOf(b), b))) continue;
    // Every kind of category counts here, exempted ones too, and no bill is left out for a zero
    // value, so the totals can differ from those of vat08a for the same period.
    for (const CategoryTotal& t : salesTotals(scan, b, vatOnLabour, notes, buffer)) {
      run[t.category].value += t.value;
      run[t.category].vat += t.vat;
    }
  }
  CategorySummary s = linesOf(scan.categories, run);
  // Carries just the labour that found no category, as this summary never notes zero-value bills.
  s.notes = notes;
  return s;
}

CategorySummary printVat08Summary(Session& session, report::xmlobj& x, const Vat08SummaryChoice& c, long lastRow) {
  CategorySummary s = vat08Summary(session, c);
  leavePeriod(session, c.from, c.to);
  // Picked by the choice's number less one, as in printVat08a, so the order must follow
  // DealerChoice.
  static const char* kTitles[] = {"VAT 08 Summary (Vat Dealer)", "VAT 08 Summary (Other than Dealer)",
                                  "VAT 08 Summary (All Dealer)"};
  Lines put(session, x, lastRow);
  startReport(x, {kTitles[static_cast<int>(c.dealers) - 1], "FROM :" + c8toc(c.from) + " To " + c8toc(c.to)},
              {{"CATEGORY", 200}, {"VALUE", 100}, {"TAX", 100}}, 7, 7, 30);
  for (const CategoryLine& l : s.lines) put({{1, Value(l.name)}, {2, money(l.value)}, {3, money(l.vat)}});
  put.close("category", "categories");
  footer(x, {{1, Value("TOTAL")}, {2, money(s.value)}, {3, money(s.vat)}});
  return s;
}

// Pairs of code and name for the books whose code begins with a capital 'S', ordered by name;
// books of equal name stay in the order scanned. Throws when the table is not open.
std::vector<std::pair<std::string, std::string>> salesBookList(Session& session) {
  engine::Table* bk = session.workspace().byAlias("bk");
  if (bk == nullptr) throw engine::UsageError("table bk is not open");
  bk->setFilter({});
  bk->setShowDeleted(false);
  const int fCode = bk->fieldIndex("code"), fName = bk->fieldIndex("name");
  std::vector<std::pair<std::string, std::string>> out;
  engine::query::scanRecords(*bk, 1, [&](unsigned, const engine::Record& r) {
    std::string code(engine::trim(r.raw(fCode)));
    // The empty test must come first, as `front` may not be called on an empty string.
    if (code.empty() || code.front() != 'S') return;
    out.emplace_back(std::move(code), engine::trimmed(r.text(fName)));
  });
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

}  // namespace orv::programs::vat
