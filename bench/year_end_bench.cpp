// The year end on a large ledger, against the copy of the company folder
// measured in the same run.
//
//   year_end_bench [ROWS] [DIR]
//
// Builds the large demo ledger in DIR (a fresh temporary folder when not
// given) as `orv-admin demo --ledger-rows ROWS` does (1,000,000 by default),
// opens the company as the desktop program does and times:
//   copy:     the company folder copied once, file by file (the year end
//             copies it twice: the old year's copy and the new year's);
//   year end: fbsepyr on the last day of the year's sixth month (the
//             demo's cash book closes beyond what its amount field holds
//             by the year's end, which the year end refuses): the hold, both copies, the
//             stock rebuild and the trial balance as on that day, the cut
//             of both years, the openings, the stock counted again in the
//             new year, the renames and the list rows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/year_end.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;
namespace fs = std::filesystem;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::uintmax_t bytesOf(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  const bool own = argc <= 2;
  const fs::path dir =
      own ? fs::temp_directory_path() / ("orv_yearendbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows - rows / 10, 2000, rows / 10);
  const fs::path data(demo.dataFolder);

  // The floor: one copy of the folder, file by file.
  const fs::path copy = data.parent_path() / "COPYFLOOR";
  auto t0 = std::chrono::steady_clock::now();
  fs::copy(data, copy, fs::copy_options::recursive);
  const double copyMs = msSince(t0);
  fs::remove_all(copy);

  orv::ScriptedUi ui;
  ui.questionAnswers = {true, true};
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  const std::string target = (data.parent_path() / "NEXT").lexically_relative(dir).string();
  const std::string start = demo.yearStart;
  const std::string e8 = std::to_string(std::stoi(start.substr(0, 4))) + "0930";
  pa::YearEndRequest request{e8, target, {}};
  auto last = std::chrono::steady_clock::now();
  std::string current = "checks and hold";
  request.progress = [&](const std::string& step) {
    std::printf("  %-32s %8.0f ms\n", current.c_str(), msSince(last));
    last = std::chrono::steady_clock::now();
    current = step;
  };
  t0 = std::chrono::steady_clock::now();
  const double cpu0 = orv::bench::cpuMs();
  const pa::YearEndResult r = pa::fbsepyr(session, request);
  const double yearEndCpuMs = orv::bench::cpuMs() - cpu0;
  std::printf("  %-32s %8.0f ms\n", current.c_str(), msSince(last));
  const double yearEndMs = msSince(t0);
  if (!r.done) {
    std::fprintf(stderr, "year end refused: %s\n", r.refusal.c_str());
    return 1;
  }
  std::printf("ledger rows %ld, company folder %.0f MB\n", demo.rows, bytesOf(r.backupFolder) / 1e6);
  std::printf("copy of the folder   %8.0f ms\n", copyMs);
  std::printf("year end             %8.0f ms, CPU %.0f ms (%d bills carried, %d stock documents)\n", yearEndMs,
              yearEndCpuMs, r.carriedBills, r.stockDocuments);
  if (own) fs::remove_all(dir);
  return 0;
}
