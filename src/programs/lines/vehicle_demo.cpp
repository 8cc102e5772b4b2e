/*
 * Fills a demo company with a small vehicle trade by driving the programs' save routines under a
 * scripted user interface. postDemoVehicles saves the books and the bike first, then buys three
 * bikes through saveVehicleLines, and sells one by a serial code that the purchase gave back. It
 * then counts what the chassis list still offers. A failed step throws Refused, which is caught at
 * the end and reported in `refusal` along with the last message shown.
 */
#include "programs/lines/vehicle_demo.h"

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
#include "programs/lines/vehicle_lines.h"
#include "programs/masters/books.h"
#include "programs/masters/prices.h"
#include "programs/masters/products.h"

namespace orv::programs::lines {

namespace {

using engine::Value;

constexpr const char* kPieces = "000001";  // the demo's unit of pieces
constexpr const char* kPack = "000000";    // the demo's standard pack

// Carries the name of the failed step straight to the one handler in postDemoVehicles.
struct Refused {
  std::string what;
};

template <typename T>
T need(const std::optional<T>& saved, const std::string& what) {
  if (!saved) throw Refused{what};
  return *saved;
}

// Gives a blank when the code is not in the table, so a caller cannot tell a missing row from an
// empty field.
std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(t);
  t.setOrder("");
  t.setFilter({});
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return t.trimmed(field);
  return {};
}

// A document's header as the entry screen saves it.
std::string saveHeader(Session& session, data::CompanyGlobals& g, const inv::DocumentContext& c, const Date& date,
                       const std::string& party, long number) {
  inv::HeaderEntry header;
  header.date = date.stored();
  header.party = party;
  header.dueDate = date.addDays(30).stored();
  header.agent = "000001";
  header.partyName = header.name = fieldOf(session, "mas", party, "name");
  header.city = fieldOf(session, "mas", party, "city");
  if (c.kind == inv::DocumentKind::PUR) {
    header.supplierBill = "HM/" + std::to_string(number);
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
  // For a purchase the net amount has to be worked out before it can be written as the bill's
  // amount, hence a calculation without posting first. The last call loads the footer again and
  // posts; for other kinds it is the only pass.
  const inv::DocumentFooter footer = inv::loadDocument(session, c, unq).footer;
  if (c.kind == inv::DocumentKind::PUR) {
    const inv::DocumentFigures figures = inv::cmdcalc(session, c, unq, footer, {});
    engine::Table& headers = accounts::companyTable(session, c.invflh);
    accounts::KeepPlace keep(headers);
    headers.setOrder("unq");
    if (headers.seek(unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
  }
  inv::cmdcalc(session, c, unq, inv::loadDocument(session, c, unq).footer, inv::accountsPosting());
}

}  // namespace

DemoVehicles postDemoVehicles(const std::string& dir) {
  DemoVehicles made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  namespace pm = masters;
  try {
    pm::BookEntry sales;
    sales.kind = 'S';
    sales.name = "VEHICLE SALES";
    sales.fields = {{"bktype", Value(4)}, {"cmnl", Value(1)}, {"cscr", Value(1)}, {"invtype", Value(1)}};
    made.salesBook = need(pm::saveBook(session, sales), "the vehicle sales book");
    // Copying the sales book gives both books the same type 4 and the same settings; only kind and
    // name differ.
    pm::BookEntry purchases = sales;
    purchases.kind = 'P';
    purchases.name = "VEHICLE PURCHASES";
    made.purchaseBook = need(pm::saveBook(session, purchases), "the vehicle purchase book");

    // The bike: kept per serial (one chassis a vehicle), counted in pieces.
    const std::string category = fieldOf(session, "prd", "M00001", "f_mstcat");
    pm::ProductEntry bike;
    bike.name = kDemoBike;
    bike.icode = "CB-110";
    bike.fields = {{"f_mstcat", Value(category)}, {"f_ucmas", Value(kPieces)}, {"lotwise", Value(true)},
                   {"f_mcmpny", Value(fieldOf(session, "prd", "M00001", "f_mcmpny"))},
                   {"hsncode", Value("87112019")}};
    bike.packs = {kPack};
    // The product comes before its units and before both documents, because all of them refer to
    // the code returned here.
    made.product = need(pm::saveProduct(session, bike, static_cast<int>(g.BUSSTYPE)), "the bike");
    if (!pm::savePackUnits(session, {made.product, kPack, kPieces, 0, {kPieces}})) throw Refused{"the bike's units"};

    // Three new bikes bought at 52,000.00 each.
    const inv::DocumentContext purchase =
        inv::routeDocument(session, inv::DocumentKind::PUR, made.purchaseBook, "incombill");
    const std::string bill = saveHeader(session, g, purchase, start.addDays(45), "K00001", 7);
    VehicleLineEntry line;
    line.product = made.product;
    line.pack = kPack;
    line.unit = kPieces;
    line.category = category;
    line.qty = Decimal::whole(3);
    line.rate = Decimal::whole(52000);
    // Three at 52,000 make 156,000. saveVehicleLines uses this typed amount only for a single
    // purchase line; when it writes a line per vehicle, each takes 52,000 from the rate.
    line.amt = Amount::rupees(156000);
    std::vector<NewVehicle> typed;
    const char* chassis[] = {"MD2A11CZ5NCA10001", "MD2A11CZ5NCA10002", "MD2A11CZ5NCA10003"};
    // As many rows as the quantity says, each with its own chassis: checkNewVehicles refuses a
    // count that differs from the quantity and a chassis that appears twice.
    for (int i = 0; i < 3; ++i) {
      NewVehicle v;
      v.chassis = chassis[i];
      v.engine = "JEZCNA1000" + std::to_string(i + 1);
      v.colour = i == 1 ? "BLACK" : "RED";
      v.model = "CB110 DLX";
      // Month, slash and four-digit year, the form that vehicleCellValue accepts for this cell.
      v.mfg = "03/" + std::to_string(start.year());
      v.battery = "EX-4LB-" + std::to_string(i + 1);
      v.key = "K" + std::to_string(7101 + i);
      typed.push_back(v);
    }
    const VehicleSaveResult bought =
        saveVehicleLines(session, purchase, bill, line, LineMode::Add, "", {}, typed, documentTotalsOnly());
    if (!bought.saved) throw Refused{"the purchase of the bikes"};
    // The codes come back in the order of the typed rows, so index 1 is the black bike.
    made.vehicles = bought.vehicles;
    closeDocument(session, purchase, bill);

    // One sold by its chassis at 61,500.00.
    const inv::DocumentContext sale = inv::routeDocument(session, inv::DocumentKind::SLI, made.salesBook, "salinv");
    const std::string invoice = saveHeader(session, g, sale, start.addDays(48), "A00001", 1);
    VehicleLineEntry sold = line;
    sold.qty = Decimal::whole(1);
    sold.rate = Decimal::whole(61500);
    // The amount is left empty because a sale's amount is worked out from quantity and rate, here
    // 1 at 61,500.
    sold.amt = Amount();
    // The sale names its vehicle by serial code and not by chassis text, so the purchase must have
    // returned its codes first.
    sold.vehicle = made.vehicles[1];
    if (!saveVehicleLines(session, sale, invoice, sold, LineMode::Add, "", {}, {}, documentTotalsOnly()).saved)
      throw Refused{"the sale of a bike"};
    made.soldVehicle = sold.vehicle;
    closeDocument(session, sale, invoice);
    // Asked with the sale's context, after the sale is closed. Of the three bikes bought, two
    // remain when the list leaves out the sold one.
    made.offeredAfterSale =
        static_cast<int>(offeredVehicles(session, sale, made.product, kPack, g.PDIENABLE).size());
  } catch (const Refused& r) {
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // Messages without a failed step are reported too, so a blank `refusal` means a run in which
  // none was shown.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
