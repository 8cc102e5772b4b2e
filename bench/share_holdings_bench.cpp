// The share portfolio's two whole-table jobs on a large portfolio.
//
//   share_holdings_bench [LINES] [BILLS] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), opens it as the desktop program does, then times:
//   check:   the holdings check over LINES share lines (200,000) of 500
//            shares, one record-order scan of the lines (median of 5 runs);
//   repost:  Recreate Ledger before and after BILLS broker bills (50,000)
//            are added, the difference being what the bills add to it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/shares/share_holdings.h"

namespace pa = orv::programs::accounts;
using orv::engine::Value;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  // Reads the steady clock, which never runs backwards, so a change of the system time can't skew
  // a figure. The milliseconds keep their fraction.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Pads with zeros on the left: zeroFilled(42, 6) gives "000042". A number already wider than width
// comes back whole, never cut; the test against width also keeps the unsigned subtraction from
// wrapping round to a huge count.
std::string zeroFilled(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 200000;
  const long bills = argc > 2 ? std::stol(argv[2]) : 50000;
  bool own = false;
  const std::filesystem::path dir = orv::bench::benchFolder(argc, argv, 3, "orv_sharebench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000, 100, 100);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::bench::openDemoLedger(session, dir.string(), demo);
  orv::engine::Workspace& ws = session.workspace();
  // All four aliases are tested before anything is appended, since the code below dereferences
  // them without another check.
  if (ws.byAlias("stpl") == nullptr || ws.byAlias("shrmas") == nullptr || ws.byAlias("stph") == nullptr ||
      ws.byAlias("smtax") == nullptr) {
    std::fprintf(stderr, "the company keeps no share tables\n");
    return 1;
  }
  constexpr long kShares = 500;
  {
    orv::engine::Table& shares = *ws.byAlias("shrmas");
    orv::engine::Table& t = *ws.byAlias("stpl");
    orv::engine::Table::BatchAppend batch(t);
    // Four lines in a row share one unq (i = 0 to 3 give 000001), while eunq differs on each line.
    // The shares take turns, so i = 500 falls on share 000001 again. Every third line takes 10
    // out, the others put 25 in.
    for (long i = 0; i < lines; ++i)
      t.appendRecord({{"unq", Value(zeroFilled(i / 4 + 1, 6))},
                      {"eunq", Value(zeroFilled(i + 1, 10))},
                      {"f_smas", Value(zeroFilled(i % kShares + 1, 6))},
                      {"qty", Value(i % 3 == 0 ? -10 : 25)}});
    t.flush();
    for (long s = 1; s <= kShares; ++s) {
      long held = 0;
      // Visits just the lines the loop above gave share s and applies the same quantity rule, so
      // the master's qty equals the sum of its lines. With 200,000 lines share 1 has 400 of them:
      // 134 of -10 and 266 of 25, which makes 5310. The two rules must change together.
      for (long i = s - 1; i < lines; i += kShares) held += i % 3 == 0 ? -10 : 25;
      shares.appendRecord({{"code", Value(zeroFilled(s, 6))},
                           {"name", Value("SHARE " + std::to_string(s))},
                           {"qty", Value(static_cast<double>(held))}});
    }
    shares.flush();
  }
  std::size_t found = 0;
  const double checkMs =
      orv::bench::medianMs(5, [&] { found = orv::programs::shares::holdingMismatches(session).size(); });
  std::printf("holdings check: %ld lines of %ld shares in %.1f ms (%zu mismatches)\n", lines, kShares, checkMs, found);

  // Has to run before the bills are added: its time is the baseline subtracted in the last
  // printout.
  auto t0 = std::chrono::steady_clock::now();
  auto before = orv::programs::posting::recreateLedger(session, "reclgr");
  const double withoutMs = msSince(t0);
  {
    // Code 000001 is the value each bill below carries in f_mas.
    ws.byAlias("smtax")->appendRecord(
        {{"code", Value("000001")}, {"f_mas", Value("P10001")}, {"f_masp", Value("S00001")}});
    ws.byAlias("smtax")->flush();
    orv::engine::Table& h = *ws.byAlias("stph");
    orv::engine::Table::BatchAppend batch(h);
    // The amounts alternate between -730.25 and 1250.50, so the rebuild meets both signs and each
    // pair adds 520.25.
    for (long i = 0; i < bills; ++i)
      h.appendRecord({{"unq", Value(zeroFilled(i + 1, 6))},
                      {"f_smbook", Value("X01")},
                      {"type", Value("T")},
                      {"bn", Value(std::to_string(i + 1))},
                      {"billdate", Value(g.dtbegfyr)},
                      {"billamt", Value(std::string(i % 2 ? "1250.50" : "-730.25"))},
                      {"f_mas", Value("000001")},
                      {"f_mbrnch", Value("000000")}});
    h.flush();
  }
  t0 = std::chrono::steady_clock::now();
  auto after = orv::programs::posting::recreateLedger(session, "reclgr");
  const double withMs = msSince(t0);
  std::printf("rebuild: %.0f ms without bills, %.0f ms with %ld bills (%ld share bills posted): +%.0f ms\n", withoutMs,
              withMs, bills, after.counts.shareBills, withMs - withoutMs);
  // Closed first, so that the workspace no longer holds the tables when their folder is removed.
  session.workspace().closeAll();
  if (own) std::filesystem::remove_all(dir);
  // The timings have no say in the exit code: 0 needs both rebuilds done and no mismatch in the
  // last check run.
  return before.done && after.done && found == 0 ? 0 : 1;
}
