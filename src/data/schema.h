#pragma once
// The schema registry: the one place that says what every table is.
//
// For each of the 109 company tables, in catalogue order: its fields in field
// order, its index tags in the order the reindex builds them, whether the
// reindex packs it first, and how the company opening opens it (work area,
// alias, condition, current order, blank-branch fill). The installation's own
// tables (company-year list, structure catalogue, menu template, ...) are kept
// in a separate list.
//
// Everything here is plain, immutable data built once on first use; the
// functions may be called from any thread. Nothing here opens a file.
#include <string>
#include <string_view>
#include <vector>

namespace orv::data {

// One field of a table. `type` is the DBF type letter: 'C' text, 'N' number,
// 'D' date, 'L' logical, 'M' memo, 'T' date-time.
struct FieldSpec {
  std::string name;  // lower case, at most 10 characters
  char type = 'C';
  int width = 0;     // D 8, L 1, M 10, T 8 by the format; C and N as chosen
  int decimals = 0;  // N only
};

// How one part of an index key is made from a record. A key joins its parts'
// texts left to right.
enum class KeyPartKind {
  Stored,          // the field's value as stored (text; a date as yyyymmdd)
  Number,          // a number field that alone makes the key: orders as a number
  Upper,           // the field's text in capitals
  WithoutFirst,    // the field's text without its first character
  WholeNumber,     // a number field written as a whole number right-aligned in `width`
  InvertedNumber,  // 99999999 minus the number read from a text field,
                   // right-aligned in `width` (19): latest date first
  NegativeMark,    // `ifNegative` when the number field is below zero, else `otherwise`
  DateText,        // a date field written as yyyymmdd
  NumberOfText,    // the number read from a text field, ordering as a number
};

struct KeyPart {
  KeyPartKind kind = KeyPartKind::Stored;
  std::string field;
  int width = 0;             // WholeNumber, InvertedNumber
  std::string ifNegative;    // NegativeMark
  std::string otherwise;     // NegativeMark
};

struct TagSpec {
  std::string name;
  std::vector<KeyPart> key;
  bool descending = false;
};

// When the company opening opens a table.
enum class Opening {
  Always,            // every opening; the file must exist
  IfFile,            // only when the file exists
  Type4,             // only when the setting `busstype` is 4 and the file exists
  NeverOpened,       // reached by file name only
  CreatedIfMissing,  // opened when present, else created (the look store)
};

struct TableSpec {
  std::string stem;               // lower case; company tables: the catalogue stem
  std::vector<FieldSpec> fields;  // in field order
  std::vector<TagSpec> tags;      // in build order; empty for untagged tables
  bool packed = false;            // the reindex packs the table before its tags
  int workArea = 0;               // 0 when the opening does not open it
  std::string alias;              // blank when not opened
  Opening opening = Opening::NeverOpened;
  std::string currentOrder;       // tag made current after opening; blank = record order
  bool branchFill = false;        // blank `f_mbrnch` becomes "000000" after opening
  // Installation tables only: the file relative to the installation folder,
  // with backslashes as the system writes paths ("controls\\actyears.dbf").
  std::string file;

  const FieldSpec* field(std::string_view name) const;  // case-insensitive
  const TagSpec* tag(std::string_view name) const;      // case-insensitive
};

// The 109 company tables in catalogue order.
const std::vector<TableSpec>& companyTables();

// A company table by stem, compared without regard to case; nullptr if none.
const TableSpec* findTable(std::string_view stem);

// The installation's tables: `controls\actyears.dbf`, `controls\sysmsg.dbf`,
// `controls\actusers.dbf`, `progdata\years.dbf`, the states list `states`,
// the default chart of schedules `SCH.DDD`, the menu template
// `emptydata\menulist` and the structure catalogue `smdata.str`.
const std::vector<TableSpec>& installationTables();

// An installation table by stem ("actyears", "smdata", "states", "sch",
// "menulist", ...) or by its file as listed; case-insensitive; nullptr if none.
const TableSpec* findInstallationTable(std::string_view name);

// The stems the reindex walks, in its order (each packed when so marked, then
// its tags built). Tables it leaves alone are absent.
const std::vector<std::string>& reindexOrder();

// The company tables in the order the company opening opens them (ascending
// work area); tables never opened are absent.
std::vector<const TableSpec*> openingOrder();

// The number of bytes a key of this tag takes: the sum of its parts' widths
// (a stored or upper-case part its field's width, a number 8 bytes, a mark 1).
// Throws std::logic_error when the tag names a field the table lacks.
int keyWidth(const TableSpec& table, const TagSpec& tag);

namespace detail {
// Field lists by stem, one function per family of tables; the registry joins
// them with the catalogue.
struct StemFields {
  std::string stem;
  std::vector<FieldSpec> fields;
};
std::vector<StemFields> masterFields();
std::vector<StemFields> documentFields();
std::vector<StemFields> ledgerFields();
std::vector<StemFields> sideFields();
std::vector<StemFields> settingsFields();
std::vector<TableSpec> installationTableList();

// Field builders shared by the family files.
FieldSpec C(std::string name, int width);
FieldSpec N(std::string name, int width, int decimals = 0);
FieldSpec D(std::string name);
FieldSpec L(std::string name);
FieldSpec M(std::string name);
FieldSpec T(std::string name);
}  // namespace detail

}  // namespace orv::data
