#pragma once
// The sales analyses: one gather of the qualifying records (document lines,
// bills or cash-book rows) and one writer that totals them per the codes a
// report groups by, orders them by names, shows ditto texts for a repeated
// name, writes subtotals and the total row. Each report is a table of its
// conditions, columns and titles that drives the two:
//   - group sales (`anagrpsal`), account group sales (`anaagmsal`), make /
//     party sales (`anacmpmassal`), party / make sales (`anamascmpsal`) and
//     the same with serial numbers (`anamascmpesn`);
//   - area / make sales (`rptareacmpsales`), bill by bill per area;
//   - salesman sales with commission (`anaagtsal`) and salesman collection
//     (`anaagtcoll`).
// Lines count by the note-line rule of the frame (lineFigures): a return's
// amount takes its quantity's sign, a discount note carries no quantity.
// Nothing is written to the company's tables (the area list's ticks are
// the screen's own).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/registers/register_frame.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

using vat::Code;

// What a record is grouped, ordered and named by.
enum class Dim : std::size_t { Group, Party, Product, Make, Pack, Agent };
inline constexpr std::size_t kDims = 6;

// One qualifying record: a line (by the note-line rule), a bill or a
// cash-book row.
struct AnalysisRecord {
  std::array<Code, kDims> code{};
  std::string date;  // yyyymmdd
  std::string bn;    // a bill's number as stored
  char ttype = ' ';
  std::uint64_t eunq = 0;  // a line's key
  std::string branch;      // trimmed
  Decimal qty;
  Amount amt;  // the line amount, bill's net amount or cash-book amount
  Amount net;  // amt less trade discount and scheme (lines)
  Decimal extra;  // a figure a report works out per row (commission)
  std::string unq;   // the document's key, trimmed
  std::string book;  // the document's book code, trimmed
  int crdtype = 0;   // the document's note kind, from its header
  Decimal qtyf;      // a line's free quantity
  Amount tax;        // a line's tax amount (`lstamt`)

  Code of(Dim d) const { return code[static_cast<std::size_t>(d)]; }
};

// The masters' names the records refer to, read once.
struct AnalysisNames {
  std::array<std::unordered_map<Code, std::string>, kDims> names;
  std::unordered_map<Code, std::string> cities;  // party -> city
  const std::string& name(Dim d, Code c) const;
  const std::string& city(Code party) const;
};

// ---- the gathers

struct LineRequest {
  std::string from, to;            // yyyymmdd, inclusive; From after To finds nothing
  std::vector<std::string> books;  // prefixes or whole codes; empty: every book
  std::string branch;              // blank: every branch
  Side side = Side::Sales;         // the sales or the purchase family's lines
  bool asStored = false;           // quantity and amount as stored, no note-line rule
  // A further test of a line (after period, book and branch).
  std::function<bool(const AnalysisRecord&)> take;
};
struct AnalysisData {
  std::vector<AnalysisRecord> records;
  AnalysisNames names;
};
// The lines of the request's side, each counted by its note's kind (or as
// stored when it asks so).
AnalysisData gatherSalesLines(Session& session, const LineRequest& request);

// A serial row of a line: its serial's number (`mbatch.batch`) and the
// bill number and date the row carries.
struct LineSerial {
  std::string serial, bn, date;
};
using LineSerials = std::unordered_map<std::uint64_t, std::vector<LineSerial>>;
// Fills the rows of each line whose key `of` holds, from the serial-row
// table `table` (`twsld`, `tpurld`) in its order.
void readLineSerials(Session& session, const char* table, LineSerials& of);
// A master code's text back from its number (the numbers do not order as
// the texts do).
std::string analysisCodeText(Code c);
// The product codes kept by serial (`lotwise`).
std::unordered_set<Code> serialKeptProducts(Session& session);

// The cash and bank book rows dated from..to of `agent` under `branch`
// (blank: every branch) whose party is an account; amounts as stored.
AnalysisData gatherCollection(Session& session, const std::string& from, const std::string& to,
                              const std::string& agent, const std::string& branch);

// ---- the writer

enum class Cell {
  Empty,
  Name,        // the name of `dim` (ditto when the record above had its code)
  City,        // the party's city
  Qty,
  Amount,      // amt
  Net,         // net
  Extra,       // extra
  Date,        // dd/mm/yyyy
  BillNo,      // as stored
  Text,        // `text`
  Custom,      // `custom(record)`
};
struct AnalysisColumn {
  std::string heading;
  long width = 100;
  Cell cell = Cell::Empty;
  Dim dim = Dim::Party;
  std::optional<Ditto> ditto;
  std::size_t chars = 0;  // the name's first characters only; 0 all
  std::function<std::string(const AnalysisRecord&, const AnalysisNames&)> custom;
  // The name a party code shows in place of its master's ("CASH" ->
  // "CASH SALES").
  std::function<std::string(const AnalysisRecord&, const AnalysisNames&)> shown;
};
struct OrderKey {
  enum class By { Code, Name, City, DateNewest } by = By::Name;
  Dim dim = Dim::Party;
};
struct TotalCell {
  Cell cell = Cell::Empty;  // Empty, Text, Qty, Amount, Net, Extra
  std::string text;
};
struct AnalysisLayout {
  // The codes a row totals its records by; empty: each record a row.
  std::vector<Dim> grouping;
  // The row order; ties keep the gather's order.
  std::vector<OrderKey> order;
  std::vector<AnalysisColumn> columns;
  std::string hdng, hdng1, hdng2;
  long frozen = 7;     // rows above the split
  long titleRows = 7;  // rows 1..titleRows repeat on printed pages
  bool autofit = false;
  // After the last row of each `subtotalOn`: the column `subtotalColumn`
  // (1-based) with the group's `subtotalOf`, in the subtotal style.
  std::optional<Dim> subtotalOn;
  long subtotalColumn = 0;
  Cell subtotalOf = Cell::Qty;
  bool subtotalOnlyOfSeveral = false;  // no subtotal for a group of one row
  bool blankAfterGroup = false;        // a blank row after each group
  std::vector<TotalCell> total;        // the total row, by column; empty: none
  // A row's figure worked out after totalling (commission), into `extra`.
  std::function<Decimal(const AnalysisRecord&)> extra;
  // The rows a record prints (default: the one row of its cells); may give
  // none, or further rows after the first.
  std::function<std::vector<std::vector<engine::Value>>(const AnalysisRecord&, std::vector<engine::Value> cells)>
      rowsOf;
};

struct AnalysisTotals {
  long rows = 0;  // records after totalling
  Decimal qty, extra;
  Amount amt, net;
};

// Totals `data`'s records by the layout's grouping and orders them.
std::vector<AnalysisRecord> totalled(const AnalysisData& data, const AnalysisLayout& layout);

// Starts the workbook: columns, headings, titles, page head.
void startAnalysis(report::xmlobj& x, const AnalysisLayout& layout);
// Writes `rows` (already totalled and ordered) with ditto texts and
// subtotals; returns their totals.
AnalysisTotals writeAnalysisRows(report::xmlobj& x, const AnalysisNames& names, const AnalysisLayout& layout,
                                 const std::vector<AnalysisRecord>& rows);
// The total row of the layout.
void writeAnalysisTotal(report::xmlobj& x, const AnalysisLayout& layout, const AnalysisTotals& t);

// The whole report: total, order, start, rows, total row. Returns the totals
// (rows 0: nothing qualified and nothing was written).
AnalysisTotals analyse(report::xmlobj& x, const AnalysisData& data, const AnalysisLayout& layout);

// code -> name of the master open under `alias`, the whole table once
// (none when it is not open).
void readMasterNames(Session& session, const char* alias, std::unordered_map<Code, std::string>& out);

// "From:dd/mm/yyyy To:dd/mm/yyyy".
std::string analysisPeriod(const std::string& from, const std::string& to);

// ---- the reports

enum class AnalysisOutcome { Written, NoTransaction, NoParty, NoArea };

struct GroupSalesOptions {
  std::string from, to, book, bookName, branch;
  std::string group;  // blank: every group ("Model Group" unticked)
};
struct AccountGroupOptions {
  std::string from, to, book, bookName, branch, accountGroup, accountGroupName;
};
struct MakeSalesOptions {
  std::string from, to, make, makeName, branch;
};
struct PartyAnalysisOptions {
  std::string from, to, party;
  std::string model;  // the serial report's "Model" (blank: every product)
};
struct SalesmanOptions {
  std::string from, to, agent, agentName, branch;
  bool commission = false;
};
struct AreaSalesOptions {
  std::string from, to, make, makeName;
  // The ticked areas' codes (the list's own ticks, one seat's choice).
  std::vector<std::string> areas;
};

struct AnalysisRun {
  AnalysisOutcome outcome = AnalysisOutcome::Written;
  AnalysisTotals totals;
};

// Each writes its workbook into `x` (the caller shows it) or, with another
// outcome, writes nothing.
AnalysisRun groupSales(Session& session, report::xmlobj& x, const GroupSalesOptions& o);
AnalysisRun accountGroupSales(Session& session, report::xmlobj& x, const AccountGroupOptions& o);
AnalysisRun makePartySales(Session& session, report::xmlobj& x, const MakeSalesOptions& o);
AnalysisRun partyMakeSales(Session& session, report::xmlobj& x, const PartyAnalysisOptions& o);
AnalysisRun partySerialSales(Session& session, report::xmlobj& x, const PartyAnalysisOptions& o);
AnalysisRun salesmanSales(Session& session, report::xmlobj& x, const SalesmanOptions& o);
AnalysisRun salesmanCollection(Session& session, report::xmlobj& x, const SalesmanOptions& o);
// The chosen areas in name order, each with its parties' bills.
AnalysisRun areaSales(Session& session, report::xmlobj& x, const AreaSalesOptions& o);

// The commission of a totalled row: `agcommtyp` 1 rate x quantity, 2 net x
// rate / 100, else 0; not rounded.
Decimal commissionOf(int agcommtyp, const Decimal& rate, const Decimal& qty, const Amount& net);
// "  5.00 Pcs", "  2.50 %", "" by the type.
std::string commissionRateText(int agcommtyp, const Decimal& rate);

}  // namespace orv::programs::registers
