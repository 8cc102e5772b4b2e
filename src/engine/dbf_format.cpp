/*
 * Turns the bytes at the start of a table file into a DbfHeader and back, and judges whether
 * header and file agree. parseHeader throws for what does not hold together, but puts milder
 * oddities into notes and writeRefusal, so a table can be readable and still closed to writing.
 * The lengths and terminatorAt it sets are what rowsPresent and layoutDisagreement rely on later.
 * In the other direction makeHeader checks a field list and computes offsets and lengths, and
 * encodeHeader lays the result out as bytes, with encodeFixedHeader filling the first 32.
 * formatNumberInOtherForms stands apart and serves numbers too wide for their field.
 */
#include "engine/dbf_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "engine/number.h"

namespace orv::engine {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned before the shift, because a value of 0x80 or more shifted
  // by 24 would not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Never returns, so the checks in parseHeader can go on as if the condition they tested were
// false.
[[noreturn]] void bad(const std::string& file, const std::string& what) {
  throw FileError(file + ": not a readable table: " + what);
}

bool isVfp(std::uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

// Width a type letter must have, 0 when it varies.
int fixedWidth(char type, bool vfp) {
  switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I': return 4;
    case 'Y': return 8;
    case 'T': return 8;
    case '+': return 4;
    case '@': return 8;
    case 'O': return 8;
    // In Visual FoxPro B is an 8-byte number inside the record; elsewhere it is a 10-byte
    // reference into the memo file, which is why parseHeader and makeHeader count it as a memo
    // field only then.
    case 'B': return vfp ? 8 : 10;
    case 'W': return 4;
    case 'M':
    case 'G':
    case 'P': return vfp ? 4 : 10;
    default: return 0;
  }
}

// Letters the system writes; the others (P, V, Q, W, +, @, O) are read.
bool knownType(char type) { return std::strchr("CNFDLMIYTBG0", type) != nullptr && type != '\0'; }
// strchr also finds the terminating NUL, so without the second test a zero type byte would pass as
// a letter.
bool readableType(char type) { return std::strchr("CNFDLMIYTBG0PVQW+@O", type) != nullptr && type != '\0'; }

// A printable byte is shown as it is, any other as hex, so a type byte of 7 appears as \x07 in the
// error message.
std::string letterText(std::uint8_t b) {
  if (std::isprint(b)) return std::string(1, static_cast<char>(b));
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
}

}  // namespace

// The version byte fixes the layout first, since descriptor size, type widths and offsets all
// depend on it. The descriptors are then walked, and only afterwards are the widths compared with
// the record length. Most checks set writeRefusal only when it is still empty, so the first reason
// found is kept.
DbfHeader parseHeader(const std::uint8_t* data, size_t size, const std::string& fileName) {
  if (size < 32) bad(fileName, "file shorter than a table header");
  DbfHeader h;
  h.version = data[0];
  std::string foreign;  // a layout read but not written back when it has a memo
  switch (h.version) {
    case 0x03: h.layout = TableLayout::DBase3; break;
    case 0x83: h.layout = TableLayout::DBase3; h.memo = true; break;
    case 0xF5: h.layout = TableLayout::FoxPro; h.memo = true; break;
    case 0x30:
    case 0x31:
    case 0x32: h.layout = TableLayout::VisualFoxPro; break;
    case 0x02: h.layout = TableLayout::DBase3; break;  // FoxBASE
    case 0xFB: h.layout = TableLayout::DBase3; h.memo = true; foreign = "FoxBASE"; break;
    case 0x43:
    case 0x63: h.layout = TableLayout::DBase3; break;  // dBase IV SQL, no memo
    case 0x7B:
    case 0x8B:
    case 0xCB: h.layout = TableLayout::DBase3; h.memo = true; foreign = "dBase IV"; break;
    case 0x04: h.layout = TableLayout::DBase3; h.level7 = true; break;
    case 0x8C: h.layout = TableLayout::DBase3; h.level7 = true; h.memo = true; break;
    case 0x00:
      // Written so by some tools; dBase and other readers take it for dBase
      // III. Read so, never written back.
      h.layout = TableLayout::DBase3;
      h.notes.push_back("version byte 0 names no layout; read as dBase III, opened read-only");
      h.writeRefusal = "version byte 0 names no layout the system writes";
      break;
    default: bad(fileName, "unknown version byte " + std::to_string(h.version));
  }
  bool vfp = isVfp(h.version);
  h.year = 1900 + data[1];
  h.month = data[2];
  h.day = data[3];
  h.recordCount = le32(data + kCountOffset);
  h.headerLength = le16(data + 8);
  h.recordLength = le16(data + 10);
  std::memcpy(&h.stamp, data + kStampOffset, 8);  // little-endian hosts only
  h.flags = data[28];
  h.codePageMark = data[29];
  const size_t first = h.level7 ? 68 : 32;      // where the descriptors begin
  const size_t step = h.level7 ? 48 : 32;       // bytes per descriptor
  const size_t nameBytes = h.level7 ? 32 : 11;
  const size_t typeAt = h.level7 ? 32 : 11;
  const size_t widthAt = h.level7 ? 33 : 16;
  // There must be room for at least the terminator after the fixed part, and the header must lie
  // within the bytes given. The loop below stays under headerLength, so this also bounds its reads
  // of data.
  if (h.headerLength < first + 1 || h.headerLength > size)
    bad(fileName, "header length " + std::to_string(h.headerLength) + " disagrees with the file");
  // A record of the deletion flag alone is a table of no fields (a shape
  // file's attributes when there are none).
  if (h.recordLength < 1) bad(fileName, "record length " + std::to_string(h.recordLength));

  std::set<std::string> names;
  std::vector<std::uint8_t> highBytes;  // byte 17 of each text field (Clipper's wide width)
  // Offsets start at 1 because byte 0 of each record is the deletion flag.
  std::uint32_t next = 1;
  size_t pos = first;
  for (;; pos += step) {
    if (pos >= h.headerLength) bad(fileName, "field descriptors without terminator");
    // Tested before asking whether a whole descriptor fits, since the terminator may be the very
    // last byte of the header.
    if (data[pos] == 0x0D || data[pos] == 0x0A) break;
    if (pos + step > h.headerLength) bad(fileName, "field descriptor cut by the header length");
    const std::uint8_t* d = data + pos;
    const std::string number = std::to_string(h.fields.size() + 1);
    FieldLayout f;
    size_t n = 0;
    while (n < nameBytes && d[n] != 0) ++n;
    f.field.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.field.name.empty() && f.field.name.back() == ' ') f.field.name.pop_back();
    f.field.type = static_cast<char>(d[typeAt]);
    if (f.field.type >= 'a' && f.field.type <= 'z') f.field.type = static_cast<char>(f.field.type - 32);
    f.field.width = d[widthAt];
    f.field.decimals = d[widthAt + 1];
    // Byte 18 is looked at only for Visual FoxPro; in other layouts no field is ever hidden.
    f.hidden = vfp && ((d[18] & 0x01) != 0 || f.field.type == '0');
    if (f.field.name.empty()) bad(fileName, "field " + number + " has no name");
    for (char c : f.field.name)
      if (static_cast<unsigned char>(c) < 0x20) bad(fileName, "field " + number + " has control characters in its name");
    if (!readableType(f.field.type) || (f.field.type == '0' && !vfp))
      bad(fileName, "field " + number + " (" + f.field.name + ") has unknown type letter '" + letterText(d[typeAt]) + "'");
    int fixed = fixedWidth(f.field.type, vfp);
    // Width 0 is a field that holds nothing (an empty text), as other
    // readers take it; only where the type's width may vary.
    if (f.field.width == 0 && fixed) bad(fileName, "field " + number + " has width 0");
    if (f.field.type == 'B' && !vfp) fixed = 10;
    if (h.level7 && (f.field.type == 'M' || f.field.type == 'G' || f.field.type == 'B' || f.field.type == 'P')) fixed = 10;
    if (fixed && f.field.width != fixed)
      bad(fileName, "field " + number + " (" + f.field.name + ") of type " + f.field.type + " has width " +
                        std::to_string(f.field.width) + " instead of " + std::to_string(fixed));
    // The version byte alone does not settle this: a 0x03 table with an M field counts as having a
    // memo, and for Visual FoxPro the fields are the only thing that sets it.
    if (f.field.type == 'M' || f.field.type == 'G' || f.field.type == 'P' || f.field.type == 'W' ||
        (f.field.type == 'B' && !vfp))
      h.memo = true;
    if (!knownType(f.field.type) && h.writeRefusal.empty())
      h.writeRefusal = "field " + f.field.name + " is of type " + f.field.type + ", which the system reads but never writes";
    if (h.level7 && (f.field.type == 'I') && h.writeRefusal.empty())
      h.writeRefusal = "the system reads dBase 7 tables but never writes them";
    // Visual FoxPro stores each offset. One that is 0 or lies outside the record is replaced by
    // the running position, which is where the previous field ended.
    f.offset = vfp ? le32(d + 12) : next;
    if (vfp && (f.offset == 0 || f.offset >= h.recordLength)) f.offset = next;
    next = f.offset + f.field.width;
    if (next > h.recordLength)
      bad(fileName, "field " + number + " (" + f.field.name + ") overruns the record length " +
                        std::to_string(h.recordLength));
    // Kept parallel to h.fields, one entry per field, with 0 wherever byte 17 cannot be the high
    // byte of a width.
    highBytes.push_back(!vfp && !h.level7 && f.field.type == 'C' ? d[17] : 0);
    std::string upper;
    for (char c : f.field.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Names are compared in upper case, so "Name" and "NAME" clash, though each field keeps its
    // own spelling.
    if (!names.insert(upper).second) {
      h.notes.push_back("the field name " + upper + " appears twice; field " + number +
                       " is reached by its position only and the table is opened read-only");
      if (h.writeRefusal.empty()) h.writeRefusal = "the field name " + upper + " appears twice";
    }
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) {
    h.notes.push_back("the table has no fields; its rows are read, the table is opened read-only");
    if (h.writeRefusal.empty()) h.writeRefusal = "the table has no fields";
  }
  h.terminatorAt = pos;
  size_t needed = pos + 1 + (vfp ? 263 : 0);
  // A Visual FoxPro header that ends before its full 263-byte back-link is accepted as long as the
  // terminator lies inside it.
  if (vfp && pos + 1 <= h.headerLength && needed > h.headerLength) needed = pos + 1;  // short back-link
  if (needed > h.headerLength) bad(fileName, "header length " + std::to_string(h.headerLength) + " too short for its fields");

  // Do the fields fill the record? Clipper's wide text fields keep their
  // width's high byte in the decimals byte: read it so when the widths
  // then add up exactly, and only then.
  std::uint32_t end = 1;
  // The furthest end is taken rather than the last field's, because stored offsets need not follow
  // the order of the descriptors.
  for (const FieldLayout& f : h.fields) end = std::max<std::uint32_t>(end, f.offset + f.field.width);
  if (end != h.recordLength && !vfp && !h.level7) {
    std::uint32_t wide = 1;
    bool anyWide = false;
    for (size_t i = 0; i < h.fields.size(); ++i) {
      // A text field with 44 in the width byte and 1 in byte 17 counts as 44 + 256 = 300. If it is
      // the only field, wide becomes 301 and must equal the record length, flag byte included.
      wide += static_cast<std::uint32_t>(h.fields[i].field.width) + 256u * highBytes[i];
      anyWide = anyWide || highBytes[i] != 0;
    }
    if (anyWide && wide == h.recordLength) {
      std::uint32_t at = 1;
      for (size_t i = 0; i < h.fields.size(); ++i) {
        FieldLayout& f = h.fields[i];
        f.field.width += 256 * highBytes[i];
        // The byte read as decimals was really the high half of the width, so it must not survive
        // as decimals.
        if (highBytes[i]) f.field.decimals = 0;
        // Fields after a widened one move along, so every offset is assigned anew.
        f.offset = at;
        at += static_cast<std::uint32_t>(f.field.width);
      }
      end = at;
    }
  }
  // Runs after the wide widths are settled: a text of 512 bytes has a low byte of 0 and would look
  // empty before. Only the first such field is noted.
  for (size_t i = 0; i < h.fields.size(); ++i) {
    if (h.fields[i].field.width != 0) continue;
    const std::string why = "field " + std::to_string(i + 1) + " (" + h.fields[i].field.name + ") has width 0";
    h.notes.push_back(why + " and reads as empty; the table is opened read-only");
    if (h.writeRefusal.empty()) h.writeRefusal = why;
    break;
  }
  if (end != h.recordLength) {
    std::string why = "its fields fill " + std::to_string(end) + " of the " + std::to_string(h.recordLength) +
                      " bytes of a record";
    h.notes.push_back(why + "; the table is opened read-only");
    // Replaces a reason set earlier, unlike the other checks. Overruns have already thrown, so
    // this is a record with unused bytes, such as fields ending at 40 in a record of 42.
    h.writeRefusal = why;
  }
  if (h.level7 && h.writeRefusal.empty()) h.writeRefusal = "the system reads dBase 7 tables but never writes them";
  if (!foreign.empty() && h.writeRefusal.empty())
    h.writeRefusal = "the system reads the memo file of a " + foreign + " table but never writes it";
  return h;
}

std::uint32_t rowsPresent(const DbfHeader& header, std::uint64_t fileSize) {
  if (fileSize <= header.headerLength) return 0;
  // The division drops a row cut short at the end. With a header of 97, records of 50 and a file
  // of 250 bytes, 153 / 50 gives 3 rows, or fewer if the header counts fewer. parseHeader refuses
  // a record length of 0, which would divide by zero here.
  std::uint64_t rows = (fileSize - header.headerLength) / header.recordLength;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, header.recordCount));
}

// Needs a header from parseHeader, as makeHeader leaves terminatorAt at 0.
std::string layoutDisagreement(const DbfHeader& h, const std::uint8_t* data, std::uint64_t fileSize) {
  // Where the descriptors really end (parseHeader checked that they do).
  std::size_t pos = h.terminatorAt;
  // With a short back-link this lies beyond the header length, and the scan below does not run.
  std::size_t needed = pos + 1 + (h.layout == TableLayout::VisualFoxPro ? 263 : 0);
  for (std::size_t i = needed; i < h.headerLength; ++i)
    if (data[i] != 0x00 && data[i] != 0x0D && data[i] != 0x1A)
      return "the header length " + std::to_string(h.headerLength) + " disagrees with its " +
             std::to_string(h.fields.size()) + " fields (it reaches into the rows)";
  // Computed in 64 bits, since 100,000,000 rows of 100 bytes would already wrap in 32.
  std::uint64_t end = h.headerLength + std::uint64_t{h.recordCount} * h.recordLength;
  if (end > fileSize) {
    std::uint32_t rows = rowsPresent(h, fileSize);
    return "the header counts " + std::to_string(h.recordCount) + " records of " + std::to_string(h.recordLength) +
           " bytes but the file holds " + std::to_string(rows);
  }
  // Bytes after the counted rows are an append a kill interrupted (or the
  // end mark and the zeros of space reserved ahead): readers ignore them and
  // the next append writes over them. The header's count decides.
  return {};
}

std::optional<std::string> formatNumberInOtherForms(double value, char type, int width, int decimals) {
  // Only a value the declared places hold exactly: one they would round
  // (9999999.995 in N(10,2)) is refused as before, never rounded twice.
  // (From 2^53 up every double is a whole number.)
  auto holds = [&](int places) { return std::fabs(value) >= 9007199254740992.0 || roundHalfAway(value, places) == value; };
  if (!std::isfinite(value) || !holds(decimals)) return std::nullopt;
  // For 1234.5 in N(6,2), no places would round it, while one place keeps it and gives "1234.5",
  // exactly six wide. The declared number of places itself is not tried.
  for (int k = 0; k < decimals; ++k) {  // the fewest places that hold it
    if (!holds(k)) continue;
    if (auto text = formatNumber(value, width, k)) return text;
    break;  // more places are only longer
  }
  if (type != 'F') return std::nullopt;
  // Starts from the shortest form and lengthens it until it reads back as the same double.
  // Precision 16 means 17 significant digits, enough to tell any two doubles apart.
  for (int precision = 0; precision <= 16; ++precision) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
    int n = static_cast<int>(end - buf);
    if (ec != std::errc() || n > width) break;  // more precision only makes it longer
    std::string text(buf, end);
    std::optional<double> back = readNumber(text);
    // Padded on the left, so the number sits at the right edge of its field.
    if (back && *back == value) return std::string(static_cast<size_t>(width - n), ' ') + text;
  }
  return std::nullopt;
}

// Record count, stamp and date stay 0 here; encodeFixedHeader supplies the date when the header is
// written.
DbfHeader makeHeader(const std::vector<Field>& fields, TableLayout layout, const std::string& tableName) {
  DbfHeader h;
  h.layout = layout;
  bool vfp = layout == TableLayout::VisualFoxPro;
  if (fields.empty()) throw ValueError(tableName + ": a table needs at least one field");
  if (fields.size() > 254) throw ValueError(tableName + ": more than 254 fields");
  std::set<std::string> names;
  std::uint32_t next = 1;
  for (const Field& in : fields) {
    FieldLayout f;
    f.field = in;
    f.field.type = static_cast<char>(std::toupper(static_cast<unsigned char>(in.type)));
    std::string& name = f.field.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto fail = [&](const std::string& why) { throw ValueError(tableName + ": field " + in.name + ": " + why); };
    // Ten characters leave the eleventh name byte of a descriptor as its closing NUL.
    if (name.empty() || name.size() > 10) fail("a name has 1 to 10 characters");
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      bool ok = (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
      if (!ok) fail("a name has letters, digits and _ and begins with a letter");
    }
    if (!names.insert(name).second) fail("the name appears twice");
    // Type 0 counts as known because such tables may be written, but it belongs to system fields
    // and cannot be asked for.
    if (!knownType(f.field.type) || f.field.type == '0') fail(std::string("unknown type letter '") + in.type + "'");
    if ((f.field.type == 'I' || f.field.type == 'Y' || f.field.type == 'T') && !vfp)
      fail("type " + std::string(1, f.field.type) + " needs the Visual FoxPro layout");
    int fixed = fixedWidth(f.field.type, vfp);
    if (fixed) {
      f.field.width = fixed;
      // Y and B keep the decimals the caller gave, while the other fixed-width types have none.
      if (f.field.type != 'Y' && f.field.type != 'B') f.field.decimals = 0;
    } else if (f.field.type == 'C') {
      // Wider text is Clipper's form (the width's high byte in the decimals
      // byte), kept for the dBase III layout that form belongs to.
      int most = layout == TableLayout::DBase3 ? 65534 : 254;
      if (f.field.width < 1 || f.field.width > most) fail("text width must be 1 to " + std::to_string(most));
      f.field.decimals = 0;
    } else {  // N, F
      if (f.field.width < 1 || f.field.width > 20) fail("number width must be 1 to 20");
      // N(5,3) is the tightest fit for three places, as in "0.123"; N(4,3) is refused.
      if (f.field.decimals < 0 || (f.field.decimals > 0 && f.field.decimals > f.field.width - 2))
        fail("decimals must leave room for the point and a digit");
    }
    if (f.field.type == 'M' || f.field.type == 'G' || (f.field.type == 'B' && !vfp)) h.memo = true;
    f.offset = next;
    next += f.field.width;
    h.fields.push_back(std::move(f));
  }
  // The sum is kept in 32 bits and checked before it is narrowed to the header's 16-bit field.
  if (next > 65535) throw ValueError(tableName + ": record longer than 65535 bytes");
  h.recordLength = static_cast<std::uint16_t>(next);
  // Three fields give 32 + 96 + 1 = 129 bytes, or 392 with the back-link.
  h.headerLength = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1 + (vfp ? 263 : 0));
  switch (layout) {
    case TableLayout::DBase3: h.version = h.memo ? 0x83 : 0x03; break;
    // Without a memo the version byte is the same as dBase III's, so parseHeader reads such a
    // table back as TableLayout::DBase3.
    case TableLayout::FoxPro: h.version = h.memo ? 0xF5 : 0x03; break;
    case TableLayout::VisualFoxPro:
      h.version = 0x30;
      if (h.memo) h.flags |= 0x02;
      break;
  }
  h.codePageMark = markFromCodePage(CodePage::Utf8);
  return h;
}

// Bytes 12-19 and 30-31 are not touched, so the buffer must already hold zeros or the bytes found
// in the file.
void encodeFixedHeader(const DbfHeader& h, std::uint8_t out[32]) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  out[0] = h.version;
  // tm_year counts from 1900, matching parseHeader: 125 is stored and read back as 2025.
  out[1] = static_cast<std::uint8_t>(tm.tm_year % 256);
  out[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  out[3] = static_cast<std::uint8_t>(tm.tm_mday);
  put32(out + kCountOffset, h.recordCount);
  put16(out + 8, h.headerLength);
  put16(out + 10, h.recordLength);
  std::memcpy(out + kStampOffset, &h.stamp, 8);
  out[28] = h.flags;
  out[29] = h.codePageMark;
}

// The buffer is sized by headerLength, which must therefore cover all fields and the terminator,
// as makeHeader computes it. The zero fill provides the name padding and an empty back-link.
std::vector<std::uint8_t> encodeHeader(const DbfHeader& h) {
  std::vector<std::uint8_t> out(h.headerLength, 0);
  encodeFixedHeader(h, out.data());
  bool vfp = h.layout == TableLayout::VisualFoxPro;
  size_t pos = 32;
  for (const FieldLayout& f : h.fields) {
    std::uint8_t* d = out.data() + pos;
    std::memcpy(d, f.field.name.data(), std::min<size_t>(f.field.name.size(), 10));
    d[11] = static_cast<std::uint8_t>(f.field.type);
    if (vfp) put32(d + 12, f.offset);
    d[16] = static_cast<std::uint8_t>(f.field.width);
    // A text width of 300 is split into 44 in byte 16 and 1 here, the form parseHeader joins
    // again; other fields store their decimals.
    d[17] = static_cast<std::uint8_t>(f.field.width > 255 && f.field.type == 'C' ? f.field.width >> 8 : f.field.decimals);
    if (f.hidden) d[18] = 0x01;
    pos += 32;
  }
  out[pos] = 0x0D;
  return out;
}

}  // namespace orv::engine
