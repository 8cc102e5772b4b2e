/*
 * Keeps the register of vehicle moves between godowns: it lists stored transfers, proposes a
 * serial number, offers vehicles for an entry, and saves or deletes a transfer. Tables are reached
 * by alias in the session's workspace, and codes become names or vehicle details through lookups
 * in the masters. An entry runs from `proposedTransferNo` or `loadTransfer` through
 * `offeredChassis` and `chassisDetails` to `saveTransfer`, which makes its own checks and does not
 * rely on the list offered before. Saving and deleting test the right and the tables first, then
 * open a unit, lock, find the row and commit; the reading functions here take no lock.
 */
#include "programs/stock/chassis_transfer.h"

#include <algorithm>
#include <unordered_map>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/lines/line_save.h"
#include "programs/stock/vehicle_place.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;
using engine::trimmed;

constexpr long long kLargestTransferNo = 9999999;  // `slno` N7

// Loads a whole master into a code-to-name map, so that a register of many rows costs one walk per
// master. `emplace` keeps the first row of a repeated code. A table that is not open gives an
// empty map, and `transferRows` then lists nothing.
std::unordered_map<std::string, std::string> namesOf(Session& session, const char* alias) {
  std::unordered_map<std::string, std::string> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) out.emplace(t->trimmed("code"), t->trimmed("name"));
  return out;
}

// Drops any fraction: 12.0 becomes "12".
std::string numberText(double n) { return std::to_string(static_cast<long long>(n)); }

void stop(Session& session, const std::string& text) {
  session.ui().message(text, "ORV::Error", MsgIcon::Stop, MsgButtons::Ok);
}

// The field names differ from the columns: `chassis` is read from `batch`, `engine` from `rsn` and
// `colour` from `make`. `pdiDate` stays in its stored form, and callers convert it for display.
struct Vehicle {
  std::string product, pdiNo, pdiDate, chassis, engine, colour;
};
// A blank code is turned away before the search, so nullopt covers a blank code, an unknown one
// and a closed table alike.
std::optional<Vehicle> vehicleOf(Session& session, std::string_view code) {
  Table* t = session.workspace().byAlias("BATCH");
  if (t == nullptr || trimmed(code).empty()) return std::nullopt;
  engine::TablePlace keep(*t);
  if (!rows::find(*t, {{"code", code}}, "code")) return std::nullopt;
  return Vehicle{t->trimmed("f_mprd"), numberText(t->number("pdino")), t->trimmed("pdidate"),
                 t->trimmed("batch"),  t->trimmed("rsn"),                t->trimmed("make")};
}

// A blank code counts as not in the master, which is how `saveTransfer` refuses an empty From or
// To.
bool inMaster(Session& session, const char* alias, std::string_view code) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || trimmed(code).empty()) return false;
  engine::TablePlace keep(*t);
  return rows::find(*t, {{"code", code}}, "code");
}

}  // namespace

// Tests only these two tables. `BATCH` is not among them, so `saveTransfer` tests it separately.
bool transferTablesPresent(Session& session) {
  if (session.workspace().byAlias("tgdtrn") && session.workspace().byAlias("mgdwn")) return true;
  session.ui().message("Run Verify File from Utility, then Run this Option", "ORV", MsgIcon::Stop, MsgButtons::Ok);
  return false;
}

std::vector<TransferRow> transferRows(Session& session) {
  std::vector<TransferRow> out;
  Table* t = session.workspace().byAlias("tgdtrn");
  if (t == nullptr) return out;
  const auto godowns = namesOf(session, "mgdwn"), makes = namesOf(session, "cmp"), models = namesOf(session, "prd");
  struct Pdi {
    std::string no, date;
  };
  // Keyed by vehicle code and filled once, for the same reason as the name maps.
  std::unordered_map<std::string, Pdi> vehicles;
  if (Table* b = session.workspace().byAlias("BATCH")) {
    engine::TablePlace keep(*b);
    b->setOrder("");
    for (b->goTop(); !b->eof(); b->skip())
      vehicles.emplace(b->trimmed("code"), Pdi{numberText(b->number("pdino")), b->trimmed("pdidate")});
  }
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    const auto from = godowns.find(r.trimmed("f_mgdwn")), to = godowns.find(r.trimmed("f_mgdwn2"));
    const auto make = makes.find(r.trimmed("f_mcmpny")), model = models.find(r.trimmed("f_mprd"));
    const auto vehicle = vehicles.find(r.trimmed("f_mbatch"));
    // One failed lookup drops the transfer from the list; the row itself stays in the table. The
    // iterators are dereferenced below, so this test must come first.
    if (from == godowns.end() || to == godowns.end() || make == makes.end() || model == models.end() ||
        vehicle == vehicles.end())
      continue;
    TransferRow row;
    row.unq = r.trimmed("unq");
    row.dateStored = r.trimmed("date");
    row.date = c8toc(row.dateStored);
    row.slnoNumber = static_cast<long long>(r.number("slno"));
    row.slno = std::to_string(row.slnoNumber);
    row.from = from->second;
    row.to = to->second;
    row.make = make->second;
    row.model = model->second;
    row.pdiNo = vehicle->second.no;
    row.pdiDate = vehicle->second.date.empty() ? std::string() : c8toc(vehicle->second.date);
    out.push_back(std::move(row));
  }
  // Sorts on the stored yyyymmdd text, which orders as dates do: 20240131 comes before 20240201,
  // while the shown 31/01/2024 would sort after 01/02/2024. The serial number is compared as a
  // number, so 9 precedes 10.
  std::stable_sort(out.begin(), out.end(), [](const TransferRow& a, const TransferRow& b) {
    if (a.dateStored != b.dateStored) return a.dateStored < b.dateStored;
    return a.slnoNumber < b.slnoNumber;
  });
  return out;
}

long long proposedTransferNo(Session& session) {
  Table* t = session.workspace().byAlias("tgdtrn");
  if (t == nullptr) return 1;
  engine::TablePlace keep(*t);
  t->setOrder("");
  std::string lastDate;
  long long last = 0;
  bool any = false;
  for (t->goTop(); !t->eof(); t->skip()) {
    const std::string d = t->trimmed("date");
    const long long n = static_cast<long long>(t->number("slno"));
    // Finds the latest date and, within it, the highest number, which need not be the highest
    // number in the table. With number 50 on 20240401 and 7 on 20240402 the proposal is 8. `any`
    // lets the first row in whatever its values.
    if (!any || d > lastDate || (d == lastDate && n >= last)) {
      lastDate = d;
      last = n;
      any = true;
    }
  }
  // The cap keeps the proposal within what `saveTransfer` accepts: after 9999999 it proposes
  // 9999999 again.
  return any ? std::min(last + 1, kLargestTransferNo) : 1;
}

std::optional<TransferEntry> loadTransfer(Session& session, std::string_view unq) {
  Table* t = session.workspace().byAlias("tgdtrn");
  if (t == nullptr || trimmed(unq).empty()) return std::nullopt;
  engine::TablePlace keep(*t);
  if (!rows::find(*t, {{"unq", unq}}, "unq")) return std::nullopt;
  TransferEntry e;
  e.slno = static_cast<long long>(t->number("slno"));
  e.date = t->trimmed("date");
  e.from = t->trimmed("f_mgdwn");
  e.to = t->trimmed("f_mgdwn2");
  e.make = t->trimmed("f_mcmpny");
  e.model = t->trimmed("f_mprd");
  e.vehicle = t->trimmed("f_mbatch");
  return e;
}

std::vector<OfferedChassis> offeredChassis(Session& session, std::string_view model, std::string_view from,
                                           std::string_view date, std::string_view editUnq) {
  std::vector<OfferedChassis> out;
  const std::string m = trimmed(model);
  // Stays blank for a new transfer or when the edited key is not found; then no vehicle is exempt
  // from the model test below.
  std::string own;
  if (!trimmed(editUnq).empty())
    if (const std::optional<TransferEntry> e = loadTransfer(session, editUnq)) own = e->vehicle;
  // A blank model offers no standing vehicles, but an edited transfer's own vehicle is still added
  // next, once only.
  std::vector<std::string> codes = m.empty() ? std::vector<std::string>{} : vehiclesStandingIn(session, m, from, date);
  if (!own.empty() && std::find(codes.begin(), codes.end(), own) == codes.end()) codes.push_back(own);
  for (const std::string& code : codes) {
    const std::optional<Vehicle> v = vehicleOf(session, code);
    if (!v) continue;
    // A transfer of the model can name a vehicle the master gives another
    // model: only the model's own vehicles are offered, and the edited one.
    if (v->product != m && code != own) continue;
    out.push_back({code, v->pdiNo, v->chassis.substr(0, std::min<std::size_t>(20, v->chassis.size()))});
  }
  // PDI numbers are compared as text here, so "10" comes before "9".
  std::stable_sort(out.begin(), out.end(), [](const OfferedChassis& a, const OfferedChassis& b) {
    if (a.pdiNo != b.pdiNo) return a.pdiNo < b.pdiNo;
    return a.chassis < b.chassis;
  });
  return out;
}

// An unknown vehicle gives two empty strings. A blank PDI date leaves nothing after "DATE:".
std::pair<std::string, std::string> chassisDetails(Session& session, std::string_view vehicle) {
  const std::optional<Vehicle> v = vehicleOf(session, vehicle);
  if (!v) return {};
  return {v->pdiNo + ",  DATE:" + (v->pdiDate.empty() ? std::string() : c8toc(v->pdiDate)),
          "Chessis:" + v->chassis + ",   Engine:" + v->engine + ",   Colour:" + v->colour};
}

TransferSave saveTransfer(Session& session, const TransferEntry& entry, std::string_view editUnqView) {
  TransferSave result;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string editUnq = trimmed(editUnqView);
  const bool adding = editUnq.empty();
  if (!data::getrights(session, g.usercd, kTransferMenu, adding ? "136" : "146")) return result;
  if (!transferTablesPresent(session)) return result;
  // Shows the message, marks the field and returns a copy of `result` with `saved` still false.
  // After the unit is opened, such a return leaves without reaching `commit`.
  auto refuse = [&](const std::string& text, TransferField field) {
    stop(session, text);
    result.focus = field;
    return result;
  };
  if (entry.slno < 0 || entry.slno > kLargestTransferNo)
    return refuse("Serial No. allowed upto 7 digits", TransferField::SerialNo);
  const Date day = Date::fromStored(entry.date);
  // The bounds are compared as text, which needs `entry.date` in the same yyyymmdd form as the
  // year's limits. Both end dates are allowed.
  if (day.empty() || entry.date < g.dtbegfyr || entry.date > g.dtendfyr)
    return refuse("Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr),
                  TransferField::Date);
  const std::string from = trimmed(entry.from), to = trimmed(entry.to), vehicle = trimmed(entry.vehicle);
  if (!inMaster(session, "mgdwn", from)) return refuse("Error in From Godown List", TransferField::From);
  if (!inMaster(session, "mgdwn", to)) return refuse("Error in To Godown List", TransferField::To);
  if (from == to) return refuse("From and To Godown cannot be same", TransferField::To);
  // Only blankness is tested here; whether the vehicle exists is settled under the locks.
  if (vehicle.empty()) return refuse("Error in PDI List", TransferField::Vehicle);

  // Dereferencing relies on `transferTablesPresent` having passed above.
  Table& moves = *session.workspace().byAlias("tgdtrn");
  Table* batches = session.workspace().byAlias("BATCH");
  if (batches == nullptr) throw engine::UsageError("table BATCH (mbatch) is not open");
  engine::Unit unit(moves);
  TableLock lockMoves(session, moves), lockBatches(session, *batches);
  // Read again under the locks: the vehicle, its model and make, and where
  // it stands at the date.
  const std::optional<Vehicle> v = vehicleOf(session, vehicle);
  if (!v) return refuse("Error in PDI List", TransferField::Vehicle);
  // Model and make come from the masters, so `entry.model` and `entry.make` are not used. `make`
  // stays blank when `prd` is closed or lacks the model, and the save is then refused.
  const std::string model = v->product;
  std::string make;
  if (Table* products = session.workspace().byAlias("prd")) {
    engine::TablePlace keep(*products);
    if (rows::find(*products, {{"code", model}}, "code")) make = products->trimmed("f_mcmpny");
  }
  if (model.empty() || make.empty()) return refuse("Error in Model List", TransferField::Model);
  // The row number is remembered because `keep` ends with its block and the later lookups may move
  // the table; the write goes back to it with `go`.
  std::optional<std::uint32_t> editRow;
  std::string ownVehicle;
  if (!adding) {
    engine::TablePlace keep(moves);
    if (!rows::find(moves, {{"unq", editUnq}}, "unq")) return refuse("Entry not found, Please Check", TransferField::SerialNo);
    editRow = moves.recno();
    ownVehicle = moves.trimmed("f_mbatch");
  }
  // `ownVehicle` is blank when adding and `vehicle` is not, so a new transfer always takes this
  // check. An edit takes it only when the vehicle is changed.
  if (vehicle != ownVehicle) {
    const std::vector<std::string> standing = vehiclesStandingIn(session, model, from, entry.date);
    if (std::find(standing.begin(), standing.end(), vehicle) == standing.end())
      return refuse("Vehicle not in From Godown on this Date", TransferField::Vehicle);
  }

  std::string unq = editUnq;
  if (adding) {
    // Drawn while `tgdtrn` is locked and only after the other checks have passed, so a refused
    // entry uses up no key.
    const std::optional<std::string> key = lines::drawKey(moves, "unq", 6);
    if (!key) return refuse("No more transfer numbers are free", TransferField::SerialNo);
    unq = *key;
  }
  // Shared by both paths. The key is left out, so an edit keeps its `unq`; adding puts it in
  // front.
  const std::vector<std::pair<std::string, Value>> values = {
      {"f_mgdwn", Value(from)},        {"f_mgdwn2", Value(to)},      {"slno", Value(entry.slno)},
      {"date", Value(entry.date)},     {"f_mprd", Value(model)},     {"f_mcmpny", Value(make)},
      {"f_mbatch", Value(vehicle)}};
  if (adding) {
    std::vector<std::pair<std::string, Value>> row = values;
    row.insert(row.begin(), {"unq", Value(unq)});
    moves.appendRecord(row);
  } else {
    moves.go(*editRow);
    moves.replace(values);
  }
  moves.flush();
  unit.commit();
  result.saved = true;
  result.unq = unq;
  return result;
}

bool deleteTransfer(Session& session, std::string_view unqView) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string unq = trimmed(unqView);
  if (unq.empty()) return false;
  if (!data::getrights(session, g.usercd, kTransferMenu, "1")) return false;
  if (!transferTablesPresent(session)) return false;
  // Asked before the unit and the lock, so the table is not held while the user decides.
  if (session.ui().message("Are you sure to Delete this voucher    ", "ORV::Confirm", MsgIcon::Question,
                           MsgButtons::YesNo, 2) != MsgAnswer::Yes)
    return false;
  Table& moves = *session.workspace().byAlias("tgdtrn");
  engine::Unit unit(moves);
  TableLock lock(session, moves);
  // Searched under the lock, since the row may have gone while the question was open; false is
  // then returned without a message. `deleteRecord` acts on the record this search stops on, so
  // nothing may move the table in between.
  if (!rows::find(moves, {{"unq", unq}}, "unq")) return false;
  moves.deleteRecord();
  moves.flush();
  unit.commit();
  return true;
}

}  // namespace orv::programs::stock
