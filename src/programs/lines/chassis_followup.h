#pragma once
// The follow-up of the chassis sold in one vehicle sales book: the finance
// (financed amount, what the financier paid, when and by which cheque), the
// registration (RTO charge, what was paid to the office and when, the
// registration number and date) and the insurance (charge, date paid, cover
// note). One row of the work list `multidata` a line detail (chassis) of
// each bill; the screen `invauto_rto_covernote` shows, filters, edits and
// prints it, and every rule of it lives here so it is tested without the
// screen.
//
// Bill fields (finance, RTO, insurance) belong to the bill and so are shared
// by its rows: an edit on one row is copied to its sibling rows (applyEdit).
// The registration number and date belong to the vehicle record, one a row.
//
// The update writes only the fields that differ from what was loaded, each
// bill and vehicle re-read under its record lock; a field another seat
// changed since the load is left as that seat wrote it and the bill is
// named. Bills whose posted figures changed are posted again, all of it one
// unit of work.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/inv/side_receipts.h"
#include "report/xmlobj.h"

namespace orv::programs::lines {

// One row of `multidata`. Dates are yyyymmdd, blank when empty.
struct ChassisRow {
  std::string unq, eunq, erunq;
  std::string f_mas, masname, mascity;
  std::string hypname, f_mhyp;
  Amount hypamt, hyprec;
  std::string hypdate, hypchq;
  Amount netamt, rtoamt, rtopaid;
  std::string rtodate;
  std::string regno, regdate;
  std::string f_mbatch, chessis, engineno;
  Amount insuramt;
  std::string inspaid, covernote;
  std::string bn, bndt, date, challan;
  // Dated on or before the inventory lock date: shown, never edited.
  bool locked = false;
};

// How a field of the row is typed and checked.
enum class ChassisFieldKind { Text, Amount, Date };

struct ChassisField {
  const char* name;     // the field of `multidata`
  const char* heading;  // the grid heading; blank for a hidden field
  ChassisFieldKind kind;
  int width;            // text: characters; amount: N width (two decimals)
  bool ofBill;          // a field of the bill, shared by its rows
};

// Every field of `multidata`, in its order.
const std::vector<ChassisField>& chassisFields();
// The field named `name`; std::invalid_argument for an unknown one.
const ChassisField& chassisField(std::string_view name);

// The field's value as the grid shows it: amounts as "1234.50" (blank for
// 0), dates as dd/mm/yyyy (blank when empty), text as it is.
std::string shownValue(const ChassisRow& row, std::string_view field);
// Stores the text `typed` into the field when it fits (amount within its N
// width to two decimals, a real day or blank, text within its width);
// false and nothing changed otherwise. Hidden and unknown fields: false.
bool setTyped(ChassisRow& row, std::string_view field, std::string_view typed);

// ---- layouts, filters, totals and headings

enum class ChassisLayout { Default, Financier, Rto, Insurance };

// The visible columns of a layout in their order (the layout's own first,
// then the rest in the default order), and its editable ones.
std::vector<std::string> layoutColumns(ChassisLayout layout);
std::vector<std::string> editableColumns(ChassisLayout layout);

// The option chosen on a filter page, by its place in the page's list
// (the last, "All", is preselected): Financier 0..3, Rto 0..5, Insurance
// 0..5. The default layout keeps every row.
struct ChassisFilter {
  ChassisLayout layout = ChassisLayout::Default;
  int option = 0;
  std::string financier;  // the chosen financier's code (Financier page)
};
// The options' captions of a page, in order.
std::vector<std::string> filterOptions(ChassisLayout page);
int allOption(ChassisLayout page);
bool keeps(const ChassisFilter& filter, const ChassisRow& row);

struct ChassisTotals {
  Amount hypamt, hyprec, rtoamt, rtopaid, insuramt, inspaidAmt;
  int hypamtRows = 0, hyprecRows = 0, rtoamtRows = 0, rtopaidRows = 0, insuramtRows = 0, inspaidRows = 0;
};
// Over the rows the filter keeps.
ChassisTotals chassisTotals(const std::vector<ChassisRow>& rows, const ChassisFilter& filter);

// The print heading: lead text, option text and the date part
// (" Complete Book", or " From dd/mm/yyyy To dd/mm/yyyy").
std::string chassisHeading(const ChassisFilter& filter, const std::string& financierName, bool completeBook,
                           const std::string& from, const std::string& to);

// ---- load

struct ChassisQuery {
  std::string book;
  bool completeBook = true;
  std::string from, to;  // yyyymmdd, used when not the complete book
};

// The rows of the book's bills of every branch (in the period unless the
// complete book), in order of date and bill number, lines by key, details
// by line. A bill whose financier is blank takes the party's, stored on the
// bill under its record lock (one unit), whether or not it has chassis.
std::vector<ChassisRow> loadChassisRows(Session& session, const inv::DocumentContext& context,
                                        const ChassisQuery& query);

// Types `typed` into the field of rows[index]; a bill field is copied to
// every row of the same bill. False (nothing changed) when refused: the
// value does not fit, the field is not editable in any layout, the row is
// locked.
bool applyEdit(std::vector<ChassisRow>& rows, std::size_t index, std::string_view field, std::string_view typed);

// ---- update

struct ChassisUpdate {
  bool written = false;          // the unit committed (something may have been written)
  int billsWritten = 0, vehiclesWritten = 0, billsPosted = 0;
  std::vector<std::string> keptByOtherSeat;  // bill numbers with a field another seat changed
  std::vector<std::string> missing;          // bill numbers no longer stored
  std::string refusal;           // rights, a posting refused, a cancelled lock: nothing written
};

// Writes the fields of `edited` that differ from `loaded` (the same rows
// in the same order, as loadChassisRows gave them). The edit right ("146")
// of the context's menu id is checked again; bills on or before the lock
// date are left alone.
ChassisUpdate updateChassisRows(Session& session, const inv::DocumentContext& context,
                                const std::vector<ChassisRow>& loaded, const std::vector<ChassisRow>& edited);

// The message naming the bills another seat changed; blank when none.
std::string keptMessage(const ChassisUpdate& update);

// ---- print

// Fills `xmlobj` (portrait, six title rows repeated and frozen) with one
// line a row the filter keeps, under the visible columns in grid order
// (`field` of `multidata` and width on screen; the heading is the field's):
// the first `count` of them, those past the grid printed empty. Numbers as
// numbers (0 empty), dates dd/mm/yyyy.
void printChassisRows(report::xmlobj& xmlobj, const std::string& heading,
                      const std::vector<inv::PrintColumn>& columns, long count, const std::vector<ChassisRow>& rows,
                      const ChassisFilter& filter);

}  // namespace orv::programs::lines
