/*
 * Takes the handset found by returnedHandset through four memos, WRR, WCI, WCR and WRI, in one
 * scripted session on the demo company. Each pass of the loop proposes a number, saves the header,
 * then the line, the serial if the line asks for it, and the recalculation; the header's key ties
 * these together, so their order matters. A step that is not saved throws Refused, which ends the
 * round and becomes the result's refusal, while the memos finished before it stay listed.
 */
#include "programs/service/service_demo.h"

#include <algorithm>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_save.h"

namespace orv::programs::service {

namespace {

// Carries the name of the step that failed up to postDemoServiceRound, where the last message the
// programs showed is added to it.
struct Refused {
  std::string what;
};

// The handset: the last serial row of a party note (the demo's return),
// its line's product, pack and unit, the retailer and the supplier that
// sold the handset in.
struct Handset {
  std::string serial, product, pack, unit, retailer, supplier, date;
};

// Follows the links from the SCR row with a serial to its line by eunq, then from the serial's
// purunq to the purchase bill, whose f_mas is the supplier.
Handset returnedHandset(Session& session) {
  Handset h;
  engine::Table& details = accounts::companyTable(session, "twsld");
  engine::Table& lines = accounts::companyTable(session, "twsll");
  accounts::KeepPlace keepDetails(details), keepLines(lines);
  details.setOrder("");
  // There is no break, so a later matching row overwrites what an earlier one gave.
  for (details.goTop(); !details.eof(); details.skip()) {
    if (details.trimmed("f_mbook") != "SCR" || details.trimmed("f_mbatch").empty()) continue;
    h.serial = details.trimmed("f_mbatch");
    const auto line = inv::findRows(lines, "eunq", details.trimmed("eunq"));
    if (line.empty()) continue;
    lines.go(line.front());
    h.product = lines.trimmed("f_mprd");
    h.pack = lines.trimmed("f_mpack");
    h.unit = lines.trimmed("f_ucmas");
    h.retailer = lines.trimmed("f_mas");
    h.date = lines.trimmed("date");
  }
  if (h.product.empty()) throw Refused{"no handset returned on a party note"};
  engine::Table& serials = accounts::companyTable(session, "BATCH");
  accounts::KeepPlace keepSerials(serials);
  const auto row = inv::findRows(serials, "code", h.serial);
  if (row.empty()) throw Refused{"the handset's serial"};
  serials.go(row.front());
  const std::string bought = serials.trimmed("purunq");
  engine::Table& purchases = accounts::companyTable(session, "tpurh");
  accounts::KeepPlace keepPurchases(purchases);
  const auto bill = inv::findRows(purchases, "unq", bought);
  if (bill.empty()) throw Refused{"the bill that bought the handset"};
  purchases.go(bill.front());
  h.supplier = purchases.trimmed("f_mas");
  return h;
}

// The model's first price row, as the line screen's list offers it.
std::string firstPriceRow(Session& session, const std::string& product) {
  // A blank result means no rate table or no price row for the product.
  engine::Table* prices = inv::optionalTable(session, "rate");
  if (prices == nullptr) return {};
  std::vector<std::uint32_t> rows = inv::findRows(*prices, "f_mprd", product);
  if (rows.empty()) return {};
  // Sorted by record number, so the front is the lowest one whatever order findRows gives.
  std::sort(rows.begin(), rows.end());
  prices->go(rows.front());
  return prices->trimmed("code");
}

}  // namespace

DemoServiceRound postDemoServiceRound(const std::string& dir) {
  DemoServiceRound made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    const Handset h = returnedHandset(session);
    made.serial = h.serial;
    std::string date = h.date;
    struct Step {
      inv::DocumentKind kind;
      std::string party;
      const char* remark;
    };
    const Step steps[] = {{inv::DocumentKind::WRR, h.retailer, "DISPLAY DEAD, UNDER WARRANTY"},
                          {inv::DocumentKind::WCI, h.supplier, "SENT FOR REPAIR"},
                          {inv::DocumentKind::WCR, h.supplier, "DISPLAY REPLACED"},
                          {inv::DocumentKind::WRI, h.retailer, "RETURNED TO RETAILER"}};
    for (const Step& s : steps) {
      // A day after the one before, within the year.
      const std::string next = Date::fromStored(date).addDays(1).stored();
      // Dates are compared as yyyymmdd text. Past the year's end the date stays where it is: with
      // a return on 20240330 and a year ending 20240331, all four memos are dated 20240331.
      if (next <= engine::trim(g.dtendfyr)) date = next;
      const inv::DocumentContext ctx = inv::routeDocument(session, s.kind, inv::kindCode(s.kind), "srvmanage");
      MemoHeaderEntry e;
      e.date = date;
      e.number = proposeMemo(session, ctx).number;
      e.party = s.party;
      e.agent = "000001";
      e.remark = s.remark;
      if (s.kind == inv::DocumentKind::WCR) {
        e.challan = 4711;
        e.challanDate = date;
      }
      const MemoSaveResult header = saveMemoHeader(session, ctx, "", e);
      if (!header.saved) throw Refused{std::string("the ") + std::string(inv::kindCode(s.kind)) + " memo"};
      MemoLineEntry line;
      line.product = h.product;
      line.pack = h.pack;
      line.unit = h.unit;
      line.qty = 1;
      line.priceRow = firstPriceRow(session, h.product);
      const MemoLineResult saved = saveMemoLine(session, ctx, header.unq, "", line);
      if (!saved.saved) throw Refused{std::string("the handset's line on ") + std::string(inv::kindCode(s.kind))};
      // The serial is saved only when the line's result asks for it; the && keeps saveMemoSerial
      // from being called otherwise.
      if (saved.serialCapture &&
          !saveMemoSerial(session, ctx, header.unq, saved.eunq, "", h.serial, 1).saved)
        throw Refused{"the handset's IMEI on " + std::string(inv::kindCode(s.kind))};
      recalcMemo(session, ctx, header.unq, e.remark, "");
      // Reached once all parts of the memo are saved, so a memo refused halfway is not listed.
      made.memos.push_back(header.unq);
    }
  } catch (const Refused& x) {
    made.refusal = x.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message shown without a failed step still counts as a refusal, and the first one is quoted.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::service
