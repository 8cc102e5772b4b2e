#pragma once
// The session: one object for the whole run of one seat, holding the
// engine's work areas (and with them the text-comparison mode), the
// system's globals and the user interface. Every procedure that needs more
// than its arguments takes the session as its first parameter.
// Single-threaded, like the system: one thread of control per seat.
#include "engine/workspace.h"
#include "lib/globals.h"
#include "lib/ui.h"

namespace orv {

class Session {
 public:
  explicit Session(Ui& ui) : ui_(&ui) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Ui& ui() const { return *ui_; }
  engine::Workspace& workspace() { return workspace_; }
  const engine::Workspace& workspace() const { return workspace_; }
  Globals& globals() { return globals_; }
  const Globals& globals() const { return globals_; }

 private:
  Ui* ui_;
  engine::Workspace workspace_;
  Globals globals_;
};

}  // namespace orv
