#include "programs/vat/vat_demo_notes.h"

#include <vector>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_save.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"
#include "programs/notes/notecalc.h"
#include "programs/notes/note_save.h"

namespace orv::programs::vat {
namespace {

using engine::Value;
using inv::DocumentKind;

constexpr const char* kDiscount = "D00001";  // the chart's discount account
constexpr const char* kFreight = "F00001";   // the chart's freight account

// A note of the demo: its book and kind, the party and the contra account;
// its one line is made from the bills below.
struct DemoNote {
  DocumentKind book;
  int kind;
  std::string party, contra;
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
  // The discount goes on the first product sold to the buyer it is given to.
  const SoldLine discounted = firstLine(session, true, "S01", "V10003");
  if (!discounted.found) {
    made.refusal = "no bill to give a discount on";
    return made;
  }
  const std::vector<DemoNote> notes = {
      {DocumentKind::SCR, 1, "V10001", ""},
      {DocumentKind::SCR, 2, "V10003", kDiscount},
      {DocumentKind::PCR, 1, "V20001", ""},
      {DocumentKind::PCR, 5, "V20001", kFreight},
  };
  // A return line as the return line screen saves it: one piece of the sold
  // line back against its bill (number, date, amount and tax beside it), two
  // of the bought line to the supplier.
  auto returnLine = [&](Session& s, const inv::DocumentContext& ctx, const std::string& unq, bool party) {
    const SoldLine& from = party ? sold : bought;
    lines::LineEntry e;
    e.product = from.product;
    e.make = "001";
    e.pack = "000000";
    e.unit = "000001";
    e.category = from.category;
    e.qty = party ? 1 : 2;
    e.rate = from.rate.toNumber();
    e.netrate = e.rate;
    e.amt = e.qty * e.rate;
    if (party) {
      e.returnBillNo = sold.bn;
      e.returnBillDate = sold.date;
      e.returnBillAmt = sold.amt;
      e.returnBillTax = sold.tax;
    }
    return lines::saveLine(s, ctx, unq, e, lines::LineMode::Add, "", lines::returnLineRules(ctx.kind), {}).saved;
  };
  // A money line as its line screen saves it: a discount of 500.00 on a
  // piece of the buyer's product at 5 %, the supplier's freight of 200.00
  // recovered at 5 %.
  auto moneyLine = [&](Session& s, const inv::DocumentContext& ctx, const std::string& unq, int kind) {
    notes::MoneyLine l;
    if (kind == 2) {
      l.kind = notes::MoneyLineKind::Discount;
      l.make = "001";
      l.product = discounted.product;
      l.pack = "000000";
      l.qty = Decimal::whole(1);
      l.rate = discounted.rate;
      l.oldrate = Decimal::whole(500);
      l.mode = notes::DiscountMode::PerPiece;
    } else {
      l.kind = notes::MoneyLineKind::Other;
      l.particular = "FREIGHT RECOVERED";
      l.amount = Decimal::whole(200);
    }
    l.category = "T15";
    return notes::saveMoneyLine(s, ctx, unq, "", l).saved();
  };
  const std::string date = start.addDays(day).stored();
  long partyNumber = 0;
  for (const DemoNote& n : notes) {
    const inv::DocumentContext ctx = inv::routeDocument(session, n.book, "");
    // The note, its line with its stock effect, its totals and posting: one
    // unit of work (the saves inside join it); a refusal leaves none.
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
    const bool lineSaved = n.kind == 1 ? returnLine(session, ctx, saved.unq, n.book == DocumentKind::SCR)
                                       : moneyLine(session, ctx, saved.unq, n.kind);
    if (!lineSaved) {
      if (made.refusal.empty()) made.refusal = "note line not saved";
      continue;
    }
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
