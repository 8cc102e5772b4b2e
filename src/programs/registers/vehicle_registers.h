#pragma once
// The vehicle dealer's registers of the stock reports menu, each written
// through the report writer (the run functions show the workbook):
//   - the PDI register (`stpdireg`): one life line per vehicle -- PDI,
//     purchase, challan with its PO, sale, financier, salesman, godown --
//     the vehicles in stock last; the make/model stock summary; the
//     PO-wise PDI stock of the challaned vehicles;
//   - the PDI register by financier, RTO and insurance
//     (`stpdireg_hyprto`), with the buyer's balance in the working branch;
//   - the PO challan register (`stporeg`) and the PO-wise ledger
//     (`stpolgr`): the challans of the agents' POs, and their DP and net
//     values beside the credits of the agents' own accounts.
//
// A vehicle's documents are its serial rows: the sales, purchase and
// challan detail tables carry no order on the chassis, so each is read once
// and indexed by chassis; of several rows of a book set the first in stored
// order serves every column taken from it.
//
// Where a vehicle stands follows its last movement up to To: a purchase or
// a party's return note (SCR) brings it in, a sale, a challan or a return
// to the supplier (PCR) takes it out. A vehicle taken back after its sale
// is in stock again, its sale columns still showing the sale.
//
// Nothing is written to the company's tables.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

inline constexpr const char* kNoTransaction = "No Transaction Found";
inline constexpr const char* kSelectAgent = "Select atleast one Agent";

// Which date the period applies to.
enum class VehicleDates { All, Pdi, Challan, Sale, Purchase };
const char* vehicleDatesCaption(VehicleDates d);

// ---- the PDI register

struct PdiOptions {
  std::string from, to;  // yyyymmdd
  VehicleDates dates = VehicleDates::All;
  bool onlyStock = false;
  bool shortSummary = false;  // "Short Stock Summary"
};

// One vehicle's life line, each text as printed (dates yyyymmdd).
struct LifeLine {
  std::string code, pdiNo, pdiDate, make, model, chassis, engine, colour;
  std::string pbn, pdt, purname;
  Amount pamt;
  std::string sbn, sdt, salname;
  Amount samt;
  std::string cbn, cdt, chname;
  Amount chamt;
  long long pono = 0;
  std::string podate;
  std::string hpname, sman, godown, mobile;
  bool inStock = false;  // its last movement up to To brought it in
};

struct PdiLists {
  std::vector<LifeLine> main, stock;
};
// The life lines of the vehicles (only those with a PDI date in the
// period under "PDI Date Wise"), godowns set by the transfers up to To;
// `period` applies the date option to both lists.
PdiLists pdiLists(Session& session, const PdiOptions& o, bool period = true);

struct StockSumRow {
  std::string make, model, colour;
  long total = 0, challaned = 0, sold = 0, stock = 0;
};
// The make/model stock summary of the lists (period not applied).
std::vector<StockSumRow> stockSummary(const PdiLists& lists);

// "PDI Register " / "Make/Model Stock " and, unless All, the period text
// "FROM dd/mm/yyyy TO dd/mm/yyyy".
std::string pdiTitle(const std::string& title, const PdiOptions& o);

// The register or, with shortSummary, the summary. False (with "No
// Transaction Found") when no vehicle qualifies; nothing is written then.
bool printPdiRegister(Session& session, report::xmlobj& x, const PdiOptions& o);

// One row of the PO-wise PDI stock, each cell as printed.
struct PoStockRow {
  std::vector<std::string> cells;  // 15
};
std::vector<PoStockRow> poStockRows(Session& session, const PdiOptions& o);
bool printPoStock(Session& session, report::xmlobj& x, const PdiOptions& o);

// ---- the PDI register by financier, RTO and insurance

enum class HypLayout { Hypothecation, Rto, Insurance };
struct HypOptions {
  std::string from, to;
  VehicleDates dates = VehicleDates::All;
  bool hypWise = false;
  std::string financier;  // code, with hypWise
  HypLayout layout = HypLayout::Hypothecation;
};
struct HypLine {
  std::string pdiNo, pdiDate, make, model, chassis, engine, pdt;
  std::string sbn, sdt, salname, address, city, mobile;
  Amount samt;
  std::string cbn, cdt, pono, podate;
  std::string hpname, hypCode;
  Amount hypamt, downpay, onroad, rtoamt, insuramt;
  std::string sman;
  Amount bal;  // credit positive
};
// The filtered list; nullopt when the serial master gives no vehicle (under
// "PDI Date Wise": none with its PDI date in the period).
std::optional<std::vector<HypLine>> hypLines(Session& session, const HypOptions& o);
// "        0.00" / "     1234.50 CR" / "       12.00 DR".
std::string currentBalanceText(const Amount& balance);
bool printHypRegister(Session& session, report::xmlobj& x, const HypOptions& o);

// ---- the PO challan register and the PO-wise ledger

struct PoRegisterOptions {
  std::string from, to;
  bool agentWise = false;
  std::string agent;  // the picker's agent, with agentWise
  bool poTotals = false;
};
bool printPoRegister(Session& session, report::xmlobj& x, const PoRegisterOptions& o);

struct PoLedgerOptions {
  std::string from, to;
  std::vector<std::string> ticked;  // agent codes
  std::string titleAgent;           // the agent the list stands on
};
struct PoDebit {
  long long pono = 0, psno = 0;
  std::string podate, psdt;
  Amount dp, mrp;
};
struct PoCredit {
  std::string date, desa;
  Amount amt;
};
struct PoLedger {
  std::vector<PoDebit> debits;
  std::vector<PoCredit> credits;
};
// The two lists; nullopt when no challan of the ticked agents has a PO in
// the period.
std::optional<PoLedger> poLedger(Session& session, const PoLedgerOptions& o);
bool printPoLedger(Session& session, report::xmlobj& x, const PoLedgerOptions& o);

// A number as text right-aligned in `width` characters, whole when longer.
std::string rightAligned(long long n, std::size_t width);

}  // namespace orv::programs::registers
