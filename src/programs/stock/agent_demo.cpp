#include "programs/stock/agent_demo.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/masters/accounts.h"
#include "programs/masters/code_masters.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::stock {

namespace {

using engine::Value;

struct Refused {
  std::string what;
};

// The demo's customer who buys through the agent, and the product sent.
constexpr const char* kCustomer = "A00001";
constexpr const char* kProduct = "S00001";

std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return t.trimmed(field);
  throw Refused{std::string(alias) + " has no " + code};
}

std::string account(Session& session, const char* name, const std::string& schedule, masters::RowValues more = {}) {
  masters::AccountEntry e;
  e.fields = {{"name", Value(name)}, {"f_msch", Value(schedule)}};
  e.fields.insert(e.fields.end(), more.begin(), more.end());
  const masters::AccountSave s = masters::saveAccount(session, e);
  if (!s.ok()) throw Refused{std::string("the account ") + name};
  return s.code;
}

// The number the challan number box proposes: one past the highest.
long nextChallanNumber(Session& session) {
  engine::Table& t = accounts::companyTable(session, "topenh");
  accounts::KeepPlace keep(t);
  t.setOrder("");
  long highest = 0;
  for (t.goTop(); !t.eof(); t.skip()) highest = std::max(highest, std::atol(t.trimmed("psno").c_str()));
  return highest + 1;
}

// One past the highest invoice number of the book.
long nextInvoiceNumber(Session& session) {
  engine::Table& t = accounts::companyTable(session, "twslh");
  accounts::KeepPlace keep(t);
  t.setOrder("");
  long highest = 0;
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("f_mbook") == "S01") highest = std::max(highest, std::atol(t.trimmed("bn").c_str()));
  return highest + 1;
}

// One challan of the customer through the agent: the header through the
// document save, one line through the line save (which takes the stock
// out), totalled and posted as the entry screen's Exit leaves it.
std::string saveChallan(Session& session, data::CompanyGlobals& g, const Date& start, int day, long pono,
                        const std::string& agent, double rate) {
  const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SIP, "S01", "challan");
  inv::HeaderEntry header;
  header.date = start.addDays(day).stored();
  header.party = kCustomer;
  header.partyName = header.name = fieldOf(session, "mas", kCustomer, "name");
  header.city = fieldOf(session, "mas", kCustomer, "city");
  header.dueDate = start.addDays(day + 30).stored();
  header.agent = agent;
  header.number = nextChallanNumber(session);
  header.pono = pono;
  if (pono != 0) header.podate = header.date;
  const inv::SaveResult saved =
      inv::cmdsave(session, context, inv::entryLayout(context, g), "", header, {"challan", g.usercd});
  if (!saved.saved()) throw Refused{"the challan of day " + std::to_string(day)};
  lines::LineEntry line;
  line.product = kProduct;
  line.make = fieldOf(session, "prd", kProduct, "f_mcmpny");
  line.category = fieldOf(session, "prd", kProduct, "f_mstcat");
  line.pack = "000000";
  line.unit = "000001";
  line.qty = 1;
  line.rate = rate;
  line.amt = rate;
  if (!lines::saveLine(session, context, saved.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                       lines::documentTotalsOnly())
           .saved)
    throw Refused{"the line of the challan of day " + std::to_string(day)};
  const inv::DocumentContext totals = inv::routeDocument(session, inv::DocumentKind::SIP, "S01");
  const inv::DocumentFooter footer = inv::loadDocument(session, totals, saved.unq).footer;
  inv::cmdcalc(session, totals, saved.unq, footer, inv::accountsPosting());
  return saved.unq;
}

}  // namespace

DemoAgent postDemoAgent(const std::string& dir) {
  DemoAgent made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  try {
    const std::string debtors = fieldOf(session, "mas", kCustomer, "f_msch");
    const std::string creditors = fieldOf(session, "mas", "K00001", "f_msch");
    made.account = account(session, kDemoAgentName, debtors,
                           {{"city", Value("NAGPUR")}, {"intrate", Value("18.00")}, {"crday", Value("10")}});
    const auto agent = masters::saveCodeMasterRow(session, masters::kAgents, "",
                                                  {{"name", Value(kDemoAgentName)}, {"f_mas", Value(made.account)}});
    if (!agent) throw Refused{"the agent"};
    made.agent = *agent;

    // Five challans, the middle two on one purchase order.
    const struct {
      int day;
      long pono;
      double rate;
    } challans[] = {{45, 0, 12500}, {46, 0, 12000}, {48, 71, 12500}, {49, 71, 11800}, {52, 0, 12500}};
    for (const auto& c : challans) made.challans.push_back(saveChallan(session, g, start, c.day, c.pono, made.agent, c.rate));

    // The first two billed on one invoice, as "Challan to Invoice Generate"
    // bills them.
    inv::ConversionRequest rq;
    rq.book = "S01";
    rq.party = kCustomer;
    rq.challans = {made.challans[0], made.challans[1]};
    rq.number = std::to_string(nextInvoiceNumber(session));
    rq.date = start.addDays(53).stored();
    const inv::ConversionResult converted = inv::smchallan2inv(session, rq);
    if (!converted.converted()) throw Refused{"the challan billing"};
    made.invoice = converted.unq;

    // The invoice's RTO and insurance amounts, typed in its footer's
    // vehicle finance boxes with their accounts: totalled and posted again
    // as the entry screen saves it. The entry offers those boxes under
    // business types 1 and 4 only and the demo company keeps none, so this
    // one save runs as a seat of type 1 runs it; the posting and every
    // report read the amounts whatever the type.
    {
      const std::string rtoOffice = account(session, "R.T.O. OFFICE", creditors);
      const std::string insurer = account(session, "NEW INDIA INSURANCE", creditors);
      const inv::DocumentContext totals = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
      inv::DocumentFooter footer = inv::loadDocument(session, totals, made.invoice).footer;
      footer.rtoamt = 1500;
      footer.insuramt = 2500;
      footer.f_masrto = rtoOffice;
      footer.f_masins = insurer;
      const double businessType = g.BUSSTYPE;
      g.BUSSTYPE = 1;
      inv::cmdcalc(session, totals, made.invoice, footer, inv::accountsPosting());
      g.BUSSTYPE = businessType;
    }

    // The agent pays in part.
    vouchers::VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    in.date = start.addDays(55).stored();
    in.branch = "000000";
    in.account.code = made.account;
    in.amount = Amount::rupees(20000);
    in.tdsAccount.code = g.tdsac1;
    in.narration[0] = "RECEIVED FROM AGENT";
    const vouchers::VoucherSave s = vouchers::saveVoucher(session, in, vouchers::voucherMenuId(in.book));
    if (!s.saved()) throw Refused{"the agent's receipt: " + s.refusal};
    made.receipt = s.key;
  } catch (const Refused& r) {
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::stock
