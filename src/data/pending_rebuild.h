#pragma once
// The pending note of a ledger rebuild (`RECLGR.PND` in the company's data
// folder) and the staging files it names.
//
// The rebuild writes each new table beside the live one as
// `<stem>_RB.<ext>` (with its index and code page), syncs them, then writes
// the note: one line per table, "<stem>_RB.<ext>" TAB "<stem>.<ext>", names
// only, relative to the note's own folder. The renames follow and the note
// is removed. A rebuild killed after its note is finished by the company's
// next opening, before any table is opened; one killed before it leaves its
// staging files, which the opening removes when no other seat has the
// ledger tables open.
//
// A line of the note in any other form (a folder in either name, a staging
// name that is not its table's, a name that is a symbolic link or not a
// plain file) is never acted on; it is reported.
#include <string>
#include <vector>

namespace orv::data {

struct PendingLine {
  std::string staged, target;  // names inside the note's folder
};

// The name of the note in the data folder.
inline constexpr const char* kRebuildNote = "RECLGR.PND";

// Writes the note for `lines` into `folder`, synced (a temporary file renamed
// in). Throws engine::FileError when it cannot be written.
void writeRebuildNote(const std::string& folder, const std::vector<PendingLine>& lines);

struct PendingRebuildOutcome {
  bool completed = false;            // a note was found and its tables renamed in
  int stagedRemoved = 0;             // staging and temporary files of a dead run removed
  std::vector<std::string> refused;  // the note's lines not acted on, as read
};

// Finishes the rebuild whose note lies in `folder`: renames in every staged
// table the note names in the writer's form, then removes the note. With no
// note, and when `ledgerFiles` (the live ledger tables) are open on no other
// seat, removes the staging files (`<stem>_RB.*`) and the engine's temporary
// copies (`<name>.new.XXXXXX`) a dead run left beside them. Serialised
// between seats by a lock on the folder's journal.
PendingRebuildOutcome finishPendingRebuild(const std::string& folder, const std::vector<std::string>& ledgerFiles);

// The message naming the note's refused lines ("" when none).
std::string pendingRefusalText(const std::string& folder, const PendingRebuildOutcome& outcome);

}  // namespace orv::data
