/*
 * Builds the spreadsheet XML text of a Workbook and creates the files that hold it. Data runs from
 * the model through cellOrder, which sorts cell positions, and rowParts, which cuts them at row
 * borders, to writeRows, which lays out each part. The pieces pass through one buffering Out
 * object, whose remaining text reaches the stream only when it is flushed or destroyed. Cell
 * styles, heights and names are numbers in the book's TextPool, so the writer looks them up there
 * and usedStyles matches the style texts to the catalogue. Values are escaped on the way out by
 * appendEscaped, while markup is written raw.
 */
#include "report/workbook.h"

#include "lib/in_parts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>
#include <thread>
#include <stdexcept>
#include <unordered_set>

namespace orv::report {

// Returns the number of the text, adding it when new. Numbers are positions in texts_, which only
// grows, so a number once handed out keeps its meaning. The constructor interns the empty text
// first, which is why 0 stands for "no text" throughout the writer.
std::uint16_t TextPool::intern(std::string_view text) {
  // Reports use a handful of distinct texts (style names, "13", a cell name),
  // so a short linear search beats hashing here.
  for (auto& [t, id] : recent_) {
    if (t == text) return id;
  }
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (texts_[i] == text) {
      auto id = static_cast<std::uint16_t>(i);
      // The cache takes the first eight distinct texts and is never refilled, so its entries need
      // no eviction. Each entry carries its own copy of the text, so growth of texts_ does not
      // disturb it.
      if (recent_.size() < 8) recent_.emplace_back(texts_[i], id);
      return id;
    }
  }
  // Keeps every number within 16 bits: the last one handed out is 65534, and the next new text
  // throws. Texts already in the pool are still found after that, because both searches come
  // first.
  if (texts_.size() >= 0xFFFF) {
    throw std::length_error("report text pool full at \"" + std::string(text) + "\"");
  }
  texts_.emplace_back(text);
  auto id = static_cast<std::uint16_t>(texts_.size() - 1);
  if (recent_.size() < 8) recent_.emplace_back(texts_.back(), id);
  return id;
}

std::vector<const CellStyle*> Workbook::usedStyles() const {
  // Marks pool numbers by the cells' style field alone. The pool also holds heights and cell
  // names, and those must not count as styles in use.
  std::vector<bool> seen;
  for (const Cell& c : cells) {
    if (c.style >= seen.size()) seen.resize(c.style + 1u, false);
    seen[c.style] = true;
  }
  // The views point into the pool's strings, which stay put because nothing is interned during
  // this const method.
  std::unordered_set<std::string_view> names;
  // Starts at 1 because number 0 is the empty text, meaning a cell without a style.
  for (std::size_t id = 1; id < seen.size(); ++id) {
    if (seen[id]) names.insert(pool.text(static_cast<std::uint16_t>(id)));
  }
  std::vector<const CellStyle*> used;
  // Walking the catalogue rather than the set gives catalogue order, whatever order the cells came
  // in. The pointers refer to the catalogue's own records, so callers do not free them.
  for (const CellStyle& s : styleCatalogue()) {
    if (names.count(s.id)) used.push_back(&s);
  }
  return used;
}

namespace {

// The gaps between the ranges shut out the surrogates D800 to DFFF as well as FFFE and FFFF. Tab,
// line feed and carriage return are the only control characters below 0x20 that pass.
bool allowedXmlChar(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Length of a valid UTF-8 sequence of an allowed character at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  unsigned char c = b(0);
  std::size_t n;
  std::uint32_t cp;
  // The lead byte gives the length and the top bits of the character. C0 and C1 are left out since
  // they could only begin overlong two-byte forms, and bytes above F4 would lie beyond 10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop: a sequence cut off by the end of the text would otherwise be read
  // past its end.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits. For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC, and the
    // length is 3.
    cp = (cp << 6) | (b(k) & 0x3Fu);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
  return allowedXmlChar(cp) ? n : 0;
}

// Length of a decimal character reference "&#digits;" at text[i], or 0;
// `cp` receives the character it names.
std::size_t charRefLength(std::string_view text, std::size_t i, std::uint32_t& cp) {
  // The caller has already seen the "&" at text[i], so the check begins one character later. For
  // "&#10;" at position 0, the digits start at 2, the ";" is at 4 and the length is 5.
  std::size_t j = i + 1;
  if (j >= text.size() || text[j] != '#') return 0;
  ++j;
  std::size_t start = j;
  cp = 0;
  // At most eight digits are read, so cp stays at or below 99999999 and cannot overflow 32 bits.
  // With a ninth digit the ";" test below fails, and the text is not taken as a reference.
  while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - start < 8) {
    cp = cp * 10 + static_cast<std::uint32_t>(text[j] - '0');
    ++j;
  }
  if (j == start || j >= text.size() || text[j] != ';') return 0;
  return j - i + 1;
}

}  // namespace

// Appends to out without clearing it. Each turn copies a run of plain characters in one go, then
// deals with the single character that stopped the run.
void appendEscaped(std::string& out, std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // Copy the longest run that needs nothing.
    std::size_t run = i;
    while (run < n) {
      unsigned char c = static_cast<unsigned char>(text[run]);
      if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"') break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= n) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': {
        std::uint32_t cp = 0;
        std::size_t len = charRefLength(text, i, cp);
        // Not a decimal reference, so the ampersand is plain text. The page code "&C" therefore
        // comes out as "&amp;C", and an input that already holds "&lt;" comes out as "&amp;lt;".
        if (len == 0) {
          out += "&amp;";
          ++i;
        } else {
          // The reference is skipped whole even when it is not copied, so "&#0;" leaves nothing
          // behind.
          if (allowedXmlChar(cp)) out.append(text.data() + i, len);
          i += len;
        }
        break;
      }
      case '<': out += "&lt;"; ++i; break;
      case '>': out += "&gt;"; ++i; break;
      case '"': out += "&quot;"; ++i; break;
      // Written as references because an XML parser turns a bare line feed or tab inside an
      // attribute value into a blank.
      case '\n': out += "&#10;"; ++i; break;
      case '\t': out += "&#9;"; ++i; break;
      default:
        if (c < 0x80) {
          ++i;  // a control character XML forbids, or a carriage return
        } else if (std::size_t len = utf8Length(text, i)) {
          out.append(text.data() + i, len);
          i += len;
        } else {
          ++i;  // not UTF-8, or a character XML forbids
        }
    }
  }
}

// Unlike appendEscaped, this leaves "&", "<" and quotes as they are. Only the exact reference
// "&#10;" is turned into its character; another one, such as "&#9;", stays as literal text.
std::string xmlCleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&' && text.compare(i, 5, "&#10;") == 0) {
      out += '\n';
      i += 5;
    } else if (c < 0x80) {
      if (c >= 0x20 || c == '\n' || c == '\t') out += static_cast<char>(c);
      ++i;
    } else if (std::size_t len = utf8Length(text, i)) {
      out.append(text.data() + i, len);
      i += len;
    } else {
      // Moves on by one byte only, so a valid character that follows a stray byte is still
      // recognised.
      ++i;
    }
  }
  return out;
}

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

namespace {

// Strips blanks at both ends but not tabs or line feeds; a text of blanks alone becomes empty. The
// result is a view into the argument, which must outlive it.
std::string_view trimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string twoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Buffers the output and hands it to the stream in large chunks.
class Out {
 public:
  // With a stream, buf_ refers to the object's own text, and the reserve leaves room beyond a
  // chunk so that the piece crossing the limit seldom forces a reallocation.
  explicit Out(std::ostream& os) : os_(&os), buf_(own_) { buf_.reserve(kChunk + 4096); }
  // Into a text of the caller's, kept whole.
  explicit Out(std::string& into) : buf_(into) {}
  // Hands over whatever is left below a chunk. The stream must therefore outlive this object, and
  // its state says nothing final until this has run.
  ~Out() { flush(); }

  // Only raw, nl and what is built on them check the buffer size. num, esc and attr just append,
  // so the buffer may pass the chunk size until the next raw or nl.
  Out& raw(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= kChunk) flush();
    return *this;
  }
  Out& num(long v) {
    // 24 characters are enough for a 64-bit long, which needs at most 20 with its sign, so the
    // result code is not looked at.
    char b[24];
    const auto res = std::to_chars(b, b + sizeof b, v);
    buf_.append(b, res.ptr);
    return *this;
  }
  Out& esc(std::string_view s) {
    appendEscaped(buf_, s);
    return *this;
  }
  // Ends a line with CR LF, as the file has always been written.
  Out& nl() {
    buf_ += "\r\n";
    if (buf_.size() >= kChunk) flush();
    return *this;
  }
  Out& line(std::string_view s) { return raw(s).nl(); }
  // name="value" with the value escaped, preceded by a blank.
  Out& attr(std::string_view name, std::string_view value) {
    buf_ += ' ';
    buf_.append(name);
    buf_ += "=\"";
    appendEscaped(buf_, value);
    buf_ += '"';
    return *this;
  }
  Out& attr(std::string_view name, long value) {
    buf_ += ' ';
    buf_.append(name);
    buf_ += "=\"";
    num(value);
    buf_ += '"';
    return *this;
  }
  // <tag>value</tag> on a line of its own.
  Out& element(std::string_view indent, std::string_view tag, std::string_view value) {
    raw(indent).raw("<").raw(tag).raw(">").esc(value).raw("</").raw(tag).raw(">");
    return nl();
  }
  Out& element(std::string_view indent, std::string_view tag, long value) {
    raw(indent).raw("<").raw(tag).raw(">").num(value).raw("</").raw(tag).raw(">");
    return nl();
  }
  void flush() {
    // When writing into the caller's text there is no stream, and the text must stay whole, so
    // nothing is written or cleared even past the chunk size.
    if (!os_) return;
    os_->write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::ostream* os_ = nullptr;
  std::string own_;
  std::string& buf_;
};

void writeStyle(Out& o, const CellStyle& s) {
  o.raw("  <Style").attr("ss:ID", trimBlanks(s.id)).raw(">").nl();
  // opt leaves out attributes with a blank value, and any decides whether the enclosing element is
  // opened at all, so fields of blanks count as empty in both.
  auto opt = [&](std::string_view name, std::string_view value) {
    value = trimBlanks(value);
    if (!value.empty()) o.attr(name, value);
  };
  auto any = [](std::initializer_list<std::string_view> fields) {
    for (auto f : fields) {
      if (!trimBlanks(f).empty()) return true;
    }
    return false;
  };
  if (any({s.alH, s.alV, s.WT, s.rotate})) {
    o.raw("   <Alignment");
    opt("ss:Horizontal", s.alH);
    opt("ss:Vertical", s.alV);
    opt("ss:WrapText", s.WT);
    opt("ss:Rotate", s.rotate);
    opt("ss:Indent", s.idnt);
    o.raw("/>").nl();
  }
  // The side fields alone decide: a line style or weight without its side writes nothing. A left
  // side with both of those empty gives a "Left" border with LineStyle "Continuous" and Weight
  // "2".
  if (any({s.bl, s.bt, s.br, s.bb})) {
    o.raw("   <Borders>").nl();
    auto border = [&](std::string_view side, std::string_view position,
                      std::string_view line, std::string_view weight) {
      if (trimBlanks(side).empty()) return;
      line = trimBlanks(line);
      weight = trimBlanks(weight);
      o.raw("    <Border").attr("ss:Position", position)
          .attr("ss:LineStyle", line.empty() ? "Continuous" : line)
          .attr("ss:Weight", weight.empty() ? "2" : weight).raw("/>").nl();
    };
    border(s.bl, "Left", s.bls, s.blw);
    border(s.bt, "Top", s.bts, s.btw);
    border(s.br, "Right", s.brs, s.brw);
    border(s.bb, "Bottom", s.bbs, s.bbw);
    o.raw("   </Borders>").nl();
  }
  if (any({s.fontnm, s.size, s.bold, s.italic, s.UND, s.strike, s.vAlign, s.ftclr})) {
    o.raw("   <Font");
    opt("ss:FontName", s.fontnm);
    opt("ss:Size", s.size);
    opt("ss:Bold", s.bold);
    opt("ss:Italic", s.italic);
    opt("ss:StrikeThrough", s.strike);
    opt("ss:VerticalAlign", s.vAlign);
    opt("ss:Color", s.ftclr);
    opt("ss:Underline", s.UND);
    o.raw("/>").nl();
  }
  if (any({s.nfrmt})) {
    o.raw("   <NumberFormat");
    opt("ss:Format", s.nfrmt);
    o.raw("/>").nl();
  }
  if (any({s.inclr, s.inpat, s.inpatclr})) {
    o.raw("   <Interior");
    opt("ss:Color", s.inclr);
    opt("ss:Pattern", s.inpat);
    opt("ss:PatternColor", s.inpatclr);
    o.raw("/>").nl();
  }
  o.line("  </Style>");
}

void writeStyles(Out& o, const Workbook& book) {
  o.line(" <Styles>");
  // The built-in style is written first and unconditionally; the used catalogue styles follow it.
  o.line("  <Style ss:ID=\"Default\" ss:Name=\"Normal\">");
  o.line("   <Alignment ss:Vertical=\"Top\"/>");
  o.line("   <Borders/>");
  o.line("   <Font/>");
  o.line("   <Interior/>");
  o.line("   <NumberFormat/>");
  o.line("   <Protection/>");
  o.line("  </Style>");
  for (const CellStyle* s : book.usedStyles()) writeStyle(o, *s);
  o.line(" </Styles>");
}

// The rows from order[from] to order[to], whole rows.
void writeRows(Out& o, const Workbook& book, const std::vector<std::uint32_t>& order, std::size_t from,
               std::size_t to) {
  // Both from and to must lie on row borders, as those from rowParts do. A range that cut through
  // a row would make that row appear as two Row elements with the same index.
  std::size_t k = from;
  while (k < to) {
    const Cell& first = book.cells[order[k]];
    const std::int32_t row = first.row;
    o.raw("   <Row").attr("ss:Index", row);
    // The height of the row comes from its first cell in writing order; heights on the other cells
    // of the row are not looked at.
    std::string_view height = trimBlanks(book.pool.text(first.height));
    if (!height.empty()) o.raw(" ss:AutoFitHeight=\"0\"").attr("ss:Height", height);
    o.raw(">").nl();
    std::int32_t previous = 0;
    for (; k < to && book.cells[order[k]].row == row; ++k) {
      const Cell& c = book.cells[order[k]];
      o.raw("    <Cell");
      // A cell without an index follows on from the one before, so the index is written only after
      // a jump. Cells in columns 1, 2 and 5 give an index on the last alone. Since previous
      // ignores merges, a cell in column 4 after one in column 1 with merge 2 also gets its index.
      if (c.column != previous + 1) o.attr("ss:Index", c.column);
      if (c.merge >= 0) o.attr("ss:MergeAcross", c.merge);
      std::string_view style = book.pool.text(c.style);
      if (!style.empty()) o.attr("ss:StyleID", style);
      o.raw(">");
      // A cell of type None gets no Data element, so its value is not written, but it still
      // carries its style, merge and name.
      if (c.type != CellType::None) {
        o.raw(c.type == CellType::Number ? "<Data ss:Type=\"Number\">"
                                         : "<Data ss:Type=\"String\">")
            .esc(trimBlanks(c.value)).raw("</Data>");
      }
      std::string_view name = book.pool.text(c.name);
      if (!name.empty()) o.raw("<NamedCell").attr("ss:Name", name).raw("/>");
      o.raw("</Cell>").nl();
      previous = c.column;
    }
    o.line("   </Row>");
  }
}

// The rows are most of the file: a large sheet's are laid out in parts of
// whole rows, a few at a time each on a thread of its own, and written in
// order; only those few parts are held as text at once.
void writeRows(Out& o, const Workbook& book) {
  const auto order = cellOrder(book.cells);
  const std::vector<std::size_t> starts = rowParts(book, order, 20000);
  // rowParts returns at least two positions, even without cells, so this is never below 1.
  const std::size_t parts = starts.size() - 1;
  if (parts == 1) {
    writeRows(o, book, order, 0, order.size());
    return;
  }
  const unsigned batch = partsAtOnce();
  std::vector<std::string> texts(batch);
  for (std::size_t first = 0; first < parts; first += batch) {
    // The last round may be smaller: 20 parts with a batch of 8 run as 8, 8 and 4.
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(batch, parts - first));
    // Each part writes only to its own entry of texts and merely reads the book, order and starts,
    // so no lock is needed. The strings are cleared rather than replaced, as they are used again
    // in the next round.
    runInParts(n, [&](unsigned i) {
      texts[i].clear();
      Out into(texts[i]);
      writeRows(into, book, order, starts[first + i], starts[first + i + 1]);
    });
    // Reads the texts straight after the call, so it relies on runInParts having finished every
    // part. Going through i in order is what restores the row order.
    for (unsigned i = 0; i < n; ++i) o.raw(texts[i]);
  }
}

void writeOptions(Out& o, const PageSetup& p) {
  o.line("  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
  o.line("   <PageSetup>");
  o.raw("    <Layout").attr("x:StartPageNumber", p.firstPage)
      .attr("x:Orientation", p.orientation).raw("/>").nl();
  o.raw("    <Header").attr("x:Margin", twoDecimals(p.headerMargin))
      .attr("x:Data", p.header).raw("/>").nl();
  o.raw("    <Footer").attr("x:Margin", twoDecimals(p.footerMargin))
      .attr("x:Data", p.footer).raw("/>").nl();
  o.raw("    <PageMargins").attr("x:Bottom", twoDecimals(p.marginBottom))
      .attr("x:Left", twoDecimals(p.marginLeft)).attr("x:Right", twoDecimals(p.marginRight))
      .attr("x:Top", twoDecimals(p.marginTop)).raw("/>").nl();
  o.line("   </PageSetup>");
  o.line("   <Print>");
  o.line("    <ValidPrinterInfo/>");
  o.element("    ", "PaperSizeIndex", p.paperSize);
  o.element("    ", "Scale", p.scale);
  o.line("   </Print>");
  o.line("   <Selected/>");
  o.line("   <FreezePanes/>");
  o.line("   <FrozenNoSplit/>");
  // The same number serves as the height of the frozen area and as the first row of the pane below
  // it: with the default 7, both elements hold 7.
  o.element("   ", "SplitHorizontal", p.splitHorizontal);
  o.element("   ", "TopRowBottomPane", p.splitHorizontal);
  // Zero leaves out both column elements, so only rows are frozen.
  if (p.splitVertical != 0) {
    o.element("   ", "SplitVertical", p.splitVertical);
    o.element("   ", "LeftColumnRightPane", p.splitVertical);
  }
  o.element("   ", "ActivePane", 2);
  o.line("   <Panes>");
  o.line("    <Pane>");
  o.element("     ", "Number", 2);
  o.element("     ", "ActiveRow", p.activeRow);
  o.element("     ", "ActiveCol", p.activeColumn);
  o.line("    </Pane>");
  o.line("   </Panes>");
  o.element("   ", "ProtectObjects", "False");
  o.element("   ", "ProtectScenarios", "False");
  o.line("  </WorksheetOptions>");
}

}  // namespace

// Sorts positions instead of cells, so the model stays as it is and no cell is copied.
std::vector<std::uint32_t> cellOrder(const CellList& cells) {
  std::vector<std::uint32_t> order(cells.size());
  std::iota(order.begin(), order.end(), 0u);
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const Cell& x = cells[a];
    const Cell& y = cells[b];
    return x.row != y.row ? x.row < y.row : x.column < y.column;
  };
  // A report placed row by row is usually in order already, and then one pass suffices. Otherwise
  // the sort has to be stable, as cells at the same place must keep the order they were added in.
  if (!std::is_sorted(order.begin(), order.end(), before)) {
    std::stable_sort(order.begin(), order.end(), before);
  }
  return order;
}

std::vector<std::size_t> rowParts(const Workbook& book, const std::vector<std::uint32_t>& order,
                                  std::size_t cellsPerPart) {
  // A size of 0 would make no progress in the loop and would let order[k - 1] reach before the
  // start.
  cellsPerPart = std::max<std::size_t>(cellsPerPart, 1);
  std::vector<std::size_t> starts = {0};
  while (starts.back() < order.size()) {
    // Jumps ahead by the wished size, then on to the end of the row it landed in. This needs order
    // sorted by row. With three cells in each of three rows and a size of 4, k goes from 4 to 6,
    // and the next part ends at 9, giving 0, 6, 9.
    std::size_t k = std::min(order.size(), starts.back() + cellsPerPart);
    // A row is never split between two parts.
    while (k < order.size() && book.cells[order[k]].row == book.cells[order[k - 1]].row) ++k;
    starts.push_back(k);
  }
  // Without cells the result is 0, 0, so callers can still take neighbouring entries as the start
  // and end of a part.
  if (starts.size() == 1) starts.push_back(0);  // one empty part
  return starts;
}

// hardware_concurrency may return 0 when the number is not known; the outer max turns that into
// one part.
unsigned partsAtOnce() { return std::max(1u, std::min(8u, std::thread::hardware_concurrency())); }

void writeWorkbook(const Workbook& book, std::ostream& out) {
  // Declared first so that its destructor runs on return and passes the last text to the stream.
  // Write failures are not reported here; the caller reads them from the stream.
  Out o(out);
  o.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  o.line("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
  o.line(" xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
  o.line(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
  o.line(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
  o.line(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
  o.line(" <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">");
  o.element("  ", "Author", "VELMORA");
  o.element("  ", "LastAuthor", "VELMORA");
  o.element("  ", "Company", "ORV");
  o.element("  ", "Version", "1.2");
  o.line(" </DocumentProperties>");
  o.line(" <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">");
  o.element("  ", "WindowHeight", 10005);
  o.element("  ", "WindowWidth", 10005);
  o.element("  ", "WindowTopX", 120);
  o.element("  ", "WindowTopY", 135);
  o.element("  ", "ProtectStructure", "False");
  o.element("  ", "ProtectWindows", "False");
  o.line(" </ExcelWorkbook>");
  writeStyles(o, book);

  o.line(" <Worksheet ss:Name=\"ORV Report\">");
  o.line("  <Names>");
  // The quoted sheet name must match the ss:Name of the Worksheet element above, or the print
  // titles would point to another sheet.
  o.raw("   <NamedRange ss:Name=\"Print_Titles\"")
      .attr("ss:RefersTo", "='ORV Report'!" + book.setup.printTitles).raw("/>").nl();
  o.line("  </Names>");

  // A spreadsheet refuses a table whose cells lie beyond its expanded
  // counts, so the counts cover every cell placed.
  long columns = book.setup.columnCount;
  long rows = book.rowCount;
  for (const Cell& c : book.cells) {
    // A merge counts the further columns, so a cell in column 5 with merge 3 reaches column 8. A
    // negative merge counts as 0. The setup's own counts act as a minimum, and all this has to be
    // known before the Table tag is written.
    columns = std::max<long>(columns, c.column + std::max(c.merge, 0));
    rows = std::max<long>(rows, c.row);
  }
  o.raw("  <Table").attr("ss:ExpandedColumnCount", columns)
      .attr("ss:ExpandedRowCount", rows)
      .raw(" x:FullColumns=\"1\" x:FullRows=\"1\">").nl();
  for (const ColumnWidth& w : book.columns) {
    o.raw("   <Column").attr("ss:Index", trimBlanks(w.column))
        .raw(" ss:AutoFitWidth=\"0\"").attr("ss:Width", trimBlanks(w.width)).raw("/>").nl();
  }
  writeRows(o, book);
  o.line("  </Table>");
  writeOptions(o, book.setup);
  o.line("  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">");
  o.line("   <RowBreaks>");
  for (long r : book.rowBreaks) {
    o.line("    <RowBreak>");
    o.element("     ", "Row", r);
    o.line("    </RowBreak>");
  }
  o.line("   </RowBreaks>");
  o.line("  </PageBreaks>");
  o.line(" </Worksheet>");
  o.line("</Workbook>");
}

void writeWorkbookFile(const Workbook& book, const std::filesystem::path& file) {
  // Binary mode keeps the CR LF line ends exactly as Out writes them.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write workbook " + file.string());
  writeWorkbook(book, out);
  // writeWorkbook has returned, so its Out has already handed over everything. The flush pushes
  // the stream's own buffer to the file, so that a failure such as a full disk shows in the check
  // below.
  out.flush();
  if (!out) throw std::runtime_error("cannot write workbook " + file.string());
}

std::filesystem::path createUniqueFile(const std::filesystem::path& folder,
                                       std::string_view extension) {
  // The descriptor is closed at once and the empty file stays, holding the name until the caller
  // opens it again by its path.
  UniqueFile f = openUniqueFile(folder, extension);
  ::close(f.fd);
  return f.path;
}

UniqueFile openUniqueFile(const std::filesystem::path& folder, std::string_view extension) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error code is not examined: if the folder could not be made, the open below fails and
  // throws with the reason.
  fs::create_directories(folder, ec);
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch()).count();
  auto seed = static_cast<unsigned long long>(now);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    // Each attempt adds one to the clock value, so after a clash the next name in sequence is
    // tried.
    unsigned long long n = seed + static_cast<unsigned long long>(attempt);
    std::string name(8, '0');
    // Fills the name from the right with base-36 digits: 37 would give "00000011". Only the lowest
    // eight digits are kept, so names come round again after 36^8 microseconds, about 32 days, and
    // the exclusive open is what guarantees a new file.
    for (int i = 7; i >= 0; --i) {
      name[static_cast<std::size_t>(i)] = kDigits[n % 36];
      n /= 36;
    }
    fs::path file = folder / (name + std::string(extension));
    // The seat's own: excel/ is shared by every seat of the installation.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return {file, fd};
    // Only a name already taken is worth another attempt; other errors, such as a missing folder
    // or denied access, would come back for every name.
    if (errno != EEXIST) {
      throw std::runtime_error("cannot create a file in " + folder.string() + ": " +
                               std::strerror(errno));
    }
  }
  throw std::runtime_error("no free file name in " + folder.string());
}

}  // namespace orv::report
