#pragma once
// The money lines of credit and debit notes: a discount line (note kind 2),
// a rate-difference line (kind 3) and an other credit or debit line (kinds
// 4 and 5), on both books. Such a line is money only: `ttype` "O", its
// quantity as entered, no stock effect and no serial rows; the note's
// totals tax it by its own category.
//
// The three amount rules are pure functions. The one save writes the line
// whole under the line table's lock (the header's lock taken first, as
// every writer of a note takes it), with the totals hand-off in the same
// unit of work. What the party and the supplier screens do differently is
// data (MoneyLineTwin).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::notes {

enum class MoneyLineKind { Discount, RateDifference, Other };

// The money line kind of a note kind (2 to 5); nullopt for returns and
// anything else.
std::optional<MoneyLineKind> moneyLineKindOf(int crdtype);

// The discount mode of a discount line: `discon` '%' is a percentage of
// price times quantity, anything else (normally 'P') so many rupees a piece.
enum class DiscountMode { Percentage, PerPiece };
DiscountMode discountModeOf(std::string_view discon);
std::string_view disconOf(DiscountMode mode);  // "%" / "P"

// ---- the amount rules

// Discount: Percentage price × qty × rate / 100, Per Pcs qty × rate;
// rounded once to the whole rupee, half away from zero.
Amount discountAmount(DiscountMode mode, const Decimal& qty, const Decimal& rate, const Decimal& price);
// Rate difference: (old rate − new rate) × qty to the paisa the field
// keeps (one rounding, half away from zero); negative when the new rate is
// above the old one.
Amount rateDifferenceAmount(const Decimal& oldRate, const Decimal& newRate, const Decimal& qty);
// Other line: the amount as typed, taken at the paisa (half away from zero).
Amount otherAmount(const Decimal& typed);

// ---- the twins

// What the screens and the save of one book and kind do differently.
struct MoneyLineTwin {
  std::string screen;          // "scrinvshowprdadd2" ... "pcrinvshowprdadd4"
  std::string caption;         // "Item Modification Window (DISCOUNT)" ...
  MoneyLineKind kind = MoneyLineKind::Discount;
  bool party = true;           // SCR
  // "Tax Type": chosen from the list (party lines, and other lines of both
  // books); otherwise the product's own category, shown read-only.
  bool categoryChosen = true;
  bool salesBill = true;       // "Sales Bill No", "Sales Bill Date"
  bool narrations = false;     // the narration list (party other line)
  // The HSN box of the other line: caption, field and its width.
  std::string hsnCaption, hsnField;
  int hsnWidth = 0;
  // Installations KQ1110 and KQ1114 enter "Particular" and "HSN Code" with
  // the cursor at the end of the text (party other line).
  bool cursorAtEndForInstallation = false;
  std::string zeroMessage;     // the zero-amount refusal (kinds 2 and 3)
};
// Throws std::invalid_argument for a book that is not SCR or PCR.
MoneyLineTwin moneyLineTwin(inv::DocumentKind book, MoneyLineKind kind);
// The six screen names, as the note entry chooses them.
std::vector<std::string> moneyLineScreens();

// Whether installation code `instsrno1` puts the cursor at the end of the
// other line's text boxes (KQ1110, KQ1114; blanks around ignored).
bool cursorAtEndFor(std::string_view instsrno1);

// The widths the line table keeps.
inline constexpr int kParticularWidth = 40;
inline constexpr int kSalesBillWidth = 10;

// ---- lists

struct CodeName {
  std::string code, name;
  bool operator==(const CodeName&) const = default;
};
// The tax categories a money line of a note dated `noteDate` (stored
// yyyymmdd) offers, by name: the GST ones (`ftype` "G") when the note is in
// the GST era (inv::isGstEra of the open company), the others before.
std::vector<CodeName> noteTaxCategories(Session& session, std::string_view noteDate);
// The stored date of note `unq` of the context's family; blank when none.
std::string noteDateOf(Session& session, const inv::DocumentContext& context, std::string_view unq);

// ---- the save

// The line as the screen holds it.
struct MoneyLine {
  MoneyLineKind kind = MoneyLineKind::Discount;
  // discount and rate-difference lines
  std::string make, product, pack;
  Decimal qty;
  Decimal rate;     // discount: "Price"; rate difference: "New Rate"
  Decimal oldrate;  // discount: "Rate" (the discount rate); rate difference: "Old Rate"
  DiscountMode mode = DiscountMode::PerPiece;
  // party lines, and the other line of both books
  std::string category;
  std::string salesBill, salesBillDate;  // yyyymmdd, blank for none
  // other line
  std::string particular, hsn;
  Decimal amount;   // as typed
};

enum class MoneyLineOutcome {
  Saved,
  ZeroAmount,   // focus "Qty"
  NoMake,       // focus "Make"
  NoModel,      // focus "Model"
  NoPack,       // focus "Pack/Size"
  TooLong,      // a text longer than its field: never cut silently
  BadDate,      // "Sales Bill Date" that names no day
  KeysFull,
  Cancelled,    // a lock wait given up
  NotFound,     // the edited line is gone
  NotAuthorized,  // no add ("136") or edit ("146") right on the book's menu id
  Deleted,      // the note was deleted by another seat (kDocumentDeleted)
};
struct MoneyLineResult {
  MoneyLineOutcome outcome = MoneyLineOutcome::Saved;
  std::string eunq;      // the line saved
  Amount amt;            // the amount computed (shown also on a refusal)
  std::string focus;     // the control at fault
  bool saved() const { return outcome == MoneyLineOutcome::Saved; }
};

// Saves a money line of note `unq`: `eunq` blank or ".." adds one (key the
// highest of the whole line table, rows marked deleted counted, + 1, drawn
// and the row inserted whole under the lock), otherwise rewrites exactly
// the kind's fields of that line and leaves the rest of the row. Checks, in
// this order, before anything is written: the amount (kinds 2, 3: zero is
// refused with the twin's message, "ORV:Report"), the make, the model, the
// pack ("Error in Company List, Please Check", "Error in Product List,
// Please Check", "Error in Product Pack List, Please Check", "ORV::Error"),
// then the lengths and the date. The other line refuses nothing else: a
// blank particular and an amount of 0 are stored. An other line without a
// category stores the first one the list offers. The supplier's discount
// and rate-difference lines store the product's own category.
// `totals` (may be empty) runs in the same unit after the line is written.
MoneyLineResult saveMoneyLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                              std::string_view eunq, const MoneyLine& line,
                              const std::function<void(Session&, const inv::DocumentContext&, std::string_view)>&
                                  totals = {});

// The note's totals with its stored footer, refusals kept quiet: the entry
// screen runs them again with its footer when the line is handed back.
void storedFooterTotals(Session& session, const inv::DocumentContext& context, std::string_view unq);

}  // namespace orv::programs::notes
