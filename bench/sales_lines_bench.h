#pragma once
// The sales-line company the register and analysis benchmarks run on: the
// demo of `orv-admin demo --line-rows N` (made here unless a folder is
// given), opened as the desktop opens it, with a sales header given to each
// sales line's key that has none (book S01, every bill numbered, the net of
// its lines), and a timer that keeps the CPU time of its last runs.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/stock/stock_demo.h"

namespace orv::bench {

// The CPU time per run (every thread) of the last `timed` call, in ms.
inline double lastCpu = 0;

// The median wall time of `runs` runs of `body`, in ms.
inline double timed(int runs, const std::function<void()>& body) {
  const double cpu0 = cpuMs();
  const double wall = medianMs(runs, body);
  lastCpu = (cpuMs() - cpu0) / runs;
  return wall;
}

// Makes the demo of `lines` line rows in `dir` (when `own`), and prints
// what it made.
inline void makeSalesLinesDemo(const std::filesystem::path& dir, long lines, bool own) {
  if (!own) return;
  const auto t0 = std::chrono::steady_clock::now();
  const programs::stock::DemoLines made = programs::stock::buildDemoLines(dir.string(), lines);
  std::printf("demo of %ld line rows and %ld serial rows built in %.1f s\n", made.lines, made.serialRows,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

// Gives each sales line's key without a header one in book S01, numbered
// after the book's highest bill, dated as its first line, for the net of
// its lines, to party A00001.
inline void addSalesHeadersForLines(Session& session) {
  engine::Table& h = programs::accounts::companyTable(session, "twslh");
  std::set<std::string> have;
  long number = 0;
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    have.insert(h.trimmed("unq"));
    if (h.trimmed("f_mbook") == "S01") number = std::max(number, std::stol("0" + h.trimmed("bn")));
  }
  struct Head {
    std::string date;
    Amount net;
  };
  std::map<std::string, Head> heads;
  engine::Table& l = programs::accounts::companyTable(session, "twsll");
  for (l.setOrder(""), l.goTop(); !l.eof(); l.skip()) {
    const std::string unq = l.trimmed("unq");
    if (have.count(unq)) continue;
    Head& head = heads[unq];
    if (head.date.empty()) head.date = l.trimmed("date");
    head.net += Amount::ofStored(l.text("amt"));
  }
  for (const auto& [unq, head] : heads) {
    char bn[16];
    std::snprintf(bn, sizeof bn, "%10ld", ++number);
    h.appendRecord({{"unq", engine::Value(unq)}, {"f_mbook", engine::Value("S01")},
                    {"date", engine::Value(head.date)}, {"bn", engine::Value(bn)},
                    {"f_mas", engine::Value("A00001")}, {"f_mbrnch", engine::Value("000000")},
                    {"name", engine::Value("BENCH PARTY")}, {"cscr", engine::Value(1)},
                    {"amt", engine::Value(head.net.text())}, {"netamt", engine::Value(head.net.text())}});
  }
  h.flush();
  std::printf("%zu sales headers added for the lines' keys\n", heads.size());
}

}  // namespace orv::bench
