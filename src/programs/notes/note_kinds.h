#pragma once
// What a credit or debit note is in the document tables: a note to a party
// lives in the sales family under the fixed book SCR, a note from a
// supplier in the purchase family under the fixed book PCR (the document
// kinds SCR and PCR of inv::DocumentKind). The header's `crdtype` holds the
// kind of the note, the same five values on both books.
#include <optional>
#include <string_view>

#include "programs/inv/document_context.h"

namespace orv::programs::notes {

// `crdtype` of a note.
enum class NoteType {
  Return = 1,      // goods come back (SCR) or go back (PCR); moves stock
  Discount = 2,    // a discount after the bill
  RateDiff = 3,    // a difference between the billed and the agreed rate
  Other = 4,       // any other credit, line by line
  DebitNote = 5,   // the opposite direction: party debited, supplier credited
};

// The type of a stored `crdtype`; nullopt for anything but 1 to 5 (such a
// note is neither computed nor posted).
std::optional<NoteType> noteType(int crdtype);

// The caption of the Type option on the note's book ("Sales Return" on SCR,
// "Purchase Ret." on PCR, "Discount", "Rate Diff", "Other", "Debit Note").
// Throws std::invalid_argument for a kind that is not a note.
std::string_view noteTypeCaption(inv::DocumentKind book, NoteType type);

// Only returns move stock; their lines carry `ttype` "R" and negative
// quantities, the others `ttype` "O".
bool movesStock(NoteType type);
std::string_view lineType(NoteType type);

// A SCR note of kinds 2 to 5 needs its contra account (`drcode`).
bool needsContra(inv::DocumentKind book, NoteType type);

// The menu id of a note book: "crdrdealer" (SCR), "partycrdr" (PCR); the
// book of a menu id, nullopt for any other id.
std::string_view noteMenuId(inv::DocumentKind book);
std::optional<inv::DocumentKind> noteBookOfMenu(std::string_view menuid);

// The ledger key of every row a note posts: book code + `unq` ("SCR000123").
std::string noteLedgerKey(inv::DocumentKind book, std::string_view unq);

}  // namespace orv::programs::notes
