#pragma once
// The vehicle register: every vehicle of the serial master with its make,
// product and godown, and for the current one the purchases, sales and
// challans that name it and the godown chassis transfers put it in (where
// it stands at the end of the open year, stock/vehicle_place.h).
//
// A list build reads the serial master once and each history table once
// (purchase, sales and challan line details, chassis transfers), keeping
// per vehicle only the record numbers of its rows; following a row change
// reads those few rows, no table scan.
//
// The register's writes, each in one unit of work under the locks of the
// tables it changes:
//  - deleting a vehicle: refused while any document, PDI, transfer,
//    registration or cover note row names it (masters::deleteGuarded);
//  - the swap: another vehicle on one detail row of a sale, challan or
//    purchase, offered and re-checked free for that row, the row's stock
//    effect reversed and applied again;
//  - the product of the vehicle carried into its lines and details, each
//    line's stock effect reversed before and applied after;
//  - a godown for the vehicles that have none (the register's edit right).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/session.h"
#include "programs/lines/line_save.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::lines {

inline constexpr const char* kRegisterMenu = "pdigen";

// ---- the list

enum class RegisterOrder { DateWise, PdiNoWise };
struct RegisterFilter {
  bool byModel = false;
  std::string product;  // "Enable Model Filter": only this product's vehicles
  bool byDate = false;
  std::string date;     // "Date Filter": PDI date, yyyymmdd
  RegisterOrder order = RegisterOrder::DateWise;
};

// One row of "Godown Inward & Outward", each column as shown.
struct RegisterRow {
  std::string code;
  std::string pdiNo;     // seven characters, right aligned
  std::string pdiDate;   // dd/mm/yyyy, blank when none
  std::string make, product, chassis, engine, colour, model, godown, mfgYear, battery, key;
  std::string productCode, makeCode, godownCode;
  long long pdiNumber = 0;
  std::string pdiDateStored;
};

// One row of a history, as shown: bill (or challan) number, dd/mm/yy, the
// quantity as five characters, the party's name; with the detail row it is.
struct HistoryRow {
  std::string bill, date, qty, party;
  std::string erunq, eunq, unq, book, product, vehicle;
  std::string dateStored;
};
enum class HistoryKind { Purchase, Sales, Challan };
struct VehicleHistory {
  std::vector<HistoryRow> purchases, sales, challans;
  std::string currentGodown;  // name; blank when never moved
};

class VehicleRegister {
 public:
  // Reads the list anew with `filter`; the histories' index with it.
  void build(Session& session, const RegisterFilter& filter);
  const std::vector<RegisterRow>& rows() const { return rows_; }
  // The row of a vehicle code, -1 when it is not listed.
  int rowOf(std::string_view code) const;
  // The histories of a vehicle, from the rows the last build indexed (each
  // by date, then as stored).
  VehicleHistory history(Session& session, std::string_view code) const;

 private:
  struct Ref {
    std::uint32_t recno;
    std::uint8_t kind;  // HistoryKind
  };
  std::vector<RegisterRow> rows_;
  std::unordered_map<std::uint64_t, std::vector<Ref>> refs_;
  std::unordered_map<std::uint64_t, std::string> movedTo_;  // godown code a transfer last put it in
};

// The "Make" filter's list: makes by name; the "Model" list: the make's
// products by name. Pairs of code and name.
using CodeName = std::pair<std::string, std::string>;
std::vector<CodeName> registerMakes(Session& session);
std::vector<CodeName> registerModels(Session& session, std::string_view make);
std::vector<CodeName> registerGodowns(Session& session);

// ---- delete

// What refers to a vehicle, in the order searched: the serial master's own
// searches, then PDI lines and details, chassis transfers, registrations
// and cover notes.
std::vector<masters::LinkSearch> vehicleSearches(const std::string& code);
// "Del (F4)": the serial master's delete right (`batchmas`, level 1), the
// question "Are You Sure to Delete " + chassis, then the guarded delete.
// True when deleted.
bool deleteVehicle(Session& session, std::string_view code);

// ---- the swap

// The detail row a swap works on, as the register hands it over.
struct SwapRow {
  HistoryKind kind = HistoryKind::Sales;
  std::string erunq;
};
// The family tables of a history kind (details, lines, header).
inv::DocumentContext swapFamily(HistoryKind kind, std::string_view book);
// The vehicles the swap list offers for the row: those of the row's
// product and pack free for its book (a book that takes stock out: not
// sold; one that brings it in: not bought in), and the row's own vehicle
// first. Ordered by PDI number with BUSSTYPE 4, else by chassis.
std::vector<OfferedVehicle> swapOffers(Session& session, const SwapRow& row);
// "Save": the row's vehicle becomes `vehicle`. Under the locks the row and
// the vehicle are read again; a vehicle no longer free is refused with
// LBL_SERIAL + " not available, Please Check" and nothing changes. The
// row's effect reversed, its `f_mbatch` and chassis text written, applied
// again, in one unit. True when swapped (choosing the row's own vehicle
// changes nothing and is true).
bool swapVehicle(Session& session, const SwapRow& row, std::string_view vehicle);

// ---- the product in the transactions

// Every challan, sales and purchase line detail naming the vehicle, and
// the line it belongs to (with every detail of that line), takes the
// vehicle's product (with its make and group): each such line's stock
// effect reversed first and applied after, all in one unit with the locks
// of each family and the stock tables. Returns the lines rewritten; the
// vehicle's own product is read under the serial master's lock, or given
// as `product` when the caller writes it in the same unit.
int carryProductToTransactions(Session& session, std::string_view vehicle);
// The register's "Update Product in Transactions of Selected PDI": the
// question, the carry in one unit, "Updated".
bool updateProductInTransactions(Session& session, std::string_view vehicle);

// ---- the godown of vehicles that have none

// "Update Godown for NULL or Nil": with the register's edit right (level
// 146), the first godown of the godown master on every vehicle whose godown
// is blank, under the serial master's lock in one unit. Returns how many;
// nullopt when refused (no right, no godown).
std::optional<int> fillBlankGodowns(Session& session);

}  // namespace orv::programs::lines
