#pragma once
// The PDI entry: one vehicle of the vehicle register added or edited, and
// in the register's opening-stock mode a new vehicle booked on an opening
// stock bill (book POB) of its supplier.
//
// A save checks what was typed first, with no lock held, asks its one
// question (a bill to create) before any lock, then under the locks reads
// again what it depends on -- the PDI number and chassis still not taken,
// the bill still missing or now there -- draws every key (vehicle, bill,
// line, detail) under its table's lock and writes in one unit of work: the
// vehicle, the bill's header, line and detail, the line's stock effect
// (the vehicle in stock at once) and the bill's totals. An edit that gives
// the vehicle another product carries it into the vehicle's lines and
// details with their stock moved, in the same unit.
//
// The manufacturing month and year are kept in `date` (mm/yyyy), as the
// vehicle line entry and the serial master keep them; `pan` stays for the
// registration number.
#include <optional>
#include <string>
#include <string_view>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

inline constexpr const char* kPdiBillQuestion = "Purchase Bill Not Found, Generate NEW (Yes/No)";
inline constexpr const char* kPdiDuplicateNo = "Dupliciate PDI No.";
inline constexpr const char* kPdiDuplicateChassis = "Dupliciate Chessis/Serial No.";

// The boxes of the entry that take typed text.
enum class PdiBox { PdiNo, PdiDate, Chassis, Engine, Colour, Model, MfgYear, Battery, Key, BillNo, BillDate, Rate };
// The characters a text box takes (the field's width): chassis and engine
// 30, colour and model 15, battery and key 15, bill number 10; 0 for the
// others.
int pdiBoxWidth(PdiBox box);
// The typed text as the box keeps it: trimmed, in capitals, within its
// width; "PDI No" up to six digits; the dates dd/mm/yyyy, kept yyyymmdd;
// "MFG Year" a month 01..12, "/" and a four-digit year (blank, or the
// empty mask "  /    ", is taken as none); "Rate" 0 to 999999.99 with at
// most two decimals. Nullopt: refused, the box keeps what it had.
std::optional<std::string> pdiBoxValue(PdiBox box, std::string_view typed);

struct PdiVehicle {
  std::string code;  // edit: the vehicle; add: blank
  std::string pdiNo;    // digits, blank for none
  std::string pdiDate;  // yyyymmdd
  std::string make, product, godown;
  std::string chassis, engine, colour, model, mfg, battery, key;
};

// The opening-stock bill a new vehicle is booked on.
struct PdiBill {
  std::string party, billNo, billDate;  // billDate yyyymmdd
  std::string category;
  Decimal rate;
};

// What a new vehicle starts with: the highest PDI number + 1 (all years),
// the latest PDI date on record (blank when none).
struct PdiProposal {
  long long pdiNo = 1;
  std::string pdiDate;
};
PdiProposal proposeVehicle(Session& session);
// The bill boxes proposed: from the last purchase line (highest `eunq`),
// of `product` when given, with its header's party, bill number and date.
// found false when there is none.
struct ProposedBill {
  bool found = false;
  PdiBill bill;
};
ProposedBill proposeBill(Session& session, std::string_view product = {});

// The unit of an opening line: the first by name of the units the product
// and pack allow; blank when none.
std::string firstUnitOf(Session& session, std::string_view product, std::string_view pack);

struct PdiSaveResult {
  bool saved = false;
  std::string code;   // the vehicle
  std::string focus;  // refused: the box at fault
  std::string bill;   // opening stock: the bill's key, blank when none booked
  bool billMade = false;
  std::string line, detail;
  bool productCarried = false;
};

// "Save". `bill` is used for a new vehicle only (opening-stock mode), and
// only with a bill number. Refusals (stop icon, "ORV::Error", nothing
// written): "Error in Make List", "Error in Model List", "Error in Chassis
// Number", "Error in Engine Number" (BUSSTYPE 4), a box value pdiBoxValue
// refuses ("Error in " + the box), kPdiDuplicateNo (the number used by
// another vehicle dated in the open year), kPdiDuplicateChassis (another
// vehicle of the same chassis, product and make; on edit too). Rights of
// the register's menu: add 136, edit 146. The bill question is asked once,
// for a bill not found; No saves the vehicle without purchase rows.
PdiSaveResult savePdiVehicle(Session& session, const PdiVehicle& vehicle, bool add, const PdiBill* bill,
                             const LineHandOffs& handOffs);

}  // namespace orv::programs::lines
