#include "report/workbook_reader.h"

#include <freexl.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "report/cell_reference.h"
#include "report/xlsx_package.h"

namespace orv::report {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

void parse(pugi::xml_document& doc, const std::string& text, const std::filesystem::path& file) {
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata))
    throw WorkbookRefused(file.string() + ": the workbook is damaged (a part is not well-formed)");
}

// The text of a string item: its <t> runs joined.
std::string itemText(pugi::xml_node item) {
  std::string text;
  for (auto t : item.select_nodes(".//*[local-name()='t']")) text += t.node().child_value();
  return text;
}

// The serial day of a date text "yyyy-mm-dd[ hh:mm:ss]" as the workbook
// stores it (day 1 is 1 January 1900, with the 1900 leap-day of the
// spreadsheet programs); a time "hh:mm:ss" is the fraction of a day.
double serialOf(std::string_view text, bool time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  const std::string t(text);
  double days = 0;
  if (time) {
    std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &se);
  } else {
    std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(mo)} / static_cast<unsigned>(d)};
    const sys_days base{year{1899} / December / 30};
    days = static_cast<double>((day - base).count());
  }
  return days + (h * 3600 + mi * 60 + se) / 86400.0;
}

// The shortest decimal text that reads back as the same double (0.18, not
// 0.17999999999999999), as a spreadsheet program shows a binary cell.
std::string shortestText(double value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  std::string text(buf, end);
  // to_chars may choose an exponent form; the amount parser reads plain digits.
  if (text.find('e') != std::string::npos) {
    char fixed[400];
    const auto [fend, fec] = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
    if (fec == std::errc()) text.assign(fixed, fend);
  }
  return text;
}

// The column of a cell reference as a sheet part stores it: letters, then
// a row number, the column at most XFD (16384); 0 for anything else.
long columnOf(std::string_view ref) {
  constexpr long kLastColumn = 16384;
  long col = 0;
  std::size_t i = 0;
  for (; i < ref.size(); ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    if (col > kLastColumn) return 0;
  }
  if (col == 0 || i == ref.size() || i + 9 < ref.size()) return 0;
  for (; i < ref.size(); ++i)
    if (ref[i] < '0' || ref[i] > '9') return 0;
  return col;
}

struct XlsCloser {
  void operator()(const void* h) const { freexl_close(h); }
};

}  // namespace

std::string CellRead::asText() const {
  switch (kind) {
    case CellKind::Logical: return number != 0 ? "TRUE" : "FALSE";
    case CellKind::Empty: return {};
    default: return text;
  }
}

double CellRead::asNumber() const {
  if (kind == CellKind::Number) return number;
  if (kind != CellKind::Text) return 0;
  const char* s = text.c_str();
  while (*s == ' ') ++s;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  return end == s ? 0 : v;
}

struct WorkbookReader::Book {
  struct Sheet {
    std::string name, part;
    bool loaded = false;
    std::map<long, std::map<long, CellRead>> rows;
  };
  std::filesystem::path file;
  XlsxPackage pkg;
  std::vector<std::string> shared;
  std::vector<Sheet> sheets;
  std::size_t active = 0;
  bool binary = false;

  // Every sheet of a binary workbook (Excel 5.0/95 or 97-2003), through FreeXL.
  void readXls() {
    const void* raw = nullptr;
    const std::string name = file.string();
    if (freexl_open(name.c_str(), &raw) != FREEXL_OK || raw == nullptr) {
      if (raw) freexl_close(raw);
      throw WorkbookRefused(name + ": the workbook is encrypted or not a readable Excel file");
    }
    std::unique_ptr<const void, XlsCloser> h(raw);
    unsigned int info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
      throw WorkbookRefused(name + ": the workbook is encrypted (protected by a password)");
    unsigned int mode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(raw, FREEXL_BIFF_DATEMODE, &mode);
    const double shift = mode == FREEXL_BIFF_DATEMODE_1904 ? 1462 : 0;
    unsigned int count = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
      throw WorkbookRefused(name + ": the workbook has no sheet");
    for (unsigned short i = 0; i < count; ++i) {
      Sheet sh;
      const char* sheetName = nullptr;
      if (freexl_get_worksheet_name(raw, i, &sheetName) == FREEXL_OK && sheetName) sh.name = sheetName;
      unsigned int rows = 0;
      unsigned short cols = 0;
      if (freexl_select_active_worksheet(raw, i) != FREEXL_OK ||
          freexl_worksheet_dimensions(raw, &rows, &cols) != FREEXL_OK)
        throw WorkbookRefused(name + ": the sheet \"" + sh.name + "\" cannot be read");
      if (rows > kMaxRows) throw WorkbookRefused(name + ": the sheet \"" + sh.name + "\" has over 1,000,000 rows");
      for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
          FreeXL_CellValue v;
          if (freexl_get_cell_value(raw, r, c, &v) != FREEXL_OK) continue;
          CellRead cell;
          switch (v.type) {
            case FREEXL_CELL_INT:
              cell.kind = CellKind::Number;
              cell.number = v.value.int_value;
              break;
            case FREEXL_CELL_DOUBLE:
              cell.kind = CellKind::Number;
              cell.number = v.value.double_value;
              break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
              cell.kind = CellKind::Text;
              cell.text = v.value.text_value ? v.value.text_value : "";
              break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
              // A cell formatted as a date is the serial day it stores.
              cell.kind = CellKind::Number;
              cell.number = serialOf(v.value.text_value ? v.value.text_value : "", v.type == FREEXL_CELL_TIME) +
                            (v.type == FREEXL_CELL_TIME ? 0 : shift);
              break;
            default: continue;
          }
          if (cell.kind == CellKind::Number) cell.text = shortestText(cell.number);
          sh.rows[static_cast<long>(r) + 1][static_cast<long>(c) + 1] = std::move(cell);
        }
      }
      sh.loaded = true;
      sheets.push_back(std::move(sh));
    }
  }

  void load(Sheet& sh) {
    if (sh.loaded) return;
    if (!pkg.has(sh.part)) throw WorkbookRefused(file.string() + ": the sheet \"" + sh.name + "\" is missing");
    pugi::xml_document doc;
    parse(doc, pkg.part(sh.part), file);
    for (auto r : doc.child("worksheet").child("sheetData").children("row")) {
      long rowNo = r.attribute("r").as_int(0);
      if (rowNo <= 0) rowNo = sh.rows.empty() ? 1 : sh.rows.rbegin()->first + 1;
      if (rowNo > kMaxRows)
        throw WorkbookRefused(file.string() + ": the sheet \"" + sh.name + "\" has over 1,000,000 rows");
      auto& row = sh.rows[rowNo];
      long col = 0;
      for (auto c : r.children("c")) {
        // A cell whose reference cannot be read is left out: it reads as
        // empty, and the cells after it keep their own references.
        const auto ref = c.attribute("r");
        if (ref) {
          const long at = columnOf(ref.value());
          if (at == 0) continue;
          col = at;
        } else {
          ++col;
        }
        CellRead cell;
        const std::string_view t = c.attribute("t").value();
        const char* v = c.child_value("v");
        const bool hasValue = static_cast<bool>(c.child("v"));
        if (t == "s") {
          // An index past the shared strings reads as an empty cell.
          long i = -1;
          if (hasValue) {
            const std::string_view digits = v;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
            if (ec != std::errc() || end != digits.data() + digits.size()) i = -1;
          }
          if (i >= 0 && i < static_cast<long>(shared.size())) {
            cell.kind = CellKind::Text;
            cell.text = shared[static_cast<std::size_t>(i)];
          }
        } else if (t == "inlineStr") {
          cell.kind = CellKind::Text;
          cell.text = itemText(c.child("is"));
        } else if (t == "str") {
          cell.kind = CellKind::Text;
          cell.text = v;
        } else if (t == "b") {
          if (hasValue) {
            cell.kind = CellKind::Logical;
            cell.number = std::atoi(v) != 0 ? 1 : 0;
          }
        } else if (t == "e") {
          if (hasValue) {
            cell.kind = CellKind::Error;
            cell.text = v;
          }
        } else if (hasValue && *v != '\0') {
          cell.kind = CellKind::Number;
          cell.text = v;
          cell.number = std::strtod(v, nullptr);
        }
        if (!cell.empty()) row[col] = std::move(cell);
      }
    }
    sh.loaded = true;
  }
};

WorkbookReader::WorkbookReader(const std::filesystem::path& file) : book_(std::make_unique<Book>()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = file.string();
  if (!fs::is_regular_file(file, ec)) throw WorkbookRefused(name + ": no such file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw WorkbookRefused(name + ": the file cannot be read");
  if (size > kMaxFile) throw WorkbookRefused(name + ": the file is larger than 50 MB");
  char head[8] = {};
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw WorkbookRefused(name + ": the file cannot be read");
    in.read(head, sizeof head);
  }
  static constexpr unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  Book& b = *book_;
  b.file = file;
  if (std::equal(head, head + 8, reinterpret_cast<const char*>(kCompound))) {
    // A binary workbook, or an encrypted .xlsx (which is kept in one).
    b.binary = true;
    b.readXls();
    return;
  }
  if (head[0] != 'P' || head[1] != 'K') throw WorkbookRefused(name + ": the file is not a workbook");
  try {
    b.pkg = XlsxPackage::read(file);
  } catch (const std::exception&) {
    throw WorkbookRefused(name + ": the file is not a readable workbook (damaged, or too large when unpacked)");
  }
  if (!b.pkg.has("xl/workbook.xml")) throw WorkbookRefused(name + ": the file holds no workbook");
  pugi::xml_document wb, rels;
  parse(wb, b.pkg.part("xl/workbook.xml"), file);
  if (b.pkg.has("xl/_rels/workbook.xml.rels")) parse(rels, b.pkg.part("xl/_rels/workbook.xml.rels"), file);
  for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
    Book::Sheet sh;
    sh.name = s.attribute("name").value();
    const std::string_view rid = s.attribute("r:id").value();
    for (auto r : rels.child("Relationships").children("Relationship")) {
      if (rid != r.attribute("Id").value()) continue;
      const std::string target = r.attribute("Target").value();
      sh.part = target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
    }
    b.sheets.push_back(std::move(sh));
  }
  if (b.sheets.empty()) throw WorkbookRefused(name + ": the workbook has no sheet");
  if (b.pkg.has("xl/sharedStrings.xml")) {
    pugi::xml_document sst;
    parse(sst, b.pkg.part("xl/sharedStrings.xml"), file);
    for (auto si : sst.child("sst").children("si")) b.shared.push_back(itemText(si));
  }
  b.load(b.sheets.front());
}

WorkbookReader::~WorkbookReader() = default;
WorkbookReader::WorkbookReader(WorkbookReader&&) noexcept = default;

std::vector<std::string> WorkbookReader::sheetNames() const {
  std::vector<std::string> out;
  for (const auto& s : book_->sheets) out.push_back(s.name);
  return out;
}

bool WorkbookReader::selectSheet(std::string_view name) {
  for (std::size_t i = 0; i < book_->sheets.size(); ++i) {
    if (!sameNoCase(book_->sheets[i].name, name)) continue;
    book_->load(book_->sheets[i]);
    book_->active = i;
    return true;
  }
  return false;
}

CellRead WorkbookReader::cell(std::string_view ref) const {
  const Ref r = parseRef(ref);
  return cell(r.col, r.row);
}

CellRead WorkbookReader::cell(long col, long row) const {
  const auto& rows = book_->sheets[book_->active].rows;
  const auto rit = rows.find(row);
  if (rit == rows.end()) return {};
  const auto cit = rit->second.find(col);
  return cit == rit->second.end() ? CellRead{} : cit->second;
}

long WorkbookReader::lastRow() const {
  const auto& rows = book_->sheets[book_->active].rows;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (!it->second.empty()) return it->first;
  return 0;
}

}  // namespace orv::report

namespace orv::report {

long WorkbookReader::lastColumn() const {
  long most = 0;
  for (const auto& [row, cells] : book_->sheets[book_->active].rows)
    if (!cells.empty()) most = std::max(most, cells.rbegin()->first);
  return most;
}

bool WorkbookReader::binary() const { return book_->binary; }

}  // namespace orv::report
