#pragma once
// The session: one object for the whole run of one seat, holding the
// engine's work areas (and with them the text-comparison mode), the
// system's globals and the user interface. Every procedure that needs more
// than its arguments takes the session as its first parameter.
// Single-threaded, like the system: one thread of control per seat.
//
// Globals that belong to a higher layer (the open company's globals of the
// data layer, the report writers' state) live in the session too, as parts
// created on first use: `session.part<data::CompanyGlobals>()`. Each layer
// gives its part a short accessor, so callers never name the mechanism.
#include <memory>
#include <typeindex>
#include <unordered_map>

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

  // The session's part of type T, default-constructed on first use; it lives
  // as long as the session.
  template <class T>
  T& part() {
    auto& slot = parts_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

 private:
  Ui* ui_;
  engine::Workspace workspace_;
  Globals globals_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
};

}  // namespace orv
