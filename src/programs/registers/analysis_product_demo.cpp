/*
 * Puts one purchase and one sale of the same product into the demo company, so that the product
 * analyses have discounts received and given to report. Each document goes through the same steps:
 * header saved, lines saved under the key the header got, figures worked out, accounts posted. The
 * key ties the steps together, so a refusal at header or line ends that document before it is
 * posted. Refusals and the scripted screen's messages both end up in one text handed back with the
 * keys.
 */
#include "programs/registers/analysis_product_demo.h"

#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/lines/line_save.h"
#include "programs/registers/analysis_demo.h"

namespace orv::programs::registers {

using engine::Value;

namespace {

constexpr const char* kDemoPieces = "000001";  // the demo's unit of pieces
constexpr const char* kDemoNoPack = "000000";

// One line: quantity, rate, scheme and trade discount (type 1 per cent,
// 2 amount).
struct DemoDiscountLine {
  double qty, rate;
  int schtype;
  double sch;
  int tdisctype;
  double tdisc;
};

// A document of the home branch saved, its lines saved, then totalled and
// posted; its key, or "" with `refusal` set.
std::string saveDiscountDocument(Session& session, data::CompanyGlobals& g, bool purchase, const Date& date,
                                 long number, const std::vector<DemoDiscountLine>& lines, std::string& refusal) {
  const inv::DocumentKind kind = purchase ? inv::DocumentKind::PUR : inv::DocumentKind::SLI;
  const char* book = purchase ? "P01" : "S01";
  const char* menu = purchase ? "incombill" : "salinv";
  const inv::DocumentContext context = inv::routeDocument(session, kind, book, menu);
  inv::HeaderEntry header;
  header.date = date.stored();
  header.party = purchase ? "K00001" : "A00001";
  header.dueDate = date.addDays(30).stored();
  header.agent = kDemoAnalysisAgent;
  engine::Table& mas = accounts::companyTable(session, "mas");
  {
    accounts::KeepPlace keep(mas);
    mas.setOrder("code");
    // A party not found leaves name and city empty, and the save is still tried.
    if (mas.seek(header.party, engine::CompareMode::Exact)) {
      header.partyName = header.name = mas.trimmed("name");
      header.city = mas.trimmed("city");
    }
  }
  // A purchase carries the supplier's own bill number and date and leaves our number unset; a sale
  // is given its number here.
  if (purchase) {
    header.supplierBill = "SCH/" + std::to_string(number);
    header.billDate = header.date;
  } else {
    header.number = number;
  }
  const inv::SaveResult saved = inv::cmdsave(session, context, inv::entryLayout(context, g), "", header, {menu, g.usercd});
  if (!saved.saved()) {
    refusal = std::string("the ") + book + " document";
    return {};
  }
  std::string make, category;
  {
    engine::Table& prd = accounts::companyTable(session, "prd");
    accounts::KeepPlace keep(prd);
    prd.setOrder("code");
    if (prd.seek(kDemoPercentProduct, engine::CompareMode::Exact)) {
      make = prd.trimmed("f_mcmpny");
      category = prd.trimmed("f_mstcat");
    }
  }
  for (const DemoDiscountLine& l : lines) {
    lines::LineEntry e;
    e.product = kDemoPercentProduct;
    e.make = make;
    e.category = category;
    e.pack = kDemoNoPack;
    e.unit = kDemoPieces;
    e.qty = l.qty;
    e.rate = l.rate;
    // The gross amount, before either discount: 50 at 100 goes in as 5000, with the discounts
    // passed beside it as type and figure.
    e.amt = l.qty * l.rate;
    e.schtype = l.schtype;
    e.sch = l.sch;
    e.tdisctype = l.tdisctype;
    e.tdisc = l.tdisc;
    if (!lines::saveLine(session, context, saved.unq, e, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved) {
      refusal = std::string("a line of the ") + book + " document";
      return {};
    }
  }
  const inv::DocumentContext totals = inv::routeDocument(session, kind, book);
  const inv::DocumentFooter footer = inv::loadDocument(session, totals, saved.unq).footer;
  // This first calculation gets no posting argument; it serves to learn the net amount, which must
  // be in the header before the posting run below.
  if (purchase) {
    // The bill amount typed from the supplier's bill: what the lines come to.
    const inv::DocumentFigures figures = inv::cmdcalc(session, totals, saved.unq, footer, {});
    engine::Table& headers = accounts::companyTable(session, context.invflh);
    accounts::KeepPlace keep(headers);
    headers.setOrder("unq");
    if (headers.seek(saved.unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
  }
  // The footer is loaded afresh because the one read above predates the bill amount just written
  // to the header.
  inv::cmdcalc(session, totals, saved.unq, inv::loadDocument(session, totals, saved.unq).footer, inv::accountsPosting());
  return saved.unq;
}

}  // namespace

ProductAnalysisDemo postDemoDiscounts(const std::string& dir) {
  ProductAnalysisDemo made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  {
    engine::Table& prd = accounts::companyTable(session, "prd");
    accounts::KeepPlace keep(prd);
    prd.setOrder("code");
    // Leaves keys and refusal all empty, which the caller can tell from a failure by the empty
    // refusal.
    if (!prd.seek(kDemoPercentProduct, engine::CompareMode::Exact)) {  // not in this trade's demo
      session.workspace().closeAll();
      return made;
    }
  }
  // Dates hang on the company's financial year, so the demo fits whatever year it was opened with:
  // from 1 April, 65 days on is 5 June.
  const Date start = Date::fromStored(g.dtbegfyr);
  // Bought with 5% scheme and 2% trade discount; sold with a scheme of
  // Rs. 30 on one line and a 3% trade discount on the other.
  made.purchase = saveDiscountDocument(session, g, true, start.addDays(65), 65, {{50, 100, 1, 5, 1, 2}}, made.refusal);
  // The sale is tried only after the purchase went through, so a refusal names the first document
  // that stopped.
  if (made.refusal.empty())
    made.sale = saveDiscountDocument(session, g, false, start.addDays(66), 301,
                                     {{10, 150, 2, 30, 1, 0}, {5, 150, 1, 0, 1, 3}}, made.refusal);
  // A refusal gets the last message added as its likely cause. Without a refusal, a message alone
  // still counts as one: the first is reported, although both keys are then filled.
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  if (!made.refusal.empty() && !messages.empty()) made.refusal += ": " + messages.back().text;
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::registers
