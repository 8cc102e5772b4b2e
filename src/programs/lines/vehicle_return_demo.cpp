/*
 * Turns a demo company into a vehicle dealer, finds a chassis already sold there and posts its
 * return. The sale that is found supplies the party, product, pack, rates and bill number for the
 * new credit note. The note is saved first, because its key is what the line, the totals and the
 * posting are then filed under. A step that refuses throws Refused, which one catch turns into the
 * refusal text of the result.
 */
#include "programs/lines/vehicle_return_demo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/vehicle_returns.h"
#include "programs/notes/money_lines.h"
#include "programs/notes/note_save.h"
#include "programs/notes/notecalc.h"

namespace orv::programs::lines {

namespace {

// Carries the reason from whichever step stops to the single catch in postDemoVehicleReturn, so
// the steps need no error returns.
struct Refused {
  std::string what;
};

// A vehicle sold by its chassis on a bill of a vehicle book (book type 4)
// that may come back: its line, chassis and bill.
struct Sold {
  // Kept as stored text. The chassis is the serial's code, the one BATCH holds under "code", which
  // is also what the return line expects.
  std::string product, party, bn, date, chassis, pack, unit, category, rate, netrate;
};

// Gathers the vehicle bill books, then the serial rows under those books that name a chassis, and
// only then looks up each row's line. The first whose chassis is still returnable and whose line
// names a party is taken; when none is left it throws.
Sold firstReturnableSale(Session& session) {
  engine::Table& details = accounts::companyTable(session, "twsld");
  engine::Table& lines = accounts::companyTable(session, "twsll");
  engine::Table& books = accounts::companyTable(session, "bk");
  accounts::KeepPlace keepDetails(details), keepLines(lines), keepBooks(books);
  std::vector<std::string> vehicleBooks;
  books.setOrder("");
  for (books.goTop(); !books.eof(); books.skip())
    if (books.number("bktype") == 4 && isBillBook(books.trimmed("code"))) vehicleBooks.push_back(books.trimmed("code"));
  const auto vehicleBook = [&](const std::string& code) {
    return std::find(vehicleBooks.begin(), vehicleBooks.end(), code) != vehicleBooks.end();
  };
  details.setOrder("");
  std::vector<std::pair<std::string, std::string>> candidates;  // line, chassis
  for (details.goTop(); !details.eof(); details.skip())
    if (vehicleBook(details.trimmed("f_mbook")) && !details.trimmed("f_mbatch").empty())
      candidates.push_back({details.trimmed("eunq"), details.trimmed("f_mbatch")});
  lines.setOrder("eunq");
  for (const auto& [eunq, chassis] : candidates) {
    if (!lines.seek(eunq, engine::CompareMode::Exact)) continue;
    Sold s{lines.trimmed("f_mprd"), lines.trimmed("f_mas"), engine::trimmed(lines.text("bn")),
           lines.trimmed("date"),   chassis,                 lines.trimmed("f_mpack"),
           lines.trimmed("f_ucmas"), lines.trimmed("f_mstcat"), lines.trimmed("rate"), lines.trimmed("netrate")};
    // No current chassis and no party are passed, so the chassis has to qualify by itself and its
    // serial record must carry the pack of the sale line.
    const std::vector<OfferedVehicle> open = returnableChassis(session, s.product, s.pack, false);
    if (std::any_of(open.begin(), open.end(), [&](const OfferedVehicle& v) { return v.code == chassis; }) &&
        !s.party.empty())
      return s;
    // The seek at the top of the loop needs this order, whatever the check in between left
    // selected.
    lines.setOrder("eunq");
  }
  throw Refused{"no vehicle sold by its chassis on a bill"};
}

}  // namespace

DemoVehicleReturn postDemoVehicleReturn(const std::string& given) {
  const std::string dir = std::filesystem::absolute(given).string();
  DemoVehicleReturn made;
  // The trade, before the company is opened for the return.
  setDemoTrade(dir, 4, 2);
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    const Sold sold = firstReturnableSale(session);
    const inv::DocumentContext ctx = inv::routeDocument(session, inv::DocumentKind::SCR, "");
    notes::NoteEntry e;
    nextDemoNote(session, sold.date, e.number, e.date);
    if (e.date > g.dtendfyr) throw Refused{"no day left in the year for the vehicle's return"};
    e.party = sold.party;
    e.agent = "000001";
    e.crdtype = 1;
    const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
    if (!saved.saved()) throw Refused{"the vehicle's return note"};
    made.note = saved.unq;
    VehicleReturnEntry line;
    line.product = sold.product;
    line.pack = sold.pack;
    line.unit = sold.unit;
    line.category = sold.category;
    line.chassis = sold.chassis;
    // The save accepts a serial-kept product only in a quantity of exactly 1, as the line names
    // one chassis.
    line.qty = Decimal::whole(1);
    line.rate = Decimal::ofStored(sold.rate);
    line.netrate = Decimal::ofStored(sold.netrate);
    line.billNo = sold.bn;
    line.billDate = sold.date;
    LineHandOffs handOffs;
    // The line save calls this before it commits, so the footer loaded for notecalc below is read
    // after the totals step has run.
    handOffs.totals = notes::storedFooterTotals;
    const VehicleReturnResult r = saveVehicleReturnLine(session, ctx, saved.unq, line, LineMode::Add, "", handOffs);
    if (!r.saved) throw Refused{"the vehicle's return line"};
    made.line = r.eunq;
    made.chassis = sold.chassis;
    made.bill = sold.bn;
    const notes::NoteRun run = notes::notecalc(session, ctx, saved.unq, notes::loadNote(session, ctx, saved.unq).footer,
                                               inv::accountsPosting(), false);
    if (!run.postingRefusal.empty()) throw Refused{run.postingRefusal};
    engine::Table& serials = accounts::companyTable(session, "BATCH");
    accounts::KeepPlace keep(serials);
    serials.setOrder("");
    // The whole table is read for the chassis; stockAfter keeps its 0 when no row matches.
    for (serials.goTop(); !serials.eof(); serials.skip())
      if (serials.trimmed("code") == sold.chassis) made.stockAfter = serials.number("qty");
  } catch (const Refused& x) {
    // Keys already set in the result stay there and show how far the run got. The latest message
    // shown is added to the reason.
    made.refusal = x.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A run that reached its end but showed a message is still reported as refused, so a blank
  // refusal also means that no message appeared.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
