#pragma once
// The vehicle dealer's return line of a party note (book SCR): a vehicle
// that comes back by its chassis, or a part returned by the line ("Parts
// S/R"). The line is stored as a return (type "R", quantity negative) with
// one serial row for the chassis of a serial-kept product, and its stock
// effect brings the vehicle and its chassis back in.
//
// The save checks what was typed first, with no lock held; then under the
// locks of the note and of the stock tables it reads again what it depends
// on -- the chassis still out on a sale (or the line's own), the bill it
// names not returned beyond what it sold, the stored line -- and writes in
// one unit of work: the price row of an unpriced product and pack, the line
// with its old stock effect reversed first, its serial row, its stock
// effect, then the note's totals. A refused save writes nothing; its
// message shows after the locks are released.
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_save.h"
#include "programs/lines/vehicle_lines.h"

namespace orv::programs::lines {

inline constexpr const char* kVehicleReturnScreen = "scrinvshowprdaddauto";
inline constexpr const char* kVehicleReturnCaption = "Item Modification Window";

// A chassis that is in stock, or whose last going out was not a sale,
// cannot come back from a party: the serial word and this.
inline constexpr const char* kChassisNotOut = " is not out on a sale, it cannot come back";
// An edit of a line whose chassis has gone out again since it came back:
// undoing the line would count that vehicle out twice.
inline constexpr const char* kReturnedChassisLeft =
    "The vehicle of this line has gone out again since it came back, the line cannot be changed";

// The decimals "Qty" takes: QTYDECIMAL, 5 when outside 0 to 5.
int vehicleReturnQtyDecimals(long long setting);

// The line as typed.
struct VehicleReturnEntry {
  std::string product, pack, unit, category;
  std::string priceRow;  // the highlighted price row, blank for none
  std::string chassis;   // the chosen serial's code
  Decimal qty, rate, netrate;
  int tdisctype = 1, schtype = 1;  // 1 "%", 2 "Amt", 3 "P.Pc"
  Decimal tdisc, sch;
  std::string billNo;    // "Sales Bill No", up to 10 characters
  std::string billDate;  // "Sales Bill Date" yyyymmdd, blank for none
  bool partsReturn = false;  // "Parts S/R"
};

// The refusal of a figure beyond its box -- "Qty" 6 whole digits and
// `qtyDecimals` places, "Vat Paid Rate" and "Rate" 7 and 5, "Disc." and
// "Scheme" 7 and 2, none of them negative -- with the control to focus;
// empty message when every figure fits.
struct FigureRefusal {
  std::string message, focus;
};
FigureRefusal vehicleReturnFigureRefusal(const VehicleReturnEntry& entry, int qtyDecimals);

// The chassis of `product` and `pack` that may come back: out of stock and
// last taken out by a sale of a bill book; `current` (the edited line's
// chassis) whatever its marks. PDI number then chassis with `pdiEnabled`,
// else by chassis.
// With `party` given, only the chassis a sale to that party took out.
std::vector<OfferedVehicle> returnableChassis(Session& session, std::string_view product, std::string_view pack,
                                              bool pdiEnabled, std::string_view current = {},
                                              std::string_view party = {});

// The discount or scheme amount of a kind (1 "%", 2 "Amt", 3 "P.Pc") on the
// line's amount and positive quantity, at the paisa.
Amount vehicleReturnCut(int kind, const Decimal& value, const Decimal& qty, const Amount& amount);

// "VAT %" and "CST %" once the tax category is left: the category's CST
// when it is not 0 or the note's party is out of state (`outofstat`), else
// its rate; a category beginning with F gives both 0, as does one not found.
VehicleTaxPercents returnTaxPercents(Session& session, std::string_view category, std::string_view party);

// The decimals of the rate worked from "Vat Paid Rate": VATRTROUND, 4 when
// it is 0 or less, at most the 5 the "Rate" box holds.
int vehicleReturnRateDecimals(long long setting);

// "Rate" from "Vat Paid Rate": a taxable category (code beginning T) takes
// out "CST %" when it is not 0, else "VAT %", rounded to `decimals`; both 0
// leave `current`. Any other category takes the VAT-paid rate. A VAT-paid
// rate of 0 leaves `current`.
Decimal vehicleReturnRate(const Decimal& vatPaid, std::string_view category, const VehicleTaxPercents& percents,
                          const Decimal& current, int decimals);

struct VehicleReturnResult {
  bool saved = false;
  std::string eunq;          // the line written
  std::string focus;         // refused: the control to put the focus on
  std::string priceRowMade;  // the price row made for an unpriced pack
};

// Saves the return line of note `unq` (`eunq` in edit mode). Refuses, in
// this order, with nothing written: "Product Change Not Allowed" (edit),
// "error in model name", "error in pack name", "error in unti name",
// "error in " + the serial word (no chassis for a serial-kept product, or
// none while "Parts S/R" is clear), "error in tax category ", "Zero
// Quantity not acceptable", a figure beyond its box, kOneVehicleOneUnit,
// kNoNoteKey; under the locks the chassis no longer returnable
// (kChassisNotOut), kReturnedChassisLeft, and a bill found in the books
// that sold less than is returned on it. Throws std::logic_error when a
// table is not open.
VehicleReturnResult saveVehicleReturnLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                          const VehicleReturnEntry& entry, LineMode mode, std::string_view eunq,
                                          const LineHandOffs& handOffs);

}  // namespace orv::programs::lines
