// The journal browser's list over 50,000 journal lines of one branch (each
// line with its account's name and city, by date, daily number and key),
// and the daily number proposed for a date.
//
//   journal_bench [LINES] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), appends LINES journal lines (50,000) of the head office as
// two-line vouchers spread over the year and a tenth as many of another
// branch, opens the company as the desktop program does and prints the
// median of 9 runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/journal/journal_list.h"
#include "programs/journal/journal_save.h"

namespace pa = orv::programs::accounts;
namespace pj = orv::programs::journal;
using orv::engine::Value;

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::stoi(argv[1]) : 50000;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_jrnbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  auto openCompany = [&] { orv::bench::openDemoLedger(session, dir.string(), demo); };
  openCompany();
  {
    orv::engine::Table& tjll = pa::companyTable(session, "tjll");
    const orv::Date start = orv::Date::fromStored(demo.yearStart);
    const int perDay = std::max(1, wanted / 2 / 360);
    for (int v = 0; v < wanted / 2 + wanted / 20; ++v) {
      char key[8], party[8];
      std::snprintf(key, sizeof key, "%06d", v + 1);
      std::snprintf(party, sizeof party, "P1%04d", v % 999 + 1);
      const std::string date = start.addDays(v / perDay % 360).stored();
      const std::string branch = v >= wanted / 2 ? "000001" : "000000";
      const std::string amt = orv::Amount::fromPaise(100L * (v % 9973) + 55).text();
      for (int side = 0; side < 2; ++side)
        tjll.appendRecord({{"unq", Value(key)}, {"f_mbook", Value("J01")}, {"f_mas", Value(side == 0 ? party : "S00001")},
                           {"f_mbrnch", Value(branch)}, {"date", Value(date)}, {"dvn", Value(double(v % perDay + 1))},
                           {"amt", Value(side == 0 ? "-" + amt : amt)}, {"cd", Value(side == 0 ? "D" : "C")},
                           {"desa", Value("BENCH VOUCHER")}});
    }
    tjll.flush();
  }
  session.workspace().closeAll();
  openCompany();

  std::vector<pj::JournalListLine> lines;
  const double list = orv::bench::medianMs(9, [&] { lines = pj::journalBranchLines(session, "000000"); });
  const std::string mid = lines.empty() ? demo.yearStart : lines[lines.size() / 2].date;
  std::int64_t next = 0;
  const double dvn = orv::bench::medianMs(9, [&] { next = pj::nextDailyNumber(session, mid); });
  std::printf("journal browser list: %zu lines of branch 000000: median %.1f ms\n", lines.size(), list);
  std::printf("daily number of %s: %lld, median %.3f ms\n", mid.c_str(), static_cast<long long>(next), dvn);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
