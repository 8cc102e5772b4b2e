#include "programs/accounts/dues_views.h"

#include <algorithm>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/money.h"
#include "programs/inv/document_context.h"

namespace orv::programs::accounts {
namespace {

using engine::Record;
using engine::Table;

std::string trimmedOf(const Record& r, int field) {
  return field < 0 ? std::string() : std::string(engine::trim(r.text(field)));
}

// code -> name of a small master; nothing when the table is not open.
std::unordered_map<std::string, std::string> namesOf(Session& session, const char* alias, bool byName) {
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

BillLine billLine(const DueRow& r, const DuesNames& names, bool starred) {
  BillLine l;
  l.row = &r;
  const DuesParty& p = names.party(r.f_mas);
  l.party = p.name;
  l.city = p.city;
  l.date = shownDate(shownBillDate(r));
  l.duedate = shownDate(r.duedate);
  l.star = starred && r.oamt != r.amt;
  return l;
}

enum class KeyFamily { Sales, Challan, Purchase, None };

KeyFamily keyFamily(std::string_view unq) {
  if (unq.size() < 4) return KeyFamily::None;
  const std::string_view book = unq.substr(0, 3);
  if (book == "SIP" || book == "SCH") return KeyFamily::Challan;
  if (book == "SCR" || inv::isNumberedSalesBook(book)) return KeyFamily::Sales;
  if (book == "PCR" || inv::isNumberedPurchaseBook(book)) return KeyFamily::Purchase;
  return KeyFamily::None;
}

}  // namespace

DuesSummary duesSummaryKind(const DuesOptions& o) {
  if (o.agtwise) return DuesSummary::Agent;
  if (o.maswise) return DuesSummary::Party;
  if (o.arawise) return DuesSummary::Area;
  if (o.agmwise) return DuesSummary::Group;
  if (o.hypwise) return DuesSummary::Hyp;
  return DuesSummary::Party;
}

const DuesParty& DuesNames::party(const std::string& code) const {
  static const DuesParty none;
  auto it = parties.find(code);
  return it == parties.end() ? none : it->second;
}

std::string DuesNames::nameOf(DuesSummary kind, const DueRow& row) const {
  const std::unordered_map<std::string, std::string>* master = nullptr;
  const std::string* key = nullptr;
  switch (kind) {
    case DuesSummary::Agent: master = &agents, key = &row.f_magt; break;
    case DuesSummary::Group: master = &groups, key = &row.f_magm; break;
    case DuesSummary::Area: master = &areas, key = &row.area; break;
    case DuesSummary::Hyp: master = &financiers, key = &row.f_mhyp; break;
    case DuesSummary::Party: return party(row.f_mas).name;
  }
  auto it = master->find(*key);
  return it == master->end() ? std::string() : it->second;
}

DuesNames duesNames(Session& session) {
  DuesNames n;
  Table& mas = companyTable(session, "mas");
  const int fCode = mas.fieldIndex("code"), fName = mas.fieldIndex("name"), fCity = mas.fieldIndex("city"),
            fAdd1 = mas.fieldIndex("add1"), fPhone = mas.fieldIndex("phone1");
  engine::query::scanRecords(mas, 1, [&](unsigned, const Record& r) {
    DuesParty p;
    p.name = trimmedOf(r, fName);
    p.city = trimmedOf(r, fCity);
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
  for (const DueRow& r : rows) {
    const std::string& key = kind == DuesSummary::Agent   ? r.f_magt
                             : kind == DuesSummary::Group ? r.f_magm
                             : kind == DuesSummary::Area  ? r.area
                                                          : r.f_mhyp;
    auto it = at.find(key);
    if (it == at.end()) {
      const std::string name = names.nameOf(kind, r);
      const auto* master = kind == DuesSummary::Agent   ? &names.agents
                           : kind == DuesSummary::Group ? &names.groups
                           : kind == DuesSummary::Area  ? &names.areas
                                                        : &names.financiers;
      if (!master->count(key)) {
        at.emplace(key, SIZE_MAX);
        continue;
      }
      it = at.emplace(key, list.lines.size()).first;
      list.lines.push_back({key, name, Amount()});
    }
    if (it->second == SIZE_MAX) continue;
    list.lines[it->second].amt += r.amt;
  }
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const SummaryLine& a, const SummaryLine& b) { return a.name < b.name; });
  for (const SummaryLine& l : list.lines) list.total += l.amt;
  return list;
}

PartyList duesParties(const std::vector<DueRow>& rows, DuesSummary kind, const std::string& key,
                      const DuesNames& names) {
  PartyList list;
  std::unordered_map<std::string, std::size_t> at;
  for (const DueRow& r : rows) {
    const bool of = kind == DuesSummary::Party   ? true
                    : kind == DuesSummary::Agent ? r.f_magt == key
                    : kind == DuesSummary::Group ? r.f_magm == key
                    : kind == DuesSummary::Area  ? r.area == key
                                                 : r.f_mhyp == key;
    if (!of) continue;
    auto it = at.find(r.f_mas);
    if (it == at.end()) {
      const DuesParty& p = names.party(r.f_mas);
      it = at.emplace(r.f_mas, list.lines.size()).first;
      list.lines.push_back({r.f_mas, p.name, p.city, Amount()});
    }
    list.lines[it->second].amt += r.amt;
    list.total += r.amt;
  }
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const PartyLine& a, const PartyLine& b) { return a.name < b.name; });
  return list;
}

std::string shownBillDate(const DueRow& r) { return onAccountBill(r.bn) ? r.date : r.bndt; }

BillList partyBills(const std::vector<DueRow>& rows, const std::string& party, const DuesNames& names,
                    bool fifoSetting) {
  BillList list;
  for (const DueRow& r : rows) {
    if (r.f_mas != party) continue;
    list.lines.push_back(billLine(r, names, !fifoSetting));
    addTotals(list, r);
  }
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const BillLine& a, const BillLine& b) { return a.row->bn < b.row->bn; });
  return list;
}

BillList allPartyBills(const std::vector<DueRow>& rows, const DuesNames& names) {
  BillList list;
  list.lines.reserve(rows.size());
  // The parties ranked by name once, so that the rows sort by a number and
  // their bill numbers rather than by comparing names row against row.
  std::unordered_map<std::string_view, std::uint32_t> rank;
  {
    std::vector<std::pair<std::string_view, std::string_view>> byName;  // name, code
    for (const DueRow& r : rows)
      if (rank.emplace(r.f_mas, 0).second) byName.emplace_back(names.party(r.f_mas).name, r.f_mas);
    std::stable_sort(byName.begin(), byName.end());
    for (std::size_t i = 0; i < byName.size(); ++i) rank[byName[i].second] = static_cast<std::uint32_t>(i);
  }
  std::vector<std::pair<std::uint32_t, const DueRow*>> order;
  order.reserve(rows.size());
  for (const DueRow& r : rows) {
    order.emplace_back(rank[r.f_mas], &r);
    addTotals(list, r);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->bn < b.second->bn;
  });
  for (const auto& [_, r] : order) list.lines.push_back(billLine(*r, names, true));
  return list;
}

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
  const std::string key = engine::fitText(party, 6) + engine::fitText(bndt, 8) + engine::fitText(bn, 10);
  if (!olgr.seek(key, engine::CompareMode::Prefix)) return out;
  const int fMas = olgr.fieldIndex("f_mas"), fBndt = olgr.fieldIndex("bndt"), fBn = olgr.fieldIndex("bn"),
            fIdx = olgr.fieldIndex("idxkey"), fDate = olgr.fieldIndex("date"), fDue = olgr.fieldIndex("duedate"),
            fAmt = olgr.fieldIndex("amt"), fUnq = olgr.fieldIndex("unq");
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
        if (o.bybndt ? date > o.date : (!due.empty() && due > o.date)) return;
        const Amount amt = Amount::ofStored(r.raw(fAmt));
        if (!(amt * fctr).negative()) return;
        out.push_back({std::string(engine::trimRight(r.raw(fUnq))), date, amt.magnitude()});
      });
  std::stable_sort(out.begin(), out.end(), [](const ReceiptLine& a, const ReceiptLine& b) { return a.date < b.date; });
  return out;
}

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
  const auto products = namesOf(session, "prd", false);
  {
    KeepPlace keep(*lines);
    lines->setOrder("unq");
    if (!lines->seek(number, engine::CompareMode::Exact)) return out;
    const int fUnq = lines->fieldIndex("unq"), fPrd = lines->fieldIndex("f_mprd"), fQty = lines->fieldIndex("qty"),
              fRate = lines->fieldIndex("rate"), fDamt = lines->fieldIndex("damt"), fAmt = lines->fieldIndex("amt");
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
