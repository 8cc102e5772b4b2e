#include "programs/posting/farepl.h"

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_kinds.h"
#include "programs/posting/posting_plan.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {

namespace {

// A refused posting leaves the rows of the last one in place; the header
// says the document is not posted as it stands, so that it is listed until
// a posting goes through.
void markUnposted(Session& session, const std::string& headerAlias, std::uint32_t recno) {
  engine::Table* head = session.workspace().byAlias(headerAlias);
  if (head == nullptr || recno == 0 || !head->hasField("eod")) return;
  RecordLock lock(session, *head, recno);
  detail::KeepPlace keep(*head);
  head->go(recno);
  if (head->logical("eod")) {
    head->replace("eod", engine::Value(false));
    head->flush();
  }
}

}  // namespace

PostingResult farepl(Session& session, const inv::DocumentContext& context, std::string_view unq,
                     std::string_view bk1, RefusalDisplay display) {
  const std::optional<PostingInput> input = readPostingInput(session, context, unq, bk1);
  if (!input) return {PostingOutcome::NothingToPost, {}};
  const std::optional<PostingPlan> plan = planPosting(*input);
  if (!plan) return {PostingOutcome::NothingToPost, {}};
  const std::string refusal = refusalOf(*plan);
  if (!refusal.empty()) {
    markUnposted(session, context.invflh, input->doc.recno);
    if (display == RefusalDisplay::Show) session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
    return {PostingOutcome::Refused, refusal};
  }
  applyPlan(session, *plan, HeaderRef{context.invflh, input->doc.recno});
  return {plan->removesOnly ? PostingOutcome::Removed : PostingOutcome::Posted, {}};
}

std::string postingKey(const inv::DocumentContext& context, std::string_view bookCode, std::string_view unq) {
  switch (context.family) {
    case inv::DocumentFamily::Challan: return challanKey(unq);
    case inv::DocumentFamily::JobCard: return {};
    default: return documentKey(bookCode, unq);
  }
}

bool unpostDocument(Session& session, const inv::DocumentContext& context, std::string_view unq) {
  const std::optional<PostingInput> input = readPostingInput(session, context, unq, "");
  if (!input) return false;
  PostingPlan plan;
  plan.key = input->key;
  plan.removeLedger = true;
  plan.ledgerByPstunq.all = true;
  plan.removeBills = true;
  plan.cashByPstunq.all = true;
  applyPlan(session, plan, HeaderRef{});
  return true;
}

void postDocument(Session& session, const inv::DocumentContext& context, std::string_view postingKind,
                  std::string_view unq) {
  // A refusal has been shown to the user; the caller has nothing to add.
  (void)farepl(session, context, unq, postingKind);
}

}  // namespace orv::programs::posting
