/*
 * Fills a demo company with two chains of trade, strips kept in batches and wire sold by weight,
 * by calling the programs' own save routines under a scripted user interface. postDemoTrades runs
 * its steps strictly in order, since later ones need codes that earlier ones returned: books, then
 * products with their units, prices and batches, then documents. A document gets its header from
 * saveHeader, its lines from saveLine, and its totals and posting from cmdcalc. A save that fails
 * throws Refused, whose text ends up in the `refusal` of the returned DemoTrades.
 */
#include "programs/lines/trade_demo.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/lines/line_save.h"
#include "programs/masters/books.h"
#include "programs/masters/prices.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"

namespace orv::programs::lines {

namespace {

using engine::Value;

constexpr const char* kPieces = "000001";  // the demo's unit of pieces
constexpr const char* kPack = "000000";    // the demo's standard pack
constexpr const char* kCustomer = "A00001";
constexpr const char* kSupplier = "K00001";

// Ends the run from any depth of helpers and lambdas. postDemoTrades catches it in one place, so
// the steps between need no error paths of their own.
struct Refused {
  std::string what;
};

// Turns a save that gave back no value into a Refused, so the next step can use the code without
// testing it.
template <typename T>
T need(const std::optional<T>& saved, const std::string& what) {
  if (!saved) throw Refused{what};
  return *saved;
}

// Order and filter are cleared so that no row is hidden from the search, which goes row by row
// until the code matches. A code that is not there ends the run instead of giving a blank.
std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(t);
  t.setOrder("");
  t.setFilter({});
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return t.trimmed(field);
  throw Refused{std::string(alias) + " has no " + code};
}

// One past the highest challan number, as the number box proposes it.
long nextChallanNumber(Session& session) {
  engine::Table& t = accounts::companyTable(session, "topenh");
  accounts::KeepPlace keep(t);
  t.setOrder("");
  t.setFilter({});
  long highest = 0;
  // atol reads blank or non-numeric text as 0, so such rows cannot raise the result, and an empty
  // table gives challan number 1.
  for (t.goTop(); !t.eof(); t.skip()) highest = std::max(highest, std::atol(t.trimmed("psno").c_str()));
  return highest + 1;
}

// A document's header as the entry screen saves it.
std::string saveHeader(Session& session, data::CompanyGlobals& g, const inv::DocumentContext& c, const Date& date,
                       const std::string& party, long number, const std::string& agent = "000001") {
  inv::HeaderEntry header;
  header.date = date.stored();
  header.party = party;
  header.dueDate = date.addDays(30).stored();
  header.agent = agent;
  header.partyName = header.name = fieldOf(session, "mas", party, "name");
  header.city = fieldOf(session, "mas", party, "city");
  // A purchase carries the supplier's bill number and date, so number 31 becomes TR/31; the other
  // kinds take the number as the document's own.
  if (c.kind == inv::DocumentKind::PUR) {
    header.supplierBill = "TR/" + std::to_string(number);
    header.billDate = header.date;
  } else {
    header.number = number;
  }
  const inv::SaveResult saved = inv::cmdsave(session, c, inv::entryLayout(c, g), "", header, {c.menuid1, g.usercd});
  if (!saved.saved()) throw Refused{"the " + c.bkcode21 + " document"};
  return saved.unq;
}

// Totalled and posted as the entry screen's Exit leaves it; a purchase
// bill's amount typed from the bill.
void closeDocument(Session& session, const inv::DocumentContext& c, const std::string& unq) {
  // A purchase takes two passes: the first, given no posting, yields the net amount for `billamt`.
  // The footer is then loaded afresh for the posting pass, so that pass does not work from figures
  // read before the bill amount was written.
  const inv::DocumentFooter footer = inv::loadDocument(session, c, unq).footer;
  if (c.kind == inv::DocumentKind::PUR) {
    const inv::DocumentFigures figures = inv::cmdcalc(session, c, unq, footer, {});
    engine::Table& headers = accounts::companyTable(session, c.invflh);
    accounts::KeepPlace keep(headers);
    // The seek goes by the current order, so `unq` must be set before it. When the document is not
    // found, the bill amount is left alone.
    headers.setOrder("unq");
    if (headers.seek(unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
  }
  inv::cmdcalc(session, c, unq, inv::loadDocument(session, c, unq).footer, inv::accountsPosting());
}

Decimal batchStock(Session& session, const std::string& code) {
  return Decimal::ofStored(fieldOf(session, "BATCH", code, "qty"));
}

// A book of the trade, saved as the book master saves it. A weight book is
// a GST book, as the installation's sales and purchase books are: its line
// screen offers the GST tax categories, the wire's among them.
std::string book(Session& session, char kind, const char* name, int type) {
  masters::BookEntry b;
  b.kind = kind;
  b.name = name;
  b.fields = {{"bktype", Value(type)}, {"cmnl", Value(1)}, {"cscr", Value(1)}, {"invtype", Value(1)}};
  if (type == 2) b.fields.emplace_back("gstbook", Value(1));
  return need(masters::saveBook(session, b), std::string("the book ") + name);
}

}  // namespace

DemoTrades postDemoTrades(const std::string& dir) {
  DemoTrades made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // Every date below is an offset from this one. The purchases fall on day 56 and the sales from
  // day 57 on, so goods are bought before they go out.
  const Date start = Date::fromStored(g.dtbegfyr);
  namespace pm = masters;
  // A step that refuses undoes nothing here: the fields of `made` filled by then keep their codes,
  // and the rest stay blank.
  try {
    made.medicalSales = book(session, 'S', "MEDICAL SALES", 3);
    made.medicalPurchases = book(session, 'P', "MEDICAL PURCHASES", 3);
    made.weightSales = book(session, 'S', "WIRE SALES", 2);
    made.weightPurchases = book(session, 'P', "WIRE PURCHASES", 2);
    // Both new products borrow the category and make of M00001, so the demo needs that product to
    // exist; without it the run ends here, after the four books.
    const std::string category = fieldOf(session, "prd", "M00001", "f_mstcat");
    const std::string make = fieldOf(session, "prd", "M00001", "f_mcmpny");

    // The tablet, kept in batches (not per serial), counted in strips.
    pm::ProductEntry tablet;
    tablet.name = kDemoTablet;
    tablet.icode = "PC-500";
    tablet.fields = {{"f_mstcat", Value(category)}, {"f_ucmas", Value(kPieces)}, {"f_mcmpny", Value(make)},
                     {"hsncode", Value("30049099")}, {"vaton", Value(1)}};
    tablet.packs = {kPack};
    made.tablet = need(pm::saveProduct(session, tablet, static_cast<int>(g.BUSSTYPE)), "the tablet");
    if (!pm::savePackUnits(session, {made.tablet, kPack, kPieces, 0, {kPieces}})) throw Refused{"the tablet's units"};

    // Two batches, each with its price row and expiry.
    const struct {
      const char* batch;
      const char* expiry;  // MM/YY
      double pvatpaid, svatpaid, mrp;
    } batches[] = {{"PC24A01", "03/27", 28, 35, 40}, {"PC24B07", "09/27", 29, 36, 42}};
    for (int i = 0; i < 2; ++i) {
      pm::PriceRow price;
      price.product = made.tablet;
      price.pack = kPack;
      price.category = category;
      // The two rows are for the same product and pack, so they are dated a day apart: the first
      // on the year's opening date, the second on the day after.
      price.effdate = start.addDays(i).stored();
      price.prices.pvatpaid = batches[i].pvatpaid;
      price.prices.svatpaid = batches[i].svatpaid;
      price.mrp = batches[i].mrp;
      pm::Serial serial;
      serial.product = made.tablet;
      serial.pack = kPack;
      serial.batch = batches[i].batch;
      serial.expiry = batches[i].expiry;
      // The price row is saved before the batch because the batch stores that row's code in
      // `rate`, which is how each batch gets its own price.
      serial.rate = pm::savePriceRow(session, price);
      made.batches[i] = need(pm::saveSerial(session, serial, {}), std::string("the batch ") + batches[i].batch);
    }

    // The common part of all lines below, the wire's too. The lambdas copy it and set only what
    // differs, so a change here reaches every document.
    LineEntry strip;
    strip.product = made.tablet;
    strip.make = make;
    strip.pack = kPack;
    strip.unit = kPieces;
    strip.category = category;
    // Returns the key of the saved line, which the challan's caller keeps. A blank challanLine
    // means that the line bills nothing from a challan.
    const auto medicalLine = [&](const inv::DocumentContext& c, const std::string& unq, int batch, double qty,
                                 const char* free, double rate, const std::string& challanLine = "") {
      LineEntry e = strip;
      e.batch = made.batches[batch];
      e.qty = qty;
      e.qtyf = *Decimal::parse(free);
      e.rate = rate;
      // Only the charged quantity is priced: 100 strips at 25 give 2,500.00, and the 10 free ones
      // add nothing.
      e.amt = (Decimal::ofNumber(qty) * Decimal::ofNumber(rate)).rounded(2).toNumber();
      // The cast would drop a fraction, so the prices in `batches` have to stay whole numbers, as
      // 40 and 42 are.
      e.mrp = Decimal::whole(static_cast<long long>(batches[batch].mrp));
      e.challanLine = challanLine;
      const LineSaveResult r = saveLine(session, c, unq, e, LineMode::Add, "", lineRulesFor(c), documentTotalsOnly());
      if (!r.saved) throw Refused{"a line of the " + c.bkcode21 + " document"};
      return r.eunq;
    };

    // Both batches bought, the first with 10 strips free on 100.
    const inv::DocumentContext medPurchase =
        inv::routeDocument(session, inv::DocumentKind::PUR, made.medicalPurchases, "incombill");
    const std::string bill = saveHeader(session, g, medPurchase, start.addDays(56), kSupplier, 31);
    medicalLine(medPurchase, bill, 0, 100, "10", 25);
    medicalLine(medPurchase, bill, 1, 60, "0", 26);
    closeDocument(session, medPurchase, bill);

    // 20 strips sold with 2 free: the batch gives 22.
    const inv::DocumentContext medSale =
        inv::routeDocument(session, inv::DocumentKind::SLI, made.medicalSales, "salinv");
    // Read just before the sale and again once it is closed, with no other document between, so
    // the difference is this sale's alone.
    made.batchBeforeSale = batchStock(session, made.batches[0]);
    made.freeGoodsInvoice = saveHeader(session, g, medSale, start.addDays(57), kCustomer, 1);
    medicalLine(medSale, made.freeGoodsInvoice, 0, 20, "2", 32);
    closeDocument(session, medSale, made.freeGoodsInvoice);
    made.batchAfterSale = batchStock(session, made.batches[0]);

    // 12 strips of the second batch out to the salesman on a challan; an
    // invoice through him bills 5 of them from the challan.
    // The demo's own salesman (the agent master's first row) takes them.
    made.agent = "000001";
    // The name is thrown away: the call is a check that the salesman exists, since fieldOf throws
    // when his code is missing.
    fieldOf(session, "agt", made.agent, "name");
    const inv::DocumentContext challan =
        inv::routeDocument(session, inv::DocumentKind::SIP, made.medicalSales, "challan");
    const std::string challanUnq =
        saveHeader(session, g, challan, start.addDays(58), kCustomer, nextChallanNumber(session), made.agent);
    made.challanLine = medicalLine(challan, challanUnq, 1, 12, "0", 32);
    // The challan's line was saved under a context routed with the name `challan`; its totals run
    // under one routed without it. A challan has no bill amount to fill in, so a single posting
    // pass is enough.
    const inv::DocumentContext challanTotals = inv::routeDocument(session, inv::DocumentKind::SIP, made.medicalSales);
    inv::cmdcalc(session, challanTotals, challanUnq, inv::loadDocument(session, challanTotals, challanUnq).footer,
                 inv::accountsPosting());
    // Number 2, because the invoice with free goods already took 1 in the same book.
    const std::string agentInvoice = saveHeader(session, g, medSale, start.addDays(59), kCustomer, 2, made.agent);
    // The challan line's key ties these 5 strips to the 12 that went out on that line.
    medicalLine(medSale, agentInvoice, 1, 5, "0", 32, made.challanLine);
    closeDocument(session, medSale, agentInvoice);

    // The wire, sold and bought by weight; its coils weigh what they weigh.
    pm::ProductEntry wire;
    wire.name = kDemoWire;
    wire.icode = "CW-25";
    wire.fields = {{"f_mstcat", Value(category)}, {"f_ucmas", Value(kPieces)}, {"f_mcmpny", Value(make)},
                   {"hsncode", Value("74081990")}, {"rateon", Value(2)}, {"prateon", Value(2)}};
    wire.packs = {kPack};
    made.wire = need(pm::saveProduct(session, wire, static_cast<int>(g.BUSSTYPE)), "the wire");
    if (!pm::savePackUnits(session, {made.wire, kPack, kPieces, 0, {kPieces}})) throw Refused{"the wire's units"};
    const auto coils = [&](const inv::DocumentContext& c, const std::string& unq, std::vector<PieceWeight> pieces,
                           double rate) {
      // A copy of `strip` keeps the make, pack, unit and category, and carries no batch, as
      // `strip` itself is never given one.
      LineEntry e = strip;
      e.product = made.wire;
      e.pieces = pieces;
      // Quantity and weight are both taken from the same list of pieces, so the line's figures
      // cannot disagree with what was entered.
      const PieceTotals t = pieceTotals(pieces);
      e.qty = t.qty.toNumber();
      e.weight = t.weight;
      e.rate = rate;
      // Priced on the weight basis, so the 720 and 850 are rates by weight and not by coil.
      e.amt = weightLineAmount(RateBasis::Weight, t.qty, t.weight, Decimal::ofNumber(rate)).toNumber();
      const LineSaveResult r = saveLine(session, c, unq, e, LineMode::Add, "", lineRulesFor(c), documentTotalsOnly());
      if (!r.saved) throw Refused{"a line of the " + c.bkcode21 + " document"};
      return r.eunq;
    };
    const auto w = [](const char* pcs, const char* weight) { return PieceWeight{*Decimal::parse(pcs), *Decimal::parse(weight)}; };
    const inv::DocumentContext wirePurchase =
        inv::routeDocument(session, inv::DocumentKind::PUR, made.weightPurchases, "incombill");
    const std::string wireBill = saveHeader(session, g, wirePurchase, start.addDays(56), kSupplier, 32);
    coils(wirePurchase, wireBill, {w("6", "2.500"), w("4", "2.250")}, 720);
    closeDocument(session, wirePurchase, wireBill);
    const inv::DocumentContext wireSale =
        inv::routeDocument(session, inv::DocumentKind::SLI, made.weightSales, "salinv");
    // Number 1 again is no clash, as this invoice belongs to the weight sales book.
    made.weightInvoice = saveHeader(session, g, wireSale, start.addDays(60), kCustomer, 1);
    made.weightLine = coils(wireSale, made.weightInvoice, {w("3", "2.500"), w("1", "2.250")}, 850);
    closeDocument(session, wireSale, made.weightInvoice);
  } catch (const Refused& r) {
    made.refusal = r.what;
    // The latest message is the one nearest to the failure, so it is joined on as the reason.
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message counts as a refusal even when every step went through. The first one is reported, so
  // a blank `refusal` also means that no message came up at all.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
