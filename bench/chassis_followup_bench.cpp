// The chassis follow-up of a vehicle book: the load of 20,000 chassis (three
// tag seeks a chassis: the bill's lines, the line's details, the vehicle)
// and a filter change with its totals.
//
//   chassis_followup_bench [BILLS] [DIR]
//
// Builds a small demo company (`buildDemoLines`, 1,000 line rows) in DIR (a
// fresh temporary folder when not given), adds a vehicle book with BILLS
// bills (10,000 by default), a line of two chassis on each and a vehicle
// record a chassis, then prints the median of 5 loads and of 50 filter
// changes (the rows kept and the totals of the RTO page).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/chassis_followup.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"

namespace fs = std::filesystem;
namespace pl = orv::programs::lines;
using orv::engine::Value;

namespace {

std::string digits(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), width), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const long bills = argc > 1 ? std::stol(argv[1]) : 10000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_cfbench", own);
  const orv::programs::stock::DemoLines demo = orv::programs::stock::buildDemoLines(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);
  auto& ws = session.workspace();
  ws.byAlias("bk")->appendRecord({{"code", "S09"}, {"name", "BENCH VEHICLES"}, {"bktype", 4.0}});
  std::vector<std::string> parties;
  orv::engine::Table& mas = *ws.byAlias("mas");
  for (mas.goTop(); !mas.eof() && parties.size() < 50; mas.skip()) parties.push_back(mas.trimmed("code"));

  auto t0 = std::chrono::steady_clock::now();
  {
    orv::engine::Table& h = *ws.byAlias("twslh");
    orv::engine::Table& l = *ws.byAlias("twsll");
    orv::engine::Table& d = *ws.byAlias("twsld");
    orv::engine::Table& v = *ws.byAlias("BATCH");
    orv::engine::Table::BatchAppend bh(h), bl(l), bd(d), bv(v);
    for (long i = 1; i <= bills; ++i) {
      const std::string unq = digits(800000 + i, 6);
      const std::string eunq = digits(800000000 + i, 9);
      h.appendRecord({{"unq", unq},
                      {"f_mbook", "S09"},
                      {"bn", std::to_string(i)},
                      {"date", "2026" + digits(4 + i % 9, 2) + digits(1 + i % 28, 2)},
                      {"f_mas", parties[static_cast<std::size_t>(i) % parties.size()]},
                      {"netamt", 60000.0},
                      {"rtoamt", i % 3 == 0 ? 0.0 : 1800.0},
                      {"insuramt", 2100.0}});
      l.appendRecord({{"unq", unq}, {"eunq", eunq}, {"f_mbook", "S09"}});
      for (long k = 1; k <= 2; ++k) {
        const std::string code = digits(600000000 + i * 2 + k, 9);
        d.appendRecord({{"unq", unq}, {"eunq", eunq}, {"erunq", digits(6000000000L + i * 2 + k, 10)},
                        {"f_mbatch", code}});
        v.appendRecord({{"code", code}, {"batch", "BENCH-CH-" + code}, {"rsn", "BENCH-EN-" + code},
                        {"pan", k == 1 ? "RJ14 " + code : ""}});
      }
    }
    for (orv::engine::Table* t : {&h, &l, &d, &v}) t->flush();
  }
  std::printf("%ld bills with %ld chassis added in %.1f s\n", bills, bills * 2,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  const auto sale =
      orv::programs::inv::routeDocument(session, orv::programs::inv::DocumentKind::SLI, "S09", "salinv");
  std::vector<pl::ChassisRow> rows;
  const double load = orv::bench::medianMs(5, [&] { rows = pl::loadChassisRows(session, sale, {"S09", true, "", ""}); });
  std::printf("%-62s %9.1f ms  (%zu rows)\n", "load of the book's chassis (median)", load, rows.size());
  int option = 0;
  std::size_t kept = 0;
  const double change = orv::bench::medianMs(50, [&] {
    const pl::ChassisFilter f{pl::ChassisLayout::Rto, option++ % 6, ""};
    kept = 0;
    for (const pl::ChassisRow& r : rows) kept += pl::keeps(f, r) ? 1 : 0;
    (void)pl::chassisTotals(rows, f);
  });
  std::printf("%-62s %9.3f ms  (%zu rows kept at the last)\n", "filter change: rows kept and totals (median)", change,
              kept);
  ws.closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
