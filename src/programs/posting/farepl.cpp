#include "programs/posting/farepl.h"

#include "engine/unit.h"
#include "lib/locks.h"

#include "engine/table.h"
#include "engine/workspace.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_kinds.h"
#include "programs/posting/posting_plan.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {

namespace {

// The locks of the rows a posting reads before it writes: the header and
// its summary rows, taken (through the unit, which keeps them to its end)
// before they are read, so the plan is made from rows no seat changes until
// the posting is written.
void lockWhatPostingReads(Session& session, const inv::DocumentContext& context) {
  TableLock header(session, detail::openTable(session, context.invflh));
  if (!context.invflh2.empty()) TableLock summary(session, detail::openTable(session, context.invflh2));
}

}  // namespace

void markUnposted(Session& session, const inv::DocumentContext& context, std::string_view unq) {
  engine::Table* head = session.workspace().byAlias(context.invflh);
  if (head == nullptr || !head->hasField("eod")) return;
  detail::KeepPlace keep(*head);
  const std::vector<std::uint32_t> rows =
      detail::recordsWith(*head, "unq", unq, [](const engine::Record&) { return true; });
  if (rows.empty()) return;
  RecordLock lock(session, *head, rows.front());
  head->go(rows.front());
  if (head->logical("eod")) {
    head->replace("eod", engine::Value(false));
    head->flush();
  }
}

PostingResult farepl(Session& session, const inv::DocumentContext& context, std::string_view unq,
                     std::string_view bk1, RefusalShown shown) {
  std::string refusal;
  {
    engine::Unit unit(detail::openTable(session, context.invflh));
    lockWhatPostingReads(session, context);
    const std::optional<PostingInput> input = readPostingInput(session, context, unq, bk1);
    if (!input) return {PostingOutcome::NothingToPost, {}};
    const std::optional<PostingPlan> plan = planPosting(*input);
    if (!plan) return {PostingOutcome::NothingToPost, {}};
    refusal = refusalOf(*plan);
    if (refusal.empty()) {
      applyPlan(session, *plan, HeaderRef{context.invflh, input->doc.recno});
      unit.commit();
      return {plan->removesOnly ? PostingOutcome::Removed : PostingOutcome::Posted, {}};
    }
    unit.rollback();  // nothing was written; the locks go before the message
  }
  // Inside a caller's unit the caller undoes its run and marks the header.
  if (shown == RefusalShown::Here) {
    markUnposted(session, context, unq);
    session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
  }
  return {PostingOutcome::Refused, refusal};
}

std::string postingKey(const inv::DocumentContext& context, std::string_view bookCode, std::string_view unq) {
  switch (context.family) {
    case inv::DocumentFamily::Challan: return challanKey(unq);
    case inv::DocumentFamily::JobCard: return {};
    default: return documentKey(bookCode, unq);
  }
}

bool unpostDocument(Session& session, const inv::DocumentContext& context, std::string_view unq) {
  engine::Unit unit(detail::openTable(session, context.invflh));
  lockWhatPostingReads(session, context);
  const std::optional<PostingInput> input = readPostingInput(session, context, unq, "");
  if (!input) return false;
  PostingPlan plan;
  plan.key = input->key;
  plan.removeLedger = true;
  plan.ledgerByPstunq.all = true;
  plan.removeBills = true;
  plan.cashByPstunq.all = true;
  applyPlan(session, plan, HeaderRef{});
  unit.commit();
  return true;
}

void postDocument(Session& session, const inv::DocumentContext& context, std::string_view postingKind,
                  std::string_view unq) {
  // A refusal has been shown to the user; the caller has nothing to add.
  (void)farepl(session, context, unq, postingKind);
}

}  // namespace orv::programs::posting
