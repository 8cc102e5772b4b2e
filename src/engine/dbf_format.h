#pragma once
// The DBF file layout: header, field descriptors, record slots. Pure
// functions over bytes, so the fuzz targets can drive them without files.
//
// Header (little-endian):
//   0      version byte: 0x03 dBase III, 0x83 dBase III + .dbt memo,
//          0xF5 FoxPro 2.x + .fpt memo, 0x30/0x31 Visual FoxPro (.fpt).
//          Read as well (dBase III records, never written back when they
//          have a memo): 0x02/0xFB FoxBASE, 0x8B/0x7B dBase IV with memo,
//          0x43/0x63/0xCB dBase IV SQL, 0x04/0x8C dBase 7 (read only: its
//          header holds a 32-byte driver name at 32-63 and 48-byte field
//          descriptors from offset 68, names of up to 31 characters).
//   1-3    last update: year-1900, month, day
//   4-7    record count
//   8-9    header length (descriptors, terminator 0x0D, VFP back-link)
//   10-11  record length (deletion flag + fields)
//   12-19  reserved, left as found
//   20-27  our change stamp (64-bit counter); dBase reserved these bytes for
//          its LAN edition and every other reader ignores them
//   28     table flags (VFP: 0x02 has memo); never changed by us
//   29     code-page mark
//   30-31  reserved
// Field descriptors of 32 bytes from offset 32 up to the 0x0D terminator:
//   0-10 name (NUL padded), 11 type letter, 12-15 offset in record (VFP),
//   16 width, 17 decimals, 18 VFP field flags (0x01 hidden system field).
//   Clipper stores a text width above 255 with its high byte in 17: read so
//   when the widths then add up to the record length (never for VFP, whose
//   byte 17 means decimals), and written so for such a field.
// Some writers end the descriptors with 0x0A instead of 0x0D.
// Records follow the header; the file ends with 0x1A (a newline after it
// is left by some tools and is not damage).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/codepage.h"
#include "engine/table.h"

namespace orv::engine {

struct FieldLayout {
  Field field;
  std::uint32_t offset = 0;  // from the record start (the deletion flag is byte 0)
  bool hidden = false;       // VFP system field (_NullFlags): kept, not listed
};

struct DbfHeader {
  std::uint8_t version = 0xF5;
  TableLayout layout = TableLayout::FoxPro;
  bool memo = false;  // the table has a companion memo file
  int year = 0, month = 0, day = 0;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t flags = 0;
  std::uint8_t codePageMark = 0;
  std::uint64_t stamp = 0;
  std::vector<FieldLayout> fields;  // hidden ones included
  bool level7 = false;              // dBase 7: big-endian I, +, O, @ fields
  std::size_t terminatorAt = 0;     // offset of the descriptors' end mark
  // Why the system reads the table but never writes it ("" when it may):
  // a field type it never writes, a layout it cannot write back, fields
  // that do not fill the record, duplicate field names.
  std::string writeRefusal;
  std::vector<std::string> notes;   // warnings, each naming what is wrong
};

inline constexpr size_t kStampOffset = 20;
inline constexpr size_t kCountOffset = 4;

// Parses the header and descriptors at the start of a file of `fileSize`
// bytes (of which `size` are given, at least the whole header when the
// file holds it). Throws FileError naming `fileName` for anything that does
// not hold together: short file, unknown version or type letter, lengths
// that disagree, fields overrunning the record. The record count is NOT
// checked against the file size here (see rowsPresent).
DbfHeader parseHeader(const std::uint8_t* data, size_t size, const std::string& fileName);

// Rows the file really holds for a header and file size.
std::uint32_t rowsPresent(const DbfHeader& header, std::uint64_t fileSize);

// Why the header's lengths do not fit the file of `fileSize` bytes whose
// first bytes are `data` (all of them readable), or "" when they do: the
// header counts more rows than the file holds; bytes between the field
// terminator and the header length that are not filler (0x00, 0x0D, 0x1A),
// as when the header length points into the first row. Bytes after the
// counted rows are an interrupted append, never a disagreement.
std::string layoutDisagreement(const DbfHeader& header, const std::uint8_t* data, std::uint64_t fileSize);

// The text of a number for an N or F field of `width` and `decimals` when
// formatNumber's form (exactly `decimals` places) does not fit, in the
// forms other writers leave: the fewest places that hold the value exactly
// (1234.5 in N(6,2) as "1234.5"), and for F fields exponent form
// ("1.5e+25"). std::nullopt when no form keeps the value, or when the
// declared places would round it; the caller refuses the write.
std::optional<std::string> formatNumberInOtherForms(double value, char type, int width, int decimals);

// Builds a header for new fields in a layout (offsets assigned, lengths set).
// Throws ValueError naming `tableName` for a bad field list.
DbfHeader makeHeader(const std::vector<Field>& fields, TableLayout layout,
                     const std::string& tableName);

// The bytes of a header (descriptors, terminator, VFP back-link included).
std::vector<std::uint8_t> encodeHeader(const DbfHeader& header);

// Rewrites the 32 fixed bytes for the current count, stamp and today's date.
void encodeFixedHeader(const DbfHeader& header, std::uint8_t out[32]);

}  // namespace orv::engine
