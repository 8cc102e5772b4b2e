#pragma once
// The godown reports: the inward and outward registers, the godown stock
// (summary and unit by unit) and the item ledger, over the godown
// registers `tgdin` and `tgdout` (one unit a row). Rows in, workbooks out;
// nothing is written to the company's tables.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

// One unit of a godown register, joined with its product and the
// product's make.
struct GodownUnit {
  std::string unq, date;  // date received (inward) or issued (outward), yyyymmdd
  std::string product, productName;
  std::string make, makeName;  // the product's own make
  std::string rowMake;         // the make code entered with the unit
  std::string color, batch;
  Decimal qty;
  std::string person, taxi, mobile, grCon;
  std::string outdate;  // inward rows: the date it went out, blank while in
};

enum class GodownRegister { Inward, Outward };

// The second title line of a period: "AS ON dd/mm/yyyy" when From equals To,
// else "From dd/mm/yyyy  Upto dd/mm/yyyy".
std::string godownPeriodLine(const std::string& from, const std::string& to);

// The register's units of `godown` dated From to To (yyyymmdd, inclusive),
// by date and key; a unit whose product or make is missing is left out.
std::vector<GodownUnit> godownRegister(Session& session, GodownRegister which, const std::string& godown,
                                       const std::string& from, const std::string& to);
void printGodownRegister(report::xmlobj& x, GodownRegister which, const std::vector<GodownUnit>& units,
                         const std::string& from, const std::string& to);

struct GodownStockOptions {
  std::string godown;
  std::string asOn;   // yyyymmdd
  std::string make;   // "Make Wise ": the make code entered with the unit; blank for all
  std::string model;  // "Model Wise ": the product code; blank for all
};

// The units in `godown` on the as-on date: received on or before it and not
// gone out by it (out date blank or later), of the make or model chosen;
// each joined with its product and the product's make (missing: left out).
// Ordered by make name, model name, model code.
std::vector<GodownUnit> godownStock(Session& session, const GodownStockOptions& options);

// The summary by make, model and colour; the serial-wise list, unit by
// unit. Both titled "Godown Stock List (<godown>)", "As On <date>".
void printGodownStockSummary(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& godownName,
                             const std::string& asOn);
void printGodownSerialList(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& godownName,
                           const std::string& asOn);

// The units of `model` received into `godown` From to To, by date and
// serial; and their workbook, titled "Item Ledger : <model> (<godown>)".
std::vector<GodownUnit> godownItemLedger(Session& session, const std::string& godown, const std::string& model,
                                         const std::string& from, const std::string& to);
void printGodownItemLedger(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& modelName,
                           const std::string& godownName, const std::string& from, const std::string& to);

}  // namespace orv::programs::stock
