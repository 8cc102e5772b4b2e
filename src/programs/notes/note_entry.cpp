/*
 * Holds the rules of entering a note that need no screen: which captions and line screen a book
 * gets, whether a stored line is a return, and how a line or an empty note goes away. The return
 * test steers the delete: deleteNoteLine reads the line's type and its note's stored kind, then
 * either hands a return to the line pipeline or removes a money line itself, and has the totals
 * recomputed both ways. Table work starts from the document context, which names the header and
 * line tables and the book code. Writers take the header's lock before the line table's, and
 * exitNote relies on that order when it counts lines.
 */
#include "programs/notes/note_entry.h"

#include <optional>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/inv/document_delete.h"
#include "programs/lines/line_save.h"
#include "programs/lines/medical_returns.h"
#include "programs/notes/note_kinds.h"
#include "programs/notes/notecalc.h"
#include "programs/posting/table_access.h"

namespace orv::programs::notes {

namespace {

using engine::Record;
using engine::Table;
using posting::detail::KeepPlace;
using posting::detail::openTable;
using posting::detail::recordsWith;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The result is -1 when the book has no header under this key. isReturnLine takes -1 as no return,
// so an untyped line without a header counts as a money line.
int storedKindOf(Session& session, const inv::DocumentContext& c, const std::string& unq) {
  Table& h = openTable(session, c.invflh);
  KeepPlace keep(h);
  const auto rows = recordsWith(h, "unq", unq, [&](const Record& r) { return r.trimmed("f_mbook") == c.bkcode21; });
  if (rows.empty()) return -1;
  h.go(rows.front());
  return static_cast<int>(h.number("crdtype"));
}

}  // namespace

// The defaults in NoteScreenLayout already describe the SCR screen, so that branch sets texts
// only, while PCR overrides each switch that differs. A new field therefore needs a default that
// fits SCR and a line below for PCR.
NoteScreenLayout noteScreenLayout(inv::DocumentKind book) {
  if (!inv::isNoteKind(book)) throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  NoteScreenLayout l;
  l.book = book;
  for (int k = 1; k <= 5; ++k)
    l.kindCaptions[static_cast<std::size_t>(k - 1)] = std::string(noteTypeCaption(book, static_cast<NoteType>(k)));
  if (book == inv::DocumentKind::SCR) {
    l.bookTitle = "CREDIT NOTE TO PARTY";
    l.partyCaption = "Cr.";
    l.contraCaption = "Dr.";
    l.returnTitle = "Sales Return Credit Notes";
    l.returnDiscHeading = "Disc.";
    return l;
  }
  l.bookTitle = "CREDIT NOTE FROM SUPPLIER";
  l.partyCaption = "Dr.";
  l.contraCaption = "Cr.";
  l.agent = false;
  l.contraRequired = false;
  // A new supplier note starts as a return; the SCR default 0 leaves the choice open, and saveNote
  // stores 1 if none is made.
  l.newKind = 1;
  l.numberRules = false;
  l.reference = true;
  l.panel = NotePanel::Purchase;
  l.tds = false;
  l.returnTitle = "Purchase Return Credit Notes";
  l.returnDiscHeading = "Disct.";
  l.returnTaxShortName = false;
  l.vehicleReturnList = false;
  l.otherHsnColumn = false;
  l.escToLess = false;
  return l;
}

std::string noteHeading(const NoteScreenLayout& layout, bool openedForAdding) {
  return std::string(openedForAdding ? "(ADDITION)" : "(MODIFICATION)") + layout.bookTitle;
}

std::string noteLineScreen(inv::DocumentKind book, int kind, int busstype, int bussdiv) {
  const bool party = book == inv::DocumentKind::SCR;
  const std::string stem = party ? "scrinvshowprdadd" : "pcrinvshowprdadd";
  switch (kind) {
    case 0:
    case 1:
      // Tested for party notes only: busstype 4 with bussdiv 2 gives "scrinvshowprdaddauto" on
      // SCR, but on PCR it falls to the next line and gives plain "pcrinvshowprdadd".
      if (party && busstype == 4 && bussdiv == 2) return stem + "auto";
      return busstype == 3 ? stem + "md" : stem;
    case 2: return stem + "2";
    case 3: return stem + "3";
    case 4:
    case 5: return party ? stem + "4new" : stem + "4";
    default: break;
  }
  throw std::invalid_argument("not a note kind: " + std::to_string(kind));
}

// The line's own type wins over the note: "O" under a note of stored kind 1 is no return, and "R"
// under kind 3 is one. The stored kind matters only when the type is blank.
bool isReturnLine(std::string_view ttype, int storedKind) {
  const std::string t = trimmed(ttype);
  if (t == "R") return true;
  if (!t.empty()) return false;
  return storedKind == 0 || storedKind == 1;
}

// Compares groups, not kinds: 0 and 1 agree, 2 and 5 agree, 1 and 2 do not. Any value other than 0
// or 1 falls in the money group.
bool sameLineKind(int storedKind, int kind) {
  auto isReturn = [](int k) { return k == 0 || k == 1; };
  return isReturn(storedKind) == isReturn(kind);
}

// Gives back the trimmed key, not the text passed in, so callers can use the result directly for
// further lookups.
std::string noteInBranch(Session& session, const inv::DocumentContext& c, std::string_view unq21) {
  const std::string key = trimmed(unq21);
  if (key.empty()) return {};
  const std::string branch = trimmed(session.globals().branchcode);
  Table& h = openTable(session, c.invflh);
  KeepPlace keep(h);
  const auto rows = recordsWith(h, "unq", key, [&](const Record& r) {
    return r.trimmed("f_mbook") == c.bkcode21 && r.trimmed("f_mbrnch") == branch;
  });
  return rows.empty() ? std::string() : key;
}

std::size_t noteLineCount(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  const std::string key = trimmed(unq);
  if (key.empty()) return 0;
  Table& l = openTable(session, c.invfll);
  KeepPlace keep(l);
  return recordsWith(l, "unq", key, [](const Record&) { return true; }).size();
}

// Finds the line by its own key and also by its note, so a line key belonging to another note
// deletes nothing. The type is read once to choose the path and, for money lines, again under the
// locks.
bool deleteNoteLine(Session& session, const inv::DocumentContext& c, std::string_view unqIn, std::string_view eunqIn,
                    const NoteFooter& footer, const inv::PostingHandOff& post) {
  const std::string unq = trimmed(unqIn), eunq = trimmed(eunqIn);
  if (unq.empty() || eunq.empty()) return false;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  Table& lineTable = openTable(session, c.invfll);
  // Which rule deletes the line: its own type, never the Type on screen.
  bool found = false, isReturn = false;
  std::string lineBook, lineType, lineBatch;
  {
    KeepPlace keep(lineTable);
    const auto rows = recordsWith(lineTable, "eunq", eunq, [&](const Record& r) { return r.trimmed("unq") == unq; });
    if (!rows.empty()) {
      lineTable.go(rows.front());
      found = true;
      isReturn = isReturnLine(lineTable.trimmed("ttype"), storedKindOf(session, c, unq));
      lineBook = lineTable.trimmed("f_mbook");
      lineType = lineTable.trimmed("ttype");
      // Not every line table has a batch field; without one the return rules get a blank batch.
      lineBatch = lineTable.hasField("f_mbatch") ? lineTable.trimmed("f_mbatch") : std::string();
    }
  }
  if (!found) return false;
  // Holds footer and post by reference, so it must not outlive this call. The result of notecalc
  // is dropped on purpose of the signature: a delete reports only whether a line went.
  auto totals = [&footer, &post](Session& s, const inv::DocumentContext& ctx, std::string_view key) {
    (void)notecalc(s, ctx, key, footer, post);
  };
  if (isReturn) {
    lines::LineHandOffs handOffs;
    handOffs.totals = totals;
    // The rules the line was saved by: in the medical trade a return line
    // moves by its quantity and batch, whatever the product's keeping.
    return lines::deleteLine(session, c, eunq, lines::noteReturnRules(c, static_cast<int>(g.BUSSTYPE), lineBook, lineType, lineBatch), handOffs);
  }
  if (!data::getrights(session, g.usercd, c.menuid1, "1")) return false;
  bool deleted = false;
  {
    Table& header = openTable(session, c.invflh);
    // One unit covers the delete and the new totals, so a cancelled lock or a line already gone
    // rolls back and leaves the note as it was.
    engine::Unit unit(header);
    try {
      // The header's lock first, as every writer of a note takes it.
      TableLock headerLock(session, header);
      TableLock lineLock(session, lineTable);
      KeepPlace keep(lineTable);
      // Read again under the lock: the line may have gone meanwhile.
      for (std::uint32_t r :
           recordsWith(lineTable, "eunq", eunq, [&](const Record& rec) { return rec.trimmed("unq") == unq; })) {
        lineTable.go(r);
        // A line that has become a return since the first read is left alone, because deleting it
        // here would skip the reversal of its stock effect. With nothing else deleted, the call
        // then rolls back and returns false.
        if (isReturnLine(lineTable.trimmed("ttype"), storedKindOf(session, c, unq))) continue;
        lineTable.deleteRecord();
        deleted = true;
      }
      lineTable.flush();
    } catch (const LockCancelled&) {
      unit.rollback();
      return false;
    }
    if (!deleted) {
      unit.rollback();
      return false;
    }
    // Must come after the delete, so that the totals are taken without the line, and before the
    // commit, so that both are stored together.
    totals(session, c, unq);
    unit.commit();
  }
  return deleted;
}

bool exitNote(Session& session, const inv::DocumentContext& c, std::string_view unqIn, bool adding) {
  const std::string unq = trimmed(unqIn);
  if (adding || unq.empty()) return false;
  // Under the header's lock, which every writer of a note's lines takes
  // first: no seat adds a line between the count and the delete.
  Table& header = openTable(session, c.invflh);
  // Declared outside the try block so that the lock, taken inside it, is still held during the
  // count and the document delete.
  std::optional<TableLock> lock;
  try {
    lock.emplace(session, header);
  } catch (const LockCancelled&) {
    return false;
  }
  if (noteLineCount(session, c, unq) > 0) return false;
  // Any result other than Deleted is reported as false, just like a note that still has lines.
  return inv::deleteDocument(session, c, unq) == inv::DeleteResult::Deleted;
}

}  // namespace orv::programs::notes
