/*
 * Enters the return of one sold handset in the demo company through the same save functions the
 * programs use. It finds a serial sold on a bill, saves a credit note for the buyer, then a line
 * of quantity 1 whose hand-offs add the serial and the bill link, and finally totals and posts the
 * note. Each step needs the keys made by the one before. A step that fails throws Refused, which
 * ends the run and becomes the refusal text of the result.
 */
#include "programs/lines/return_demo.h"

#include <algorithm>
#include <cstdlib>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/lines/serial_capture.h"
#include "programs/notes/money_lines.h"
#include "programs/notes/note_save.h"
#include "programs/notes/notecalc.h"

namespace orv::programs::lines {

namespace {

// Thrown to leave the remaining steps, also from inside the hand-offs; postDemoHandsetReturn
// catches it and puts `what` in the result.
struct Refused {
  std::string what;
};

// The first handset sold on a bill: its line, serial row and bill.
struct Sold {
  std::string eunq, product, party, bn, date, serial, pack, unit, rate;
};

// Takes the first detail row in record order that belongs to a bill book, carries a serial and has
// its line. The values are copied out, so the caller does not depend on either table's position.
Sold firstSerialSale(Session& session) {
  engine::Table& details = accounts::companyTable(session, "twsld");
  engine::Table& lines = accounts::companyTable(session, "twsll");
  accounts::KeepPlace keepDetails(details), keepLines(lines);
  details.setOrder("");
  lines.setOrder("eunq");
  for (details.goTop(); !details.eof(); details.skip()) {
    if (!isBillBook(details.text("f_mbook")) || details.trimmed("f_mbatch").empty()) continue;
    const std::string eunq = details.trimmed("eunq"), serial = details.trimmed("f_mbatch");
    // A detail whose line is missing is passed over, since product, party, rate and bill come from
    // the line.
    if (!lines.seek(eunq, engine::CompareMode::Exact)) continue;
    return {eunq,
            lines.trimmed("f_mprd"),
            lines.trimmed("f_mas"),
            engine::trimmed(lines.text("bn")),
            lines.trimmed("date"),
            serial,
            lines.text("f_mpack"),
            lines.text("f_ucmas"),
            lines.trimmed("rate")};
  }
  throw Refused{"no handset sold on a bill"};
}

}  // namespace

DemoHandsetReturn postDemoHandsetReturn(const std::string& dir) {
  DemoHandsetReturn made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    const Sold sold = firstSerialSale(session);
    const inv::DocumentContext ctx = inv::routeDocument(session, inv::DocumentKind::SCR, "");
    notes::NoteEntry e;
    nextDemoNote(session, sold.date, e.number, e.date);
    // The note's date is worked out from the sale's, so a sale near the year's end may leave no
    // day for it.
    if (e.date > g.dtendfyr) throw Refused{"no day left in the year for the return"};
    e.party = sold.party;
    e.agent = "000001";
    e.crdtype = 1;
    const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
    if (!saved.saved()) throw Refused{"the handset's return note"};
    made.note = saved.unq;
    // The line, as the return line screen saves it: the note totalled in
    // the same unit; then its serial and its bill.
    LineEntry line;
    line.product = sold.product;
    line.pack = sold.pack;
    line.unit = sold.unit;
    line.qty = 1;
    line.rate = Decimal::ofStored(sold.rate).toNumber();
    line.netrate = line.rate;
    LineHandOffs handOffs;
    handOffs.totals = notes::storedFooterTotals;
    // The hand-offs capture `sold` and `made` by reference, so both must live until saveLine
    // returns.
    handOffs.serials = [&](Session& s, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                           int expected) {
      bool offered = false;
      // The serial must be among those offered for the product, so the demo cannot enter one a
      // user could not pick.
      for (const OfferedSerial& o : offeredSerials(s, c.bkcode21, sold.product)) offered |= o.code == sold.serial;
      if (!offered || expected != 1 || !addSerialRow(s, c, unq, eunq, sold.serial, 1))
        throw Refused{"the handset's serial on the return"};
    };
    handOffs.billLink = [&](Session& s, const inv::DocumentContext& c, std::string_view, std::string_view eunq,
                            std::string_view) {
      const std::vector<SoldBill> bills = soldBills(s, c, sold.party, sold.product);
      // Matched on the line key, not the bill number: a bill may hold the product on several
      // lines, and amount and tax belong to one line.
      const auto bill = std::find_if(bills.begin(), bills.end(), [&](const SoldBill& b) { return b.eunq == sold.eunq; });
      if (bill == bills.end()) throw Refused{"the handset's bill among the party's sold bills"};
      if (!saveBillLink(s, c, eunq, {bill->bn, bill->date, bill->amt, bill->tax, "RETURNED, DEAD ON ARRIVAL"}))
        throw Refused{"the link of the return to its bill"};
      made.bill = bill->bn;
    };
    const LineSaveResult r =
        saveLine(session, ctx, saved.unq, line, LineMode::Add, "", returnLineRules(ctx.kind), handOffs);
    if (!r.saved) throw Refused{"the handset's return line"};
    made.line = r.eunq;
    made.serial = sold.serial;
    // The footer is loaded again here because saving the line has totalled the note since its
    // header was saved.
    const notes::NoteRun run =
        notes::notecalc(session, ctx, saved.unq, notes::loadNote(session, ctx, saved.unq).footer,
                        inv::accountsPosting(), false);
    if (!run.postingRefusal.empty()) throw Refused{run.postingRefusal};
    engine::Table& serials = accounts::companyTable(session, "BATCH");
    accounts::KeepPlace keep(serials);
    serials.setOrder("");
    // Read back from the serial table after the save, so the figure is what was stored; it stays 0
    // when the serial is not found.
    for (serials.goTop(); !serials.eof(); serials.skip())
      if (serials.trimmed("code") == sold.serial) made.stockAfter = serials.number("qty");
  } catch (const Refused& x) {
    made.refusal = x.what;
    // The programs explain a refusal by a message, not in their result, so the last message, the
    // one nearest the failure, is added to the step's name.
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message counts as a failure even when each step reported success, because this run expects
  // none. The first one is given, as later ones may only follow from it.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  // Reached after a Refused as well, so the tables are closed on both paths.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
