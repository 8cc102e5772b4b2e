/*
 * Reports and sets the process's umask, asking the kernel's status text first and keeping a copy
 * in an atomic for when that text gives no value.
 */
#include "engine/file_mode.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

namespace orv::engine {
namespace {

// Read once at start-up, when no other thread exists yet.
unsigned startMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

std::atomic<unsigned> recorded{startMask()};

}  // namespace

unsigned fileCreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    char* end = nullptr;
    // The value is octal and strtoul skips the blanks before it, so "Umask:  0022" gives 022,
    // decimal 18.
    const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
    // An unmoved end means no digits were read; the loop then goes on and at last falls back to
    // the recorded value.
    if (end != line.c_str() + 6) return static_cast<unsigned>(mask & 0777);
  }
  return recorded.load();
}

unsigned setFileCreationMask(unsigned mask) {
  const unsigned before = static_cast<unsigned>(::umask(static_cast<mode_t>(mask & 0777)));
  recorded.store(mask & 0777);
  return before;
}

}  // namespace orv::engine
