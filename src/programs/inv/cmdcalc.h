#pragma once
// The totals run of an inventory document, `cmdcalc`, in two steps:
//  - loadDocument + computeDocument (document_totals.h): the figures of the
//    document from its stored lines and the footer on screen, nothing
//    written; a screen uses them to show its footer while the user types;
//  - cmdcalc: under the locks of the family's tables, reads the document
//    again, computes it, writes the lines, the header, the tax-category
//    summary (H2) and the HSN rows, copies the header's identity into the
//    lines and line details, releases every lock and hands a sales invoice,
//    purchase bill or opening stock document to posting.
// Running cmdcalc again on an unchanged document writes the same figures
// and makes the same posting call. Nothing is written to the tax category
// master: the working totals per category are the run's own.
//
// The caller (the entry screen) has checked the user's right to change the
// document for its menu id before it calls cmdcalc.
#include <functional>
#include <string>
#include <string_view>

#include "engine/table.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_totals.h"

namespace orv::programs::inv {

// The hand-off to posting: called inside the run's unit of work and under
// its locks, with the routed context, the posting kind ("SLI", "PUR", or the
// book code of an opening-stock document, which posting ignores) and the
// document key. Posting reads the document's header, H2 and lines through
// the context's tables. Returns the refusal to show ("" when it posted or
// had nothing to post); a refusal undoes the whole run.
using PostingHandOff =
    std::function<std::string(Session& session, const DocumentContext& context, std::string_view postingKind,
                              std::string_view unq)>;

// The hand-off of the program: the posting of the accounts (`farepl` of
// programs/posting), which reads the stored document again, replaces its
// ledger, bill and cash-book rows, and shows its own refusal message when
// an account it needs is missing.
PostingHandOff accountsPosting();

// The document `unq` of the context's family as stored, with its footer
// taken from the header's fields (what the footer shows when a stored
// document opens). A key with no header gives a Document with `exists`
// false. Leaves the tables' positions and orders as they were. Throws
// engine::UsageError when a table of the family is not open.
Document loadDocument(Session& session, const DocumentContext& context, std::string_view unq);

// The footer's numbers taken at the decimals of the header fields they stand
// for (two for a field the header lacks), half away from zero: what the
// totals use is what the header will hold.
DocumentFooter atFieldDecimals(const engine::Table& header, DocumentFooter footer);

// The computation's inputs in the open company: the document as stored
// with `footer` in place of the stored one, the tax categories, the
// products the lines name and the settings (layout variant as given).
TotalsInput totalsInput(Session& session, const DocumentContext& context, std::string_view unq,
                        const DocumentFooter& footer, bool addMode = false, int layoutVariant = 0);

struct CmdcalcOptions {
  bool addMode = false;   // the screen is adding: no "ZERO AMOUNT IN PRODUCTS"
  int layoutVariant = 0;  // 2: no "ZERO AMOUNT IN PRODUCTS"
  // false: a refused posting is not shown here but handed back in the
  // figures' `postingRefusal` (the entry screen tells it once per save).
  bool showRefusal = true;
};

// The whole run on the stored document `unq` with the footer on screen.
// Shows "ZERO AMOUNT IN PRODUCTS" (title "ORV:ERROR") when due and goes on.
// A key with no header writes nothing and posts nothing. The totals and the
// posting are one unit of work under the table locks of header, lines,
// details, H2 and HSN summary (taken in that order and waited for, before
// the document is read) and then the posting's; a refused posting leaves the
// document as it was, marks its header unposted (`eod` off, so it is listed
// until a posting goes through) and its message is shown once the locks are
// released.
// Returns the figures computed. `post` may be empty (nothing is posted).
DocumentFigures cmdcalc(Session& session, const DocumentContext& context, std::string_view unq,
                        const DocumentFooter& footer, const PostingHandOff& post,
                        const CmdcalcOptions& options = {});

}  // namespace orv::programs::inv
