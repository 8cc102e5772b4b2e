#pragma once
// SIM activations (`tasch`): the three sheet imports of the activation
// screen (activations, retailers, POS dates), the refill of sold-to
// accounts from the sales serial rows, the edit and delete of one row, the
// list of a period and the activation report.
//
// Every write is one unit under the table's lock, behind the rights of the
// menu `actilog`; keys are drawn under that lock, so two seats importing at
// once never share one. Sheet values are compared as values, never put
// into a query.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/date.h"
#include "lib/session.h"
#include "report/workbook_reader.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

inline constexpr const char* kActivationMenu = "actilog";
inline constexpr const char* kChangeDateFormat = "Change Date Format in Excel File";
inline constexpr const char* kImportThisData = "Import This Data";
inline constexpr const char* kUpdateFromSalesQuestion = "Are You Sure, Update Data, Old Changes will be lost";
inline constexpr const char* kNoTransactionFound = "No Transaction Found";

// A sheet's date cell: read as text of up to 8 characters, its leading
// number v a serial day: 1 January 1900 + v - 2. A date on or before
// 1 January 1900 (v <= 2, an empty cell, a text date) gives the empty date,
// which refuses the sheet.
Date sheetDate(const report::CellRead& cell);

struct StagedActivation {
  long row = 0;
  std::int64_t mdnno = 0;
  Date doa;
};
struct StagedRetailer {
  long row = 0;
  std::int64_t mdnno = 0;
  std::string retailer, city;  // cut to 60 and 30
};
struct StagedPos {
  long row = 0;
  std::int64_t mdnno = 0;
  Date pos;
  std::string profile, docu;  // cut to 20 and 20
};

// A sheet read into its staging rows, or why it was refused (`refusal`
// names the file or the row; kChangeDateFormat for a bad date).
template <class Row>
struct StagedSheet {
  std::vector<Row> rows;
  std::string refusal;
  bool refused() const { return !refusal.empty(); }
};

// The first worksheet of each kind of sheet; only rows whose mobile number
// (B, B, I) reads as a number other than zero go on, and such a number must
// be whole and of at most 15 digits.
StagedSheet<StagedActivation> readActivationSheet(const std::filesystem::path& file);
StagedSheet<StagedRetailer> readRetailerSheet(const std::filesystem::path& file);
StagedSheet<StagedPos> readPosSheet(const std::filesystem::path& file);

struct ActivationWrite {
  bool written = false;  // false: refused by the rights or the data (a message was shown)
  long added = 0, updated = 0;
};

// Appends the staged activations whose number `tasch` does not hold yet
// (a number twice in the sheet: the first), each with the next key and the
// party of its sale as sold-to and scheme-to.
ActivationWrite importActivations(Session& session, const std::vector<StagedActivation>& rows);
// Retailer and city of the held numbers; no row is added.
ActivationWrite importRetailers(Session& session, const std::vector<StagedRetailer>& rows);
// POS date, profile, document and ageing (POS minus activation, days) of
// the held numbers; no row is added. Refused whole when an ageing does not
// fit its four places.
ActivationWrite importPos(Session& session, const std::vector<StagedPos>& rows);
// For the rows activated from..to: sold-to := the party of the sale (empty
// when none); scheme-to follows when it equalled sold-to.
ActivationWrite updateFromSales(Session& session, const Date& from, const Date& to);

// The party (`mas` code) to which the dealer sold the SIM of that number:
// the first serial whose text is the number's digits, then the first sales
// serial row of it; "" when none.
std::string soldToOf(Session& session, std::int64_t mdnno);

struct ActivationEdit {
  std::string retailer, city, sold, schto;
};
// Writes the edited fields into the row of key `unq`, locked and read again.
bool saveActivation(Session& session, const std::string& unq, const ActivationEdit& edit);
// Deletes the row of key `unq`, locked and read again.
bool deleteActivation(Session& session, const std::string& unq);

enum class ActivationSort { Ageing, Activation, Retailer };
struct ActivationRow {
  std::string retailer, city, profile, docu;
  std::int64_t mdnno = 0;
  Date doa, pos;
  long ageing = 0;
  std::string unq, sold, schto;
};
// The rows activated from..to (both included), sorted by the 4-character
// right-aligned ageing text, the activation date or the retailer.
std::vector<ActivationRow> activationList(Session& session, const Date& from, const Date& to,
                                          ActivationSort sort);

enum class AgeingTest { AtMost = 1, AtLeast = 2, Equal = 3 };
struct ActivationReportOptions {
  Date from, to;
  bool bySold = false, bySchto = false;
  std::string sold, schto;  // account codes
  long ageing = 999;
  AgeingTest test = AgeingTest::AtMost;
};
// The activation list as a report workbook; the rows listed (0: nothing
// written, the caller says kNoTransactionFound).
long printActivationReport(Session& session, report::xmlobj& x, const ActivationReportOptions& o);

}  // namespace orv::programs::registers
