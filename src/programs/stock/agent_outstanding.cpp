#include "programs/stock/agent_outstanding.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/dues_print.h"

namespace orv::programs::stock {

namespace pa = programs::accounts;
using engine::Value;

namespace {

const char* const kBoxNames[] = {"As On", "first Ageing box", "second Ageing box", "third Ageing box"};

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

Value number(const Amount& a) { return Value(a.toNumber()); }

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
  const std::vector<AgentRows> gathered = gatherAgentsRows(session, chosen, asOn);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (!gathered[i].anyChallan) continue;
    for (const ChallanRow& r : gathered[i].rows)
      h.rows.push_back({chosen[i].account, r.date, preparedReference(r), r.amt});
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
  std::vector<pa::GivenDueLine> lines;
  lines.reserve(h.rows.size());
  for (const PreparedRow& r : h.rows) lines.push_back({r.f_mas, r.date, r.bn, "", "", r.amt});
  return pa::computeGivenDues(session, o, lines);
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
