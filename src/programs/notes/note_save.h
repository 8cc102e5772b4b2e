#pragma once
// Saving a note's header, without the screen: the checks of the note entry's
// Save, the key and number of a new note, and the header row.
//
// A new note is one unit under the header table's lock: the stored rows are
// read again once the lock is held, the SCR back-date and repeat rules are
// made on them (notes of every branch), the key `unq` is drawn (highest of
// the whole header table, every book and branch and rows marked deleted
// counted, + 1, zero-filled to six digits) and the complete row is appended
// once; two seats saving at once never share a key or, on SCR, a number.
// Messages are shown only once no lock is held. Editing a stored note keeps
// its key and number and applies neither number rule again.
#include <string>
#include <string_view>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::notes {

// What the header boxes hold when Save is pressed. Dates are stored texts
// yyyymmdd (blank when empty).
struct NoteEntry {
  std::string date;
  std::string party;    // "Cr." (SCR) / "Dr." (PCR): account code
  std::string agent;    // "S.Man" (SCR)
  std::string contra;   // the contra list's account, stored for every kind
  int crdtype = 0;      // Type option; 0: none chosen (saved as a return)
  bool acpost = true;   // "A/c Post"
  long number = 0;      // SCR: the note number
  long slno = 0;        // PCR: "C.N. No."
  std::string reference, referenceDate;  // PCR: "Ref No", "Ref. Date"
  Amount billamt;       // PCR: "Ref. Amt"
  std::string crno1;    // SCR: the reference of kinds 4 and 5
};

enum class NoteSaveOutcome {
  Saved,
  NotAuthorized,  // the rights check has shown its message
  LockDate,       // "Invalid Date Invoked !!     "
  NoParty,        // "Error in party name please check"
  NoAgent,        // "Error in agent/sales man name please check"
  NoDate,         // "Blank Date Not Allowed"
  NoContra,       // "Error in Dr. List please check"
  BackDate,       // "Bill No not acceptable in back date entry"
  Duplicate,      // "Duplicate Bill No."
  NotFound,       // an edited note is no longer stored
  KeysFull,       // no six-digit key is left
  Cancelled,      // the user stopped a lock wait
  KindChange,     // kKindChangeRefusal: a return made a money note, or back, with lines
  BadDate,        // a date that is no real day, or the note's outside the open year
  TooLong,        // a reference longer than its field (never cut)
};

// The refusal of a Type changed between a return (1) and the money kinds
// (2 to 5) while the note has lines.
inline constexpr const char* kKindChangeRefusal =
    "The Type cannot change between Return and the other kinds while the note has lines: delete its lines first";

struct [[nodiscard]] NoteSaveResult {
  NoteSaveOutcome outcome = NoteSaveOutcome::Saved;
  std::string focus;  // refused: "date", "party", "agent", "contra", "number", "type"
  std::string unq;    // saved: the note's key
  int crdtype = 0;    // saved: the kind stored (1 when none was chosen)
  bool created = false;
  bool saved() const { return outcome == NoteSaveOutcome::Saved; }
};

// Saves the header of note `unq` (blank: a new note) of the context's book.
// The user needs the add ("136") or edit ("146") right of the book's menu
// id. Shows the refusal itself, after releasing every lock; a refused save
// writes nothing. `installation` exemptions: KQ1110 and KQ1114 skip the
// back-date rule.
NoteSaveResult saveNote(Session& session, const inv::DocumentContext& context, std::string_view unq,
                        const NoteEntry& entry);

// The number proposed for a new note of the working branch: the number
// (SCR `bn`) or serial (PCR `slno`) of its last note by date, then number,
// plus one; 1 for an empty book.
long proposeNoteNumber(Session& session, const inv::DocumentContext& context);
// The same with the date of that last note (blank for an empty book), the
// new note's proposed date.
struct NoteProposal {
  long number = 1;
  std::string date;
};
NoteProposal proposeNote(Session& session, const inv::DocumentContext& context);

// The SCR number as stored: right-aligned in ten characters.
std::string noteNumberText(long number);

}  // namespace orv::programs::notes
