#pragma once
// The delete of one memo from the memo browser: every line, every serial
// row of the memo (whatever its product's serial keeping is now), the
// header, and any ledger and outstanding row carrying the book code and
// the memo key; a WCR line's stock effect is reversed first. Serial master
// rows stay.
//
// One unit: the family (header, lines, serial rows), the stock tables and
// the ledger tables are locked in the writers' one order before the stored
// header is read again, and held to the last write. The rights message is
// the only one shown.
#include <string_view>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::service {

enum class MemoDeleteResult {
  Deleted,
  NotFound,       // no stored header with the key: nothing written
  NotAuthorized,  // no delete right ("1") of the context's menu id: told
  Cancelled,      // a lock wait was cancelled: nothing written
};

// The caller has asked the user.
MemoDeleteResult deleteMemo(Session& session, const inv::DocumentContext& context, std::string_view unq);

}  // namespace orv::programs::service
