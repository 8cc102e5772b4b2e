#pragma once
// Chassis transfers (`tgdtrn`, one row per transfer): a vehicle of the
// serial master moved from one godown to another on a date. The register
// lists them; the entry offers, from a godown, only the vehicles standing
// there at the transfer's date (vehicle_place.h), plus an edited
// transfer's own vehicle.
//
// Writes, each one unit of work under the locks of `tgdtrn` and then the
// serial master (read only, so that the vehicle's PDI godown cannot change
// under the check):
//  - save: the user's right for the menu id ("136" add, "146" edit), the
//    fields checked (vehicle, From, To, From differs from To, the serial
//    number up to seven digits, the date inside the open year), the make
//    and model taken from the vehicle, the vehicle checked again to stand
//    in From under the locks, a new key drawn by drawKey;
//  - delete: the right "1", the question, the row removed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::stock {

// The menu id whose rights the transfers use: "Godown Inward" opens them
// while PDIENABLE is on.
inline constexpr const char* kTransferMenu = "gdwnin";

// False, after "Run Verify File from Utility, then Run this Option" (title
// "ORV"), when the transfer table or the godown master is not open.
[[nodiscard]] bool transferTablesPresent(Session& session);

// One row of the register as shown.
struct TransferRow {
  std::string unq;
  std::string date;       // dd/mm/yyyy
  std::string slno;       // as a number, no leading blanks
  std::string from, to;   // godown names
  std::string make, model;
  std::string pdiNo, pdiDate;  // the vehicle's PDI number, its date dd/mm/yyyy
  std::string dateStored;
  long long slnoNumber = 0;
};
// Every transfer whose godowns, make, model and vehicle are in the masters,
// by date, then serial number.
std::vector<TransferRow> transferRows(Session& session);

// The serial number a new transfer proposes: the `slno` of the last
// transfer in order of date and serial number, + 1; 1 without transfers.
long long proposedTransferNo(Session& session);

// What the entry holds.
struct TransferEntry {
  long long slno = 0;
  std::string date;     // yyyymmdd
  std::string from, to; // godown codes
  std::string make, model;
  std::string vehicle;  // serial master code
};
// A stored transfer, for editing; nullopt when the key is not there.
std::optional<TransferEntry> loadTransfer(Session& session, std::string_view unq);

// One vehicle the entry's list offers.
struct OfferedChassis {
  std::string code;
  std::string pdiNo;    // the PDI number as text, no leading blanks
  std::string chassis;  // its first 20 characters
};
// The vehicles of `model` standing in `from` at the end of `date`, with,
// when a transfer is edited (`editUnq` not blank), that transfer's own
// vehicle whatever its model and godown; by PDI number text, then chassis.
std::vector<OfferedChassis> offeredChassis(Session& session, std::string_view model, std::string_view from,
                                           std::string_view date, std::string_view editUnq = {});

// "Chessis Details": the two lines shown when the vehicle list is left.
std::pair<std::string, std::string> chassisDetails(Session& session, std::string_view vehicle);

enum class TransferField { SerialNo, Date, From, To, Make, Model, Vehicle };
struct TransferSave {
  bool saved = false;
  std::string unq;
  std::optional<TransferField> focus;  // the field at fault when refused
};
// "Save". `editUnq` blank adds a transfer. A refusal is a stop message
// titled "ORV::Error" naming the field (or the message of getrights) and
// writes nothing.
TransferSave saveTransfer(Session& session, const TransferEntry& entry, std::string_view editUnq = {});

// "Del (F4)": the right "1", "Are you sure to Delete this voucher    ",
// then the row removed in one unit. True when deleted.
bool deleteTransfer(Session& session, std::string_view unq);

}  // namespace orv::programs::stock
