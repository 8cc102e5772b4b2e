#pragma once
// The vehicle lines of the vehicle books (book type 4): one vehicle (a row
// of the serial master, chassis in `batch`, engine in `rsn`) per line, the
// new vehicles a purchase bill or opening stock brings in, and the several
// vehicles of one pick written as a line each.
//
// A save checks everything first, with no lock held, then under the locks
// (header, lines, details, price list, stock tables: line_locks.h order)
// reads again what it depends on -- each chosen vehicle still free, each
// new chassis still not stored for its product, the stock -- and writes in
// one unit of work: the vehicles, the lines, their detail rows and stock
// effects, then the document's totals once. A refused save writes nothing;
// its message shows after the locks are released. Keys are drawn once per
// table and save, and counted up (KeyCounter).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

// The messages of the vehicle save and its windows.
inline constexpr const char* kChassisDuplicate = "Some Chassis No are found Duplicate, Please Check!";
inline constexpr const char* kChassisMismatch = "Entered Qty & Chassis Nos mismatch, Please Check!";
inline constexpr const char* kChassisBlank = "Chassis No is required for every vehicle, Please Check!";
inline constexpr const char* kWholeVehicles = "Vehicles are counted whole, Please Check the Qty!";
inline constexpr const char* kOneVehicleOneUnit = "A line with a vehicle has quantity 1, Please Check the Qty!";
inline constexpr const char* kExitWithoutSave = "Are you sure to exit without save ?";

// Keys of one save: the first free key of `field` drawn once (drawKey,
// under the caller's lock of the table), then counted up. Nullopt once the
// width is used up.
class KeyCounter {
 public:
  KeyCounter(engine::Table& table, std::string_view field, int width);
  std::optional<std::string> next();

 private:
  engine::Table& table_;
  std::string field_;
  int width_;
  bool drawn_ = false;
  long long next_ = 0;
};

// The cells of the vehicle details window, each as its box takes it.
enum class VehicleCell { Chassis, Engine, Colour, Model, Battery, Key, Mfg, PdiNo, PdiDate };
// The width a text cell keeps (the serial master's field): chassis and
// engine 30, colour and model 15, battery and key 20; 0 for the others.
int vehicleCellWidth(VehicleCell cell);
// The typed text as the cell keeps it: trimmed, in capitals, within its
// width; "Mfg MnY" a month 01..12, a slash and a four-digit year; "PDI No"
// up to six digits; "PDI Date" a real date, dd/mm/yyyy typed, kept as
// yyyymmdd. Blank is taken for every cell (a blank chassis is refused by
// the save). Nullopt: refused, the cell keeps what it had.
std::optional<std::string> vehicleCellValue(VehicleCell cell, std::string_view typed);

// One vehicle typed in the details window, as vehicleCellValue keeps it.
struct NewVehicle {
  std::string chassis, engine, colour, model, battery, key;
  std::string mfg;      // mm/yyyy
  std::string pdiNo;    // digits, blank for 0
  std::string pdiDate;  // yyyymmdd, blank for none
  bool duplicate = false;  // the row's "D" mark, set by checkNewVehicles
};

// How a save's vehicles come.
enum class VehicleWay {
  Single,       // one line; a sales-side line names its vehicle
  Pick,         // the multiple pick: a line per ticked vehicle
  NewVehicles,  // purchase bill or opening stock: a line per typed vehicle
};
// The pick is on under installation KQ1110 on sales invoices and challans,
// and on purchase bills and opening stock with PDIENABLE on; new vehicles
// are typed on purchase bills and opening stock with PDIENABLE off. An
// edit is always Single.
VehicleWay vehicleWay(const inv::DocumentContext& context, bool add, std::string_view installation,
                      bool pdiEnabled);
// Whether a Single line of the context carries its vehicle in a detail row
// (every kind but purchase bills and opening stock).
bool singleLineNamesVehicle(const inv::DocumentContext& context);

// The details window's rows as the save takes them: the rows with both
// chassis and engine blank dropped; the rest checked in order, each with
// its message -- a fractional quantity, a blank chassis, two rows of the
// same chassis (trimmed, letter case ignored, as the serial master
// compares), a chassis the product already has (rows marked), a count
// other than the quantity. Empty when the rows may be saved.
struct NewVehicleCheck {
  std::vector<NewVehicle> rows;  // kept rows, `duplicate` marked
  std::string refusal;
};
NewVehicleCheck checkNewVehicles(Session& session, std::string_view product, std::vector<NewVehicle> rows,
                                 const Decimal& quantity);
// The rows the window opens with for a quantity: those typed, topped up with
// blank rows to the whole part of the quantity.
std::vector<NewVehicle> vehicleRowsFor(std::vector<NewVehicle> rows, const Decimal& quantity);

// One vehicle of the chassis list.
struct OfferedVehicle {
  std::string code;     // mbatch.code
  std::string chassis;  // as stored, trimmed
  std::string engine;
  long long pdiNo = 0;  // the vehicle's stored pdino
};
// The vehicles of `product` and `pack` the chassis list of the context
// offers: on sales invoices and challans those not sold (PDIENABLE on: no
// sale mark; off: a running quantity above 0, or for a product whose
// serials are ignored on purchase, no sale mark); elsewhere those not
// bought in. `current` (the edited line's vehicle) is offered whatever its
// marks. Ordered by PDI number then chassis with PDIENABLE on, else by
// chassis.
std::vector<OfferedVehicle> offeredVehicles(Session& session, const inv::DocumentContext& context,
                                            std::string_view product, std::string_view pack, bool pdiEnabled,
                                            std::string_view current = {});

// The rate from the VAT-paid rate: a taxable category (code beginning T)
// with a rate divides it out, to `decimals` (VATRTROUND, 4 when 0); a
// taxable category of rate 0 leaves `current`; any other takes the VAT-paid
// rate. A VAT-paid rate of 0 leaves `current`.
Decimal vehicleRate(const Decimal& vatPaid, std::string_view category, const Decimal& categoryRate,
                    const Decimal& current, int decimals);

// VAT % and CST % once the tax category is left: the category's CST rate
// (VAT 0) when it is not 0 or the party is out of state -- even a CST rate
// of 0 --, else its rate (CST 0); a category beginning with F gives both 0.
struct VehicleTaxPercents {
  Decimal vat, cst;
};
VehicleTaxPercents vehicleTaxPercents(std::string_view category, const Decimal& rate, const Decimal& cst,
                                      bool partyOutOfState);
// Whether the tax category list offers the GST categories (`ftype` "G")
// rather than the others: the document dated on or after GSTDATE.
bool vehicleGstCategories(std::string_view gstDate, std::string_view documentDate);

// The vehicle line as typed.
struct VehicleLineEntry {
  std::string product, pack, unit, category;
  std::string priceRow;  // blank: a price row is made
  Decimal qty, rate, netrate, dprate;
  Amount amt;            // the typed amount (purchase bills and opening stock)
  int tdisctype = 1, schtype = 1;
  Decimal tdisc, sch, plst, pcst;
  std::string vehicle;   // Single: the chosen vehicle's code
  bool applyToSame = false;  // edit: the figures to every line of the same goods
};

struct VehicleSaveResult {
  bool saved = false;
  std::vector<std::string> lines;     // the lines written, in order
  std::vector<std::string> vehicles;  // new vehicles' codes, in order
  std::string focus;                  // refused: the control to put the focus on
  std::string priceRowMade;
  bool itemLimitReached = false;
};

// The save of the vehicle line entry, its way (vehicleWay) by the
// company's installation code and PDIENABLE: Single writes one line (the
// edited one on an edit; an edit under the pick or on a purchase keeps its
// detail row); Pick writes a line per vehicle of `picked` (none: nothing
// written, nothing shown); NewVehicles stores each of `typed` in the serial
// master and writes a line per vehicle. A line carrying a vehicle has
// quantity 1. Shows the refusals ("error in model name", "error in pack
// name", "error in unti name", "error in " + LBL_SERIAL, "error in tax
// category ", "Zero Quantity not acceptable", kOneVehicleOneUnit,
// stockRefusal(), LBL_SERIAL + " not available, Please Check", the chassis
// refusals) and "Invoice Item Limit is Over" once every line is written.
// Throws std::logic_error when a table is not open.
VehicleSaveResult saveVehicleLines(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                   const VehicleLineEntry& entry, LineMode mode, std::string_view eunq,
                                   const std::vector<std::string>& picked,
                                   const std::vector<NewVehicle>& typed, const LineHandOffs& handOffs,
                                   int itemLimit = 0);

// One line of the entry screen's item list: every line of the document with
// its first detail row's chassis (blank when it has none).
struct VehicleListRow {
  std::string eunq, product, chassis, vehicle;
  Decimal qty, rate;
  Amount amt;
};
std::vector<VehicleListRow> vehicleLineList(Session& session, const inv::DocumentContext& context,
                                            std::string_view unq);

}  // namespace orv::programs::lines
