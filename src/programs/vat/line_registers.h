#pragma once
// The line-level VAT registers: one row per document line, the document's
// figures beside its first line. One gather (`scanLines`) serves them all:
// the VAT account registers of the sales and purchase side in their four
// modes (`vataccreg_s`, `vataccreg_p`), the registers of notes to parties
// and from suppliers (`vataccreg_scr`, `vataccreg_scr_2`, `vataccreg_pcr_2`)
// and the VAT 12 sales return statement (`vat12`). Nothing is written to the
// company's tables; the run's sums live in the run.
//
// Choices of this system (docs/vat.md):
// - a document or note without lines prints one row with its document
//   columns and empty line columns, so the total line is the sum of the rows;
// - TAX ON of the sales screen is the plain sum of the goods summary rows'
//   `tsale` (they already have the lines' trade discount and scheme taken
//   off), on the rows and in the total alike;
// - the party note registers choose "Credit Note" and "Debit Note" by kind,
//   as the supplier register does.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/amount.h"
#include "lib/fixed_text.h"
#include "engine/table.h"
#include "lib/session.h"
#include "programs/vat/bill_scan.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

// The register mode `MODE21` (the menu sets it before a register opens).
enum class RegisterMode { SAL, SCR, PUR, PCR };
// The sales screen takes every mode but SAL as SCR; the purchase screen
// every mode but PUR as PCR.
RegisterMode salesScreenMode(std::string_view mode21);
RegisterMode purchaseScreenMode(std::string_view mode21);
// "Sales Register", ... (the screen's caption label) and the title line.
std::string registerCaption(RegisterMode mode);
std::string registerTitle(RegisterMode mode);

// The note registers' `regtype`.
enum class NoteChoice { All = 1, Credit = 2, Debit = 3 };
enum class NoteRegister {
  Detailed,  // `vataccreg_scr`: notes to parties, 19 columns with tax
  Short,     // `vataccreg_scr_2`: notes to parties, 9 columns
  Supplier,  // `vataccreg_pcr_2`: notes from suppliers, 9 columns
};
// "ALL CREDIT/DEBIT NOTE REGISTER", "CREDIT NOTE REGISTER", "DEBIT NOTE REGISTER".
std::string noteChoiceTitle(NoteChoice choice);
// "SR(CR)", "DIS(CR)", "RD(CR)", "OTH(CR)", "DRN"; "" for another kind.
std::string noteKindText(int crdtype);
// Whether a note of `book` and kind `crdtype` is listed under `choice`:
// Credit Note kinds 0 to 4, Debit Note kind 5 (and, on the party side,
// every note of book SDR), All both (party side: books SCR and SDR;
// supplier side: book PCR).
bool noteChosen(NoteRegister reg, NoteChoice choice, std::string_view book, int crdtype);

// ---- the gather

// A master code of up to eight characters (the codes of parties, products,
// makes and tax categories are six or three), trimmed, as one number: its
// bytes, zero filled. Distinct codes give distinct numbers.
using Code = std::uint64_t;
Code codeOf(std::string_view text);

// One line as the registers read it.
struct RegisterLine {
  Code product = 0, category = 0;
  char ttype = ' ';               // 'O' a money-only line
  Decimal qty, rate;
  Amount amt, lstamt;
  std::uint32_t more = 0;  // its LineMore: 0 none (see LineScan::moreOf)
};

// What few lines carry: the particular of a money-only line, the sold bill
// a return line refers to.
struct LineMore {
  std::string desa;
  std::string srBn, srBndt;
  Amount srAmt, srTax;
};

// The header amounts the registers read.
enum class DocAmount {
  amt, addamt, labour, less, discount, cramt1, roamt, dramt1, netamt, exduty, disc, tdiscamt, schamt, frtamt,
  billamt,
};
inline constexpr std::size_t kDocAmounts = 15;

// The widths of the header fields a document keeps in place (a table
// whose fields are wider is refused by the gather with a clear error).
inline constexpr std::size_t kDocUnqChars = 6, kDocDateChars = 8, kDocNumberChars = 10, kDocBookChars = 3,
                             kDocCodeChars = 6, kDocSlnoChars = 7;

struct RegisterDoc {
  FixedText<kDocUnqChars> unq;       // trimmed
  FixedText<kDocDateChars> date;     // yyyymmdd as stored
  FixedText<kDocNumberChars> bn;     // as stored
  FixedText<kDocBookChars> book;     // trimmed
  FixedText<kDocCodeChars> party, drcode;  // trimmed
  FixedText<kDocSlnoChars> slno;     // trimmed
  int crdtype = 0;
  bool outofst = false;
  std::array<Amount, kDocAmounts> amounts{};
  // From the summary rows: values and tax of goods categories (a row whose
  // category is not in the master counts as goods) and of service
  // categories (`cstlst` "S"); on the purchase side every row is goods.
  Amount goodsValue, goodsTax, serviceValue, serviceTax;
  std::uint32_t firstLine = 0, lineCount = 0;  // its rows of LineScan::lines

  Amount header(DocAmount a) const { return amounts[static_cast<std::size_t>(a)]; }
};

struct RegisterParty {
  std::string name, tin, city, shortName;
  bool outOfState = false;
};
struct RegisterProduct {
  std::string name;
  Code make = 0;
};
struct RegisterCategory {
  std::string shortName;
  bool service = false;
};

// Which documents a gather takes.
struct LineSelection {
  Side side = Side::Sales;
  std::string from, to;  // yyyymmdd, inclusive; From after To takes nothing
  // A book qualifies when its code begins with one of these.
  std::vector<std::string> books;
  // Further test of a document by its book and note kind; empty takes all.
  std::function<bool(std::string_view book, int crdtype)> take;
  // Leave out documents flagged out of state or of a party flagged so.
  bool withinStateOnly = false;
  bool summaries = true;  // read the summary rows
  // Read the lines' particulars and sold-bill references (LineMore); left
  // out, every line's moreOf is blank and those fields are not read.
  bool particulars = true;
  // Further fields of the kept documents and lines, read in the same pass:
  // `docsKept` / `linesKept` first give how many there are, then
  // `docFields(part, i, record)` runs for docs[i] and `lineFields(part, i,
  // record)` for lines[i], on the scan's threads (each i once). Any of them
  // may be empty.
  std::function<void(std::size_t count)> docsKept, linesKept;
  std::function<void(unsigned part, std::size_t i, const engine::Record&)> docFields, lineFields;
};

struct LineScan {
  std::vector<RegisterDoc> docs;    // by date, then number as stored text
  std::vector<RegisterLine> lines;  // a document's lines together, in entry order
  std::unordered_map<Code, RegisterParty> parties;
  std::unordered_map<Code, RegisterProduct> products;
  std::unordered_map<Code, std::string> makes;  // code -> name
  std::unordered_map<Code, RegisterCategory> categories;

  std::vector<std::vector<LineMore>> more;  // by the part of the scan that read them

  std::span<const RegisterLine> linesOf(const RegisterDoc& d) const { return {lines.data() + d.firstLine, d.lineCount}; }
  // A line's particular and sold-bill reference; blank when it has none.
  const LineMore& moreOf(const RegisterLine& line) const;
  // Blank particulars for a code that is not in its master.
  const RegisterParty& party(std::string_view code) const;
  const RegisterProduct& product(Code code) const;
  const std::string& makeOf(Code product) const;
  const RegisterCategory& category(Code code) const;
};

// Reads the side's headers, summary rows and lines once and keeps the
// documents `selection` asks for with their lines (the line table's record
// order is the order of entry). A filter a screen left on a table is
// cleared and rows marked deleted stay out. Throws engine::UsageError when
// a table is not open.
LineScan scanLines(Session& session, const LineSelection& selection);

// The selection of a register mode (books, out-of-state rule).
LineSelection modeSelection(RegisterMode mode, const std::string& from, const std::string& to);
// The same as the account registers read it: without the lines'
// particulars, which they do not print.
LineSelection accountSelection(RegisterMode mode, const std::string& from, const std::string& to);

// ---- the reports

struct LineRun {
  long documents = 0;  // documents listed and totalled
  long rows = 0;       // rows written
  long leftOut = 0;    // rows past the workbook's last row
};

// The 19 headings of a register: the sales screen (both sales modes), the
// purchase screen, or the detailed note register.
std::vector<std::string> registerHeadings(Side side, bool notes = false);

// `vataccreg_s` / `vataccreg_p` in `mode` for from..to into `x` (the caller
// writes the workbook with xmlshow); leaves the period in the company's
// globals. From after To prints the head and a total line of "Total".
LineRun printAccountRegister(Session& session, report::xmlobj& x, RegisterMode mode, const std::string& from,
                             const std::string& to, long lastRow = report::kLastRow);

// The three note registers.
LineRun printNoteRegister(Session& session, report::xmlobj& x, NoteRegister reg, NoteChoice choice,
                          const std::string& from, const std::string& to, long lastRow = report::kLastRow);

// VAT 12.
enum class Vat12Outcome { Printed, BadRange, NoTransaction };
struct Vat12Run {
  Vat12Outcome outcome = Vat12Outcome::Printed;
  long rows = 0, leftOut = 0;
};
// "Please Select Proper Date Range !" ("ORV::Error") when From is after
// To, "No Transaction Found!" when the range holds no sales return note;
// in both cases nothing is printed.
Vat12Run printVat12(Session& session, report::xmlobj& x, const std::string& from, const std::string& to,
                    long lastRow = report::kLastRow);

inline constexpr const char* kVat12BadRange = "Please Select Proper Date Range !";
inline constexpr const char* kNoTransaction = "No Transaction Found!";

}  // namespace orv::programs::vat
