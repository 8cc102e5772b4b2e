#pragma once
// The registers of the account registers menu and the check lists of the
// inventory check list menu, each written through the report writer (the
// caller shows the workbook with xmlshow) or, for the rate log, handed back
// as rows for a grid:
//   - the sales and purchase register (`register`): one row per bill, with
//     the bill's lines on request, day totals and a total row;
//   - the GST sales register: one row per bill dated from the GST start,
//     its taxable value and its GST by kind;
//   - sales register style 2 (`salregstyle2`): one row per bill of one
//     book, its sales split by tax rate;
//   - the missing bills list (`rptmissingbills`) and the rate log
//     (`rptratelog`).
// Nothing is written to the company's tables.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/registers/register_frame.h"
#include "programs/vat/bill_reports.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

// ---- what the registers' writing shares

// A cell of an amount or a quantity (the writer's number; never summed).
inline engine::Value number(const Amount& a) { return engine::Value(a.toNumber()); }
inline engine::Value number(const Decimal& d) { return engine::Value(d.toNumber()); }
// A text without the blanks around it.
inline std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The column table: column i (from 1) `w[i - 1]` wide.
void widths(report::ReportState& r, const std::vector<long>& w);
// A list that reached the row limit ends with one line saying so, and the
// user is told the same ("ORV:Report"); nothing when none was left out.
void closeAtLimit(Session& session, report::xmlobj& x, long lastRow, long leftOut);

// ---- the sales and purchase register

struct RegisterOptions {
  bool sales = true;               // the kind: "SALE" or any other value
  std::string from, to;            // yyyymmdd
  bool bookWise = false;
  std::string book;                // the book taken from the list; blank: none taken yet
  std::string bookName;            // the name the list shows (the title)
  bool details = true;             // "Product Details"
  bool dayTotal = true;            // "Day Total"
  bool repeatInfo = false;         // "Repeat Primary Bill Info."
  std::string regNo;               // "Reg.No.": the sales register's order number
  int busstype = 0;                // BUSSTYPE
};

struct RegisterRun {
  long bills = 0, lines = 0;  // listed
  long rows = 0;              // rows of bills and lines written
  long leftOut = 0;           // rows past the row limit
  Amount total, linesTotal;   // NET AMOUNT and AMOUNT over the whole list
};

// "SALES REGISTER " / "PURCHASE REGISTER " and the chosen book's name, or
// "All Books".
std::string registerTitle(const RegisterOptions& o);
// Whether a bill of `book` with order number `ordno` is in the register.
bool registerTakes(const RegisterOptions& o, std::string_view book, std::string_view ordno);

RegisterRun printRegister(Session& session, report::xmlobj& x, const RegisterOptions& o,
                          long lastRow = report::kLastRow);

// ---- the GST sales register

struct GstRun {
  long bills = 0, leftOut = 0;
  Amount taxable, cgst, sgst, igst, cess, net;
};
// The bills of the sales register's books dated from..to and on or after
// `gstdate` (yyyymmdd; blank: no limit).
GstRun printGstSalesRegister(Session& session, report::xmlobj& x, const std::string& from, const std::string& to,
                             const std::string& gstdate, long lastRow = report::kLastRow);

// ---- style 2

struct Style2Options {
  std::string book;      // the chosen sales book
  std::string from, to;  // yyyymmdd
  std::string branch;    // blank: every branch
};
struct Style2Run {
  long bills = 0, leftOut = 0;
  std::vector<Amount> totals;  // columns 3 to 14 (index 0 is column 3)
  vat::BillRun rates;          // VAT at rates that no column shows (vat::vatInNoColumnText)
};
Style2Run printStyle2(Session& session, report::xmlobj& x, const Style2Options& o, long lastRow = report::kLastRow);

// ---- missing bills

// The largest numeric value of the bill numbers of `book` (every date and
// branch); 0 for a book without bills.
std::int64_t highestBillNumber(Session& session, const std::string& book);

enum class MissingOutcome { Listed, NoBook, BadRange, NoneMissing };
struct MissingRun {
  MissingOutcome outcome = MissingOutcome::Listed;
  std::vector<std::int64_t> missing;  // ascending
  long leftOut = 0;                   // numbers past the row limit
};
inline constexpr const char* kErrorInBookList = "Error in Book List";
inline constexpr const char* kProperRange = "Enter Proper Invoice No. Range";
inline constexpr const char* kNoMissingBills = "No Missing Bills found for the given range";

// The numbers from..upto (a from of 0 counts as 1) that no bill of `book`
// carries as its stored number (right-aligned in ten characters); listed
// into `x` four to a row when any is missing. Nothing is printed for the
// other outcomes.
MissingRun printMissingBills(Session& session, report::xmlobj& x, const std::string& book,
                             const std::string& bookName, std::int64_t from, std::int64_t upto,
                             long lastRow = report::kLastRow);

// ---- the rate log

struct RateLogRow {
  std::string date, billNo, billDate, oldRate, newRate, product, book, user, party;
};
// The grid's headings, in order.
const std::vector<std::string>& rateLogHeadings();
// The logged rate changes saved from..to (yyyymmdd), by date, the book's
// name, then bill number. The log table is opened for the query when it is
// not open.
std::vector<RateLogRow> rateLog(Session& session, const std::string& from, const std::string& to);

}  // namespace orv::programs::registers
