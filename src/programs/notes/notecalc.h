#pragma once
// The totals run of a credit or debit note (`cmdcalc` of the two note entry
// screens): under the locks of the family's header, lines, line details and
// tax-category summary (taken in that order, as every totals run takes
// them, and waited for before the note is read), reads the stored note,
// computes it (computeNote), writes the lines' tax fields, the header's
// totals and footer, the summary rows, copies the header's identity into
// the lines and line details, and hands the note to posting, all as one
// unit of work: a kill, a full disk or a refused posting leaves the note as
// it was.
//
// A screen computes as the user types (loadNote + computeNote, nothing
// written) and runs notecalc when a box is left or a line saved. Running
// it again on an unchanged note writes the same figures and posts the same
// rows. The caller has checked the user's right to change the note.
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/notes/note_totals.h"

namespace orv::programs::notes {

// The stored note `unq` of the context's family with the footer as stored
// (what the footer shows when the note opens), the tax categories and the
// settings of the open company. A key with no header gives `exists` false.
// Leaves every table on its order and record. Throws engine::UsageError when
// a table of the family is not open.
NoteInput loadNote(Session& session, const inv::DocumentContext& context, std::string_view unq);

// The whole run on the stored note `unq` with `footer` as on screen.
// Posting goes through `post` (inv::accountsPosting() for the accounts; may
// be empty: nothing is posted), also when the saved kind chooses no
// computation. A refused posting undoes the run, marks the header unposted
// and shows its message once every lock is released (when `showRefusal`);
// the figures then carry it in `postingRefusal`.
struct NoteRun {
  NoteFigures figures;
  std::string postingRefusal;
};
// The user needs the add or the edit right ("1346") of the context's menu
// id (the note book's own when it names none): otherwise nothing is written
// and `postingRefusal` is kNotAuthorized (the rights message shown).
inline constexpr const char* kNotAuthorized = "You are not authorized";
NoteRun notecalc(Session& session, const inv::DocumentContext& context, std::string_view unq,
                 const NoteFooter& footer, const inv::PostingHandOff& post, bool showRefusal = true);

}  // namespace orv::programs::notes
