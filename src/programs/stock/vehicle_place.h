#pragma once
// Where a vehicle stands at the end of a date: in the godown recorded on it
// at its pre-delivery inspection, provided its PDI date is empty or not
// later than the date, then moved by each of its chassis transfers dated on
// or before the date to the transfer's `f_mgdwn2`. Transfers count in date
// order, those of one date in the order they were entered (record order),
// and the last one decides.
//
// The rule is one pure function over the rows it needs; the readers below
// gather those rows from the serial master (`BATCH`) and the chassis
// transfers (`tgdtrn`) in one record-order pass each. Nothing is written.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::stock {

// A vehicle as its PDI left it.
struct PdiPlace {
  std::string vehicle;  // serial master code
  std::string product;  // f_mprd
  std::string godown;   // f_mgdwn, the godown given at PDI
  std::string pdiDate;  // yyyymmdd, blank when none
};

// One chassis transfer, in the order of entry.
struct VehicleMove {
  std::string vehicle;  // f_mbatch
  std::string product;  // the transfer's own f_mprd
  std::string date;     // yyyymmdd
  std::string to;       // f_mgdwn2
};

// One row of the work list: a vehicle and the godown it was last put in.
struct VehiclePlace {
  std::string vehicle;
  std::string godown;
  bool moved = false;  // a transfer decided it (else its PDI godown)
  bool operator==(const VehiclePlace&) const = default;
};

// `pdigdwnstk` over given rows: the vehicles of `model` whose PDI put them
// in `godown` by `date`, then every transfer of `model` dated up to `date`
// (in date order, entry order within a date) setting its vehicle's row.
// The rows whose godown is `godown` are exactly the model's vehicles
// standing there at the end of the date; the others are vehicles that left
// it or moved between other godowns. Rows in the order first set.
std::vector<VehiclePlace> pdigdwnstk(const std::vector<PdiPlace>& serials, const std::vector<VehicleMove>& moves,
                                     std::string_view model, std::string_view godown, std::string_view date);

// Every vehicle's place at the end of `date`: each vehicle with a PDI godown
// and a PDI date not later than `date` (or none), and each vehicle a
// transfer dated up to `date` moved, whatever its product. In the order
// first set.
std::vector<VehiclePlace> vehiclePlaces(const std::vector<PdiPlace>& serials, const std::vector<VehicleMove>& moves,
                                        std::string_view date);

// The rows of the company's tables, in record order (deleted rows left
// out); empty when a table is not open.
std::vector<PdiPlace> readPdiPlaces(Session& session, std::string_view model = {});
std::vector<VehicleMove> readVehicleMoves(Session& session, std::string_view model = {});

// The same two rules read from the open company's tables.
std::vector<VehiclePlace> pdigdwnstk(Session& session, std::string_view model, std::string_view godown,
                                     std::string_view date);
std::vector<VehiclePlace> vehiclePlaces(Session& session, std::string_view date);

// The codes of the model's vehicles standing in `godown` at the end of
// `date`, in the order `pdigdwnstk` set them.
std::vector<std::string> vehiclesStandingIn(Session& session, std::string_view model, std::string_view godown,
                                            std::string_view date);

}  // namespace orv::programs::stock
