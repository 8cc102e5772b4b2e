#include "report/column_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orv::report {
namespace {

// Advance widths in thousandths of the font size for the characters 32 to
// 126, regular and bold, of the sans-serif design Arial shares its metrics
// with.
constexpr short kRegular[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // sp-/
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                // 0-9
    278, 278, 584, 584, 584, 556, 1015,                                              // :-@
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                 // A-M
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                 // N-Z
    278, 278, 278, 469, 556, 333,                                                    // [-`
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                 // a-m
    556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                 // n-z
    334, 260, 334, 584};                                                             // {-~
constexpr short kBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,
    333, 333, 584, 584, 584, 611, 975,
    722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833,
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,
    333, 278, 333, 584, 556, 333,
    556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889,
    611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500,
    389, 280, 389, 584};

// Screen rendering of small sizes runs wider than the outline metrics, and
// a cell keeps a few points free on each side.
constexpr double kRenderSlack = 1.1;
constexpr double kCellPadding = 6.0;
constexpr double kMaxWidth = 1300.0;  // about the spreadsheet's 255 characters

// Width relative to Arial of the fonts the catalogue names.
double fontScale(std::string_view name) {
  if (name == "Arial Narrow") return 0.82;
  if (name == "Times New Roman") return 0.92;
  return 1.0;
}

// Decodes one UTF-8 character at text[i]; invalid bytes count as one
// character each.
std::uint32_t nextChar(std::string_view text, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  std::uint32_t cp = c & (0x3Fu >> extra);
  for (; extra > 0 && i < text.size(); --extra, ++i) {
    unsigned char k = static_cast<unsigned char>(text[i]);
    if ((k & 0xC0) != 0x80) break;
    cp = (cp << 6) | (k & 0x3Fu);
  }
  return cp;
}

double charUnits(std::uint32_t cp, bool bold) {
  if (cp >= 32 && cp <= 126) return (bold ? kBold : kRegular)[cp - 32];
  if (cp >= 0x2E80) return 1000;  // ideographs and other wide scripts
  return bold ? 611 : 556;
}

// Line breaks a report puts into cell text: the character reference
// "&#10;" or a line feed.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
  std::size_t start = 0;
  while (true) {
    std::size_t ref = text.find("&#10;", start);
    std::size_t lf = text.find('\n', start);
    std::size_t end = std::min(ref, lf);
    if (end == std::string_view::npos) {
      f(text.substr(start));
      return;
    }
    f(text.substr(start, end - start));
    start = end + (end == ref ? 5 : 1);
  }
}

std::string_view trimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

double textWidth(std::string_view text, std::string_view fontName, double size, bool bold) {
  double units = 0;
  for (std::size_t i = 0; i < text.size();) units += charUnits(nextChar(text, i), bold);
  return units * size / 1000.0 * fontScale(fontName);
}

std::string shownText(const Cell& cell, const CellStyle* style) {
  std::string_view value = trimBlanks(cell.value);
  if (cell.type != CellType::Number) return std::string(value);
  double v = std::strtod(std::string(value).c_str(), nullptr);
  std::string_view format = style ? std::string_view(style->nfrmt) : std::string_view();
  int decimals = -1;
  if (format == "Fixed") decimals = 2;
  else if (format == "0.000") decimals = 3;
  else if (format == "0.0000") decimals = 4;
  else if (format == "0.00000") decimals = 5;
  char buf[64];
  if (decimals >= 0) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
  }
  // No format: the number as written, less trailing zeros of its decimals.
  std::string s(value);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::vector<double> fitColumnWidths(const Workbook& book) {
  std::vector<double> widths(1, 0.0);
  // Styles by pool number, looked up once each.
  std::vector<const CellStyle*> styles;
  std::vector<bool> looked;
  for (const Cell& c : book.cells) {
    if (c.merge > 0 || c.column < 1 || c.type == CellType::None) continue;
    if (trimBlanks(c.value).empty()) continue;
    if (c.style >= styles.size()) {
      styles.resize(c.style + 1u, nullptr);
      looked.resize(c.style + 1u, false);
    }
    if (!looked[c.style]) {
      styles[c.style] = findStyle(book.pool.text(c.style));
      looked[c.style] = true;
    }
    const CellStyle* style = styles[c.style];
    std::string_view font = style && !style->fontnm.empty() ? std::string_view(style->fontnm)
                                                           : std::string_view("Arial");
    double size = style && !style->size.empty() ? std::atof(style->size.c_str()) : 10.0;
    bool bold = style && style->bold == "1";
    double widest = 0;
    forEachLine(shownText(c, style), [&](std::string_view line) {
      widest = std::max(widest, textWidth(line, font, size, bold));
    });
    double w = std::min(kMaxWidth, std::ceil(widest * kRenderSlack + kCellPadding));
    auto col = static_cast<std::size_t>(c.column);
    if (col >= widths.size()) widths.resize(col + 1, 0.0);
    widths[col] = std::max(widths[col], w);
  }
  return widths;
}

}  // namespace orv::report
