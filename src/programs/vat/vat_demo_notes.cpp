#include "programs/vat/vat_demo_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "lib/stock_effect.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/notes/notecalc.h"
#include "programs/notes/note_save.h"

namespace orv::programs::vat {
namespace {

using engine::Value;
using inv::DocumentKind;

constexpr const char* kDiscount = "D00001";  // the chart's discount account
constexpr const char* kFreight = "F00001";   // the chart's freight account

std::string zeroFilled(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}

// One line of a note as its line screen writes it.
struct NoteLine {
  std::string product, category, desa;
  Decimal qty, rate;  // qty negative on returns
  Amount amt;
  std::string srBn, srBndt;  // the sold bill a return line refers to
  Amount srAmt, srTax;
};

struct DemoNote {
  DocumentKind book;
  int kind;
  std::string party, contra;
  std::vector<NoteLine> lines;
};

// The first line of the first document of `book` and party in the side's
// tables: product, category, rate and amounts, and the document's number
// and date.
struct SoldLine {
  std::string product, category, bn, date;
  Decimal qty, rate;
  Amount amt, tax;
  bool found = false;
};
SoldLine firstLine(Session& session, bool sales, const std::string& book, const std::string& party) {
  SoldLine s;
  engine::Table& h = accounts::companyTable(session, sales ? "twslh" : "tpurh");
  engine::TablePlace keepH(h);
  h.setOrder("");
  std::string unq;
  for (h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("f_mbook") == book && h.trimmed("f_mas") == party) {
      unq = h.trimmed("unq");
      s.bn = engine::trimmed(h.text("bn"));
      s.date = h.trimmed("date");
      break;
    }
  if (unq.empty()) return s;
  engine::Table& l = accounts::companyTable(session, sales ? "twsll" : "tpurl");
  engine::TablePlace keepL(l);
  l.setOrder("");
  for (l.goTop(); !l.eof(); l.skip())
    if (l.trimmed("unq") == unq) {
      s.product = l.trimmed("f_mprd");
      s.category = l.trimmed("f_mstcat");
      s.qty = Decimal::ofStored(l.text("qty"));
      s.rate = Decimal::ofStored(l.text("rate"));
      s.amt = Amount::ofStored(l.text("amt"));
      s.tax = Amount::ofStored(l.text("lstamt"));
      s.found = true;
      break;
    }
  return s;
}

// The lines as the note line screens write them: a new line takes the
// highest `eunq` of the whole line table + 1; a return line moves its goods
// through its stock effect.
void addLines(Session& session, const inv::DocumentContext& ctx, const std::string& unq, const DemoNote& n) {
  engine::Table& lines = accounts::companyTable(session, ctx.invfll);
  engine::TablePlace keep(lines);
  lines.setOrder("");
  lines.setShowDeleted(true);
  long high = 0;
  for (lines.goTop(); !lines.eof(); lines.skip()) high = std::max(high, std::atol(lines.trimmed("eunq").c_str()));
  lines.setShowDeleted(false);
  for (const NoteLine& l : n.lines) {
    const std::string eunq = zeroFilled(++high, 9);
    const bool goods = !l.product.empty();
    lines.appendRecord({{"unq", Value(unq)},
                        {"eunq", Value(eunq)},
                        {"f_mbook", Value(ctx.bkcode21)},
                        {"f_mprd", Value(l.product)},
                        {"f_mpack", Value(goods ? "000000" : "")},
                        {"f_ucmas", Value(goods ? "000001" : "")},
                        {"f_mcmpny", Value(goods ? "001" : "")},
                        {"f_mstcat", Value(l.category)},
                        {"desa", Value(l.desa)},
                        {"ttype", Value(n.kind == 1 ? "R" : "O")},
                        {"crdtype", Value(n.kind)},
                        {"qty", Value(l.qty.text())},
                        {"rate", Value(l.rate.text())},
                        {"amt", Value(l.amt.text())},
                        {"sr_bn", Value(l.srBn)},
                        {"sr_bndt", Value(l.srBndt)},
                        {"sr_amt", Value(l.srAmt.text())},
                        {"sr_tax", Value(l.srTax.text())}});
    lines.flush();
    if (n.kind == 1 && goods) {
      inv::StockFamilyScope family(session, ctx);
      estkeff(session, eunq, 1);
    }
  }
  lines.flush();
}

}  // namespace

VatDemoNotes postVatDemoNotes(Session& session, const Date& start, int day) {
  VatDemoNotes made;
  const SoldLine sold = firstLine(session, true, "S01", "V10001");
  const SoldLine bought = firstLine(session, false, "P01", "V20001");
  if (!sold.found || !bought.found) {
    made.refusal = "no bill to return";
    return made;
  }
  made.soldBill = sold.bn;
  // One piece of the sold line back, the sold line's figures beside it.
  NoteLine returned{sold.product, sold.category, "", Decimal::whole(-1), sold.rate,
                    Amount::product(Decimal::whole(1), sold.rate), sold.bn, sold.date, sold.amt, sold.tax};
  NoteLine sentBack{bought.product, bought.category, "", Decimal::whole(-2), bought.rate,
                    Amount::product(Decimal::whole(2), bought.rate), "", "", Amount(), Amount()};
  const std::vector<DemoNote> notes = {
      {DocumentKind::SCR, 1, "V10001", "", {returned}},
      {DocumentKind::SCR, 2, "V10003", kDiscount,
       {{"", "T15", "TURNOVER DISCOUNT", Decimal(), Decimal(), Amount::rupees(500), "", "", Amount(), Amount()}}},
      {DocumentKind::PCR, 1, "V20001", "", {sentBack}},
      {DocumentKind::PCR, 5, "V20001", kFreight,
       {{"", "T15", "FREIGHT RECOVERED", Decimal(), Decimal(), Amount::rupees(200), "", "", Amount(), Amount()}}},
  };
  const std::string date = start.addDays(day).stored();
  long partyNumber = 0;
  for (const DemoNote& n : notes) {
    const inv::DocumentContext ctx = inv::routeDocument(session, n.book, "");
    // The note, its lines with their stock effects, its totals and posting:
    // one unit of work (the saves inside join it); a refusal leaves none.
    engine::Unit unit(accounts::companyTable(session, ctx.invflh));
    notes::NoteEntry e;
    e.date = date;
    e.party = n.party;
    e.agent = "000001";
    e.contra = n.contra;
    e.crdtype = n.kind;
    e.number = n.book == DocumentKind::SCR ? ++partyNumber : 0;
    e.reference = "VN/" + std::to_string(n.kind);
    e.referenceDate = date;
    const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
    if (!saved.saved()) {
      if (made.refusal.empty()) made.refusal = "note not saved";
      continue;
    }
    addLines(session, ctx, saved.unq, n);
    const notes::NoteFooter footer = notes::loadNote(session, ctx, saved.unq).footer;
    if (n.book == DocumentKind::PCR) {
      // The supplier's note amount is typed from the note: what its lines
      // come to.
      const notes::NoteRun figures = notes::notecalc(session, ctx, saved.unq, footer, {}, false);
      e.billamt = figures.figures.netamt;
      engine::Table& headers = accounts::companyTable(session, ctx.invflh);
      engine::TablePlace keep(headers);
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
    unit.commit();
    (n.book == DocumentKind::SCR ? made.party : made.supplier)++;
  }
  return made;
}

}  // namespace orv::programs::vat
