#pragma once
// The two registers of a vehicle dealer's side documents for a date range:
// the insurance cover notes (`vins`) and the vehicle registrations
// (`vrto`), one line per row with the make, model and vehicle looked up,
// and a totals line. Neither table has a branch: every row of the range is
// listed. A row whose party account is gone is listed under the account's
// code (its ledger rows stay) and counted in the totals.
#include <string>
#include <vector>

#include "engine/value.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

enum class VehicleRegisterKind { Insurance, Registration };

// "AS ON DATE : " + From when From and To are one day, else "FROM :" +
// From + " To " + To (dd/mm/yyyy; yyyymmdd given).
std::string vehiclePeriodLine(const std::string& from, const std::string& to);

// The register's lines as the workbook holds them, column by column (24
// for the insurance register, 27 for the registration register), and the
// totals line with "Total" in column 4. Rows dated From to To inclusive by
// date, then serial, then key; none when From is after To.
struct VehicleRegisterLines {
  std::vector<std::vector<engine::Value>> lines;
  std::vector<engine::Value> totals;
};
VehicleRegisterLines vehicleRegisterLines(Session& session, VehicleRegisterKind kind, const std::string& from,
                                          const std::string& to);

// Writes the register into `x` (the caller shows it); returns its lines.
std::size_t printVehicleRegister(Session& session, report::xmlobj& x, VehicleRegisterKind kind,
                                 const std::string& from, const std::string& to);

}  // namespace orv::programs::registers
