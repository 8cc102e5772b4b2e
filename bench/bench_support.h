#pragma once
// What the benchmarks share: a folder of their own, the demo ledger company
// opened as the desktop program opens it, and the median of timed runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/demo_documents.h"

namespace orv::bench {

// The folder given as argument `index`, else a fresh temporary one named
// after `tag` and the process (`own` tells the caller to remove it).
inline std::filesystem::path benchFolder(int argc, char** argv, int index, const char* tag, bool& own) {
  own = argc <= index;
  if (!own) return std::filesystem::path(argv[index]);
  return std::filesystem::temp_directory_path() / (std::string(tag) + "_" + std::to_string(::getpid()));
}

// Opens the demo ledger's company into `session` (user ADMIN).
inline data::CompanyGlobals& openDemoLedger(Session& session, const std::string& installation,
                                            const programs::accounts::DemoLedger& demo) {
  data::CompanyGlobals& g = programs::accounts::openDemoCompany(session, installation);
  return g;
}

// The process's CPU time (every thread, user and system) so far, in ms.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The median wall time of `runs` runs of `body`, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace orv::bench
