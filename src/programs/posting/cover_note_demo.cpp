/*
 * Fills the demo company with sample cover notes, registration receipts and registrations by
 * calling the same save functions with a scripted screen in place of a user. Both runs open the
 * company, create the account to be credited, and take buyers and vehicles from sales already
 * stored, so the demo sales must exist first. A step that cannot go on throws Refused, which the
 * run catches and turns into the `refusal` text of its result. What was saved before that point
 * stays saved and listed.
 */
#include "programs/posting/cover_note_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/vehicle_details.h"
#include "programs/masters/accounts.h"
#include "programs/posting/cover_note_posting.h"
#include "programs/posting/registration_posting.h"

namespace orv::programs::posting {
namespace {

using engine::Value;

// Ends a run early from any depth, fieldOf included. `what` names the thing that was missing or
// refused and becomes the result's refusal text.
struct Refused {
  std::string what;
};

// Reads one trimmed field of the row with this code. A table that is not open or a code not found
// ends the run, so callers never go on with a blank standing for a missing row; a field that is
// itself blank is returned as such.
std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw Refused{std::string("the table ") + alias};
  engine::TablePlace keep(*t);
  if (!rows::find(*t, {{"code", code}}, "code")) throw Refused{std::string(alias) + " has no " + code};
  return t->trimmed(field);
}

// A sold vehicle and its sale: the buyer and the bill's date.
struct SoldVehicle {
  std::string code, product, make, buyer, date;
};

// The vehicles of the serial master that a sale names, in the order they
// were recorded.
std::vector<SoldVehicle> soldVehicles(Session& session) {
  std::vector<SoldVehicle> out;
  engine::Table* serials = session.workspace().byAlias("BATCH");
  engine::Table* sales = session.workspace().byAlias("twslh");
  if (serials == nullptr || sales == nullptr) return out;
  // Both tables are moved below, the serials by the walk and the sales by each lookup, so both
  // places are kept.
  engine::TablePlace keepSerials(*serials), keepSales(*sales);
  serials->setOrder("");
  for (serials->goTop(); !serials->eof(); serials->skip()) {
    const std::string sale = serials->trimmed("saleunq");
    // A blank sale key means the vehicle is still unsold.
    if (sale.empty()) continue;
    SoldVehicle v{serials->trimmed("code"), serials->trimmed("f_mprd"), serials->trimmed("f_mcmpny"), "", ""};
    // A vehicle whose sale key finds no sale is left out, since buyer and date come from that
    // sale.
    if (!rows::find(*sales, {{"unq", sale}}, "unq")) continue;
    v.buyer = sales->trimmed("f_mas");
    v.date = sales->trimmed("date");
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace

DemoCoverNotes postDemoCoverNotes(const std::string& dir) {
  DemoCoverNotes made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    // The new account goes under the same `f_msch` as account K00001, which must therefore exist
    // in the demo company.
    const std::string creditors = fieldOf(session, "mas", "K00001", "f_msch");
    masters::AccountEntry insurer;
    insurer.fields = {{"name", Value(kDemoInsurer)}, {"f_msch", Value(creditors)}, {"city", Value("NAGPUR")}};
    const masters::AccountSave account = masters::saveAccount(session, insurer);
    if (!account.ok()) throw Refused{"the insurer's account"};
    made.insurer = account.code;

    const std::vector<SoldVehicle> sold = soldVehicles(session);
    if (sold.empty()) throw Refused{"a sold vehicle to insure"};
    // A bike at 61,500.00 less 5 %, basic premium 2.5 %, others 100.00, tax
    // 12.36 %; a second one at 58,000.00 on an old policy, no less.
    struct Figures {
      const char* coverno;
      int poltype;
      std::int64_t price;
      Decimal less, basic;
      std::int64_t other;
    };
    // Decimal takes the digits and the number of decimal places: Decimal(25, 1) is 2.5 and
    // Decimal(2125, 3) is 2.125.
    const Figures figures[] = {{"CN/24/00117", 1, 61500, Decimal(5, 0), Decimal(25, 1), 100},
                               {"CN/24/00342", 2, 58000, Decimal(), Decimal(2125, 3), 0}};
    // With one sold vehicle the bound is 2, so both notes are still made, the second falling back
    // to vehicle 0. With two or more, each note has its own vehicle.
    for (std::size_t i = 0; i < std::size(figures) && i < sold.size() + 1; ++i) {
      const SoldVehicle& v = sold[i < sold.size() ? i : 0];
      const Figures& f = figures[i];
      CoverNote n;
      // Asked for on each pass, after the note before it has been saved, not once for both notes.
      n.slno = nextCoverSerial(session);
      // Dated with the sale, or the next day for a second note of one bike.
      n.date = i < sold.size() ? v.date : Date::fromStored(v.date).addDays(1).stored();
      n.coverno = f.coverno;
      n.debit = v.buyer;
      n.credit = made.insurer;
      n.make = v.make;
      n.model = v.product;
      n.vehicle = v.code;
      n.pname = fieldOf(session, "mas", v.buyer, "name");
      n.padd1 = fieldOf(session, "mas", v.buyer, "add1");
      n.pcity = fieldOf(session, "mas", v.buyer, "city");
      // A vehicle without details is no refusal; the note then keeps its default `chessdtl`.
      if (const auto details = lines::vehicleDetails(session, v.code)) n.chessdtl = lines::vehicleText(*details);
      n.poltype = f.poltype;
      n.price = Amount::rupees(f.price);
      n.lesspr = f.less;
      n.basicpr = f.basic;
      n.other = Amount::rupees(f.other);
      n.taxpr = kCoverNoteTaxStart;
      const CoverNoteSave saved = saveCoverNote(session, n, true);
      if (!saved.saved()) throw Refused{"the cover note " + std::string(f.coverno) + ": " + saved.refusal};
      made.notes.push_back(saved.unq);
    }
  } catch (const Refused& r) {
    made.refusal = r.what;
    // The last message shown is the one nearest to the failure, so it is added to the reason.
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message counts as a refusal even when every note was saved; here the first one is quoted, as
  // no step failed to point to a later one.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  // Reached after success and refusal alike, because the handler above does not rethrow.
  session.workspace().closeAll();
  (void)g;
  return made;
}

DemoRegistrations postDemoRegistrations(const std::string& dir) {
  DemoRegistrations made;
  ScriptedUi ui;
  Session session(ui);
  accounts::openDemoCompany(session, dir);
  try {
    const std::string creditors = fieldOf(session, "mas", "K00001", "f_msch");
    masters::AccountEntry office;
    office.fields = {{"name", Value(kDemoTransportOffice)}, {"f_msch", Value(creditors)}, {"city", Value("NAGPUR")}};
    const masters::AccountSave account = masters::saveAccount(session, office);
    if (!account.ok()) throw Refused{"the transport office's account"};
    made.office = account.code;
    const std::vector<SoldVehicle> sold = soldVehicles(session);
    if (sold.empty()) throw Refused{"a sold vehicle to register"};
    // Each buyer pays 2,000.00 ahead; the first bike is registered and
    // posted with its receipt, the second saved with posting "No".
    for (std::size_t i = 0; i < 2; ++i) {
      const SoldVehicle& v = sold[i < sold.size() ? i : 0];
      RegistrationReceipt c;
      c.recno = nextReceiptNumber(session);
      c.date = v.date;
      c.account = v.buyer;
      c.amt = Amount::rupees(2000);
      const ReceiptSave s = saveReceipt(session, c, true);
      if (!s.saved()) throw Refused{"a registration receipt: " + s.refusal};
      made.receipts.push_back(s.unq);
    }
    const char* numbers[] = {"MH31 FX 4521", "MH31 FX 4522"};
    for (std::size_t i = 0; i < 2; ++i) {
      const SoldVehicle& v = sold[i < sold.size() ? i : 0];
      Registration r;
      r.slno = nextRegistrationSerial(session);
      // Three days after the sale, counted by the calendar: a sale of 20240330 is registered on
      // 20240402.
      r.date = Date::fromStored(v.date).addDays(3).stored();
      r.regno = numbers[i];
      r.debit = v.buyer;
      r.credit = made.office;
      r.make = v.make;
      r.model = v.product;
      r.vehicle = v.code;
      r.pname = fieldOf(session, "mas", v.buyer, "name");
      r.padd1 = fieldOf(session, "mas", v.buyer, "add1");
      r.pcity = fieldOf(session, "mas", v.buyer, "city");
      if (const auto details = lines::vehicleDetails(session, v.code)) r.chessdtl = lines::vehicleText(*details);
      r.price = Amount::rupees(61500);
      r.rtoper = Decimal(6, 0);
      r.regfee = Amount::rupees(300);
      r.smart = Amount::rupees(200);
      r.numplate = Amount::rupees(450);
      r.postyn = i == 0 ? 1 : 2;
      // Only the posted registration is tied to a receipt, by copying the pending receipt's
      // number, date and amount. The second leaves these fields at their defaults.
      if (i == 0) {
        const std::optional<RegistrationReceipt> pending = pendingReceiptOf(session, v.buyer);
        if (!pending) throw Refused{"the buyer's pending receipt"};
        r.recno = pending->recno;
        r.recdate = pending->date;
        r.recamt = pending->amt;
      }
      const RegistrationSave s = saveRegistration(session, r, true);
      if (!s.saved()) throw Refused{"the registration " + std::string(numbers[i]) + ": " + s.refusal};
      // The registration is already saved at this point, but a receipt link reported as not valid
      // still ends the run, and its key is then not listed in `registrations`.
      if (i == 0 && s.receiptNotValid) throw Refused{"the registration's receipt link"};
      made.registrations.push_back(s.unq);
    }
  } catch (const Refused& r) {
    // Keeps the thrown reason alone; unlike the cover note run, this one does not look at the
    // messages shown.
    made.refusal = r.what;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::posting
