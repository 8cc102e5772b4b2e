/*
 * Edits an .xlsx workbook in memory and writes reports into it. After openfile succeeds, cell
 * operations go to the active sheet of Book, which holds cells as compact rows while the rest of a
 * sheet, the workbook part and the styles stay XML trees. A style is not edited in place: a change
 * derives a copy and the cell takes its index. selerange sets the selection that formatcell works
 * on, so the order of calls matters. pg_head opens a file and lays out the headings, pg_line adds
 * rows below them, and save joins rows and trees into the package.
 */
#include "report/xlobj.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "data/company_globals.h"
#include "lib/date.h"
#include "report/cell_reference.h"
#include "report/workbook.h"
#include "report/xlsx_package.h"

namespace orv::report {
namespace {

// Child order of a worksheet and of a workbook; a spreadsheet refuses a
// part whose children are out of this order.
const std::vector<std::string_view> kSheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData",
    "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter",
    "sortState", "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr",
    "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
    "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture",
    "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
// settitle and printsheet use this order when they have to add "definedNames" or "bookViews" to a
// workbook that has none.
const std::vector<std::string_view> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};
// changeFont sorts the children of a changed font by this list, since its callers simply append
// the ones they replace.
const std::vector<std::string_view> kFontOrder = {
    "b", "i", "strike", "condense", "extend", "outline", "shadow", "u", "vertAlign", "sz",
    "color", "name", "family", "charset", "scheme"};

// Returns the child called `name`, creating it when absent in front of the first sibling that
// ranks after it. With "sheetData" (5) and "pageMargins" (20) present, a new "mergeCells" (14)
// goes between them. An existing child is returned where it stands.
pugi::xml_node orderedChild(pugi::xml_node parent, std::string_view name,
                            const std::vector<std::string_view>& order) {
  if (auto n = parent.child(std::string(name).c_str())) return n;
  auto rank = [&](std::string_view n) {
    auto it = std::find(order.begin(), order.end(), n);
    // A name that is not in the list ranks after the listed ones. With an empty list every rank is
    // 0, nothing is greater than `mine`, and a new child is appended; addPart relies on that.
    return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
  };
  const std::size_t mine = rank(name);
  for (auto c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && rank(c.name()) > mine) {
      return parent.insert_child_before(std::string(name).c_str(), c);
    }
  }
  return parent.append_child(std::string(name).c_str());
}

// Overwrites the attribute when it exists, because appending a second one of the same name would
// make the part ill-formed.
void setAttr(pugi::xml_node n, const char* name, const std::string& value) {
  auto a = n.attribute(name);
  if (!a) a = n.append_attribute(name);
  a.set_value(value.c_str());
}

// Fifteen significant digits without trailing zeros: 12.75 gives "12.75" and 8.0 gives "8".
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A rectangle of cells, both corners included, counted from 1. parseRange puts the smaller column
// and row first, so loops may run from col1 to col2 and from row1 to row2.
struct Block {
  long col1, row1, col2, row2;
};
// Corners may come in either order: "C5:A3" gives columns 1 to 3 and rows 3 to 5. A reference
// without a colon is a block whose two corners are the same.
Block parseRange(std::string_view range) {
  std::size_t colon = range.find(':');
  Ref a = parseRef(range.substr(0, colon));
  Ref b = colon == std::string_view::npos ? a : parseRef(range.substr(colon + 1));
  return {std::min(a.col, b.col), std::min(a.row, b.row), std::max(a.col, b.col),
          std::max(a.row, b.row)};
}
// Rows "3", "1:8", "$1:$8", or a range ("A3:C5" gives 3 to 5).
std::pair<long, long> parseRows(std::string_view rows) {
  Block b = parseRange(rows);
  return {b.row1, b.row2};
}
// Columns "C", "A:C", or numbers "2", "2:4".
std::pair<long, long> parseColumns(std::string_view columns) {
  // Numbers and letters need different treatment: "2:4" parses as rows 2 to 4, which are then
  // handed back as the column numbers, while "B:D" already parses as columns.
  bool digitsOnly = std::all_of(columns.begin(), columns.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == ':' || c == '$' || c == ' ';
  });
  if (digitsOnly) {
    Block b = parseRange(columns);  // digits read as rows
    return {b.row1, b.row2};
  }
  Block b = parseRange(columns);
  return {b.col1, b.col2};
}

// Column number and row as a reference: column 2, row 7 gives "B7".
std::string cellName(long col, long row) { return colno(col) + std::to_string(row); }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The eight hex digits of a colour, opaque alpha first: 255, 128, 0 gives "FFFF8000". Components
// outside 0 to 255 are clamped, so 300 counts as 255 and the text keeps its length, which the
// style keys built from it also use.
std::string rgbText(long red, long green, long blue) {
  auto clamp = [](long v) { return std::clamp(v, 0L, 255L); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "FF%02lX%02lX%02lX", clamp(red), clamp(green), clamp(blue));
  return buf;
}

// Raw output adds no indentation or line breaks between elements, so the spaces in a part are
// those that were read or set.
std::string toXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// Throws std::runtime_error with the part's name. While openfile builds the Book this becomes a
// message to the user; a sheet that is first read later, in activate, passes the exception on to
// the caller.
void parse(pugi::xml_document& doc, const std::string& text, const std::string& part) {
  // A cell's text of blanks alone (a blank written to clear a cell) is kept.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) {
    throw std::runtime_error("workbook part " + part + " is not well-formed");
  }
}

}  // namespace

// One cell of a sheet, held compactly: reports fill a hundred thousand rows,
// so cells are not kept as XML nodes. `kind` says what `value` holds.
struct SheetCell {
  // Empty is a cell with a style but no content; restyle creates such cells for the blank parts of
  // a block.
  enum Kind : char { Empty, Number, Logical, Text, Shared, Formula, Raw };
  // Forty bytes a cell: a million cells of a large report fit in 40 MB.
  std::int32_t col = 0;
  // Style and kind share four bytes. The signed 24 bits hold a style index up to 8388607.
  std::int32_t style : 24 = 0;
  Kind kind : 8 = Empty;
  // Number: its text; Logical: "0"/"1"; Text: the text; Shared: the index
  // into the shared strings; Formula: the formula without "="; Raw: a cell
  // of a template kept as read: its type attribute, a NUL, its children.
  std::string value;
};

// The attributes are kept as text so that those the code does not know survive a load and save.
// "r" is written from the map key, and "spans" is dropped because added cells could make it wrong.
struct SheetRow {
  std::vector<std::pair<std::string, std::string>> attrs;  // all but "r" and "spans"
  std::vector<SheetCell> cells;                            // ordered by column
};

// One worksheet: its parsed part without the cells, and the cells by row.
struct Worksheet {
  // `name` is the sheet's name as the user sees it; `part` is the path of its XML in the package.
  std::string name, part;
  pugi::xml_document doc;
  // Handles into `doc`, valid while it lives. `sheetData` stays without children between calls;
  // its content is in `rows`.
  pugi::xml_node ws, sheetData;
  // Ordered by row number, the order in which rows must be written. Map entries do not move when
  // others are added, so Book may keep a pointer to the last row used.
  std::map<long, SheetRow> rows;
  // False until activate first parses the part. Book::store skips such a sheet, whose part in the
  // package is then left as it was read.
  bool loaded = false;
};

// Moves the cells from the XML tree into `rows`, then removes their nodes to free the memory and
// leave "sheetData" empty for the mark that Book::store puts there.
void readCells(Worksheet& sh) {
  for (auto r : sh.sheetData.children("row")) {
    SheetRow& row = sh.rows[r.attribute("r").as_int()];
    for (auto a : r.attributes()) {
      std::string_view n = a.name();
      if (n != "r" && n != "spans") row.attrs.emplace_back(a.name(), a.value());
    }
    long col = 0;
    for (auto c : r.children("c")) {
      SheetCell cell;
      auto ref = c.attribute("r");
      // A cell may leave out its reference and then follows the cell before it: after C4, a cell
      // without "r" is in column 4. `col` therefore has to follow explicit references too.
      cell.col = static_cast<std::int32_t>(ref ? parseRef(ref.value()).col : col + 1);
      col = cell.col;
      cell.style = c.attribute("s").as_int(0);
      std::string_view t = c.attribute("t").value();
      // Formulas, formula texts and error values are kept as markup, so attributes of the formula
      // and its stored result are written back as they were read. An example of the value is
      // "str", a NUL, then "<f>A1</f><v>x</v>".
      if (c.child("f") || t == "str" || t == "e") {
        cell.kind = SheetCell::Raw;
        cell.value = std::string(t) + '\0';
        for (auto k : c.children()) {
          std::ostringstream out;
          k.print(out, "", pugi::format_raw, pugi::encoding_utf8);
          cell.value += out.str();
        }
      } else if (t == "s") {
        cell.kind = SheetCell::Shared;
        cell.value = c.child_value("v");
      } else if (t == "inlineStr") {
        cell.kind = SheetCell::Text;
        // Rich text is split into runs, each with its own "t". They are joined into one plain
        // text; matching by local name works with any namespace prefix.
        for (auto k : c.child("is").select_nodes(".//*[local-name()='t']")) {
          cell.value += k.node().child_value();
        }
      } else if (t == "b") {
        cell.kind = SheetCell::Logical;
        cell.value = c.child_value("v");
      } else if (c.child("v")) {
        cell.kind = SheetCell::Number;
        cell.value = c.child_value("v");
      }
      row.cells.push_back(std::move(cell));
    }
    // Book::cell searches with lower_bound and compares with the last cell, so the columns must
    // ascend even when the part listed them otherwise.
    std::sort(row.cells.begin(), row.cells.end(),
              [](const SheetCell& a, const SheetCell& b) { return a.col < b.col; });
  }
  while (sh.sheetData.first_child()) sh.sheetData.remove_child(sh.sheetData.first_child());
}

// Escapes quotes as well, because appendRows uses it for attribute values and for element text.
void appendText(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
}

// Appends a reference such as "AB12" without building temporary strings, as it runs once for each
// cell written. The letters come out last first and are then reversed: 28 gives 'B' from 27 % 26,
// then 27 / 26 leaves 1, which gives 'A', so "AB".
void appendCellName(std::string& out, long col, long row) {
  char buf[8];
  int n = 0;
  for (long c = col; c > 0; c = (c - 1) / 26) buf[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out += buf[--n];
  char digits[24];
  auto res = std::to_chars(digits, digits + sizeof digits, row);
  out.append(digits, res.ptr);
}

// Writes the rows as XML text straight from the compact cells. The order comes from the map and
// from the sorted cells. Number, Logical and Shared values go out unescaped, so they must hold
// plain digits and signs; Text and Formula values are escaped here, and Raw is markup already.
void appendRows(std::string& out, const Worksheet& sh) {
  char digits[24];
  for (const auto& [r, row] : sh.rows) {
    out += "<row r=\"";
    out.append(digits, std::to_chars(digits, digits + sizeof digits, r).ptr);
    out += '"';
    for (const auto& [n, v] : row.attrs) {
      out += ' ';
      out += n;
      out += "=\"";
      appendText(out, v);
      out += '"';
    }
    out += '>';
    for (const SheetCell& c : row.cells) {
      out += "<c r=\"";
      appendCellName(out, c.col, r);
      out += '"';
      if (c.style != 0) {
        out += " s=\"";
        out.append(digits, std::to_chars(digits, digits + sizeof digits, c.style).ptr);
        out += '"';
      }
      switch (c.kind) {
        // The element closes itself, so `continue` goes to the next cell and skips the "</c>"
        // after the switch.
        case SheetCell::Empty: out += "/>"; continue;
        case SheetCell::Number: out += "><v>"; out += c.value; out += "</v>"; break;
        case SheetCell::Logical: out += " t=\"b\"><v>"; out += c.value; out += "</v>"; break;
        case SheetCell::Shared: out += " t=\"s\"><v>"; out += c.value; out += "</v>"; break;
        case SheetCell::Formula: out += "><f>"; appendText(out, c.value); out += "</f>"; break;
        case SheetCell::Text: {
          out += " t=\"inlineStr\"><is><t";
          // Without this attribute a reading program may drop blanks or line breaks at either end
          // of the text.
          if (!c.value.empty() && (c.value.front() == ' ' || c.value.back() == ' ' ||
                                   c.value.front() == '\n' || c.value.back() == '\n')) {
            out += " xml:space=\"preserve\"";
          }
          out += '>';
          appendText(out, c.value);
          out += "</t></is>";
          break;
        }
        case SheetCell::Raw: {
          // The part before the NUL is the type attribute. It is empty for a formula with a
          // numeric result, and then no "t" is written.
          std::size_t nul = c.value.find('\0');
          if (nul > 0) {
            out += " t=\"";
            out.append(c.value, 0, nul);
            out += '"';
          }
          out += '>';
          out.append(c.value, nul + 1);
          break;
        }
      }
      out += "</c>";
    }
    out += "</row>";
  }
}

// Where the rows go in a sheet's XML: a text the XML of a part never holds
// otherwise (a NUL is not allowed in XML).
constexpr std::string_view kRowsMark = "\x7f" "ORVROWS\x7f";

// The workbook being changed: its package, the parsed workbook and styles,
// and its sheets, of which one is the active sheet that cell operations
// change (the first, until another is selected).
class xlobj::Book {
 public:
  // Reads the workbook part, its relationships and the styles, and parses the first sheet; other
  // sheets wait for activate. Throws when a sheet has no part, when there is no sheet or when a
  // part is malformed, and openfile reports the first two and any malformed part the same way.
  explicit Book(XlsxPackage p) : pkg(std::move(p)) {
    parse(workbook, pkg.part("xl/workbook.xml"), "xl/workbook.xml");
    pugi::xml_document rels;
    parse(rels, pkg.part("xl/_rels/workbook.xml.rels"), "xl/_rels/workbook.xml.rels");
    for (auto sheet : workbook.child("workbook").child("sheets").children("sheet")) {
      auto sh = std::make_unique<Worksheet>();
      sh->name = sheet.attribute("name").value();
      std::string rid = sheet.attribute("r:id").value();
      for (auto r : rels.child("Relationships").children("Relationship")) {
        if (rid == r.attribute("Id").value()) {
          std::string target = r.attribute("Target").value();
          // A target that starts with a slash counts from the package root, others from "xl/":
          // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
          sh->part = target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
        }
      }
      if (sh->part.empty()) throw std::runtime_error("workbook sheet part not found: " + sh->name);
      sheets.push_back(std::move(sh));
    }
    if (sheets.empty()) throw std::runtime_error("workbook has no sheet");
    parse(styles, pkg.part("xl/styles.xml"), "xl/styles.xml");
    activate(0);
  }

  // Makes sheet `index` the active one, reading its part on first use.
  void activate(std::size_t index) {
    // An index past the last sheet throws std::out_of_range here, before anything has changed.
    Worksheet& sh = *sheets.at(index);
    if (!sh.loaded) {
      parse(sh.doc, pkg.part(sh.part), sh.part);
      sh.ws = sh.doc.child("worksheet");
      sh.ws.remove_child("dimension");  // recomputed by the reader; would go stale
      sh.sheetData = orderedChild(sh.ws, "sheetData", kSheetOrder);
      readCells(sh);
      sh.loaded = true;
    }
    active = index;
    ws = sh.ws;
    sheetName = sh.name;
    // The remembered row belongs to the sheet that was active before; keeping it would send cells
    // of the new sheet into the old one.
    lastRow = nullptr;
  }

  // The index of the sheet named `name` (letter case ignored), or -1.
  long find(std::string_view name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (equalsNoCase(sheets[i]->name, name)) return static_cast<long>(i);
    }
    return -1;
  }

  // Puts the trees and rows back into the package as XML; nothing reaches the disk yet. The rows
  // stay in memory and the trees are left as they were, so work can go on and store can run again.
  void store() {
    pkg.set("xl/workbook.xml", toXml(workbook));
    for (auto& sh : sheets) {
      if (!sh->loaded) continue;
      // The tree is printed with the mark as the sole content of "sheetData", and the text is then
      // cut at the mark to let in the rows. The mark is taken out of the tree at once, or the next
      // store would print it twice.
      sh->sheetData.append_child(pugi::node_pcdata).set_value(std::string(kRowsMark).c_str());
      std::string xml = toXml(sh->doc);
      sh->sheetData.remove_child(sh->sheetData.first_child());
      std::size_t at = xml.find(kRowsMark);
      if (at == std::string::npos) throw std::logic_error("sheet rows mark lost");
      std::string out;
      // Room for the rows at once: growing a string of tens of megabytes
      // holds the old and the new copy together.
      std::size_t cells = 0, text = 0;
      for (const auto& [r, row] : sh->rows) {
        cells += row.cells.size();
        for (const SheetCell& c : row.cells) text += c.value.size();
      }
      // An estimate: 24 bytes a row, 40 a cell, the texts, and an eighth more for escapes. Too low
      // a figure costs a reallocation but does not change the result.
      out.reserve(xml.size() + sh->rows.size() * 24 + cells * 40 + text + text / 8);
      out.append(xml, 0, at);
      appendRows(out, *sh);
      out.append(xml, at + kRowsMark.size());
      pkg.set(sh->part, std::move(out));
    }
    pkg.set("xl/styles.xml", toXml(styles));
  }

  Worksheet& sheet() { return *sheets[active]; }

  // Text `index` of the workbook's shared strings ("" when there is none).
  std::string sharedString(long index) {
    // The table is read on the first request. The flag is set even when the part is absent, so a
    // workbook without shared strings is not asked again.
    if (!sharedLoaded) {
      sharedLoaded = true;
      if (pkg.has("xl/sharedStrings.xml")) {
        pugi::xml_document d;
        parse(d, pkg.part("xl/sharedStrings.xml"), "xl/sharedStrings.xml");
        for (auto si : d.child("sst").children("si")) {
          std::string text;
          for (auto t : si.select_nodes(".//*[local-name()='t']")) text += t.node().child_value();
          shared.push_back(std::move(text));
        }
      }
    }
    return index >= 0 && index < static_cast<long>(shared.size()) ? shared[index] : std::string();
  }
  std::vector<std::string> shared;
  bool sharedLoaded = false;

  // Finds or creates a row of the active sheet. Consecutive calls for the same row skip the map
  // lookup.
  SheetRow& row(long r) {
    if (lastRow && lastRowNumber == r) return *lastRow;
    // Rows of a report are alike: a new row gets room for as many cells as
    // the row written before it, not twice what it needs as growth gives.
    if (lastRow && !lastRow->cells.empty()) rowWidth = lastRow->cells.size();
    lastRow = &sheet().rows[r];
    // `rowWidth` was taken from the row used before, so if that had 12 cells, this one reserves 12
    // at once.
    if (lastRow->cells.empty()) lastRow->cells.reserve(rowWidth);
    lastRowNumber = r;
    return *lastRow;
  }

  // Finds or creates a cell, keeping the row ordered by column. The reference holds until another
  // cell is added to the same row, which may move the cells.
  SheetCell& cell(long col, long r) {
    SheetRow& rw = row(r);
    // Reports add cells left to right: look at the end first.
    if (rw.cells.empty() || rw.cells.back().col < col) {
      rw.cells.emplace_back().col = static_cast<std::int32_t>(col);
      return rw.cells.back();
    }
    auto it = std::lower_bound(rw.cells.begin(), rw.cells.end(), col,
                               [](const SheetCell& c, long k) { return c.col < k; });
    if (it != rw.cells.end() && it->col == col) return *it;
    it = rw.cells.insert(it, SheetCell{});
    it->col = static_cast<std::int32_t>(col);
    return *it;
  }

  // A cell of the active sheet, or nullptr when none was written.
  const SheetCell* peek(long col, long r) {
    auto rit = sheet().rows.find(r);
    if (rit == sheet().rows.end()) return nullptr;
    for (const SheetCell& c : rit->second.cells) {
      if (c.col == col) return &c;
    }
    return nullptr;
  }

  // Applies `change` to the style of every cell of the block; cells that
  // shared a style before share the changed one after.
  void restyle(const Block& b, const std::string& key,
               const std::function<void(pugi::xml_node xf)>& change) {
    for (long r = b.row1; r <= b.row2; ++r) {
      for (long c = b.col1; c <= b.col2; ++c) {
        SheetCell& n = cell(c, r);
        // Every cell of the block is created if need be, so that blank cells carry borders and
        // fills too. Large blocks therefore cost memory for each cell.
        n.style = derivedStyle(n.style, key, change);
      }
    }
  }

  // Returns the index of style `old` with `change` applied, making it on first use. The key must
  // name everything the change depends on, because a later call with the same `old` and key gets
  // the earlier result and does not run `change`.
  int derivedStyle(int old, const std::string& key,
                   const std::function<void(pugi::xml_node xf)>& change) {
    // A report restyles every cell of a row the same few ways: a small
    // cache of the last changes spares the lookup by a built key.
    for (const Recent& r : recent) {
      if (r.old == old && r.key == key) return r.id;
    }
    std::string k = std::to_string(old) + "|" + key;
    auto it = derived.find(k);
    int id;
    if (it != derived.end()) {
      id = it->second;
    } else {
      pugi::xml_node xfs = styles.child("styleSheet").child("cellXfs");
      pugi::xml_node xf = nth(xfs, "xf", old);
      // The change goes into a copy at the end of the list. Other cells may use the original, and
      // appending leaves the existing indexes valid. With five styles, 0 to 4, the copy becomes 5.
      pugi::xml_node copy = xfs.append_copy(xf);
      change(copy);
      id = count(xfs, "xf") - 1;
      setAttr(xfs, "count", std::to_string(id + 1));
      derived.emplace(k, id);
    }
    // The eight entries are a ring: a new one overwrites the oldest.
    recent[nextRecent] = {old, key, id};
    nextRecent = (nextRecent + 1) % recent.size();
    return id;
  }
  // A copy of the xf's font, changed, as the xf's font.
  void changeFont(pugi::xml_node xf, const std::function<void(pugi::xml_node font)>& change) {
    pugi::xml_node fonts = styles.child("styleSheet").child("fonts");
    // The font is copied because other styles may share it. A style without "fontId" starts from
    // font 0.
    pugi::xml_node font = fonts.append_copy(nth(fonts, "font", xf.attribute("fontId").as_int(0)));
    change(font);
    // Children back into the order the format requires.
    std::vector<pugi::xml_node> kids;
    for (std::string_view name : kFontOrder) {
      for (auto c = font.child(std::string(name).c_str()); c;
           c = c.next_sibling(std::string(name).c_str())) {
        // The nodes are collected before any is moved, since moving one to the end would disturb
        // the walk over its siblings. Appending them in list order then sorts them.
        kids.push_back(c);
      }
    }
    for (auto k : kids) font.append_move(k);
    int id = count(fonts, "font") - 1;
    setAttr(fonts, "count", std::to_string(id + 1));
    setAttr(xf, "fontId", std::to_string(id));
    setAttr(xf, "applyFont", "1");
  }

  // "alignment" is placed first because the format wants it ahead of the other children of a
  // style, such as "protection".
  pugi::xml_node alignment(pugi::xml_node xf) {
    setAttr(xf, "applyAlignment", "1");
    if (auto a = xf.child("alignment")) return a;
    return xf.prepend_child("alignment");
  }

  // Appends one item, such as a border or a fill, to its list in the styles and points the style
  // at it. Equal items are not looked for; derivedStyle limits repeats by running a change once
  // for each old style and key.
  int addPart(const char* list, const char* item, const std::string& xml, pugi::xml_node xf,
              const char* idAttr, const char* applyAttr) {
    pugi::xml_node parent = orderedChild(styles.child("styleSheet"), list, {});
    pugi::xml_document frag;
    frag.load_string(xml.c_str());
    parent.append_copy(frag.first_child());
    int id = count(parent, item) - 1;
    setAttr(parent, "count", std::to_string(id + 1));
    setAttr(xf, idAttr, std::to_string(id));
    setAttr(xf, applyAttr, "1");
    return id;
  }

  static pugi::xml_node nth(pugi::xml_node parent, const char* name, int i) {
    int k = 0;
    for (auto c : parent.children(name)) {
      if (k++ == i) return c;
    }
    // Reached when a cell or a style refers to an index that the styles part does not have.
    throw std::out_of_range(std::string("workbook style ") + name + " " + std::to_string(i));
  }
  static int count(pugi::xml_node parent, const char* name) {
    int k = 0;
    for (auto c : parent.children(name)) {
      (void)c;
      ++k;
    }
    return k;
  }

  struct Recent {
    // No style has index -1, so entries not yet filled match nothing.
    int old = -1;
    std::string key;
    int id = 0;
  };
  XlsxPackage pkg;
  pugi::xml_document workbook, styles;
  std::vector<std::unique_ptr<Worksheet>> sheets;
  std::size_t active = 0;
  // A copy of the active sheet's handle, and `sheetName` a copy of its name; activate keeps both
  // in step with `active`.
  pugi::xml_node ws;  // of the active sheet
  std::string sheetName;
  // From "old style|key", such as "3|horizontal:left", to the derived style. It belongs to the
  // whole workbook, as styles are shared by its sheets.
  std::map<std::string, int> derived;
  std::array<Recent, 8> recent;
  std::size_t nextRecent = 0;
  SheetRow* lastRow = nullptr;
  long lastRowNumber = 0;
  std::size_t rowWidth = 1;
  // Set by selerange and not tied to a sheet: activating another sheet leaves the same block
  // selected there.
  Block selection{1, 1, 1, 1};
};

// Without a `state` the object uses its own. A state passed in is kept by address, must outlive
// the object, and has its titles and column headings cleared here by pg_varclear.
xlobj::xlobj(Session& session, const CompanyHeading& heading, ReportState* state)
    : session_(session), ownHeading_(heading), state_(state ? state : &ownState_) {
  pgtype = page;
  pgportland = pgorient;
  pg_varclear();
}

// The company's globals are kept by address and read when heading is called, so later changes to
// them show up in the report and they must outlive this object.
xlobj::xlobj(Session& session, const data::CompanyGlobals& company, ReportState* state)
    : session_(session), company_(&company), state_(state ? state : &ownState_) {
  pgtype = page;
  pgportland = pgorient;
  pg_varclear();
}

// Defined here, where Book is a complete type, because the owning pointer needs that to delete it.
xlobj::~xlobj() = default;

CompanyHeading xlobj::heading() const {
  if (!company_) return ownHeading_;
  return {company_->compname, company_->compadd1, company_->compadd2, company_->compcity};
}

// Shows the message and returns false, so openfile can report and give up in one statement.
bool xlobj::fail(const char* message) {
  session_.ui().wait(message, 2);
  return false;
}

// Opens a workbook, or starts one when the file is missing or has zero bytes. A missing file is
// created at once, which shows early that the place can be written, and it stays empty until save.
// On failure the workbook opened before stays current; on success it is replaced, and changes to
// it that were not saved are gone.
bool xlobj::openfile(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::unique_ptr<Book> book;
  if (fs::exists(file, ec)) {
    std::ifstream probe(file, std::ios::binary);
    if (!probe) return fail("Error Opening Excell File");
    probe.close();
    try {
      book = std::make_unique<Book>(fs::file_size(file, ec) == 0 ? XlsxPackage::empty()
                                                                 : XlsxPackage::read(file));
    } catch (const std::exception&) {
      return fail("Error Opening Excell File");
    }
  } else {
    std::ofstream create(file, std::ios::binary);
    if (!create) return fail("Error Creating Excell File");
    create.close();
    if (!create) return fail("Error In File");
    book = std::make_unique<Book>(XlsxPackage::empty());
  }
  XlsName = file;
  book_ = std::move(book);
  return true;
}

// Moves the shared row counter on by one and makes that row the current one; no cell is created.
void xlobj::newline() {
  ++state_->lastaddrow;
  state_->curselrow = state_->lastaddrow;
}

// Writes to the top left cell of the range and keeps that cell's style. The whole range becomes
// the selection, which lets a formatcell call follow directly, as in pg_line.
void xlobj::setvalue(std::string_view range, const engine::Value& value) {
  selerange(range);
  const Block& b = book().selection;
  SheetCell& c = book().cell(b.col1, b.row1);
  switch (value.kind()) {
    case engine::Value::Kind::Number: {
      char buf[32];
      // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3. to_chars uses a point
      // whatever the locale, as the format requires.
      auto res = std::to_chars(buf, buf + sizeof buf, value.asNumber(), std::chars_format::general, 15);
      c.kind = SheetCell::Number;
      c.value.assign(buf, res.ptr);
      return;
    }
    case engine::Value::Kind::Logical:
      c.kind = SheetCell::Logical;
      c.value = value.asLogical() ? "1" : "0";
      return;
    case engine::Value::Kind::Date:
    case engine::Value::Kind::Text:
      // Always a text, whatever it begins with: values come from data, and
      // data must never become a live formula. Formulas go through setformula.
      c.kind = SheetCell::Text;
      // A date is stored as its display text and not as a serial number, so the spreadsheet sees a
      // text. An empty date gives an empty text.
      c.value = value.isDate() ? (Date::fromStored(value.asText()).empty()
                                      ? std::string()
                                      : Date::fromStored(value.asText()).display())
                               : xmlCleanText(value.asText());
      return;
  }
}

// Accepts the formula with or without its leading "=" and stores it without. No result is written
// beside it, so the value appears once a spreadsheet program calculates it.
void xlobj::setformula(std::string_view range, std::string_view formula) {
  selerange(range);
  const Block& b = book().selection;
  SheetCell& c = book().cell(b.col1, b.row1);
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  c.kind = SheetCell::Formula;
  c.value = xmlCleanText(formula);
}

// Reads the top left cell without moving the selection. A formula comes back with "=" in front, a
// logical value as "0" or "1", and a cell that was never written as an empty text.
std::string xlobj::celltext(std::string_view range) {
  Block b = parseRange(range);
  Book& bk = book();
  const SheetCell* c = bk.peek(b.col1, b.row1);
  if (!c) return {};
  switch (c->kind) {
    case SheetCell::Formula: return "=" + c->value;
    case SheetCell::Shared: return bk.sharedString(std::stol(c->value));
    case SheetCell::Raw: {
      pugi::xml_document d;
      // The kept children have no common parent, so they are wrapped in one to be parsed again.
      // The formula has precedence over its stored result.
      std::string xml = "<c>" + c->value.substr(c->value.find('\0') + 1) + "</c>";
      d.load_string(xml.c_str());
      if (auto f = d.child("c").child("f")) return std::string("=") + f.child_value();
      return d.child("c").child_value("v");
    }
    default: return c->value;
  }
}

bool xlobj::isformula(std::string_view range) {
  Block b = parseRange(range);
  const SheetCell* c = book().peek(b.col1, b.row1);
  if (!c) return false;
  if (c->kind == SheetCell::Formula) return true;
  // Text inside the kept markup has its "<" escaped, so "<f" can match nothing but the start of a
  // formula element.
  return c->kind == SheetCell::Raw && c->value.find("<f") != std::string::npos;
}

// For an unknown name it returns false and the active sheet stays as it was.
bool xlobj::selectsheet(std::string_view name) {
  long i = book().find(name);
  if (i < 0) return false;
  book().activate(static_cast<std::size_t>(i));
  return true;
}

// Makes one sheet the active, visible and selected one, and hides the others if asked. The name is
// checked first, so an unknown one throws before anything changes. Without hideOthers the other
// sheets keep their visibility.
void xlobj::printsheet(std::string_view name, bool hideOthers) {
  Book& b = book();
  long want = b.find(name);
  if (want < 0) throw std::out_of_range("workbook has no sheet \"" + std::string(name) + "\"");
  b.activate(static_cast<std::size_t>(want));
  // The one selected sheet and the active tab, for every sheet read so far;
  // sheets never opened keep their own marks, which a template leaves off.
  for (std::size_t i = 0; i < b.sheets.size(); ++i) {
    Worksheet& sh = *b.sheets[i];
    if (!sh.loaded) {
      b.activate(i);
    }
    pugi::xml_node view = orderedChild(sh.ws, "sheetViews", kSheetOrder).child("sheetView");
    if (!view) {
      view = sh.ws.child("sheetViews").append_child("sheetView");
      view.append_attribute("workbookViewId").set_value(0);
    }
    // Exactly one sheet may keep the mark: several selected tabs form a group, which spreadsheet
    // programs print and edit together.
    if (static_cast<long>(i) == want) setAttr(view, "tabSelected", "1");
    else view.remove_attribute("tabSelected");
  }
  // The loop may have activated other sheets in order to read them.
  b.activate(static_cast<std::size_t>(want));
  pugi::xml_node wb = b.workbook.child("workbook");
  long index = 0;
  for (auto sheet : wb.child("sheets").children("sheet")) {
    // Counting the elements gives the same index as Book::find, because the constructor adds one
    // sheet for each element in document order. Removing "state" makes a hidden sheet visible.
    if (index++ == want) sheet.remove_attribute("state");
    else if (hideOthers) setAttr(sheet, "state", "hidden");
  }
  pugi::xml_node bookView = orderedChild(wb, "bookViews", kWorkbookOrder).child("workbookView");
  if (!bookView) bookView = wb.child("bookViews").append_child("workbookView");
  setAttr(bookView, "activeTab", std::to_string(want));
  if (want > 0) setAttr(bookView, "firstSheet", "0");
}

// Sets the font of the current selection, which must be chosen beforehand by selerange or by a
// method that calls it. It also turns wrapping on and rotation, indent and shrinking off, so
// mergecell and corient have to come after it when their settings are to last.
void xlobj::formatcell(std::string_view name, double size, bool bold, bool italic, bool strike,
                       bool super, bool sub) {
  char sizeText[32];
  const auto sizeEnd = std::to_chars(sizeText, sizeText + sizeof sizeText, size).ptr;
  // Holds every argument, as derivedStyle needs: Arial, 9 points, bold gives "font:Arial:9:10000".
  std::string key = "font:" + std::string(name) + ":" + std::string(sizeText, sizeEnd) + ":" +
                    std::to_string(bold) + std::to_string(italic) + std::to_string(strike) +
                    std::to_string(super) + std::to_string(sub);
  Book& b = book();
  b.restyle(b.selection, key, [&](pugi::xml_node xf) {
    b.changeFont(xf, [&](pugi::xml_node font) {
      // Parts that are not listed, such as colour and underline, stay as they were. "scheme" has
      // to go because it ties the font to the theme, which could win over the name set here.
      for (const char* k : {"b", "i", "strike", "vertAlign", "sz", "name", "scheme"}) {
        font.remove_child(k);
      }
      if (bold) font.append_child("b");
      if (italic) font.append_child("i");
      if (strike) font.append_child("strike");
      if (super || sub) {
        font.append_child("vertAlign").append_attribute("val").set_value(
            super ? "superscript" : "subscript");
      }
      font.append_child("sz").append_attribute("val").set_value(number(size).c_str());
      font.append_child("name").append_attribute("val").set_value(std::string(name).c_str());
    });
    pugi::xml_node a = b.alignment(xf);
    setAttr(a, "wrapText", "1");
    setAttr(a, "textRotation", "0");
    setAttr(a, "indent", "0");
    setAttr(a, "shrinkToFit", "0");
  });
}

// Merges the block, centres it both ways and turns wrapping off for its cells. The cells under the
// merge are styled too, not just the one that shows.
void xlobj::mergecell(std::string_view range) {
  selerange(range);
  Block blk = parseRange(range);
  Book& b = book();
  pugi::xml_node merges = orderedChild(b.ws, "mergeCells", kSheetOrder);
  merges.append_child("mergeCell").append_attribute("ref").set_value(
      (cellName(blk.col1, blk.row1) + ":" + cellName(blk.col2, blk.row2)).c_str());
  setAttr(merges, "count", std::to_string(Book::count(merges, "mergeCell")));
  b.restyle(blk, "merge", [&](pugi::xml_node xf) {
    pugi::xml_node a = b.alignment(xf);
    setAttr(a, "horizontal", "center");
    setAttr(a, "vertical", "center");
    setAttr(a, "wrapText", "0");
    setAttr(a, "textRotation", "0");
    setAttr(a, "indent", "0");
    setAttr(a, "shrinkToFit", "0");
  });
}

// Starts a new page at the first of the given rows: for "10" the break is stored with id 9. Column
// A of that row becomes the selection.
void xlobj::pagebreak(std::string_view rows) {
  long row = parseRows(rows).first;
  selerange(cellName(1, row));
  pugi::xml_node breaks = orderedChild(book().ws, "rowBreaks", kSheetOrder);
  pugi::xml_node brk = breaks.append_child("brk");
  brk.append_attribute("id").set_value(row - 1);  // the break follows the row above
  brk.append_attribute("max").set_value(16383);
  brk.append_attribute("man").set_value(1);
  std::string n = std::to_string(Book::count(breaks, "brk"));
  setAttr(breaks, "count", n);
  setAttr(breaks, "manualBreakCount", n);
}

// Applies the fixed margins, in inches, and the paper, orientation and first page number as the
// fields hold them now; changes to those fields after this call do not reach the sheet.
// Orientation 2 is landscape, any other value portrait.
void xlobj::pageformat() {
  Book& b = book();
  pugi::xml_node margins = orderedChild(b.ws, "pageMargins", kSheetOrder);
  setAttr(margins, "left", "0");
  setAttr(margins, "right", "0");
  setAttr(margins, "top", "0.25");
  setAttr(margins, "bottom", "0.25");
  setAttr(margins, "header", "0.15");
  setAttr(margins, "footer", "0.15");
  pugi::xml_node options = orderedChild(b.ws, "printOptions", kSheetOrder);
  setAttr(options, "horizontalCentered", "0");
  setAttr(options, "verticalCentered", "0");
  pugi::xml_node setup = orderedChild(b.ws, "pageSetup", kSheetOrder);
  setAttr(setup, "paperSize", std::to_string(pgtype));
  setAttr(setup, "orientation", pgportland == 2 ? "landscape" : "portrait");
  setAttr(setup, "firstPageNumber", std::to_string(FirstPage));
  setAttr(setup, "useFirstPageNumber", "1");
  pugi::xml_node hf = orderedChild(b.ws, "headerFooter", kSheetOrder);
  hf.remove_child("oddFooter");
  // &L, &C and &R start the left, centre and right sections; &P is the page, &N the number of
  // pages, &D the date and &T the time. The XML writer escapes the ampersands.
  hf.append_child("oddFooter").text().set(
      "&LORV&C-:-:-:-:-:-:- Page &P &N -:-:-:-:-:-:-&RPrepaird on &D &T");
}

// Sets the width of the columns, written unconverted in the character units of the format. A width
// of 0 hides them, and any other width shows them again.
void xlobj::colwidths(std::string_view columns, double width) {
  auto [from, to] = parseColumns(columns);
  Book& b = book();
  pugi::xml_node cols = orderedChild(b.ws, "cols", kSheetOrder);
  // One entry per column, so that ranges never overlap.
  std::map<long, pugi::xml_document> entries;
  for (auto c : cols.children("col")) {
    for (long k = c.attribute("min").as_int(); k <= c.attribute("max").as_int(); ++k) {
      // A range is split into single columns: an entry for 1 to 3 becomes three copies, so column
      // 2 can change while 1 and 3 keep their width and style.
      entries[k].append_copy(c);
    }
  }
  while (cols.first_child()) cols.remove_child(cols.first_child());
  for (long k = from; k <= to; ++k) {
    pugi::xml_document& d = entries[k];
    if (!d.first_child()) d.append_child("col");
    pugi::xml_node c = d.first_child();
    setAttr(c, "width", number(width));
    setAttr(c, "customWidth", "1");
    if (width == 0) setAttr(c, "hidden", "1");
    else c.remove_attribute("hidden");
  }
  // The map runs in ascending order, as the entries must. A copy still has the "min" and "max" of
  // the range it came from, so both are set to its own column.
  for (auto& [k, d] : entries) {
    pugi::xml_node c = cols.append_copy(d.first_child());
    setAttr(c, "min", std::to_string(k));
    setAttr(c, "max", std::to_string(k));
  }
}

// The height is in points. Rows without cells are created to carry it.
void xlobj::rowheights(std::string_view rows, double height) {
  auto [from, to] = parseRows(rows);
  for (long r = from; r <= to; ++r) {
    SheetRow& n = book().row(r);
    // Replaces the value if the row has the attribute already, since writing one twice would make
    // the row ill-formed.
    auto set = [&](const char* name, const std::string& value) {
      for (auto& [k, v] : n.attrs) {
        if (k == name) {
          v = value;
          return;
        }
      }
      n.attrs.emplace_back(name, value);
    };
    set("ht", number(height));
    set("customHeight", "1");
  }
}

// Hides the rows but keeps their cells and heights.
void xlobj::hiderows(std::string_view rows) {
  auto [from, to] = parseRows(rows);
  for (long r = from; r <= to; ++r) {
    SheetRow& n = book().row(r);
    bool set = false;
    for (auto& [k, v] : n.attrs) {
      if (k == "hidden") {
        v = "1";
        set = true;
      }
    }
    if (!set) n.attrs.emplace_back("hidden", "1");
  }
}

void xlobj::settitle(std::string_view rows) {
  auto [from, to] = parseRows(rows);
  Book& b = book();
  pugi::xml_node names = orderedChild(b.workbook.child("workbook"), "definedNames",
                                      kWorkbookOrder);
  for (auto n : names.children("definedName")) {
    if (std::string_view(n.attribute("name").value()) == "_xlnm.Print_Titles") {
      names.remove_child(n);
      break;
    }
  }
  pugi::xml_node n = names.append_child("definedName");
  n.append_attribute("name").set_value("_xlnm.Print_Titles");
  // The position of the sheet counted from 0, which ties the name to that sheet alone.
  n.append_attribute("localSheetId").set_value(static_cast<long long>(b.active));
  std::string quoted = "'" + b.sheetName + "'";
  // For rows 1 to 8 of the report sheet the text is 'ORV Report'!$1:$8.
  n.text().set((quoted + "!$" + std::to_string(from) + ":$" + std::to_string(to)).c_str());
}

namespace {
// The sheet view's pane, replaced; the selection goes after it.
pugi::xml_node freshPane(pugi::xml_node ws) {
  pugi::xml_node view = orderedChild(ws, "sheetViews", kSheetOrder).child("sheetView");
  if (!view) {
    view = ws.child("sheetViews").append_child("sheetView");
    view.append_attribute("workbookViewId").set_value(0);
  }
  // The old selections go too, as they may name a pane that the new split does not have.
  view.remove_child("pane");
  while (view.child("selection")) view.remove_child("selection");
  return view.prepend_child("pane");
}
// The pane that takes the cursor: below the split when there are rows above, right of it when
// there are columns to the left, or both.
const char* activePane(long rows, long columns) {
  return rows > 0 && columns > 0 ? "bottomRight" : rows > 0 ? "bottomLeft" : "topRight";
}
}  // namespace

void xlobj::setpane(long rows, long columns) {
  pugi::xml_node pane = freshPane(book().ws);
  // A split (not frozen) pane is measured in twentieths of a point: the
  // default row of 12.75 points and column of 48 points.
  if (columns > 0) pane.append_attribute("xSplit").set_value(columns * 960);
  if (rows > 0) pane.append_attribute("ySplit").set_value(rows * 255);
  pane.append_attribute("topLeftCell").set_value(cellName(columns + 1, rows + 1).c_str());
  pane.append_attribute("activePane").set_value(activePane(rows, columns));
  pane.append_attribute("state").set_value("split");
}

// Freezes what lies above and to the left of the range's first cell: "C5" freezes four rows and
// two columns. For a frozen pane the splits count rows and columns and not lengths, unlike in
// setpane.
void xlobj::setsplit(std::string_view range) {
  selerange(range);
  Block b = parseRange(range);
  long rows = b.row1 - 1, columns = b.col1 - 1;
  pugi::xml_node pane = freshPane(book().ws);
  if (columns > 0) pane.append_attribute("xSplit").set_value(columns);
  if (rows > 0) pane.append_attribute("ySplit").set_value(rows);
  pane.append_attribute("topLeftCell").set_value(cellName(b.col1, b.row1).c_str());
  pane.append_attribute("activePane").set_value(activePane(rows, columns));
  pane.append_attribute("state").set_value("frozen");
}

// Selects a block and publishes its first row in the shared state and its first column in
// CurSelCol. Most cell methods call it, so the selection follows the last range used.
void xlobj::selerange(std::string_view range) {
  Block b = parseRange(range);
  // A block whose first column is below 1 shrinks to column A, and likewise to row 1 for rows, so
  // the selection starts at a real cell.
  if (b.col1 < 1) b.col1 = b.col2 = 1;
  if (b.row1 < 1) b.row1 = b.row2 = 1;
  book().selection = b;
  state_->curselrow = b.row1;
  CurSelCol = b.col1;
}

namespace {
// The four sides get the same style in the automatic colour. The children stand in the order the
// format requires.
std::string borderXml(const char* style) {
  std::string side = std::string(" style=\"") + style + "\"><color auto=\"1\"/>";
  return "<border><left" + side + "</left><right" + side + "</right><top" + side +
         "</top><bottom" + side + "</bottom><diagonal/></border>";
}
}  // namespace

// Defines one method for each line style. Each cell of the range gets all four sides, so a block
// shows inner lines as well as its outline. `style` must be a string literal, because it is joined
// to "border:" to make the style key.
#define ORV_BORDER(fn, style)                                                        \
  void xlobj::fn(std::string_view range) {                                           \
    selerange(range);                                                                \
    Book& b = book();                                                                \
    b.restyle(parseRange(range), "border:" style, [&](pugi::xml_node xf) {           \
      b.addPart("borders", "border", borderXml(style), xf, "borderId", "applyBorder"); \
    });                                                                              \
  }
ORV_BORDER(bdr_medium, "medium")
ORV_BORDER(bdr_hairline, "hair")
ORV_BORDER(bdr_thick, "thick")
ORV_BORDER(bdr_thin, "thin")
#undef ORV_BORDER

#define ORV_ALIGN(fn, attr, value)                                             \
  void xlobj::fn(std::string_view range) {                                     \
    selerange(range);                                                          \
    Book& b = book();                                                          \
    b.restyle(parseRange(range), attr ":" value, [&](pugi::xml_node xf) {      \
      setAttr(b.alignment(xf), attr, value);                                   \
    });                                                                        \
  }
ORV_ALIGN(sethleft, "horizontal", "left")
ORV_ALIGN(sethright, "horizontal", "right")
ORV_ALIGN(sethcentre, "horizontal", "center")
ORV_ALIGN(setvtop, "vertical", "top")
ORV_ALIGN(setvbott, "vertical", "bottom")
ORV_ALIGN(setvcentre, "vertical", "center")
#undef ORV_ALIGN

void xlobj::cforecolor(std::string_view range, long red, long green, long blue) {
  selerange(range);
  std::string rgb = rgbText(red, green, blue);
  Book& b = book();
  // The colour is in the key, so two colours on the same old style give two derived styles.
  b.restyle(parseRange(range), "fore:" + rgb, [&](pugi::xml_node xf) {
    b.changeFont(xf, [&](pugi::xml_node font) {
      font.remove_child("color");
      font.append_child("color").append_attribute("rgb").set_value(rgb.c_str());
    });
  });
}

void xlobj::cbackcolor(std::string_view range, long red, long green, long blue) {
  selerange(range);
  std::string rgb = rgbText(red, green, blue);
  Book& b = book();
  // For a solid pattern the foreground colour is the one that fills the cell, which is why the
  // background of a cell goes into "fgColor".
  b.restyle(parseRange(range), "back:" + rgb, [&](pugi::xml_node xf) {
    b.addPart("fills", "fill",
              "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + rgb +
                  "\"/><bgColor indexed=\"64\"/></patternFill></fill>",
              xf, "fillId", "applyFill");
  });
}

void xlobj::corient(std::string_view range, long degrees) {
  selerange(range);
  // The format numbers downward angles 91 to 180.
  long rotation = degrees < 0 ? 90 - degrees : degrees;
  Book& b = book();
  b.restyle(parseRange(range), "orient:" + std::to_string(rotation), [&](pugi::xml_node xf) {
    setAttr(b.alignment(xf), "textRotation", std::to_string(rotation));
  });
}

// The qualified call reaches the free function; the bare name would find this method again.
std::string xlobj::rgen(long leftcol, long toprow, long rightcol, long bottomrow) const {
  return report::rgen(leftcol, toprow, rightcol, bottomrow);
}

std::string xlobj::colno(long n) const { return report::colno(n); }

// Clears the titles and sizes the column arrays from `nocolums`, a negative count giving none. So
// `nocolums` is set first, then this is called, and the arrays are filled before pg_head and
// pg_line. The row counters of the state are left alone.
void xlobj::pg_varclear() {
  ReportState& s = *state_;
  s.hdng = s.hdng1 = s.hdng2 = s.hdng3 = s.hdng4 = s.hdng5 = s.hdng6 = "";
  s.nocols = nocolums;
  auto n = static_cast<std::size_t>(std::max(nocolums, 0L));
  for (int k = 1; k <= 4; ++k) s.colhdng(k).reset(n);
  colwidth.reset(n);
  for (auto* a : {&orient1, &orient2, &orient3, &orient4}) a->reset(n);
  for (auto* a : {&xlsline1, &xlsline2, &xlsline3, &xlsline4, &xlsline5}) a->reset(n);
}

// Starts the report in a new file. With a name, address, city, `hdng`, `hdng1` and two heading
// rows, these take rows 1, 2, 3, 5, 6, 7 and 8, row 4 stays empty, and the data begins at row 9.
void xlobj::pg_head() {
  ReportState& s = *state_;
  const long n = nocolums;
  // There are four heading arrays, so larger counts are cut to 4 and negative ones to 0.
  const long headings = std::clamp(colhdngrows, 0L, 4L);
  std::filesystem::path file =
      createUniqueFile(std::filesystem::path(session_.globals().installFolder) / "excel",
                       ".xlsx");
  // openfile has told the user already. The row counter is unchanged in this case.
  if (!openfile(file.string())) return;
  pageformat();
  const CompanyHeading h = heading();
  auto trim = [](std::string_view t) {
    std::size_t b = t.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string()
                                       : std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
  };
  long row = 1;
  auto merged = [&](const std::string& text, std::string_view font, double size, bool bold,
                    bool italic) {
    setvalue(rgen(1, row), engine::Value(text));
    // setvalue selected the first cell alone; the whole width must be selected for formatcell to
    // reach it.
    selerange(rgen(1, row, n, row));
    formatcell(font, size, bold, italic);
    // After formatcell on purpose: it turns wrapping off again, so a long title stays on one line.
    mergecell(rgen(1, row, n, row));
  };
  merged(h.compname, "Times New Roman", 16, true, true);
  ++row;
  std::string address = trim(trim(h.compadd1) + " " + trim(h.compadd2));
  // Blank lines take no row, so the rows below move up.
  for (const std::string& line : {address, trim(h.compcity)}) {
    if (line.empty()) continue;
    merged(line, "Arial", 10, true, false);
    ++row;
  }
  ++row;  // the empty row before the titles
  if (!trim(s.hdng).empty()) {
    merged(s.hdng, "Arial", 10, true, false);
    ++row;
  }
  for (const std::string* t : {&s.hdng1, &s.hdng2, &s.hdng3, &s.hdng4, &s.hdng5, &s.hdng6}) {
    if (trim(*t).empty()) continue;
    merged(*t, "Times New Roman", 10, false, false);
    // mergecell has centred the line; these titles are put back to the left.
    sethleft(rgen(1, row, n, row));
    ++row;
  }
  const long firstHeading = row;
  for (int k = 1; k <= headings; ++k, ++row) {
    Array1<double>& orient = k == 1 ? orient1 : k == 2 ? orient2 : k == 3 ? orient3 : orient4;
    for (long c = 1; c <= n; ++c) {
      setvalue(rgen(c, row), engine::Value(s.colhdng(k)[c]));
      // Works on the cell that setvalue has just selected. It resets the rotation to 0, so corient
      // has to come later.
      formatcell("Arial", 9, true);
      sethcentre(rgen(c, row));
      setvcentre(rgen(c, row));
      corient(rgen(c, row), std::lround(orient[c]));
    }
  }
  for (long c = 1; c <= n; ++c) colwidths(std::to_string(c), colwidth[c]);
  const long lastHeading = row - 1;
  settitle("$1:$" + std::to_string(std::max(lastHeading, 1L)));
  // Without heading rows the first row would lie after the last, say 7 and 6, and parseRange would
  // swap them and frame two rows that are not headings.
  if (headings > 0) bdr_medium(rgen(1, firstHeading, n, lastHeading));
  // Freezes the rows above the first data row, the same rows that settitle repeats on each printed
  // page.
  setsplit(rgen(1, row));
  // pg_line writes its first row here.
  s.lastaddrow = row;
}

// Writes one record as up to five sheet rows, one for each of the line arrays in use, and moves
// the shared row counter past them: with three lines and the counter at 9 it fills rows 9 to 11
// and leaves 12. pg_head must have opened the workbook before.
void xlobj::pg_line() {
  ReportState& s = *state_;
  const long lines = std::clamp(s.nolnprint, 0L, 5L);
  Array1<engine::Value>* arrays[] = {&xlsline1, &xlsline2, &xlsline3, &xlsline4, &xlsline5};
  for (int k = 0; k < lines; ++k) {
    for (long c = 1; c <= nocolums; ++c) {
      std::string cell = rgen(c, s.lastaddrow);
      setvalue(cell, (*arrays[k])[c]);
      sethleft(cell);
      setvcentre(cell);
      formatcell("Arial Narrow", 8);
    }
    ++s.lastaddrow;
  }
}

namespace {
// The sheet name and the cell of a defined name's reference
// ("'Sheet 1'!$B$3", "hdata!B3", "$B$3").
std::pair<std::string, std::string> splitReference(const std::string& ref) {
  // The last "!" is the separator, since a quoted sheet name may contain one itself.
  std::size_t bang = ref.rfind('!');
  if (bang == std::string::npos) return {std::string(), ref};
  std::string sheet = ref.substr(0, bang);
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    std::string unquoted;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
      unquoted += sheet[i];
      // A quote inside a quoted name is doubled. 'Year''s end'!$B$3 gives the sheet Year's end and
      // the cell $B$3.
      if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
    }
    sheet = unquoted;
  }
  return {sheet, ref.substr(bang + 1)};
}
}  // namespace

// Returns the reference of the first defined name that matches, letter case ignored, or an empty
// text. hasname, namedtext and setnamed take empty to mean that there is no such name.
std::string xlobj::namedReference(std::string_view name) {
  for (auto n : book().workbook.child("workbook").child("definedNames").children("definedName")) {
    if (equalsNoCase(name, n.attribute("name").value())) return n.text().get();
  }
  return {};
}

bool xlobj::hasname(std::string_view name) { return !namedReference(name).empty(); }

// Reads the named cell on its own sheet, then makes the earlier sheet active again. For a name
// that covers several cells, celltext gives the first.
std::string xlobj::namedtext(std::string_view name) {
  std::string ref = namedReference(name);
  if (ref.empty()) throw std::out_of_range("workbook has no cell named \"" + std::string(name) + "\"");
  auto [sheet, cell] = splitReference(ref);
  Book& b = book();
  const std::size_t active = b.active;
  if (!sheet.empty() && b.find(sheet) >= 0) b.activate(static_cast<std::size_t>(b.find(sheet)));
  std::string text = celltext(cell);
  b.activate(active);
  return text;
}

// Writes the named cell, wherever it is, and then restores the active sheet and the selected
// block. An unknown name or a missing sheet throws before a cell is touched.
void xlobj::setnamed(std::string_view name, const engine::Value& value) {
  std::string ref = namedReference(name);
  if (ref.empty()) throw std::out_of_range("workbook has no cell named \"" + std::string(name) + "\"");
  auto [sheet, cell] = splitReference(ref);
  Book& b = book();
  const std::size_t active = b.active;
  if (!sheet.empty()) {
    long i = b.find(sheet);
    if (i < 0) {
      throw std::out_of_range("cell named \"" + std::string(name) + "\" is on a missing sheet");
    }
    b.activate(static_cast<std::size_t>(i));
  }
  // setvalue selects the cell it writes, which would otherwise change the block that a later
  // formatcell works on.
  const Block keep = b.selection;
  setvalue(cell, value);
  b.selection = keep;
  b.activate(active);
}

// The one way to the open workbook for the methods here; it turns a call made before openfile into
// a clear exception instead of a null access.
xlobj::Book& xlobj::book() {
  if (!book_) throw std::logic_error("xlobj: no workbook open (openfile first)");
  return *book_;
}

// Writes to the file that openfile was given. The workbook stays open, so further changes and
// another save are possible.
void xlobj::save() {
  book().store();
  book().pkg.write(XlsName);
}

void xlobj::xlvisible() {
  // The program that shows the document reads the file from disk, so the changes must be there
  // first.
  save();
  session_.ui().openDocument(XlsName);
}

}  // namespace orv::report
