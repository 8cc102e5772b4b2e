/*
 * Wraps the delivery of each Qt event in a try block, so an exception becomes a message or a line
 * on stderr and the event loop goes on.
 */
#include "controls/guarded_application.h"

#include <iostream>

#include "lib/locks.h"

namespace orv::controls {

void reportStoppedAction(Ui& ui, const std::exception& e) {
  // The pointer form of the cast yields null for other exceptions instead of throwing.
  if (dynamic_cast<const LockCancelled*>(&e)) {
    ui.message("The action was cancelled while waiting for a lock; nothing was saved.", "ORV:Info",
               MsgIcon::Information);
    return;
  }
  ui.message(std::string("The action was stopped: ") + e.what(), "ORV:Error", MsgIcon::Stop);
}

bool deliverGuarded(Ui* ui, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& e) {
    if (ui) reportStoppedAction(*ui, e);
    else std::cerr << "orv: " << e.what() << "\n";
  }
  return true;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return deliverGuarded(ui_, [&] { return QApplication::notify(receiver, event); });
}

}  // namespace orv::controls
