#pragma once
// The cess update of the special activity screen: the cess of every
// document's tax-category summary rows (`tpurh2`, `twslh2`, field `cessamt`)
// derived again from the cess of the document's lines (`scstamt` of `tpurl`,
// `twsll`), for every live purchase-side document and then every live
// sales-side one, all books and branches; challans are not covered.
//
// For each category of the master that a document has lines of, the first
// summary row of that category takes the lines' total, zero included; no
// summary row is added or removed. A category whose lines carry cess while
// the document has no summary row of it gets nothing and is reported. Each
// side is one unit of work under the locks of its header, lines and summary
// (the totals' order); every document whose cess changed is posted again in
// the same unit, since its posting reads these rows. Running it twice is
// running it once; when nothing differs nothing is written.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::util {

struct CessUpdateResult {
  struct Document {
    bool sales = false;  // sales side (`twslh`), else purchase side (`tpurh`)
    std::string unq, book, bn, date;
  };
  // Cess of a category without a summary row on the document: not kept.
  struct Unkept {
    Document document;
    std::string category;
    Amount cess;
  };
  struct Refused {
    Document document;
    std::string message;  // the posting's refusal
  };
  int rowsChanged = 0;              // summary rows whose `cessamt` was rewritten
  std::vector<Document> changed;    // documents with a rewritten row, in run order
  std::vector<Unkept> withoutSummary;
  std::vector<Refused> repostRefused;  // cess written, posting kept as it was (marked unposted)
};

// Runs the update on the open company. Throws LockCancelled when the user
// stops a lock wait (that side then writes nothing; a side already done
// stays done).
CessUpdateResult cessUpdate(Session& session);

// The message that closes the run: "Process Over", what changed (or that
// nothing did), then the documents whose cess has no summary row and those
// whose posting was refused.
std::string cessUpdateReport(const CessUpdateResult& result);

}  // namespace orv::programs::util
