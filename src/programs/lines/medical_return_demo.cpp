/*
 * Sets the demo company's business type to 3, then makes one sales return and one purchase return
 * of the same tablet through the ordinary note and line saves. Each return starts from a stored
 * trade line that supplies the party, batch, pack, unit and rate. returnNote then saves the note,
 * its line and the totals with posting, in that order, because the line and the totals need the
 * key of the saved note. Batch stock is read around each return. The helpers give up by throwing
 * Refused, which ends the remaining steps and becomes the result's refusal text.
 */
#include "programs/lines/medical_return_demo.h"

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
#include "programs/lines/medical_returns.h"
#include "programs/lines/trade_demo.h"
#include "programs/notes/money_lines.h"
#include "programs/notes/note_save.h"
#include "programs/notes/notecalc.h"

namespace orv::programs::lines {

namespace {

// Thrown by the helpers and caught in postDemoMedicalReturns, which copies `what` into the result.
// Exceptions of other types are not caught there.
struct Refused {
  std::string what;
};

// A line of the tablet as the demo's medical books hold it.
struct TabletLine {
  // Pack and unit are kept as the table's text() gives them, while the other keys are trimmed.
  std::string party, date, batch, pack, unit;
  Decimal rate;
};

std::string tabletCode(Session& session) {
  engine::Table& prd = accounts::companyTable(session, "prd");
  accounts::KeepPlace keep(prd);
  prd.setOrder("");
  for (prd.goTop(); !prd.eof(); prd.skip())
    if (prd.trimmed("name") == kDemoTablet) return prd.trimmed("code");
  throw Refused{"no " + std::string(kDemoTablet) + " in the demo"};
}

// The first line of the tablet in `alias` that `want` accepts.
template <class Want>
TabletLine tabletLine(Session& session, const char* alias, const std::string& tablet, Want want) {
  engine::Table& lines = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(lines);
  lines.setOrder("");
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    // Lines without a batch are passed over whatever `want` says, because the return line and the
    // stock readings both need a batch code.
    if (lines.trimmed("f_mprd") != tablet || lines.trimmed("f_mbatch").empty() || !want(lines)) continue;
    return {lines.trimmed("f_mas"), lines.trimmed("date"), lines.trimmed("f_mbatch"), lines.text("f_mpack"),
            lines.text("f_ucmas"), Decimal::ofStored(lines.record().text("rate"))};
  }
  throw Refused{std::string("no line of the tablet in ") + alias};
}

Decimal batchStock(Session& session, const std::string& code) {
  engine::Table& batches = accounts::companyTable(session, "BATCH");
  accounts::KeepPlace keep(batches);
  batches.setOrder("");
  for (batches.goTop(); !batches.eof(); batches.skip())
    if (batches.trimmed("code") == code) return Decimal::ofStored(batches.record().text("qty"));
  throw Refused{"no batch " + code};
}

// The day after the latest of `after` and the book's last note, and the
// party book's next note number.
std::string nextNoteDay(Session& session, const inv::DocumentContext& c, const std::string& after, long& number) {
  // `number` is set here for the caller: one above the highest in the book, so an empty book gives
  // 1.
  engine::Table& headers = accounts::companyTable(session, c.invflh);
  accounts::KeepPlace keep(headers);
  headers.setOrder("");
  number = 0;
  std::string last = after;
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    if (headers.trimmed("f_mbook") != c.bkcode21) continue;
    // atol gives 0 for a number that does not start with digits, so such a note does not raise the
    // highest.
    number = std::max(number, std::atol(engine::trimmed(headers.text("bn")).c_str()));
    // Stored dates are yyyymmdd, so comparing them as text finds the later day. With `after`
    // 20240310 and a last note of 20240315, the new note falls on 20240316.
    last = std::max(last, headers.trimmed("date"));
  }
  ++number;
  return Date::fromStored(last).addDays(1).stored();
}

// One return note of kind 1 with one medical return line of `line`'s batch:
// `qty` charged and `free` free goods. Returns the note and line keys.
std::pair<std::string, std::string> returnNote(Session& session, data::CompanyGlobals& g, inv::DocumentKind kind,
                                               const std::string& tablet, const TabletLine& line, const char* qty,
                                               const char* free) {
  const inv::DocumentContext ctx = inv::routeDocument(session, kind, "");
  notes::NoteEntry e;
  e.date = nextNoteDay(session, ctx, line.date, e.number);
  // Tested before the note is saved, so a return that would fall after the year's end leaves no
  // header behind.
  if (e.date > g.dtendfyr) throw Refused{"no day left in the year for the return"};
  // nextNoteDay works out a number for either kind, but only the SCR note keeps it.
  if (kind != inv::DocumentKind::SCR) e.number = 0;
  e.party = line.party;
  e.agent = "000001";
  e.crdtype = 1;
  e.reference = "DN/MED";
  e.referenceDate = e.date;
  const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
  if (!saved.saved()) throw Refused{"the tablet's return note"};
  LineEntry entry;
  entry.product = tablet;
  entry.pack = line.pack;
  entry.unit = line.unit;
  entry.batch = line.batch;
  // Both quantity texts must be valid decimals, since the parsed results are used without a test;
  // the callers pass literals.
  entry.qty = Decimal::parse(qty)->toNumber();
  entry.qtyf = *Decimal::parse(free);
  entry.rate = line.rate.toNumber();
  entry.netrate = entry.rate;
  LineHandOffs handOffs;
  handOffs.totals = notes::storedFooterTotals;
  const LineSaveResult r = saveMedicalReturn(session, ctx, saved.unq, entry, LineMode::Add, "", handOffs);
  if (!r.saved) throw Refused{"the tablet's return line"};
  // Read after the line save, so that the footer is the one stored with the note at that point.
  notes::NoteFooter footer = notes::loadNote(session, ctx, saved.unq).footer;
  // The supplier note is totalled twice. The first run has no posting and only yields the net
  // amount; the note is saved again with it as `billamt`, and the run below then posts the note in
  // its final form.
  if (kind == inv::DocumentKind::PCR) {
    // The supplier's note amount is typed from the note.
    e.billamt = notes::notecalc(session, ctx, saved.unq, footer, {}, false).figures.netamt;
    // The second save goes to the same header, so the entry first takes over the `slno` that
    // header already has.
    engine::Table& headers = accounts::companyTable(session, ctx.invflh);
    accounts::KeepPlace keep(headers);
    headers.setOrder("");
    for (headers.goTop(); !headers.eof(); headers.skip())
      if (headers.trimmed("unq") == saved.unq) e.slno = static_cast<long>(headers.number("slno"));
    if (!notes::saveNote(session, ctx, saved.unq, e).saved()) throw Refused{"the supplier note's amount"};
  }
  const notes::NoteRun run = notes::notecalc(session, ctx, saved.unq, footer, inv::accountsPosting(), false);
  // A posting refusal arises after the note and line are saved. The throw skips the return below,
  // so the caller's two keys stay blank although the rows were stored.
  if (!run.postingRefusal.empty()) throw Refused{run.postingRefusal};
  return {saved.unq, r.eunq};
}

}  // namespace

DemoMedicalReturns postDemoMedicalReturns(const std::string& given) {
  const std::string dir = std::filesystem::absolute(given).string();
  DemoMedicalReturns made;
  // The business type, before the company is opened for the returns.
  setDemoTrade(dir, 3);
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    // Read back from the opened company, so a setting that did not take effect stops the demo
    // before any note is made.
    if (static_cast<int>(g.BUSSTYPE) != 3) throw Refused{"the business type did not become 3"};
    const std::string tablet = tabletCode(session);
    // Back from the buyer of the sale with free goods: 2 and 1 free, into
    // the batch it was sold from.
    const TabletLine sold = tabletLine(session, "twsll", tablet, [](engine::Table& t) {
      // The line must have free goods because the return brings back one free piece along with two
      // charged ones.
      return t.trimmed("ttype").empty() && Decimal::ofStored(t.record().text("qtyf")) > Decimal();
    });
    made.soldBatch = sold.batch;
    // Read directly before and after returnNote, so the difference between the two figures is what
    // this return moved.
    made.soldBefore = batchStock(session, sold.batch);
    std::tie(made.partyNote, made.partyLine) =
        returnNote(session, g, inv::DocumentKind::SCR, tablet, sold, "2", "1");
    made.soldAfter = batchStock(session, sold.batch);
    // Back to the supplier: 3 of a batch bought, other than the sold one
    // where there is one.
    const TabletLine bought = tabletLine(session, "tpurl", tablet, [&](engine::Table& t) {
      // Leaving out the sold batch keeps the two before-and-after pairs on different batches, so
      // neither return disturbs the other's figures.
      return t.trimmed("ttype").empty() && t.trimmed("f_mbatch") != sold.batch;
    });
    made.boughtBatch = bought.batch;
    made.boughtBefore = batchStock(session, bought.batch);
    std::tie(made.supplierNote, made.supplierLine) =
        returnNote(session, g, inv::DocumentKind::PCR, tablet, bought, "3", "0");
    made.boughtAfter = batchStock(session, bought.batch);
  } catch (const Refused& x) {
    made.refusal = x.what;
    // The latest message is the one nearest to the step that gave up, so it is added as the
    // detail.
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message shown while all steps passed also counts as a refusal, so a caller need only test
  // `refusal`. Here the first message is taken.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  // Reached after success and after a Refused alike, since the catch above does not leave the
  // function.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
