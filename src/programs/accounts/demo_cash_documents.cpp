#include "programs/accounts/demo_cash_documents.h"

#include <cstdio>

#include "engine/table.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/lines/line_save.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

std::string rightAligned(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}

// The account of `type`, added under `code` when the company has none, and
// made the company's special account of that type.
void specialAccount(Session& session, std::string& global, const char* code, const char* name, const char* schedule,
                    int type) {
  if (!trim(global).empty()) return;
  companyTable(session, "mas").appendRecord(
      {{"code", Value(code)}, {"name", Value(name)}, {"f_msch", Value(schedule)}, {"atype", Value(type)}});
  global = code;
}

}  // namespace

DemoCashDocuments postDemoCashDocuments(Session& session, data::CompanyGlobals& g, const Date& start) {
  DemoCashDocuments made;
  // A cash sale posts to the cash sales account (type 11), a cash purchase
  // to the cash purchase account (type 12): without them neither is posted.
  specialAccount(session, g.cshsls, "C00002", "CASH SALES A/C", "C01", 11);
  specialAccount(session, g.cshpur, "C00003", "CASH PURCHASE A/C", "C02", 12);

  // Cash memos keep a series of their own (from 9001), apart from the
  // month's credit invoices, whose next number the entry screen proposes.
  struct Cash {
    inv::DocumentKind kind;
    const char* book;
    const char* header;
    const char* menu;
    int day;
    long number;
    const char* product;
    const char* category;
    double qty, rate;
  };
  const Cash documents[] = {
      {inv::DocumentKind::SLI, "S01", "twslh", "salinv", 3, 9001, "C00001", "T01", 4, 240},
      {inv::DocumentKind::SLI, "S01", "twslh", "salinv", 10, 9002, "E00001", "T01", 6, 180},
      {inv::DocumentKind::SLI, "S01", "twslh", "salinv", 17, 9003, "M00001", "T02", 1, 1450},
      {inv::DocumentKind::PUR, "P01", "tpurh", "incombill", 5, 9011, "B00001", "T01", 5, 496},
      {inv::DocumentKind::PUR, "P01", "tpurh", "incombill", 14, 9012, "C00001", "T01", 10, 192},
  };
  long key = 900;
  for (const Cash& c : documents) {
    const bool purchase = c.kind == inv::DocumentKind::PUR;
    const std::string unq = "000" + std::to_string(++key);
    const std::string date = start.addDays(c.day).stored();
    // A cash memo names the cash account it is paid through; the supplier
    // of a cash purchase is the demo's supplier.
    const std::string party = purchase ? "K00001" : trim(g.cshsls);
    Row header = {{"unq", Value(unq)},          {"f_mbook", Value(c.book)}, {"date", Value(date)},
                  {"f_mbrnch", Value("000000")}, {"f_mas", Value(party)},   {"cscr", Value(2)},
                  {"bn", Value(rightAligned(c.number, 10))}, {"duedate", Value::date(date)}};
    if (purchase) {
      header.push_back({"bdate", Value::date(date)});
      // OUT OF STATE as the entry screen sets it: by the supplier's GSTIN.
      inv::HeaderEntry placed;
      placed.party = party;
      header.push_back({"outofst", Value(inv::gstinOutOfState(session, placed).value_or(false))});
    }
    companyTable(session, c.header).appendRecord(header);
    const inv::DocumentContext lineContext = inv::routeDocument(session, c.kind, c.book, c.menu);
    lines::LineEntry line;
    line.product = c.product;
    line.make = "001";
    line.pack = "000000";
    line.unit = "000001";
    line.category = c.category;
    line.qty = c.qty;
    line.rate = c.rate;
    line.amt = c.qty * c.rate;
    if (!lines::saveLine(session, lineContext, unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved)
      ++made.refusedLines;
    const inv::DocumentContext context = inv::routeDocument(session, c.kind, c.book);
    const inv::DocumentFooter footer = inv::loadDocument(session, context, unq).footer;
    if (purchase) {
      // The cash memo's amount is what its lines come to.
      const inv::DocumentFigures figures = inv::cmdcalc(session, context, unq, footer, {});
      engine::Table& headers = companyTable(session, c.header);
      KeepPlace keep(headers);
      headers.setOrder("unq");
      if (headers.seek(unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
    }
    inv::cmdcalc(session, context, unq, footer, inv::accountsPosting());
    (purchase ? made.purchases : made.sales)++;
  }
  return made;
}

}  // namespace orv::programs::accounts
