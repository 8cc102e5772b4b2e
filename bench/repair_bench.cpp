// The outstanding repair over 500,000 bill rows: one pass per source table
// into a key set, one pass over the bill rows, and the orphans removed in
// one unit.
//
//   repair_bench [ROWS] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), appends 20,000 cash vouchers and ROWS (500,000) bill rows of
// cash-book keys, a hundredth of them orphans, opens the company as the
// desktop program does, times the first repair (which removes the orphans)
// and prints the median of 5 further runs, which find nothing to remove.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/vouchers/ledger_repair.h"

namespace pa = orv::programs::accounts;
namespace pv = orv::programs::vouchers;
using orv::engine::Value;

namespace {

double ms(const std::function<void()>& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::stoi(argv[1]) : 500000;
  constexpr int kVouchers = 20000;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_repairbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  auto openCompany = [&] { orv::bench::openDemoLedger(session, dir.string(), demo); };
  openCompany();
  {
    orv::engine::Table& tcbl = pa::companyTable(session, "tcbl");
    {
      orv::engine::Table::BatchAppend batch(tcbl);
      for (int v = 0; v < kVouchers; ++v) {
        char key[8];
        std::snprintf(key, sizeof key, "%06d", 500000 + v);
        tcbl.appendRecord({{"unq", Value(key)}, {"f_mbook", Value("C01")}, {"f_mas", Value("S00001")},
                           {"date", Value(demo.yearStart)}, {"amt", Value("100.00")}, {"cd", Value("C")}});
      }
    }
    tcbl.flush();
    orv::engine::Table& olgr = pa::companyTable(session, "olgr");
    {
      orv::engine::Table::BatchAppend batch(olgr);
      for (int i = 0; i < wanted; ++i) {
        char key[12], party[8];
        // One row in a hundred names a voucher that is not there.
        const int voucher = i % 100 == 99 ? 900000 + i % kVouchers : 500000 + i % kVouchers;
        std::snprintf(key, sizeof key, "C01%06d", voucher);
        std::snprintf(party, sizeof party, "P1%04d", i % 999 + 1);
        olgr.appendRecord({{"unq", Value(key)}, {"f_mas", Value(party)}, {"bndt", Value(demo.yearStart)},
                           {"bn", Value(std::to_string(i % 5000))}, {"idxkey", Value("1")},
                           {"date", Value(demo.yearStart)}, {"amt", Value("-10.00")}, {"cd", Value("D")}});
      }
    }
    olgr.flush();
  }
  session.workspace().closeAll();
  openCompany();

  int removed = 0;
  const double first = ms([&] { removed = pv::upd_repairolgr(session).removed; });
  int again = 0;
  const double median = orv::bench::medianMs(5, [&] { again += pv::upd_repairolgr(session).removed; });
  std::printf("outstanding repair, %d bill rows: first run %.1f ms (%d removed); again: median %.1f ms (%d removed)\n",
              wanted, first, removed, median, again);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
