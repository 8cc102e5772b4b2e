#pragma once
// The one stock rule of the service memos. The stock count (stock rebuild
// and statements) counts the lines of book WCR as goods received, by their
// converted quantity on product, branch, pack and pack-in-branch stock, on
// the line's own branch (blank: head office "000000"); it skips lines
// flagged `bill` or of a type it passes over (X, P, B, D, K, C, O), service
// products, and products kept per serial (their
// serial rows are never counted). The running effect of a WCR line is the
// same, so that the running stock always agrees with the count; lines of
// the other service books move nothing.
#include <string_view>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::service {

// Whether a stored line of `book` for a product with these flags moves
// stock.
bool serviceLineMovesStock(std::string_view book, bool lotwise, bool serviceProduct, bool etop);

// Applies (+1) or reverses (-1) the effect of service line `eunq` of the
// context's family; nothing for a line that moves none. The caller holds
// the family's locks inside its unit; the stock tables are locked here in
// the library's order. Throws std::logic_error when a table is not open.
void serviceLineEffect(Session& session, const inv::DocumentContext& context, std::string_view eunq, double factor);

}  // namespace orv::programs::service
