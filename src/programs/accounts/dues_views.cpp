/*
 * Turns computed dues rows into the lists a user drills through: totals per agent, group, area or
 * financier, then parties, then bills, then a bill's receipts or products. duesNames reads the
 * masters once, and the list functions take their names from that result instead of going back to
 * the tables. Bill lines point at the caller's rows, so the row vector must stay alive and
 * unchanged as long as a bill list is in use. The receipt and product functions read the tables
 * themselves and guard each table's position with KeepPlace while they move it.
 */
#include "programs/accounts/dues_views.h"

#include <algorithm>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/large_block.h"
#include "programs/accounts/money.h"
#include "programs/inv/document_context.h"

namespace orv::programs::accounts {
namespace {

using engine::Record;
using engine::Table;

// A negative field number gives blank text instead of a read, so a table lacking the column still
// yields its other fields.
std::string trimmedOf(const Record& r, int field) {
  return field < 0 ? std::string() : std::string(engine::trim(r.text(field)));
}

// code -> name of a small master; nothing when the table is not open.
std::unordered_map<std::string, std::string> namesOf(Session& session, const char* alias, bool byName) {
  // With byName the name is its own key, which suits areas: dues rows hold the city's text, not a
  // code. If a key occurs twice, emplace keeps the first record.
  std::unordered_map<std::string, std::string> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  const int fCode = t->fieldIndex("code"), fName = t->fieldIndex("name");
  engine::query::scanRecords(*t, 1, [&](unsigned, const Record& r) {
    std::string name = trimmedOf(r, fName);
    out.emplace(byName ? name : trimmedOf(r, fCode), name);
  });
  return out;
}

// Tests just the first two letters, in either case, so any bill number starting with "on" counts
// as on account.
bool onAccountBill(const std::string& bn) {
  return bn.size() >= 2 && (bn[0] == 'O' || bn[0] == 'o') && (bn[1] == 'N' || bn[1] == 'n');
}

std::string shownDate(const std::string& stored) {
  return engine::trim(stored).empty() ? std::string() : c8toc(stored);
}

void addTotals(BillList& list, const DueRow& r) {
  list.amt += r.amt;
  list.intr += r.intr;
  list.ag1 += r.ag1;
  list.ag2 += r.ag2;
  list.ag3 += r.ag3;
  list.ago += r.ago;
}

// Keeps a pointer to the row, not a copy. The star needs both the caller's consent and a source
// amount that differs from what is due, such as 1000 against 400.
BillLine billLine(const DueRow& r, const DuesParty& p, bool starred) {
  BillLine l;
  l.row = &r;
  l.party = p.name;
  l.city = p.city;
  l.date = shownDate(shownBillDate(r));
  l.duedate = shownDate(r.duedate);
  l.star = starred && r.oamt != r.amt;
  return l;
}

enum class KeyFamily { Sales, Challan, Purchase, None };

// The first three characters name the book and the number follows, so a key under four characters
// has no number to look up. "SIP", put before a challan's key for pending challans, leads to the
// challan's lines just as "SCH" does.
KeyFamily keyFamily(std::string_view unq) {
  if (unq.size() < 4) return KeyFamily::None;
  const std::string_view book = unq.substr(0, 3);
  if (book == "SIP" || book == "SCH") return KeyFamily::Challan;
  if (book == "SCR" || inv::isNumberedSalesBook(book)) return KeyFamily::Sales;
  if (book == "PCR" || inv::isNumberedPurchaseBook(book)) return KeyFamily::Purchase;
  return KeyFamily::None;
}

}  // namespace

// The order of the tests settles several ticked filters: agent wins over all, and area over group.
// With nothing ticked the answer is Party.
DuesSummary duesSummaryKind(const DuesOptions& o) {
  if (o.agtwise) return DuesSummary::Agent;
  if (o.maswise) return DuesSummary::Party;
  if (o.arawise) return DuesSummary::Area;
  if (o.agmwise) return DuesSummary::Group;
  if (o.hypwise) return DuesSummary::Hyp;
  return DuesSummary::Party;
}

// An unknown code yields one shared blank party. It is static so that the returned reference stays
// valid, and callers need no check for a missing party.
const DuesParty& DuesNames::party(const std::string& code) const {
  static const DuesParty none;
  auto it = parties.find(code);
  return it == parties.end() ? none : it->second;
}

// A code missing from its master gives a blank name, not an error.
std::string DuesNames::nameOf(DuesSummary kind, const DueRow& row) const {
  const std::unordered_map<std::string, std::string>* master = nullptr;
  std::string key;
  switch (kind) {
    case DuesSummary::Agent: master = &agents, key = row.f_magt; break;
    case DuesSummary::Group: master = &groups, key = row.f_magm; break;
    case DuesSummary::Area: master = &areas, key = row.area; break;
    case DuesSummary::Hyp: master = &financiers, key = row.f_mhyp; break;
    case DuesSummary::Party: return party(row.f_mas).name;
  }
  auto it = master->find(key);
  return it == master->end() ? std::string() : it->second;
}

// The party master is fetched through companyTable; the smaller masters are optional, and one that
// is not open merely leaves its names blank.
DuesNames duesNames(Session& session) {
  DuesNames n;
  Table& mas = companyTable(session, "mas");
  const int fCode = mas.fieldIndex("code"), fName = mas.fieldIndex("name"), fCity = mas.fieldIndex("city"),
            fAdd1 = mas.fieldIndex("add1"), fPhone = mas.fieldIndex("phone1");
  engine::query::scanRecords(mas, 1, [&](unsigned, const Record& r) {
    DuesParty p;
    p.name = trimmedOf(r, fName);
    p.city = trimmedOf(r, fCity);
    // The untrimmed city is kept beside the trimmed one because the print's city column uses it as
    // stored.
    p.cityStored = fCity < 0 ? std::string() : r.text(fCity);
    p.add1 = trimmedOf(r, fAdd1);
    p.phone = trimmedOf(r, fPhone);
    n.parties.emplace(trimmedOf(r, fCode), std::move(p));
  });
  n.agents = namesOf(session, "agt", false);
  n.groups = namesOf(session, "agm", false);
  n.financiers = namesOf(session, "hyp", false);
  n.areas = namesOf(session, "ara", true);
  return n;
}

// Rows whose key is not in the chosen master are left out of both the lines and the total, so the
// total can be less than the sum of all rows. Kind Party has no summary and returns an empty list.
SummaryList duesSummary(const std::vector<DueRow>& rows, DuesSummary kind, const DuesNames& names) {
  SummaryList list;
  switch (kind) {
    case DuesSummary::Agent: list.label = "AGENT"; break;
    case DuesSummary::Group: list.label = "GROUP"; break;
    case DuesSummary::Area: list.label = "AREA"; break;
    case DuesSummary::Hyp: list.label = "Hypo.By"; break;
    case DuesSummary::Party: return list;
  }
  std::unordered_map<std::string, std::size_t> at;
  // Rows of one entry mostly come together: the entry is looked up once a run.
  std::string last;
  // Needed because the first row's key may be blank and so equal to the initial `last`; without it
  // that key would not be looked up.
  bool started = false;
  std::size_t line = SIZE_MAX;
  for (const DueRow& r : rows) {
    const std::string_view key = kind == DuesSummary::Agent   ? r.f_magt.view()
                                 : kind == DuesSummary::Group ? r.f_magm.view()
                                 : kind == DuesSummary::Area  ? std::string_view(r.area)
                                                              : r.f_mhyp.view();
    if (!started || key != last) {
      last = key;
      started = true;
      auto it = at.find(last);
      if (it == at.end()) {
        const auto* master = kind == DuesSummary::Agent   ? &names.agents
                             : kind == DuesSummary::Group ? &names.groups
                             : kind == DuesSummary::Area  ? &names.areas
                                                          : &names.financiers;
        if (!master->count(last)) {
          // SIZE_MAX records that the key has no line, so later runs of it are skipped without
          // asking the master again.
          it = at.emplace(last, SIZE_MAX).first;
        } else {
          it = at.emplace(last, list.lines.size()).first;
          list.lines.push_back({last, names.nameOf(kind, r), Amount()});
        }
      }
      line = it->second;
    }
    if (line != SIZE_MAX) list.lines[line].amt += r.amt;
  }
  // Sorting must wait until the sums are done, since `at` and `line` hold positions in the
  // unsorted list.
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const SummaryLine& a, const SummaryLine& b) { return a.name < b.name; });
  for (const SummaryLine& l : list.lines) list.total += l.amt;
  return list;
}

// For kind Party every row is taken and `key` is ignored. A party missing from the master still
// gets a line, with blank name and city, and counts in the total.
PartyList duesParties(const std::vector<DueRow>& rows, DuesSummary kind, const std::string& key,
                      const DuesNames& names) {
  PartyList list;
  std::unordered_map<std::string, std::size_t> at;
  // Points at the code inside the caller's row, which saves copying it at each change of party.
  const FixedText<6>* last = nullptr;
  std::size_t line = 0;
  for (const DueRow& r : rows) {
    const bool of = kind == DuesSummary::Party   ? true
                    : kind == DuesSummary::Agent ? r.f_magt == key
                    : kind == DuesSummary::Group ? r.f_magm == key
                    : kind == DuesSummary::Area  ? r.area == key
                                                 : r.f_mhyp == key;
    if (!of) continue;
    // A party's rows come together: the line is looked up once a run.
    if (last == nullptr || r.f_mas != *last) {
      auto it = at.find(r.f_mas);
      if (it == at.end()) {
        const DuesParty& p = names.party(r.f_mas);
        it = at.emplace(r.f_mas, list.lines.size()).first;
        list.lines.push_back({r.f_mas, p.name, p.city, Amount()});
      }
      line = it->second;
      last = &r.f_mas;
    }
    list.lines[line].amt += r.amt;
    list.total += r.amt;
  }
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const PartyLine& a, const PartyLine& b) { return a.name < b.name; });
  return list;
}

// Shared by the bill lists and the print, so both show the same date for an on-account row.
std::string shownBillDate(const DueRow& r) { return onAccountBill(r.bn) ? r.date : r.bndt; }

BillList partyBills(const std::vector<DueRow>& rows, const std::string& party, const DuesNames& names,
                    bool fifoSetting) {
  BillList list;
  const DuesParty& p = names.party(party);
  for (const DueRow& r : rows) {
    if (r.f_mas != party) continue;
    list.lines.push_back(billLine(r, p, !fifoSetting));
    addTotals(list, r);
  }
  // Bill numbers compare as text, so "10" comes before "9"; rows with the same number keep the
  // computation's order.
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const BillLine& a, const BillLine& b) { return a.row->bn < b.row->bn; });
  return list;
}

BillList allPartyBills(const std::vector<DueRow>& rows, const DuesNames& names) {
  BillList list;
  reserveLarge(list.lines, rows.size());
  // The computation gives a party's rows together: each run of one party
  // is looked up once. The parties are ranked by name (then code), and the
  // rows placed by rank in their own order, then each party's by bill number.
  struct Run {
    std::size_t first, last;
    std::uint32_t party;  // in `parties`
  };
  std::vector<Run> runs;
  std::vector<std::pair<std::string_view, std::string_view>> parties;  // name, code
  std::vector<const DuesParty*> partyOf;
  {
    // The keys are views into the rows' own codes, and those in `parties` also into `names`;
    // neither may change while this function runs.
    std::unordered_map<std::string_view, std::uint32_t> seen;
    for (std::size_t i = 0; i < rows.size();) {
      std::size_t j = i + 1;
      while (j < rows.size() && rows[j].f_mas == rows[i].f_mas) ++j;
      auto [it, added] = seen.emplace(rows[i].f_mas, static_cast<std::uint32_t>(parties.size()));
      if (added) {
        const DuesParty& p = names.party(rows[i].f_mas);
        parties.emplace_back(p.name, rows[i].f_mas);
        partyOf.push_back(&p);
      }
      runs.push_back({i, j, it->second});
      i = j;
    }
  }
  // Two inverse tables: byName gives the party at a rank, rank the place of a party. Parties found
  // as C, A, B give byName 1, 2, 0 and rank 2, 0, 1.
  std::vector<std::uint32_t> byName(parties.size()), rank(parties.size());
  for (std::uint32_t i = 0; i < byName.size(); ++i) byName[i] = i;
  // Pairs compare by name and then code; codes are distinct here, so no ties remain and a plain
  // sort gives a fixed order.
  std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) { return parties[a] < parties[b]; });
  for (std::uint32_t i = 0; i < byName.size(); ++i) rank[byName[i]] = i;
  // Rows counted into their rank's place, in the order given.
  std::vector<std::size_t> start(parties.size() + 1, 0);
  // Counts are stored one place further on, so that adding them up yields start positions: parties
  // of 3, 2 and 4 rows give 0, 3, 5, 9, and rank k occupies start[k] up to but not including
  // start[k + 1].
  for (const Run& r : runs) start[rank[r.party] + 1] += r.last - r.first;
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<const DueRow*> order(rows.size());
  {
    // A working copy that moves on with each row placed; `start` itself must stay intact for the
    // bounds used below.
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const Run& r : runs)
      for (std::size_t i = r.first; i < r.last; ++i) order[next[rank[r.party]]++] = &rows[i];
  }
  for (std::uint32_t k = 0; k < byName.size(); ++k) {
    const auto from = order.begin() + static_cast<std::ptrdiff_t>(start[k]),
               to = order.begin() + static_cast<std::ptrdiff_t>(start[k + 1]);
    std::stable_sort(from, to, [](const DueRow* a, const DueRow* b) { return a->bn < b->bn; });
    const DuesParty& party = *partyOf[byName[k]];
    for (auto it = from; it != to; ++it) {
      // No FIFO setting is handed in here, so part-settled bills are starred whichever method is
      // set.
      list.lines.push_back(billLine(**it, party, true));
      addTotals(list, **it);
    }
  }
  return list;
}

// The order must match the slab columns Ag1, Ag2, Ag3, Ago, which the print pairs with these by
// position. Bounds 30, 60, 90 give "30 Days", "60 Days", "90 Days", "Above 90 Days".
std::vector<std::string> ageingHeadings(int ag1, int ag2, int ag3) {
  return {std::to_string(ag1) + " Days", std::to_string(ag2) + " Days", std::to_string(ag3) + " Days",
          "Above " + std::to_string(ag3) + " Days"};
}

std::vector<ReceiptLine> billReceipts(Session& session, const DuesOptions& o, const std::string& party,
                                      const std::string& bn, const std::string& bndt) {
  std::vector<ReceiptLine> out;
  Table& olgr = companyTable(session, "olgr");
  KeepPlace keep(olgr);
  olgr.setOrder("date");
  // The search key joins party (6), bill date (8) and bill number (10), each fitted to its width.
  // The scan below cuts it at 0, 6 and 14 and stops at the first row where a part differs.
  const std::string key = engine::fitText(party, 6) + engine::fitText(bndt, 8) + engine::fitText(bn, 10);
  if (!olgr.seek(key, engine::CompareMode::Prefix)) return out;
  const int fMas = olgr.fieldIndex("f_mas"), fBndt = olgr.fieldIndex("bndt"), fBn = olgr.fieldIndex("bn"),
            fIdx = olgr.fieldIndex("idxkey"), fDate = olgr.fieldIndex("date"), fDue = olgr.fieldIndex("duedate"),
            fAmt = olgr.fieldIndex("amt"), fUnq = olgr.fieldIndex("unq");
  // Turns stored signs into the party's view, where a bill is positive and a settlement negative.
  // For a receivable, a stored 500 becomes -500 and is listed as 500, while a stored -1000 becomes
  // 1000 and is passed over.
  const int fctr = o.rcvbl ? -1 : 1;
  olgr.scanWhile(
      [&](const Record& r) {
        return r.raw(fMas) == std::string_view(key).substr(0, 6) && r.raw(fBndt) == std::string_view(key).substr(6, 8) &&
               r.raw(fBn) == std::string_view(key).substr(14, 10);
      },
      [&](const Record& r) {
        // The bill's own row (blank idxkey) is the bill, not a receipt.
        if (engine::trim(r.raw(fIdx)).empty()) return;
        const std::string date(r.raw(fDate));
        const std::string due(engine::trim(r.raw(fDue)));
        // Rows after the as-on date are dropped, judged by their own date or by due date as the
        // options say. A row without a due date stays in when due dates are used.
        if (o.bybndt ? date > o.date : (!due.empty() && due > o.date)) return;
        const Amount amt = Amount::ofStored(r.raw(fAmt));
        if (!(amt * fctr).negative()) return;
        out.push_back({std::string(engine::trimRight(r.raw(fUnq))), date, amt.magnitude()});
      });
  std::stable_sort(out.begin(), out.end(), [](const ReceiptLine& a, const ReceiptLine& b) { return a.date < b.date; });
  return out;
}

// Gives nothing when the FIFO setting is on, as receipts are then used up against the oldest bills
// and not tied to one bill. Otherwise a ledger line with just the key and date is enough to ask
// for the voucher.
std::optional<ReceiptDrill> receiptDrillDown(Session& session, const DuesOptions& o, const std::string& party,
                                             const ReceiptLine& line) {
  if (data::companyGlobals(session).FIFO) return std::nullopt;
  LedgerLine l;
  l.unq = line.unq;
  l.date = line.date;
  ReceiptDrill d;
  d.drill = ledgerDrillDown(session, engine::fitText(party, 6), l, DrillKeys::VouchersOnly);
  d.receipt = o.rcvbl;
  return d;
}

// The key's first three characters choose the line table and the next six are the number sought in
// it. An unrecognised key, a table that is not open or a number not found gives an empty list.
std::vector<ProductLine> billProducts(Session& session, const std::string& unq) {
  std::vector<ProductLine> out;
  const char* alias = nullptr;
  switch (keyFamily(unq)) {
    case KeyFamily::Sales: alias = "twsll"; break;
    case KeyFamily::Challan: alias = "topenl"; break;
    case KeyFamily::Purchase: alias = "tpurl"; break;
    case KeyFamily::None: return out;
  }
  Table* lines = session.workspace().byAlias(alias);
  if (lines == nullptr) return out;
  const std::string number = engine::fitText(unq.substr(3, 6), 6);
  // The whole product master is read into a map for each call, after which each line needs just a
  // lookup. A product missing from it keeps a blank name, and so sorts to the top of the list.
  const auto products = namesOf(session, "prd", false);
  {
    KeepPlace keep(*lines);
    lines->setOrder("unq");
    if (!lines->seek(number, engine::CompareMode::Exact)) return out;
    const int fUnq = lines->fieldIndex("unq"), fPrd = lines->fieldIndex("f_mprd"), fQty = lines->fieldIndex("qty"),
              fRate = lines->fieldIndex("rate"), fDamt = lines->fieldIndex("damt"), fAmt = lines->fieldIndex("amt");
    // Depends on the "unq" order set above, which keeps a document's lines next to each other.
    lines->scanWhile([&](const Record& r) { return r.raw(fUnq) == number; },
                     [&](const Record& r) {
                       ProductLine p;
                       auto it = products.find(trimmedOf(r, fPrd));
                       if (it != products.end()) p.name = it->second;
                       p.qty = Decimal::ofStored(r.raw(fQty));
                       p.rate = Decimal::ofStored(r.raw(fRate));
                       p.damt = Amount::ofStored(r.raw(fDamt));
                       p.amt = Amount::ofStored(r.raw(fAmt));
                       out.push_back(std::move(p));
                     });
  }
  std::stable_sort(out.begin(), out.end(), [](const ProductLine& a, const ProductLine& b) { return a.name < b.name; });
  return out;
}

}  // namespace orv::programs::accounts
