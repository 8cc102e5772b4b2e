#include <cstdlib>
// The serial check list over many document lines and their serial rows.
//
//   serial_check_bench [LINES] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (1,000,000 purchase, sales and
// challan lines over 2,000 products, three in ten kept per serial with a
// serial row per line) in DIR (a fresh temporary folder when not given),
// opens the company as the desktop program does and prints the median of 5
// runs of the check list's gathering (the workbook aside).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "bench_support.h"
#include "programs/stock/serial_check.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"


using orv::bench::cpuMs;
namespace ps = orv::programs::stock;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("orv_scbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const ps::DemoLines demo = orv::bench::stockDemoLines(dir.string(), lines);
  std::printf("demo company: %ld line rows, %ld serial rows over %d products, built in %.1f s\n", demo.lines,
              demo.serialRows, demo.products,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);

  std::vector<double> times;
  ps::SerialCheck check;
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 5;
  const double cpu0 = cpuMs();
  for (int i = 0; i < runs; ++i) {
    auto s = std::chrono::steady_clock::now();
    check = ps::serialCheckList(session);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
  }
  const double cpu = (cpuMs() - cpu0) / runs;
  std::sort(times.begin(), times.end());
  std::printf("serial check list: CPU %.1f ms a run\n", cpu);
  std::printf("%-62s %9.1f ms  (%zu purchase, %zu sales mismatches)\n", "serial check list, gathering (median)",
              times[times.size() / 2], check.purchase.size(), check.sales.size());
  if (argc <= 2) fs::remove_all(dir);
  return 0;
}
