#include "programs/accounts/demo_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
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

// The note's lines as the note line screens write them: a new line takes
// the highest `eunq` of the whole line table + 1. Like the demo's invoice
// and bill lines they are written without their stock effect: the demo's
// running stock holds what its opening-stock document brought in.
void addLines(Session& session, const inv::DocumentContext& ctx, const std::string& unq, const DemoNote& n) {
  engine::Table& lines = companyTable(session, ctx.invfll);
  KeepPlace keep(lines);
  lines.setOrder("");
  lines.setShowDeleted(true);
  long high = 0;
  for (lines.goTop(); !lines.eof(); lines.skip()) high = std::max(high, std::atol(lines.trimmed("eunq").c_str()));
  lines.setShowDeleted(false);
  for (const NoteLine& l : n.lines) {
    const Amount amt = *Amount::parse(l.amt);
    lines.appendRecord({{"unq", Value(unq)},
                        {"eunq", Value(zeroFilled(++high, 9))},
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
  }
  lines.flush();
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
      {DocumentKind::SCR, 1, "A00001", "", {{"M00001", "T02", "", -1, "1450", "1450.00"}}},
      {DocumentKind::SCR, 2, "A00001", kDiscount, {{"", "T01", "TURNOVER DISCOUNT", 0, "", "500.00"}}, "10.00"},
      {DocumentKind::SCR, 5, "M00001", kFreight, {{"", "T01", "FREIGHT RECOVERED", 0, "", "200.00"}}},
      {DocumentKind::PCR, 1, "K00001", "", {{"C00001", "T01", "", -2, "192", "384.00"}}},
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
    e.referenceDate = date;
    const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
    if (!saved.saved()) {
      if (made.refusal.empty()) made.refusal = "note not saved";
      continue;
    }
    addLines(session, ctx, saved.unq, n);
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
