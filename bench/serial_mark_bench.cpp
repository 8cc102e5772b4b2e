// A serial row's stock effect reversed and applied again (what changing a
// sales serial row does), on a company of many serial rows: the reversal
// looks for the mark an earlier document left.
//
//   serial_mark_bench [LINES] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (default 200,000 purchase, sales
// and challan lines over 2,000 products, three in ten kept per serial with a
// serial row per line) in DIR (a fresh temporary folder when not given),
// opens the company as the desktop program does and prints the median of
// the runs (ORV_BENCH_RUNS, default 21) of one reversal and one application
// of a sales serial row, and of its line.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/stock_effect.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 200000;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("orv_smbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const orv::programs::stock::DemoLines demo = orv::bench::stockDemoLines(dir.string(), lines);
  std::printf("demo company: %ld line rows, %ld serial rows, built in %.1f s\n", demo.lines, demo.serialRows,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);
  session.globals().invfll = "twsll";
  session.globals().invflld = "twsld";

  orv::engine::Table* details = session.workspace().byAlias("twsld");
  if (details == nullptr) {
    std::printf("no serial rows table open\n");
    return 1;
  }
  // A sales serial row naming a serial, half way down the table.
  std::string row, line;
  details->setOrder("");
  details->go(std::max<std::uint32_t>(1, details->recordCount() / 2));
  for (; !details->eof(); details->skip())
    if (!details->trimmed("f_mbatch").empty() && details->trimmed("f_mbook").rfind("S0", 0) == 0) {
      row = details->trimmed("erunq");
      line = details->trimmed("eunq");
      break;
    }
  if (row.empty()) {
    std::printf("no sales serial row found\n");
    return 1;
  }
  // How many serial rows name the same serial (each is weighed by the
  // reversal).
  long sharing = 0;
  for (const char* alias : {"twsld", "topnld", "tjobld", "tpurld"})
    if (orv::engine::Table* t = session.workspace().byAlias(alias)) {
      const int column = t->fieldIndex("f_mbatch");
      std::string serial;
      {
        details->setOrder("");
        orv::engine::Table& d = *details;
        for (d.goTop(); !d.eof(); d.skip())
          if (d.trimmed("erunq") == row) {
            serial = d.trimmed("f_mbatch");
            break;
          }
      }
      if (column < 0) continue;
      for (t->goTop(); !t->eof(); t->skip())
        if (t->trimmed("f_mbatch") == serial) ++sharing;
    }
  std::printf("serial rows naming the serial: %ld\n", sharing);
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 21;
  const double rowMs = orv::bench::medianMs(runs, [&] {
    orv::erstkeff(session, row, -1);
    orv::erstkeff(session, row, 1);
  });
  const double lineMs = orv::bench::medianMs(runs, [&] {
    orv::estkeff(session, line, -1);
    orv::estkeff(session, line, 1);
  });
  std::printf("%-62s %9.2f ms\n", "serial row reversed and applied again (median)", rowMs);
  std::printf("%-62s %9.2f ms\n", "its line reversed and applied again (median)", lineMs);
  if (argc <= 2) fs::remove_all(dir);
  return 0;
}
