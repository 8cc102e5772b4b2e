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

#include "forms/dispatch.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

struct DocumentScreens {
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> invshow;
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context)> duechallantoinv;
};

// The openers of a session (one object per seat).
inline DocumentScreens& documentScreens(Session& session) { return session.part<DocumentScreens>(); }

}  // namespace orv::forms::inv
