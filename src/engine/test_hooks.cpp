#include "engine/test_hooks.h"

#include <signal.h>

#include <cstring>

namespace orv::engine {
namespace {
const char* armed = nullptr;
bool noFallocate = false;
}  // namespace

void setCrashStep(const char* step) { armed = step; }

void crashStep(const char* step) {
  if (armed && std::strcmp(armed, step) == 0) ::raise(SIGKILL);
}

void simulateNoFallocate(bool on) { noFallocate = on; }
bool fallocateSimulatedAway() { return noFallocate; }

}  // namespace orv::engine
