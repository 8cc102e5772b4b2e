// The production sheet's lines and raw rows for a month and for the year,
// on a company of many purchase-side lines.
//
//   production_sheet_bench [LINES] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (default 1,000,000) in DIR (a
// fresh temporary folder when not given), adds one production receipt line
// for every twenty lines (book PRP, dated across the year) with three raw
// rows each, opens the company as the desktop program does and prints the
// median of the runs (ORV_BENCH_RUNS, default 7) of the sheet's rows for
// the first month and for the year, the workbook apart. Targets: a month
// 60 ms, the year 150 ms.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/production/production_sheet.h"
#include "stock_bench_demo.h"

namespace fs = std::filesystem;
using orv::engine::Value;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_prpsheet", own);
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 7;
  const auto demo = orv::bench::stockDemoLines(dir.string(), lines);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::bench::openStockDemo(session, dir.string(), demo);
  // The year of the installation's company list (the opening here reads
  // the data folder only).
  {
    auto years = orv::engine::Table::open((dir / "controls" / "actyears.dbf").string());
    years->goTop();
    g.dtbegfyr = years->trimmed("datestrt");
    g.dtendfyr = years->trimmed("dateend");
  }
  orv::engine::Table* tpurl = session.workspace().byAlias("tpurl");
  orv::engine::Table* tsopl = session.workspace().byAlias("tsopl");
  if (tpurl == nullptr || tsopl == nullptr) {
    std::printf("the line tables are not open\n");
    return 1;
  }
  const orv::Date start = orv::Date::fromStored(g.dtbegfyr);
  const long receipts = lines / 20;
  std::vector<std::vector<std::pair<std::string, Value>>> finished, raw;
  char key[24];
  for (long i = 0; i < receipts; ++i) {
    std::snprintf(key, sizeof key, "%09ld", 900000000L + i);
    const std::string eunq = key, date = start.addDays(i * 365 / std::max(1L, receipts)).stored();
    std::snprintf(key, sizeof key, "%06ld", 900000L + i % 99999);
    finished.push_back({{"unq", Value(key)}, {"eunq", Value(eunq)}, {"f_mbook", Value("PRP")}, {"date", Value(date)},
                        {"f_mprd", Value("000001")}, {"pqty", Value(2.0)}, {"pqtyf", Value(5.0)},
                        {"qty", Value(29.0)}, {"getpqty", Value(true)}});
    for (int m = 0; m < 3; ++m) {
      char seunq[24];
      std::snprintf(seunq, sizeof seunq, "%09ld", 800000000L + i * 3 + m);
      raw.push_back({{"unq", Value(key)}, {"eunq", Value(eunq)}, {"seunq", Value(seunq)}, {"f_mbook", Value("STI")},
                     {"ttype", Value("I")}, {"date", Value(date)}, {"f_mprd", Value("000002")},
                     {"pqty", Value(1.0)}, {"qty", Value(1.0)}});
    }
  }
  tpurl->appendRecords(finished);
  tsopl->appendRecords(raw);
  tpurl->flush();
  tsopl->flush();
  std::printf("%ld lines, %ld production lines, %zu raw rows\n", demo.lines, receipts, raw.size());

  orv::programs::production::SheetOptions month{g.dtbegfyr, start.addDays(29).stored(), "", ""};
  orv::programs::production::SheetOptions year{g.dtbegfyr, g.dtendfyr, "", ""};
  std::size_t rows = 0;
  const double monthMs = orv::bench::medianMs(runs, [&] {
    rows = orv::programs::production::sheetRows(orv::programs::production::sheetLines(session, month)).size();
  });
  std::printf("a month: %zu sheet rows, median %.1f ms (target 60 ms)\n", rows, monthMs);
  const double yearMs = orv::bench::medianMs(runs, [&] {
    rows = orv::programs::production::sheetRows(orv::programs::production::sheetLines(session, year)).size();
  });
  std::printf("the year: %zu sheet rows, median %.1f ms (target 150 ms)\n", rows, yearMs);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
