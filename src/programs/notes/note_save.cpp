/*
 * Checks and stores the header of a note, new or changed, and proposes number and date for the
 * next one. saveNote runs from the rights through the checks that need no lock to a unit under the
 * header table's lock, where the number, the key and a change of kind are decided on freshly read
 * rows. A failed check travels as a Refusal; it rolls the unit back, and its message appears only
 * after unit and lock have ended. The proposals read without a lock, so their number is not
 * reserved.
 */
#include "programs/notes/note_save.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "data/open_year.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "programs/notes/note_entry.h"
#include "programs/notes/note_kinds.h"
#include "programs/posting/table_access.h"

namespace orv::programs::notes {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;
using posting::detail::KeepPlace;
using posting::detail::openTable;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// What stopped a save: the outcome for the caller, the box to return to, and the message. A blank
// text means that no message is shown.
struct Refusal {
  NoteSaveOutcome outcome;
  std::string focus;
  std::string text;
  std::string title = "ORV:Error";
  MsgIcon icon = MsgIcon::Stop;
};

NoteSaveResult refuse(Session& session, const Refusal& r) {
  if (!r.text.empty()) session.ui().message(r.text, r.title, r.icon, MsgButtons::Ok);
  NoteSaveResult out;
  out.outcome = r.outcome;
  out.focus = r.focus;
  return out;
}

bool installationIn(Session& session, std::initializer_list<const char*> codes) {
  const std::string code = trimmed(data::companyGlobals(session).instsrno1);
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

// A stored note of the book: key, branch, date and number (SCR `bn`, PCR
// `slno`).
struct StoredNote {
  std::string unq, branch, date;
  // A party number that does not start with digits is read as 0 by atol.
  long number = 0;
};

// Walks the whole header table and keeps the book's notes of every branch; limiting to a branch is
// left to lastOf.
std::vector<StoredNote> notesOf(Table& header, inv::DocumentKind book) {
  KeepPlace keep(header);
  header.setOrder("");
  const std::string code(inv::kindCode(book));
  std::vector<StoredNote> out;
  for (header.goTop(); !header.eof(); header.skip()) {
    if (header.trimmed("f_mbook") != code) continue;
    StoredNote n{header.trimmed("unq"), header.trimmed("f_mbrnch"), header.trimmed("date"), 0};
    n.number = book == inv::DocumentKind::SCR ? std::atol(header.trimmed("bn").c_str())
                                              : static_cast<long>(header.number("slno"));
    out.push_back(std::move(n));
  }
  return out;
}

// The last of `notes` by date, then number; nullptr for none.
const StoredNote* lastOf(const std::vector<StoredNote>& notes, std::string_view branch = {}) {
  // The result points into the caller's vector and is valid only as long as that vector is. A
  // blank branch means all branches. Dates are compared as stored text, and on equal date and
  // number the later row wins because of the >=.
  const StoredNote* last = nullptr;
  for (const StoredNote& n : notes) {
    if (!branch.empty() && n.branch != branch) continue;
    if (last == nullptr || n.date > last->date || (n.date == last->date && n.number >= last->number)) last = &n;
  }
  return last;
}

// The highest all-digit `unq` of every row of the header table, those marked
// deleted included, + 1; nullopt when the six digits are used up.
std::optional<std::string> nextKey(Table& header) {
  // Keys are drawn over the whole table, not per book or branch. Keys with any other character are
  // passed over. A highest key of 41 gives "000042"; 999998 still gives "999999", and after that
  // there is none left.
  KeepPlace keep(header);
  header.setOrder("");
  // Rows marked deleted must count, or the key of a deleted note could be given out a second time.
  header.setShowDeleted(true);
  long high = 0;
  for (header.goTop(); !header.eof(); header.skip()) {
    const std::string u = header.trimmed("unq");
    if (!u.empty() && std::all_of(u.begin(), u.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      high = std::max(high, std::atol(u.c_str()));
  }
  if (high >= 999999) return std::nullopt;
  return orv::strz(static_cast<double>(high + 1), 6);
}

// The first failing check decides which message and box the user gets, so the order matters. kind
// is already 1 to 5 here, which makes the cast for needsContra valid.
std::optional<Refusal> headerChecks(Session& session, const inv::DocumentContext& c, const NoteEntry& e, int kind) {
  // Both dates are compared as stored text, and the lock date itself is closed: a note dated on it
  // is refused, one dated the day after passes.
  const std::string lock = trimmed(data::companyGlobals(session).INVTLOCKDT);
  const std::string date = trimmed(e.date);
  // With a lock date set an empty date counts as before it.
  if (!lock.empty() && (date.empty() || date <= lock))
    return Refusal{NoteSaveOutcome::LockDate, "date", "Invalid Date Invoked !!     ", "ORV::Info",
                   MsgIcon::Exclamation};
  if (trimmed(e.party).empty()) return Refusal{NoteSaveOutcome::NoParty, "party", "Error in party name please check"};
  if (c.kind == inv::DocumentKind::SCR && trimmed(e.agent).empty())
    return Refusal{NoteSaveOutcome::NoAgent, "agent", "Error in agent/sales man name please check"};
  if (date.empty()) return Refusal{NoteSaveOutcome::NoDate, "date", "Blank Date Not Allowed"};
  if (std::string why = data::openYearDateRefusal(data::companyGlobals(session), date); !why.empty())
    return Refusal{NoteSaveOutcome::BadDate, "date", why};
  // The texts are stored whole or refused, never cut to their fields.
  Table& header = openTable(session, c.invflh);
  // A field the table lacks has width 0, so any text meant for it is refused instead of being
  // lost.
  auto widthOf = [&](const char* field) {
    const int i = header.fieldIndex(field);
    return i < 0 ? 0 : header.fields()[static_cast<std::size_t>(i)].width;
  };
  const bool party = c.kind == inv::DocumentKind::SCR;
  if (!party) {
    // Only trailing blanks are dropped before measuring; leading ones take up room in the field,
    // since headerFields stores the reference as typed.
    const std::string reference(engine::trimRight(e.reference));
    if (static_cast<int>(reference.size()) > widthOf("bn"))
      return Refusal{NoteSaveOutcome::TooLong, "reference",
                     "Ref No: at most " + std::to_string(widthOf("bn")) + " characters"};
    const std::string refDate = trimmed(e.referenceDate);
    // A date that does not come back from Date as the same text is not a valid one. A blank
    // reference date is allowed.
    if (!refDate.empty() && Date::fromStored(refDate).stored() != refDate)
      return Refusal{NoteSaveOutcome::BadDate, "referenceDate", data::kInvalidDate};
  } else if (static_cast<int>(trimmed(e.crno1).size()) > widthOf("crno1")) {
    return Refusal{NoteSaveOutcome::TooLong, "crno1",
                   "Reference: at most " + std::to_string(widthOf("crno1")) + " characters"};
  }
  if (needsContra(c.kind, static_cast<NoteType>(kind)) && trimmed(e.contra).empty())
    return Refusal{NoteSaveOutcome::NoContra, "contra", "Error in Dr. List please check"};
  return std::nullopt;
}

// The SCR number rules on the notes of every branch as stored under the lock.
std::optional<Refusal> numberRules(Session& session, const std::vector<StoredNote>& notes, const NoteEntry& e,
                                   long number) {
  // Both numbers are padded to ten places, so comparing them as text follows their value: "
  // 9" sorts before "        10". With 12 as the last note, 13 under an earlier date is refused,
  // while 11 under that date goes on to the duplicate check. The two installations listed skip
  // this rule only.
  if (!installationIn(session, {"KQ1110", "KQ1114"}))
    if (const StoredNote* last = lastOf(notes))
      if (noteNumberText(number) > noteNumberText(last->number) && trimmed(e.date) < last->date)
        return Refusal{NoteSaveOutcome::BackDate, "number", "Bill No not acceptable in back date entry"};
  for (const StoredNote& n : notes)
    if (n.number == number) return Refusal{NoteSaveOutcome::Duplicate, "number", "Duplicate Bill No."};
  return std::nullopt;
}

// A return keeps goods lines, the other kinds money lines: the change
// between the two is refused while the note has lines, which no list of the
// new kind would show and whose delete would follow the wrong rule. Read
// under the header's lock, which every writer of a note's lines takes first.
std::optional<Refusal> kindChange(Session& session, const inv::DocumentContext& c, Table& header, std::uint32_t at,
                                  const std::string& unq, int kind) {
  // The kind is read from the stored row, not from what the screen loaded, as another seat may
  // have changed it meanwhile.
  int stored = 0;
  {
    KeepPlace keep(header);
    header.go(at);
    stored = static_cast<int>(header.number("crdtype"));
  }
  // A change inside one group, such as 2 to 4, passes without looking at the lines.
  if (sameLineKind(stored, kind)) return std::nullopt;
  Table& lines = openTable(session, c.invfll);
  KeepPlace keep(lines);
  if (posting::detail::recordsWith(lines, "unq", unq, [](const Record&) { return true; }).empty())
    return std::nullopt;
  return Refusal{NoteSaveOutcome::KindChange, "type", std::string(kKindChangeRefusal)};
}

// Builds the fields that a new note and a change have in common. `bn` differs by book: on SCR it
// is the note's own number, on PCR the supplier's reference, with the own number in `slno`.
// withNumber matters for SCR only; when false, `bn` is left out and the stored number stays.
Values headerFields(const inv::DocumentContext& c, const NoteEntry& e, int kind, bool withNumber, long number) {
  Values v = {{"date", trimmed(e.date)},     {"f_mas", trimmed(e.party)},  {"cscr", 1},
              {"f_mbook", c.bkcode21},       {"drcode", trimmed(e.contra)}, {"crdtype", kind},
              {"acpost", e.acpost}};
  if (c.kind == inv::DocumentKind::SCR) {
    v.emplace_back("f_magt", trimmed(e.agent));
    v.emplace_back("crno1", trimmed(e.crno1));
    if (withNumber) v.emplace_back("bn", noteNumberText(number));
  } else {
    v.emplace_back("bn", e.reference);
    v.emplace_back("bdate", Value::date(trimmed(e.referenceDate)));
    v.emplace_back("billamt", Value(e.billamt.text()));
    v.emplace_back("slno", static_cast<double>(number));
  }
  return v;
}

}  // namespace

// Right-aligns to ten places, so 42 becomes eight blanks and "42". A longer number is returned
// whole, and the text comparison in numberRules no longer follows the value there.
std::string noteNumberText(long number) {
  std::string s = std::to_string(number);
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

// Counts on from the last note by date in the working branch, which need not hold the highest
// number. Two seats can be offered the same number; on SCR the second save is then refused as a
// duplicate.
long proposeNoteNumber(Session& session, const inv::DocumentContext& c) {
  Table& header = openTable(session, c.invflh);
  const std::vector<StoredNote> notes = notesOf(header, c.kind);
  const StoredNote* last = lastOf(notes, trimmed(session.globals().branchcode));
  return last == nullptr ? 1 : last->number + 1;
}

NoteProposal proposeNote(Session& session, const inv::DocumentContext& c) {
  Table& header = openTable(session, c.invflh);
  const std::vector<StoredNote> notes = notesOf(header, c.kind);
  const StoredNote* last = lastOf(notes, trimmed(session.globals().branchcode));
  // A branch without notes of this book gets a default NoteProposal, with no earlier date to carry
  // over.
  if (last == nullptr) return {};
  return {last->number + 1, last->date};
}

// A blank key means a new note, any other key a change of the stored one. Refusals found before
// the lock return at once; those found under it are kept in refusal until the unit has ended.
NoteSaveResult saveNote(Session& session, const inv::DocumentContext& c, std::string_view unqIn,
                        const NoteEntry& e) {
  if (!inv::isNoteKind(c.kind)) throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(c.kind)));
  const std::string unq = trimmed(unqIn);
  const bool isNew = unq.empty();
  const data::CompanyGlobals& g = data::companyGlobals(session);
  // A context without a menu id falls back on the book's own, so the rights check always has an id
  // to ask for.
  const std::string menuid = trimmed(c.menuid1).empty() ? std::string(noteMenuId(c.kind)) : trimmed(c.menuid1);
  if (!data::getrights(session, g.usercd, menuid, isNew ? "136" : "146"))
    return NoteSaveResult{NoteSaveOutcome::NotAuthorized, "", "", 0, false};
  // No kind chosen: the note is a return.
  const int kind = noteType(e.crdtype) ? e.crdtype : 1;
  if (auto r = headerChecks(session, c, e, kind)) return refuse(session, *r);

  const std::string branch = trimmed(session.globals().branchcode);
  Table& header = openTable(session, c.invflh);
  NoteSaveResult out;
  out.crdtype = kind;
  std::optional<Refusal> refusal;
  {
    // This block bounds the unit and the lock. The lock is declared second and so released first,
    // but only after the commit or rollback inside the block: the next seat to get it reads the
    // finished state. Ending the block before refuse also keeps the table free while a message
    // waits for the user.
    engine::Unit unit(header);
    std::optional<TableLock> lock;
    try {
      lock.emplace(session, header);
    } catch (const LockCancelled&) {
      return NoteSaveResult{NoteSaveOutcome::Cancelled, "", "", 0, false};
    }
    if (isNew) {
      // Read again under the lock: what another seat saved before it counts.
      const std::vector<StoredNote> notes = notesOf(header, c.kind);
      long number = c.kind == inv::DocumentKind::SCR ? e.number : e.slno;
      // Zero or less means that no number was given. The number then follows the working branch's
      // last note, say 8 after 7, yet numberRules still tests it against all branches, so on SCR
      // an 8 used elsewhere is refused.
      if (number <= 0) {
        const StoredNote* last = lastOf(notes, branch);
        number = last == nullptr ? 1 : last->number + 1;
      }
      if (c.kind == inv::DocumentKind::SCR) refusal = numberRules(session, notes, e, number);
      std::optional<std::string> drawn;
      if (!refusal) {
        // Drawn under the same lock as the append below, so two seats cannot get the same key.
        drawn = nextKey(header);
        if (!drawn) refusal = Refusal{NoteSaveOutcome::KeysFull, "", "No more document keys: " + c.invflh + " is full"};
      }
      if (!refusal) {
        // Key, branch and `bktype` are written only here; a later change leaves them as they are.
        Values row = {{"unq", *drawn}, {"f_mbrnch", branch}, {"bktype", c.bkType}};
        for (auto& f : headerFields(c, e, kind, true, number)) row.push_back(std::move(f));
        header.appendRecord(row);
        out.unq = *drawn;
        out.created = true;
      }
    } else {
      std::optional<std::uint32_t> at;
      {
        KeepPlace keep(header);
        // The key alone is not enough: the row must also belong to the context's book, or another
        // book's document could be overwritten.
        const auto rows =
            posting::detail::recordsWith(header, "unq", unq, [&](const Record& r) {
              return r.trimmed("f_mbook") == c.bkcode21;
            });
        if (!rows.empty()) at = rows.front();
      }
      if (!at) {
        // Carries no text, so the caller learns of it by the outcome alone.
        refusal = Refusal{NoteSaveOutcome::NotFound, "", ""};
      } else if (std::optional<Refusal> r = kindChange(session, c, header, *at, unq, kind)) {
        refusal = std::move(r);
      } else {
        KeepPlace keep(header);
        header.go(*at);
        // The 0 for SCR is never stored, because withNumber is false below; a change keeps the
        // party note's number whatever the entry holds.
        const long number = c.kind == inv::DocumentKind::SCR ? 0 : e.slno;
        header.replace(headerFields(c, e, kind, false, number));
        out.unq = unq;
      }
    }
    if (refusal) {
      // Nothing was appended or replaced on this path, so the rollback just closes the unit.
      unit.rollback();
    } else {
      header.flush();
      unit.commit();
    }
  }
  if (refusal) return refuse(session, *refusal);
  return out;
}

}  // namespace orv::programs::notes
