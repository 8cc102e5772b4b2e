#pragma once
// What every register and sales analysis shares: which books a report
// counts, the texts its rows and titles are made of (ditto texts, proper
// case, period lines, the numeric value of a bill number), the installation
// codes that change a report, the sign rule of note lines, and the one
// gather of a side's bills with their lines, the lines' masters and their
// first serial rows.
//
// Nothing here writes to the company's tables; a gather is the run's own
// copy, read once.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/vat/line_registers.h"

namespace orv::programs::registers {

using vat::Side;

// ---- fields

// A quantity field's text exactly (blank: zero).
Decimal decimalOf(std::string_view raw);
// A key of digits as a number; 0 for a blank key or one with another character.
std::uint64_t keyNumber(std::string_view raw);

// ---- books

// The books a report counts, by the first two characters of the book code
// (so the fixed codes SCR, STI, PCR ... fall outside a set that does not
// name them).
enum class BookSet {
  SalesRegister,     // SL, S0 .. S3
  PurchaseRegister,  // PU, P0 .. P3
  SalesBooks,        // S0 .. S6, the numbered sales books
};
const std::vector<std::string>& bookPrefixes(BookSet set);
// Whether the first two characters of `book` (trimmed) are one of `prefixes`.
bool inBookSet(std::string_view book, const std::vector<std::string>& prefixes);
inline bool inBookSet(std::string_view book, BookSet set) { return inBookSet(book, bookPrefixes(set)); }

// ---- texts

// The ditto texts that stand for the name of the row above: blanks around
// two double-quote characters.
enum class Ditto {
  A,  // 25: 4 blanks, ", 10 blanks, ", 9 blanks
  B,  // 30: 9, ", 10, ", 9
  C,  // 20: 4, ", 10, ", 4
  D,  // 30: 10, ", 4, ", 14
};
const std::string& dittoText(Ditto d);

// Each word's first letter in capitals, its other letters in small ones
// ("MOBILE charger" -> "Mobile Charger"); a word begins after a blank or any
// character that is not a letter or digit. Bytes outside ASCII stay as they
// are.
std::string properCase(std::string_view text);
// The same rule under the name the analyses use.
inline std::string titleCase(std::string_view text) { return properCase(text); }

// The number formed by a text's leading digits after any leading blanks;
// 0 when it begins with anything else ("   12" 12, "12A" 12, "A12" 0, "" 0).
// Digits past 18 are not read.
std::int64_t numericValue(std::string_view text);

// "AS ON DATE : dd/mm/yyyy" when from equals to, else
// "FROM :dd/mm/yyyy To dd/mm/yyyy" (from and to yyyymmdd).
std::string periodText(const std::string& from, const std::string& to);

// Texts joined by single blanks, each trimmed, the whole trimmed at its
// ends (an empty part leaves only its blank).
std::string joined(std::initializer_list<std::string_view> parts);

// A serial or batch record's code (`f_mbatch`, `mbatch.code`, nine
// characters) as one number, trimmed: distinct codes of ASCII characters
// give distinct numbers (vat::codeOf keeps only eight characters, so
// 000000101 and 000000102 would meet).
vat::Code serialCode(std::string_view text);

// ---- installation codes

// The reports one installation gets in its own form, by its code
// (`instsrno1`); every rule of an installation code is in one table.
enum class InstallationRule {
  ProductSales2,  // "Product - B.N./Date wise Sales" opens `anaprdsal2`
};
bool installationHas(std::string_view instsrno1, InstallationRule rule);

// ---- note lines

// How a line of a document of note kind `crdtype` counts in an analysis,
// by that kind alone (nothing is written back):
//   0 (no note) and 1 (return of goods): the quantity as stored; the amount
//     takes the quantity's sign (a return's positive amount counts against);
//   2 to 4 (discount, rate difference, other credit): no quantity, the
//     amount subtracted;
//   5 (debit note): no quantity, the amount added.
// Any other kind counts as 0.
struct LineFigures {
  Decimal qty;
  Amount amt;
};
LineFigures lineFigures(int crdtype, const Decimal& qty, const Amount& amt);

// ---- the gather

// What a register reads of a bill besides what the VAT gather keeps; the
// texts only when the request asks for them (or readBillFields reads them).
struct BillMore {
  std::uint32_t recno = 0;  // the header's record number
  bool read = false;        // the texts below were read
  std::string name, city;  // as written on the bill
  std::string add, phone;  // as written on the bill, trimmed
  std::string psno, refno, ordno;  // trimmed
  std::string branch;              // f_mbrnch, trimmed
  int cscr = 0;                    // 1 credit, 2 cash
};

// What a register reads of a line besides the VAT gather's RegisterLine.
struct LineMoreFields {
  std::uint64_t eunq = 0;  // its key as a number (0: blank or not a number)
  vat::Code pack = 0, unit = 0, batch = 0;
  Decimal qtyf;
  Amount schamt, tdiscamt, taxon;
  Decimal netrate;  // the rate with tax
  Decimal taxRate;  // `strate` on the sales side, `plst` on the purchase side
  vat::Code make = 0;  // the line's own make (`f_mcmpny`)
};

// One line-detail row (a serial, IMEI, chassis or batch unit of a line).
struct SerialRow {
  vat::Code batch = 0;
  Decimal qty;
};

struct RegisterRequest {
  Side side = Side::Sales;
  std::string from, to;  // yyyymmdd, inclusive
  std::vector<std::string> books;  // prefixes (two letters) or whole codes
  // A further test of a bill (after the books and the period): its book,
  // and the fields of BillMore. Empty takes all.
  std::function<bool(std::string_view book, const BillMore& more)> take;
  // Read the bills' texts (BillMore) in the gather; left out, only the
  // bills' record numbers are kept and `take` must not read the texts.
  bool billFields = true;
  bool lines = true;     // read the lines and their masters
  bool serials = false;  // and each line's first serial row's code
  // And every serial row of each line, in record order, with the serial
  // master's PDI numbers of their codes.
  bool allSerials = false;
};

struct RegisterGather {
  bool sales = true;
  vat::LineScan scan;               // bills by date then number, lines, parties, products
  std::vector<BillMore> bills;      // beside scan.docs
  std::vector<LineMoreFields> lines;  // beside scan.lines
  // A line's first serial row's serial code (by the line's place); 0 when
  // it has none.
  std::vector<vat::Code> firstSerial;
  // With `allSerials`: the serial rows of the line at place i are
  // serialRows[serialStart[i] .. serialStart[i + 1]).
  std::vector<SerialRow> serialRows;
  std::vector<std::uint32_t> serialStart;
  std::unordered_map<vat::Code, std::string> pdinos;  // serial code -> pdino as stored
  std::unordered_map<vat::Code, std::string> packs, units, batches, series;  // code -> name / batch / series

  // The names of a code in its master, blank when it is not there.
  const std::string& packName(vat::Code c) const;
  const std::string& unitName(vat::Code c) const;
  const std::string& batchText(vat::Code c) const;
  const std::string& seriesOf(std::string_view book) const;
  std::span<const SerialRow> serialsOf(std::size_t line) const {
    return {serialRows.data() + serialStart[line], serialStart[line + 1] - serialStart[line]};
  }
};

// What the registers read of an account besides the gather's name and city.
struct AccountFields {
  bool known = false;  // the account master has the code
  std::string name, add1, city, phone1, phone2;  // trimmed
  // The reference: contact person, phone and two address lines, joined.
  std::string reference;
};
struct AccountMore {
  std::unordered_map<vat::Code, AccountFields> byCode;
  // Blank (not known) for a code the master does not hold.
  const AccountFields& of(std::string_view code) const;
};
AccountMore accountMore(Session& session);

// Reads the side's bills of the request once (headers with their extra
// fields, lines, the product, pack, unit and book masters, and with
// `serials` the serial-row table once for the lines' first rows and the
// serial master for their texts). A bill the `take` test refuses stays out
// with its lines. Throws engine::UsageError when a table is not open.
RegisterGather gatherRegister(Session& session, const RegisterRequest& request);

// Reads the texts of the first `count` bills of a gather made without them
// (a register that stops at the row limit prints no more bills than rows).
void readBillFields(Session& session, RegisterGather& gather, std::size_t count);

}  // namespace orv::programs::registers
