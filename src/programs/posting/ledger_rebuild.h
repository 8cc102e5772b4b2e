#pragma once
// Recreate Ledger: the general ledger `zlgr`, the document bill rows of
// `olgr` and the automatic rows of `tcbl`, planned again from their sources
// with the planners the saves use (cash and bank vouchers, journal
// vouchers, sales and purchase documents, pending challans, cover notes,
// broker bills of shares dated in the open year, vehicle registrations
// (those of the open year that are posted), the on-road charges of vehicle
// documents), so that a rebuilt row is the row
// the save wrote. Cover notes' and registrations' rows keep the branch of
// the rows they replace.
//
// Only rows that a source of this version writes again are removed: the
// rows of every source planned without refusal, found by the keys its plan
// removes. Rows of sources not built here (staff advances and expenses of other years), the cash-book rows keyed
// "   PRC" / "   TCE" and the rows of a document whose posting is refused
// stay as they are and are counted in the closing note.
//
// Safety. Every table the rebuild reads or writes is first taken for
// exclusive use; when another seat holds one, nothing is touched and the
// refusal names the table. The new tables are written beside the old ones
// (the kept rows copied, the planned rows appended, the tags built once),
// synced, then named in a pending note and renamed in; a run killed after
// the note is completed by the company's next opening, before any seat
// writes (data/pending_rebuild.h), one killed before it leaves the old
// tables and its staging files, which that opening (or the next run)
// removes. Either way no document is ever without its rows.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::posting {

struct RebuildCounts {
  long vouchers = 0, journals = 0, documents = 0, challans = 0, charges = 0, coverNotes = 0, registrations = 0;
  long shareBills = 0;  // broker bills posted again (a bill of amount 0 has no rows)
  long advanceSheets = 0, expenseVouchers = 0;  // employees' work-chart sheets and expense vouchers
  long refused = 0;  // sources whose plan was refused: their rows kept
  std::string firstRefusal;
  long ledgerWritten = 0, ledgerRemoved = 0;
  long billsWritten = 0, billsRemoved = 0;
  long cashWritten = 0, cashRemoved = 0;
  // Ledger rows kept because no source of this version writes them.
  long keptRegistrations = 0;  // "RTR" of a registration whose posting was refused
  long keptCoverNotes = 0;     // "INS" of a note whose posting was refused
  long keptStaff = 0;          // posting key "SAL" / "EXP"
  long keptOther = 0;          // share bills of another year and any other key form
  long keptCashRows = 0;       // `tcbl` rows "   PRC" / "   TCE"
};

struct RebuildResult {
  bool done = false;
  std::string busyTable;  // the table another seat holds, when refused
  std::string refusal;    // the message shown, when refused
  RebuildCounts counts;
  std::string note;       // the closing note
};

// The steps, for the progress window ("Posting Cash/Bank", ...).
using RebuildProgress = std::function<void(const std::string&)>;

// Runs the rebuild on the open company (the session's work areas as the
// company opening leaves them; it reopens them shared at the end), when the
// user holds the full right on `menuid` (else "You are not authorized" and
// nothing touched). Shows the refusal (title "ORV:Error") or the closing
// note (title "ORV").
RebuildResult recreateLedger(Session& session, std::string_view menuid, const RebuildProgress& progress = {});

// A source's posting as the rebuild plans it (the rows its save writes):
// every ledger row by its key, account and amount; or why it cannot be
// planned.
struct PlannedRow {
  std::string key, account;
  Amount amt;
};
struct PlannedSource {
  std::string kind;  // "voucher", "journal" or "note"
  std::string key;   // the ledger key of the source
  std::vector<PlannedRow> ledger;
  std::string refusal;
};
// Every cash and bank voucher, journal voucher and credit or debit note of
// the open company, planned as the rebuild plans it, with the special
// accounts as the opening found them. Reads only.
std::vector<PlannedSource> plannedVouchersJournalsAndNotes(Session& session);

// The message refusing the rebuild while `file` is in use on another seat.
std::string rebuildBusyText(const std::string& file);

// Completes a rebuild of the company folder `folder` killed after its
// pending note was written (renames the staged tables in), or removes the
// staging files of one killed before when no other seat has `ledgerFiles`
// open (data/pending_rebuild.h; the company's opening runs it first).
// Returns true when a pending rebuild was completed.
bool completePendingRebuild(const std::string& folder, const std::vector<std::string>& ledgerFiles);

// The posting kind under which the rebuild posts a stored document of
// `book`, of the sales-side headers (`twslh`) when `salesSide`, else of the
// purchase-side ones (`tpurh`): "SLI", "SCR", "PUR" or "PCR"; "" for a book
// whose documents it does not post.
std::string rebuildKindOf(bool salesSide, const std::string& book);

}  // namespace orv::programs::posting
