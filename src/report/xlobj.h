#pragma once
// `xlobj`: the spreadsheet writer of the print templates and of the few
// screens that build a workbook cell by cell. It works on a workbook file of
// our own making in the Office Open XML format (.xlsx): `openfile` opens a
// file (a copy of a template, or a new empty file), the operations change
// its first sheet (values, formulas, fonts, alignment, merges, borders,
// colours, widths, heights, page breaks, page setup, panes, print titles,
// named cells) on the active sheet, which `selectsheet` chooses, `save` writes it back and `xlvisible` saves it and opens it
// through the session's ui.
//
// Ranges are A1 texts ("B3", "A1:C4", as rgen builds them); a row operation
// also takes row numbers ("3", "1:8") and a column operation column letters
// or numbers ("C", "2:4"). Formulas are written in A1 notation.
// One object per screen; not shared between threads.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/value.h"
#include "lib/session.h"
#include "report/report_state.h"
#include "report/xmlobj.h"

namespace orv::report {

class xlobj {
 public:
  xlobj(Session& session, const CompanyHeading& heading, ReportState* state = nullptr);
  xlobj(Session& session, const data::CompanyGlobals& company, ReportState* state = nullptr);
  ~xlobj();

  // ---- properties (page and pgorient are copied at construction)
  long page = 9;       // paper size number (9 A4)
  long pgorient = 1;   // 1 portrait, 2 landscape
  long nocolums = 26;
  long colhdngrows = 1;
  long endrow = 44;    // no effect

  // ---- the writer's own state
  long LastAddCol = 0, CurSelCol = 0;
  long FirstPage = 1;
  long pgtype = 9, pgportland = 1;
  std::string XlsName;
  // Report-head layout of pg_head and pg_line, sized by pg_varclear.
  Array1<double> colwidth{"colwidth"};
  Array1<double> orient1{"orient1"}, orient2{"orient2"}, orient3{"orient3"}, orient4{"orient4"};
  Array1<engine::Value> xlsline1{"xlsline1"}, xlsline2{"xlsline2"}, xlsline3{"xlsline3"},
      xlsline4{"xlsline4"}, xlsline5{"xlsline5"};

  // Titles, headings, nocols, nolnprint and the current row (LastAddRow,
  // CurSelRow) are shared with the workbook writer.
  ReportState& state() { return *state_; }

  // Opens the file as the workbook: an existing .xlsx is read, a missing or
  // empty file becomes a new empty workbook. On failure shows "Error Opening
  // Excell File", "Error Creating Excell File" or "Error In File" for 2
  // seconds and returns false, keeping the earlier workbook.
  bool openfile(const std::string& file);
  void newline();
  // Writes a value into the first cell of the range on the active sheet:
  // a number, a logical, a date (day/month/year text) or a text. A text is
  // always stored as a text, even one beginning with "=": values come from
  // data and never become formulas.
  void setvalue(std::string_view range, const engine::Value& value);
  // Writes a formula of the report's or template's own, in A1 notation,
  // with or without the leading "=".
  void setformula(std::string_view range, std::string_view formula);
  // What the first cell of the range on the active sheet holds: a number's
  // or a text's stored text, a formula with its "=", "" for no cell.
  std::string celltext(std::string_view range);
  // Whether that cell holds a formula.
  bool isformula(std::string_view range);
  // celltext of the cell a defined name refers to, on its own sheet.
  // Throws std::out_of_range when the name is not defined.
  std::string namedtext(std::string_view name);
  // Makes the sheet of that name (letter case ignored) the active sheet,
  // which the cell operations change; false when there is none.
  [[nodiscard]] bool selectsheet(std::string_view name);
  // Makes the named sheet the active and the only selected sheet, so that
  // printing the workbook's selection prints it alone; with `hideOthers`
  // every other sheet is hidden too, for converters that print every
  // visible sheet. Throws std::out_of_range when there is no such sheet.
  void printsheet(std::string_view name, bool hideOthers = false);
  void formatcell(std::string_view name = "Arial", double size = 10, bool bold = false,
                  bool italic = false, bool strike = false, bool super = false,
                  bool sub = false);
  void mergecell(std::string_view range);
  // A page break above the row.
  void pagebreak(std::string_view rows);
  void pageformat();
  void colwidths(std::string_view columns, double width);  // character units
  void rowheights(std::string_view rows, double height);   // points
  // Hides the rows ("13:212") of the active sheet: they neither show nor print.
  void hiderows(std::string_view rows);
  void settitle(std::string_view rows);                    // "$1:$8"
  void setpane(long rows, long columns);
  void setsplit(std::string_view range);
  void selerange(std::string_view range);
  void bdr_medium(std::string_view range);
  void bdr_hairline(std::string_view range);
  void bdr_thick(std::string_view range);
  void bdr_thin(std::string_view range);
  void sethleft(std::string_view range);
  void sethright(std::string_view range);
  void sethcentre(std::string_view range);
  void setvtop(std::string_view range);
  void setvbott(std::string_view range);
  void setvcentre(std::string_view range);
  void cforecolor(std::string_view range, long red, long green, long blue);
  void cbackcolor(std::string_view range, long red, long green, long blue);
  void corient(std::string_view range, long degrees);
  std::string rgen(long leftcol = 0, long toprow = 0, long rightcol = 0, long bottomrow = 0) const;
  std::string colno(long n) const;
  void pg_head();
  void pg_line();
  void pg_varclear();

  // Fills the cell a defined name of the workbook refers to, on the sheet
  // the name's reference gives (the active sheet when it gives none); names
  // match without regard to letter case, and the active sheet stays as it
  // was. Throws std::out_of_range naming the name when it is not defined.
  void setnamed(std::string_view name, const engine::Value& value);
  // Whether the workbook defines the name (letter case ignored).
  bool hasname(std::string_view name);
  // The reference a defined name holds ("sheet1!$13:$212"); "" when the
  // workbook does not define it.
  std::string namedrange(std::string_view name) { return namedReference(name); }
  // Writes the workbook to XlsName. Throws std::runtime_error on failure.
  void save();
  // Saves and opens the workbook in the desktop's spreadsheet program.
  void xlvisible();

 private:
  class Book;
  Book& book();
  bool fail(const char* message);
  std::string namedReference(std::string_view name);
  CompanyHeading heading() const;

  Session& session_;
  CompanyHeading ownHeading_;
  const data::CompanyGlobals* company_ = nullptr;
  ReportState ownState_;
  ReportState* state_;
  std::unique_ptr<Book> book_;
};

}  // namespace orv::report
