#include "programs/accounts/demo_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/stock_effect.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/notecalc.h"
#include "programs/notes/note_save.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;
using inv::DocumentKind;

// Accounts the notes post to that the demo's chart lacks.
constexpr const char* kSalesReturn = "R00010";
constexpr const char* kPurchaseReturn = "P00010";
constexpr const char* kTds = "T00010";
constexpr const char* kDiscount = "D00001";  // the chart's discount account
constexpr const char* kFreight = "F00001";   // the chart's freight account

void ensureAccount(Session& session, const char* code, const char* name, const char* schedule) {
  engine::Table& accounts = companyTable(session, "mas");
  KeepPlace keep(accounts);
  accounts.setOrder("");
  for (accounts.goTop(); !accounts.eof(); accounts.skip())
    if (accounts.trimmed("code") == code) return;
  accounts.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"f_msch", Value(schedule)}, {"atype", Value(1)}});
  accounts.flush();
}

struct NoteLine {
  const char* product;  // blank on money lines
  const char* category;
  const char* desa;
  double qty;        // negative on returns
  const char* rate;  // blank on money lines
  const char* amt;
};

struct DemoNote {
  DocumentKind book;
  int kind;
  const char* party;
  const char* contra;
  std::vector<NoteLine> lines;
  const char* tds = "";  // SCR: TDS amount
};

std::string zeroFilled(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}

// The note's lines as the note line screens write them. A return line goes
// through the line save with the return rules (its quantity stored
// negative, its stock effect bringing the goods in on SCR and taking them
// out on PCR); a money line takes the highest `eunq` of the whole line
// table + 1. False when a return line was refused.
bool addLines(Session& session, const inv::DocumentContext& ctx, const std::string& unq, const DemoNote& n) {
  if (n.kind == 1) {
    for (const NoteLine& l : n.lines) {
      lines::LineEntry e;
      e.product = l.product;
      e.pack = "000000";
      e.unit = "000001";
      e.qty = -l.qty;
      e.rate = Decimal::ofStored(l.rate).toNumber();
      e.netrate = e.rate;
      if (!lines::saveLine(session, ctx, unq, e, lines::LineMode::Add, "", lines::returnLineRules(ctx.kind), {})
               .saved)
        return false;
    }
    return true;
  }
  engine::Table& lines = companyTable(session, ctx.invfll);
  KeepPlace keep(lines);
  lines.setOrder("");
  lines.setShowDeleted(true);
  long high = 0;
  for (lines.goTop(); !lines.eof(); lines.skip()) high = std::max(high, std::atol(lines.trimmed("eunq").c_str()));
  lines.setShowDeleted(false);
  for (const NoteLine& l : n.lines) {
    const Amount amt = *Amount::parse(l.amt);
    const std::string eunq = zeroFilled(++high, 9);
    lines.appendRecord({{"unq", Value(unq)},
                        {"eunq", Value(eunq)},
                        {"f_mbook", Value(ctx.bkcode21)},
                        {"f_mprd", Value(l.product)},
                        {"f_mpack", Value(l.product[0] ? "000000" : "")},
                        {"f_ucmas", Value(l.product[0] ? "000001" : "")},
                        {"f_mcmpny", Value(l.product[0] ? "001" : "")},
                        {"f_mstcat", Value(l.category)},
                        {"desa", Value(l.desa)},
                        {"ttype", Value(n.kind == 1 ? "R" : "O")},
                        {"crdtype", Value(n.kind)},
                        {"qty", Value(l.qty)},
                        {"rate", Value(std::string(*l.rate ? l.rate : "0"))},
                        {"amt", Value(amt.text())}});
    lines.flush();
  }
  lines.flush();
  return true;
}

// The number of the party's first sales invoice of the year (the demo's
// first invoices stay as they are made), which the demo's return and
// discount are issued against; "" for none.
std::string firstInvoiceOf(Session& session, const std::string& party, const std::string& date) {
  engine::Table& headers = companyTable(session, "twslh");
  KeepPlace keep(headers);
  headers.setOrder("");
  std::string number, earliest;
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    const std::string book = headers.trimmed("f_mbook");
    if (book == "SCR" || book.empty() || book[0] != 'S' || headers.trimmed("f_mas") != party) continue;
    const std::string on = headers.trimmed("date");
    if (on > date || (!earliest.empty() && on >= earliest)) continue;
    earliest = on;
    number = std::string(engine::trim(headers.text("bn")));  // stored right-aligned
  }
  return number;
}

}  // namespace

DemoNotes postDemoNotes(Session& session, data::CompanyGlobals& g, const Date& start, int day) {
  DemoNotes made;
  ensureAccount(session, kSalesReturn, "SALES RETURN A/C", "C01");
  ensureAccount(session, kPurchaseReturn, "PURCHASE RETURN A/C", "C02");
  ensureAccount(session, kTds, "TDS RECEIVABLE A/C", "B03");
  {
    engine::Table& categories = companyTable(session, "stc");
    KeepPlace keep(categories);
    for (categories.goTop(); !categories.eof(); categories.skip()) {
      if (categories.trimmed("f_masr").empty()) categories.replace("f_masr", Value(kSalesReturn));
      if (categories.trimmed("f_maspr").empty()) categories.replace("f_maspr", Value(kPurchaseReturn));
    }
    categories.flush();
  }

  const std::vector<DemoNote> notes = {
      // Two chargers come back from a dealer; one goes back to the supplier.
      {DocumentKind::SCR, 1, "A00001", "", {{"C00001", "T01", "", -2, "240", "480.00"}}},
      // To the customer settling first in, first out: a note's TDS pair
      // does not reach a bill's row yet, so a bill-wise party's dues would
      // differ from its ledger by it.
      {DocumentKind::SCR, 2, "M00001", kDiscount, {{"", "T01", "TURNOVER DISCOUNT", 0, "", "500.00"}}, "10.00"},
      {DocumentKind::SCR, 5, "M00001", kFreight, {{"", "T01", "FREIGHT RECOVERED", 0, "", "200.00"}}},
      {DocumentKind::PCR, 1, "K00001", "", {{"C00001", "T01", "", -1, "192", "192.00"}}},
      {DocumentKind::PCR, 2, "K00001", kDiscount, {{"", "T01", "", 0, "", "300.00"}}},
  };
  const std::string date = start.addDays(day).stored();
  long partyNumber = 0;
  for (const DemoNote& n : notes) {
    const inv::DocumentContext ctx = inv::routeDocument(session, n.book, "");
    notes::NoteEntry e;
    e.date = date;
    e.party = n.party;
    e.agent = "000001";
    e.contra = n.contra;
    e.crdtype = n.kind;
    e.number = n.book == DocumentKind::SCR ? ++partyNumber : 0;
    e.reference = "DN/" + std::to_string(n.kind);
    // A GST note names the invoice it is issued against.
    if (n.book == DocumentKind::SCR && (n.kind == 1 || n.kind == 2)) e.crno1 = firstInvoiceOf(session, n.party, date);
    e.referenceDate = date;
    const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
    if (!saved.saved()) {
      if (made.refusal.empty()) made.refusal = "note not saved";
      continue;
    }
    if (!addLines(session, ctx, saved.unq, n)) {
      if (made.refusal.empty()) made.refusal = "return line not saved";
      continue;
    }
    notes::NoteFooter footer = notes::loadNote(session, ctx, saved.unq).footer;
    if (*n.tds) {
      footer.cramt2 = *Amount::parse(n.tds);
      footer.crcode = kTds;
    }
    if (n.book == DocumentKind::PCR) {
      // The supplier's note amount is typed from the note: the demo's
      // supplier noted what the lines come to.
      const notes::NoteRun figures = notes::notecalc(session, ctx, saved.unq, footer, {}, false);
      e.billamt = figures.figures.netamt;
      e.slno = 0;
      engine::Table& headers = companyTable(session, ctx.invflh);
      KeepPlace keep(headers);
      headers.setOrder("");
      for (headers.goTop(); !headers.eof(); headers.skip())
        if (headers.trimmed("unq") == saved.unq) {
          e.slno = static_cast<long>(headers.number("slno"));
          break;
        }
      if (!notes::saveNote(session, ctx, saved.unq, e).saved()) {
        if (made.refusal.empty()) made.refusal = "note not saved";
        continue;
      }
    }
    const notes::NoteRun run = notes::notecalc(session, ctx, saved.unq, footer, inv::accountsPosting(), false);
    if (!run.postingRefusal.empty()) {
      if (made.refusal.empty()) made.refusal = run.postingRefusal;
      continue;
    }
    (n.book == DocumentKind::SCR ? made.party : made.supplier)++;
  }
  (void)g;
  return made;
}

}  // namespace orv::programs::accounts
