/*
 * Holds plain process-wide switches: setters arm them, and engine code calls crashStep or reads a
 * flag at the matching place.
 */
#include "engine/test_hooks.h"

#include <signal.h>

#include <cstring>

namespace orv::engine {
namespace {
const char* armed = nullptr;
int armedLeft = 0;
long anyLeft = 0;
bool noFallocate = false;
bool lockless = false;
}  // namespace

void setCrashStep(const char* step, int nth) {
  armed = step;
  armedLeft = nth;
}

void setCrashAtAnyStep(long nth) { anyLeft = nth; }
long crashStepsLeft() { return anyLeft; }

void crashStep(const char* step) {
  if (anyLeft > 0 && --anyLeft == 0) ::raise(SIGKILL);
  // Only arrivals at the armed name count: with nth 2 the first leaves 1 and the second kills.
  if (armed && std::strcmp(armed, step) == 0 && --armedLeft <= 0) ::raise(SIGKILL);
}

void simulateNoFallocate(bool on) { noFallocate = on; }
bool fallocateSimulatedAway() { return noFallocate; }

void simulateLocklessShare(bool on) { lockless = on; }
bool locklessShareSimulated() { return lockless; }

}  // namespace orv::engine
