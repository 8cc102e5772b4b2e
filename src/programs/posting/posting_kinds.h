#pragma once
// One planner per kind of document: pure functions from a document's
// figures (posting_input.h) to the rows its posting removes and writes
// (posting_plan.h). The ledger rebuild and the document screens reach them
// through farepl; tests call them directly too.
#include <optional>

#include "programs/posting/posting_input.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting {

// Before GST: sales invoices and challans ("SLI"), notes to parties ("SCR"),
// purchase bills and returns, notes with suppliers ("PUR", "PCR").
PostingPlan planSalesInvoice(const PostingInput& in);
PostingPlan planPartyNote(const PostingInput& in);
PostingPlan planPurchase(const PostingInput& in);

// The GST era: the same kinds with the tax split into SGST, CGST and IGST.
PostingPlan planGstSalesInvoice(const PostingInput& in);
PostingPlan planGstPartyNote(const PostingInput& in);
PostingPlan planGstPurchase(const PostingInput& in);

// The planner of the document's era and kind; nullopt for a kind that posts
// nothing (another `bk1`, a note of an unknown kind).
std::optional<PostingPlan> planPosting(const PostingInput& in);

}  // namespace orv::programs::posting
