// The vehicle register: the list of 50,000 vehicles with the index of their
// histories (300,000 purchase, sales and challan detail rows and 10,000
// chassis transfers), and a row change that shows one vehicle's histories.
//
//   vehicle_register_bench [VEHICLES] [DIR]
//
// Builds a small demo company (`buildDemoLines`, 1,000 line rows) in DIR (a
// fresh temporary folder when not given), adds VEHICLES vehicles (50,000 by
// default) of its products, six detail rows a vehicle spread over the three
// detail tables and a transfer for one vehicle in five, then prints the
// median of 5 list builds and of 500 row changes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/lines/vehicle_register.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"

namespace fs = std::filesystem;
namespace pl = orv::programs::lines;

namespace {

// Left-pads with zeros and never cuts: digits(7, 6) gives "000007", and a number already wider
// than the width comes back whole, because the padding length then works out as zero.
std::string digits(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), width), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const long vehicles = argc > 1 ? std::stol(argv[1]) : 50000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_vrbench", own);
  const orv::programs::stock::DemoLines demo = orv::programs::stock::buildDemoLines(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);
  auto& ws = session.workspace();

  std::vector<std::string> products;
  orv::engine::Table& prd = *ws.byAlias("prd");
  // At most 50 codes are kept; the rows added below cycle through them by remainder.
  for (prd.goTop(); !prd.eof() && products.size() < 50; prd.skip()) products.push_back(prd.trimmed("code"));
  std::vector<std::string> parties;
  orv::engine::Table& mas = *ws.byAlias("mas");
  for (mas.goTop(); !mas.eof() && parties.size() < 50; mas.skip()) parties.push_back(mas.trimmed("code"));
  // Both sizes are used as divisors below, so an empty list has to stop the run here.
  if (products.empty() || parties.empty()) {
    std::fprintf(stderr, "no products or accounts in the demo\n");
    return 1;
  }
  // The clock starts once the demo is built and open, so the printed seconds cover only the rows
  // added below.
  auto t0 = std::chrono::steady_clock::now();
  {
    orv::engine::Table& batches = *ws.byAlias("BATCH");
    orv::engine::Table::BatchAppend batch(batches);
    // Codes run from 800000001 upwards, and the detail and transfer rows rebuild the same codes to
    // point at a vehicle. Dates stay within months 04 to 12 and days 01 to 28, so each one exists:
    // i = 10 gives "20260511".
    for (long i = 1; i <= vehicles; ++i)
      batches.appendRecord({{"code", digits(800000000 + i, 9)},
                            {"batch", "BENCH-CH-" + std::to_string(i)},
                            {"rsn", "BENCH-EN-" + std::to_string(i)},
                            {"f_mprd", products[i % products.size()]},
                            {"pdino", static_cast<double>(i % 999999)},
                            {"pdidate", "2026" + digits(4 + i % 9, 2) + digits(1 + i % 28, 2)},
                            {"make", "RED"},
                            {"model", "BENCH"},
                            {"date", "03/2026"}});
    batches.flush();
  }
  long detailRows = 0;
  const char* tables[] = {"tpurld", "twsld", "topnld"};
  // Each table gets two rows per vehicle, which makes the six: 50,000 vehicles give 300,000 rows.
  for (int t = 0; t < 3; ++t) {
    orv::engine::Table& details = *ws.byAlias(tables[t]);
    orv::engine::Table::BatchAppend batch(details);
    for (long i = 1; i <= vehicles * 2; ++i) {
      // Scatters neighbouring rows over distant vehicles. 7919 is prime, so unless VEHICLES is a
      // multiple of it, the 2 * VEHICLES steps reach each vehicle exactly twice. With 50,000
      // vehicles, i = 1 gives 7920 and i = 7 gives 5434.
      const long v = 1 + (i * 7919) % vehicles;
      // The product is picked by v, as in the vehicle's own row, so the two agree. The remainder
      // by 99999 keeps unq within six digits, at most 999998.
      details.appendRecord({{"unq", digits(900000 + i % 99999, 6)},
                            {"eunq", digits(700000000 + i, 9)},
                            {"erunq", digits(7000000000L + i, 10)},
                            {"f_mbatch", digits(800000000 + v, 9)},
                            {"f_mprd", products[v % products.size()]},
                            {"f_mas", parties[i % parties.size()]},
                            {"qty", 1.0},
                            {"bn", "B" + std::to_string(i)},
                            {"date", "2026" + digits(4 + i % 9, 2) + digits(1 + i % 28, 2)}});
      ++detailRows;
    }
    details.flush();
  }
  {
    orv::engine::Table& moves = *ws.byAlias("tgdtrn");
    orv::engine::Table::BatchAppend batch(moves);
    // Takes vehicles 5, 10, 15 and so on, whose codes are rebuilt from i * 5.
    for (long i = 1; i <= vehicles / 5; ++i)
      moves.appendRecord({{"unq", digits(i, 6)},
                          {"date", "20260601"},
                          {"f_mgdwn2", "G00001"},
                          {"f_mbatch", digits(800000000 + i * 5, 9)}});
    moves.flush();
  }
  std::printf("%ld vehicles, %ld detail rows, %ld transfers added in %.1f s\n", vehicles, detailRows, vehicles / 5,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  pl::VehicleRegister reg;
  const double build = orv::bench::medianMs(5, [&] { reg.build(session, {}); });
  std::printf("%-62s %9.1f ms  (%zu rows)\n", "register list with the histories' index (median)", build,
              reg.rows().size());
  std::size_t shown = 0;
  long row = 0;
  const double change = orv::bench::medianMs(500, [&] {
    // Jumps about the list instead of walking it in order, and repeats the same path on each run:
    // from 0 it goes to 17, 544 and 16881, then with 50,000 rows to 23328.
    row = (row * 31 + 17) % static_cast<long>(reg.rows().size());
    const pl::VehicleHistory h = reg.history(session, reg.rows()[row].code);
    shown += h.purchases.size() + h.sales.size() + h.challans.size();
  });
  std::printf("%-62s %9.3f ms  (%zu history rows over 500 changes)\n", "row change: one vehicle's histories (median)",
              change, shown);
  // The tables are closed before their folder may be removed.
  ws.closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
