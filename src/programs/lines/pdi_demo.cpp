/*
 * Fills a demo company's vehicle register by calling the ordinary save routines, with a ScriptedUi
 * answering in place of a user. postDemoPdi works in a fixed order because later steps use codes
 * returned by earlier ones: the godown, the opening-stock vehicles, the sale of the first, the
 * transfer of the second. A step that is not saved throws Refused, which skips the rest and
 * becomes the refusal text. What earlier steps committed stays, and DemoPdi shows how far the run
 * came.
 */
#include "programs/lines/pdi_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/pdi_entry.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/stock/chassis_transfer.h"

namespace orv::programs::lines {

namespace {

using engine::Value;

constexpr const char* kPieces = "000001";
constexpr const char* kPack = "000000";
constexpr const char* kShowroom = "G00003";

// Thrown inside postDemoPdi to leave the remaining steps; `what` names the step and opens
// DemoPdi::refusal.
struct Refused {
  std::string what;
};

// Scans without an index order, so the first of several equal names wins. A blank result means the
// name was not found, and the caller has to test for it.
std::string codeNamed(Session& session, const char* alias, const std::string& name) {
  engine::Table& t = accounts::companyTable(session, alias);
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("name") == name) return t.trimmed("code");
  return {};
}

std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = accounts::companyTable(session, alias);
  engine::TablePlace keep(t);
  return rows::find(t, {{"code", code}}) ? t.trimmed(field) : std::string();
}

// Reads the stored document back for its footer, so it belongs after the lines are saved.
void closeDocument(Session& session, const inv::DocumentContext& c, const std::string& unq) {
  inv::cmdcalc(session, c, unq, inv::loadDocument(session, c, unq).footer, inv::accountsPosting());
}

}  // namespace

DemoPdi postDemoPdi(const std::string& dir, const std::string& salesBook) {
  DemoPdi made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  try {
    // The showroom, where the register's vehicles wait for their buyers.
    {
      // The inner braces end the unit and the table lock before the vehicle saves below open their
      // own.
      engine::Table& godowns = accounts::companyTable(session, "mgdwn");
      engine::Unit unit(godowns);
      TableLock lock(session, godowns);
      godowns.appendRecord({{"code", Value(kShowroom)}, {"name", Value("SHOWROOM")}});
      godowns.flush();
      unit.commit();
      made.godown = kShowroom;
    }
    const std::string bike = codeNamed(session, "prd", kDemoBike);
    if (bike.empty()) throw Refused{"the bike"};
    // Taken from the bike's own product row, because savePdiVehicle refuses a product whose make
    // differs from the vehicle's.
    const std::string make = fieldOf(session, "prd", bike, "f_mcmpny");
    const std::string category = fieldOf(session, "prd", bike, "f_mstcat");

    // Three bikes inspected on the 10th day, booked as opening stock.
    const PdiProposal first = proposeVehicle(session);
    // Shared by the three passes of the loop. Party, number and date must stay the same between
    // them, since the save finds an existing bill by those three.
    PdiBill bill;
    bill.party = "K00001";
    bill.billNo = "OPN/1";
    bill.billDate = start.stored();
    bill.category = category;
    bill.rate = Decimal::whole(51000);
    LineHandOffs handOffs;
    handOffs.totals = [](Session& s, const inv::DocumentContext& c, std::string_view unq) {
      inv::cmdcalc(s, c, unq, inv::loadDocument(s, c, unq).footer, inv::accountsPosting());
    };
    // One answer is enough: the first vehicle finds no such bill and asks, while the second and
    // third find the stored one and join it.
    ui.questionAnswers = {true};  // generate the opening-stock bill
    for (int i = 0; i < 3; ++i) {
      PdiVehicle v;
      // The proposal is read once, before the loop, so a proposed 8 gives 8, 9 and 10.
      v.pdiNo = std::to_string(first.pdiNo + i);
      v.pdiDate = start.addDays(10).stored();
      v.make = make;
      v.product = bike;
      v.godown = "G00001";
      v.chassis = "MD2A11CZ5NCA2000" + std::to_string(i + 1);
      v.engine = "JEZCNA2000" + std::to_string(i + 1);
      v.colour = i == 2 ? "BLUE" : "RED";
      v.model = "CB110 DLX";
      v.mfg = "02/" + std::to_string(start.year());
      v.battery = "EX-4LB-2" + std::to_string(i + 1);
      v.key = "K720" + std::to_string(i + 1);
      const PdiSaveResult r = savePdiVehicle(session, v, true, &bill, handOffs);
      // A vehicle can be saved without being booked on a bill, so a blank bill counts as a refusal
      // here as well.
      if (!r.saved || r.bill.empty()) throw Refused{"the PDI of " + v.chassis};
      made.vehicles.push_back(r.code);
      made.bill = r.bill;
    }

    // The first sold by its chassis at 61,000.00.
    const inv::DocumentContext sale = inv::routeDocument(session, inv::DocumentKind::SLI, salesBook, "salinv");
    inv::HeaderEntry header;
    const Date day = start.addDays(60);
    header.date = day.stored();
    header.party = "A00001";
    header.dueDate = day.addDays(30).stored();
    header.agent = "000001";
    header.partyName = header.name = fieldOf(session, "mas", "A00001", "name");
    header.city = fieldOf(session, "mas", "A00001", "city");
    header.number = 2;
    const inv::SaveResult saved = inv::cmdsave(session, sale, inv::entryLayout(sale, g), "", header, {sale.menuid1, g.usercd});
    if (!saved.saved()) throw Refused{"the sales invoice"};
    made.invoice = saved.unq;
    VehicleLineEntry line;
    line.product = bike;
    line.pack = kPack;
    line.unit = kPieces;
    line.category = category;
    line.qty = Decimal::whole(1);
    line.rate = Decimal::whole(61000);
    line.vehicle = made.vehicles[0];
    // The line save gets the documentTotalsOnly() hand-offs; the accounts posting is passed by
    // closeDocument below, once the line is in the document.
    if (!saveVehicleLines(session, sale, made.invoice, line, LineMode::Add, "", {}, {}, documentTotalsOnly()).saved)
      throw Refused{"the sale of a PDI bike"};
    closeDocument(session, sale, made.invoice);
    made.soldVehicle = made.vehicles[0];

    // The second moved from the main godown to the showroom, through the
    // transfer entry's save: its PDI godown stays the main godown, and the
    // transfer puts it in the showroom from the 55th day.
    {
      stock::TransferEntry move;
      move.slno = stock::proposedTransferNo(session);
      move.date = start.addDays(55).stored();
      move.from = "G00001";
      move.to = kShowroom;
      move.vehicle = made.vehicles[1];
      const stock::TransferSave saved = stock::saveTransfer(session, move);
      if (!saved.saved) throw Refused{"the chassis transfer"};
      made.movedVehicle = made.vehicles[1];
    }
  } catch (const Refused& r) {
    // Adds the last message shown, which is the one nearest the step that failed.
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // No step is expected to show a message, so even a run that saved everything reports the first
  // one as a refusal.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
