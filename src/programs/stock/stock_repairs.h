#pragma once
// Repairs of stored figures that other screens rely on, run by the
// utilities and the year end; none shows anything, each returns what it did
// so its caller can report it.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::stock {

// What the rebuild of a purchase-side document's tax-category summary did.
struct CategoryRebuild {
  bool rebuilt = false;  // false: refused, nothing written
  std::string refusal;   // why, when refused
  int rows = 0;          // summary rows written
};

// Rebuilds the tax-category summary rows (`tpurh2`) of the purchase-side
// document `unq` from its stored lines, as the totals make them: per
// category of the master, in code order, the landed value (amt - discount +
// exdamt + cstamt - schamt - tdiscamt), the add/less shares summed, and for
// a taxable category its tax, taxable value, GST parts and cess summed; a
// category whose value comes to zero gets no row, nor does a line's
// category the master lacks. The rows take the document's own branch. Every
// row is worked out under the locks of header, lines and summary (taken in
// the totals' order) before the first write, and the document's old rows
// go in the same unit of work. A key with no header is refused.
CategoryRebuild catrepl(Session& session, std::string_view unq);

// What the challan date update did.
struct ChallanDates {
  int updated = 0;         // billed challans whose `bndate` was rewritten
  int invoiceMissing = 0;  // billed challans whose invoice no longer exists (kept)
};

// Copies each billed challan's invoice date into its header (`topenh.bndate`
// := the `twslh.date` of the header whose `unq` is the challan's `bunq`),
// as one unit of work. A challan whose invoice no longer exists keeps its
// date; an unbilled challan is never touched.
ChallanDates stchdtupd(Session& session);

// The serial master's five codes the utilities clear out.
const std::vector<std::string>& unwantedPdiCodes();

struct PdiDeletion {
  struct Kept {
    std::string code;
    std::string reason;  // the delete search's refusal ("This Entry Link with ...")
  };
  std::vector<std::string> deleted;
  std::vector<Kept> kept;
  std::vector<std::string> absent;  // not in the master (already deleted, or never there)
};

// Deletes the unwanted serial master rows that no line or serial row names:
// each code goes through the serial master's delete searches under their
// locks; a referenced code is kept and reported with the search's refusal.
// Shows nothing.
PdiDeletion delpdi(Session& session);

}  // namespace orv::programs::stock
