#pragma once
// The posting of one saved inventory document to the accounts: its rows of
// the general ledger, its bill row of the bill-wise outstanding and its
// automatic cash-book rows, replacing whatever an earlier posting of the same
// document wrote. The document totals, the note screens, the challan
// converter and the ledger rebuild all post through farepl.
//
// Several seats may post at once. A posting builds every row first, shows
// its refusal (if any) before it takes a lock, then writes under the locks of
// the ledger, the outstanding and the cash book as one unit; it takes only
// locks the seat does not hold and releases only those, so a caller's locks
// stay held. See docs/posting.md for the rows and key forms.
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::posting {

enum class PostingOutcome {
  Posted,         // the document's rows were replaced by those of this posting
  Removed,        // a note with "A/c Post" off or a purchase of zero bill amount: old rows removed
  NothingToPost,  // a kind that posts nothing, or no header row with that key
  Refused,        // a message was shown; nothing was changed
};

struct [[nodiscard]] PostingResult {
  PostingOutcome outcome = PostingOutcome::NothingToPost;
  std::string message;  // the refusal shown, when refused
  bool posted() const { return outcome == PostingOutcome::Posted; }
};

// Posts the document `unq` of the header table `context.invflh` (with its
// summary rows in `context.invflh2`) under the posting kind `bk1` ("SLI",
// "SCR", "PUR", "PCR"; anything else posts nothing). The header and its rows
// are read again from the tables. Documents of the GST era (the context's
// GST predicate on the document date) get the GST rows. A refusal shows its
// message (title "ORV:Error") and changes nothing.
// Who shows a refusal: the posting (Here), or its caller (Caller: a run
// that undoes its own writes first, so no lock is held across the message).
// The header and summary rows are locked before they are read and the
// whole posting is one unit of work (it joins the caller's unit if any).
enum class RefusalShown { Here, Caller };
PostingResult farepl(Session& session, const inv::DocumentContext& context, std::string_view unq,
                     std::string_view bk1, RefusalShown shown = RefusalShown::Here);

// A refused posting keeps the rows of the last one and marks the header
// unposted (`eod` off, through markUnposted once the unit is undone), so the
// document is listed until a posting goes through.
// Marks the header of `unq` unposted; a header without `eod` or a key with
// no header is left alone. One row's write, outside any unit.
void markUnposted(Session& session, const inv::DocumentContext& context, std::string_view unq);

// Removes every row that postings of the document `unq` of
// `context.invflh` wrote: its ledger rows (by key and by `pstunq`), its bill
// rows and its automatic cash-book rows, under the same locks as a posting.
// For the document browser's delete. False (nothing removed) when the header
// has no row with that key; call it before the header row is deleted.
bool unpostDocument(Session& session, const inv::DocumentContext& context, std::string_view unq);

// The key under which `farepl` posts a document of the context's family
// (ledger `unq`, bill `unq`, cash-book `pstunq`): a challan's own form
// ("SCH" + `unq`), else book code + `unq`. Blank for job cards, which are
// never posted. The document delete removes the rows of this key only.
std::string postingKey(const inv::DocumentContext& context, std::string_view bookCode, std::string_view unq);

// The same in the form of the document totals' hand-off (posting kind
// before key): posts and shows a refusal, hands nothing back.
void postDocument(Session& session, const inv::DocumentContext& context, std::string_view postingKind,
                  std::string_view unq);

}  // namespace orv::programs::posting
