#pragma once
// The desktop program's application object. An exception that leaves a
// screen's event handler (a lock wait the user cancelled, a table found
// damaged, a value refused by the engine) would otherwise end the program
// with every seat's unsaved screen; it is shown to the user instead and the
// screen stays open. Handlers that write take their locks as scoped guards,
// so nothing half-written is left behind by the unwinding.
#include <QApplication>
#include <exception>
#include <functional>

#include "lib/ui.h"

namespace orv::controls {

// Shows what stopped an action: a cancelled lock wait as "ORV:Info" (the
// user asked for it), anything else as "ORV:Error" with the exception's text.
void reportStoppedAction(Ui& ui, const std::exception& e);

// Runs `deliver` (the delivery of one event); an exception it throws is
// reported through `ui` (stderr when null) and the event counts as handled.
bool deliverGuarded(Ui* ui, const std::function<bool()>& deliver);

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  // Where messages go; until set, an escaping exception is written to stderr.
  void setUi(Ui* ui) { ui_ = ui; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Ui* ui_ = nullptr;
};

}  // namespace orv::controls
