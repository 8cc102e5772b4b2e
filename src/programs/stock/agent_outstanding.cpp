#include "programs/stock/agent_outstanding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/dues_print.h"

namespace orv::programs::stock {

namespace pa = programs::accounts;
using engine::Table;
using engine::Value;

namespace {

const char* const kBoxNames[] = {"As On", "first Ageing box", "second Ageing box", "third Ageing box"};

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

std::string padded(std::string code, std::size_t width) {
  code.resize(std::max(code.size(), width), ' ');
  return code;
}

Value number(const Amount& a) { return Value(a.toNumber()); }

// ---- the compact gathering
//
// What gatherAgentsRows gives the chosen agents, each row turned into its
// prepared row at once: the dues need the account, the date, the reference
// and the amount, so no challan line (DP value), description or invoice
// date is read and no row carries texts of its own. The order and the rows
// are the statements' (see agent_challans.h): per agent, its challans up to
// As On by date and challan number as stored (record order within), each
// followed by its invoice's RTO and insurance rows the first time the
// agent meets that invoice, then its account's receipts, then the other
// debits, both by date and record number.

Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::runtime_error(std::string("the table ") + alias + " is not open");
  return *t;
}

std::size_t widthOf(Table& t, const char* field) {
  const int i = t.fieldIndex(field);
  return i < 0 ? 0 : static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(i)].width);
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool plainAscii(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Up to eight bytes as a number that orders as the bytes do (zero filled).
std::uint64_t orderedBytes(std::string_view bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  return v;
}

struct CompactChallan {
  std::uint32_t agent = 0;
  FixedText<8> dateText;
  FixedText<10> reference;  // the challan number trimmed, at most ten characters
  FixedText<16> bunq;       // trimmed
  Amount net;
};

// The order of the challans: the agent, then date and challan number as
// stored (the `date` tag's key; every row's texts are of the field's width,
// so their bytes zero filled order as the texts do), then record number.
struct ChallanOrder {
  std::uint64_t date, psno1, psno2;
  std::uint32_t agent, recno, part, index;
  bool operator<(const ChallanOrder& o) const {
    return std::tie(agent, date, psno1, psno2, recno) < std::tie(o.agent, o.date, o.psno1, o.psno2, o.recno);
  }
};

struct CompactInvoice {
  bool found = false;
  std::uint32_t charge = 0;  // one number per invoice key regardless of case
  Amount rto, insurance;
};

struct CompactLedgerRow {
  FixedText<8> date;
  std::uint32_t recno = 0;
  bool receipt = false;
  FixedText<10> reference;
  Amount amt;
};

// False (and nothing added) when a field is wider than the compact rows hold.
bool gatherPrepared(Session& session, const std::vector<ChallanAgent>& agents, const std::string& to,
                    std::vector<PreparedRow>& out) {
  if (agents.empty()) return true;
  Table& h = tableOf(session, "topenh");
  if (widthOf(h, "date") != 8 || widthOf(h, "psno") > 16 || widthOf(h, "bunq") > 16 || widthOf(h, "f_magt") > 8)
    return false;
  const int fDate = h.fieldIndex("date"), fAgent = h.fieldIndex("f_magt"), fPsno = h.fieldIndex("psno"),
            fNet = h.fieldIndex("netamt"), fBunq = h.fieldIndex("bunq");
  std::vector<std::string> codes;
  codes.reserve(agents.size());
  for (const ChallanAgent& a : agents) codes.push_back(padded(a.code, 6));
  // By the code's stored bytes packed in a number (a code wider than the
  // field never matches).
  const std::size_t agentWidth = widthOf(h, "f_magt");
  std::unordered_map<std::uint64_t, std::uint32_t> indexOf;
  for (std::uint32_t i = 0; i < codes.size(); ++i)
    if (codes[i].size() == agentWidth) indexOf.emplace(orderedBytes(codes[i]), i);
  const std::string_view limit(to);

  // The challans of every chosen agent in one pass, in parts.
  constexpr unsigned kParts = 8;
  std::vector<std::vector<CompactChallan>> found(kParts);
  std::vector<std::vector<ChallanOrder>> keys(kParts);
  engine::query::scanRecords(h, kParts, [&](unsigned part, const engine::Record& r) {
    if (r.raw(fDate) > limit) return;
    const auto it = indexOf.find(orderedBytes(r.raw(fAgent)));
    if (it == indexOf.end()) return;
    CompactChallan c;
    c.agent = it->second;
    const std::string_view date = r.raw(fDate), psno = r.raw(fPsno);
    keys[part].push_back({orderedBytes(date), orderedBytes(psno),
                          orderedBytes(psno.substr(std::min<std::size_t>(8, psno.size()))), c.agent, r.recno(), part,
                          static_cast<std::uint32_t>(found[part].size())});
    c.dateText = date;
    const std::string_view number = engine::trim(psno);
    c.reference = number.substr(0, std::min<std::size_t>(10, number.size()));
    c.bunq = engine::trim(r.raw(fBunq));
    c.net = Amount::ofStored(r.raw(fNet));
    found[part].push_back(c);
  });
  std::vector<CompactChallan> challans;
  {
    // The small keys are sorted, the rows then taken in their order.
    std::vector<ChallanOrder> order;
    std::size_t n = 0;
    for (const auto& k : keys) n += k.size();
    order.reserve(n);
    for (const auto& k : keys) order.insert(order.end(), k.begin(), k.end());
    std::sort(order.begin(), order.end());
    challans.reserve(order.size());
    for (const ChallanOrder& o : order) challans.push_back(found[o.part][o.index]);
  }

  // Each invoice once: its charges and whether it is there at all.
  std::unordered_map<std::string_view, std::uint32_t> invoiceOf;  // by `bunq`, trimmed
  std::vector<CompactInvoice> invoices;
  std::vector<std::uint32_t> invoiceIndex(challans.size(), UINT32_MAX);
  {
    Table* s = nullptr;  // taken when a challan is billed
    std::optional<engine::TablePlace> keep;
    int fRto = -1, fIns = -1;
    std::unordered_map<std::string, std::uint32_t> charges;  // by the key in capitals
    for (std::size_t i = 0; i < challans.size(); ++i) {
      const std::string_view bunq = challans[i].bunq.view();
      if (bunq.empty()) continue;
      auto [it, fresh] = invoiceOf.emplace(bunq, static_cast<std::uint32_t>(invoices.size()));
      if (fresh) {
        if (s == nullptr) {
          s = &tableOf(session, "twslh");
          keep.emplace(*s);
          s->setOrder("unq");
          fRto = s->fieldIndex("rtoamt");
          fIns = s->fieldIndex("insuramt");
        }
        CompactInvoice inv;
        if (s->seek(bunq, engine::CompareMode::Exact)) {
          const engine::Record r = s->record();
          inv.found = true;
          inv.rto = Amount::ofStored(r.raw(fRto));
          inv.insurance = Amount::ofStored(r.raw(fIns));
          inv.charge = charges.emplace(upperCase(bunq), static_cast<std::uint32_t>(charges.size())).first->second;
        }
        invoices.push_back(inv);
      }
      invoiceIndex[i] = it->second;
    }
  }

  // The ledger rows of an account, read once however many agents share it.
  const std::set<std::string> vehicles = vehicleSaleBooks(session);
  std::unordered_map<std::string, std::vector<CompactLedgerRow>> ledgerOf;
  Table* ledger = nullptr;  // taken when an agent has challans
  std::optional<engine::TablePlace> keepLedger;
  int lMas = -1, lDate = -1, lAmt = -1, lUnq = -1, lBn = -1;
  bool bnPlain = false;  // the bill number stored as it reads
  auto ledgerRows = [&](const std::string& account) -> const std::vector<CompactLedgerRow>& {
    auto [it, fresh] = ledgerOf.try_emplace(account);
    if (!fresh) return it->second;
    std::vector<CompactLedgerRow>& rows = it->second;
    if (ledger == nullptr) {
      ledger = &tableOf(session, "lgr");
      keepLedger.emplace(*ledger);
      ledger->setOrder("code");
      lMas = ledger->fieldIndex("f_mas");
      lDate = ledger->fieldIndex("date");
      lAmt = ledger->fieldIndex("amt");
      lUnq = ledger->fieldIndex("unq");
      lBn = ledger->fieldIndex("bn");
      bnPlain = ledger->fields()[static_cast<std::size_t>(lBn)].type == 'C';
    }
    Table& lgr = *ledger;
    const std::string key = padded(account, 6);
    if (!lgr.seek(key, engine::CompareMode::Prefix)) return rows;
    rows.reserve(lgr.keyCount(key));
    lgr.scanWhile([&](const engine::Record& r) { return r.raw(lMas) == key && r.raw(lDate) <= limit; },
                  [&](const engine::Record& r) {
                    const Amount amt = Amount::ofStored(r.raw(lAmt));
                    if (amt.isZero()) return;
                    CompactLedgerRow row;
                    row.date = r.raw(lDate);
                    row.recno = r.recno();
                    row.amt = amt;
                    row.receipt = amt.positive();
                    if (!row.receipt) {
                      const std::string_view unq = r.raw(lUnq);
                      if (challanPosting(unq, vehicles)) return;
                      const std::string_view rawBn = r.raw(lBn);
                      const std::string bn = bnPlain && plainAscii(rawBn) ? std::string(engine::trim(rawBn))
                                                                          : std::string(engine::trim(r.text(lBn)));
                      // The key's book: its first three characters once trimmed.
                      const std::string_view key = engine::trim(unq);
                      const std::string book(engine::trim(key.substr(0, std::min<std::size_t>(3, key.size()))));
                      row.reference = cut(book + "." + bn, 10);
                    }
                    rows.push_back(row);
                  });
    std::sort(rows.begin(), rows.end(), [](const CompactLedgerRow& a, const CompactLedgerRow& b) {
      return a.date != b.date ? a.date < b.date : a.recno < b.recno;
    });
    return rows;
  };

  std::size_t total = challans.size();
  for (const CompactInvoice& inv : invoices) total += inv.found ? 2 : 0;
  out.reserve(out.size() + total);
  std::vector<std::uint32_t> chargedBy(invoices.size(), 0);  // the agent's index + 1 that took the charges
  std::size_t next = 0;
  for (std::uint32_t a = 0; a < agents.size(); ++a) {
    const std::size_t first = next;
    while (next < challans.size() && challans[next].agent == a) ++next;
    if (first == next) continue;  // no challan up to As On: no rows at all
    const FixedText<6> account(agents[a].account);
    for (std::size_t i = first; i < next; ++i) {
      const CompactChallan& c = challans[i];
      const FixedText<10>& reference = c.reference;
      out.push_back({account, c.dateText, reference, -c.net});
      if (invoiceIndex[i] == UINT32_MAX) continue;
      const CompactInvoice& inv = invoices[invoiceIndex[i]];
      if (!inv.found || chargedBy[inv.charge] == a + 1) continue;
      chargedBy[inv.charge] = a + 1;
      for (const Amount& charge : {inv.rto, inv.insurance})
        if (!charge.isZero()) out.push_back({account, c.dateText, reference, -charge});
    }
    const std::vector<CompactLedgerRow>& rows = ledgerRows(agents[a].account);
    for (const CompactLedgerRow& r : rows)
      if (r.receipt) out.push_back({account, r.date, FixedText<10>(), r.amt});
    for (const CompactLedgerRow& r : rows)
      if (!r.receipt) out.push_back({account, r.date, r.reference, r.amt});
  }
  return true;
}

}  // namespace

std::optional<OutstandingRefusal> checkOutstandingInput(const std::string& asOn, int ag1, int ag2, int ag3) {
  if (Date::fromStored(asOn).empty()) return OutstandingRefusal{0, "As On is not a date"};
  const int limits[] = {ag1, ag2, ag3};
  for (int i = 0; i < 3; ++i)
    if (limits[i] < 0)
      return OutstandingRefusal{i + 1, std::string("The ") + kBoxNames[i + 1] + " cannot be below zero"};
  for (int i = 1; i < 3; ++i)
    if (limits[i] <= limits[i - 1])
      return OutstandingRefusal{i + 1, std::string("The ") + kBoxNames[i + 1] + " must be above the " +
                                           kBoxNames[i]};
  return std::nullopt;
}

std::string preparedReference(const ChallanRow& row) {
  switch (row.kind) {
    case ChallanRowKind::Challan:
    case ChallanRowKind::Rto:
    case ChallanRowKind::Insurance:
      return cut(row.psnoText, 10);
    case ChallanRowKind::Debit: {
      const std::string book(engine::trim(std::string_view(row.unq).substr(0, std::min<std::size_t>(3, row.unq.size()))));
      return cut(book + "." + row.lgrbn, 10);
    }
    case ChallanRowKind::Receipt:
      break;
  }
  return {};
}

std::optional<ChallanDuesHandover> prepareChallanOutstanding(Session& session, const std::vector<std::string>& agents,
                                                             const std::string& asOn, int ag1, int ag2, int ag3) {
  Ui& ui = session.ui();
  if (agents.empty()) {
    ui.message("Please select at least one agent", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return std::nullopt;
  }
  if (const auto refusal = checkOutstandingInput(asOn, ag1, ag2, ag3)) {
    ui.message(refusal->message, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return std::nullopt;
  }
  ChallanDuesHandover h;
  h.asOn = asOn;
  h.ag1 = ag1;
  h.ag2 = ag2;
  h.ag3 = ag3;
  std::vector<ChallanAgent> chosen;
  for (ChallanAgent& agent : challanAgents(session, agents)) {
    if (agent.account.empty()) continue;  // no account to show or to give rows to
    if (std::find(h.accounts.begin(), h.accounts.end(), agent.account) == h.accounts.end())
      h.accounts.push_back(agent.account);
    chosen.push_back(std::move(agent));
  }
  if (!gatherPrepared(session, chosen, asOn, h.rows)) {
    // Fields wider than the compact rows hold: the statements' gathering.
    const std::vector<AgentRows> gathered = gatherAgentsRows(session, chosen, asOn);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (!gathered[i].anyChallan) continue;
      for (const ChallanRow& r : gathered[i].rows)
        h.rows.push_back({chosen[i].account, r.date, preparedReference(r), r.amt});
    }
  }
  return h;
}

pa::DuesOptions challanDuesOptions(const ChallanDuesHandover& h) {
  pa::DuesOptions o;
  o.rcvbl = true;
  o.maswise = true;
  o.parties = h.accounts;
  o.date = h.asOn;
  o.bybndt = true;
  o.odp = true;
  o.crdayfrm = true;
  o.crdays = 0;
  o.ag1 = h.ag1;
  o.ag2 = h.ag2;
  o.ag3 = h.ag3;
  o.style = 2;
  o.intp = false;
  o.dudp = false;
  return o;
}

std::vector<pa::DueRow> challanDues(Session& session, const ChallanDuesHandover& h) {
  const pa::DuesOptions o = challanDuesOptions(h);
  if (pa::checkDuesOptions(o)) return {};
  return pa::computeGivenDues(session, o, h.rows);
}

pa::BillList challanPartyBills(const std::vector<pa::DueRow>& rows, const std::string& party,
                               const pa::DuesNames& names) {
  // The items' part-paid mark never shows here: the open amount is the
  // item's whole amount.
  pa::BillList list = pa::partyBills(rows, party, names, false);
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [](const pa::BillLine& a, const pa::BillLine& b) { return a.row->bndt < b.row->bndt; });
  return list;
}

void challanDuesWorkbook(report::xmlobj& x, Session& session, const ChallanDuesHandover& h,
                         const std::vector<pa::DueRow>& rows, const pa::DuesNames& names) {
  // The accounts print's city line is the address, the city and the phone;
  // here it is the city and the phone: the address is left out (the cell's
  // leading blank is not written).
  pa::DuesNames cityOnly = names;
  for (auto& [code, party] : cityOnly.parties) party.add1.clear();
  pa::duesWorkbook(x, session, challanDuesOptions(h), rows, cityOnly);
}

void challanDuesSummary(report::xmlobj& x, const ChallanDuesHandover& h, const std::vector<pa::DueRow>& rows,
                        const pa::DuesNames& names) {
  const std::vector<std::string> ageing = pa::ageingHeadings(h.ag1, h.ag2, h.ag3);
  const std::vector<std::pair<std::string, double>> columns = {
      {"Party Name", 150}, {"City", 100}, {"Due Amt.", 60}, {ageing[0], 55}, {ageing[1], 55}, {ageing[2], 55},
      {ageing[3], 55}};
  x.nocolums = static_cast<long>(columns.size());
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.pagelmt = 54;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    s.colidx(c, 1) = Value(static_cast<double>(c));
    s.colidx(c, 2) = Value(columns[i].second);
    s.colhdng1[c] = columns[i].first;
  }
  s.hdng = "Receivable Outstanding as on " + c8toc(h.asOn);
  x.pg_head();

  struct PartySums {
    std::string name, city;
    Amount amt, ag1, ag2, ag3, ago;
  };
  std::vector<PartySums> parties;
  std::unordered_map<std::string, std::size_t> at;
  PartySums grand;
  for (const pa::DueRow& r : rows) {
    const std::string code = r.f_mas.str();
    auto [it, fresh] = at.emplace(code, parties.size());
    if (fresh) {
      const pa::DuesParty& p = names.party(code);
      parties.push_back({p.name, p.city, {}, {}, {}, {}, {}});
    }
    for (PartySums* sums : {&parties[it->second], &grand}) {
      sums->amt += r.amt;
      sums->ag1 += r.ag1;
      sums->ag2 += r.ag2;
      sums->ag3 += r.ag3;
      sums->ago += r.ago;
    }
  }
  std::stable_sort(parties.begin(), parties.end(), [](const PartySums& a, const PartySums& b) {
    return std::tie(a.name, a.city) < std::tie(b.name, b.city);
  });
  auto write = [&](const PartySums& p, bool footer) {
    s.xmlrow1.clear();
    s.xmlrows1.clear();
    s.colhdngs1.clear();
    s.xmlrow1[1] = Value(p.name);
    s.xmlrow1[2] = Value(p.city);
    s.xmlrow1[3] = number(p.amt);
    s.xmlrow1[4] = number(p.ag1);
    s.xmlrow1[5] = number(p.ag2);
    s.xmlrow1[6] = number(p.ag3);
    s.xmlrow1[7] = number(p.ago);
    if (!footer)
      for (long c = 3; c <= 7; ++c) s.xmlrows1[c] = "No_Cell1";
    s.nolnprint = 1;
    if (footer) x.pg_ftline();
    else x.pg_line();
  };
  for (const PartySums& p : parties) {
    write(p, false);
    x.newline();
  }
  grand.name = "Grand Total";
  write(grand, true);
}

}  // namespace orv::programs::stock
