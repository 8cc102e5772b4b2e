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

#include "forms/dispatch.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

// What the entry screen hands its line screen: the document key `unq21`,
// the line `eunq21` (".." for a new line), `addmode21` and the item limit
// `invItemLimit21`; `savedLine` is told the key of every line saved (the
// entry screen sets its `eunq` and reloads its line list with it). The
// line screen runs the totals itself after each save.
struct LineScreenCall {
  std::string unq21;
  std::string eunq21 = "..";
  bool addmode21 = true;
  int invItemLimit21 = 0;
  std::function<void(const std::string& eunq)> savedLine;
};

struct DocumentScreens {
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> invshow;
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> duechallantoinv;
  // The general line entry `invshowprdadd` (forms/inv/invshowprdadd.h
  // openinvshowprdadd); the entry screen sets it when it is empty.
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const LineScreenCall& call)>
      invshowprdadd;
};

// The openers of a session (one object per seat).
inline DocumentScreens& documentScreens(Session& session) { return session.part<DocumentScreens>(); }

}  // namespace orv::forms::inv
