#pragma once
// How the screens of the documents open one another. Each screen receives
// the routed document context and passes it on; no screen reads another's
// routing from process-wide variables.
//
// The browser `invshow` and the conversion of pending challans
// `duechallantoinv` are opened through the session's openers, which those
// screens register when they are built; while an opener is empty the
// choice shows "This option is not available in this version" and the
// caller's screen stays as it was. Tests put recorders in their place.
#include <functional>
#include <string>
#include <vector>

#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/inv/side_party_search.h"

namespace orv::forms::inv {

// The side screens of the browser and the entry screen, each opened
// modally with what its opener hands over:
//   invcash_recpay  "Cash Invoices Due & Receipt" for the context's book
//                   (the browser's "Cash Rec/Due");
//   invpartysearch  "Search " over the browser's list of vouchers (F12);
//                   returns `searchUnq21`, the chosen document's key, or
//                   "..." when none was chosen;
//   invprdremadd    "Model Remark Feed": the two remark lines of the item
//                   line `eunq21` of document `unq21` (R on the item list
//                   of a sales invoice).
struct PartySearchHandover {
  std::string unq21;  // the browser's current document
  std::vector<programs::inv::VoucherRow> vouchers;  // the browser's list of vouchers
};
void openinvcash_recpay(Shell& shell, const programs::inv::DocumentContext& context);
std::string openinvpartysearch(Shell& shell, const programs::inv::DocumentContext& context,
                               const PartySearchHandover& handover);
void openinvprdremadd(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21,
                      const std::string& eunq21);

struct DocumentScreens {
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> invshow;
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> duechallantoinv;
  // The side screens; tests of their callers put recorders in their place.
  std::function<void(Shell&, const programs::inv::DocumentContext&)> invcash_recpay = openinvcash_recpay;
  std::function<std::string(Shell&, const programs::inv::DocumentContext&, const PartySearchHandover&)>
      invpartysearch = openinvpartysearch;
  std::function<void(Shell&, const programs::inv::DocumentContext&, const std::string&, const std::string&)>
      invprdremadd = openinvprdremadd;
};

// The openers of a session (one object per seat).
inline DocumentScreens& documentScreens(Session& session) { return session.part<DocumentScreens>(); }

}  // namespace orv::forms::inv
