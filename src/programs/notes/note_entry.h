#pragma once
// The note entry screen's rules without the screen (`scrinvshowadd` for
// notes to parties, `pcrinvshowadd` for notes from suppliers): what differs
// between the two books as data, the line screen of each kind, which lines
// are returns, the note a screen may open for editing, the delete of one
// line and the exit of the entry.
#include <array>
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/notes/note_totals.h"

namespace orv::programs::notes {

// The footer panel of the amounts.
enum class NotePanel { Sales, Purchase };

// What the two note screens show differently, by book.
struct NoteScreenLayout {
  inv::DocumentKind book = inv::DocumentKind::SCR;
  std::string bookTitle;          // "CREDIT NOTE TO PARTY" / "CREDIT NOTE FROM SUPPLIER"
  std::string partyCaption;       // "Cr." / "Dr."
  std::string contraCaption;      // "Dr." / "Cr."
  bool agent = true;              // the "S.Man" list, required
  bool contraRequired = true;     // kinds 2 to 5 need the contra account
  std::array<std::string, 5> kindCaptions;  // the Type option, kinds 1 to 5
  int newKind = 0;                // the kind a new note shows (0: none chosen)
  bool numberRules = true;        // back-date and repeat rules on the number
  bool reference = false;         // "Ref No", "Ref. Date", "Ref. Amt"
  NotePanel panel = NotePanel::Sales;
  bool tds = true;                // "TDS" amount and account
  std::string returnTitle;        // the return list's title
  std::string returnDiscHeading;  // "Disc." / "Disct." in the return list
  bool returnTaxShortName = true; // medical return list: the category's short name
  bool vehicleReturnList = true;  // the vehicle-trade return list
  bool otherHsnColumn = true;     // "Particular,HSN CODE,Amount" / "Particular,Amount"
  // Esc from outside the footer: to "Less" of the sales panel (SCR), or to
  // "Remark" with the transporter, cases and L.R. boxes disabled (PCR).
  bool escToLess = true;
};
NoteScreenLayout noteScreenLayout(inv::DocumentKind book);

// The mode line: "(ADDITION)" or "(MODIFICATION)" followed without a blank
// by the book title.
std::string noteHeading(const NoteScreenLayout& layout, bool openedForAdding);

// The line screen of a kind on screen (1 to 5; 0 counts as 1): SCR
// returns `scrinvshowprdaddauto` for vehicle dealers (BUSSTYPE 4, BUSSDIV
// 2), `scrinvshowprdaddmd` in the medical trade (3), else
// `scrinvshowprdadd`; kinds 2, 3 `...prdadd2`, `...prdadd3`; 4 and 5
// `scrinvshowprdadd4new` (PCR `pcrinvshowprdadd4`).
std::string noteLineScreen(inv::DocumentKind book, int kind, int busstype, int bussdiv);

// Whether a stored line is a return line: `ttype` "R"; a line without a
// type is one when its note's stored kind is a return (1, or 0 which
// counts as 1). Only return lines carry a stock effect.
bool isReturnLine(std::string_view ttype, int storedKind);

// Returns (1, and 0 counting as 1) and money kinds (2 to 5) keep different
// lines: a change between the two is refused while the note has lines.
bool sameLineKind(int storedKind, int kind);

// The key of the note `unq21` of the context's book when its header is
// stored in the working branch; blank otherwise (a note of another branch,
// a key of another book, a blank key).
std::string noteInBranch(Session& session, const inv::DocumentContext& context, std::string_view unq21);

// The number of the note's lines in the line table (whatever their masters).
std::size_t noteLineCount(Session& session, const inv::DocumentContext& context, std::string_view unq);

// "Del (F4)" of one line of note `unq`, after the user's Yes: a return
// line (isReturnLine) through the line pipeline's delete, which reverses
// its stock effect (none for a service or e-top product), its serial rows
// and, in the medical trade, its batch effect; a money line by its key
// under the line table's lock. The note's totals (notecalc with `footer`,
// posted through `post`) run in the same unit. The user needs the delete
// right ("1") of the book's menu id. False when nothing was deleted.
bool deleteNoteLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                    std::string_view eunq, const NoteFooter& footer, const inv::PostingHandOff& post);

// Exit of the entry: a note saved (`adding` false) without a line in the
// line table is deleted with everything hanging on it (the document
// delete: header, summary, ledger and outstanding rows). A note never saved
// leaves nothing. True when a note was deleted.
bool exitNote(Session& session, const inv::DocumentContext& context, std::string_view unq, bool adding);

}  // namespace orv::programs::notes
