/*
 * Fixed lookups that tie a note's book and its stored kind to captions, line types, menu ids and
 * ledger keys. They touch no table and keep no state. An unknown kind or menu id read from outside
 * gives nullopt, while a book that is not a note book throws where a caption, menu id or key is
 * asked for.
 */
#include "programs/notes/note_kinds.h"

#include <stdexcept>
#include <string>

#include "engine/text.h"

namespace orv::programs::notes {

std::optional<NoteType> noteType(int crdtype) {
  // The range is checked before the cast, so no NoteType without a name leaves here; a stored 0
  // gives nullopt, not Return.
  if (crdtype < 1 || crdtype > 5) return std::nullopt;
  return static_cast<NoteType>(crdtype);
}

std::string_view noteTypeCaption(inv::DocumentKind book, NoteType type) {
  if (!inv::isNoteKind(book)) throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  switch (type) {
    case NoteType::Return: return book == inv::DocumentKind::SCR ? "Sales Return" : "Purchase Ret.";
    case NoteType::Discount: return "Discount";
    case NoteType::RateDiff: return "Rate Diff";
    case NoteType::Other: return "Other";
    case NoteType::DebitNote: return "Debit Note";
  }
  // Reached only by a value cast to NoteType from outside 1 to 5.
  throw std::invalid_argument("unknown note type");
}

bool movesStock(NoteType type) { return type == NoteType::Return; }

std::string_view lineType(NoteType type) { return movesStock(type) ? "R" : "O"; }

bool needsContra(inv::DocumentKind book, NoteType type) {
  return book == inv::DocumentKind::SCR && type != NoteType::Return;
}

std::string_view noteMenuId(inv::DocumentKind book) {
  if (book == inv::DocumentKind::SCR) return "crdrdealer";
  if (book == inv::DocumentKind::PCR) return "partycrdr";
  throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
}

// Blanks around the id are ignored, but case counts.
std::optional<inv::DocumentKind> noteBookOfMenu(std::string_view menuid) {
  const std::string_view id = engine::trim(menuid);
  if (id == "crdrdealer") return inv::DocumentKind::SCR;
  if (id == "partycrdr") return inv::DocumentKind::PCR;
  return std::nullopt;
}

std::string noteLedgerKey(inv::DocumentKind book, std::string_view unq) {
  if (!inv::isNoteKind(book)) throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  // The book code in front keeps note 000123 of SCR apart from note 000123 of PCR.
  return std::string(inv::kindCode(book)) + std::string(engine::trim(unq));
}

}  // namespace orv::programs::notes
