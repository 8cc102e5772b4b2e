#pragma once
// `xmlobj`: the report writer every report screen places. A report is built
// in three stages:
//   1. pg_varclear() starts it: clears the report state and takes the page
//      setup from the properties below;
//   2. the screen fills the report state and calls pg_head, pg_line,
//      setvalue, newline, rowbrk and pg_ftline, which place cells in this
//      report's own cell table (in memory, so two seats never mix cells);
//   3. xmlshow() writes the workbook under a new unique name in the
//      installation's excel folder and opens it through the session's ui.
//
// One object per screen; not shared between threads. Properties keep their
// values from one report of a screen to the next.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/value.h"
#include "lib/session.h"
#include "report/report_state.h"
#include "report/workbook.h"

namespace orv::data {
struct CompanyGlobals;
}

namespace orv::report {

// The last workbook row any report writes. A report that reaches it writes
// no further lines of its list; it ends with one line of rowLimitText and
// tells the user the same, and its totals stay those of the whole list.
inline constexpr long kLastRow = 65000;
// "Report stopped at row 65000; 12 rows left out" (`one` and `many` name
// what was left out: "account", "accounts").
std::string rowLimitText(long lastRow, long leftOut, std::string_view one = "row", std::string_view many = "rows");

// The company particulars the report head shows.
struct CompanyHeading {
  std::string compname, compadd1, compadd2, compcity;
};

// Which files the report writers of a seat leave in the excel folder: the
// .xlsx, which the desktop opens, always; the XML 2003 file beside it only
// for a caller that reads it (it is over ten times the .xlsx's size).
struct ReportFiles {
  bool keepXml = false;
};
inline ReportFiles& reportFiles(Session& session) { return session.part<ReportFiles>(); }

class xmlobj {
 public:
  // `session` gives the installation folder (its excel folder receives the
  // workbooks) and the ui that opens them. The heading is read when pg_head
  // runs. `state` may be shared with another writer of the same screen;
  // when null the object keeps its own.
  xmlobj(Session& session, const CompanyHeading& heading, ReportState* state = nullptr);
  // The same with the heading of the open company.
  xmlobj(Session& session, const data::CompanyGlobals& company, ReportState* state = nullptr);

  // ---- properties (set before pg_varclear)
  long nocolums = 26;     // columns of the report and of the sheet
  long colhdngrows = 1;   // heading rows pg_head writes (above 4 counts as 4)
  long pagelmt = 50;      // lines per printed page for automatic breaks
  long sh = 7;            // rows above the frozen split; extra lines of page 1
  long sv = 0;            // columns left of a vertical split; 0 none
  long pagetitle_f = 1;   // first and last row repeated on every printed page
  long pagetitle_t = 7;
  long page = 9;          // paper size index (9 A4, 11 A5)
  std::string pgorient = "Portrait";  // or "Landscape"
  long frstpg = 1;        // number of the first printed page
  double pmt = 0.25, pmb = 0.25, pml = 0.25, pmr = 0.25;  // margins, inches
  double hm = 0.15;       // header margin, inches
  double fm = 0.15;       // footer margin, inches
  std::string hd;         // page header in the spreadsheet's codes ("&CText"), plain
  long scale = 100;       // print scale, per cent
  long ar = 1, ac = 1;    // active row and column of the lower pane
  bool ignore_rowheight = false;  // no row gets an explicit height
  bool addpgbreak = false;        // page breaks are recorded only when on
  bool ignorefooter = false;      // empty page footer
  bool autofit = false;           // columns fitted to their contents
  // The XML 2003 file is written beside the .xlsx (from reportFiles of the
  // session when the object is made).
  bool keepxml = false;
  long endrow = 44;       // kept for screens that set it; no effect
  std::string fd;         // likewise

  ReportState& state() { return *state_; }
  const ReportState& state() const { return *state_; }

  // ---- methods
  // Adds one cell; changes neither the current row nor the line count.
  // `merge`: further columns spanned (a number or text of digits; empty for
  // none). `height`: omitted gives "13", a number two decimals ("6.00"),
  // a text stays as given ("" no explicit height). `name` is replaced by
  // "Print_Titles" within the print-title rows. Zero numbers become empty
  // text cells; other numbers are written to four decimals. Throws
  // std::invalid_argument when merge is text that is not a number.
  void setvalue(long row, long col, const engine::Value& data, std::string_view style = {},
                const engine::Value& merge = engine::Value(),
                const std::optional<engine::Value>& height = std::nullopt,
                std::string_view name = {});
  // Moves to the next row and counts the line; may end a printed page.
  void newline();
  void colbrk(long col);
  // Records a page break after `row` when addpgbreak is on; else nothing.
  void rowbrk(long row);
  std::string rgen(long lcol = 0, long lrow = 0, long rcol = 0, long rrow = 0) const;
  std::string colno(long n) const;
  void pg_head();
  void pg_line();
  void pg_varclear();
  void pg_ftline();
  // Writes the workbook as .xlsx under a new unique name in the excel
  // folder (state().xlsxName) and opens it; with keepxml the XML 2003 file
  // too, under the same name with ".xls" (drawn by tmpxls). Returns the XML
  // file's full name when kept, else the .xlsx's (left in state().xmlName).
  // Throws engine::FileError when the excel folder or the name cannot be
  // made, std::runtime_error naming the file when it cannot be written.
  std::string xmlshow();

  // The cells placed so far and the setup taken at pg_varclear.
  const Workbook& workbook() const { return book_; }

  // The workbook xmlshow would write now, without writing it.
  Workbook finishedWorkbook() const;

 private:
  void writeLines(bool totals);
  void finish(Workbook& book) const;
  std::filesystem::path newWorkbookFile() const;

  Session& session_;
  CompanyHeading ownHeading_;
  const CompanyHeading* heading_ = nullptr;
  const data::CompanyGlobals* company_ = nullptr;
  ReportState ownState_;
  ReportState* state_;
  Workbook book_;
};

}  // namespace orv::report
