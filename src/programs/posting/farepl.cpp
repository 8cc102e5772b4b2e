#include "programs/posting/farepl.h"

#include "programs/posting/posting_input.h"
#include "programs/posting/posting_kinds.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting {

PostingResult farepl(Session& session, const inv::DocumentContext& context, std::string_view unq,
                     std::string_view bk1) {
  const std::optional<PostingInput> input = readPostingInput(session, context, unq, bk1);
  if (!input) return {PostingOutcome::NothingToPost, {}};
  const std::optional<PostingPlan> plan = planPosting(*input);
  if (!plan) return {PostingOutcome::NothingToPost, {}};
  const std::string refusal = refusalOf(*plan);
  if (!refusal.empty()) {
    session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
    return {PostingOutcome::Refused, refusal};
  }
  applyPlan(session, *plan, HeaderRef{context.invflh, input->doc.recno});
  return {plan->removesOnly ? PostingOutcome::Removed : PostingOutcome::Posted, {}};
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
