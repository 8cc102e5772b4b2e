/*
 * Places report cells in an in-memory workbook and writes that workbook out as spreadsheet files.
 * The screen fills ReportState with headings, values and styles; pg_head and writeLines walk those
 * arrays and pass each cell to setvalue, which settles its type, text and style, while newline
 * moves the current row and decides on page breaks. pg_varclear has to come before the cells, as
 * it empties both the state and the cell table and copies the page setup from the properties.
 * xmlshow then adds row count, breaks and column widths through finish, writes the file or files
 * and opens the .xlsx.
 */
#include "report/xmlobj.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/number.h"
#include "lib/date.h"
#include "lib/files.h"
#include "report/cell_reference.h"
#include "report/column_fit.h"
#include "report/workbook_xlsx.h"

namespace orv::report {

// ---- report state

namespace {
// Picks one of several numbered members, counting from 1: xmlrow(5) returns the fifth array and
// xmlrow(6) throws std::out_of_range with the text "xmlrow6". The list holds pointers, so the
// reference returned is to the member itself.
template <typename A>
A& pick(int k, std::initializer_list<A*> arrays, const char* name) {
  if (k < 1 || static_cast<std::size_t>(k) > arrays.size()) {
    throw std::out_of_range(std::string(name) + std::to_string(k));
  }
  return **(arrays.begin() + (k - 1));
}
}  // namespace

Array1<std::string>& ReportState::colhdng(int k) {
  return pick(k, {&colhdng1, &colhdng2, &colhdng3, &colhdng4}, "colhdng");
}
Array1<std::string>& ReportState::colhdngs(int k) {
  return pick(k, {&colhdngs1, &colhdngs2, &colhdngs3, &colhdngs4}, "colhdngs");
}
Array1<engine::Value>& ReportState::xmlrow(int k) {
  return pick(k, {&xmlrow1, &xmlrow2, &xmlrow3, &xmlrow4, &xmlrow5}, "xmlrow");
}
Array1<std::string>& ReportState::xmlrows(int k) {
  return pick(k, {&xmlrows1, &xmlrows2, &xmlrows3, &xmlrows4, &xmlrows5}, "xmlrows");
}

// Row 1 is already the current row and counts as the first line of the page. The line limit is
// copied into the state, so a later change to the writer's pagelmt has no effect before the next
// reset.
void ReportState::reset(long columns, long lineLimit) {
  lastaddrow = 1;
  curselrow = 0;
  nolns = 1;
  pagelmt = lineLimit;
  nocols = columns;
  hdng = hdng1 = hdng2 = hdng3 = hdng4 = hdng5 = hdng6 = "";
  // A negative count becomes 0 here; cast as it is, it would turn into an enormous size.
  auto n = static_cast<std::size_t>(std::max(columns, 0L));
  for (int k = 1; k <= 4; ++k) {
    colhdng(k).reset(n);
    colhdngs(k).reset(n);
  }
  for (int k = 1; k <= 5; ++k) {
    xmlrow(k).reset(n);
    xmlrows(k).reset(n);
  }
  colidx.clear();
  rowbrk.clear();
  rowbrkno = 0;
  colbrk.clear();
  colbrkno = 0;
  xmlName.clear();
  xlsxName.clear();
}

// ---- xmlobj

namespace {

constexpr std::size_t kMaxCellText = 200;

// Strips spaces only, not tabs or line ends. The result is a view into the caller's characters.
std::string_view trimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The first `limit` characters of UTF-8 text (a character is never split).
std::string firstChars(std::string text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a character; any other starts one. With a limit of 2,
    // "aéb" is cut at the byte that starts "b", which keeps both bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == limit) {
        text.resize(i);
        break;
      }
      ++chars;
    }
  }
  return text;
}

// A number as a cell holds it: rounded to four decimals in at most fifteen
// characters; a large integer part leaves room for fewer decimals. A number
// too large even for that is written whole rather than lost.
// printf's "%.*f" text of `v` (to_chars with a precision is specified to
// give it), without printf's cost: a report places a number per cell.
std::string fixedText(double v, int decimals) {
  // Large enough that the result needs no error check: the largest double has 309 digits before
  // the point, and the callers ask for at most four after it.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

std::string cellNumber(double v) {
  for (int decimals = 4; decimals >= 0; --decimals) {
    double r = engine::roundHalfAway(v, decimals);
    if (r == 0) r = 0;  // no "-0.0000"
    std::string text = fixedText(r, decimals);
    if (text.size() <= 15) return text;
  }
  return fixedText(engine::roundHalfAway(v, 0), 0);
}

std::string heightText(double h) { return fixedText(h, 2); }

// Further columns spanned; -1 for none.
std::int32_t mergeOf(const engine::Value& merge) {
  // A number is rounded to the nearest whole count. Text may hold digits only, so a minus sign or
  // a decimal point throws.
  if (merge.isNumber()) return static_cast<std::int32_t>(std::lround(merge.asNumber()));
  std::string_view text = trimBlanks(merge.asText());
  if (text.empty()) return -1;
  std::int32_t n = 0;
  for (char c : text) {
    // The size check comes before the next digit is added, so n stays at 1000009 or below and
    // cannot overflow.
    if (c < '0' || c > '9' || n > 100000) {
      throw std::invalid_argument("cell merge \"" + std::string(text) + "\" is not a number");
    }
    n = n * 10 + (c - '0');
  }
  return n;
}

// A style-and-merge text: "Str_Colh2-B,2" -> style and merge text.
struct StyleMerge {
  std::string style;
  std::string merge;
};
// Only the first comma separates. In "A,2,3" the merge text is "2,3", which mergeOf then rejects.
StyleMerge splitStyle(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {std::string(trimBlanks(text)), {}};
  return {std::string(trimBlanks(text.substr(0, comma))),
          std::string(trimBlanks(text.substr(comma + 1)))};
}

bool blank(std::string_view s) { return trimBlanks(s).empty(); }

}  // namespace

// The heading is copied, so the caller's object need not outlive this one and later changes to it
// are not seen. A shared `state` is reset here, which clears whatever another writer had put in
// it.
xmlobj::xmlobj(Session& session, const CompanyHeading& heading, ReportState* state)
    : keepxml(reportFiles(session).keepXml), session_(session), ownHeading_(heading), heading_(&ownHeading_),
      state_(state ? state : &ownState_) {
  state_->reset(nocolums, pagelmt);
}

// Keeps a pointer to the company, which must outlive this object. Its particulars are fetched at
// each pg_head, so changes made before that call show up.
xmlobj::xmlobj(Session& session, const data::CompanyGlobals& company, ReportState* state)
    : keepxml(reportFiles(session).keepXml), session_(session), company_(&company),
      state_(state ? state : &ownState_) {
  state_->reset(nocolums, pagelmt);
}

void xmlobj::setvalue(long row, long col, const engine::Value& data, std::string_view style,
                      const engine::Value& merge, const std::optional<engine::Value>& height,
                      std::string_view name) {
  Cell cell;
  cell.row = static_cast<std::int32_t>(row);
  cell.column = static_cast<std::int32_t>(col);
  cell.merge = mergeOf(merge);

  std::string h;
  // ignore_rowheight wins over any height passed in. An omitted height and an empty text differ:
  // the first gives "13", the second no explicit height.
  if (ignore_rowheight) h.clear();
  else if (!height) h = "13";
  else if (height->isNumber()) h = heightText(height->asNumber());
  else h = height->asText();
  cell.height = book_.pool.intern(h);

  if (row >= pagetitle_f && row <= pagetitle_t) name = "Print_Titles";
  cell.name = book_.pool.intern(name);

  std::string_view st = style;
  // The test is on the unrounded value: 0.00001 stays a number cell showing "0.0000", while an
  // exact zero goes to the text branch and gets a text style. "Footer" is a placeholder that
  // becomes a different real style in each branch.
  if (data.isNumber() && data.asNumber() != 0) {
    cell.type = CellType::Number;
    cell.value = cellNumber(data.asNumber());
    if (st.empty()) st = "No_Cell1";
    else if (st == "Footer") st = "No_Colh1-B";
  } else {
    cell.type = CellType::String;
    switch (data.kind()) {
      case engine::Value::Kind::Number: break;  // zero shows as an empty cell
      case engine::Value::Kind::Logical: cell.value = data.asLogical() ? "Yes" : "No"; break;
      case engine::Value::Kind::Date: {
        // An empty date leaves the cell's value empty, but the cell is still placed with its
        // style.
        Date d = Date::fromStored(data.asText());
        if (!d.empty()) cell.value = d.display();
        break;
      }
      case engine::Value::Kind::Text: cell.value = firstChars(data.asText(), kMaxCellText); break;
    }
    if (st.empty()) st = "Str_Cell1";
    else if (st == "Footer") st = "Str_Colh2-B";
  }
  cell.style = book_.pool.intern(st);
  book_.cells.push_back(std::move(cell));
}

// With pagelmt 50 and sh 7, page 1 has a limit of 57. The count starts at 1, so the 57th call
// makes it 58 and puts the break after row 57.
void xmlobj::newline() {
  ReportState& s = *state_;
  ++s.lastaddrow;
  ++s.nolns;
  s.curselrow = s.lastaddrow;
  // rowbrkno stays 0 while addpgbreak is off, so the first page's limit then applies throughout.
  long limit = s.rowbrkno == 0 ? s.pagelmt + sh : s.pagelmt;
  if (s.nolns > limit) {
    rowbrk(s.lastaddrow - 1);
    // Needed here as well as in rowbrk, which returns before its own reset when addpgbreak is off.
    s.nolns = 0;
  }
}

void xmlobj::colbrk(long col) {
  ReportState& s = *state_;
  // Counts every break, even those beyond kMaxColumnBreaks that the list no longer takes.
  ++s.colbrkno;
  if (s.colbrk.size() < ReportState::kMaxColumnBreaks) s.colbrk.push_back(col);
}

void xmlobj::rowbrk(long row) {
  if (!addpgbreak) return;
  ReportState& s = *state_;
  // Besides counting, this tells newline that the first page is over. Breaks beyond kMaxRowBreaks
  // are counted but not stored.
  ++s.rowbrkno;
  if (s.rowbrk.size() < ReportState::kMaxRowBreaks) s.rowbrk.push_back(row);
  s.nolns = 0;
}

std::string xmlobj::rgen(long lcol, long lrow, long rcol, long rrow) const {
  // The namespace is spelled out because the member hides the free function of the same name;
  // without it the call would find this method again.
  return report::rgen(lcol, lrow, rcol, rrow);
}

std::string xmlobj::colno(long n) const { return report::colno(n); }

void xmlobj::pg_head() {
  ReportState& s = *state_;
  CompanyHeading h = company_ ? CompanyHeading{company_->compname, company_->compadd1,
                                               company_->compadd2, company_->compcity}
                              : *heading_;
  // Further columns beside the first, so a title in column 1 of a 26-column report spans 25 more
  // and covers its full width.
  const engine::Value wide(static_cast<double>(s.nocols - 1));
  // An empty text, not an omitted height, so head rows get no explicit height instead of "13".
  const engine::Value noHeight{std::string()};
  auto titleRow = [&](const std::string& text, std::string_view style) {
    setvalue(s.lastaddrow, 1, engine::Value(text), style, wide, noHeight, "Print_Titles");
    newline();
  };
  titleRow(h.compname, "Str_Comp");
  titleRow(std::string(trimBlanks(h.compadd1)) + " " + std::string(trimBlanks(h.compadd2)),
           "Str_Head1");
  titleRow(h.compcity, "Str_Head1");
  newline();
  // Blank headings take no row, so the number of rows the head fills depends on the texts the
  // screen set.
  if (!blank(s.hdng)) titleRow(s.hdng, "Str_Head1");
  for (const std::string* sub : {&s.hdng1, &s.hdng2, &s.hdng3, &s.hdng4, &s.hdng5, &s.hdng6}) {
    if (!blank(*sub)) titleRow(*sub, "Str_Head2");
  }
  const long rows = std::clamp(colhdngrows, 0L, 4L);
  for (int k = 1; k <= rows; ++k) {
    auto& texts = s.colhdng(k);
    auto& styles = s.colhdngs(k);
    for (long c = 1; c <= s.nocols; ++c) {
      StyleMerge sm = splitStyle(styles[c]);
      if (sm.style.empty()) sm.style = "Str_Colh2-B";
      const std::string& text = texts[c];
      const engine::Value merge{sm.merge};
      setvalue(s.lastaddrow, c, engine::Value(blank(text) ? std::string() : text), sm.style,
               merge, noHeight, "Print_Titles");
      std::int32_t m = mergeOf(merge);
      // Skips the columns the merged cell covers: a merge of 2 at column 3 makes column 6 the next
      // one written.
      if (m > 0) c += m;
    }
    newline();
  }
}

// Shared by detail and total lines. Both take values from xmlrow, but totals take their styles
// from colhdngs, which has four arrays where xmlrows has five; hence the different upper limits.
void xmlobj::writeLines(bool totals) {
  ReportState& s = *state_;
  s.nocols = nocolums;
  const long lines = std::clamp(s.nolnprint, 0L, totals ? 4L : 5L);
  for (int k = 1; k <= lines; ++k) {
    auto& values = s.xmlrow(k);
    auto& styles = totals ? s.colhdngs(k) : s.xmlrows(k);
    for (long c = 1; c <= s.nocols; ++c) {
      StyleMerge sm = splitStyle(styles[c]);
      // setvalue replaces "Footer" with the number or text total style once it knows what the cell
      // holds.
      if (totals && sm.style.empty()) sm.style = "Footer";
      const engine::Value merge{sm.merge};
      setvalue(s.lastaddrow, c, values[c], sm.style, merge);
      std::int32_t m = mergeOf(merge);
      if (m > 0) c += m;
    }
    newline();
  }
}

void xmlobj::pg_line() { writeLines(false); }
void xmlobj::pg_ftline() { writeLines(true); }

void xmlobj::pg_varclear() {
  state_->reset(nocolums, pagelmt);
  // Drops all cells placed so far. The setup below is a snapshot, so setting one of these
  // properties later does not alter the current report.
  book_ = Workbook();
  PageSetup& p = book_.setup;
  p.columnCount = static_cast<int>(nocolums);
  p.firstPage = static_cast<int>(frstpg);
  p.activeColumn = static_cast<int>(ac);
  p.activeRow = static_cast<int>(ar);
  p.footer = ignorefooter ? std::string() : std::string(kPageFooter);
  p.footerMargin = fm;
  p.headerMargin = hm;
  p.header = hd;
  p.paperSize = static_cast<int>(page);
  p.orientation = pgorient;
  p.marginBottom = pmb;
  p.marginLeft = pml;
  p.marginRight = pmr;
  p.marginTop = pmt;
  p.splitHorizontal = static_cast<int>(sh);
  p.splitVertical = static_cast<int>(sv);
  p.scale = static_cast<int>(scale);
  // With the defaults this is "R1:R7". setvalue reads the same two properties for each cell, so
  // changing them in mid-report would make the cell names disagree with this range.
  p.printTitles = "R" + std::to_string(pagetitle_f) + ":R" + std::to_string(pagetitle_t);
}

Workbook xmlobj::finishedWorkbook() const {
  // Works on a copy, so cells can still be added to the report afterwards.
  Workbook book = book_;
  finish(book);
  return book;
}

void xmlobj::finish(Workbook& book) const {
  const ReportState& s = *state_;
  book.rowCount = s.lastaddrow;
  book.rowBreaks = s.rowbrk;
  // Emptied first because xmlshow runs this on book_ itself, and a second run would otherwise list
  // each width twice.
  book.columns.clear();
  for (long i = 1; i <= ColumnWidthTable::kEntries; ++i) {
    std::string column(trimBlanks(s.colidx(i, 1).asText()));
    // The list ends at the first entry without a column, so any entries after a gap are not read.
    if (column.empty()) break;
    book.columns.push_back({column, std::string(trimBlanks(s.colidx(i, 2).asText()))});
  }
  if (autofit) {
    // Fitted columns replace the widths the screen gave; columns without
    // text keep theirs.
    std::vector<double> fitted = fitColumnWidths(book);
    // Keyed by number so that column 2 sorts before column 10, as it would not as text. A column
    // listed twice keeps its later width.
    std::map<long, std::string> widths;
    for (const ColumnWidth& w : book.columns) widths[std::atol(w.column.c_str())] = w.width;
    for (std::size_t c = 1; c < fitted.size(); ++c) {
      if (fitted[c] > 0) widths[static_cast<long>(c)] = std::to_string(std::lround(fitted[c]));
    }
    book.columns.clear();
    for (auto& [c, w] : widths) book.columns.push_back({std::to_string(c), w});
  }
}

std::filesystem::path xmlobj::newWorkbookFile() const { return tmpxls(session_); }

std::string xmlobj::xmlshow() {
  finish(book_);
  if (!keepxml) {
    // The spreadsheet application's open-and-save step: the workbook as
    // .xlsx (columns already fitted when asked), written part by part
    // from the cells, never whole as text.
    const std::filesystem::path saved = tmpxlsx(session_);
    writeWorkbookXlsx(book_, saved);
    // Without an XML file both names point at the .xlsx, so a caller reading xmlName still gets a
    // file that exists.
    state_->xlsxName = state_->xmlName = saved.string();
    session_.ui().openDocument(state_->xlsxName);
    return state_->xmlName;
  }
  std::filesystem::path file = newWorkbookFile();
  state_->xmlName = file.string();
  // Spreadsheet programs read the XML file's cells but not its page setup;
  // the .xlsx beside it keeps all of it, so that is the file the desktop
  // opens and printing converts. The two are written at once, each reading
  // the finished workbook only.
  std::filesystem::path saved = file;
  saved.replace_extension(".xlsx");
  auto xlsx = std::async(std::launch::async, [&] { writeWorkbookXlsx(book_, saved); });
  try {
    writeWorkbookFile(book_, file);
  } catch (...) {
    // The other thread uses book_ and `saved` by reference, so it must finish before this method
    // is left. wait() rather than get() keeps an error of its own from replacing the one being
    // rethrown.
    xlsx.wait();
    throw;
  }
  // Rethrows a failure of the .xlsx writer, so xlsxName is set and the document opened only after
  // both files are written.
  xlsx.get();
  state_->xlsxName = saved.string();
  session_.ui().openDocument(state_->xlsxName);
  return state_->xmlName;
}

// Only a count of exactly 1 takes the singular: "Report stopped at row 65000; 1 row left out".
std::string rowLimitText(long lastRow, long leftOut, std::string_view one, std::string_view many) {
  return "Report stopped at row " + std::to_string(lastRow) + "; " + std::to_string(leftOut) + " " +
         std::string(leftOut == 1 ? one : many) + " left out";
}

}  // namespace orv::report
