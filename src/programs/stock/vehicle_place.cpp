/*
 * Works out which godown each vehicle stands in on a date. Inspection records give the starting
 * place, then transfers up to the date are applied in date order, each overwriting the last, so
 * the latest one decides. The overloads taking a session read both lists from the open tables,
 * trim the texts and pass them to the overloads taking vectors, which do the work without touching
 * a table.
 */
#include "programs/stock/vehicle_place.h"

#include <algorithm>
#include <unordered_map>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"

namespace orv::programs::stock {

namespace {

// The work list: one row per vehicle, set again in place.
class WorkList {
 public:
  // A vehicle set again keeps its first position in the list; only its godown and moved flag
  // change. The index holds row numbers, which stay right when the vector grows.
  void set(const std::string& vehicle, const std::string& godown, bool moved) {
    auto [it, added] = index_.try_emplace(vehicle, rows_.size());
    if (added) {
      rows_.push_back({vehicle, godown, moved});
    } else {
      rows_[it->second].godown = godown;
      rows_[it->second].moved = moved;
    }
  }
  // Empties the list while the index still holds its row numbers, so this has to be the last call.
  std::vector<VehiclePlace> take() { return std::move(rows_); }

 private:
  std::vector<VehiclePlace> rows_;
  std::unordered_map<std::string, std::size_t> index_;
};

// A vehicle without an inspection date counts as inspected on any date. Dates are compared as
// text, which follows the calendar for yyyymmdd.
bool inspectedBy(const PdiPlace& s, std::string_view date) { return s.pdiDate.empty() || s.pdiDate <= date; }

// The moves dated up to `date` in the order they count: by date, those of
// one date as entered.
std::vector<const VehicleMove*> movesUpTo(const std::vector<VehicleMove>& moves, std::string_view date,
                                          std::string_view model) {
  // Pointers into `moves`, so the caller's vector must stay unchanged while the result is in use.
  std::vector<const VehicleMove*> out;
  for (const VehicleMove& m : moves)
    if (m.date <= date && (model.empty() || m.product == model)) out.push_back(&m);
  // The sort must be stable: of two transfers on one date the later entered has to come last,
  // because the last one applied wins.
  std::stable_sort(out.begin(), out.end(), [](const VehicleMove* a, const VehicleMove* b) { return a->date < b->date; });
  return out;
}

}  // namespace

// The godown narrows only the starting vehicles; transfers of the model count whatever their
// destination. A vehicle inspected in G1 and moved to G2 on 20240105 is therefore still listed
// when G1 is asked for on 20240107, but with godown G2 and moved true.
std::vector<VehiclePlace> pdigdwnstk(const std::vector<PdiPlace>& serials, const std::vector<VehicleMove>& moves,
                                     std::string_view model, std::string_view godown, std::string_view date) {
  WorkList list;
  for (const PdiPlace& s : serials)
    if (s.product == model && s.godown == godown && inspectedBy(s, date)) list.set(s.vehicle, s.godown, false);
  // A blank model would otherwise take every transfer.
  if (!model.empty())
    for (const VehicleMove* m : movesUpTo(moves, date, model)) list.set(m->vehicle, m->to, true);
  return list.take();
}

// Covers all models. A vehicle with no godown on its inspection record is left out of the start
// but still appears once a transfer names it.
std::vector<VehiclePlace> vehiclePlaces(const std::vector<PdiPlace>& serials, const std::vector<VehicleMove>& moves,
                                        std::string_view date) {
  WorkList list;
  for (const PdiPlace& s : serials)
    if (!s.godown.empty() && inspectedBy(s, date)) list.set(s.vehicle, s.godown, false);
  for (const VehicleMove* m : movesUpTo(moves, date, {}))
    if (!m->vehicle.empty()) list.set(m->vehicle, m->to, true);
  return list.take();
}

std::vector<PdiPlace> readPdiPlaces(Session& session, std::string_view model) {
  std::vector<PdiPlace> out;
  engine::Table* t = session.workspace().byAlias("BATCH");
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  const int code = t->fieldIndex("code"), product = t->fieldIndex("f_mprd"), godown = t->fieldIndex("f_mgdwn"),
            pdiDate = t->fieldIndex("pdidate");
  // A missing column gives an empty list, the same answer as a table that is not open.
  if (code < 0 || product < 0 || godown < 0 || pdiDate < 0) return out;
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    const std::string_view prd = engine::trim(r.raw(product));
    if (!model.empty() && prd != model) continue;
    out.push_back({std::string(engine::trim(r.raw(code))), std::string(prd), std::string(engine::trim(r.raw(godown))),
                   std::string(engine::trim(r.raw(pdiDate)))});
  }
  return out;
}

// The rows keep the order in which the table is walked, and movesUpTo relies on that order for
// transfers of one date.
std::vector<VehicleMove> readVehicleMoves(Session& session, std::string_view model) {
  std::vector<VehicleMove> out;
  engine::Table* t = session.workspace().byAlias("tgdtrn");
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  const int vehicle = t->fieldIndex("f_mbatch"), product = t->fieldIndex("f_mprd"), date = t->fieldIndex("date"),
            to = t->fieldIndex("f_mgdwn2");
  if (vehicle < 0 || product < 0 || date < 0 || to < 0) return out;
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    const std::string_view prd = engine::trim(r.raw(product));
    if (!model.empty() && prd != model) continue;
    out.push_back({std::string(engine::trim(r.raw(vehicle))), std::string(prd), std::string(engine::trim(r.raw(date))),
                   std::string(engine::trim(r.raw(to)))});
  }
  return out;
}

std::vector<VehiclePlace> pdigdwnstk(Session& session, std::string_view model, std::string_view godown,
                                     std::string_view date) {
  const std::string m(engine::trim(model));
  // Returns before reading, since a blank model would make both readers take every product.
  if (m.empty()) return {};
  return pdigdwnstk(readPdiPlaces(session, m), readVehicleMoves(session, m), m, engine::trim(godown),
                    engine::trim(date));
}

std::vector<VehiclePlace> vehiclePlaces(Session& session, std::string_view date) {
  return vehiclePlaces(readPdiPlaces(session), readVehicleMoves(session), engine::trim(date));
}

// Filters the work list by final godown, which drops vehicles that started here and moved away and
// keeps those moved in from elsewhere.
std::vector<std::string> vehiclesStandingIn(Session& session, std::string_view model, std::string_view godown,
                                            std::string_view date) {
  const std::string g(engine::trim(godown));
  std::vector<std::string> out;
  for (const VehiclePlace& p : pdigdwnstk(session, model, g, date))
    if (p.godown == g) out.push_back(p.vehicle);
  return out;
}

}  // namespace orv::programs::stock
