#include "report/workbook_xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

#include "lib/in_parts.h"
#include "report/cell_reference.h"

namespace orv::report {
namespace {

constexpr const char* kSheetName = "ORV Report";
constexpr double kDefaultColumnPoints = 48;  // an unset column, 64 pixels
// The advance of a digit of Arial 10 (and of the metric-compatible
// Liberation Sans) in points: 1139/2048 of the size. LibreOffice draws a
// column of w units w digits wide; Excel adds a few pixels of padding.
constexpr double kDigitPoints = 10.0 * 1139.0 / 2048.0;

std::string_view trimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string decimals(double v, int places) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

std::string attr(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + escapeXml(value) + "\"";
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Paper width and height in points by the spreadsheet's paper size index.
std::pair<double, double> paperPoints(int index) {
  switch (index) {
    case 1: return {612, 792};     // letter
    case 5: return {612, 1008};    // legal
    case 8: return {842, 1191};    // A3
    case 11: return {420, 595};    // A5
    default: return {595, 842};    // A4
  }
}

// ---- styles

// The parts of styles.xml, each kept once; a catalogue style becomes one
// cell format (xf) pointing at its font, fill, border and number format.
class StyleSheet {
 public:
  StyleSheet() {
    fonts_.push_back("<font><sz val=\"10\"/><name val=\"Arial\"/></font>");
    fills_.push_back("<fill><patternFill patternType=\"none\"/></fill>");
    fills_.push_back("<fill><patternFill patternType=\"gray125\"/></fill>");
    borders_.push_back("<border><left/><right/><top/><bottom/><diagonal/></border>");
    xfs_.push_back(
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyAlignment=\"1\"><alignment vertical=\"top\"/></xf>");
  }

  // The xf number of a catalogue style.
  int add(const CellStyle& s) {
    std::string xf = "<xf numFmtId=\"" + std::to_string(numberFormat(s.nfrmt)) + "\" fontId=\"" +
                     std::to_string(font(s)) + "\" fillId=\"" + std::to_string(fill(s)) +
                     "\" borderId=\"" + std::to_string(border(s)) +
                     "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" "
                     "applyBorder=\"1\" applyAlignment=\"1\">" +
                     alignment(s) + "</xf>";
    xfs_.push_back(xf);
    return static_cast<int>(xfs_.size() - 1);
  }

  std::string xml() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!formats_.empty()) {
      out += "<numFmts count=\"" + std::to_string(formats_.size()) + "\">";
      for (const auto& [code, id] : formats_) {
        out += "<numFmt numFmtId=\"" + std::to_string(id) + "\"" + attr("formatCode", code) + "/>";
      }
      out += "</numFmts>";
    }
    auto list = [&](const char* tag, const std::vector<std::string>& items) {
      out += "<" + std::string(tag) + " count=\"" + std::to_string(items.size()) + "\">";
      for (const auto& i : items) out += i;
      out += "</" + std::string(tag) + ">";
    };
    list("fonts", fonts_);
    list("fills", fills_);
    list("borders", borders_);
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    list("cellXfs", xfs_);
    out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    out += "</styleSheet>";
    return out;
  }

 private:
  static int indexOf(std::vector<std::string>& items, const std::string& item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) return static_cast<int>(it - items.begin());
    items.push_back(item);
    return static_cast<int>(items.size() - 1);
  }

  int numberFormat(std::string_view format) {
    format = trimBlanks(format);
    if (format.empty()) return 0;
    if (format == "@") return 49;
    if (format == "Fixed") return 2;  // the built-in "0.00"
    auto it = formats_.find(std::string(format));
    if (it != formats_.end()) return it->second;
    int id = 164 + static_cast<int>(formats_.size());
    formats_.emplace(std::string(format), id);
    return id;
  }

  static std::string colour(std::string_view rgb) {
    std::string t(trimBlanks(rgb));
    if (!t.empty() && t[0] == '#') t.erase(0, 1);
    return "FF" + t;
  }

  int font(const CellStyle& s) {
    std::string f = "<font>";
    if (!trimBlanks(s.bold).empty()) f += "<b/>";
    if (!trimBlanks(s.italic).empty()) f += "<i/>";
    if (!trimBlanks(s.strike).empty()) f += "<strike/>";
    if (!trimBlanks(s.UND).empty()) f += "<u/>";
    if (!trimBlanks(s.vAlign).empty()) f += "<vertAlign" + attr("val", lower(trimBlanks(s.vAlign))) + "/>";
    f += "<sz val=\"" + std::string(trimBlanks(s.size).empty() ? "10" : trimBlanks(s.size)) + "\"/>";
    if (!trimBlanks(s.ftclr).empty()) f += "<color rgb=\"" + colour(s.ftclr) + "\"/>";
    f += "<name" + attr("val", trimBlanks(s.fontnm).empty() ? "Arial" : trimBlanks(s.fontnm)) + "/>";
    f += "</font>";
    return indexOf(fonts_, f);
  }

  int fill(const CellStyle& s) {
    if (trimBlanks(s.inclr).empty() && trimBlanks(s.inpat).empty()) return 0;
    std::string pattern = lower(trimBlanks(s.inpat));
    if (pattern.empty()) pattern = "solid";
    std::string f = "<fill><patternFill patternType=\"" + pattern + "\">";
    // A pattern draws its pattern colour over the cell colour.
    std::string fg(trimBlanks(pattern == "solid" ? s.inclr : s.inpatclr));
    if (!fg.empty()) f += "<fgColor rgb=\"" + colour(fg) + "\"/>";
    if (pattern != "solid" && !trimBlanks(s.inclr).empty()) f += "<bgColor rgb=\"" + colour(s.inclr) + "\"/>";
    f += "</patternFill></fill>";
    return indexOf(fills_, f);
  }

  // XML 2003 weights 0 to 3 are hairline, thin, medium and thick lines.
  static std::string side(const char* tag, std::string_view present, std::string_view style,
                          std::string_view weight) {
    if (trimBlanks(present).empty()) return "<" + std::string(tag) + "/>";
    std::string w(trimBlanks(weight));
    if (w.empty()) w = "2";
    std::string line = w == "0" ? "hair" : w == "1" ? "thin" : w == "3" ? "thick" : "medium";
    std::string st(trimBlanks(style));
    if (st == "Dash") line = "dashed";
    else if (st == "Dot") line = "dotted";
    else if (st == "Double") line = "double";
    return "<" + std::string(tag) + " style=\"" + line + "\"><color rgb=\"FF000000\"/></" + tag + ">";
  }

  int border(const CellStyle& s) {
    std::string b = "<border>" + side("left", s.bl, s.bls, s.blw) + side("right", s.br, s.brs, s.brw) +
                    side("top", s.bt, s.bts, s.btw) + side("bottom", s.bb, s.bbs, s.bbw) +
                    "<diagonal/></border>";
    return indexOf(borders_, b);
  }

  static std::string alignment(const CellStyle& s) {
    std::string a;
    if (!trimBlanks(s.alH).empty()) a += attr("horizontal", lower(trimBlanks(s.alH)));
    std::string v = lower(trimBlanks(s.alV));
    a += attr("vertical", v.empty() ? "top" : v);
    if (!trimBlanks(s.WT).empty()) a += " wrapText=\"1\"";
    if (!trimBlanks(s.rotate).empty()) a += attr("textRotation", trimBlanks(s.rotate));
    if (!trimBlanks(s.idnt).empty()) a += attr("indent", trimBlanks(s.idnt));
    return "<alignment" + a + "/>";
  }

  std::vector<std::string> fonts_, fills_, borders_, xfs_;
  std::map<std::string, int> formats_;
};

// ---- the sheet

// "R1:R7" as the rows 1 and 7; {0, 0} when it holds none.
std::pair<long, long> titleRows(std::string_view range) {
  long first = 0, last = 0;
  std::size_t colon = range.find(':');
  auto rowOf = [](std::string_view part) {
    std::size_t d = part.find_first_of("0123456789");
    return d == std::string_view::npos ? 0L : std::atol(std::string(part.substr(d)).c_str());
  };
  first = rowOf(range.substr(0, colon));
  last = colon == std::string_view::npos ? first : rowOf(range.substr(colon + 1));
  if (first < 1 || last < first) return {0, 0};
  return {first, last};
}

std::string sheetView(const PageSetup& p) {
  std::string v = "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">";
  const int rows = std::max(p.splitHorizontal, 0);
  const int cols = std::max(p.splitVertical, 0);
  const std::string active =
      colno(std::max(p.activeColumn, 1)) + std::to_string(std::max(p.activeRow, 1));
  if (rows > 0 || cols > 0) {
    const char* pane = rows > 0 && cols > 0 ? "bottomRight" : rows > 0 ? "bottomLeft" : "topRight";
    v += "<pane";
    if (cols > 0) v += " xSplit=\"" + std::to_string(cols) + "\"";
    if (rows > 0) v += " ySplit=\"" + std::to_string(rows) + "\"";
    v += " topLeftCell=\"" + colno(cols + 1) + std::to_string(rows + 1) + "\" activePane=\"" + pane +
         "\" state=\"frozen\"/>";
    v += "<selection pane=\"" + std::string(pane) + "\" activeCell=\"" + active + "\" sqref=\"" +
         active + "\"/>";
  } else {
    v += "<selection activeCell=\"" + active + "\" sqref=\"" + active + "\"/>";
  }
  return v + "</sheetView></sheetViews>";
}

// The <row> elements of the cells order[first, last), whole rows, appended
// to `out`; their merges to `merges`.
void sheetRows(const Workbook& book, const std::vector<int>& xfOfStyle, const std::vector<std::uint32_t>& order,
               std::size_t first, std::size_t last, std::string& out, std::vector<std::string>& merges) {
  out.reserve((last - first) * 64);
  std::size_t k = first;
  // The cells are most of the file: appended in place, no temporaries.
  char num[24];
  auto appendNumber = [&](long v) {
    const auto res = std::to_chars(num, num + sizeof num, v);
    out.append(num, res.ptr);
  };
  std::string ref;
  while (k < last) {
    const Cell& first = book.cells[order[k]];
    const std::int32_t row = first.row;
    out += "<row r=\"";
    appendNumber(row);
    out += '"';
    std::string_view height = trimBlanks(book.pool.text(first.height));
    if (!height.empty()) {
      out += " ht=\"";
      appendEscaped(out, height);
      out += "\" customHeight=\"1\"";
    }
    out += ">";
    std::int32_t lastColumn = 0;
    std::int32_t mergedTo = 0;  // last column of the row's latest merge
    for (; k < last && book.cells[order[k]].row == row; ++k) {
      const Cell& c = book.cells[order[k]];
      // A sheet holds one cell per place: a later cell at the same place,
      // which the XML file would also have shown over the first, is dropped.
      if (c.column <= lastColumn) continue;
      lastColumn = c.column;
      ref = colno(c.column);
      const auto res = std::to_chars(num, num + sizeof num, row);
      ref.append(num, res.ptr);
      const int xf = c.style < xfOfStyle.size() ? xfOfStyle[c.style] : 0;
      out += "<c r=\"";
      out += ref;
      out += '"';
      if (xf > 0) {
        out += " s=\"";
        appendNumber(xf);
        out += '"';
      }
      std::string_view value = trimBlanks(c.value);
      if (c.type == CellType::Number && !value.empty()) {
        out += "><v>";
        out += value;
        out += "</v></c>";
      } else if (c.type == CellType::String && !value.empty()) {
        out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        appendEscaped(out, value);
        out += "</t></is></c>";
      } else {
        out += "/>";
      }
      // Merges may not overlap in .xlsx (a spreadsheet program would
      // "repair" the file): a cell inside an earlier merge spans nothing.
      if (c.merge > 0 && c.column > mergedTo) {
        merges.push_back(ref + ":" + colno(c.column + c.merge) + std::to_string(row));
        mergedTo = c.column + c.merge;
      }
    }
    out += "</row>";
  }
}

// The sheet's text before its rows: the view, the default height, the
// column widths and the opening of sheetData.
std::string sheetHead(const Workbook& book) {
  const PageSetup& p = book.setup;
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  out += sheetView(p);
  out += "<sheetFormatPr defaultRowHeight=\"12.75\"/>";
  if (!book.columns.empty()) {
    // One entry per column; a later entry for the same column wins, as in
    // the spreadsheet's own reading of the XML file.
    std::map<long, double> widths;
    for (const ColumnWidth& w : book.columns) {
      long c = std::atol(std::string(trimBlanks(w.column)).c_str());
      if (c >= 1) widths[c] = std::atof(std::string(trimBlanks(w.width)).c_str());
    }
    out += "<cols>";
    for (const auto& [c, w] : widths) {
      out += "<col min=\"" + std::to_string(c) + "\" max=\"" + std::to_string(c) + "\" width=\"" +
             decimals(columnCharacters(w), 2) + "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
  }
  out += "<sheetData>";
  return out;
}

// The sheet's text after its rows: the merges, margins, page setup,
// header and footer and the row breaks.
std::string sheetTail(const Workbook& book, const std::vector<std::string>& merges) {
  const PageSetup& p = book.setup;
  std::string out = "</sheetData>";
  if (!merges.empty()) {
    out += "<mergeCells count=\"" + std::to_string(merges.size()) + "\">";
    for (const auto& m : merges) out += "<mergeCell ref=\"" + m + "\"/>";
    out += "</mergeCells>";
  }

  out += "<pageMargins left=\"" + decimals(p.marginLeft, 2) + "\" right=\"" +
         decimals(p.marginRight, 2) + "\" top=\"" + decimals(p.marginTop, 2) + "\" bottom=\"" +
         decimals(p.marginBottom, 2) + "\" header=\"" + decimals(p.headerMargin, 2) +
         "\" footer=\"" + decimals(p.footerMargin, 2) + "\"/>";
  const bool landscape = lower(trimBlanks(p.orientation)) == "landscape";
  out += "<pageSetup paperSize=\"" + std::to_string(p.paperSize) + "\" scale=\"" +
         std::to_string(fittedScale(book)) + "\" firstPageNumber=\"" + std::to_string(p.firstPage) +
         "\" orientation=\"" + (landscape ? "landscape" : "portrait") +
         "\" useFirstPageNumber=\"1\"/>";
  if (!p.header.empty() || !p.footer.empty()) {
    out += "<headerFooter>";
    if (!p.header.empty()) out += "<oddHeader>" + escapeXml(p.header) + "</oddHeader>";
    if (!p.footer.empty()) out += "<oddFooter>" + escapeXml(p.footer) + "</oddFooter>";
    out += "</headerFooter>";
  }
  if (!book.rowBreaks.empty()) {
    std::vector<long> breaks = book.rowBreaks;
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    breaks.erase(std::remove_if(breaks.begin(), breaks.end(), [](long r) { return r < 1; }), breaks.end());
    out += "<rowBreaks count=\"" + std::to_string(breaks.size()) + "\" manualBreakCount=\"" +
           std::to_string(breaks.size()) + "\">";
    for (long r : breaks) out += "<brk id=\"" + std::to_string(r) + "\" max=\"16383\" man=\"1\"/>";
    out += "</rowBreaks>";
  }
  out += "</worksheet>";
  return out;
}

// Lays the sheet out part by part: the head, the rows in parts of whole
// rows (a few parts at a time, each on a thread of its own, handed to
// `take` as a batch), then the tail (`take(text, true)`: the last text).
// `take` receives every text of the sheet once, in order; a batch's texts
// are dropped after it.
template <typename Take>
void layOutSheet(const Workbook& book, const std::vector<int>& xfOfStyle, Take&& take) {
  take(sheetHead(book), false);
  const auto order = cellOrder(book.cells);
  const std::vector<std::size_t> starts = rowParts(book, order, 20000);
  const std::size_t parts = starts.size() - 1;
  const unsigned batch = partsAtOnce();
  std::vector<std::string> texts(batch);
  std::vector<std::vector<std::string>> mergesOf(batch);
  std::vector<std::string> merges;
  for (std::size_t first = 0; first < parts; first += batch) {
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(batch, parts - first));
    runInParts(n, [&](unsigned i) {
      texts[i].clear();
      mergesOf[i].clear();
      sheetRows(book, xfOfStyle, order, starts[first + i], starts[first + i + 1], texts[i], mergesOf[i]);
    });
    // Parts are taken in order; deflating them is the taker's, and it may
    // use the texts of the whole batch at once.
    take(std::move(texts), n);
    texts.assign(batch, std::string());
    for (unsigned i = 0; i < n; ++i) merges.insert(merges.end(), mergesOf[i].begin(), mergesOf[i].end());
  }
  take(sheetTail(book, merges), true);
}

std::string sheetXml(const Workbook& book, const std::vector<int>& xfOfStyle) {
  std::string out;
  out.reserve(book.cells.size() * 64 + 4096);
  struct Join {
    std::string& out;
    void operator()(const std::string& text, bool) { out += text; }
    void operator()(std::vector<std::string> texts, unsigned n) {
      for (unsigned i = 0; i < n; ++i) out += texts[i];
    }
  };
  layOutSheet(book, xfOfStyle, Join{out});
  return out;
}

// The sheet deflated as it is laid out: a batch of parts is deflated on the
// threads that laid it out (each its own piece), so the sheet is never
// held whole as text.
DeflatedPart deflatedSheet(const Workbook& book, const std::vector<int>& xfOfStyle) {
  DeflatedPart sheet;
  struct Deflate {
    DeflatedPart& sheet;
    // The tail's piece ends the stream.
    void operator()(const std::string& text, bool last) { appendPiece(sheet, deflatePiece(text, last)); }
    void operator()(std::vector<std::string> texts, unsigned n) {
      std::vector<DeflatedPart> pieces(n);
      runInParts(n, [&](unsigned i) { pieces[i] = deflatePiece(texts[i], false); });
      for (unsigned i = 0; i < n; ++i) appendPiece(sheet, pieces[i]);
    }
  };
  layOutSheet(book, xfOfStyle, Deflate{sheet});
  return sheet;
}

std::string workbookXml(const Workbook& book) {
  std::string names;
  auto [first, last] = titleRows(book.setup.printTitles);
  if (first > 0) {
    names = "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'" +
            std::string(kSheetName) + "'!$" + std::to_string(first) + ":$" + std::to_string(last) +
            "</definedName></definedNames>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"" + std::string(kSheetName) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
         names + "</workbook>";
}

}  // namespace

double columnCharacters(double points) {
  return std::max(0.0, std::floor(points / kDigitPoints * 100.0 + 0.5) / 100.0);
}

int fittedScale(const Workbook& book) {
  const PageSetup& p = book.setup;
  int scale = p.scale > 0 ? p.scale : 100;
  long lastColumn = 0;
  for (const Cell& c : book.cells) lastColumn = std::max<long>(lastColumn, c.column + std::max(c.merge, 0));
  if (lastColumn == 0) return scale;
  std::map<long, double> widths;
  for (const ColumnWidth& w : book.columns) {
    long c = std::atol(std::string(trimBlanks(w.column)).c_str());
    if (c >= 1) widths[c] = std::atof(std::string(trimBlanks(w.width)).c_str());
  }
  double total = 0;
  for (long c = 1; c <= lastColumn; ++c) {
    auto it = widths.find(c);
    // What the spreadsheet program draws: the width rounded to its units.
    const double points = it == widths.end() ? kDefaultColumnPoints : it->second;
    total += columnCharacters(points) * kDigitPoints;
  }
  auto [width, height] = paperPoints(p.paperSize);
  if (lower(trimBlanks(p.orientation)) == "landscape") std::swap(width, height);
  const double printable = width - (p.marginLeft + p.marginRight) * 72.0;
  if (total * scale / 100.0 <= printable || printable <= 0) return scale;
  return std::max(10, static_cast<int>(std::floor(100.0 * printable / total)));
}

namespace {

// The package's styles and workbook parts, and the xf number of each pooled
// style text (a name outside the catalogue keeps the default look, as the
// XML file's reader gives it).
XlsxPackage packageWithoutSheet(const Workbook& book, std::vector<int>& xfOfStyle) {
  XlsxPackage pkg = XlsxPackage::empty();
  StyleSheet styles;
  for (const Cell& c : book.cells) {
    if (c.style >= xfOfStyle.size()) xfOfStyle.resize(c.style + 1u, -1);
  }
  for (const CellStyle* s : book.usedStyles()) {
    const int xf = styles.add(*s);
    for (std::size_t id = 1; id < xfOfStyle.size(); ++id) {
      if (book.pool.text(static_cast<std::uint16_t>(id)) == s->id) xfOfStyle[id] = xf;
    }
  }
  for (int& xf : xfOfStyle) xf = std::max(xf, 0);
  pkg.set("xl/workbook.xml", workbookXml(book));
  pkg.set("xl/styles.xml", styles.xml());
  return pkg;
}

}  // namespace

XlsxPackage workbookPackage(const Workbook& book) {
  std::vector<int> xfOfStyle;
  XlsxPackage pkg = packageWithoutSheet(book, xfOfStyle);
  pkg.set("xl/worksheets/sheet1.xml", sheetXml(book, xfOfStyle));
  return pkg;
}

void writeWorkbookXlsx(const Workbook& book, const std::filesystem::path& file) {
  std::vector<int> xfOfStyle;
  XlsxPackage pkg = packageWithoutSheet(book, xfOfStyle);
  pkg.setDeflated("xl/worksheets/sheet1.xml", deflatedSheet(book, xfOfStyle));
  pkg.write(file);
}

}  // namespace orv::report
