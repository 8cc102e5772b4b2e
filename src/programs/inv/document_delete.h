#pragma once
// The delete of one inventory document with everything that hangs on it:
// its lines and line details with their stock effect reversed, its tax
// summary, HSN and consignee rows, its ledger, outstanding and cash-book
// rows, piece-weight and instalment rows, and, for an invoice made from
// challans or job cards, the billed marks of its sources. The browser's
// "Del (F4)" runs it after the rights check and the user's "Yes"; the entry
// screen's Exit runs it on a header left without lines.
//
// One unit: every table the delete changes (the family's, the sources',
// the ledger's, the stock tables) is locked, in a fixed order, before the
// stored header is read again; the checks (lock date, billed challan) are
// made on the stored rows under those locks, and the locks are held until
// the last row is written. A message is shown only after the locks are
// released. The header side runs whether or not the document has lines.
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

enum class DeleteResult {
  Deleted,        // the document and its rows are gone
  NotFound,       // no stored header with that key: nothing written
  LockDate,       // dated on or before INVTLOCKDT: "Cant Delete" shown
  LinkedChallan,  // a challan or job card with billed lines or serial rows
  Cancelled,      // the user stopped a lock wait: nothing written
  LinkedSale,     // a return note whose serial was sold again since: refused
  NotAuthorized,  // no delete right ("1") of the context's menu id: the rights message shown
};

// The refusal texts, as the user sees them.
inline constexpr const char* kCantDelete = "Cant Delete          ";
inline constexpr const char* kCantEdit = "Cant Edit          ";
inline constexpr const char* kLinkedChallan = "Unable To Delete Challan it linked with sales entries";
inline constexpr const char* kLinkedSale = "Unable to Delete Entry, Linked with Sales";

// True when the setting INVTLOCKDT is set and `date` (yyyymmdd, blanks
// ignored) is on or before it: the document can be neither edited nor
// deleted, nor changed by a browser action.
bool onOrBeforeLockDate(Session& session, std::string_view date);

// Deletes the document `unq` of the context's family. The caller has asked
// the user; the delete right ("1") of the context's menu id is checked
// here again. Shows "Cant Delete" (a
// note: "Cant Edit"; title "ORV::Info") or the linked-challan message (title "ORV:Error") when it
// refuses. The session's stock-effect aliases are set to the context's line
// tables while it runs and restored afterwards.
DeleteResult deleteDocument(Session& session, const DocumentContext& context, std::string_view unq);

}  // namespace orv::programs::inv
